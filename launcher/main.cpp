// NivraUSB: starts the suite from the stick after its update check.

#include <optional>

#include "launcher/launcher.h"
#include "win32/forms.h"
#include "win32/services.h"

int main()
{
    using namespace nivra;

    win32::WinFileSystem files;
    win32::WinInetHttpClient http;
    win32::WinProfiles profiles;
    win32::WinProcesses processes;
    win32::WinConnectivity network;
    win32::WinApplication app;
    win32::BorlandDatabaseEngine engine;
    LauncherServices services{files, http, profiles, processes, app, app, network};

    std::optional<win32::FormWindow> window;
    std::optional<TfrmNivraUSB> form;
    RunLauncher(engine, processes, app, [&] {
        window.emplace(win32::FormLayout{L"TfrmNivraUSB", kLauncherTitle, 287, 101});
        form.emplace(services, ReadLauncherSettings(profiles, processes.ProgramFolder()));
        form->FormCreate();
    });
    return 0;
}
