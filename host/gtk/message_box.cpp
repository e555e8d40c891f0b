#include "gtk/message_box.h"

#include <memory>

namespace quillmere::gtk {

namespace {

GtkMessageType message_type(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning: return GTK_MESSAGE_WARNING;
        case MessageKind::Error: return GTK_MESSAGE_ERROR;
        case MessageKind::Info: break;
    }
    return GTK_MESSAGE_INFO;
}

void on_response(GtkDialog* dialog, gint, gpointer data) {
    std::unique_ptr<std::function<void()>> closed(static_cast<std::function<void()>*>(data));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (*closed) (*closed)();
}

}  // namespace

void show_message_box(GtkWindow* owner, const MessageBox& box, std::function<void()> closed) {
    GtkWidget* dialog = gtk_message_dialog_new(owner, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               message_type(box.kind), GTK_BUTTONS_OK, "%s", box.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), box.title.c_str());
    // Escape and the close button answer GTK_RESPONSE_DELETE_EVENT, which ends the box as OK does.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), new std::function<void()>(std::move(closed)));
    gtk_widget_show(dialog);
}

}  // namespace quillmere::gtk
