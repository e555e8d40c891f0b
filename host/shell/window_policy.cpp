/*
 * Implements the shared window rules: the first page address, a further window's missing size,
 * admitting only the print window, counting the windows that keep the program alive, and gating a
 * view's first navigation.
 */
#include "shell/window_policy.h"

#include "shell/own_origin.h"

namespace quillmere {

std::string page_to_load(const WindowDefinition& definition) {
    const std::string& url = definition.url;
    // Adds a slash only when the url lacks one, so "index.html" and "/index.html" give the same
    // address.
    return std::string(kOwnOrigin) + (url.starts_with("/") ? "" : "/") + url;
}

WindowSize further_window_size(WindowSize asked) {
    return {asked.width > 0 ? asked.width : kFurtherWindowDefaultSize.width,
            asked.height > 0 ? asked.height : kFurtherWindowDefaultSize.height};
}

bool allow_new_window(const NewWindowRequest& request) {
    const bool blank_page = request.address.empty() || request.address == "about:blank";
    return blank_page && request.by_script && request.window_label == kMainWindowLabel &&
           is_own_origin_address(request.page_address);
}

void OpenWindows::opened(std::string_view label) {
    if (label != kPrintWindowLabel) ++count_;
}

bool OpenWindows::closed(std::string_view label) {
    // The print window is never counted, and a close at zero answers false instead of going
    // negative.
    if (label == kPrintWindowLabel || count_ == 0) return false;
    return --count_ == 0;
}

NavigationDecision TopDocumentNavigations::decide(std::string_view reported_address, std::string_view address,
                                                  bool form_submission) {
    // Until a navigation is allowed, the reported address is replaced by an empty one.
    const NavigationDecision decision = decide_navigation(
        {.shown_address = page_requested_ ? reported_address : "", .address = address, .form_submission = form_submission});
    if (decision == NavigationDecision::Allow) page_requested_ = true;
    return decision;
}

}  // namespace quillmere
