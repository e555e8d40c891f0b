// Ending the process after a start-up failure.
#pragma once

#include <string_view>

namespace quillmere {

inline constexpr int kStartupFailureStatus = 101;

// Writes the message and a line end to the standard error stream and ends the process with status 101.
[[noreturn]] void stop_startup(std::string_view message);

}  // namespace quillmere
