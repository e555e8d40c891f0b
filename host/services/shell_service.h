// The shell service "shell": opens web, mail and telephone addresses with the system's default
// handler; its page script sends external links there.
#pragma once

#include <memory>

#include "shell/service.h"

namespace quillmere {

// The only addresses the service opens (no settings replace it).
inline constexpr std::string_view kDefaultOpenPattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

std::unique_ptr<Service> make_shell_service();

}  // namespace quillmere
