/*
 * Tests the context menu policy in two parameterised suites. One checks the decision for each
 * enumerator. The other checks, on whole menus, which positions stay and how separators are
 * trimmed at the start, doubled or left at the end. PrintTo overloads give each parameter row its
 * readable name in test output.
 */
#include "shell/context_menu_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere {
namespace {

using enum ContextMenuItem;
// Short local names let the case tables below read as item and decision pairs.
constexpr ContextMenuDecision Keep = ContextMenuDecision::Keep;
constexpr ContextMenuDecision Drop = ContextMenuDecision::Drop;

struct ItemCase {
    std::string what;
    ContextMenuItem item;
    ContextMenuDecision decision;
};

// gtest calls this to print a row, so a failing case shows its description instead of raw bytes.
void PrintTo(const ItemCase& row, std::ostream* out) { *out << row.what; }

class ContextMenuItems : public testing::TestWithParam<ItemCase> {};

TEST_P(ContextMenuItems, KeepsEditingAndCopyingDropsLeaving) {
    const ItemCase& row = GetParam();
    EXPECT_EQ(decide_context_menu_item(row.item), row.decision) << row.what;
}

// One row per enumerator, including Separator, which is kept as an item, and Other, which is
// dropped. A new enumerator is not covered until a row is added here.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContextMenuItems,
    testing::Values(
        ItemCase{"Cut", Cut, Keep}, ItemCase{"Copy", Copy, Keep}, ItemCase{"Paste", Paste, Keep},
        ItemCase{"Paste as plain text", PasteAsPlainText, Keep}, ItemCase{"Delete", Delete, Keep},
        ItemCase{"Select All", SelectAll, Keep}, ItemCase{"Undo", Undo, Keep}, ItemCase{"Redo", Redo, Keep},
        ItemCase{"Copy Link Location", CopyLinkAddress, Keep}, ItemCase{"Copy Image", CopyImage, Keep},
        ItemCase{"Copy Image Address", CopyImageAddress, Keep},
        ItemCase{"Copy Video or Audio Link", CopyMediaAddress, Keep},
        ItemCase{"a spelling guess", SpellingGuess, Keep}, ItemCase{"No Guesses Found", NoSpellingGuesses, Keep},
        ItemCase{"Ignore Spelling", IgnoreSpelling, Keep}, ItemCase{"Learn Spelling", LearnSpelling, Keep},
        ItemCase{"Ignore Grammar", IgnoreGrammar, Keep}, ItemCase{"spelling options", SpellingOptions, Keep},
        ItemCase{"Input Methods", InputMethods, Keep}, ItemCase{"Unicode control characters", UnicodeControl, Keep},
        ItemCase{"Emoji", InsertEmoji, Keep}, ItemCase{"font and style", TextStyle, Keep},
        ItemCase{"writing direction", WritingDirection, Keep}, ItemCase{"play, pause, mute", MediaPlayback, Keep},
        ItemCase{"a separator", Separator, Keep},
        ItemCase{"Open Link", OpenLink, Drop}, ItemCase{"Open Link in New Window", OpenLinkInNewWindow, Drop},
        ItemCase{"Download Linked File", DownloadLink, Drop},
        ItemCase{"Open Image in New Window", OpenImageInNewWindow, Drop},
        ItemCase{"Download Image", DownloadImage, Drop},
        ItemCase{"Open Frame in New Window", OpenFrameInNewWindow, Drop},
        ItemCase{"Open Video or Audio in New Window", OpenMediaInNewWindow, Drop},
        ItemCase{"Download Video or Audio", DownloadMedia, Drop}, ItemCase{"Back", Back, Drop},
        ItemCase{"Forward", Forward, Drop}, ItemCase{"Stop", Stop, Drop}, ItemCase{"Reload", Reload, Drop},
        ItemCase{"Save page as", SavePage, Drop}, ItemCase{"Print page", PrintPage, Drop},
        ItemCase{"Share", Share, Drop}, ItemCase{"Search the web", SearchWeb, Drop},
        ItemCase{"Inspect Element", Inspect, Drop}, ItemCase{"an item of unknown kind", Other, Drop}));

// `kept` lists indices into `menu`, in ascending order.
struct MenuCase {
    std::string what;
    std::vector<ContextMenuItem> menu;
    std::vector<std::size_t> kept;
};

void PrintTo(const MenuCase& row, std::ostream* out) { *out << row.what; }

class ContextMenus : public testing::TestWithParam<MenuCase> {};

TEST_P(ContextMenus, KeepsItemsInOrderAndSeparatorsOnlyBetweenThem) {
    const MenuCase& row = GetParam();
    EXPECT_EQ(kept_context_menu_items(row.menu), row.kept) << row.what;
}

// The image link case: OpenLink is dropped, CopyLinkAddress at 1 is kept, and the separator at 2
// is held. The open and download items at 3 and 4 are dropped, and CopyImage at 5 confirms the
// separator, giving {1, 2, 5, 6}. In the preview link case, the separator at 4 is held but only
// leaving items follow, so it is popped and {3} remains. The background case keeps nothing, so its
// separator never enters.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContextMenus,
    testing::Values(
        MenuCase{"an empty menu", {}, {}},
        MenuCase{"a link in the preview",
                 {OpenLink, OpenLinkInNewWindow, DownloadLink, CopyLinkAddress, Separator, Back, Forward, Reload},
                 {3}},
        MenuCase{"an image link",
                 {OpenLink, CopyLinkAddress, Separator, OpenImageInNewWindow, DownloadImage, CopyImage,
                  CopyImageAddress},
                 {1, 2, 5, 6}},
        MenuCase{"the text area with a misspelt word",
                 {SpellingGuess, SpellingGuess, Separator, IgnoreSpelling, LearnSpelling, Separator, Cut, Copy,
                  Paste, Delete, Separator, SelectAll, Separator, InputMethods, UnicodeControl},
                 {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        MenuCase{"the page background, where only leaving items were",
                 {Back, Forward, Stop, Reload, Separator, Inspect}, {}},
        MenuCase{"separators left first, doubled and last",
                 {Separator, Reload, Separator, Copy, Separator, Inspect, Separator, SelectAll, Separator, Reload},
                 {3, 4, 7}}));

}  // namespace
}  // namespace quillmere
