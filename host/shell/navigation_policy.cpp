#include "shell/navigation_policy.h"

#include "shell/own_origin.h"

namespace quillmere {
namespace {

std::string_view without_fragment(std::string_view address) { return address.substr(0, address.find('#')); }

// A move within the shown document: the same address with a fragment, which scrolls and loads nothing.
bool moves_to_fragment(std::string_view shown, std::string_view address) {
    return address.find('#') != std::string_view::npos && without_fragment(address) == without_fragment(shown);
}

// An object address that the page made ("blob:quillmere://app.quillmere/<id>").
bool is_own_object_address(std::string_view address) {
    constexpr std::string_view kObject = "blob:";
    return address.starts_with(kObject) && is_own_origin_address(address.substr(kObject.size()));
}

}  // namespace

NavigationDecision decide_navigation(const NavigationRequest& request) {
    const auto allow_if = [](bool allowed) { return allowed ? NavigationDecision::Allow : NavigationDecision::Refuse; };
    if (request.shown_address.empty()) return allow_if(is_own_origin_address(request.address));
    if (request.form_submission) return NavigationDecision::Refuse;
    if (is_own_object_address(request.address)) return NavigationDecision::Download;
    return allow_if(moves_to_fragment(request.shown_address, request.address));
}

}  // namespace quillmere
