#include "win32/close_request.h"

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/close_request.h"
#include "shell/shell.h"
#include "win32/com.h"
#include "win32/wide_text.h"

namespace quillmere::win32 {

namespace {

constexpr UINT kPageAnsweredMessage = WM_APP + 41;  // lParam: the question, a new std::optional<std::string>
constexpr UINT kDecidedMessage = WM_APP + 42;       // wParam: whether to close
constexpr UINT_PTR kAnswerTimer = 0x5141;

// The script's value as JSON: a text is the question; anything else (null, a failure) is none.
std::optional<std::string> question_of(HRESULT error, LPCWSTR result) {
    if (FAILED(error) || result == nullptr) return std::nullopt;
    const auto value = nlohmann::json::parse(to_utf8(result), nullptr, false);
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

}  // namespace

bool CloseRequest::close_now(HWND window, webview2::ICoreWebView2* view, bool shows_own_page) {
    if (closing_) return true;
    if (asking_) return false;  // the page or the user is answering the first request
    if (view == nullptr || !shows_own_page) return true;
    const std::wstring script = to_wide(kCloseQuestionScript);
    auto done = make_handler<webview2::ICoreWebView2ExecuteScriptCompletedHandler>(
        [window](HRESULT error, LPCWSTR result) -> HRESULT {
            auto* question = new std::optional<std::string>(question_of(error, result));
            if (!PostMessageW(window, kPageAnsweredMessage, 0, reinterpret_cast<LPARAM>(question))) delete question;
            return S_OK;
        });
    if (FAILED(view->lpVtbl->ExecuteScript(view, script.c_str(), done.get()))) return true;
    asking_ = true;
    SetTimer(window, kAnswerTimer, static_cast<UINT>(kCloseAnswerWait.count()), nullptr);
    return false;
}

bool CloseRequest::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam, Shell& shell) {
    switch (message) {
        case kPageAnsweredMessage: {
            std::unique_ptr<std::optional<std::string>> question(reinterpret_cast<std::optional<std::string>*>(lparam));
            // After the wait ran out the window is already closing: a late answer changes nothing.
            if (!asking_ || closing_) return true;
            KillTimer(window, kAnswerTimer);
            shell.answer_close_request(std::move(*question), [window](bool close) {
                PostMessageW(window, kDecidedMessage, close ? 1 : 0, 0);
            });
            return true;
        }
        case WM_TIMER:
            if (wparam != kAnswerTimer) return false;
            KillTimer(window, kAnswerTimer);
            closing_ = true;
            DestroyWindow(window);
            return true;
        case kDecidedMessage:
            asking_ = false;
            if (wparam != 0) {
                closing_ = true;
                DestroyWindow(window);
            }
            return true;
        default:
            return false;
    }
}

}  // namespace quillmere::win32
