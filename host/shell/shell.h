// The web-view shell: one window with a web view that shows the page of the program's own origin.
//
// The host's logic lives in this class's public, non-virtual methods (building, page serving, the
// page-call check, the document scripts, the window policy). A platform derives from it and fills
// in the private `*_impl` methods: the event loop, the window and its web view, dialogs, message
// boxes and the default handler. The platform calls back into the public "for the platform" methods.
//
// Threads: every `*_impl` method is called on the main thread (the one that runs the event loop),
// except `run_on_main_loop_impl`, which may be called from any thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application_context.h"
#include "calls/unanswered_calls.h"
#include "permissions/app_folders.h"
#include "shell/context_menu_policy.h"
#include "shell/dialogs.h"
#include "shell/navigation_policy.h"
#include "shell/page_call.h"
#include "shell/scheme_request.h"
#include "shell/service.h"
#include "shell/shell_builder.h"
#include "shell/window_policy.h"

namespace quillmere {

class TaskPool;

// How the event loop ended: the exit status, or the error that stopped the creation of a window.
struct LoopEnd {
    int status = 0;
    std::optional<std::string> setup_error;
};

class Shell {
public:
    Shell();
    virtual ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // ---- Start-up ----

    // Builds the shell from the builder and the context, in this order: the application manager,
    // the web-view runtime check, the window event loop, the core services ("path", "event",
    // "window", "webview", "app", "resources", "image", "menu"), the channel service, then the setup
    // of every service in store order. Answers the first error, or nothing.
    std::optional<std::string> build(ShellBuilder builder, ApplicationContext context);

    // Creates every window definition marked `create`, then runs the event loop on this thread until
    // the last window closes. A window that cannot be made ends it with `setup_error`; without a
    // web-view runtime the platform's missing-runtime message is shown first and the error is
    // "runtime error: Could not find the webview runtime, make sure it is installed".
    LoopEnd run_event_loop();

    // ---- For the platform (main thread) ----

    // Every request for an address of the own scheme: page serving, or a page call when it is a POST
    // to `kPageCallPath`. Runs as a task off the main thread; `respond` is called later on the main
    // loop, and never for a page call with the wrong key. Such a request stays open while it is one
    // of the latest few; after that `respond` is destroyed uncalled, and the platform closes the
    // request without an answer. The platform need not read the body of such a request
    // (`is_page_call_without_key`).
    void handle_request(SchemeRequest request, Responder respond);

    // The scripts to add, in this order, at the creation of every document of the window `main`
    // (top frame only, before the page's own scripts). They install nothing in a window that has an
    // opener, so a popup sharing them gets no host bridge.
    std::vector<std::string> document_scripts() const;

    // Whether to open a further window: only the print window (window_policy.h). The platform opens
    // it at `further_window_size` of the requested size.
    bool allow_new_window(const NewWindowRequest& request) const { return quillmere::allow_new_window(request); }

    // What becomes of a navigation of the window's top-level document (the navigation policy).
    NavigationDecision decide_navigation(const NavigationRequest& request) const;

    // Which items of a web view's own context menu stay (the context-menu policy): their positions.
    std::vector<std::size_t> kept_context_menu_items(std::span<const ContextMenuItem> menu) const;
    // The page's answer to the window's close request (shell/close_request.h): its question, or
    // nothing when it has none or gave none in time. `decided` runs on the main loop, with true when
    // the window is to close: at once without a question, else once the user chose to discard.
    void answer_close_request(std::optional<std::string> question, std::function<void(bool close)> decided);

    const ApplicationContext& context() const { return *context_; }
    // The program's own folders for the current user; nothing when they cannot be found.
    const std::optional<AppFolders>& app_folders() const { return app_folders_; }
    const std::string& page_call_key() const { return page_call_key_; }
    // The package record's name, copied by the application manager: the title of alert boxes.
    const std::string& application_name() const { return application_name_; }

    // ---- For the services (any thread) ----

    // Page serving alone: the answer to a request for `address` of the own origin.
    SchemeResponse serve(std::string_view address) const;
    // A page call alone: checks it and hands it to its service; `answer` is never called for a call
    // with the wrong key, and is destroyed once the call is no longer one of the latest few such.
    void deliver_page_call(PageCall call, AnswerCallback answer);

    // Shows a dialog owned by the window `main` and passes its result on the main loop.
    void show_open_dialog(OpenDialog dialog, PathCallback done);
    void show_save_dialog(SaveDialog dialog, PathCallback done);
    void show_message(MessageBox box, MessageCallback closed);
    // Opens an address with the system's default handler; passes the system's error text, if any.
    void open_with_default_handler(std::string address,
                                   std::function<void(std::optional<std::string> error)> done);
    // Runs `task` on the main thread, inside the event loop.
    void run_on_main_loop(std::function<void()> task) { run_on_main_loop_impl(std::move(task)); }
    // Runs `task` on the shell's task pool, created on first use.
    void spawn_task(std::function<void()> task);

    Service* find_service(std::string_view name) const { return services_.find(name); }
    const ServiceStore& services() const { return services_; }

protected:
    // Finishes the queued tasks and joins the task pool. A platform's destructor calls it first, so
    // that no task calls into a half-destroyed shell.
    void stop_tasks();

private:
    // Whether the web-view runtime is installed (asked once, while the shell is built).
    virtual bool find_webview_runtime_impl() = 0;
    // Makes the window event loop of the main thread (initialises the toolkit); an error text stops.
    virtual std::optional<std::string> create_event_loop_impl() = 0;
    // Makes a window with its web view from its definition: title, sizes, emblem, the document
    // scripts, the own scheme routed to `handle_request`, the data folder
    // "$APPLOCALDATA/EBWebView", then loads `kOwnOrigin` + "/" + the definition's page.
    virtual std::optional<std::string> create_window_impl(const WindowDefinition& window) = 0;
    // Shows the missing-runtime message and returns once the user has closed it.
    virtual void show_missing_runtime_message_impl() = 0;
    // Runs the loop until the last window closes; answers the exit status (0 at the normal end).
    virtual int run_event_loop_impl() = 0;
    virtual void run_on_main_loop_impl(std::function<void()> task) = 0;
    virtual void show_open_dialog_impl(const OpenDialog& dialog, PathCallback done) = 0;
    virtual void show_save_dialog_impl(const SaveDialog& dialog, PathCallback done) = 0;
    virtual void show_message_impl(const MessageBox& box, MessageCallback closed) = 0;
    virtual std::optional<std::string> open_with_default_handler_impl(const std::string& address) = 0;

    std::unique_ptr<ApplicationContext> context_;
    std::string page_call_key_;
    std::string application_name_;
    ServiceStore services_;
    std::optional<AppFolders> app_folders_;
    bool webview_runtime_found_ = false;

    std::once_flag task_pool_created_;
    std::unique_ptr<TaskPool> task_pool_;

    UnansweredCalls dropped_calls_;  // calls with a wrong key, never answered
};

}  // namespace quillmere
