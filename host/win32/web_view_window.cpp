/*
 * Creates and runs a top-level window that holds one WebView2 controller and its view. create
 * registers the window class once, sizes the frame so the client area matches the look, and hands
 * the new object to CreateWindowExW. procedure binds the object to the window at WM_NCCREATE and
 * deletes it at WM_NCDESTROY, so the window's lifetime decides the object's. start_web_view asks
 * the shell's environment for a controller; when it arrives, the view is fetched, fitted to the
 * client area and reported through `ready`, after which apply_settings and page_address have a
 * view to work on. handle_message keeps the view's bounds, focus and pop-up positions in step with
 * the window, and releases both COM references on WM_DESTROY.
 */
#include "win32/web_view_window.h"

#include "shell/own_origin.h"
#include "win32/win32_shell.h"
#include "win32/wide_text.h"

namespace quillmere::win32 {

namespace {

// The class name links registration to CreateWindowExW; every WebViewWindow shares this class and
// so this one window procedure.
constexpr wchar_t kWindowClass[] = L"QuillmereWindow";
constexpr int kIconResource = 32512;
constexpr DWORD kResizableStyle = WS_OVERLAPPEDWINDOW;
// Clearing WS_THICKFRAME and WS_MAXIMIZEBOX keeps the caption, system menu and minimize box but
// removes drag-resizing and maximizing.
constexpr DWORD kFixedStyle = WS_OVERLAPPEDWINDOW & ~(WS_THICKFRAME | WS_MAXIMIZEBOX);

// Both create and WM_GETMINMAXINFO derive frame sizes from this, so the minimum track size uses
// the same frame the window was made with.
DWORD style_of(const WindowLook& look) { return look.resizable ? kResizableStyle : kFixedStyle; }

// The outer size of a window whose client area has the given size. The program declares no display
// scaling of its own, so Windows scales these logical pixels with the monitor.
SIZE outer_size(DWORD style, int inner_width, int inner_height) {
    // Starting at the origin makes right minus left and bottom minus top the outer size;
    // AdjustWindowRectEx only pushes the edges out by frame and caption, FALSE meaning no menu
    // bar.
    RECT frame{0, 0, inner_width, inner_height};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void register_window_class(HINSTANCE instance, WNDPROC procedure) {
    // A function-local static is initialised once, so only the first call registers the class,
    // with that call's instance and procedure; later calls do nothing.
    static const bool registered = [&] {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof(window_class);
        window_class.lpfnWndProc = procedure;
        window_class.hInstance = instance;
        window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        window_class.lpszClassName = kWindowClass;
        window_class.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
        window_class.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                             GetSystemMetrics(SM_CXSMICON),
                                                             GetSystemMetrics(SM_CYSMICON), 0));
        return RegisterClassExW(&window_class) != 0;
    }();
    (void)registered;
}

}  // namespace

WebViewWindow* WebViewWindow::create(Win32Shell& shell, const WindowLook& look) {
    register_window_class(shell.instance(), procedure);
    // The object exists before its window; from WM_NCCREATE on, the window's destruction decides
    // when it is deleted.
    auto* made = new WebViewWindow(shell, look);
    const DWORD style = style_of(look);
    const SIZE size = outer_size(style, look.inner_width, look.inner_height);
    // The window procedure takes ownership at WM_NCCREATE.
    const HWND window = CreateWindowExW(0, kWindowClass, look.title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                                        size.cx, size.cy, nullptr, nullptr, shell.instance(), made);
    if (window == nullptr) {
        if (made->window_ == nullptr) delete made;  // else WM_NCDESTROY has deleted it
        return nullptr;
    }
    return made;
}

void WebViewWindow::start_web_view(std::function<void(HRESULT)> ready) {
    webview2::ICoreWebView2Environment* environment = shell_.environment();
    if (environment == nullptr) {
        ready(E_UNEXPECTED);
        return;
    }
    auto handler = make_handler<webview2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [this, ready](HRESULT error, webview2::ICoreWebView2Controller* controller) -> HRESULT {
            // A success code with a null controller is turned into E_POINTER, so `ready` never
            // reports success without a view.
            if (SUCCEEDED(error) && controller == nullptr) error = E_POINTER;
            if (SUCCEEDED(error)) {
                controller_ = ComRef<webview2::ICoreWebView2Controller>::retain(controller);
                error = controller->lpVtbl->get_CoreWebView2(controller, view_.put());
            }
            // The view is sized before `ready` runs; WM_SIZE messages that came earlier found
            // controller_ empty and did nothing.
            if (SUCCEEDED(error)) fit_view();
            ready(error);
            // The outcome travels through `ready`; the handler itself always answers S_OK.
            return S_OK;
        });
    const HRESULT started = environment->lpVtbl->CreateCoreWebView2Controller(environment, window_, handler.get());
    // A call that fails at once reports through the same `ready` callback.
    if (FAILED(started)) ready(started);
}

void WebViewWindow::apply_settings(const WindowDefinition& definition) {
    ComRef<webview2::ICoreWebView2Settings> settings;
    // With no view, or no settings object, nothing changes.
    if (!view_ || FAILED(view_.get()->lpVtbl->get_Settings(view_.get(), settings.put())) || !settings) return;
    webview2::ICoreWebView2Settings* set = settings.get();
    // The definition holds the inverse flag, so javascriptDisabled true turns scripts off; an
    // unset devtools value counts as off.
    set->lpVtbl->put_IsScriptEnabled(set, !definition.javascriptDisabled);
    set->lpVtbl->put_AreDevToolsEnabled(set, definition.devtools.value_or(false));
    set->lpVtbl->put_IsZoomControlEnabled(set, definition.zoomHotkeysEnabled);
}

void WebViewWindow::show(bool focus) {
    // SW_SHOWNOACTIVATE shows the window without taking activation from the window that has it.
    ShowWindow(window_, focus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
    UpdateWindow(window_);
}

std::string WebViewWindow::page_address() const {
    if (!view_) return {};
    LPWSTR address = nullptr;
    if (FAILED(view_.get()->lpVtbl->get_Source(view_.get(), &address))) return {};
    return take_co_task_string(address);
}

void WebViewWindow::fit_view() {
    if (!controller_) return;
    RECT client{};
    GetClientRect(window_, &client);
    controller_.get()->lpVtbl->put_Bounds(controller_.get(), client);
}

// Keys go to the page: the view takes the focus whenever the window gets it.
void WebViewWindow::focus_view() {
    if (controller_) {
        controller_.get()->lpVtbl->MoveFocus(controller_.get(), webview2::COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    }
}

// The view's pop-ups (drop-down lists, the input method's window) open where the window now is.
void WebViewWindow::report_move() {
    if (controller_) controller_.get()->lpVtbl->NotifyParentWindowPositionChanged(controller_.get());
}

LRESULT CALLBACK WebViewWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        // lpCreateParams is the pointer create passed as the last argument of CreateWindowExW.
        auto* made = static_cast<WebViewWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        made->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made));
    }
    auto* self = reinterpret_cast<WebViewWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that arrive before WM_NCCREATE, or after the user data is cleared, get default
    // handling only.
    if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
        // Clearing the user data before the delete makes any later message to this window fall to
        // DefWindowProcW instead of reaching a freed object.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete self;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    return self->handle_message(message, wparam, lparam);
}

LRESULT WebViewWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_SIZE:
            fit_view();
            return 0;
        case WM_MOVE:
        case WM_MOVING:
            report_move();
            return DefWindowProcW(window_, message, wparam, lparam);
        case WM_ACTIVATE:
            // Both WA_ACTIVE and WA_CLICKACTIVE move the focus into the view.
            if (LOWORD(wparam) != WA_INACTIVE) focus_view();
            return DefWindowProcW(window_, message, wparam, lparam);
        case WM_SETFOCUS:
            focus_view();
            return 0;
        case WM_GETMINMAXINFO: {
            // Only the minimums that are set apply: with min_inner_width 400 and min_inner_height
            // 0, ptMinTrackSize.x becomes the outer width for a 400-pixel client area and y keeps
            // the system's value.
            if (look_.min_inner_width > 0 || look_.min_inner_height > 0) {
                const SIZE least = outer_size(style_of(look_), look_.min_inner_width, look_.min_inner_height);
                auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
                if (look_.min_inner_width > 0) limits->ptMinTrackSize.x = least.cx;
                if (look_.min_inner_height > 0) limits->ptMinTrackSize.y = least.cy;
            }
            return 0;
        }
        case WM_CLOSE:
            // Only the window labelled main consults close_request_, passing whether the page's
            // address is of the own origin; returning 0 without DestroyWindow leaves the window
            // open.
            if (look_.label != "main" ||
                close_request_.close_now(window_, view_.get(), is_own_origin_address(page_address())))
                DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            // The controller is closed before both references are dropped, and the shell hears of
            // the closing last.
            if (controller_) controller_.get()->lpVtbl->Close(controller_.get());
            view_.reset();
            controller_.reset();
            shell_.window_closed(*this);
            return 0;
        default:
            // Every other message goes to close_request_ first; true means it was consumed there.
            if (close_request_.handle(window_, message, wparam, lparam, shell_)) return 0;
            return DefWindowProcW(window_, message, wparam, lparam);
    }
}

}  // namespace quillmere::win32
