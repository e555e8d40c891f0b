// The common open and save dialogs behind the page's `pickOpenPath` and `pickSavePath`.
// Each blocks until closed: call it on a dialog thread. Owned by `owner`, which takes no input meanwhile.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "shell/dialogs.h"

namespace quillmere::win32 {

// One existing file; the picked absolute path, or nothing on cancel.
std::optional<std::string> pick_open_path(HWND owner, const OpenDialog& dialog);

// Proposes the last component of `dialog.file_name`; a name typed without an extension gets the
// default extension, and replacing an existing file asks first. The chosen path, or nothing on cancel.
std::optional<std::string> pick_save_path(HWND owner, const SaveDialog& dialog);

}  // namespace quillmere::win32
