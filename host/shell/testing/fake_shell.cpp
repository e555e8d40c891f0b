/*
 * Implements the test shell's platform hooks by recording each request under one mutex and
 * answering from the settings or from scripted state. Main-loop tasks go into a queue that
 * run_pending or pump_until drains on the test's thread, and a condition variable wakes a waiting
 * pump when another thread queues work. Dialog replies and message-box callbacks are kept first
 * in, first out. A dialog is answered as soon as it is shown, so its reply must be scripted
 * beforehand, while a message box waits for close_message_box.
 */
#include "shell/testing/fake_shell.h"

#include <cstdio>

namespace quillmere {

FakeShell::FakeShell(FakeShellSettings settings) : settings_(std::move(settings)) {}

FakeShell::~FakeShell() { stop_tasks(); }

void FakeShell::record(std::string event) {
    // The line is printed before the lock is taken, so between threads the stderr order may differ
    // from the order of events().
    if (settings_.report_events_to_stderr) std::fprintf(stderr, "[fake shell] %s\n", event.c_str());
    std::lock_guard guard(lock_);
    events_.push_back(std::move(event));
}

std::vector<std::string> FakeShell::events() const {
    std::lock_guard guard(lock_);
    return events_;
}

bool FakeShell::find_webview_runtime_impl() {
    record("runtime check");
    return settings_.webview_runtime_installed;
}

std::optional<std::string> FakeShell::create_event_loop_impl() {
    record("event loop created");
    // The scripted error is returned as it is; with default settings it is empty.
    return settings_.event_loop_error;
}

std::optional<std::string> FakeShell::create_window_impl(const WindowDefinition& window) {
    record("window " + window.label);
    return settings_.window_error;
}

void FakeShell::show_missing_runtime_message_impl() { record("missing-runtime message"); }

int FakeShell::run_event_loop_impl() {
    std::string names;
    // Joins the names with commas and no spaces, e.g. "dialog,files"; the empty check keeps a
    // leading comma off.
    for (const std::string& name : services().names()) names += (names.empty() ? "" : ",") + name;
    record("event loop ran with services " + names);
    return settings_.exit_status;
}

void FakeShell::run_on_main_loop_impl(std::function<void()> task) {
    {
        std::lock_guard guard(lock_);
        main_loop_.push_back(std::move(task));
    }
    // Notifies after releasing the lock, so a woken pump_until can take it at once.
    task_queued_.notify_all();
}

int FakeShell::run_pending() {
    int ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard guard(lock_);
            if (main_loop_.empty()) return ran;
            task = std::move(main_loop_.front());
            main_loop_.pop_front();
        }
        // The task runs outside the lock, so it may queue further tasks, which this loop then also
        // runs, or call other locked members without deadlocking.
        task();
        ++ran;
    }
}

bool FakeShell::pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        std::function<void()> task;
        {
            std::unique_lock guard(lock_);
            // The predicate form returns false only when the deadline passes with the queue still
            // empty; done is then checked one last time.
            if (!task_queued_.wait_until(guard, deadline, [this] { return !main_loop_.empty(); })) return done();
            task = std::move(main_loop_.front());
            main_loop_.pop_front();
        }
        task();
    }
}

void FakeShell::reply_to_next_dialog(std::optional<std::string> path) {
    std::lock_guard guard(lock_);
    dialog_replies_.push_back(std::move(path));
}

std::optional<std::string> FakeShell::next_dialog_reply() {
    std::lock_guard guard(lock_);
    // An empty queue answers nullopt, which the dialog hooks pass on as a cancelled dialog.
    if (dialog_replies_.empty()) return std::nullopt;
    auto reply = std::move(dialog_replies_.front());
    dialog_replies_.pop_front();
    return reply;
}

void FakeShell::show_open_dialog_impl(const OpenDialog& dialog, PathCallback done) {
    {
        std::lock_guard guard(lock_);
        open_dialogs_.push_back(dialog);
    }
    // The reply is taken and the callback called after the lock is released, because
    // next_dialog_reply takes the same non-recursive mutex.
    done(next_dialog_reply());
}

void FakeShell::show_save_dialog_impl(const SaveDialog& dialog, PathCallback done) {
    {
        std::lock_guard guard(lock_);
        save_dialogs_.push_back(dialog);
    }
    done(next_dialog_reply());
}

void FakeShell::show_message_impl(const MessageBox& box, MessageCallback closed) {
    std::lock_guard guard(lock_);
    message_boxes_.push_back(box);
    // The callback is held rather than called, so the box stays open until close_message_box.
    open_message_boxes_.push_back(std::move(closed));
}

void FakeShell::close_message_box(bool confirmed) {
    MessageCallback closed;
    {
        std::lock_guard guard(lock_);
        // Does nothing when no box is open; the callback later runs outside the lock, so it may
        // open another box.
        if (open_message_boxes_.empty()) return;
        closed = std::move(open_message_boxes_.front());
        open_message_boxes_.pop_front();
    }
    closed(confirmed);
}

std::optional<std::string> FakeShell::open_with_default_handler_impl(const std::string& address) {
    std::lock_guard guard(lock_);
    // Every address is recorded, even when the scripted error is returned.
    opened_addresses_.push_back(address);
    return default_handler_error_;
}

void FakeShell::fail_default_handler(std::optional<std::string> error) {
    std::lock_guard guard(lock_);
    default_handler_error_ = std::move(error);
}

std::vector<OpenDialog> FakeShell::open_dialogs() const {
    std::lock_guard guard(lock_);
    return open_dialogs_;
}

std::vector<SaveDialog> FakeShell::save_dialogs() const {
    std::lock_guard guard(lock_);
    return save_dialogs_;
}

std::vector<MessageBox> FakeShell::message_boxes() const {
    std::lock_guard guard(lock_);
    return message_boxes_;
}

std::vector<std::string> FakeShell::opened_addresses() const {
    std::lock_guard guard(lock_);
    return opened_addresses_;
}

}  // namespace quillmere
