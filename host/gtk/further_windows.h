// Requests of a page for a further window. The shell's window policy decides; the one window it lets
// through (the print window) opens here at the size the page asked for.
#pragma once

#include <webkit2/webkit2.h>

namespace quillmere {
class Shell;
}

namespace quillmere::gtk {

// Routes `view`'s requests for further windows through `shell`'s window policy; the windows that
// open carry the window emblem and follow the same policy for their own requests.
void handle_further_windows(WebKitWebView* view, Shell& shell);

}  // namespace quillmere::gtk
