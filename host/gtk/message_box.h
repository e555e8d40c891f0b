// Message boxes for the services: they leave the event loop running, so the page goes on while a box is
// open.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "shell/dialogs.h"

namespace quillmere::gtk {

// Shows `box` with its kind's icon and one OK button, or a question's two, modal to `owner`. `closed`
// runs on the main loop once the user has closed it (a button, Escape or the close button).
void show_message_box(GtkWindow* owner, const MessageBox& box, MessageCallback closed);

}  // namespace quillmere::gtk
