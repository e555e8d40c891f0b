// Requests of a view for the program's own origin, answered by the shell (page serving and page calls).
#pragma once

namespace quillmere::win32 {

class Win32Shell;
class WebViewWindow;

// Registers the filter for every address of the own origin and hands each request to the shell's
// request hook, which answers it off the window thread; the request waits on a deferral meanwhile.
void serve_own_origin(Win32Shell& shell, WebViewWindow& window);

}  // namespace quillmere::win32
