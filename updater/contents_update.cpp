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
    s_.window.Hide();

    ManifestLines serverLines;
    try {
        serverLines = FetchServerManifest(s_.http, serverBaseUrl, g_.ManifestName);
        g_.ServerList = ParseManifest(serverLines);
    } catch (const std::exception&) {
        s_.dialogs.ShowMessage(kNoServerContentsManifest);
        s_.app.RequestEnd();
        return;
    }

    std::optional<ManifestLines> localLines = LoadLocalManifest(s_.files, g_.ExeFolder, g_.ManifestName);
    if (!localLines) {
        s_.dialogs.ShowMessage(kNoLocalContentsManifest);
        return;
    }

    for (std::size_t i = 0; i < g_.ServerList.size(); ++i) {
        const TFileVersion& entry = g_.ServerList[i];
        if (entry.FileName != package) continue;
        if (!IsSafeManifestEntry(entry)) throw Error("refused manifest entry: " + entry.Folder + entry.FileName);

        s_.processes.Sleep(1000);
        s_.window.SetStatusText("");
        s_.window.Show();
        // A package that did not arrive is not recorded as current.
        if (DownloadEntry(serverBaseUrl, entry)) {
            RunVersionStatement(ADOQuery1, entry.FileName, false);
            SaveLocalManifest(s_.files, g_.ExeFolder, g_.ManifestName, RecordPackageLine(*localLines, serverLines[i]));
        }
        break;
    }
    s_.window.Hide();
}

}  // namespace nivra
