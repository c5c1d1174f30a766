#include "updater/updater.h"

#include "nivra_config.h"
#include "platform/application.h"
#include "platform/database.h"
#include "platform/files.h"
#include "platform/network.h"
#include "platform/processes.h"
#include "platform/profiles.h"
#include "platform/window.h"

namespace nivra {
namespace {

constexpr char kUnpacker[] = "MoxtelUSB.exe";

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

UpdaterSettings ReadUpdaterSettings(Profiles& profiles, const std::string& programFolder)
{
    const std::string path = programFolder + "Kelvrin.ini";
    auto read = [&](const char* key, const char* fallback) {
        return profiles.Read(path, "Settings", key, fallback);
    };
    UpdaterSettings settings;
    settings.updateServer = read("UpdateServer", NIVRA_DEFAULT_UPDATE_SERVER);
    settings.databasePassword = read("DatabasePassword", NIVRA_DEFAULT_DATABASE_PASSWORD);
    settings.contentDatabaseDsn = read("ContentDatabaseDsn", "");
    return settings;
}

std::string CommandLineArgument(const std::string& commandLine, int index)
{
    std::size_t pos = 0;
    for (int i = 0;; ++i) {
        while (pos < commandLine.size() && IsSeparator(commandLine[pos])) ++pos;
        if (pos >= commandLine.size()) return {};
        std::string argument;
        bool quoted = false;
        while (pos < commandLine.size() && (quoted || !IsSeparator(commandLine[pos]))) {
            if (commandLine[pos] == '"')
                quoted = !quoted;
            else
                argument += commandLine[pos];
            ++pos;
        }
        if (i == index) return argument;
    }
}

int FindPackageFolder(FileSystem& files, const std::vector<std::string>& folders)
{
    constexpr unsigned long kNotAPackage =
        kAttributeDirectory | kAttributeHidden | kAttributeSystem | kAttributeVolume;
    for (std::size_t i = 0; i < folders.size(); ++i)
        for (const auto& entry : files.Find(folders[i] + "*.zip"))
            if (!(entry.attributes & kNotAPackage)) return static_cast<int>(i);
    return -1;
}

TfmUpdate::TfmUpdate(UpdaterServices& services, UpdaterSettings settings, DatabaseConnection& connection)
    : s_(services), settings_(std::move(settings)), ADOConnection1(connection), ADOQuery1(connection)
{
}

DownloadServices TfmUpdate::Downloads()
{
    return DownloadServices{s_.files, s_.http, s_.internet, s_.verifier, s_.app, s_.dialogs, s_.window};
}

void TfmUpdate::FormCreate()
{
    g_.ExeFolder = s_.processes.ProgramFolder();

    try {
        OpenContentDatabase(ADOConnection1, g_.ExeFolder, settings_.databasePassword);
    } catch (const std::exception& e) {
        // No mode, no update, no pause and no hand-off.
        s_.dialogs.ShowErrorReport(e.what());
        s_.app.RequestEnd();
        return;
    }

    const std::string commandLine = s_.processes.CommandLine();
    const std::string mode = CommandLineArgument(commandLine, 1);
    const std::string package = mode == "Contents" ? CommandLineArgument(commandLine, 2) : std::string();
    const std::string server = "http://" + settings_.updateServer + ":9000";
    if (mode == "Main") {
        g_.ServerBaseUrl = server + "/Update/USB/";
        g_.ManifestName = "Update_Main.txt";
        try {
            UpdateMain(g_.ServerBaseUrl);
        } catch (...) {
            s_.dialogs.ShowMessage(kMainUpdateFailed);
            s_.app.RequestEnd();
        }
    } else if (mode == "Contents") {
        g_.ServerBaseUrl = server + "/Update/Contents/";
        g_.ManifestName = "Update_Contents.txt";
        try {
            UpdateContents(g_.ServerBaseUrl, package);
        } catch (...) {
            s_.dialogs.ShowMessage(kContentsUpdateFailed);
            s_.app.RequestEnd();
        }
    }

    s_.processes.Sleep(2000);
    HandOff(mode, package);
    s_.app.RequestEnd();
}

void TfmUpdate::HandOff(const std::string& mode, const std::string& package)
{
    const std::string bdata = g_.ExeFolder + "bdata\\", gdata = g_.ExeFolder + "gdata\\";
    std::string arguments;
    int found = -1;
    if (mode == "Main") {
        found = FindPackageFolder(s_.files, {g_.ExeFolder, bdata, gdata});
        // Notepad by its full path: a "notepad" in the current folder is not the system's.
        if (found >= 0) s_.processes.ShellOpen(s_.processes.SystemFolder() + "notepad.exe", g_.ExeFolder + "update.txt");
        arguments = " Main";
    } else if (mode == "Contents") {
        found = FindPackageFolder(s_.files, {bdata, gdata, g_.ExeFolder});
        arguments = " Contents " + package;
    }
    if (found < 0) return;

    const std::string unpacker = g_.ExeFolder + kUnpacker;
    if (s_.files.IsFile(unpacker))
        s_.processes.Exec(unpacker, "\"" + unpacker + "\"" + arguments);
    else
        s_.dialogs.ShowMessage(kUnpackerMissing);
}

bool TfmUpdate::DownloadEntry(const std::string& serverBaseUrl, const TFileVersion& entry)
{
    // The label reads as a path below the program folder.
    s_.window.SetStatusText("\\" + entry.Folder + entry.FileName);
    if (!IsSafeManifestEntry(entry)) return false;
    if (!entry.Folder.empty() && !s_.files.IsDirectory(g_.ExeFolder + entry.Folder))
        s_.files.MakeDirectory(g_.ExeFolder + entry.Folder);
    // The server keeps every file directly under the base address: the URL holds no folder.
    DownloadServices downloads = Downloads();
    return DownloadFile(downloads, g_.counters, serverBaseUrl + entry.FileName,
                        g_.ExeFolder + entry.Folder + entry.FileName);
}

void RunUpdater(Connectivity& network, Processes& processes, Application& app, Dialogs& dialogs,
                const std::function<void()>& createMainForm)
{
    bool connected = false;
    for (int question = 0; question < 6; ++question) {
        connected = network.IsConnected();
        processes.Sleep(200);
    }
    if (!connected) {
        dialogs.ShowMessage(kOfflineMessage);
        return;
    }
    app.Initialize();
    app.SetTitle(kUpdaterTitle);
    createMainForm();
    app.Run();
}

}  // namespace nivra
