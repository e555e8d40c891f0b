/*
 * Builds the GTK file choosers for opening and saving, and hands the chosen path to the caller's
 * callback once the chooser answers. Each show function makes a modal chooser with the given
 * filters, allocates a DialogState holding the callback and the default extension, and passes it
 * as data to a response handler. The handler reads the path. For a save it also adds the default
 * extension and asks before replacing an existing file. Then finish destroys the chooser, frees
 * the state and runs the callback with the path or nothing. Both show functions return at once,
 * and the callback runs later from the event loop.
 */
#include "gtk/file_dialogs.h"

#include <memory>

namespace quillmere::gtk {

namespace {

// Modal blocks input to the owner; destroy-with-parent takes the confirmation box down with its
// owner window.
constexpr auto kModal = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);

// Allocated by a show function and freed only in finish. A declined replacement keeps it for the
// chooser's next response.
struct DialogState {
    PathCallback done;
    std::string default_extension;
};

// Each FileFilter becomes one chooser filter with a "*.ext" pattern per extension. For example,
// extensions {"md", "txt"} give the patterns *.md and *.txt.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const FileFilter& filter : filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (const std::string& extension : filter.extensions) {
            gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
        }
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
}

// Copies the name GTK allocated into a std::string and frees it. Gives nothing when the chooser
// has no file selected.
std::optional<std::string> chosen_path(GtkFileChooser* chooser) {
    gchar* name = gtk_file_chooser_get_filename(chooser);
    if (name == nullptr) return std::nullopt;
    std::string path = name;
    g_free(name);
    return path;
}

// The chooser is destroyed before `done` runs, and the unique_ptr frees the state when this
// returns.
void finish(GtkWidget* dialog, DialogState* state, std::optional<std::string> path) {
    std::unique_ptr<DialogState> owned(state);
    gtk_widget_destroy(dialog);
    owned->done(std::move(path));
}

// Asks whether `path`, which exists, may be replaced. The chooser's own check is off because it would ask
// about the name as typed, before the default extension is added.
bool confirm_replace(GtkWindow* owner, const std::string& path) {
    // Names as the system shows them: the texts of a message box must be UTF-8, a file's name need not be.
    gchar* base = g_filename_display_basename(path.c_str());
    gchar* folder_path = g_path_get_dirname(path.c_str());
    gchar* folder = g_filename_display_name(folder_path);
    g_free(folder_path);
    GtkWidget* box = gtk_message_dialog_new(owner, kModal,
                                            GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                            "A file named \u201c%s\u201d already exists. Do you want to replace it?",
                                            base);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box),
                                             "The file already exists in \u201c%s\u201d. Replacing it will "
                                             "overwrite its contents.",
                                             folder);
    gtk_dialog_add_buttons(GTK_DIALOG(box), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace", GTK_RESPONSE_ACCEPT,
                           nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_ACCEPT);
    // gtk_dialog_run waits in a nested loop. Escape or closing the box gives a response other than
    // accept, which counts as not replacing.
    const bool replace = gtk_dialog_run(GTK_DIALOG(box)) == GTK_RESPONSE_ACCEPT;
    gtk_widget_destroy(box);
    g_free(base);
    g_free(folder);
    return replace;
}

// Any response but accept, including closing the chooser, hands nothing to the callback.
void on_open_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* state = static_cast<DialogState*>(data);
    std::optional<std::string> path;
    if (response == GTK_RESPONSE_ACCEPT) path = chosen_path(GTK_FILE_CHOOSER(dialog));
    finish(GTK_WIDGET(dialog), state, std::move(path));
}

void on_save_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* state = static_cast<DialogState*>(data);
    std::optional<std::string> path;
    if (response == GTK_RESPONSE_ACCEPT) path = chosen_path(GTK_FILE_CHOOSER(dialog));
    if (path) {
        // Existence is checked on the extended name, the file that would really be written. Typing
        // "notes" with the default "md" asks about notes.md.
        const std::string full = with_default_extension(*path, state->default_extension);
        if (g_file_test(full.c_str(), G_FILE_TEST_EXISTS) &&
            !confirm_replace(GTK_WINDOW(dialog), full)) {
            // Declined: the chooser stays open for another name.
            g_signal_stop_emission_by_name(dialog, "response");
            // Returning without finish keeps both the chooser and its state for the next response.
            return;
        }
        // The callback gets the extended name, not the one typed.
        path = full;
    }
    finish(GTK_WIDGET(dialog), state, std::move(path));
}

// Shared by both dialogs. Local-only chooser files have a local path, so
// gtk_file_chooser_get_filename can return one.
GtkWidget* make_chooser(GtkWindow* owner, GtkFileChooserAction action, const char* accept_label,
                        const std::vector<FileFilter>& filters) {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(nullptr, owner, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                    accept_label, GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    add_filters(GTK_FILE_CHOOSER(dialog), filters);
    return dialog;
}

}  // namespace

// A dot counts only after the last slash and not as the name's first character. In
// "/home/a.d/notes" the last slash is at 9, so base is 10, and the last dot at 7 is before it:
// ".md" is added. In ".notes" the dot equals base, so it is not an extension either.
std::string with_default_extension(const std::string& path, const std::string& extension) {
    const auto slash = path.find_last_of('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = path.find_last_of('.');
    // `dot + 1 < path.size()` rejects a trailing dot, as in "notes.".
    const bool has_extension = dot != std::string::npos && dot > base && dot + 1 < path.size();
    if (has_extension || extension.empty()) return path;
    // A trailing dot is reused, so "notes." becomes "notes.md" and not "notes..md".
    if (!path.empty() && path.back() == '.') return path + extension;
    return path + "." + extension;
}

void show_open_dialog(GtkWindow* owner, const OpenDialog& dialog, PathCallback done) {
    GtkWidget* chooser = make_chooser(owner, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", dialog.filters);
    gtk_window_set_title(GTK_WINDOW(chooser), "Open");
    // An open has no default extension.
    g_signal_connect(chooser, "response", G_CALLBACK(on_open_response), new DialogState({std::move(done), ""}));
    gtk_widget_show(chooser);
}

void show_save_dialog(GtkWindow* owner, const SaveDialog& dialog, PathCallback done) {
    GtkWidget* chooser = make_chooser(owner, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", dialog.filters);
    gtk_window_set_title(GTK_WINDOW(chooser), "Save As");
    // An empty name leaves the chooser's name field as GTK starts it.
    if (!dialog.file_name.empty()) gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), dialog.file_name.c_str());
    g_signal_connect(chooser, "response", G_CALLBACK(on_save_response),
                     new DialogState({std::move(done), dialog.default_extension}));
    gtk_widget_show(chooser);
}

}  // namespace quillmere::gtk
