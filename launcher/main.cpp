// NivraUSB: starts the suite from the stick after its update check.

#include <memory>
#include <optional>

#include "launcher/launcher.h"
#include "release_keys.h"
#include "win32/database.h"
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
    win32::CngSignatureVerifier verifier(ReleaseKeys());
    LauncherServices services{files, http, profiles, processes, app, app, network, verifier};

    // The form and its components go before the application releases COM.
    std::optional<win32::FormWindow> window;
    std::unique_ptr<DatabaseConnection> connection;
    std::optional<TfrmNivraUSB> form;
    RunLauncher(engine, processes, app, [&] {
        window.emplace(win32::FormLayout{L"TfrmNivraUSB", kLauncherTitle, 287, 101}, app);
        Settings settings = ReadSettings(profiles, processes.ProgramFolder() + kLauncherSettingsFile);
        connection = win32::MakeContentConnection(settings.contentDatabaseDsn, win32::AdoOptions{true});
        form.emplace(services, std::move(settings), *connection);
        form->FormCreate();
    });
    form.reset();
    connection.reset();
    window.reset();
    return 0;
}
