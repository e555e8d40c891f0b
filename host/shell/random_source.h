// The system's random source, for the page-call key (random_source_posix.cpp: getrandom;
// random_source_windows.cpp: rand_s).
#pragma once

#include <array>
#include <cstdint>

namespace quillmere {

// 16 bytes from the system's random source. Throws std::system_error when the source fails.
std::array<std::uint8_t, 16> random_key_bytes();

}  // namespace quillmere
