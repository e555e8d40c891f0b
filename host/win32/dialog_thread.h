// Native dialogs run on a thread of their own with a single-threaded COM apartment, so the window
// thread keeps running its loop while one is shown.
#pragma once

#include <functional>

namespace quillmere::win32 {

// Runs `show` on a new thread (COM initialised there, OLE 1 DDE off) and forgets the thread.
void on_dialog_thread(std::function<void()> show);

}  // namespace quillmere::win32
