// The window `main` asks its page before it closes (shell/close_request.h).
#pragma once

#include <windows.h>

#include "win32/webview2.h"

namespace quillmere {
class Shell;
}

namespace quillmere::win32 {

// The close request of one window. Its answers come back as messages of the window, so that nothing
// reaches a window that is gone.
class CloseRequest {
public:
    // WM_CLOSE: answers true when the window is to be destroyed now; otherwise the page was asked (or
    // is being asked) and the window closes once the shell has decided so.
    bool close_now(HWND window, webview2::ICoreWebView2* view, bool shows_own_page);
    // The request's own messages and timer; answers true for one of them. Destroys the window when
    // the decision is to close.
    bool handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam, Shell& shell);

private:
    bool asking_ = false;
    bool closing_ = false;
};

}  // namespace quillmere::win32
