/*
 * Shows a non-blocking GTK message dialog for a MessageBox and reports its close through a
 * callback. A plain box gets one OK button; a question gets its cancel and ok labels instead. The
 * callback is moved to the heap and given to the response handler, which destroys the dialog,
 * frees the callback and passes whether the answer was OK.
 */
#include "gtk/message_box.h"

#include <memory>

namespace quillmere::gtk {

namespace {

GtkMessageType message_type(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning: return GTK_MESSAGE_WARNING;
        case MessageKind::Error: return GTK_MESSAGE_ERROR;
        // Info, and any value the switch does not list, get the info icon.
        case MessageKind::Info: break;
    }
    return GTK_MESSAGE_INFO;
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<MessageCallback> closed(static_cast<MessageCallback*>(data));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    // An empty callback is skipped. A plain box's OK button also answers GTK_RESPONSE_OK, so it
    // reports true.
    if (*closed) (*closed)(response == GTK_RESPONSE_OK);
}

}  // namespace

void show_message_box(GtkWindow* owner, const MessageBox& box, MessageCallback closed) {
    GtkWidget* dialog = gtk_message_dialog_new(owner, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               message_type(box.kind), box.question ? GTK_BUTTONS_NONE : GTK_BUTTONS_OK,
                                               "%s", box.text.c_str());
    if (box.question) {
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), box.question->cancel.c_str(), GTK_RESPONSE_CANCEL,
                               box.question->ok.c_str(), GTK_RESPONSE_OK, nullptr);
        // Cancel is the default, so Enter does not confirm.
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    }
    gtk_window_set_title(GTK_WINDOW(dialog), box.title.c_str());
    // Escape and the close button answer GTK_RESPONSE_DELETE_EVENT: a box closed, a question cancelled.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), new MessageCallback(std::move(closed)));
    gtk_widget_show(dialog);
}

}  // namespace quillmere::gtk
