#include <limits>
#include <optional>

#include "platform/application.h"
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

std::string TrimAddress(const std::string& address)
{
    std::size_t begin = 0, end = address.size();
    while (begin < end && static_cast<unsigned char>(address[begin]) <= 32) ++begin;
    while (end > begin && static_cast<unsigned char>(address[end - 1]) <= 32) --end;
    return address.substr(begin, end - begin);
}

std::int64_t TfmUpdate::GetTotalDownloadSize(const std::string& serverBaseUrl)
{
    constexpr std::int64_t kMaxCount = std::numeric_limits<std::int64_t>::max();
    std::int64_t sum = 0;
    for (const auto& entry : g_.ServerList) {
        if (!entry.NeedsUpdate) continue;
        // A size answer without a usable length adds nothing; a sum that
        // would overflow stays at the largest count.
        const std::int64_t length = s_.http.Head(TrimAddress(serverBaseUrl + entry.FileName));
        if (length > 0) sum = length > kMaxCount - sum ? kMaxCount : sum + length;
    }
    return sum;
}

void TfmUpdate::EndSuitePrograms()
{
    for (const char* windowClass : kSuiteWindowClasses) s_.processes.EndProgramByWindowClass(windowClass, 4);
    s_.processes.Sleep(2000);
}

void TfmUpdate::UpdateMain(const std::string& serverBaseUrl)
{
    s_.window.Hide();

    try {
        g_.ServerList = ParseManifest(FetchServerManifest(s_.http, serverBaseUrl, g_.ManifestName));
    } catch (const std::exception&) {
        s_.dialogs.ShowMessage(kNoServerMainManifest);
        s_.app.RequestEnd();
        return;
    }

    std::optional<ManifestLines> local = LoadLocalManifest(s_.files, g_.ExeFolder, g_.ManifestName);
    if (local) g_.LocalList = ParseManifest(*local);
    if (!FlagChangedEntries(g_.ServerList, local ? &g_.LocalList : nullptr)) {
        s_.window.Hide();
        return;
    }

    g_.counters.TotalBytes = GetTotalDownloadSize(serverBaseUrl);
    if (!s_.dialogs.AskYesNo(MegabyteFigure(g_.counters.TotalBytes) + kSizeQuestionTail)) {
        s_.window.Hide();
        return;
    }

    EndSuitePrograms();

    // The server's manifest is always fetched once the user has said yes.
    for (auto& entry : g_.ServerList) {
        if (entry.FileName == g_.ManifestName) {
            entry.NeedsUpdate = IsSafeManifestEntry(entry);
            break;
        }
    }

    s_.window.SetStatusText("");
    s_.window.Show();

    // The manifest is the record of what is current, so every entry that
    // Windows would store under its name comes last, and only when every
    // other file of the run has arrived.
    auto isManifest = [&](const TFileVersion& entry) { return SameFileNameOnWindows(entry.FileName, g_.ManifestName); };
    bool allArrived = true;
    for (const auto& entry : g_.ServerList)
        if (entry.NeedsUpdate && !isManifest(entry) && !DownloadEntry(serverBaseUrl, entry)) allArrived = false;
    if (allArrived)
        for (const auto& entry : g_.ServerList)
            if (entry.NeedsUpdate && isManifest(entry)) DownloadEntry(serverBaseUrl, entry);

    s_.window.Hide();
}

}  // namespace nivra
