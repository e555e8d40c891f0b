// The start-up routine: registers the services, builds the context on its own thread, builds the
// shell and runs its event loop. The process ends inside it.
#pragma once

#include <functional>
#include <memory>

#include "shell/shell.h"

namespace quillmere {

// Makes the platform's shell, not yet built.
using ShellFactory = std::function<std::unique_ptr<Shell>()>;

// Ends the process with status 0 when the last window closes, or 101 after a start-up failure.
[[noreturn]] void run(const ShellFactory& make_shell);

}  // namespace quillmere
