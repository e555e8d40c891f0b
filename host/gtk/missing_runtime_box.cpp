/*
 * Shows a blocking error box whose text links to the download page, and opens that link with the
 * default handler. The markup is set first so the message area holds its labels. Then each label
 * there gets the link handler, and gtk_dialog_run waits until OK or close.
 */
#include "gtk/missing_runtime_box.h"

#include <gtk/gtk.h>

#include <string>

#include "gtk/default_handler.h"

namespace quillmere::gtk {

namespace {

std::string box_markup() {
    // The download page is used both as the link's target and as its visible text.
    const std::string link = std::string("<a href=\"") + kWebViewDownloadPage + "\">" + kWebViewDownloadPage + "</a>";
    return "Could not find the WebView2 Runtime.\n"
           "\n"
           "Make sure it is installed or download it from " + link + "\n"
           "\n"
           "You may have it installed on another user account, but it is not available for this one.\n";
}

gboolean on_activate_link(GtkLabel*, const gchar* uri, gpointer) {
    open_with_default_handler(uri);
    return TRUE;  // handled: the label does not open it again, and the box stays
}

// Called for each child of the message area; widgets that are not labels are skipped.
void connect_links(GtkWidget* widget, gpointer) {
    if (GTK_IS_LABEL(widget)) g_signal_connect(widget, "activate-link", G_CALLBACK(on_activate_link), nullptr);
}

}  // namespace

void show_missing_runtime_box() {
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, nullptr);
    gtk_window_set_title(GTK_WINDOW(box), "Error");
    gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(box), box_markup().c_str());
    gtk_container_foreach(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))),
                          connect_links, nullptr);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

}  // namespace quillmere::gtk
