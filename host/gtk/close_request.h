// The window `main` asks its page before it closes (shell/close_request.h).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quillmere {
class Shell;
}

namespace quillmere::gtk {

// Takes over the window's close requests (delete-event): the window closes once the shell has
// decided so from the page's answer.
void ask_page_before_closing(GtkWindow* window, WebKitWebView* view, Shell& shell);

}  // namespace quillmere::gtk
