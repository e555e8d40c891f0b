// The web-view shell on GTK 3. The windows with their web views come from the web-view module (WebKitGTK);
// the event loop, dialogs, message boxes and the default handler are plain GTK.
#pragma once

#include <gtk/gtk.h>

#include "shell/shell.h"
#include "shell/window_policy.h"

namespace quillmere::gtk {

class GtkShell final : public Shell {
public:
    ~GtkShell() override { stop_tasks(); }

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

    static void on_window_destroyed(GtkWidget* window, gpointer shell);
    struct Termination {
        GtkShell* shell;
        int signal;
    };
    static gboolean on_termination_signal(gpointer termination);

    GtkWindow* main_window_ = nullptr;  // owner of the dialogs; null once it is closed
    OpenWindows open_windows_;          // the loop ends at none
    int ending_signal_ = 0;             // SIGTERM, SIGINT or SIGHUP once one has come
};

}  // namespace quillmere::gtk
