#pragma once

#include <string_view>

namespace nivra {

// Blanks and control characters: every byte of code 32 or below. Command
// lines split at them, and addresses and header values lose them at both
// ends, by this one rule.
inline bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The text without the blanks and control characters at either end.
inline std::string_view TrimBlanksAndControls(std::string_view text)
{
    while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace nivra
