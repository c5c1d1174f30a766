#include "launcher/launcher.h"

#include "platform/application.h"
#include "platform/database.h"
#include "platform/files.h"
#include "platform/network.h"
#include "signature/signature.h"

namespace nivra {

void TfrmNivraUSB::RunClientMode()
{
    globals_.ServerBaseUrl = UpdateServerBaseUrl(settings_, kContentsFolder);
    globals_.LaunchCommand = std::string(kMainProgram) + " USB" + kLaunchToken;

    PutStagedCopiesInService();

    if (!IsInternetConnected()) {
        StartMainProgram();
        return;
    }
    try {
        OpenContentDatabase(KuvrellConnection, globals_.ExeFolder, settings_.databasePassword);
    } catch (...) {
        KuvrellConnection.SetConnected(false);
        StartMainProgram();
        return;
    }
    CheckThenStart(kContentsManifest, [&] { CheckContentsList(globals_.ServerBaseUrl); });
}

void TfrmNivraUSB::PutStagedCopiesInService()
{
    for (const StagedProgram& program : kStagedPrograms) {
        const std::string staged = StagedCopyName(program.name);
        if (IsAuthenticStagedCopy(staged)) {
            if (program.predecessor) DeleteIfPresent(program.predecessor);
            PutInService(staged, program.name);
        }
        if (program.obsolete) DeleteIfPresent(program.obsolete);
    }

    // Standalone mode's manifest and INI file have no use in client mode.
    DeleteIfPresent(kVersionManifest);
    DeleteIfPresent(kVersionCheckFile);
}

// A staged copy that is present but not authentic is removed with its
// signature, so the program's current file is neither deleted nor replaced.
bool TfrmNivraUSB::IsAuthenticStagedCopy(const std::string& staged)
{
    const std::string path = globals_.ExeFolder + staged;
    if (!services_.files.IsFile(path)) return false;
    if (IsAuthenticFile(services_.files, services_.verifier, path)) return true;
    DeleteIfPresent(staged);
    DeleteIfPresent(SignatureFileName(staged));
    return false;
}

// One replacing rename: either the staged copy has taken the program's place,
// or both files are as they were (the program is running, say) and the copy
// waits for the next start. Its signature goes with it.
void TfrmNivraUSB::PutInService(const std::string& staged, const std::string& current)
{
    const std::string from = globals_.ExeFolder + staged, to = globals_.ExeFolder + current;
    if (!services_.files.IsFile(from) || !services_.files.RenameReplacing(from, to)) return;
    if (services_.files.IsFile(SignatureFileName(from)))
        services_.files.RenameReplacing(SignatureFileName(from), SignatureFileName(to));
}

bool TfrmNivraUSB::IsInternetConnected()
{
    // The first answer can be stale; only the second counts.
    services_.network.IsConnected();
    return services_.network.IsConnected();
}

void TfrmNivraUSB::CheckContentsList(const std::string& serverBaseUrl)
{
    const auto server = FetchServerManifest(services_.http, serverBaseUrl, globals_.ManifestName);
    if (!server) return;
    globals_.ServerList = ParseManifest(*server);

    if (auto local = LoadLocalManifest(services_.files, globals_.ExeFolder, globals_.ManifestName)) {
        globals_.LocalList = ParseManifest(*local);
        ForEachSameFilePair(globals_.ServerList, globals_.LocalList,
                            [&](const TFileVersion& serverEntry, const TFileVersion& localEntry) {
                                RunVersionStatement(ADOQuery3, serverEntry.FileName,
                                                    VersionDiffers(serverEntry, localEntry));
                            });
    } else {
        for (const auto& entry : globals_.ServerList) RunVersionStatement(ADOQuery3, entry.FileName, true);
    }
}

}  // namespace nivra
