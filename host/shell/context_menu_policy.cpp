/*
 * Sorts web view context menu items into kept and dropped with one exhaustive switch.
 * kept_context_menu_items then uses those decisions to list the positions that stay, keeping a
 * separator only where a kept item both precedes and follows it.
 */
#include "shell/context_menu_policy.h"

namespace quillmere {

ContextMenuDecision decide_context_menu_item(ContextMenuItem item) {
    using enum ContextMenuItem;
    switch (item) {
        case Cut:
        case Copy:
        case Paste:
        case PasteAsPlainText:
        case Delete:
        case SelectAll:
        case Undo:
        case Redo:
        case CopyLinkAddress:
        case CopyImage:
        case CopyImageAddress:
        case CopyMediaAddress:
        case SpellingGuess:
        case NoSpellingGuesses:
        case IgnoreSpelling:
        case LearnSpelling:
        case IgnoreGrammar:
        case SpellingOptions:
        case InputMethods:
        case UnicodeControl:
        case InsertEmoji:
        case TextStyle:
        case WritingDirection:
        case MediaPlayback:
        case Separator:
            return ContextMenuDecision::Keep;
        case OpenLink:
        case OpenLinkInNewWindow:
        case DownloadLink:
        case OpenImageInNewWindow:
        case DownloadImage:
        case OpenFrameInNewWindow:
        case OpenMediaInNewWindow:
        case DownloadMedia:
        case Back:
        case Forward:
        case Stop:
        case Reload:
        case SavePage:
        case PrintPage:
        case Share:
        case SearchWeb:
        case Inspect:
        case Other:
            return ContextMenuDecision::Drop;
    }
    // Reached only for a value outside the listed enumerators; it is dropped like Other.
    return ContextMenuDecision::Drop;
}

// A kept separator is pushed provisionally and popped at the end if nothing kept follows it.
// Example: Separator, Reload, Separator, Copy, Separator, Inspect, Separator, SelectAll,
// Separator, Reload. Positions 0 and 2 come before anything kept, 4 is held and confirmed by
// SelectAll at 7, 6 is skipped while 4 waits, and 8 is popped at the end. The result is {3, 4, 7}.
std::vector<std::size_t> kept_context_menu_items(std::span<const ContextMenuItem> menu) {
    std::vector<std::size_t> kept;
    bool separator_waiting = false;
    for (std::size_t at = 0; at < menu.size(); ++at) {
        if (decide_context_menu_item(menu[at]) == ContextMenuDecision::Drop) continue;
        if (menu[at] == ContextMenuItem::Separator) {
            // Held back until a kept item follows, and only once something stands before it.
            if (!kept.empty() && !separator_waiting) {
                separator_waiting = true;
                kept.push_back(at);
            }
            continue;
        }
        separator_waiting = false;
        kept.push_back(at);
    }
    if (separator_waiting) kept.pop_back();
    return kept;
}

}  // namespace quillmere
