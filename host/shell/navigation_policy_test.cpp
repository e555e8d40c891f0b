#include "shell/navigation_policy.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmere {
namespace {

constexpr std::string_view kPage = "quillmere://app.quillmere/index.html";

struct NavigationCase {
    std::string what;
    std::string shown;
    std::string address;
    bool form_submission;
    bool allowed;
};

void PrintTo(const NavigationCase& row, std::ostream* out) { *out << row.what; }

class NavigationPolicy : public testing::TestWithParam<NavigationCase> {};

TEST_P(NavigationPolicy, DecidesWhetherTheWindowGoes) {
    const NavigationCase& row = GetParam();
    EXPECT_EQ(allow_navigation({.shown_address = row.shown, .address = row.address,
                                .form_submission = row.form_submission}),
              row.allowed)
        << "shown " << row.shown << ", to " << row.address << (row.form_submission ? " (form)" : "");
}

const std::string page(kPage);

INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationPolicy,
    testing::Values(
        // The host's own first load of the page.
        NavigationCase{"first load of the page", "", page, false, true},
        NavigationCase{"first load of another own path", "", "quillmere://app.quillmere/", false, true},
        NavigationCase{"first load of another site", "", "https://example.com/", false, false},
        NavigationCase{"first load of a look-alike host", "", "quillmere://app.quillmere.example/", false, false},
        // Moves within the page.
        NavigationCase{"fragment link", page, page + "#features", false, true},
        NavigationCase{"empty fragment", page, page + "#", false, true},
        NavigationCase{"from one fragment to another", page + "#a", page + "#b", false, true},
        // Everything that would replace the page.
        NavigationCase{"reload", page, page, false, false},
        NavigationCase{"back from a fragment to the bare page", page + "#a", page, false, false},
        NavigationCase{"another own path", page, "quillmere://app.quillmere/notes", false, false},
        NavigationCase{"another own path with a fragment", page, "quillmere://app.quillmere/notes#x", false, false},
        NavigationCase{"a query on the page", page, page + "?q=1", false, false},
        NavigationCase{"a query and fragment on the page", page, page + "?q=1#x", false, false},
        NavigationCase{"the page-call address", page, "quillmere://app.quillmere/ipc/plugin%3Afs%7Cread_text_file",
                       false, false},
        NavigationCase{"web address", page, "https://example.com/", false, false},
        NavigationCase{"plain web address", page, "http://example.com/#x", false, false},
        NavigationCase{"mail address", page, "mailto:ann@example.com", false, false},
        NavigationCase{"data address", page, "data:text/html,<p>hi</p>", false, false},
        NavigationCase{"data address naming the page as fragment", page,
                       "data:text/html,x#quillmere://app.quillmere/index.html", false, false},
        NavigationCase{"blob address", page, "blob:quillmere://app.quillmere/1234", false, false},
        NavigationCase{"file address", page, "file:///etc/passwd", false, false},
        NavigationCase{"blank page", page, "about:blank", false, false},
        NavigationCase{"empty address", page, "", false, false},
        // Forms never submit, not even to the page's own address and a fragment (a POST loads anew).
        NavigationCase{"form to a fragment of the page", page, page + "#sent", true, false},
        NavigationCase{"form to the page-call address", page,
                       "quillmere://app.quillmere/ipc/plugin%3Afs%7Cwrite_text_file", true, false},
        NavigationCase{"form to another site", page, "https://example.com/?q=1", true, false}),
    [](const testing::TestParamInfo<NavigationCase>& info) { return "case_" + std::to_string(info.index); });

}  // namespace
}  // namespace quillmere
