#include "launcher/launcher.h"

#include "platform/profiles.h"

namespace nivra {

std::int64_t CountChangedEntries(const ManifestEntries& server, const ManifestEntries& local)
{
    // Wide enough for every pair of two manifests of repeated names.
    std::int64_t changed = 0;
    ForEachSameFilePair(server, local, [&](const TFileVersion& serverEntry, const TFileVersion& localEntry) {
        if (VersionDiffers(serverEntry, localEntry)) ++changed;
    });
    return changed;
}

void TfrmNivraUSB::CheckVersionList(const std::string& serverBaseUrl)
{
    std::int64_t changed = 0;
    IniFile ini(services_.profiles, globals_.ExeFolder + globals_.IniFileName);

    const auto server = FetchServerManifest(services_.http, serverBaseUrl, globals_.ManifestName);
    if (!server) return;  // an unreachable server is not the user's concern here
    globals_.ServerList = ParseManifest(*server);

    if (auto local = LoadLocalManifest(services_.files, globals_.ExeFolder, globals_.ManifestName)) {
        globals_.LocalList = ParseManifest(*local);
        changed = CountChangedEntries(globals_.ServerList, globals_.LocalList);
    } else {
        changed = 1;
    }
    ini.WriteString("Version", "new", changed >= 1 ? "1" : "0");
}

}  // namespace nivra
