/*
 * Carries out the shell's platform steps with GTK: starting the toolkit, making windows through
 * the web-view module, running the main loop and showing dialogs owned by the main window. Each
 * created window is tagged with its definition's label and counted in open_windows_. Its destroy
 * handler reports the close and quits the loop when open_windows_ says so. SIGTERM, SIGINT and
 * SIGHUP also quit the loop and set the exit status. Tasks posted with run_on_main_loop_impl run
 * once each as idle callbacks.
 */
#include "gtk/gtk_shell.h"

#include <glib-unix.h>

#include <csignal>
#include <cstdlib>
#include <memory>

#include "gtk/default_handler.h"
#include "gtk/file_dialogs.h"
#include "gtk/message_box.h"
#include "gtk/missing_runtime_box.h"
#include "gtk/webview_module.h"

namespace quillmere::gtk {

namespace {

// The label of the definition a window was made from.
constexpr const char* kWindowLabelKey = "quillmere-definition-label";

// Takes back the task that run_on_main_loop_impl allocated, runs it once and frees it.
// G_SOURCE_REMOVE keeps it from running again.
gboolean run_task(gpointer data) {
    std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
    (*task)();
    return G_SOURCE_REMOVE;
}

}  // namespace

bool GtkShell::find_webview_runtime_impl() { return webview_library_present(); }

std::optional<std::string> GtkShell::create_event_loop_impl() {
    g_set_prgname("quillmere");
    if (gtk_init_check(nullptr, nullptr)) {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            // Each watch owns its own Termination, which the destroy notifier frees when the
            // source is removed.
            g_unix_signal_add_full(G_PRIORITY_DEFAULT, signal, on_termination_signal, new Termination{this, signal},
                                   [](gpointer termination) { delete static_cast<Termination*>(termination); });
        }
        return std::nullopt;
    }
    // Without GTK, the reason is read from DISPLAY: unset or empty names the missing variable,
    // anything else the display that failed.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return std::string("no display to open the window on (DISPLAY is not set)");
    return std::string("cannot open the display ") + display;
}

std::optional<std::string> GtkShell::create_window_impl(const WindowDefinition& window) {
    auto module = load_webview_module();
    // The module is either an error text or the function that makes a window.
    if (auto* error = std::get_if<std::string>(&module)) return *error;
    GtkWindow* made = nullptr;
    if (auto error = std::get<CreateWebViewWindow>(module)(*this, window, &made)) return error;
    // Only the first window with the main label becomes the owner of the dialogs.
    if (main_window_ == nullptr && window.label == kMainWindowLabel) main_window_ = made;
    open_windows_.opened(window.label);
    // The label is copied onto the window so the destroy handler can report which definition
    // closed. GLib frees the copy with the window.
    g_object_set_data_full(G_OBJECT(made), kWindowLabelKey, g_strdup(window.label.c_str()), g_free);
    g_signal_connect(made, "destroy", G_CALLBACK(on_window_destroyed), this);
    return std::nullopt;
}

void GtkShell::on_window_destroyed(GtkWidget* window, gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    if (GTK_WINDOW(window) == shell->main_window_) shell->main_window_ = nullptr;
    const auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(window), kWindowLabelKey));
    // A window without a stored label is reported as the empty label.
    if (shell->open_windows_.closed(label != nullptr ? label : "")) gtk_main_quit();
}

// Ends the event loop as closing the last window does, so that the program's end lets a save under way
// finish; the exit status then tells which signal ended it.
gboolean GtkShell::on_termination_signal(gpointer data) {
    const auto* termination = static_cast<const Termination*>(data);
    termination->shell->ending_signal_ = termination->signal;
    // A signal can arrive before gtk_main runs. Quitting is then skipped, and run_event_loop_impl
    // never enters the loop because ending_signal_ is set.
    if (gtk_main_level() > 0) gtk_main_quit();
    return G_SOURCE_CONTINUE;
}

void GtkShell::show_missing_runtime_message_impl() { show_missing_runtime_box(); }

int GtkShell::run_event_loop_impl() {
    // The loop is skipped when no window is open or a signal has already come. A signal gives 128
    // plus its number: SIGTERM (15) gives 143.
    if (open_windows_.count() > 0 && ending_signal_ == 0) gtk_main();
    return ending_signal_ == 0 ? 0 : 128 + ending_signal_;
}

void GtkShell::run_on_main_loop_impl(std::function<void()> task) {
    // Heap-allocated here and freed by run_task after it runs.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)), nullptr);
}

void GtkShell::show_open_dialog_impl(const OpenDialog& dialog, PathCallback done) {
    // main_window_ is null once the main window has closed, and the chooser then has no owner.
    gtk::show_open_dialog(main_window_, dialog, std::move(done));
}

void GtkShell::show_save_dialog_impl(const SaveDialog& dialog, PathCallback done) {
    gtk::show_save_dialog(main_window_, dialog, std::move(done));
}

void GtkShell::show_message_impl(const MessageBox& box, MessageCallback closed) {
    show_message_box(main_window_, box, std::move(closed));
}

std::optional<std::string> GtkShell::open_with_default_handler_impl(const std::string& address) {
    return gtk::open_with_default_handler(address);
}

}  // namespace quillmere::gtk
