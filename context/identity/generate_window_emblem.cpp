// Build step: turns the 32-pixel icon into the window emblem's RGBA bytes as C++ constant data.
// Usage: generate_window_emblem <32x32.png> <output.cpp>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "identity/png_image.h"
#include "identity/window_emblem.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: generate_window_emblem <32x32.png> <output.cpp>\n";
        return 2;
    }
    const auto image = quillmere::read_png_as_rgba(argv[1]);
    if (!image) {
        std::cerr << argv[1] << ": not a readable PNG file\n";
        return 1;
    }
    if (image->width != quillmere::WindowEmblem::kWidth || image->height != quillmere::WindowEmblem::kHeight) {
        std::cerr << argv[1] << ": the window emblem must be 32 x 32 pixels\n";
        return 1;
    }
    for (std::size_t alpha = 3; alpha < image->pixels.size(); alpha += 4) {
        if (image->pixels[alpha] != 255) {
            std::cerr << argv[1] << ": the window emblem must be opaque\n";
            return 1;
        }
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << "// Generated from " << argv[1] << " by generate_window_emblem; do not edit.\n"
        << "#include \"identity/window_emblem.h\"\n\nnamespace quillmere {\nnamespace {\n\n"
        << "constexpr std::uint8_t kEmblemRgba[WindowEmblem::kByteCount] = {";
    for (std::size_t at = 0; at < image->pixels.size(); ++at)
        out << (at % 16 == 0 ? "\n    " : " ") << static_cast<int>(image->pixels[at]) << ",";
    out << "\n};\n\n}  // namespace\n\n"
        << "WindowEmblem window_emblem() { return WindowEmblem{std::span<const std::uint8_t, WindowEmblem::kByteCount>(kEmblemRgba)}; }\n\n"
        << "}  // namespace quillmere\n";
    return out ? 0 : 1;
}
