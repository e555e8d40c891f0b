// Opens an address with the program Windows has chosen for its scheme (browser, mail, telephone).
#pragma once

#include <optional>
#include <string>

namespace quillmere::win32 {

// ShellExecuteExW with no verb, shown normally. Nothing on success, else the system's error text.
std::optional<std::string> open_with_default_handler(const std::string& address);

}  // namespace quillmere::win32
