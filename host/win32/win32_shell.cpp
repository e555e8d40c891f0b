/*
 * Implements the Shell on Win32, where a message-only task window carries posted closures onto the
 * window thread and every window's WebView2 view comes from one shared environment. Making a
 * window means making the environment, then the view, then setting the view up; each asynchronous
 * step is waited out by pump_until, which spins the message loop until a completion handler sets a
 * flag. find_webview_runtime_impl must run before create_environment, which calls through loader_,
 * and create_event_loop_impl must run before any task is posted. Dialogs run on a separate thread
 * and hand their results back through run_on_main_loop. The loop ends when OpenWindows reports on
 * a close that no window is left.
 */
#include "win32/win32_shell.h"

#include <objbase.h>

#include <memory>

#include "shell/window_policy.h"
#include "win32/context_menu.h"
#include "win32/default_handler.h"
#include "win32/dialog_thread.h"
#include "win32/environment_options.h"
#include "win32/file_dialogs.h"
#include "win32/further_windows.h"
#include "win32/message_box.h"
#include "win32/missing_runtime_box.h"
#include "win32/own_origin_requests.h"
#include "win32/web_view_window.h"
#include "win32/wide_text.h"

namespace quillmere::win32 {

namespace {

using namespace webview2;

// Private message id in the WM_APP range; its lparam carries an owning pointer to a heap-allocated
// std::function.
constexpr UINT kRunTaskMessage = WM_APP + 1;
constexpr wchar_t kTaskWindowClass[] = L"QuillmereTasks";

// Runs the loop until `done` holds; false when the loop was asked to end meanwhile.
bool pump_until(const bool& done) {
    MSG message{};
    while (!done) {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            // GetMessageW returned 0 for WM_QUIT, or -1 on error. The quit is posted again with
            // its exit code so that run_event_loop_impl's loop sees it too and ends.
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

std::string failure_text(const std::string& what, HRESULT error) {
    return what + ": " + system_error_text(static_cast<DWORD>(error));
}

// WebView2 runs document scripts in every frame; ours belong to the top document alone.
std::wstring top_document_only(const std::string& script) {
    // The script text is inserted verbatim inside the check, so in a subframe its whole body is
    // skipped.
    return to_wide("if (window.top === window) {\n" + script + "\n}\n");
}

// Adds the shell's document scripts and runs the loop until the runtime has taken every one: a
// document that starts before then would start without them. The first failure, if any.
HRESULT add_document_scripts(const Shell& shell, ICoreWebView2* view) {
    const std::vector<std::string> scripts = shell.document_scripts();
    // waiting counts outstanding completions: with three scripts, the third callback takes it from
    // 1 to 0 and sets done. With none, done is true at once and pump_until returns without
    // pumping.
    std::size_t waiting = scripts.size();
    HRESULT outcome = S_OK;
    bool done = waiting == 0;
    for (const std::string& script : scripts) {
        auto added = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            [&waiting, &outcome, &done](HRESULT error, LPCWSTR) -> HRESULT {
                // Only the first failure is kept; later failures leave outcome as it is.
                if (FAILED(error) && SUCCEEDED(outcome)) outcome = error;
                done = --waiting == 0;
                return S_OK;
            });
        const HRESULT started =
            view->lpVtbl->AddScriptToExecuteOnDocumentCreated(view, top_document_only(script).c_str(), added.get());
        // A call that fails to start returns at once, without waiting for the scripts already
        // added.
        if (FAILED(started)) return started;
    }
    // E_ABORT reports that WM_QUIT arrived before every script was taken.
    if (!pump_until(done)) return E_ABORT;
    return outcome;
}

// Whether a navigation carries a body, as a form's POST does: its request names the body's type.
bool carries_form(ICoreWebView2NavigationStartingEventArgs* args) {
    ComRef<ICoreWebView2HttpRequestHeaders> headers;
    if (FAILED(args->lpVtbl->get_RequestHeaders(args, headers.put())) || !headers) return false;
    LPWSTR value = nullptr;
    if (FAILED(headers.get()->lpVtbl->GetHeader(headers.get(), L"Content-Type", &value)) || value == nullptr) return false;
    // Any non-empty Content-Type header counts as a body; a missing header or a failed lookup
    // counts as none.
    return !take_co_task_string(value).empty();
}

// The host's navigation policy on the view's NavigationStarting. The page's own object addresses
// (its exports) go ahead: the runtime downloads them.
void guard_navigation(ICoreWebView2* view) {
    // The decision state is shared with the handler through shared_ptr, so it lives as long as the
    // handler and spans every navigation of this view.
    auto navigations = std::make_shared<TopDocumentNavigations>();
    auto handler = make_handler<ICoreWebView2NavigationStartingEventHandler>(
        [navigations](ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
            LPWSTR address = nullptr;
            // Without the requested address the navigation is let through; without the current
            // source it is cancelled below.
            if (FAILED(args->lpVtbl->get_Uri(args, &address))) return S_OK;
            const std::string asked = take_co_task_string(address);
            LPWSTR source = nullptr;
            if (FAILED(sender->lpVtbl->get_Source(sender, &source))) return args->lpVtbl->put_Cancel(args, TRUE);
            const std::string shown = take_co_task_string(source);
            if (navigations->decide(shown, asked, carries_form(args)) == NavigationDecision::Refuse)
                args->lpVtbl->put_Cancel(args, TRUE);
            return S_OK;
        });
    EventRegistrationToken token{};
    // The token is not kept, so nothing here ever removes the handler.
    view->lpVtbl->add_NavigationStarting(view, handler.get(), &token);
}

}  // namespace

bool Win32Shell::find_webview_runtime_impl() {
    // loader_ is empty when the library or either export is missing, and create_environment later
    // calls through it.
    loader_ = load_webview2_loader();
    return webview2_runtime_installed(loader_);
}

std::optional<std::string> Win32Shell::create_event_loop_impl() {
    // WebView2 needs a single-threaded apartment on the thread that creates and uses its views.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(com)) return failure_text("cannot initialise COM on the window thread", com);
    WNDCLASSEXW task_class{};
    task_class.cbSize = sizeof(task_class);
    task_class.lpfnWndProc = task_window_procedure;
    task_class.hInstance = instance_;
    task_class.lpszClassName = kTaskWindowClass;
    RegisterClassExW(&task_class);
    // HWND_MESSAGE makes a message-only window that is never shown and exists only to receive
    // kRunTaskMessage.
    task_window_ = CreateWindowExW(0, kTaskWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance_, nullptr);
    if (task_window_ == nullptr) return "cannot create the event loop: " + system_error_text(GetLastError());
    return std::nullopt;
}

LRESULT CALLBACK Win32Shell::task_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != kRunTaskMessage) return DefWindowProcW(window, message, wparam, lparam);
    // Takes ownership of the closure allocated in run_on_main_loop_impl, so it is deleted after
    // the task has run.
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
    (*task)();
    return 0;
}

void Win32Shell::run_on_main_loop_impl(std::function<void()> task) {
    auto* posted = new std::function<void()>(std::move(task));
    // When posting fails, no message will carry the closure, so it is deleted here and the task
    // does not run.
    if (!PostMessageW(task_window_, kRunTaskMessage, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
}

std::optional<std::string> Win32Shell::create_environment() {
    // Only the first window creates the environment; later windows reuse environment_.
    if (environment_) return std::nullopt;
    if (!app_folders()) return std::string("no local data folder for the web view");
    // The runtime keeps its data in the EBWebView folder inside the folder it is given.
    const std::wstring user_data = to_wide(app_folders()->local_data);
    bool done = false;
    HRESULT outcome = E_FAIL;
    auto handler = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [this, &done, &outcome](HRESULT error, ICoreWebView2Environment* made) -> HRESULT {
            // A success that delivers no environment becomes E_POINTER, so outcome fails exactly
            // when environment_ stays empty.
            outcome = SUCCEEDED(error) && made == nullptr ? E_POINTER : error;
            if (SUCCEEDED(outcome)) environment_ = ComRef<ICoreWebView2Environment>::retain(made);
            done = true;
            return S_OK;
        });
    const auto options = make_environment_options();
    // A null browser folder lets the loader pick the installed runtime.
    const HRESULT started = loader_->create_environment(nullptr, user_data.c_str(), options.get(), handler.get());
    if (FAILED(started)) return failure_text("cannot create the WebView2 environment", started);
    if (!pump_until(done)) return std::string("the program was ended while the web view started");
    if (FAILED(outcome)) return failure_text("cannot create the WebView2 environment", outcome);
    return std::nullopt;
}

std::optional<std::string> Win32Shell::create_window_impl(const WindowDefinition& definition) {
    if (auto error = create_environment()) return error;
    WebViewWindow* window = WebViewWindow::create(
        *this, {.label = definition.label,
                .title = to_wide(definition.title),
                .inner_width = static_cast<int>(definition.width),
                .inner_height = static_cast<int>(definition.height),
                .min_inner_width = static_cast<int>(definition.minWidth.value_or(0)),
                .min_inner_height = static_cast<int>(definition.minHeight.value_or(0)),
                .resizable = definition.resizable});
    if (window == nullptr) return "cannot create the window: " + system_error_text(GetLastError());
    // The main window is the first window labelled kMainWindowLabel; a later window with that
    // label does not replace it as the dialogs' owner.
    open_windows_.opened(definition.label);
    if (main_window_ == nullptr && definition.label == kMainWindowLabel) main_window_ = window->handle();

    bool done = false;
    HRESULT outcome = E_FAIL;
    // The callback only records the outcome; pump_until below spins the loop until it has run.
    window->start_web_view([&done, &outcome](HRESULT result) {
        outcome = result;
        done = true;
    });
    if (!pump_until(done)) return std::string("the program was ended while the web view started");
    if (FAILED(outcome)) {
        window->close();
        return failure_text("cannot create the web view", outcome);
    }
    // A failed setup closes the window just as a failed view does, so no half-ready window stays
    // open.
    if (const HRESULT set_up = set_up_main_view(*window, definition); FAILED(set_up)) {
        window->close();
        return failure_text("cannot add the page's scripts to the web view", set_up);
    }
    if (definition.visible) window->show(definition.focus);
    return std::nullopt;
}

// Every handler and the document scripts are in place before Navigate, so the first document
// already runs the scripts and is under the navigation policy.
HRESULT Win32Shell::set_up_main_view(WebViewWindow& window, const WindowDefinition& definition) {
    ICoreWebView2* view = window.view();
    window.apply_settings(definition);
    serve_own_origin(*this, window);
    if (const HRESULT added = add_document_scripts(*this, view); FAILED(added)) return added;
    guard_navigation(view);
    decide_further_windows(*this, window);
    close_on_request(window);
    trim_context_menu(view);
    return view->lpVtbl->Navigate(view, to_wide(page_to_load(definition)).c_str());
}

void Win32Shell::window_closed(const WebViewWindow& window) {
    if (window.handle() == main_window_) main_window_ = nullptr;
    // When OpenWindows reports on this close that none are left, WM_QUIT with code 0 ends the
    // message loop.
    if (open_windows_.closed(window.label())) PostQuitMessage(0);
}

void Win32Shell::show_missing_runtime_message_impl() { show_missing_runtime_box(); }

int Win32Shell::run_event_loop_impl() {
    // With no window open, nothing would ever post a quit, so the loop is not entered and 0 is
    // returned.
    if (open_windows_.count() == 0) return 0;
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // After WM_QUIT, wParam holds the code that was passed to PostQuitMessage.
    return static_cast<int>(message.wParam);
}

void Win32Shell::show_open_dialog_impl(const OpenDialog& dialog, PathCallback done) {
    // main_window_ is read here on the window thread, and the dialog thread uses this copy; the
    // chosen path comes back through run_on_main_loop, so done runs on the window thread.
    on_dialog_thread([this, owner = main_window_, dialog, done = std::move(done)] {
        auto path = pick_open_path(owner, dialog);
        run_on_main_loop([done, path = std::move(path)] { done(path); });
    });
}

void Win32Shell::show_save_dialog_impl(const SaveDialog& dialog, PathCallback done) {
    // Follows the open dialog's pattern, using the save picker.
    on_dialog_thread([this, owner = main_window_, dialog, done = std::move(done)] {
        auto path = pick_save_path(owner, dialog);
        run_on_main_loop([done, path = std::move(path)] { done(path); });
    });
}

void Win32Shell::show_message_impl(const MessageBox& box, MessageCallback closed) {
    on_dialog_thread([this, owner = main_window_, box, closed = std::move(closed)] {
        const bool confirmed = show_task_dialog(owner, box);
        // With no callback, nothing waits for the answer, so nothing is posted back.
        if (closed) run_on_main_loop([closed, confirmed] { closed(confirmed); });
    });
}

std::optional<std::string> Win32Shell::open_with_default_handler_impl(const std::string& address) {
    return win32::open_with_default_handler(address);
}

}  // namespace quillmere::win32
