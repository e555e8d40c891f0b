// Building the application context on a thread of its own with an 8 MiB stack.
#pragma once

#include <cstddef>
#include <functional>

#include "application_context.h"

namespace quillmere {

inline constexpr std::size_t kContextThreadStack = 0x800000;  // reserved, not committed

using ContextBuild = std::function<ApplicationContext(AssetTable)>;

// Starts the context-creation thread, waits for it and answers the context it built. Stops the
// process with status 101 when the thread cannot be started ("unable to create thread with 8MiB
// stack: " and the system error) or when the build throws (the thread's report, then a notice).
ApplicationContext create_context_on_thread(AssetTable assets, const ContextBuild& build = build_application_context);

}  // namespace quillmere
