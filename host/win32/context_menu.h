// The web view's own context menu, cut down to editing and copying.
#pragma once

#include "win32/webview2.h"

namespace quillmere::win32 {

// Removes from the view's menu, each time it opens, every item but editing (undo, redo, cut, paste,
// select all, spelling) and copying (text, link address, image), submenus included; a submenu
// left empty goes, as do separators left at an end or next to another. Without ICoreWebView2_11
// (a runtime older than the SDK's 1.0.1185) the menu stays as the runtime makes it.
void trim_context_menu(webview2::ICoreWebView2* view);

}  // namespace quillmere::win32
