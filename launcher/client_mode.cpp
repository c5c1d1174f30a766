#include "launcher/launcher.h"

#include "platform/application.h"
#include "platform/database.h"
#include "platform/files.h"
#include "platform/network.h"
#include "signature/signature.h"

namespace nivra {

void TfrmNivraUSB::RunClientMode()
{
    g_.ServerBaseUrl = "http://" + settings_.updateServer + ":9000/Update/Contents/";
    g_.LaunchCommand = std::string(kMainProgram) + " USB" + kLaunchToken;

    PutStagedCopiesInService();

    if (!IsInternetConnected()) {
        StartMainProgram();
        return;
    }
    try {
        OpenContentDatabase(KuvrellConnection, g_.ExeFolder, settings_.databasePassword);
    } catch (...) {
        KuvrellConnection.SetConnected(false);
        StartMainProgram();
        return;
    }
    try {
        g_.ManifestName = "Update_Contents.txt";
        CheckContentsList(g_.ServerBaseUrl);
    } catch (...) {
        s_.dialogs.ShowMessage(kServerConnectionError);
    }
    StartMainProgram();
}

void TfrmNivraUSB::PutStagedCopiesInService()
{
    for (const auto& [staged, current] : {std::pair{"ReZenfarBibleUSB.exe", "ZenfarBibleUSB.exe"},
                                          std::pair{"ReTarvoskUSB.exe", "TarvoskUSB.exe"},
                                          std::pair{"ReKuvrellViewer.exe", "KuvrellViewer.exe"}}) {
        if (IsAuthenticStagedCopy(staged)) PutInService(staged, current);
    }

    DeleteIfPresent("KuvrellViewerNew.exe");

    // The obsolete updater goes only when a new one is ready to take over.
    if (IsAuthenticStagedCopy("ReKelvrin.exe")) {
        DeleteIfPresent("Oskrel.exe");
        PutInService("ReKelvrin.exe", "Kelvrin.exe");
    }
    if (IsAuthenticStagedCopy("ReMoxtelUSB.exe")) PutInService("ReMoxtelUSB.exe", "MoxtelUSB.exe");

    // Standalone mode's manifest and INI file have no use in client mode.
    DeleteIfPresent("Version.txt");
    DeleteIfPresent("VersionCheck.ini");
}

// A staged copy that is present but not authentic is removed with its
// signature, so the program's current file is neither deleted nor replaced.
bool TfrmNivraUSB::IsAuthenticStagedCopy(const std::string& staged)
{
    const std::string path = g_.ExeFolder + staged;
    if (!s_.files.IsFile(path)) return false;
    if (IsAuthenticFile(s_.files, s_.verifier, path)) return true;
    DeleteIfPresent(staged);
    DeleteIfPresent(SignatureFileName(staged));
    return false;
}

// One replacing rename: either the staged copy has taken the program's place,
// or both files are as they were (the program is running, say) and the copy
// waits for the next start. Its signature goes with it.
void TfrmNivraUSB::PutInService(const std::string& staged, const std::string& current)
{
    const std::string from = g_.ExeFolder + staged, to = g_.ExeFolder + current;
    if (!s_.files.IsFile(from) || !s_.files.RenameReplacing(from, to)) return;
    if (s_.files.IsFile(SignatureFileName(from)))
        s_.files.RenameReplacing(SignatureFileName(from), SignatureFileName(to));
}

bool TfrmNivraUSB::IsInternetConnected()
{
    // The first answer can be stale; only the second counts.
    s_.network.IsConnected();
    return s_.network.IsConnected();
}

void TfrmNivraUSB::CheckContentsList(const std::string& serverBaseUrl)
{
    try {
        g_.ServerList = ParseManifest(FetchServerManifest(s_.http, serverBaseUrl, g_.ManifestName));
    } catch (const std::exception&) {
        return;
    }

    if (auto local = LoadLocalManifest(s_.files, g_.ExeFolder, g_.ManifestName)) {
        g_.LocalList = ParseManifest(*local);
        ForEachSameFilePair(g_.ServerList, g_.LocalList, [&](const TFileVersion& server, const TFileVersion& entry) {
            RunVersionStatement(ADOQuery3, server.FileName, VersionDiffers(server, entry));
        });
    } else {
        for (const auto& server : g_.ServerList) RunVersionStatement(ADOQuery3, server.FileName, true);
    }
}

}  // namespace nivra
