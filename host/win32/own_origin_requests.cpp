#include "win32/own_origin_requests.h"

#include <shlwapi.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "shell/own_origin.h"
#include "win32/web_view_window.h"
#include "win32/wide_text.h"
#include "win32/win32_shell.h"

namespace quillmere::win32 {

namespace {

using namespace webview2;

// The request headers the host reads (page calls: the key, the body's kind, a write's path and options).
constexpr std::array<std::string_view, 4> kHeadersRead = {"content-type", "quillmere-invoke-key", "path", "options"};

std::vector<std::uint8_t> read_all(IStream* stream) {
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 16384> chunk{};
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(chunk.data(), static_cast<ULONG>(chunk.size()), &read)) && read > 0) {
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + read);
    }
    return bytes;
}

SchemeRequest describe(ICoreWebView2WebResourceRequest* request, const WebViewWindow& window) {
    SchemeRequest described;
    LPWSTR text = nullptr;
    if (SUCCEEDED(request->lpVtbl->get_Uri(request, &text))) described.address = take_co_task_string(text);
    text = nullptr;
    if (SUCCEEDED(request->lpVtbl->get_Method(request, &text))) described.method = take_co_task_string(text);
    if (described.method.empty()) described.method = "GET";
    ComRef<ICoreWebView2HttpRequestHeaders> headers;
    if (SUCCEEDED(request->lpVtbl->get_Headers(request, headers.put())) && headers) {
        for (std::string_view name : kHeadersRead) {
            LPWSTR value = nullptr;
            if (SUCCEEDED(headers.get()->lpVtbl->GetHeader(headers.get(), to_wide(name).c_str(), &value)) && value) {
                described.headers[std::string(name)] = take_co_task_string(value);
            }
        }
    }
    IStream* content = nullptr;
    if (SUCCEEDED(request->lpVtbl->get_Content(request, &content)) && content != nullptr) {
        described.body = read_all(content);
        content->Release();
    }
    described.window_label = window.label();
    described.page_address = window.page_address();
    return described;
}

const wchar_t* reason_phrase(int status) {
    switch (status) {
        case 200: return L"OK";
        case 400: return L"Bad Request";
        case 500: return L"Internal Server Error";
        default: return L"";
    }
}

// "Name: value" lines joined by CRLF.
std::wstring header_lines(const SchemeResponse& answer) {
    std::wstring lines;
    for (const auto& [name, value] : answer.headers) {
        if (!lines.empty()) lines += L"\r\n";
        lines += to_wide(name) + L": " + to_wide(value);
    }
    return lines;
}

// The requests waiting for their answers. The runtime's objects stay here, on the window thread,
// while the answer is made on the task pool: what travels there is a ticket with the request's
// number. A ticket destroyed unanswered (a page call with a wrong key) lets its request go, without
// an answer, at the next request: always on the window thread.
using Ticket = std::shared_ptr<const std::uint64_t>;

struct WaitingRequest {
    ComRef<ICoreWebView2WebResourceRequestedEventArgs> args;
    ComRef<ICoreWebView2Deferral> deferral;
    std::weak_ptr<const std::uint64_t> ticket;
};

class WaitingRequests {
public:
    Ticket hold(ComRef<ICoreWebView2WebResourceRequestedEventArgs> args, ComRef<ICoreWebView2Deferral> deferral) {
        std::erase_if(waiting_, [](const auto& entry) { return entry.second.ticket.expired(); });
        auto ticket = std::make_shared<const std::uint64_t>(++last_);
        waiting_.emplace(last_, WaitingRequest{std::move(args), std::move(deferral), ticket});
        return ticket;
    }
    // The request of the ticket, which is no longer held; nothing when it is gone.
    std::optional<WaitingRequest> take(const Ticket& ticket) {
        const auto found = waiting_.find(*ticket);
        if (found == waiting_.end()) return std::nullopt;
        WaitingRequest taken = std::move(found->second);
        waiting_.erase(found);
        return taken;
    }

private:
    std::map<std::uint64_t, WaitingRequest> waiting_;
    std::uint64_t last_ = 0;
};

// Window thread only.
WaitingRequests& waiting_requests() {
    static WaitingRequests requests;
    return requests;
}

// Puts the answer into the waiting request and lets it go on. Window thread.
void finish(Win32Shell& shell, ICoreWebView2WebResourceRequestedEventArgs* args, ICoreWebView2Deferral* deferral,
            const SchemeResponse& answer) {
    IStream* content = SHCreateMemStream(answer.body.data(), static_cast<UINT>(answer.body.size()));
    ICoreWebView2Environment* environment = shell.environment();
    ComRef<ICoreWebView2WebResourceResponse> response;
    if (environment != nullptr &&
        SUCCEEDED(environment->lpVtbl->CreateWebResourceResponse(environment, content, answer.status,
                                                                 reason_phrase(answer.status),
                                                                 header_lines(answer).c_str(), response.put()))) {
        args->lpVtbl->put_Response(args, response.get());
    }
    if (content != nullptr) content->Release();
    deferral->lpVtbl->Complete(deferral);
}

}  // namespace

void serve_own_origin(Win32Shell& shell, WebViewWindow& window) {
    ICoreWebView2* view = window.view();
    const std::wstring filter = to_wide(std::string(kOwnOrigin) + "/*");
    view->lpVtbl->AddWebResourceRequestedFilter(view, filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    auto handler = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
        [&shell, &window](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
            ComRef<ICoreWebView2WebResourceRequest> request;
            ComRef<ICoreWebView2Deferral> deferral;
            if (FAILED(args->lpVtbl->get_Request(args, request.put())) || !request ||
                FAILED(args->lpVtbl->GetDeferral(args, deferral.put())) || !deferral) {
                return S_OK;  // the runtime answers it itself
            }
            Ticket ticket = waiting_requests().hold(ComRef<ICoreWebView2WebResourceRequestedEventArgs>::retain(args),
                                                    std::move(deferral));
            shell.handle_request(describe(request.get(), window), [&shell, ticket](SchemeResponse answer) {
                if (auto waiting = waiting_requests().take(ticket)) {
                    finish(shell, waiting->args.get(), waiting->deferral.get(), answer);
                }
            });
            return S_OK;
        });
    EventRegistrationToken token{};
    view->lpVtbl->add_WebResourceRequested(view, handler.get(), &token);
}

}  // namespace quillmere::win32
