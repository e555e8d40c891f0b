#include "gtk/downloads.h"

#include <optional>
#include <string>

#include "gtk/web_view_identity.h"
#include "shell/dialogs.h"
#include "shell/own_origin.h"
#include "shell/shell.h"

namespace quillmere::gtk {

namespace {

bool started_by_own_page(WebKitDownload* download) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    return view != nullptr && is_own_origin_address(page_address(view));
}

// The extension of `file_name` without its dot ("html" for "notes.html"), or "" when it has none.
std::string extension_of(const std::string& file_name) {
    const auto dot = file_name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return "";
    return file_name.substr(dot + 1);
}

// Writes the download to the chosen path; the dialog has already asked before replacing a file.
void send_to(WebKitDownload* download, const std::optional<std::string>& path) {
    if (!path) {
        webkit_download_cancel(download);
        return;
    }
    gchar* address = g_filename_to_uri(path->c_str(), nullptr, nullptr);
    if (address == nullptr) {
        webkit_download_cancel(download);
        return;
    }
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, address);
    g_free(address);
}

// Answered later: WebKit holds the download until the destination is set or the download cancelled.
gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested_name, gpointer data) {
    if (!started_by_own_page(download)) {
        webkit_download_cancel(download);
        return TRUE;
    }
    Shell& shell = *static_cast<Shell*>(data);
    const std::string name = suggested_name != nullptr ? suggested_name : "";
    g_object_ref(download);
    shell.show_save_dialog(SaveDialog{.filters = {}, .file_name = name, .default_extension = extension_of(name)},
                           [download](std::optional<std::string> path) {
                               send_to(download, path);
                               g_object_unref(download);
                           });
    return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer shell) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), shell);
}

}  // namespace

void handle_downloads(WebKitWebContext* context, Shell& shell) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), &shell);
}

}  // namespace quillmere::gtk
