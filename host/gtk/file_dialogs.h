// The open and save dialogs behind the page's `pickOpenPath` and `pickSavePath`. Both leave the event loop
// running and are modal to their owner, so the window takes no input while one is open.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "shell/dialogs.h"

namespace quillmere::gtk {

// A dialog for one existing file; `done` gets the picked absolute path, or nothing on cancel.
void show_open_dialog(GtkWindow* owner, const OpenDialog& dialog, PathCallback done);

// A dialog that proposes `dialog.file_name`. A name typed without an extension gets the default
// extension, and an existing file is replaced only after the user confirms.
void show_save_dialog(GtkWindow* owner, const SaveDialog& dialog, PathCallback done);

// `path` with "." and `extension` appended when its last component has no extension.
std::string with_default_extension(const std::string& path, const std::string& extension);

}  // namespace quillmere::gtk
