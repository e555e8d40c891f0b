// Which window a web view belongs to, as the page-call check and the window policy need it.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quillmere::gtk {

void set_window_label(WebKitWebView* view, const std::string& label);
// The label given to the view, or "" for a view that has none.
std::string window_label(WebKitWebView* view);
// The address the view shows right now, or "".
std::string page_address(WebKitWebView* view);

}  // namespace quillmere::gtk
