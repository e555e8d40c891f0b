#include "shell/navigation_policy.h"

#include "shell/own_origin.h"

namespace quillmere {
namespace {

std::string_view without_fragment(std::string_view address) { return address.substr(0, address.find('#')); }

// A move within the shown document: the same address with a fragment, which scrolls and loads nothing.
bool moves_to_fragment(std::string_view shown, std::string_view address) {
    return address.find('#') != std::string_view::npos && without_fragment(address) == without_fragment(shown);
}

}  // namespace

bool allow_navigation(const NavigationRequest& request) {
    if (request.shown_address.empty()) return is_own_origin_address(request.address);
    return !request.form_submission && moves_to_fragment(request.shown_address, request.address);
}

}  // namespace quillmere
