// Files dropped onto the window from other programs. WebKitGTK hands the page such a drop without its
// files (only an empty "text/uri-list" and an HTML link), so the page's own drop handling would find
// nothing. The shell reads the dropped local files and gives them to the page as File objects in a
// drop event at the drop point, which the page's drop code handles as in any browser.
#pragma once

#include <webkit2/webkit2.h>

namespace quillmere::gtk {

// Passes files dropped onto `view` to its page while the page is of the program's own origin.
void hand_dropped_files_to_page(WebKitWebView* view);

}  // namespace quillmere::gtk
