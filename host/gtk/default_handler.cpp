/*
 * Opens an address with the system's default program through GIO; returns nothing on success,
 * otherwise an error message.
 */
#include "gtk/default_handler.h"

#include <gio/gio.h>

namespace quillmere::gtk {

std::optional<std::string> open_with_default_handler(const std::string& address) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) return std::nullopt;
    // GIO may fail without setting an error, so a message naming the address is built instead.
    std::string text = error != nullptr ? error->message : "no program opens " + address;
    g_clear_error(&error);
    return text;
}

}  // namespace quillmere::gtk
