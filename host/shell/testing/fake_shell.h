// A shell without a window, for tests: it records what the host asks of the platform, answers dialogs
// from scripted replies and runs its main loop when a test pumps it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace quillmere {

struct FakeShellSettings {
    bool webview_runtime_installed = true;
    std::optional<std::string> event_loop_error;
    std::optional<std::string> window_error;
    int exit_status = 0;
    bool report_events_to_stderr = false;  // for tests that watch a child process
};

class FakeShell final : public Shell {
public:
    explicit FakeShell(FakeShellSettings settings = {});
    ~FakeShell() override;

    // What the host asked of the platform, in order ("runtime check", "event loop created",
    // "window main", "event loop ran" with the service store's names, ...).
    std::vector<std::string> events() const;

    // Replies of the next dialogs; a dialog with no scripted reply is cancelled.
    void reply_to_next_dialog(std::optional<std::string> path);
    std::vector<OpenDialog> open_dialogs() const;
    std::vector<SaveDialog> save_dialogs() const;
    std::vector<MessageBox> message_boxes() const;
    // Message boxes stay open until closed here, oldest first; `confirmed` is the button pressed.
    void close_message_box(bool confirmed = false);
    // Addresses handed to the default handler, and the error it reports (none: success).
    std::vector<std::string> opened_addresses() const;
    void fail_default_handler(std::optional<std::string> error);

    // Runs the main-loop tasks queued so far, and those they queue; answers how many ran.
    int run_pending();
    // Runs main-loop tasks until `done` holds; false when it does not within the time limit.
    bool pump_until(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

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

    void record(std::string event);
    std::optional<std::string> next_dialog_reply();

    FakeShellSettings settings_;
    mutable std::mutex lock_;
    std::condition_variable task_queued_;
    std::deque<std::function<void()>> main_loop_;
    std::vector<std::string> events_;
    std::deque<std::optional<std::string>> dialog_replies_;
    std::vector<OpenDialog> open_dialogs_;
    std::vector<SaveDialog> save_dialogs_;
    std::vector<MessageBox> message_boxes_;
    std::deque<MessageCallback> open_message_boxes_;
    std::vector<std::string> opened_addresses_;
    std::optional<std::string> default_handler_error_;
};

}  // namespace quillmere
