// The window emblem as a GTK window icon.
#pragma once

#include <gtk/gtk.h>

#include "identity/window_emblem.h"

namespace quillmere::gtk {

// Sets the emblem's pixels, referred to and not copied, as `window`'s icon.
void set_window_icon(GtkWindow* window, const WindowEmblem& emblem);

}  // namespace quillmere::gtk
