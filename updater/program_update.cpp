#include <limits>
#include <optional>

#include "platform/application.h"
#include "platform/blanks.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/processes.h"
#include "platform/window.h"
#include "updater/updater.h"

namespace nivra {

bool FlagChangedEntries(ManifestEntries& server, const ManifestEntries* local)
{
    std::optional<ManifestIndex> index;
    if (local) index.emplace(*local);
    bool any = false;
    for (auto& entry : server) {
        entry.NeedsUpdate = true;
        if (index) {
            std::size_t i = index->First(entry.FileName);
            entry.NeedsUpdate = i == ManifestIndex::npos;
            for (; i != ManifestIndex::npos && !entry.NeedsUpdate; i = index->Next(i))
                entry.NeedsUpdate = VersionDiffers(entry, (*local)[i]);
        }
        // A refused entry is never downloaded, so it is never flagged either.
        if (!IsSafeManifestEntry(entry)) entry.NeedsUpdate = false;
        any = any || entry.NeedsUpdate;
    }
    return any;
}

std::string MegabyteFigure(std::int64_t bytes) { return std::to_string(bytes / 1024 / 1024); }

std::int64_t TfmUpdate::GetTotalDownloadSize(const std::string& serverBaseUrl)
{
    constexpr std::int64_t kMaxCount = std::numeric_limits<std::int64_t>::max();
    std::int64_t sum = 0;
    for (const auto& entry : globals_.ServerList) {
        if (!entry.NeedsUpdate) continue;
        // A size answer without a usable length adds nothing; a sum that
        // would overflow stays at the largest count.
        const std::string url(TrimBlanksAndControls(serverBaseUrl + entry.FileName));
        const std::int64_t length = services_.http.Head(url);
        if (length > 0) sum = length > kMaxCount - sum ? kMaxCount : sum + length;
    }
    return sum;
}

void TfmUpdate::EndSuitePrograms()
{
    for (const char* windowClass : kSuiteWindowClasses) services_.processes.EndProgramByWindowClass(windowClass, 4);
    services_.processes.Sleep(2000);
}

void TfmUpdate::UpdateMain(const std::string& serverBaseUrl)
{
    services_.window.Hide();
    if (!FetchServerList(serverBaseUrl, kNoServerMainManifest)) return;
    if (PlanMainUpdate(serverBaseUrl)) DownloadPlannedFiles(serverBaseUrl);
    services_.window.Hide();
}

bool TfmUpdate::PlanMainUpdate(const std::string& serverBaseUrl)
{
    const auto local = LoadLocalManifest(services_.files, globals_.ExeFolder, globals_.ManifestName);
    if (local) globals_.LocalList = ParseManifest(*local);
    if (!FlagChangedEntries(globals_.ServerList, local ? &globals_.LocalList : nullptr)) return false;

    globals_.counters.TotalBytes = GetTotalDownloadSize(serverBaseUrl);
    if (!services_.dialogs.AskYesNo(MegabyteFigure(globals_.counters.TotalBytes) + kSizeQuestionTail)) return false;

    // The server's manifest is always fetched once the user has said yes.
    for (auto& entry : globals_.ServerList) {
        if (entry.FileName == globals_.ManifestName) {
            entry.NeedsUpdate = IsSafeManifestEntry(entry);
            break;
        }
    }
    return true;
}

void TfmUpdate::DownloadPlannedFiles(const std::string& serverBaseUrl)
{
    EndSuitePrograms();
    services_.window.SetStatusText("");
    services_.window.Show();

    // The manifest is the record of what is current, so every entry that
    // Windows would store under its name comes last, and only when every
    // other file of the run has arrived.
    auto isManifest = [&](const TFileVersion& entry) {
        return SameFileNameOnWindows(entry.FileName, globals_.ManifestName);
    };
    bool allArrived = true;
    for (const auto& entry : globals_.ServerList)
        if (entry.NeedsUpdate && !isManifest(entry) && !DownloadEntry(serverBaseUrl, entry)) allArrived = false;
    if (allArrived)
        for (const auto& entry : globals_.ServerList)
            if (entry.NeedsUpdate && isManifest(entry)) DownloadEntry(serverBaseUrl, entry);
}

}  // namespace nivra
