// The content database through an ODBC data source, with real parameters.

#include <windows.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "win32/database.h"
#include "win32/text.h"
#include "win32/unique_handle.h"

namespace nivra::win32 {
namespace {

bool Ok(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

[[noreturn]] void Raise(const std::string& what, SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::string message;
    SQLWCHAR state[6], text[1024];
    constexpr SQLSMALLINT kCapacity = sizeof text / sizeof text[0];
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1; handle && i <= 5; ++i) {
        if (!Ok(SQLGetDiagRecW(handleType, handle, i, state, &nativeError, text, kCapacity, &length))) break;
        if (!message.empty()) message += "; ";
        // The length is the whole message's, which may be more than the
        // buffer took: a long one arrives cut, ended by a null.
        const SQLSMALLINT taken = std::clamp<SQLSMALLINT>(length, 0, kCapacity - 1);
        message += WideToUtf8(std::wstring(reinterpret_cast<wchar_t*>(text), taken));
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

// A text for the driver, ended by a null.
std::vector<SQLWCHAR> SqlText(const std::wstring& text)
{
    std::vector<SQLWCHAR> sql(text.begin(), text.end());
    sql.push_back(0);
    return sql;
}

template <SQLSMALLINT Type>
struct OdbcHandleTraits {
    using Handle = SQLHANDLE;
    static Handle Invalid() { return SQL_NULL_HANDLE; }
    static void Close(Handle h) { SQLFreeHandle(Type, h); }
};

// A connection handle that is connected: it is disconnected before it is freed.
struct OpenConnectionTraits {
    using Handle = SQLHDBC;
    static Handle Invalid() { return SQL_NULL_HDBC; }
    static void Close(Handle h)
    {
        SQLDisconnect(h);
        SQLFreeHandle(SQL_HANDLE_DBC, h);
    }
};

using UniqueEnvironment = UniqueHandle<OdbcHandleTraits<SQL_HANDLE_ENV>>;
using UniqueConnection = UniqueHandle<OdbcHandleTraits<SQL_HANDLE_DBC>>;
using UniqueOpenConnection = UniqueHandle<OpenConnectionTraits>;
using UniqueStatement = UniqueHandle<OdbcHandleTraits<SQL_HANDLE_STMT>>;

}  // namespace

// The connection goes before the environment it was made in.
struct OdbcConnection::Session {
    UniqueEnvironment environment;
    UniqueOpenConnection connection;
};

OdbcConnection::OdbcConnection(std::string dataSource) : dataSource_(std::move(dataSource)) {}

OdbcConnection::~OdbcConnection() = default;

void OdbcConnection::SetConnectionString(const std::string& connectionString)
{
    if (session_) throw Error("the connection string cannot change while the connection is open");
    password_ = DatabasePassword(connectionString);
}

void OdbcConnection::SetConnected(bool connected)
{
    if (!connected) {
        session_.reset();
        return;
    }
    if (session_) return;

    UniqueEnvironment environment;
    if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, environment.put())))
        throw Error("ODBC: no environment");
    SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);

    UniqueConnection connection;
    if (!Ok(SQLAllocHandle(SQL_HANDLE_DBC, environment.get(), connection.put())))
        throw Error("ODBC: no connection handle");
    std::vector<SQLWCHAR> in =
        SqlText(L"DSN=" + ConnectionAttribute(dataSource_) + L";PWD=" + ConnectionAttribute(password_));
    SQLWCHAR out[1024];
    SQLSMALLINT outLength = 0;
    SQLRETURN r = SQLDriverConnectW(connection.get(), nullptr, in.data(), SQL_NTS, out, 1024, &outLength,
                                    SQL_DRIVER_NOPROMPT);
    if (!Ok(r)) Raise("cannot open data source " + AnsiToUtf8(dataSource_), SQL_HANDLE_DBC, connection.get());
    UniqueOpenConnection open(connection.release());
    session_ = std::make_unique<Session>(Session{std::move(environment), std::move(open)});
}

void OdbcConnection::Execute(const std::string& statement, const std::vector<DatabaseValue>& values)
{
    if (!session_) throw Error("the content database is not open");
    const SQLHDBC connection = session_->connection.get();
    UniqueStatement stmt;
    if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, connection, stmt.put())))
        Raise("ODBC: no statement handle", SQL_HANDLE_DBC, connection);

    std::vector<SQLWCHAR> text = SqlText(AnsiToWide(statement));
    if (!Ok(SQLPrepareW(stmt.get(), text.data(), SQL_NTS)))
        Raise("the statement was refused", SQL_HANDLE_STMT, stmt.get());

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
            r = SQLBindParameter(stmt.get(), number, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, &flags[i],
                                 0, &lengths[i]);
        } else {
            std::wstring w = AnsiToWide(std::get<std::string>(values[i]));
            texts[i] = SqlText(w);
            lengths[i] = static_cast<SQLLEN>(w.size() * sizeof(SQLWCHAR));
            r = SQLBindParameter(stmt.get(), number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                 std::max<SQLULEN>(w.size(), 1), 0, texts[i].data(),
                                 static_cast<SQLLEN>(texts[i].size() * sizeof(SQLWCHAR)), &lengths[i]);
        }
        if (!Ok(r)) Raise("cannot bind a parameter", SQL_HANDLE_STMT, stmt.get());
    }
    SQLRETURN r = SQLExecute(stmt.get());
    // An update that matches no row is no error.
    if (!Ok(r) && r != SQL_NO_DATA) Raise("the statement failed", SQL_HANDLE_STMT, stmt.get());
}

std::unique_ptr<DatabaseConnection> MakeContentConnection(const std::string& dataSource, AdoOptions options)
{
    if (!dataSource.empty()) return std::make_unique<OdbcConnection>(dataSource);
    return std::make_unique<AdoConnection>(options);
}

}  // namespace nivra::win32
