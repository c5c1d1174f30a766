// The content database through an ODBC data source, with real parameters.

#include <windows.h>
#include <sql.h>
#include <sqlext.h>

#include <string_view>
#include <vector>

#include "platform/error.h"
#include "win32/database.h"
#include "win32/text.h"

namespace nivra::win32 {
namespace {

bool Ok(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

[[noreturn]] void Raise(const std::string& what, SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::string message;
    SQLWCHAR state[6], text[1024];
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1; handle && i <= 5; ++i) {
        if (!Ok(SQLGetDiagRecW(handleType, handle, i, state, &nativeError, text, 1024, &length))) break;
        if (!message.empty()) message += "; ";
        message += WideToUtf8(std::wstring(reinterpret_cast<wchar_t*>(text), length));
    }
    if (message.empty()) message = "no message from the driver";
    throw Error(what + ": " + message);
}

// An attribute value of an ODBC connection string, braced where it must be.
std::wstring ConnectionAttribute(const std::string& value)
{
    std::wstring wide = AnsiToWide(value);
    if (wide.find_first_of(L"[]{}(),;?*=!@ ") == std::wstring::npos) return wide;
    std::wstring braced = L"{";
    for (wchar_t c : wide) {
        braced += c;
        if (c == L'}') braced += L'}';
    }
    return braced + L"}";
}

// The password of a Jet connection string: its last key, whose value runs to
// the end of the string, semicolons and all.
std::string DatabasePassword(const std::string& connectionString)
{
    constexpr std::string_view kKey = "Jet OLEDB:Database Password=";
    const std::size_t at = connectionString.find(kKey);
    return at == std::string::npos ? std::string() : connectionString.substr(at + kKey.size());
}

struct Statement {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    ~Statement()
    {
        if (handle) SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
};

}  // namespace

OdbcConnection::OdbcConnection(std::string dataSource) : dataSource_(std::move(dataSource)) {}

OdbcConnection::~OdbcConnection() { Disconnect(); }

void OdbcConnection::SetConnectionString(const std::string& connectionString)
{
    if (connection_) throw Error("the connection string cannot change while the connection is open");
    password_ = DatabasePassword(connectionString);
}

void OdbcConnection::Disconnect()
{
    if (connection_) {
        SQLDisconnect(connection_);
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        connection_ = nullptr;
    }
    if (environment_) {
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
        environment_ = nullptr;
    }
}

void OdbcConnection::SetConnected(bool connected)
{
    if (!connected) {
        Disconnect();
        return;
    }
    if (connection_) return;

    SQLHENV environment = SQL_NULL_HENV;
    if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        throw Error("ODBC: no environment");
    environment_ = environment;
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);

    SQLHDBC connection = SQL_NULL_HDBC;
    if (!Ok(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection))) {
        Disconnect();
        throw Error("ODBC: no connection handle");
    }
    std::wstring text = L"DSN=" + ConnectionAttribute(dataSource_) + L";PWD=" + ConnectionAttribute(password_);
    std::vector<SQLWCHAR> in(text.begin(), text.end());
    in.push_back(0);
    SQLWCHAR out[1024];
    SQLSMALLINT outLength = 0;
    SQLRETURN r = SQLDriverConnectW(connection, nullptr, in.data(), SQL_NTS, out, 1024, &outLength,
                                    SQL_DRIVER_NOPROMPT);
    if (!Ok(r)) {
        try {
            Raise("cannot open data source " + AnsiToUtf8(dataSource_), SQL_HANDLE_DBC, connection);
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_DBC, connection);
            Disconnect();
            throw;
        }
    }
    connection_ = connection;
}

void OdbcConnection::Execute(const std::string& statement, const std::vector<DatabaseValue>& values)
{
    if (!connection_) throw Error("the content database is not open");
    Statement stmt;
    if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &stmt.handle)))
        Raise("ODBC: no statement handle", SQL_HANDLE_DBC, connection_);

    std::wstring wide = AnsiToWide(statement);
    std::vector<SQLWCHAR> text(wide.begin(), wide.end());
    text.push_back(0);
    if (!Ok(SQLPrepareW(stmt.handle, text.data(), SQL_NTS)))
        Raise("the statement was refused", SQL_HANDLE_STMT, stmt.handle);

    // The bound buffers must outlive SQLExecute.
    std::vector<unsigned char> flags(values.size());
    std::vector<std::vector<SQLWCHAR>> texts(values.size());
    std::vector<SQLLEN> lengths(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN r;
        if (const bool* flag = std::get_if<bool>(&values[i])) {
            flags[i] = *flag ? 1 : 0;
            lengths[i] = sizeof(unsigned char);
            r = SQLBindParameter(stmt.handle, number, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, &flags[i],
                                 0, &lengths[i]);
        } else {
            std::wstring w = AnsiToWide(std::get<std::string>(values[i]));
            texts[i].assign(w.begin(), w.end());
            texts[i].push_back(0);
            lengths[i] = static_cast<SQLLEN>(w.size() * sizeof(SQLWCHAR));
            r = SQLBindParameter(stmt.handle, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                 std::max<SQLULEN>(w.size(), 1), 0, texts[i].data(),
                                 static_cast<SQLLEN>(texts[i].size() * sizeof(SQLWCHAR)), &lengths[i]);
        }
        if (!Ok(r)) Raise("cannot bind a parameter", SQL_HANDLE_STMT, stmt.handle);
    }
    SQLRETURN r = SQLExecute(stmt.handle);
    // An update that matches no row is no error.
    if (!Ok(r) && r != SQL_NO_DATA) Raise("the statement failed", SQL_HANDLE_STMT, stmt.handle);
}

std::unique_ptr<DatabaseConnection> MakeContentConnection(const std::string& dataSource, AdoOptions options)
{
    if (!dataSource.empty()) return std::make_unique<OdbcConnection>(dataSource);
    return std::make_unique<AdoConnection>(options);
}

}  // namespace nivra::win32
