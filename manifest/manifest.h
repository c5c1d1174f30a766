#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// One GET of baseUrl + name; raises on any failure of the request.
ManifestLines FetchServerManifest(HttpClient& http, const std::string& baseUrl,
                                  const std::string& manifestName);
// Empty when the file is absent (a folder of that name counts as absent);
// raises when it is present but cannot be opened or read.
std::optional<ManifestLines> LoadLocalManifest(FileSystem& files, const std::string& folder,
                                               const std::string& manifestName);
// Writes every line followed by CR LF, replacing the file.
void SaveLocalManifest(FileSystem& files, const std::string& folder,
                       const std::string& manifestName, const ManifestLines& lines);

// False for an entry whose folder, or folder joined with its name, could lead
// outside the program folder.
bool IsSafeManifestEntry(const TFileVersion& entry);

inline bool VersionDiffers(const TFileVersion& a, const TFileVersion& b)
{
    return a.VersionString != b.VersionString;
}

// The local entries by file name, so that a server entry finds the entries
// of its name without a pass over the whole local list: a manifest may hold
// hundreds of thousands of lines. Names are keyed by their exact bytes, as
// they compare. The index refers to the entries' names, so the entries must
// outlive it unchanged.
class ManifestIndex {
public:
    explicit ManifestIndex(const ManifestEntries& local);
    ManifestIndex(ManifestEntries&&) = delete;  // its names would dangle

    // The positions of the entries of that name, in local order; empty when none.
    const std::vector<std::size_t>& Positions(std::string_view name) const;

private:
    std::unordered_map<std::string_view, std::vector<std::size_t>> positions_;
};

// Calls visit(serverEntry, localEntry) for every pair of entries of the same
// file name: in server order, and for each server entry in local order.
template <typename Visit>
void ForEachSameFilePair(const ManifestEntries& server, const ManifestEntries& local, Visit&& visit)
{
    const ManifestIndex index(local);
    for (const auto& s : server)
        for (std::size_t i : index.Positions(s.FileName)) visit(s, local[i]);
}

}  // namespace nivra
