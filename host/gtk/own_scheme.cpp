#include "gtk/own_scheme.h"

#include <memory>
#include <string>

#include "calls/channel.h"
#include "gtk/web_view_identity.h"
#include "shell/own_origin.h"
#include "shell/shell.h"

namespace quillmere::gtk {

namespace {

// A request held until it is answered.
struct OpenRequest {
    WebKitURISchemeRequest* request;
    bool finished = false;  // read and written on the main loop only
};
using HeldRequest = std::shared_ptr<OpenRequest>;

// A request that the host let go of unanswered (a dropped page call, no longer one of the latest
// few) is closed as a failed load: WebKit holds it, and its body, until it is finished.
gboolean release_on_main_loop(gpointer data) {
    std::unique_ptr<OpenRequest> open(static_cast<OpenRequest*>(data));
    if (!open->finished) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "closed without an answer");
        webkit_uri_scheme_request_finish_error(open->request, error);
        g_error_free(error);
    }
    g_object_unref(open->request);
    return G_SOURCE_REMOVE;
}

// The last holder may let go on any thread; WebKit is touched on the main loop only.
HeldRequest hold(WebKitURISchemeRequest* request) {
    return HeldRequest(new OpenRequest{static_cast<WebKitURISchemeRequest*>(g_object_ref(request))},
                       [](OpenRequest* open) { g_idle_add(release_on_main_loop, open); });
}

void add_header(const char* name, const char* value, gpointer data) {
    auto* headers = static_cast<std::map<std::string, std::string>*>(data);
    gchar* lower = g_ascii_strdown(name, -1);
    (*headers)[lower] = value;
    g_free(lower);
}

// Everything of the request but its body, which arrives later as a stream.
SchemeRequest describe(WebKitURISchemeRequest* request) {
    SchemeRequest described;
    described.address = webkit_uri_scheme_request_get_uri(request);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    described.method = method != nullptr ? method : "GET";
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        soup_message_headers_foreach(headers, add_header, &described.headers);
    }
    if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request)) {
        described.window_label = window_label(view);
        described.page_address = page_address(view);
    }
    return described;
}

void finish(OpenRequest& open, const SchemeResponse& answer) {
    WebKitURISchemeRequest* request = open.request;
    open.finished = true;
    GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
            webkit_uri_scheme_response_set_content_type(response, value.c_str());
        }
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void hand_over(Shell& shell, const HeldRequest& request, SchemeRequest described) {
    shell.handle_request(std::move(described), [request](SchemeResponse answer) { finish(*request, answer); });
}

// A request whose body is still being read.
struct BodyRead {
    Shell* shell;
    HeldRequest request;
    SchemeRequest described;
};

void on_body_read(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
    GOutputStream* sink = G_OUTPUT_STREAM(source);
    GError* error = nullptr;
    g_output_stream_splice_finish(sink, result, &error);
    if (error != nullptr) {
        webkit_uri_scheme_request_finish_error(read->request->request, error);
        read->request->finished = true;
        g_error_free(error);
        g_object_unref(sink);
        return;
    }
    const auto* data_bytes = static_cast<const std::uint8_t*>(g_memory_output_stream_get_data(G_MEMORY_OUTPUT_STREAM(sink)));
    const gsize size = g_memory_output_stream_get_data_size(G_MEMORY_OUTPUT_STREAM(sink));
    read->described.body.assign(data_bytes, data_bytes + size);
    g_object_unref(sink);
    hand_over(*read->shell, read->request, std::move(read->described));
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    Shell& shell = *static_cast<Shell*>(data);
    SchemeRequest described = describe(request);
    // A page call without the key is dropped unanswered: its body is never read.
    GInputStream* body = is_page_call_without_key(described, shell.page_call_key())
                             ? nullptr
                             : webkit_uri_scheme_request_get_http_body(request);
    if (body == nullptr) {
        hand_over(shell, hold(request), std::move(described));
        return;
    }
    // The body (a page call's arguments or a document's text) is read without blocking the main loop.
    GOutputStream* sink = g_memory_output_stream_new_resizable();
    g_output_stream_splice_async(
        sink, body,
        static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE | G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
        G_PRIORITY_DEFAULT, nullptr, on_body_read, new BodyRead{&shell, hold(request), std::move(described)});
    g_object_unref(body);
}

}  // namespace

void register_own_scheme(WebKitWebContext* context, Shell& shell) {
    const std::string scheme(kOwnScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, &shell, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace quillmere::gtk
