#include "gtk/editing_keys.h"

namespace quillmere::gtk {

namespace {

// The editing command of a key press, or null for any other key.
const char* editing_command(const GdkEventKey& key) {
    constexpr auto kModifiers = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK |
                                                             GDK_SUPER_MASK | GDK_META_MASK);
    const unsigned held = key.state & kModifiers;
    const unsigned letter = gdk_keyval_to_lower(key.keyval);
    if (held == GDK_CONTROL_MASK && letter == GDK_KEY_z) return WEBKIT_EDITING_COMMAND_UNDO;
    if (held == GDK_CONTROL_MASK && letter == GDK_KEY_y) return WEBKIT_EDITING_COMMAND_REDO;
    if (held == (GDK_CONTROL_MASK | GDK_SHIFT_MASK) && letter == GDK_KEY_z) return WEBKIT_EDITING_COMMAND_REDO;
    return nullptr;
}

// Runs after the view's own handling: WebKitGTK hands a key press to the page and delivers it here
// again only when the page did not handle it.
gboolean on_key_press(GtkWidget* view, GdkEventKey* key, gpointer) {
    const char* command = editing_command(*key);
    if (command == nullptr) return FALSE;
    webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(view), command);
    return TRUE;
}

}  // namespace

void bind_editing_keys(WebKitWebView* view) {
    g_signal_connect_after(view, "key-press-event", G_CALLBACK(on_key_press), nullptr);
}

}  // namespace quillmere::gtk
