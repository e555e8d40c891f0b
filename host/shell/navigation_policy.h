// Where the top-level document of the window `main` may go. The window never leaves the editor page:
// its documents live only in that page. The host's own first load of the page goes ahead, and so does
// a move to a fragment of the page it shows; every other navigation (other addresses of any scheme,
// other paths of the own origin, a reload, a form submission of any method) is refused. The page's own
// object addresses ("blob:" of the own origin), through which it hands out its exports and downloads,
// are downloaded, never shown. Links to web, mail and telephone addresses never get here: the shell
// service's link hook hands them to the system's default handler.
#pragma once

#include <string_view>

namespace quillmere {

// One navigation of a window's top-level document, as the platform's navigation hook reports it.
struct NavigationRequest {
    // The address the window shows; empty while it has shown nothing yet (the host's first load).
    std::string_view shown_address;
    // The address the navigation leads to.
    std::string_view address;
    // The navigation submits a form (its request may carry a body even when the address only adds a
    // fragment to the page's own).
    bool form_submission = false;
};

enum class NavigationDecision {
    Allow,     // the navigation goes ahead
    Refuse,    // nothing happens; the window keeps its page
    Download,  // what the address holds is downloaded; the window keeps its page
};

NavigationDecision decide_navigation(const NavigationRequest& request);

}  // namespace quillmere
