// The undo and redo keys of the web view: Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo, through the web
// view's own editing commands, as the page's Undo and Redo buttons do. WebKitGTK binds no such keys
// itself; a key press goes to the page first and reaches these bindings only when the page leaves it.
#pragma once

#include <webkit2/webkit2.h>

namespace quillmere::gtk {

void bind_editing_keys(WebKitWebView* view);

}  // namespace quillmere::gtk
