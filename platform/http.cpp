#include "platform/http.h"

#include <limits>

namespace nivra {

std::int64_t ParseContentLength(std::string_view value)
{
    auto blankOrControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!value.empty() && blankOrControl(value.front())) value.remove_prefix(1);
    while (!value.empty() && blankOrControl(value.back())) value.remove_suffix(1);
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
