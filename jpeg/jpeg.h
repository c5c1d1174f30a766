#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace nivra {

// A decoded picture: rows from the top, three bytes a pixel (red, green, blue).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Decodes a JPEG with libjpeg; nothing when the data is not a readable JPEG.
std::optional<Picture> DecodeJpeg(std::string_view data);

}  // namespace nivra
