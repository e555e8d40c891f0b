// The web view's own context menu, cut down to editing and copying.
#pragma once

#include <string_view>

#include "win32/webview2.h"

namespace quillmere::win32 {

// Whether the menu keeps the runtime's item of this name: editing (undo, redo, cut, paste, select
// all, spelling) and copying (text, link address, image). Every item that opens, reloads, navigates,
// saves, prints, shares or inspects goes.
bool keeps_menu_item(std::string_view name);

// Removes every other item from the view's menu each time it opens, submenus included; a submenu
// left empty goes, as do separators left at an end or next to another. Without ICoreWebView2_11
// (a runtime older than the SDK's 1.0.1185) the menu stays as the runtime makes it.
void trim_context_menu(webview2::ICoreWebView2* view);

}  // namespace quillmere::win32
