// Kelvrin: brings the suite's program files or one content package up to date.

#include <memory>
#include <optional>

#include "release_keys.h"
#include "updater/updater.h"
#include "win32/database.h"
#include "win32/services.h"
#include "win32/update_window.h"

int main()
{
    using namespace nivra;

    win32::WinFileSystem files;
    win32::WinInetHttpClient http;
    win32::WinInternet internet;
    win32::WinProfiles profiles;
    win32::WinProcesses processes;
    win32::WinConnectivity network;
    win32::WinApplication app;
    win32::CngSignatureVerifier verifier(ReleaseKeys());

    // The form and its components go before the application releases COM.
    std::optional<win32::WinUpdateWindow> fmUpdate;
    std::unique_ptr<DatabaseConnection> connection;
    std::optional<UpdaterServices> services;
    std::optional<TfmUpdate> form;
    RunUpdater(network, processes, app, app, [&] {
        fmUpdate.emplace(kUpdaterTitle, app);
        processes.SetShellOwner(fmUpdate->handle());
        Settings settings = ReadSettings(profiles, processes.ProgramFolder() + kUpdaterSettingsFile);
        connection = win32::MakeContentConnection(settings.contentDatabaseDsn, win32::AdoOptions{false});
        services.emplace(UpdaterServices{files, http, internet, verifier, processes, app, app, *fmUpdate});
        form.emplace(*services, std::move(settings), *connection);
        form->FormCreate();
    });
    form.reset();
    connection.reset();
    fmUpdate.reset();
    return 0;
}
