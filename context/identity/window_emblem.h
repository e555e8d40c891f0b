// The default window icon: 32 x 32 opaque pixels, 8-bit RGBA, rows from the top without padding.
// The bytes are generated at build time from the 32-pixel icon and live in constant data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillmere {

struct WindowEmblem {
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 32;
    static constexpr std::size_t kByteCount = kWidth * kHeight * 4;

    std::span<const std::uint8_t, kByteCount> rgba;
};

WindowEmblem window_emblem();

}  // namespace quillmere
