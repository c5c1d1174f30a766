#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "contentdb/content_database.h"
#include "manifest/manifest.h"
#include "settings/settings.h"
#include "settings/suite.h"

namespace nivra {

class Application;
class Connectivity;
class DatabaseConnection;
class DatabaseEngine;
class Dialogs;
class FileSystem;
class HttpClient;
class Processes;
class Profiles;
class SignatureVerifier;

// The launch token the main program expects after its name.
inline constexpr char kLaunchToken[] = "7316";
inline constexpr char kLauncherTitle[] = "젠파르바이블 USB";
inline constexpr char kServerConnectionError[] = "Server Connetion Error";
inline constexpr char kMainProgram[] = "ZenfarBibleUSB.exe";
// Its presence in the current folder means client mode.
inline constexpr char kClientProgram[] = "TarvoskUSB.exe";
// Standalone mode's manifest, and the INI file that records its comparison;
// client mode has no use for either.
inline constexpr char kVersionManifest[] = "Version.txt";
inline constexpr char kVersionCheckFile[] = "versioncheck.ini";

// A suite program that an update delivers as a staged copy, "Re" + its name,
// beside the program itself. Client mode puts it in service; a standalone
// installation has no use for it.
struct StagedProgram {
    const char* name;
    // A file of the program's that has no use any more: it goes after the
    // program's turn, whatever that turn found.
    const char* obsolete = nullptr;
    // The program this one took over from: it goes only once an authentic
    // staged copy is ready to take its place.
    const char* predecessor = nullptr;
};

// In the order client mode puts them in service.
inline constexpr StagedProgram kStagedPrograms[] = {
    {kMainProgram},
    {kClientProgram},
    {"KuvrellViewer.exe", "KuvrellViewerNew.exe"},
    {"Kelvrin.exe", nullptr, "Oskrel.exe"},
    {kUnpacker},
};

inline std::string StagedCopyName(const std::string& program) { return "Re" + program; }

// The launcher's program-wide state.
struct LauncherGlobals {
    std::string ExeFolder;
    std::string ServerBaseUrl;
    std::string LaunchCommand;
    std::string IniFileName;
    std::string ManifestName;
    ManifestEntries ServerList;
    ManifestEntries LocalList;
};

struct LauncherServices {
    FileSystem& files;
    HttpClient& http;
    Profiles& profiles;
    Processes& processes;
    Dialogs& dialogs;
    Application& app;
    Connectivity& network;
    SignatureVerifier& verifier;
};

// The hidden main form; its creation runs the whole start-up sequence.
class TfrmNivraUSB {
public:
    // The connection is the form's content database component; client mode opens it.
    TfrmNivraUSB(LauncherServices& services, Settings settings, DatabaseConnection& connection);

    void FormCreate();

    const LauncherGlobals& globals() const { return globals_; }

private:
    void RunStandaloneMode();
    void RunClientMode();
    void PutStagedCopiesInService();
    bool IsAuthenticStagedCopy(const std::string& staged);
    void PutInService(const std::string& staged, const std::string& current);
    bool IsInternetConnected();
    // Either mode's check of a server manifest, then the main program's
    // start: whatever fails in the check, the user sees one box, and the
    // program starts all the same.
    void CheckThenStart(const char* manifestName, const std::function<void()>& check);
    void CheckVersionList(const std::string& serverBaseUrl);
    void CheckContentsList(const std::string& serverBaseUrl);
    void StartMainProgram();
    void DeleteIfPresent(const std::string& name);

    LauncherServices& services_;
    Settings settings_;
    LauncherGlobals globals_;
    DatabaseConnection& KuvrellConnection;
    ParameterQuery ADOQuery3;
};

// The number of pairs of a server and a local entry that name the same
// file with different versions.
std::int64_t CountChangedEntries(const ManifestEntries& server, const ManifestEntries& local);

// The program's start-up: the database engine test, then either the restart
// tool or the application with its hidden main form.
void RunLauncher(DatabaseEngine& engine, Processes& processes, Application& app,
                 const std::function<void()>& createMainForm);

}  // namespace nivra
