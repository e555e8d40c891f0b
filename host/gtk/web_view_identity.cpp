/*
 * Stores a label on each web view as object data, and reads the label and the current page address
 * back, giving "" for either when it is missing.
 */
#include "gtk/web_view_identity.h"

namespace quillmere::gtk {

namespace {
constexpr const char* kLabelKey = "quillmere-window-label";
}

void set_window_label(WebKitWebView* view, const std::string& label) {
    // The view owns the copy, and GLib frees it when the label is replaced or the view is
    // finalized.
    g_object_set_data_full(G_OBJECT(view), kLabelKey, g_strdup(label.c_str()), g_free);
}

std::string window_label(WebKitWebView* view) {
    const auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kLabelKey));
    return label != nullptr ? label : "";
}

std::string page_address(WebKitWebView* view) {
    const char* address = webkit_web_view_get_uri(view);
    return address != nullptr ? address : "";
}

}  // namespace quillmere::gtk
