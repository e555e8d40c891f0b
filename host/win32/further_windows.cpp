#include "win32/further_windows.h"

#include "win32/own_origin_requests.h"
#include "win32/web_view_window.h"
#include "win32/wide_text.h"
#include "win32/win32_shell.h"

namespace quillmere::win32 {

namespace {

using namespace webview2;

// The inner size of a further window whose page named none.
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

SIZE requested_size(ICoreWebView2NewWindowRequestedEventArgs* args) {
    SIZE size{kDefaultWidth, kDefaultHeight};
    ComRef<ICoreWebView2WindowFeatures> features;
    BOOL has_size = FALSE;
    if (FAILED(args->lpVtbl->get_WindowFeatures(args, features.put())) || !features) return size;
    ICoreWebView2WindowFeatures* asked = features.get();
    if (FAILED(asked->lpVtbl->get_HasSize(asked, &has_size)) || !has_size) return size;
    UINT32 width = 0;
    UINT32 height = 0;
    if (SUCCEEDED(asked->lpVtbl->get_Width(asked, &width)) && width > 0) size.cx = static_cast<LONG>(width);
    if (SUCCEEDED(asked->lpVtbl->get_Height(asked, &height)) && height > 0) size.cy = static_cast<LONG>(height);
    return size;
}

// Opens the print window and hands its view to the waiting request; a window that cannot be made
// leaves the request refused.
void open_print_window(Win32Shell& shell, ComRef<ICoreWebView2NewWindowRequestedEventArgs> args,
                       ComRef<ICoreWebView2Deferral> deferral, SIZE size) {
    auto finish = [args, deferral](ICoreWebView2* view) {
        if (view != nullptr) args.get()->lpVtbl->put_NewWindow(args.get(), view);
        args.get()->lpVtbl->put_Handled(args.get(), TRUE);
        deferral.get()->lpVtbl->Complete(deferral.get());
    };
    WebViewWindow* window = WebViewWindow::create(
        shell, {.label = kPrintWindowLabel, .title = to_wide(shell.application_name()), .inner_width = size.cx,
                .inner_height = size.cy});
    if (window == nullptr) {
        finish(nullptr);
        return;
    }
    window->start_web_view([&shell, window, finish](HRESULT outcome) {
        if (FAILED(outcome)) {
            finish(nullptr);
            window->close();
            return;
        }
        serve_own_origin(shell, *window);
        decide_further_windows(shell, *window);
        close_on_request(*window);
        finish(window->view());
        window->show(true);
    });
}

}  // namespace

void decide_further_windows(Win32Shell& shell, WebViewWindow& window) {
    ICoreWebView2* view = window.view();
    auto handler = make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
        [&shell, &window](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
            LPWSTR asked = nullptr;
            std::string address;
            if (SUCCEEDED(args->lpVtbl->get_Uri(args, &asked))) address = take_co_task_string(asked);
            const NewWindowRequest request{
                .window_label = window.label(), .page_address = window.page_address(), .address = address};
            ComRef<ICoreWebView2Deferral> deferral;
            if (!shell.allow_new_window(request) || FAILED(args->lpVtbl->GetDeferral(args, deferral.put())) ||
                !deferral) {
                args->lpVtbl->put_Handled(args, TRUE);  // handled without a window: refused
                return S_OK;
            }
            open_print_window(shell, ComRef<ICoreWebView2NewWindowRequestedEventArgs>::retain(args),
                              std::move(deferral), requested_size(args));
            return S_OK;
        });
    EventRegistrationToken token{};
    view->lpVtbl->add_NewWindowRequested(view, handler.get(), &token);
}

void close_on_request(WebViewWindow& window) {
    ICoreWebView2* view = window.view();
    auto handler = make_handler<ICoreWebView2WindowCloseRequestedEventHandler>(
        [&window](ICoreWebView2*, IUnknown*) -> HRESULT {
            // Later, from the loop: the view must not go while it is still calling us.
            PostMessageW(window.handle(), WM_CLOSE, 0, 0);
            return S_OK;
        });
    EventRegistrationToken token{};
    view->lpVtbl->add_WindowCloseRequested(view, handler.get(), &token);
}

}  // namespace quillmere::win32
