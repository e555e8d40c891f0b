// The web-view module's entry: the window of a window definition, with its web view on the program's
// own origin.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "gtk/close_request.h"
#include "gtk/context_menu.h"
#include "gtk/downloads.h"
#include "gtk/dropped_files.h"
#include "gtk/editing_keys.h"
#include "gtk/further_windows.h"
#include "gtk/own_scheme.h"
#include "gtk/web_view_identity.h"
#include "gtk/webview_module.h"
#include "gtk/window_icon.h"
#include "shell/shell.h"
#include "shell/window_policy.h"

namespace quillmere::gtk {

namespace {

// One web context for the process: the own scheme and the data folder belong to it, and every view
// (the windows and their print windows) shares it.
WebKitWebContext* shared_web_context(Shell& shell, const std::string& data_folder) {
    // Only the first call builds the context. Later calls return it and ignore their arguments, so
    // a different shell or data folder passed later has no effect.
    static WebKitWebContext* context = nullptr;
    if (context != nullptr) return context;
    // For a data folder D, the cache goes to D/Cache, inside the same tree.
    const std::string cache_folder = data_folder + "/Cache";
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_folder.c_str(), "base-cache-directory", cache_folder.c_str(), nullptr);
    context = webkit_web_context_new_with_website_data_manager(data);
    // The context keeps its own hold on the manager, so only this reference is released.
    g_object_unref(data);
    // Scheme and download handling are attached once, together with the single context, so every
    // view gets them.
    register_own_scheme(context, shell);
    handle_downloads(context, shell);
    return context;
}

WebKitSettings* settings_for(const WindowDefinition& definition) {
    WebKitSettings* settings = webkit_settings_new();
    // JavaScript is on unless the definition disables it.
    webkit_settings_set_enable_javascript(settings, !definition.javascriptDisabled);
    // Requests for further windows reach the window policy with or without a user gesture.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    // Developer extras stay off unless the definition turns them on.
    webkit_settings_set_enable_developer_extras(settings, definition.devtools.value_or(false));
    // Without a userAgent, WebKit's default user agent is used.
    if (definition.userAgent) webkit_settings_set_user_agent(settings, definition.userAgent->c_str());
    return settings;
}

// The shell's scripts run at the start of every document of the top frame, before the page's own.
WebKitUserContentManager* scripts_for(const Shell& shell) {
    WebKitUserContentManager* scripts = webkit_user_content_manager_new();
    for (const std::string& source : shell.document_scripts()) {
        // Scripts are injected into the top frame only, so frames inside the page get none of
        // them.
        WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(scripts, script);
        // The manager holds the script, so the local reference is dropped.
        webkit_user_script_unref(script);
    }
    return scripts;
}

// The view's navigations, kept with it (window_policy.h).
constexpr const char* kNavigations = "quillmere-navigations";

// Made on the first decision for a view and owned by it. The destroy function deletes it when the
// view is finalized, so the navigation state lives exactly as long as the view.
TopDocumentNavigations& navigations_of(WebKitWebView* view) {
    auto* navigations = static_cast<TopDocumentNavigations*>(g_object_get_data(G_OBJECT(view), kNavigations));
    if (navigations == nullptr) {
        navigations = new TopDocumentNavigations;
        g_object_set_data_full(G_OBJECT(view), kNavigations, navigations,
                               [](gpointer data) { delete static_cast<TopDocumentNavigations*>(data); });
    }
    return *navigations;
}

// The top-level document of the window stays on its page: the navigation policy decides.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    // New-window and response decisions return FALSE, which leaves them to WebKit.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;  // WebKit's own handling
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
    // Both first submissions and resubmissions of a form count as form navigations for the policy.
    const bool form = kind == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED || kind == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED;
    // The policy compares the address the view shows now with the requested one. A request without
    // an address is passed as "".
    switch (navigations_of(view).decide(page_address(view), address != nullptr ? address : "", form)) {
        case NavigationDecision::Allow:
            webkit_policy_decision_use(decision);
            break;
        case NavigationDecision::Download:
            webkit_policy_decision_download(decision);
            break;
        case NavigationDecision::Refuse:
            webkit_policy_decision_ignore(decision);
            break;
    }
    // TRUE tells WebKit that the decision was answered here, so its default must not run.
    return TRUE;
}

void apply_window_settings(GtkWindow* window, const WindowDefinition& definition, const WindowEmblem& emblem) {
    gtk_window_set_title(window, definition.title.c_str());
    gtk_window_set_default_size(window, static_cast<int>(definition.width), static_cast<int>(definition.height));
    // Zeroed, so that fields for hints that are not set hold 0.
    GdkGeometry limits{};
    int hints = 0;
    // Minimum hints are sent when either side is set, and the missing side becomes 0: minWidth 400
    // alone gives 400 by 0.
    if (definition.minWidth || definition.minHeight) {
        limits.min_width = static_cast<int>(definition.minWidth.value_or(0));
        limits.min_height = static_cast<int>(definition.minHeight.value_or(0));
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (definition.maxWidth || definition.maxHeight) {
        // A missing maximum side becomes G_MAXSHORT, so maxWidth 800 alone gives 800 by 32767.
        limits.max_width = static_cast<int>(definition.maxWidth.value_or(G_MAXSHORT));
        limits.max_height = static_cast<int>(definition.maxHeight.value_or(G_MAXSHORT));
        hints |= GDK_HINT_MAX_SIZE;
    }
    // With no limits in the definition, no geometry hints are set at all.
    if (hints != 0) gtk_window_set_geometry_hints(window, nullptr, &limits, static_cast<GdkWindowHints>(hints));
    gtk_window_set_resizable(window, definition.resizable);
    gtk_window_set_decorated(window, definition.decorations);
    gtk_window_set_deletable(window, definition.closable);
    gtk_window_set_skip_taskbar_hint(window, definition.skipTaskbar);
    gtk_window_set_keep_above(window, definition.alwaysOnTop);
    gtk_window_set_keep_below(window, definition.alwaysOnBottom);
    gtk_window_set_accept_focus(window, definition.focusable);
    if (definition.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    // Both x and y must be set. If only one of them is given, the window is not moved.
    if (definition.x && definition.y) gtk_window_move(window, static_cast<int>(*definition.x), static_cast<int>(*definition.y));
    if (definition.maximized) gtk_window_maximize(window);
    if (definition.fullscreen) gtk_window_fullscreen(window);
    set_window_icon(window, emblem);
}

}  // namespace

}  // namespace quillmere::gtk

extern "C" __attribute__((visibility("default"))) std::optional<std::string> quillmere_create_webview_window(
    quillmere::Shell& shell, const quillmere::WindowDefinition& definition, GtkWindow** made) {
    using namespace quillmere::gtk;
    const auto& folders = shell.app_folders();
    // Without app folders there is nowhere to keep the web view's data, so no window is made.
    if (!folders) return std::string("no local data folder for the web view (HOME is not set)");
    // WebKit would run on without its data folder and keep the page's storage nowhere.
    if (g_mkdir_with_parents(folders->webview_data().c_str(), 0700) != 0) {
        // errno is saved before the message is built, because building the string could change it.
        const int error = errno;
        return "the web view's data folder cannot be made: " + folders->webview_data() + ": " +
               std::strerror(error) + " (os error " + std::to_string(error) + ")";
    }
    // The shared context is built on the first window and reused by every later one.
    WebKitWebContext* context = shared_web_context(shell, folders->webview_data());

    WebKitSettings* settings = settings_for(definition);
    WebKitUserContentManager* scripts = scripts_for(shell);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                              "user-content-manager", scripts, nullptr));
    // The view holds its own references to the settings and scripts, so the local ones are
    // released.
    g_object_unref(settings);
    g_object_unref(scripts);
    // The label is set before the first load, so every later lookup of the view's window finds it.
    set_window_label(view, definition.label);
    // No user data is passed, because the decision state is kept on the view through
    // navigations_of.
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    handle_further_windows(view, shell);
    limit_context_menu(view, shell);
    bind_editing_keys(view);
    if (!definition.dragDropEnabled) hand_dropped_files_to_page(view);

    GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    apply_window_settings(window, definition, shell.context().emblem);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    // This is wired only after the view sits in the window, since it is given both.
    ask_page_before_closing(window, view, shell);
    // The page starts loading before the window is shown, whether or not it is visible.
    webkit_web_view_load_uri(view, page_to_load(definition).c_str());
    if (definition.visible) {
        gtk_widget_show_all(GTK_WIDGET(window));
        if (definition.focus) gtk_window_present(window);
    } else {
        // A hidden window still marks its view as shown, so the page appears once the window
        // itself is shown later.
        gtk_widget_show(GTK_WIDGET(view));
    }
    *made = window;
    // No error text means success, and the window is passed back through made.
    return std::nullopt;
}
