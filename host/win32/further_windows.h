// Requests of a view for further windows, and `window.close()` from a page.
#pragma once

namespace quillmere::win32 {

class Win32Shell;
class WebViewWindow;

// Asks the shell about every request of the window's view for a further window: an allowed one (the
// print window) opens at the requested size in a window of its own, every other is refused.
void decide_further_windows(Win32Shell& shell, WebViewWindow& window);

// Closes the window when its page calls `window.close()`.
void close_on_request(WebViewWindow& window);

}  // namespace quillmere::win32
