// Message boxes as task dialogs: one OK button or a question's two, closable with Escape or the close
// button.
#pragma once

#include <windows.h>

#include <functional>

#include "shell/dialogs.h"

namespace quillmere::win32 {

// Shows `box` owned by `owner` and returns once it is closed: true when the user confirmed. Call it on
// a dialog thread.
bool show_task_dialog(HWND owner, const MessageBox& box);

}  // namespace quillmere::win32
