// Files the page hands to the user as downloads (the HTML export, the last-resort save): each one asks
// for its destination in the save dialog, as a save from the editor does.
#pragma once

#include <webkit2/webkit2.h>

namespace quillmere {
class Shell;
}

namespace quillmere::gtk {

// Lets downloads started by pages of the own origin on `context` ask `shell`'s save dialog where to
// go; the rest, and those the user cancels, are cancelled without a word.
void handle_downloads(WebKitWebContext* context, Shell& shell);

}  // namespace quillmere::gtk
