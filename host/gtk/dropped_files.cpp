#include "gtk/dropped_files.h"

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gtk/web_view_identity.h"
#include "services/file_io.h"
#include "shell/own_origin.h"

namespace quillmere::gtk {

namespace {

// Builds a DataTransfer of the files and sends dragenter, dragover and drop at the drop point.
constexpr const char* kDispatchDrop = R"JS(
(function (files, x, y) {
  const transfer = new DataTransfer();
  for (const file of files) {
    const bytes = Uint8Array.from(atob(file.data), (c) => c.charCodeAt(0));
    transfer.items.add(new File([bytes], file.name, { type: file.type }));
  }
  const target = document.elementFromPoint(x, y) || document.body;
  for (const type of ['dragenter', 'dragover', 'drop']) {
    target.dispatchEvent(new DragEvent(type, {
      bubbles: true, cancelable: true, clientX: x, clientY: y, dataTransfer: transfer,
    }));
  }
})
)JS";

// What the current drag has brought so far; its addresses and its drop may come in either order.
struct PendingDrop {
    GdkDragContext* drag = nullptr;  // held, so that a later drag is never taken for this one
    std::vector<std::string> addresses;
    bool dropped = false;
    int x = 0;
    int y = 0;

    ~PendingDrop() { forget(); }
    void forget() {
        g_clear_object(&drag);
        addresses.clear();
        dropped = false;
    }
};

// The view's pending drop, started afresh when `drag` is another drag than the one it holds.
PendingDrop& pending_drop(WebKitWebView* view, GdkDragContext* drag) {
    constexpr const char* kKey = "quillmere-pending-drop";
    auto* drop = static_cast<PendingDrop*>(g_object_get_data(G_OBJECT(view), kKey));
    if (drop == nullptr) {
        drop = new PendingDrop;
        g_object_set_data_full(G_OBJECT(view), kKey, drop, [](gpointer data) { delete static_cast<PendingDrop*>(data); });
    }
    if (drop->drag != drag) {
        drop->forget();
        drop->drag = GDK_DRAG_CONTEXT(g_object_ref(drag));
    }
    return *drop;
}

// A dropped local file as the page takes it: its name, its type and its bytes in base64. Nothing for an
// address that is no local file, or a file that cannot be read whole (a pipe, a device, a huge file).
nlohmann::json read_local_file(const std::string& address) {
    gchar* path = g_filename_from_uri(address.c_str(), nullptr, nullptr);
    if (path == nullptr) return nullptr;  // not a local file
    std::vector<std::uint8_t> contents;
    nlohmann::json file = nullptr;
    if (!read_whole_file(path, contents)) {
        // The page takes the name as text: a name that is not UTF-8 comes as the system shows it.
        gchar* name = g_filename_display_basename(path);
        gchar* content_type = g_content_type_guess(name, contents.data(), contents.size(), nullptr);
        gchar* mime_type = g_content_type_get_mime_type(content_type);
        gchar* data = g_base64_encode(contents.data(), contents.size());
        file = {{"name", name}, {"type", mime_type != nullptr ? mime_type : ""}, {"data", data}};
        g_free(data);
        g_free(mime_type);
        g_free(content_type);
        g_free(name);
    }
    g_free(path);
    return file;
}

void dispatch_if_complete(WebKitWebView* view, PendingDrop& drop) {
    if (!drop.dropped || drop.addresses.empty()) return;
    const std::vector<std::string> addresses = std::move(drop.addresses);
    const int x = drop.x;
    const int y = drop.y;
    drop.forget();
    if (!is_own_origin_address(page_address(view))) return;  // another site gets no local files

    nlohmann::json files = nlohmann::json::array();
    for (const std::string& address : addresses) {
        if (nlohmann::json file = read_local_file(address); !file.is_null()) files.push_back(std::move(file));
    }
    if (files.empty()) return;
    const std::string script = std::string("(") + kDispatchDrop + ")(" + files.dump() + ", " +
                               std::to_string(x) + ", " + std::to_string(y) + ");";
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* drag, gint, gint, GtkSelectionData* data, guint, guint,
                           gpointer) {
    gchar** uris = gtk_selection_data_get_uris(data);
    if (uris == nullptr) return;
    auto* view = WEBKIT_WEB_VIEW(widget);
    PendingDrop& drop = pending_drop(view, drag);
    drop.addresses.assign(uris, uris + g_strv_length(uris));
    g_strfreev(uris);
    dispatch_if_complete(view, drop);
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* drag, gint x, gint y, guint, gpointer) {
    auto* view = WEBKIT_WEB_VIEW(widget);
    PendingDrop& drop = pending_drop(view, drag);
    drop.dropped = true;
    drop.x = x;
    drop.y = y;
    dispatch_if_complete(view, drop);
    return FALSE;  // the web view ends the drop as usual
}

}  // namespace

void hand_dropped_files_to_page(WebKitWebView* view) {
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), nullptr);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), nullptr);
}

}  // namespace quillmere::gtk
