#pragma once

#include <string_view>

namespace nivra {

// The last component of a path: the file's name without its folder.
std::string_view FileNameOf(std::string_view path);

// A file name the way Windows stores it: the dots and blanks at its end are
// dropped, so "Tool.exe. " is stored as "Tool.exe".
std::string_view NameAsStored(std::string_view name);

// True when Windows takes the two names for one file: compared as stored,
// letter case aside.
bool SameFileNameOnWindows(std::string_view a, std::string_view b);

// True when the text ends with the suffix, letter case aside.
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

}  // namespace nivra
