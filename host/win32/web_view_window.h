// A top-level window that holds one WebView2 view sized to its client area.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "win32/close_request.h"
#include "application_context.h"
#include "win32/com.h"
#include "win32/webview2.h"

namespace quillmere::win32 {

class Win32Shell;

struct WindowLook {
    std::string label;  // "main" for the window of the definition; further windows have their own
    std::wstring title;
    int inner_width = 800;  // client area, in logical pixels
    int inner_height = 600;
    int min_inner_width = 0;  // 0: no limit
    int min_inner_height = 0;
    bool resizable = true;
};

class WebViewWindow {
public:
    // Makes the window, hidden, with the program's icon; it deletes itself when it is destroyed.
    // Null when the system refuses.
    static WebViewWindow* create(Win32Shell& shell, const WindowLook& look);

    // Starts the view in the shell's environment; `ready` gets the outcome on the window thread, with
    // `view()` set when it succeeded.
    void start_web_view(std::function<void(HRESULT)> ready);

    // The view's settings from the window's definition (script, developer tools, zoom keys).
    void apply_settings(const WindowDefinition& definition);

    void show(bool focus);
    // Destroys the window (and with it the view).
    void close() { DestroyWindow(window_); }

    HWND handle() const { return window_; }
    const std::string& label() const { return look_.label; }
    webview2::ICoreWebView2* view() const { return view_.get(); }
    // The address the view shows right now, or "".
    std::string page_address() const;

private:
    WebViewWindow(Win32Shell& shell, WindowLook look) : shell_(shell), look_(std::move(look)) {}
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    void fit_view();
    void focus_view();
    void report_move();

    Win32Shell& shell_;
    WindowLook look_;
    HWND window_ = nullptr;
    ComRef<webview2::ICoreWebView2Controller> controller_;
    ComRef<webview2::ICoreWebView2> view_;
    CloseRequest close_request_;  // the window `main` asks its page before it closes
};

}  // namespace quillmere::win32
