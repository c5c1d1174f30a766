#include "launcher/launcher.h"

#include "platform/application.h"
#include "platform/database_engine.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "signature/signature.h"

namespace nivra {
namespace {

constexpr const char* kObsoleteFiles[] = {"Vemrod.exe", "Tolvique.exe", "Olquen.exe", "Nurqel.exe"};

// Text files that a standalone installation has no use for.
constexpr const char* kStandaloneTextFiles[] = {"Update.txt", "Update_USB.txt"};

constexpr char kRestartTool[] = "Restart.exe";

}  // namespace

TfrmNivraUSB::TfrmNivraUSB(LauncherServices& services, Settings settings,
                           DatabaseConnection& connection)
    : services_(services), settings_(std::move(settings)), KuvrellConnection(connection), ADOQuery3(connection)
{
}

void TfrmNivraUSB::FormCreate()
{
    globals_.ExeFolder = services_.processes.ProgramFolder();
    for (const char* name : kObsoleteFiles) DeleteIfPresent(name);

    // The bare name is looked up in the current folder, which need not be
    // the program folder.
    if (services_.files.IsFile(kClientProgram))
        RunClientMode();
    else
        RunStandaloneMode();
}

void TfrmNivraUSB::RunStandaloneMode()
{
    globals_.ServerBaseUrl = StandaloneServerBaseUrl(settings_);
    globals_.LaunchCommand = std::string(kMainProgram) + " " + kLaunchToken;
    globals_.IniFileName = kVersionCheckFile;

    for (const StagedProgram& program : kStagedPrograms) {
        const std::string staged = StagedCopyName(program.name);
        DeleteIfPresent(staged);
        DeleteIfPresent(SignatureFileName(staged));
    }
    for (const char* name : kStandaloneTextFiles) DeleteIfPresent(name);

    CheckThenStart(kVersionManifest, [&] { CheckVersionList(globals_.ServerBaseUrl); });
}

void TfrmNivraUSB::CheckThenStart(const char* manifestName, const std::function<void()>& check)
{
    try {
        globals_.ManifestName = manifestName;
        check();
    } catch (...) {
        services_.dialogs.ShowMessage(kServerConnectionError);
    }
    StartMainProgram();
}

void TfrmNivraUSB::StartMainProgram()
{
    // The command line names the program bare, as the main program expects;
    // the file started is the one in the program folder, never one that the
    // current folder or the search path offers.
    services_.processes.Exec(globals_.ExeFolder + kMainProgram, globals_.LaunchCommand);
    services_.app.RequestEnd();
}

void TfrmNivraUSB::DeleteIfPresent(const std::string& name)
{
    const std::string path = globals_.ExeFolder + name;
    if (services_.files.IsFile(path)) services_.files.Remove(path);
}

void RunLauncher(DatabaseEngine& engine, Processes& processes, Application& app,
                 const std::function<void()>& createMainForm)
{
    if (!engine.IsDatabaseEngineReady()) {
        processes.Exec(processes.ProgramFolder() + kRestartTool, kRestartTool);
        return;
    }
    app.Initialize();
    app.SetTitle(kLauncherTitle);
    createMainForm();  // runs FormCreate, which ends in the hand-off
    app.Run();
}

}  // namespace nivra
