#pragma once

#include <string>

namespace nivra::win32 {

// UI texts are UTF-8 in the program and UTF-16 at the system; paths and
// manifest bytes are in the system code page.
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);
std::string AnsiToUtf8(const std::string& text);

// A readable text for a system error code, "error 0x…" when it has none.
std::string SystemErrorText(unsigned long code);

// Raises an Error for what failed on the path, with the last system error's text.
[[noreturn]] void RaiseLastError(const std::string& what, const std::string& path);

}  // namespace nivra::win32
