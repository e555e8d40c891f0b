/*
 * Wraps the emblem's fixed-size RGBA pixels in a pixbuf and sets it as the window's icon.
 */
#include "gtk/window_icon.h"

namespace quillmere::gtk {

void set_window_icon(GtkWindow* window, const WindowEmblem& emblem) {
    // The pixels are 8-bit RGBA with alpha, so each row is the width times 4 bytes.
    GdkPixbuf* icon = gdk_pixbuf_new_from_data(emblem.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, WindowEmblem::kWidth,
                                               WindowEmblem::kHeight, WindowEmblem::kWidth * 4, nullptr, nullptr);
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
}

}  // namespace quillmere::gtk
