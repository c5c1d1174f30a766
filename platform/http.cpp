#include "platform/http.h"

#include <limits>

#include "platform/blanks.h"

namespace nivra {

std::int64_t ParseContentLength(std::string_view value)
{
    value = TrimBlanksAndControls(value);
    if (value.empty()) return -1;

    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t result = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return -1;
        int digit = c - '0';
        if (result > (kMax - digit) / 10) return -1;
        result = result * 10 + digit;
    }
    return result;
}

}  // namespace nivra
