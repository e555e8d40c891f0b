/*
 * Implements the platform-independent half of the shell. build assembles the context, key and
 * services, and run_event_loop makes the windows. Each request from the web view runs as a pool
 * task: it is either page serving or deliver_page_call, and its result goes back to the platform
 * on the main loop. deliver_page_call checks, in order, the key, the permission for the page's
 * origin, the service and the argument nesting before the service runs. Dialogs, message boxes and
 * the default handler are posted to the main loop, where their *_impl methods run.
 */
#include "shell/shell.h"

#include "calls/channel.h"
#include "calls/nesting_depth.h"
#include "scripts/page_scripts.h"
#include "serving/page_serving.h"
#include "services/core_services.h"
#include "shell/own_origin.h"
#include "tasks/task_pool.h"

namespace quillmere {
namespace {

constexpr std::string_view kMissingRuntime = "Could not find the webview runtime, make sure it is installed";

struct OperationName {
    std::string service;
    std::string operation;
};

// "plugin:<service>|<operation>", or nothing for any other form.
std::optional<OperationName> split_operation_name(std::string_view name) {
    constexpr std::string_view kPrefix = "plugin:";
    if (!name.starts_with(kPrefix)) return std::nullopt;
    name.remove_prefix(kPrefix.size());
    // The first '|' splits: "plugin:fs|read_text_file" gives service "fs" and operation
    // "read_text_file". A name without the prefix or without a bar gives nothing.
    const auto bar = name.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    return OperationName{std::string(name.substr(0, bar)), std::string(name.substr(bar + 1))};
}

// A JSON body that nests too deeply to be parsed and handled safely.
bool nests_too_deeply(const PageCall& call) {
    // Views the body bytes as text without copying. Raw bodies are never checked, because they are
    // not parsed.
    const std::string_view body(reinterpret_cast<const char*>(call.body.data()), call.body.size());
    return !call.raw_body && nests_deeper_than(body, kMaxArgumentNesting);
}

// The named arguments of a JSON body; none when the body is raw or no JSON object.
nlohmann::json call_arguments(const PageCall& call) {
    if (call.raw_body) return nlohmann::json::object();
    // With exceptions off, bad JSON parses to a discarded value. That, an array or a scalar all
    // fall back to no arguments.
    auto arguments = nlohmann::json::parse(call.body.begin(), call.body.end(), nullptr, false);
    if (!arguments.is_object()) return nlohmann::json::object();
    return arguments;
}

}  // namespace

Shell::Shell() = default;

Shell::~Shell() = default;

std::optional<std::string> Shell::build(ShellBuilder builder, ApplicationContext context) {
    // The application manager: the context, the key, the services and the program's folders.
    context_ = std::make_unique<ApplicationContext>(std::move(context));
    application_name_ = context_->package.name;
    page_call_key_ = std::move(builder.page_call_key_);
    services_ = std::move(builder.store_);
    app_folders_ = app_folders_for_current_user(context_->config.identifier);
    // Taken before the core services are added, so the second setup loop below walks only the
    // builder's names, in their store order.
    const std::vector<std::string> registered = services_.names();

    // Asked now, but a missing runtime is reported only when a window is to be made, in
    // run_event_loop.
    webview_runtime_found_ = find_webview_runtime_impl();
    if (auto error = create_event_loop_impl()) return error;

    // Each core service is set up right after it is added, so the earlier core services are
    // already in the store. The first error ends build.
    for (std::string_view name : kCoreServiceNames) {
        services_.add(make_core_service(name));
        if (auto error = services_.find(name)->setup(*this)) return error;
    }
    // The channel service gets no setup call in this step.
    services_.add(make_channel_service());
    for (const std::string& name : registered) {
        if (auto error = services_.find(name)->setup(*this)) return error;
    }
    return std::nullopt;
}

LoopEnd Shell::run_event_loop() {
    // Windows not marked create are skipped. So a config with no such window runs the loop without
    // ever checking the runtime.
    for (const WindowDefinition& window : context_->config.windows) {
        if (!window.create) continue;
        if (!webview_runtime_found_) {
            show_missing_runtime_message_impl();
            return {.status = 0, .setup_error = "runtime error: " + std::string(kMissingRuntime)};
        }
        if (auto error = create_window_impl(window)) return {.status = 0, .setup_error = std::move(error)};
    }
    return {.status = run_event_loop_impl(), .setup_error = std::nullopt};
}

void Shell::handle_request(SchemeRequest request, Responder respond) {
    // The request moves into the task. respond is copied into each main-loop lambda, because a
    // Responder must be called on the main loop.
    spawn_task([this, request = std::move(request), respond = std::move(respond)]() mutable {
        if (!is_page_call_request(request)) {
            // serve runs here on the task thread while the capture is built; only the call to
            // respond happens on the main loop.
            run_on_main_loop([respond, response = serve(request.address)] { respond(response); });
            return;
        }
        // For a wrong key, deliver_page_call never calls this callback, so respond is never called
        // either.
        deliver_page_call(page_call_from_request(std::move(request)), [this, respond](CallAnswer answer) {
            run_on_main_loop([respond, response = response_for_answer(answer)] { respond(response); });
        });
    });
}

std::vector<std::string> Shell::document_scripts() const {
    std::vector<std::string> scripts{
        page_call_script(page_call_key_, std::string(kOwnOrigin) + std::string(kPageCallPath)),
        std::string(page_script_sources::native_host),
    };
    for (const auto& service : services_.services()) {
        if (!service->page_script().empty()) scripts.push_back(service->page_script());
    }
    return scripts;
}

NavigationDecision Shell::decide_navigation(const NavigationRequest& request) const {
    return quillmere::decide_navigation(request);
}

std::vector<std::size_t> Shell::kept_context_menu_items(std::span<const ContextMenuItem> menu) const {
    return quillmere::kept_context_menu_items(menu);
}

SchemeResponse Shell::serve(std::string_view address) const { return serve_page_request(context_->assets, address); }

void Shell::deliver_page_call(PageCall call, AnswerCallback answer) {
    // A wrong key gets no answer at all, not even an error. The callback is held, not called.
    if (call.key != page_call_key_) {
        dropped_calls_.hold(std::move(answer));  // the call, with its body, ends here
        return;
    }
    // Local only when the caller's page lies in the own origin; any other address, an empty one
    // included, is Remote.
    const Origin origin = is_own_origin_address(call.page_address) ? Origin::Local : Origin::Remote;
    // Permission is checked before the service lookup, so an unpermitted call to an unknown
    // service reads "not allowed by ACL", not "not found".
    if (!context_->permissions.is_allowed(call.operation, call.window_label, origin)) {
        answer(CallError{"Command " + call.operation + " not allowed by ACL"});
        return;
    }
    const std::optional<OperationName> name = split_operation_name(call.operation);
    // A name not of the form "plugin:<service>|<operation>" also ends as "not found".
    Service* service = name ? find_service(name->service) : nullptr;
    if (service == nullptr) {
        answer(CallError{"Command " + call.operation + " not found"});
        return;
    }
    // Checked before parsing, so JSON nested too deeply never reaches the parser.
    if (nests_too_deeply(call)) {
        answer(CallError{"invalid args for command `" + name->operation + "`: the arguments nest deeper than " +
                         std::to_string(kMaxArgumentNesting) + " levels"});
        return;
    }
    // The headers and body are moved out next, and `call` is not read afterwards.
    nlohmann::json arguments = call_arguments(call);
    service->handle(ServiceCall{.operation = name->operation,
                                .arguments = std::move(arguments),
                                .headers = std::move(call.headers),
                                .body = std::move(call.body),
                                .raw_body = call.raw_body,
                                .answer = std::move(answer)});
}

void Shell::show_open_dialog(OpenDialog dialog, PathCallback done) {
    run_on_main_loop([this, dialog = std::move(dialog), done = std::move(done)] { show_open_dialog_impl(dialog, done); });
}

void Shell::show_save_dialog(SaveDialog dialog, PathCallback done) {
    run_on_main_loop([this, dialog = std::move(dialog), done = std::move(done)] { show_save_dialog_impl(dialog, done); });
}

void Shell::show_message(MessageBox box, MessageCallback closed) {
    run_on_main_loop([this, box = std::move(box), closed = std::move(closed)] { show_message_impl(box, closed); });
}

void Shell::answer_close_request(std::optional<std::string> question, std::function<void(bool)> decided) {
    // No question, or an empty one, closes at once. It is still posted, so `decided` runs on the
    // main loop as it does in the question path.
    if (!question || question->empty()) {
        run_on_main_loop([decided = std::move(decided)] { decided(true); });
        return;
    }
    // Discard confirms and passes true, so the window closes; Cancel, Escape or the close button
    // pass false.
    MessageBox box{.title = application_name_,
                   .text = std::move(*question),
                   .kind = MessageKind::Warning,
                   .question = QuestionButtons{.ok = "Discard", .cancel = "Cancel"}};
    show_message(std::move(box), std::move(decided));
}

void Shell::open_with_default_handler(std::string address, std::function<void(std::optional<std::string>)> done) {
    run_on_main_loop([this, address = std::move(address), done = std::move(done)] {
        done(open_with_default_handler_impl(address));
    });
}

// Destroying the pool finishes its queued tasks and joins it.
void Shell::stop_tasks() { task_pool_.reset(); }

void Shell::spawn_task(std::function<void()> task) {
    // Only one pool is created, even when the first tasks come from several threads at once.
    std::call_once(task_pool_created_, [this] { task_pool_ = std::make_unique<TaskPool>(); });
    task_pool_->spawn(std::move(task));
}

}  // namespace quillmere
