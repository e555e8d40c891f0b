// Message boxes as task dialogs: one OK button, closable with Escape or the close button.
#pragma once

#include <windows.h>

#include <functional>

#include "shell/dialogs.h"

namespace quillmere::win32 {

// Shows `box` owned by `owner` and returns once it is closed. Call it on a dialog thread.
void show_task_dialog(HWND owner, const MessageBox& box);

}  // namespace quillmere::win32
