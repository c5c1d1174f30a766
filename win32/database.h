#pragma once

#include <memory>
#include <string>

#include "platform/database.h"

namespace nivra::win32 {

struct AdoOptions {
    // The launcher lets other suite programs read and write the file while
    // it is open; the updater leaves sharing to the provider.
    bool shareDenyNone = false;
};

// The content database through ADO and the connection string.
class AdoConnection : public DatabaseConnection {
public:
    explicit AdoConnection(AdoOptions options);
    ~AdoConnection() override;
    AdoConnection(const AdoConnection&) = delete;
    AdoConnection& operator=(const AdoConnection&) = delete;

    void SetConnectionString(const std::string& connectionString) override;
    void SetConnected(bool connected) override;
    void Execute(const std::string& statement, const std::vector<DatabaseValue>& values) override;

private:
    struct Impl;

    AdoOptions options_;
    std::string connectionString_;
    std::unique_ptr<Impl> impl_;
    bool connected_ = false;
};

// The content database through an ODBC data source. The data source names the
// database; of the connection string only the database password is used, and
// it goes along as the driver's password.
class OdbcConnection : public DatabaseConnection {
public:
    explicit OdbcConnection(std::string dataSource);
    ~OdbcConnection() override;
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    void SetConnectionString(const std::string& connectionString) override;
    void SetConnected(bool connected) override;
    void Execute(const std::string& statement, const std::vector<DatabaseValue>& values) override;

private:
    struct Session;  // the driver's handles while connected

    std::string dataSource_;
    std::string password_;
    std::unique_ptr<Session> session_;
};

// ODBC when a data source is named, ADO otherwise.
std::unique_ptr<DatabaseConnection> MakeContentConnection(const std::string& dataSource, AdoOptions options);

}  // namespace nivra::win32
