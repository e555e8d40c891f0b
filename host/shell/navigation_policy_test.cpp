/*
 * Checks decide_navigation against a table of rows. Each row gives a description, the shown
 * address, the target, whether it is a form submission and the expected decision. One
 * parameterized test runs every row. The rows are built from kOwnOrigin, so the same table holds
 * for the origin of each platform. They cover the first load, moves within the page, everything
 * that would replace the page, own and foreign object addresses, and form submissions.
 */
#include "shell/navigation_policy.h"
#include "shell/own_origin.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmere {
namespace {

// Aliases for the decision column of the rows below.
constexpr NavigationDecision Allow = NavigationDecision::Allow;
constexpr NavigationDecision Refuse = NavigationDecision::Refuse;
constexpr NavigationDecision Download = NavigationDecision::Download;

// One row of the table: `what` names the case in failure output, an empty `shown` stands for the
// host's first load, and `decision` is what decide_navigation must answer.
struct NavigationCase {
    std::string what;
    std::string shown;
    std::string address;
    bool form_submission;
    NavigationDecision decision;
};

// Lets gtest print a failing row by its description rather than as raw bytes.
void PrintTo(const NavigationCase& row, std::ostream* out) { *out << row.what; }

class NavigationPolicy : public testing::TestWithParam<NavigationCase> {};

// The row's strings outlive the call, so the string_view fields of the request stay valid. The
// streamed message shows both addresses and marks a form.
TEST_P(NavigationPolicy, DecidesWhetherTheWindowGoes) {
    const NavigationCase& row = GetParam();
    EXPECT_EQ(decide_navigation({.shown_address = row.shown, .address = row.address,
                                 .form_submission = row.form_submission}),
              row.decision)
        << "shown " << row.shown << ", to " << row.address << (row.form_submission ? " (form)" : "");
}

// Built from the platform's own origin, so on Linux the rows use the quillmere scheme and on
// Windows the localhost host name.
const std::string origin(kOwnOrigin);
// The page every in-page row starts from. The data row naming it after '#' is refused because the
// part before '#' is not this page.
const std::string page = origin + "/index.html";

// Rows are named by index (case_0, case_1, ...) because their descriptions hold spaces, which
// gtest test names do not allow. In the look-alike host rows the address starts with kOwnOrigin,
// but the next character is '.', so is_own_origin_address refuses it.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationPolicy,
    testing::Values(
        // The host's own first load of the page.
        NavigationCase{"first load of the page", "", page, false, Allow},
        NavigationCase{"first load of another own path", "", origin + "/", false, Allow},
        NavigationCase{"first load of another site", "", "https://example.com/", false, Refuse},
        NavigationCase{"first load of a look-alike host", "", origin + ".example/", false, Refuse},
        // Moves within the page.
        NavigationCase{"fragment link", page, page + "#features", false, Allow},
        NavigationCase{"empty fragment", page, page + "#", false, Allow},
        NavigationCase{"from one fragment to another", page + "#a", page + "#b", false, Allow},
        // Everything that would replace the page.
        NavigationCase{"reload", page, page, false, Refuse},
        NavigationCase{"back from a fragment to the bare page", page + "#a", page, false, Refuse},
        NavigationCase{"another own path", page, origin + "/notes", false, Refuse},
        NavigationCase{"another own path with a fragment", page, origin + "/notes#x", false, Refuse},
        NavigationCase{"a query on the page", page, page + "?q=1", false, Refuse},
        NavigationCase{"a query and fragment on the page", page, page + "?q=1#x", false, Refuse},
        NavigationCase{"the page-call address", page, origin + "/ipc/plugin%3Afs%7Cread_text_file",
                       false, Refuse},
        NavigationCase{"web address", page, "https://example.com/", false, Refuse},
        NavigationCase{"plain web address", page, "http://example.com/#x", false, Refuse},
        NavigationCase{"mail address", page, "mailto:ann@example.com", false, Refuse},
        NavigationCase{"data address", page, "data:text/html,<p>hi</p>", false, Refuse},
        NavigationCase{"data address naming the page as fragment", page,
                       "data:text/html,x#" + origin + "/index.html", false, Refuse},
        // The page's own object addresses carry its exports: downloaded, never shown.
        NavigationCase{"own object address", page, "blob:" + origin + "/1234", false, Download},
        NavigationCase{"object address of another origin", page, "blob:https://example.com/1234", false, Refuse},
        NavigationCase{"object address of a look-alike host", page, "blob:" + origin + ".example/1", false,
                       Refuse},
        NavigationCase{"form to an own object address", page, "blob:" + origin + "/1234", true, Refuse},
        NavigationCase{"file address", page, "file:///etc/passwd", false, Refuse},
        NavigationCase{"blank page", page, "about:blank", false, Refuse},
        NavigationCase{"empty address", page, "", false, Refuse},
        // Forms never submit, not even to the page's own address and a fragment (a POST loads anew).
        NavigationCase{"form to a fragment of the page", page, page + "#sent", true, Refuse},
        NavigationCase{"form to the page-call address", page,
                       origin + "/ipc/plugin%3Afs%7Cwrite_text_file", true, Refuse},
        NavigationCase{"form to another site", page, "https://example.com/?q=1", true, Refuse}),
    [](const testing::TestParamInfo<NavigationCase>& info) { return "case_" + std::to_string(info.index); });

}  // namespace
}  // namespace quillmere
