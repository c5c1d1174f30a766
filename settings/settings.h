#pragma once

#include <string>

namespace nivra {

class Profiles;

// Each program's settings file lies beside its exe. The programs only read
// them, and no update may write them.
inline constexpr char kLauncherSettingsFile[] = "NivraUSB.ini";
inline constexpr char kUpdaterSettingsFile[] = "Kelvrin.ini";
inline constexpr const char* kSettingsFiles[] = {kLauncherSettingsFile, kUpdaterSettingsFile};

// Section [Settings] of a settings file. Every key is optional: a key the
// file lacks, or a file that is missing, gives the build's default.
struct Settings {
    std::string updateServer;        // host name of the update server (port 9000)
    std::string standaloneServer;    // host name of the standalone update server (port 80); only the launcher's
    std::string databasePassword;    // the content database's password
    std::string contentDatabaseDsn;  // an ODBC data source in place of ADO and Jet; empty: ADO
};

Settings ReadSettings(Profiles& profiles, const std::string& path);

// The update server's folders: program files, and content packages.
inline constexpr char kProgramsFolder[] = "Update/USB/";
inline constexpr char kContentsFolder[] = "Update/Contents/";

// A folder's base address on the update server, whose host name is a setting
// and whose port is fixed; every request is the base address and a file name.
std::string UpdateServerBaseUrl(const Settings& settings, const char* folder);
// The base address on the standalone update server.
std::string StandaloneServerBaseUrl(const Settings& settings);

}  // namespace nivra
