// Reads a PNG file into 8-bit RGBA pixels, rows from the top without padding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};

// Nothing when the file cannot be read or is no valid PNG.
std::optional<RgbaImage> read_png_as_rgba(const std::string& path);

}  // namespace quillmere
