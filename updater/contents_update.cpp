#include "platform/application.h"
#include "platform/error.h"
#include "platform/processes.h"
#include "platform/window.h"
#include "updater/updater.h"

namespace nivra {

ManifestLines RecordPackageLine(const ManifestLines& local, const std::string& serverLine)
{
    const ManifestEntries entries = ParseManifest(local);
    const ManifestIndex index(entries);
    const std::size_t first = index.First(ParseManifestLine(serverLine).FileName);
    ManifestLines lines = local;
    if (first == ManifestIndex::npos)
        lines.push_back(serverLine);
    else
        lines[first] = serverLine;
    return lines;
}

void TfmUpdate::UpdateContents(const std::string& serverBaseUrl, const std::string& package)
{
    services_.window.Hide();
    const auto serverLines = FetchServerList(serverBaseUrl, kNoServerContentsManifest);
    if (!serverLines) return;

    const auto localLines = LoadLocalManifest(services_.files, globals_.ExeFolder, globals_.ManifestName);
    if (!localLines) {
        services_.dialogs.ShowMessage(kNoLocalContentsManifest);
        return;
    }

    for (std::size_t i = 0; i < globals_.ServerList.size(); ++i) {
        const TFileVersion& entry = globals_.ServerList[i];
        if (entry.FileName != package) continue;
        if (!IsSafeManifestEntry(entry)) throw Error("refused manifest entry: " + entry.Folder + entry.FileName);

        services_.processes.Sleep(1000);
        services_.window.SetStatusText("");
        services_.window.Show();
        // A package that did not arrive is not recorded as current.
        if (DownloadEntry(serverBaseUrl, entry)) {
            RunVersionStatement(ADOQuery1, entry.FileName, false);
            SaveLocalManifest(services_.files, globals_.ExeFolder, globals_.ManifestName,
                              RecordPackageLine(*localLines, (*serverLines)[i]));
        }
        break;
    }
    services_.window.Hide();
}

}  // namespace nivra
