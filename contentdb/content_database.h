#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/database.h"

namespace nivra {

// The statement text with every ":name" marker outside quotes replaced by
// "?", and the names in the order they stand.
struct PositionalStatement {
    std::string text;
    std::vector<std::string> names;
};
PositionalStatement ToPositional(const std::string& statement);

// A statement on a connection whose text names its parameters with ":name"
// markers; the markers become positional parameters when it runs.
class ParameterQuery {
public:
    explicit ParameterQuery(DatabaseConnection& connection) : connection_(connection) {}

    // A new text takes new parameters: clearing drops the old values too.
    void ClearSQL();
    void AddSQL(const std::string& line) { sql_.push_back(line); }
    // Raises when the statement text has no parameter of that name.
    void SetParameter(const std::string& name, DatabaseValue value);
    // Runs the statement, its lines joined by CR LF, as a command without rows.
    void ExecSQL();

private:
    // The lines joined by CR LF, the ":name" markers made positional.
    PositionalStatement Statement() const;

    DatabaseConnection& connection_;
    std::vector<std::string> sql_;
    std::map<std::string, DatabaseValue> values_;
};

// A package's file name with every ".zip" removed, scanning once from the left.
std::string PackageKey(const std::string& fileName);

// Closes the connection, gives it the content database's connection string
// and opens it. Raises when it cannot be opened.
void OpenContentDatabase(DatabaseConnection& connection, const std::string& programFolder,
                         const std::string& password);

// Sets fVersion of the package's row to the flag. Raises when the statement fails.
void RunVersionStatement(ParameterQuery& query, const std::string& fileName, bool flag);

}  // namespace nivra
