#include "updater/updater.h"

#include "platform/application.h"
#include "platform/blanks.h"
#include "platform/database.h"
#include "platform/files.h"
#include "platform/network.h"
#include "platform/processes.h"
#include "platform/window.h"
#include "settings/suite.h"

namespace nivra {

std::string CommandLineArgument(const std::string& commandLine, int index)
{
    std::size_t pos = 0;
    for (int i = 0;; ++i) {
        while (pos < commandLine.size() && IsBlankOrControl(commandLine[pos])) ++pos;
        if (pos >= commandLine.size()) return {};
        std::string argument;
        bool quoted = false;
        while (pos < commandLine.size() && (quoted || !IsBlankOrControl(commandLine[pos]))) {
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
    auto isPackage = [](const DirectoryEntry& entry) {
        return !entry.directory && !entry.hidden && !entry.system && !entry.volumeLabel;
    };
    for (std::size_t i = 0; i < folders.size(); ++i)
        for (const auto& entry : files.Find(folders[i] + "*.zip"))
            if (isPackage(entry)) return static_cast<int>(i);
    return -1;
}

TfmUpdate::TfmUpdate(UpdaterServices& services, Settings settings, DatabaseConnection& connection)
    : services_(services), settings_(std::move(settings)), ADOConnection1(connection), ADOQuery1(connection)
{
}

void TfmUpdate::FormCreate()
{
    globals_.ExeFolder = services_.processes.ProgramFolder();

    try {
        OpenContentDatabase(ADOConnection1, globals_.ExeFolder, settings_.databasePassword);
    } catch (const std::exception& e) {
        // No mode, no update, no pause and no hand-off.
        services_.dialogs.ShowErrorReport(e.what());
        services_.app.RequestEnd();
        return;
    }

    const std::string commandLine = services_.processes.CommandLine();
    const std::string mode = CommandLineArgument(commandLine, 1);
    const std::string package = mode == "Contents" ? CommandLineArgument(commandLine, 2) : std::string();
    if (mode == "Main")
        RunUpdate(kProgramsFolder, "Update_Main.txt", kMainUpdateFailed, [&] { UpdateMain(globals_.ServerBaseUrl); });
    else if (mode == "Contents")
        RunUpdate(kContentsFolder, kContentsManifest, kContentsUpdateFailed,
                  [&] { UpdateContents(globals_.ServerBaseUrl, package); });

    services_.processes.Sleep(2000);
    HandOff(mode, package);
    services_.app.RequestEnd();
}

void TfmUpdate::RunUpdate(const char* serverFolder, const char* manifestName, const char* failure,
                          const std::function<void()>& update)
{
    globals_.ServerBaseUrl = UpdateServerBaseUrl(settings_, serverFolder);
    globals_.ManifestName = manifestName;
    try {
        update();
    } catch (...) {
        services_.dialogs.ShowMessage(failure);
        services_.app.RequestEnd();
    }
}

void TfmUpdate::HandOff(const std::string& mode, const std::string& package)
{
    const std::string bdata = globals_.ExeFolder + "bdata\\", gdata = globals_.ExeFolder + "gdata\\";
    std::string arguments;
    int found = -1;
    if (mode == "Main") {
        found = FindPackageFolder(services_.files, {globals_.ExeFolder, bdata, gdata});
        // Notepad by its full path: a "notepad" in the current folder is not the system's.
        if (found >= 0)
            services_.processes.ShellOpen(services_.processes.SystemFolder() + "notepad.exe",
                                          globals_.ExeFolder + "update.txt");
        arguments = " Main";
    } else if (mode == "Contents") {
        found = FindPackageFolder(services_.files, {bdata, gdata, globals_.ExeFolder});
        arguments = " Contents " + package;
    }
    if (found < 0) return;

    const std::string unpacker = globals_.ExeFolder + kUnpacker;
    if (services_.files.IsFile(unpacker))
        services_.processes.Exec(unpacker, "\"" + unpacker + "\"" + arguments);
    else
        services_.dialogs.ShowMessage(kUnpackerMissing);
}

std::optional<ManifestLines> TfmUpdate::FetchServerList(const std::string& serverBaseUrl, const char* missing)
{
    auto lines = FetchServerManifest(services_.http, serverBaseUrl, globals_.ManifestName);
    if (lines) {
        globals_.ServerList = ParseManifest(*lines);
    } else {
        services_.dialogs.ShowMessage(missing);
        services_.app.RequestEnd();
    }
    return lines;
}

bool TfmUpdate::DownloadEntry(const std::string& serverBaseUrl, const TFileVersion& entry)
{
    // The label reads as a path below the program folder.
    services_.window.SetStatusText("\\" + entry.Folder + entry.FileName);
    if (!IsSafeManifestEntry(entry)) return false;
    if (!entry.Folder.empty() && !services_.files.IsDirectory(globals_.ExeFolder + entry.Folder))
        services_.files.MakeDirectory(globals_.ExeFolder + entry.Folder);
    // The server keeps every file directly under the base address: the URL holds no folder.
    return DownloadFile(services_, globals_.counters, serverBaseUrl + entry.FileName,
                        globals_.ExeFolder + entry.Folder + entry.FileName);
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
