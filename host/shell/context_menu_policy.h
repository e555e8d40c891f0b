// Which items of a web view's own context menu (right click) stay. The menu keeps what edits, copies
// and spells; every item that would open, reload, navigate, download, save, print, share or inspect
// goes, so the menu offers no way out of the editor page. Both shells translate their platform's item
// kinds into `ContextMenuItem` and remove what this decides to drop.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace quillmere {

// The kinds of item the web views put into their menus, in this program's words.
enum class ContextMenuItem {
    // Editing and copying.
    Cut,
    Copy,
    Paste,
    PasteAsPlainText,
    Delete,
    SelectAll,
    Undo,
    Redo,
    CopyLinkAddress,
    CopyImage,
    CopyImageAddress,
    CopyMediaAddress,
    // Spelling, input and text style.
    SpellingGuess,
    NoSpellingGuesses,
    IgnoreSpelling,
    LearnSpelling,
    IgnoreGrammar,
    SpellingOptions,
    InputMethods,
    UnicodeControl,
    InsertEmoji,
    TextStyle,
    WritingDirection,
    // Playing media in place.
    MediaPlayback,
    // Leaving the page or taking something out of it.
    OpenLink,
    OpenLinkInNewWindow,
    DownloadLink,
    OpenImageInNewWindow,
    DownloadImage,
    OpenFrameInNewWindow,
    OpenMediaInNewWindow,
    DownloadMedia,
    Back,
    Forward,
    Stop,
    Reload,
    SavePage,
    PrintPage,
    Share,
    SearchWeb,
    Inspect,
    // A line between groups.
    Separator,
    // Anything else, such as an item a newer web view adds: dropped, since nothing says it stays.
    Other,
};

enum class ContextMenuDecision { Keep, Drop };

ContextMenuDecision decide_context_menu_item(ContextMenuItem item);

// The positions in `menu` of the items that stay, in order: every kept item, and a separator only
// where it stands between two kept items (never first, last or next to another).
std::vector<std::size_t> kept_context_menu_items(std::span<const ContextMenuItem> menu);

}  // namespace quillmere
