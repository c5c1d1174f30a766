#pragma once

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

// One GET of baseUrl + name; raises on any failure of the request, a body
// cut short included.
ManifestLines FetchServerManifest(HttpClient& http, const std::string& baseUrl,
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

// The programs' own settings files, which no update may write.
inline constexpr const char* kSettingsFiles[] = {"NivraUSB.ini", "Kelvrin.ini"};

// False for an entry whose folder, or folder joined with its name, could lead
// outside the program folder or name another file than it reads, and for an
// entry that names a settings file.
bool IsSafeManifestEntry(const TFileVersion& entry);

inline bool SameFile(const TFileVersion& a, const TFileVersion& b) { return a.FileName == b.FileName; }
inline bool VersionDiffers(const TFileVersion& a, const TFileVersion& b)
{
    return a.VersionString != b.VersionString;
}

}  // namespace nivra
