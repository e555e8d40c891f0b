/*
 * Tests the window policy: which new-window requests pass, how a further window's size is
 * completed, when closing windows ends the program, how a view's first navigation is gated, and
 * how a definition's url becomes its page address.
 */
#include "shell/window_policy.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/own_origin.h"

namespace quillmere {
namespace {

// The address page_to_load gives for "index.html", used as the page every request shows.
const std::string page = std::string(kOwnOrigin) + "/index.html";

TEST(NewWindows, OnlyThePageScriptsBlankWindowOpens) {
    struct Row {
        const char* what;
        NewWindowRequest request;
        bool allowed;
    };
    // Each row changes one condition of an allowed case: the address, by_script, the requesting
    // window's label, or the address its page shows.
    const Row kRows[] = {
        {"the print window: window.open('', '_blank', ...)", {"main", page, "", true}, true},
        {"window.open('about:blank')", {"main", page, "about:blank", true}, true},
        {"a link to about:blank with target _blank", {"main", page, "about:blank", false}, false},
        {"a link with a named target and no address", {"main", page, "", false}, false},
        {"window.open of the own origin", {"main", page, page, true}, false},
        {"window.open of a web page", {"main", page, "https://example.com/", true}, false},
        {"a page of another origin", {"main", "https://example.com/", "", true}, false},
        {"the print window itself", {std::string(kPrintWindowLabel), page, "", true}, false},
    };
    for (const Row& row : kRows) EXPECT_EQ(allow_new_window(row.request), row.allowed) << row.what;
}

TEST(NewWindows, TakeTheRequestedSizeOrTheDefaultForWhatIsMissing) {
    EXPECT_EQ(further_window_size({900, 700}), (WindowSize{900, 700}));
    EXPECT_EQ(further_window_size({0, 0}), kFurtherWindowDefaultSize);
    // Each zero dimension takes the default on its own, keeping the other one asked for.
    EXPECT_EQ(further_window_size({900, 0}), (WindowSize{900, kFurtherWindowDefaultSize.height}));
}

TEST(OpenWindows, TheLastDefinedWindowEndsTheProgramWhileAPrintWindowIsOpen) {
    OpenWindows windows;
    windows.opened(kMainWindowLabel);
    windows.opened("second");
    windows.opened(kPrintWindowLabel);
    // Three windows opened, but only two are counted because the print window is left out.
    EXPECT_EQ(windows.count(), 2);
    EXPECT_FALSE(windows.closed("second"));
    EXPECT_FALSE(windows.closed(kPrintWindowLabel)) << "a print window keeps nothing running";
    EXPECT_TRUE(windows.closed(kMainWindowLabel));
    EXPECT_FALSE(windows.closed(kMainWindowLabel)) << "no window is left to close";
}

TEST(TopDocumentNavigations, TheFirstAllowedNavigationIsTheHostsOwnLoad) {
    TopDocumentNavigations navigations;
    // Before its page the view may report the address it is about to load, or its blank start.
    EXPECT_EQ(navigations.decide("about:blank", "https://example.com/", false), NavigationDecision::Refuse);
    EXPECT_EQ(navigations.decide(page, page, false), NavigationDecision::Allow) << "a refusal is not the first load";
    // Once the page is requested, the reported address is no longer blanked, so the same address
    // again is treated as a reload.
    EXPECT_EQ(navigations.decide(page, page, false), NavigationDecision::Refuse) << "a reload";
    EXPECT_EQ(navigations.decide(page, page + "#outline", false), NavigationDecision::Allow);
    EXPECT_EQ(navigations.decide(page, page + "#outline", true), NavigationDecision::Refuse) << "a form to a fragment";
}

TEST(PageToLoad, IsTheDefinitionsPageInTheOwnOrigin) {
    WindowDefinition definition;
    definition.url = "index.html";
    EXPECT_EQ(page_to_load(definition), page);
    definition.url = "/index.html";
    // A leading slash is kept, not doubled.
    EXPECT_EQ(page_to_load(definition), page);
}

}  // namespace
}  // namespace quillmere
