// The web-view shell on Win32 and WebView2: a window thread with a message loop, windows that hold
// WebView2 views, the common file dialogs, task dialogs and the shell's default handler.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "shell/shell.h"
#include "shell/window_policy.h"
#include "win32/com.h"
#include "win32/webview2.h"
#include "win32/webview2_loader.h"

namespace quillmere::win32 {

class WebViewWindow;

class Win32Shell final : public Shell {
public:
    explicit Win32Shell(HINSTANCE instance) : instance_(instance) {}
    ~Win32Shell() override { stop_tasks(); }

    // ---- For the windows (window thread) ----
    HINSTANCE instance() const { return instance_; }
    // The one WebView2 environment of the process; null before the first window is made.
    webview2::ICoreWebView2Environment* environment() const { return environment_.get(); }
    // A window is being destroyed; the loop ends when the last window of a definition goes.
    void window_closed(const WebViewWindow& window);

private:
    bool find_webview_runtime_impl() override;
    std::optional<std::string> create_event_loop_impl() override;
    std::optional<std::string> create_window_impl(const WindowDefinition& window) override;
    void show_missing_runtime_message_impl() override;
    int run_event_loop_impl() override;
    void run_on_main_loop_impl(std::function<void()> task) override;
    void show_open_dialog_impl(const OpenDialog& dialog, PathCallback done) override;
    void show_save_dialog_impl(const SaveDialog& dialog, PathCallback done) override;
    void show_message_impl(const MessageBox& box, MessageCallback closed) override;
    std::optional<std::string> open_with_default_handler_impl(const std::string& address) override;

    std::optional<std::string> create_environment();
    HRESULT set_up_main_view(WebViewWindow& window, const WindowDefinition& definition);
    static LRESULT CALLBACK task_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    HINSTANCE instance_;
    std::optional<WebView2Loader> loader_;
    HWND task_window_ = nullptr;  // message-only window that runs the tasks posted to the loop
    ComRef<webview2::ICoreWebView2Environment> environment_;
    HWND main_window_ = nullptr;  // owner of the dialogs; null once it is closed
    OpenWindows open_windows_;    // the loop ends at none
};

}  // namespace quillmere::win32
