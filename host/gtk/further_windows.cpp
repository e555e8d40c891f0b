#include "gtk/further_windows.h"

#include "gtk/context_menu.h"
#include "gtk/web_view_identity.h"
#include "gtk/window_icon.h"
#include "shell/shell.h"

namespace quillmere::gtk {

namespace {

void on_ready_to_show(WebKitWebView* view, gpointer data) {
    Shell& shell = *static_cast<Shell*>(data);
    GdkRectangle asked{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &asked);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    const WindowSize size = further_window_size({asked.width, asked.height});
    gtk_window_set_default_size(GTK_WINDOW(window), size.width, size.height);
    set_window_icon(GTK_WINDOW(window), shell.context().emblem);
    g_object_bind_property(view, "title", window, "title", G_BINDING_SYNC_CREATE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
}

// The page closed its window with `window.close()`.
void on_close(WebKitWebView* view, gpointer) {
    if (GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view)); GTK_IS_WINDOW(window)) {
        gtk_widget_destroy(window);
    }
}

GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
    Shell& shell = *static_cast<Shell*>(data);
    const char* asked = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // `window.open` is a navigation of no kind; a link or a form with a target is one of its own.
    const NewWindowRequest request{
        .window_label = window_label(view),
        .page_address = page_address(view),
        .address = asked != nullptr ? asked : "",
        .by_script = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_OTHER};
    if (!shell.allow_new_window(request)) return nullptr;  // refused: `window.open` returns null

    // A related view shares the opener's web process, so the page can write into its document.
    auto* opened = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(view));
    set_window_label(opened, std::string(kPrintWindowLabel));
    handle_further_windows(opened, shell);
    limit_context_menu(opened, shell);
    g_signal_connect(opened, "ready-to-show", G_CALLBACK(on_ready_to_show), &shell);
    g_signal_connect(opened, "close", G_CALLBACK(on_close), nullptr);
    return GTK_WIDGET(opened);
}

}  // namespace

void handle_further_windows(WebKitWebView* view, Shell& shell) {
    g_signal_connect(view, "create", G_CALLBACK(on_create), &shell);
}

}  // namespace quillmere::gtk
