#include "platform/file_names.h"

#include <algorithm>

namespace nivra {
namespace {

// Only ASCII letters fold: the names this is asked about are ASCII, and the
// bytes of a code-page text above 127 are not letters of their own.
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

}  // namespace

std::string_view FileNameOf(std::string_view path)
{
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string_view NameAsStored(std::string_view name)
{
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    return name;
}

bool SameFileNameOnWindows(std::string_view a, std::string_view b)
{
    return EqualNoCase(NameAsStored(a), NameAsStored(b));
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && EqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace nivra
