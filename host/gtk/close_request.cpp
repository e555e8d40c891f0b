#include "gtk/close_request.h"

#include <memory>
#include <optional>
#include <string>

#include "gtk/web_view_identity.h"
#include "shell/close_request.h"
#include "shell/own_origin.h"
#include "shell/shell.h"

namespace quillmere::gtk {

namespace {

// One window's close request. The callbacks hold it weakly: it ends with the window.
struct CloseRequest {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    Shell* shell = nullptr;
    bool asking = false;    // a request waits for the page or for the user
    bool closing = false;   // decided: the next delete-event goes through
    guint answer_timer = 0;
};

using WeakRequest = std::weak_ptr<CloseRequest>;

void decide(CloseRequest& request, bool close) {
    request.asking = false;
    if (!close) return;
    request.closing = true;
    gtk_window_close(GTK_WINDOW(request.window));
}

// The page's answer, once: later ones (after the wait ran out) are ignored.
void take_answer(const WeakRequest& weak, std::optional<std::string> question) {
    const auto request = weak.lock();
    if (!request || !request->asking || request->answer_timer == 0) return;
    g_source_remove(request->answer_timer);
    request->answer_timer = 0;
    request->shell->answer_close_request(std::move(question), [weak](bool close) {
        if (const auto alive = weak.lock()) decide(*alive, close);
    });
}

void on_question_evaluated(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<WeakRequest> weak(static_cast<WeakRequest*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    std::optional<std::string> question;
    if (value != nullptr && jsc_value_is_string(value)) {
        gchar* text = jsc_value_to_string(value);
        question = text;
        g_free(text);
    }
    if (value != nullptr) g_object_unref(value);
    if (error != nullptr) g_error_free(error);
    take_answer(*weak, std::move(question));
}

gboolean on_answer_wait_over(gpointer data) {
    const auto request = static_cast<WeakRequest*>(data)->lock();
    if (request) {
        request->answer_timer = 0;
        decide(*request, true);
    }
    return G_SOURCE_REMOVE;
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    const auto request = static_cast<WeakRequest*>(data)->lock();
    if (!request || request->closing) return FALSE;
    if (request->asking) return TRUE;  // the page or the user is answering the first request
    // Another site's page has no say.
    if (!is_own_origin_address(page_address(request->view))) return FALSE;
    request->asking = true;
    const WeakRequest weak = request;
    request->answer_timer = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(kCloseAnswerWait.count()), on_answer_wait_over,
                                               new WeakRequest(weak), [](gpointer p) { delete static_cast<WeakRequest*>(p); });
    webkit_web_view_evaluate_javascript(request->view, kCloseQuestionScript, -1, nullptr, nullptr, nullptr,
                                        on_question_evaluated, new WeakRequest(weak));
    return TRUE;
}

}  // namespace

void ask_page_before_closing(GtkWindow* window, WebKitWebView* view, Shell& shell) {
    auto request = std::make_shared<CloseRequest>();
    request->window = GTK_WIDGET(window);
    request->view = view;
    request->shell = &shell;
    // The window owns the request; destroying it ends the request and its pending wait.
    auto* owner = new std::shared_ptr<CloseRequest>(request);
    g_object_set_data_full(G_OBJECT(window), "quillmere-close-request", owner, [](gpointer p) {
        auto* owned = static_cast<std::shared_ptr<CloseRequest>*>(p);
        if ((*owned)->answer_timer != 0) g_source_remove((*owned)->answer_timer);
        delete owned;
    });
    g_signal_connect_data(window, "delete-event", G_CALLBACK(on_delete_event), new WeakRequest(request),
                          [](gpointer p, GClosure*) { delete static_cast<WeakRequest*>(p); }, GConnectFlags(0));
}

}  // namespace quillmere::gtk
