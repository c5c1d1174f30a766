#include "launcher/launcher.h"

#include "platform/profiles.h"

namespace nivra {

std::int64_t CountChangedEntries(const ManifestEntries& server, const ManifestEntries& local)
{
    // Wide enough for every pair of two manifests of repeated names.
    std::int64_t changed = 0;
    ForEachSameFilePair(server, local, [&](const TFileVersion& s, const TFileVersion& l) {
        if (VersionDiffers(s, l)) ++changed;
    });
    return changed;
}

void TfrmNivraUSB::CheckVersionList(const std::string& serverBaseUrl)
{
    std::int64_t changed = 0;
    IniFile ini(s_.profiles, g_.ExeFolder + g_.IniFileName);

    try {
        g_.ServerList = ParseManifest(FetchServerManifest(s_.http, serverBaseUrl, g_.ManifestName));
    } catch (const std::exception&) {
        return;  // an unreachable server is not the user's concern here
    }

    if (auto local = LoadLocalManifest(s_.files, g_.ExeFolder, g_.ManifestName)) {
        g_.LocalList = ParseManifest(*local);
        changed = CountChangedEntries(g_.ServerList, g_.LocalList);
    } else {
        changed = 1;
    }
    ini.WriteString("Version", "new", changed >= 1 ? "1" : "0");
}

}  // namespace nivra
