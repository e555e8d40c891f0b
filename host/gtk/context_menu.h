// The web view's own context menu, cut to what the shell's context-menu policy keeps: editing,
// copying and spelling stay; opening, reloading, navigating, downloading and inspecting go.
#pragma once

#include <webkit2/webkit2.h>

namespace quillmere {
class Shell;
}

namespace quillmere::gtk {

void limit_context_menu(WebKitWebView* view, Shell& shell);

}  // namespace quillmere::gtk
