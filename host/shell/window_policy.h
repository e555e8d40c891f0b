// What both shells decide about their windows, so that a shell only translates its platform's events:
// the windows' labels, which windows keep the program running, the page a window loads, the size of a
// further window, which requests for a further window go, and how a view's first navigation counts.
#pragma once

#include <string>
#include <string_view>

#include "application_context.h"
#include "shell/navigation_policy.h"

namespace quillmere {

// The window of the definition whose page holds the host bridge; it owns the dialogs.
inline constexpr std::string_view kMainWindowLabel = "main";
// The label of the print window: no grant names it, so its page calls are refused.
inline constexpr std::string_view kPrintWindowLabel = "print";

// The address a window of the definition loads first: its page in the own origin.
std::string page_to_load(const WindowDefinition& definition);

struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The inner size of a further window whose page named none (or a dimension of 0).
inline constexpr WindowSize kFurtherWindowDefaultSize{800, 600};

// The inner size of a further window for the size its page asked for.
WindowSize further_window_size(WindowSize asked);

// A request of a page for a further window (`window.open`, a link or form with a target).
struct NewWindowRequest {
    std::string window_label;  // the window whose page asks
    std::string page_address;  // the address that page shows
    std::string address;       // the address asked for; empty for a blank page
    // A script of the page asks (`window.open`), not a link or a form with a target, whatever its
    // address and target: documents' links never open a window.
    bool by_script = false;
};

// Only the print window: a blank page asked for by a script of the window `main` while it shows the
// own origin.
bool allow_new_window(const NewWindowRequest& request);

// The windows made from definitions: the program ends when the last one closes, whatever further
// windows (print windows) are still open.
class OpenWindows {
public:
    void opened(std::string_view label);
    // Answers whether it was the last window that keeps the program running.
    bool closed(std::string_view label);
    int count() const { return count_; }

private:
    int count_ = 0;
};

// The navigations of one view's top-level document. Until the first one is allowed (the host's own
// load of its page) the view shows nothing, whatever address it reports as its own meanwhile.
class TopDocumentNavigations {
public:
    // `reported_address` is what the view reports as its address now; `form_submission` whether the
    // navigation submits a form.
    NavigationDecision decide(std::string_view reported_address, std::string_view address, bool form_submission);

private:
    bool page_requested_ = false;
};

}  // namespace quillmere
