#include "manifest/manifest.h"

#include <functional>

#include "platform/error.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/http.h"
#include "settings/settings.h"

namespace nivra {

ManifestLines SplitManifestText(std::string_view text)
{
    ManifestLines lines;
    std::size_t pos = 0;
    const std::size_t end = text.size();
    while (pos < end && text[pos] != '\0') {
        std::size_t stop = text.find_first_of(std::string_view("\r\n\0", 3), pos);
        if (stop == std::string_view::npos) stop = end;
        lines.emplace_back(text.substr(pos, stop - pos));
        pos = stop;
        if (pos < end && text[pos] == '\r') ++pos;
        if (pos < end && text[pos] == '\n') ++pos;
    }
    return lines;
}

TFileVersion ParseManifestLine(std::string_view line)
{
    TFileVersion entry;
    const auto eq = line.find('=');
    const auto star = line.find('*');
    const bool hasEq = eq != std::string_view::npos;
    const bool hasStar = star != std::string_view::npos;

    if (hasEq) entry.FileName = std::string(line.substr(0, eq));
    if (hasStar && hasEq && star > eq)
        entry.VersionString = std::string(line.substr(eq + 1, star - eq - 1));
    else if (hasStar && !hasEq)
        entry.VersionString = std::string(line.substr(0, star));
    entry.Folder = hasStar ? std::string(line.substr(star + 1)) : std::string(line);
    return entry;
}

ManifestEntries ParseManifest(const ManifestLines& lines)
{
    ManifestEntries entries;
    entries.reserve(lines.size());
    for (const auto& line : lines) entries.push_back(ParseManifestLine(line));
    return entries;
}

std::optional<ManifestLines> FetchServerManifest(HttpClient& http, const std::string& baseUrl,
                                                 const std::string& manifestName)
{
    try {
        return SplitManifestText(http.Get(baseUrl + manifestName, kMaxManifestBytes));
    } catch (const HttpError&) {
        return std::nullopt;
    }
}

std::optional<ManifestLines> LoadLocalManifest(FileSystem& files, const std::string& folder,
                                               const std::string& manifestName)
{
    const std::string path = folder + manifestName;
    if (!files.IsFile(path)) return std::nullopt;
    return SplitManifestText(files.ReadAll(path));
}

void SaveLocalManifest(FileSystem& files, const std::string& folder,
                       const std::string& manifestName, const ManifestLines& lines)
{
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    const std::string path = folder + manifestName;
    TemporaryFile temporary(files, path + ".tmp");
    files.WriteAll(temporary.path(), text);
    temporary.PutInPlaceOf(path);
}

ManifestIndex::ManifestIndex(const ManifestEntries& local) : local_(local), next_(local.size(), npos)
{
    std::size_t size = 16;
    while (size < 2 * local.size()) size *= 2;
    slots_.resize(size);
    // From the last entry to the first, so that each name's chain starts at
    // its first entry and runs in local order.
    for (std::size_t i = local.size(); i-- > 0;) {
        const std::size_t hash = std::hash<std::string_view>()(local[i].FileName);
        Slot& slot = slots_[SlotOf(local[i].FileName, hash)];
        next_[i] = slot.first;
        slot = {hash, i};
    }
}

std::size_t ManifestIndex::SlotOf(std::string_view name, std::size_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = hash & mask;
    while (slots_[s].first != npos && (slots_[s].hash != hash || local_[slots_[s].first].FileName != name))
        s = (s + 1) & mask;
    return s;
}

std::size_t ManifestIndex::First(std::string_view name) const
{
    return slots_[SlotOf(name, std::hash<std::string_view>()(name))].first;
}

namespace {

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Windows drops the dots and blanks at the end of a component, so such a
// component names another file than it reads: "Tool.exe." is Tool.exe, and
// "..", ". ." and ".. " all go up a folder.
bool EndsInDotOrBlank(std::string_view component)
{
    return !component.empty() && (component.back() == '.' || component.back() == ' ');
}

bool IsUnsafePath(std::string_view path)
{
    if (!path.empty() && IsPathSeparator(path.front())) return true;  // rooted or UNC
    if (path.find(':') != std::string_view::npos) return true;         // drive or device
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t stop = start;
        while (stop < path.size() && !IsPathSeparator(path[stop])) ++stop;
        if (EndsInDotOrBlank(path.substr(start, stop - start))) return true;
        start = stop + 1;
    }
    return false;
}

bool IsSettingsFile(std::string_view path)
{
    for (const char* settings : kSettingsFiles)
        if (SameFileNameOnWindows(FileNameOf(path), settings)) return true;
    return false;
}

}  // namespace

bool IsSafeManifestEntry(const TFileVersion& entry)
{
    if (IsUnsafePath(entry.Folder)) return false;
    const std::string joined = entry.Folder + entry.FileName;
    return !IsUnsafePath(joined) && !IsSettingsFile(joined);
}

}  // namespace nivra
