// Z85: 4 bytes as 5 printable characters (the ZeroMQ encoding).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quillmere {

// Encodes bytes whose count is a multiple of 4; answers an empty text for any other count.
std::string z85_encode(std::span<const std::uint8_t> bytes);

}  // namespace quillmere
