#pragma once

#include <string>
#include <variant>
#include <vector>

namespace nivra {

using DatabaseValue = std::variant<bool, std::string>;  // text in the system code page

// A connection to the content database. Errors carry the provider's or
// driver's own message where one exists.
class DatabaseConnection {
public:
    virtual ~DatabaseConnection() = default;

    // The connection string is taken only while the connection is closed.
    virtual void SetConnectionString(const std::string& connectionString) = 0;
    // Opening raises when the database cannot be opened; closing never does.
    virtual void SetConnected(bool connected) = 0;

    // Runs one statement that returns no rows; each "?" takes the next value,
    // as a real parameter, never pasted into the text.
    virtual void Execute(const std::string& statement, const std::vector<DatabaseValue>& values) = 0;
};

}  // namespace nivra
