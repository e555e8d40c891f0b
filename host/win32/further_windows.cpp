#include "win32/further_windows.h"

#include "shell/window_policy.h"
#include "win32/context_menu.h"
#include "win32/own_origin_requests.h"
#include "win32/web_view_window.h"
#include "win32/wide_text.h"
#include "win32/win32_shell.h"

namespace quillmere::win32 {

namespace {

using namespace webview2;

// The size the page asked for; 0 × 0 when it named none. Only `window.open` can name one: a link or
// a form with a target never does.
WindowSize asked_size(ICoreWebView2NewWindowRequestedEventArgs* args) {
    ComRef<ICoreWebView2WindowFeatures> features;
    BOOL has_size = FALSE;
    if (FAILED(args->lpVtbl->get_WindowFeatures(args, features.put())) || !features) return {};
    ICoreWebView2WindowFeatures* asked = features.get();
    if (FAILED(asked->lpVtbl->get_HasSize(asked, &has_size)) || !has_size) return {};
    UINT32 width = 0;
    UINT32 height = 0;
    asked->lpVtbl->get_Width(asked, &width);
    asked->lpVtbl->get_Height(asked, &height);
    return {static_cast<int>(width), static_cast<int>(height)};
}

// The definition of the window whose page asks; its settings are the print view's too.
const WindowDefinition* definition_of(const Shell& shell, const std::string& label) {
    for (const WindowDefinition& definition : shell.context().config.windows) {
        if (definition.label == label) return &definition;
    }
    return nullptr;
}

// Opens the print window and hands its view to the waiting request; a window that cannot be made
// leaves the request refused. The view's handlers and settings come after put_NewWindow: the runtime
// forgets what was set on a view before it became the new window.
void open_print_window(Win32Shell& shell, const WindowDefinition& opener,
                       ComRef<ICoreWebView2NewWindowRequestedEventArgs> args, ComRef<ICoreWebView2Deferral> deferral,
                       WindowSize size) {
    auto finish = [args, deferral] {
        args.get()->lpVtbl->put_Handled(args.get(), TRUE);
        deferral.get()->lpVtbl->Complete(deferral.get());
    };
    WebViewWindow* window = WebViewWindow::create(
        shell, {.label = std::string(kPrintWindowLabel), .title = to_wide(shell.application_name()),
                .inner_width = size.width, .inner_height = size.height});
    if (window == nullptr) {
        finish();
        return;
    }
    window->start_web_view([&shell, &opener, window, args, finish](HRESULT outcome) {
        ICoreWebView2* view = window->view();
        if (FAILED(outcome) || FAILED(args.get()->lpVtbl->put_NewWindow(args.get(), view))) {
            finish();
            window->close();
            return;
        }
        window->apply_settings(opener);
        serve_own_origin(shell, *window);
        decide_further_windows(shell, *window);
        close_on_request(*window);
        trim_context_menu(view);
        finish();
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
            const WindowSize size = asked_size(args);
            const NewWindowRequest request{.window_label = window.label(),
                                           .page_address = window.page_address(),
                                           .address = address,
                                           .by_script = size.width > 0 || size.height > 0};
            const WindowDefinition* opener = definition_of(shell, window.label());
            ComRef<ICoreWebView2Deferral> deferral;
            if (!shell.allow_new_window(request) || opener == nullptr ||
                FAILED(args->lpVtbl->GetDeferral(args, deferral.put())) || !deferral) {
                args->lpVtbl->put_Handled(args, TRUE);  // handled without a window: refused
                return S_OK;
            }
            open_print_window(shell, *opener, ComRef<ICoreWebView2NewWindowRequestedEventArgs>::retain(args),
                              std::move(deferral), further_window_size(size));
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
