#include "contentdb/content_database.h"

#include <cctype>

#include "platform/error.h"

namespace nivra {
namespace {

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

std::string ContentDatabaseConnectionString(const std::string& programFolder, const std::string& password)
{
    return "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Data Source=" + programFolder +
           "KuvrellViewer.mdb;Persist Security Info=True;Jet OLEDB:Database Password=" + password;
}

}  // namespace

PositionalStatement ToPositional(const std::string& statement)
{
    PositionalStatement out;
    char quote = 0;
    for (std::size_t i = 0; i < statement.size(); ++i) {
        const char c = statement[i];
        if (quote) {
            if (c == quote) quote = 0;
            out.text += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out.text += c;
        } else if (c == ':' && i + 1 < statement.size() && IsNameChar(statement[i + 1])) {
            std::size_t end = i + 1;
            while (end < statement.size() && IsNameChar(statement[end])) ++end;
            out.names.push_back(statement.substr(i + 1, end - i - 1));
            out.text += '?';
            i = end - 1;
        } else {
            out.text += c;
        }
    }
    return out;
}

void ParameterQuery::ClearSQL()
{
    sql_.clear();
    values_.clear();
}

PositionalStatement ParameterQuery::Statement() const
{
    std::string text;
    for (const auto& line : sql_) text += line + "\r\n";
    return ToPositional(text);
}

void ParameterQuery::SetParameter(const std::string& name, DatabaseValue value)
{
    for (const auto& known : Statement().names) {
        if (known == name) {
            values_[name] = std::move(value);
            return;
        }
    }
    throw Error("the statement has no parameter " + name);
}

void ParameterQuery::ExecSQL()
{
    PositionalStatement statement = Statement();
    std::vector<DatabaseValue> values;
    for (const auto& name : statement.names) {
        auto it = values_.find(name);
        if (it == values_.end()) throw Error("no value for parameter " + name);
        values.push_back(it->second);
    }
    connection_.Execute(statement.text, values);
}

std::string PackageKey(const std::string& fileName)
{
    static const std::string kZip = ".zip";
    std::string key;
    std::size_t i = 0;
    while (i < fileName.size()) {
        if (fileName.compare(i, kZip.size(), kZip) == 0) {
            i += kZip.size();
        } else {
            key += fileName[i++];
        }
    }
    return key;
}

void OpenContentDatabase(DatabaseConnection& connection, const std::string& programFolder,
                         const std::string& password)
{
    connection.SetConnected(false);
    connection.SetConnectionString(ContentDatabaseConnectionString(programFolder, password));
    connection.SetConnected(true);
}

void RunVersionStatement(ParameterQuery& query, const std::string& fileName, bool flag)
{
    query.ClearSQL();
    query.AddSQL("update tblConfig");
    query.AddSQL("set fVersion = :p1");
    query.AddSQL("where fAppName = :p2");
    query.SetParameter("p1", flag);
    query.SetParameter("p2", PackageKey(fileName));
    query.ExecSQL();
}

}  // namespace nivra
