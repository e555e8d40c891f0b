// The web view lives in a module of its own, loaded at start-up. The executable itself needs only GTK,
// so on a machine without the web-view library it still starts far enough to tell the user what is
// missing. The module links WebKitGTK; this header includes no WebKit header.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <variant>

#include "config/window_definition.h"

namespace quillmere {
class Shell;
}

namespace quillmere::gtk {

// The web-view library the module needs, by its soname.
inline constexpr const char* kWebViewLibrary = "libwebkit2gtk-4.1.so.0";
// The module's file, in the executable's folder.
inline constexpr const char* kWebViewModuleFile = "quillmere-webview.so";

// Makes and shows a top-level window with a web view of `shell`'s own origin for `definition`, and
// sets `*made` to it. Answers an error text when it cannot.
using CreateWebViewWindow = std::optional<std::string> (*)(Shell& shell, const WindowDefinition& definition,
                                                           GtkWindow** made);
inline constexpr const char* kCreateWebViewWindowSymbol = "quillmere_create_webview_window";

// Whether the web-view library can be loaded on this machine.
bool webview_library_present();

// Loads the module once and answers its window maker, or the loader's error text.
std::variant<CreateWebViewWindow, std::string> load_webview_module();

}  // namespace quillmere::gtk
