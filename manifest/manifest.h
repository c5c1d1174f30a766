#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nivra {

class FileSystem;
class HttpClient;

// One manifest line: name "=" version "*" folder. The strings hold the
// manifest's bytes unchanged; every comparison is a comparison of bytes.
struct TFileVersion {
    std::string FileName;
    std::string VersionString;
    std::string Folder;  // empty, or a folder below the program folder ending in a backslash
    bool NeedsUpdate = false;
};

using ManifestLines = std::vector<std::string>;
using ManifestEntries = std::vector<TFileVersion>;

// CR LF, LF and CR each end a line; text after the last break is one more
// line; a NUL byte ends the text.
ManifestLines SplitManifestText(std::string_view text);
TFileVersion ParseManifestLine(std::string_view line);
// One entry per line, entry i from line i.
ManifestEntries ParseManifest(const ManifestLines& lines);

// A server manifest above this size is a failed fetch.
inline constexpr std::size_t kMaxManifestBytes = 16u << 20;

// One GET of baseUrl + name. Empty when the request fails, a body cut short
// included: every caller then gives up its update. Any other error is not
// the server's answer and raises.
std::optional<ManifestLines> FetchServerManifest(HttpClient& http, const std::string& baseUrl,
                                                 const std::string& manifestName);
// Empty when the file is absent (a folder of that name counts as absent);
// raises when it is present but cannot be opened or read.
std::optional<ManifestLines> LoadLocalManifest(FileSystem& files, const std::string& folder,
                                               const std::string& manifestName);
// Writes every line followed by CR LF to a file beside the old one, then puts
// it in the old one's place in one step: a write that fails leaves the old
// record whole.
void SaveLocalManifest(FileSystem& files, const std::string& folder,
                       const std::string& manifestName, const ManifestLines& lines);

// False for an entry whose folder, or folder joined with its name, could lead
// outside the program folder or name another file than it reads, and for an
// entry that names a settings file.
bool IsSafeManifestEntry(const TFileVersion& entry);

inline bool VersionDiffers(const TFileVersion& a, const TFileVersion& b)
{
    return a.VersionString != b.VersionString;
}

// The local entries by file name, so that a server entry finds the entries
// of its name without a pass over the whole local list: a manifest may hold
// hundreds of thousands of lines. Names are keyed by their exact bytes, as
// they compare. The index reads the entries' names, so the entries must
// outlive it unchanged.
//
// Open addressing rather than std::unordered_map: a lookup touches one slot
// and the entry it names instead of a bucket and a chain of nodes allocated
// one by one, and at this size every touch is a cache miss.
class ManifestIndex {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    explicit ManifestIndex(const ManifestEntries& local);
    ManifestIndex(ManifestEntries&&) = delete;  // the entries would be gone before the index

    // The position of the first local entry of that name, or npos.
    std::size_t First(std::string_view name) const;
    // The position of the next local entry with the name of the one at `position`, or npos.
    std::size_t Next(std::size_t position) const { return next_[position]; }

private:
    struct Slot {
        std::size_t hash = 0;
        std::size_t first = npos;  // npos: the slot is free
    };
    // The slot that holds the name, or the free slot where it would go.
    std::size_t SlotOf(std::string_view name, std::size_t hash) const;

    const ManifestEntries& local_;
    std::vector<Slot> slots_;         // a power of two, at most half of them used
    std::vector<std::size_t> next_;   // for each local entry, the next one of its name
};

// Calls visit(serverEntry, localEntry) for every pair of entries of the same
// file name: in server order, and for each server entry in local order.
template <typename Visit>
void ForEachSameFilePair(const ManifestEntries& server, const ManifestEntries& local, Visit&& visit)
{
    const ManifestIndex index(local);
    for (const auto& entry : server)
        for (std::size_t i = index.First(entry.FileName); i != ManifestIndex::npos; i = index.Next(i))
            visit(entry, local[i]);
}

}  // namespace nivra
