// The program's own scheme on the web context: every request for it, page or page call, goes to the
// shell's request handler, which answers off the main thread; the answer is given back on the main loop.
#pragma once

#include <webkit2/webkit2.h>

namespace quillmere {
class Shell;
}

namespace quillmere::gtk {

// Registers the scheme on `context`, secure (so the page is a secure context) and CORS-enabled.
void register_own_scheme(WebKitWebContext* context, Shell& shell);

}  // namespace quillmere::gtk
