// The shell's core services, appended after the registered ones. Only "app" answers anything here:
// the program's name, version and identifier. The others take no operation of this program.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "shell/service.h"

namespace quillmere {

inline constexpr std::array<std::string_view, 8> kCoreServiceNames = {
    "path", "event", "window", "webview", "app", "resources", "image", "menu"};

// Carries no queued data: every answer travels in the reply to its own call.
inline constexpr std::string_view kChannelServiceName = "__channel__";

std::unique_ptr<Service> make_core_service(std::string_view name);
std::unique_ptr<Service> make_channel_service();

}  // namespace quillmere
