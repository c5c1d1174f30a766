// libFuzzer target for the manifest module: splitting, parsing and the
// refusal of entries that lead outside the program folder.
//
// Properties checked on every input:
//  - no line holds a line break or a NUL, and every line gives one entry;
//  - an entry that IsSafeManifestEntry accepts, joined to the program folder
//    and normalised the way Windows normalises paths, stays in that folder;
//  - an accepted entry that Windows would store under a program file's name
//    is taken for a program file, so it is never put in place unsigned;
//  - no accepted entry is stored under the name of a settings file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "manifest/manifest.h"
#include "signature/signature.h"

namespace {

// Depth below the program folder after Windows-style normalisation of a
// relative path, or -1 as soon as it would leave the folder. Separators are
// "\" and "/"; "." stays; ".." goes up; the file system drops trailing dots
// and blanks of a component, so a component of only dots and blanks is
// taken as going up when it holds two dots or more (the forms whose reading
// varies between Windows versions count as leaving, to be safe).
int NormalisedDepth(std::string_view path)
{
    if (!path.empty() && (path.front() == '\\' || path.front() == '/')) return -1;  // rooted, UNC
    if (path.find(':') != std::string_view::npos) return -1;  // drive, device, stream
    int depth = 0;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t stop = path.find_first_of("\\/", start);
        if (stop == std::string_view::npos) stop = path.size();
        std::string_view component = path.substr(start, stop - start);
        std::string_view trimmed = component;
        while (!trimmed.empty() && (trimmed.back() == '.' || trimmed.back() == ' ')) trimmed.remove_suffix(1);
        if (component.empty() || component == ".") {
            // stays
        } else if (trimmed.empty() || trimmed.find_first_not_of(". ") == std::string_view::npos) {
            std::size_t dots = 0;
            for (char c : component) dots += c == '.';
            if (dots >= 2 && --depth < 0) return -1;
        } else {
            ++depth;
        }
        start = stop + 1;
    }
    return depth;
}

void Check(bool condition)
{
    if (!condition) std::abort();
}

// The last component of a path as Windows stores it: trailing dots and
// blanks dropped, letters folded to lower case.
std::string StoredName(std::string_view path)
{
    std::size_t start = path.find_last_of("\\/");
    std::string_view name = start == std::string_view::npos ? path : path.substr(start + 1);
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    std::string stored(name);
    for (char& c : stored)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return stored;
}

void CheckEntry(const nivra::TFileVersion& entry)
{
    if (!nivra::IsSafeManifestEntry(entry)) return;
    const std::string joined = entry.Folder + entry.FileName;
    Check(NormalisedDepth(entry.Folder) >= 0);
    Check(NormalisedDepth(joined) >= 0);

    const std::string stored = StoredName(joined);
    const std::size_t start = joined.find_last_of("\\/");
    const std::string name = start == std::string::npos ? joined : joined.substr(start + 1);
    if (nivra::IsProgramFile(stored)) Check(nivra::IsProgramFile(name));
    Check(stored != "nivrausb.ini" && stored != "kelvrin.ini");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);

    const nivra::ManifestLines lines = nivra::SplitManifestText(text);
    const nivra::ManifestEntries entries = nivra::ParseManifest(lines);
    Check(entries.size() == lines.size());
    std::size_t bytes = 0;
    for (const auto& line : lines) {
        Check(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
        bytes += line.size();
    }
    Check(bytes <= size);
    for (const auto& entry : entries) CheckEntry(entry);

    // The rule on its own, with folder and name cut anywhere in the input.
    if (size > 0) {
        std::string_view rest = text.substr(1);
        std::size_t cut = data[0] % (rest.size() + 1);
        nivra::TFileVersion entry;
        entry.Folder = std::string(rest.substr(0, cut));
        entry.FileName = std::string(rest.substr(cut));
        // Windows paths end at a NUL; manifest lines never hold one.
        if (entry.Folder.find('\0') == std::string::npos && entry.FileName.find('\0') == std::string::npos)
            CheckEntry(entry);
    }
    return 0;
}
