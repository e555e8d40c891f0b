/*
 * Trims the web view's context menu to what the shell's policy keeps, each time WebKit is about to
 * show it. Every item is mapped to a ContextMenuItem kind by its stock action, the shell is asked
 * which positions survive, the others are removed, and kept items with submenus are trimmed the
 * same way. The Shell is stored as a raw pointer in the signal data, so it has to outlive the
 * view's connection.
 */
#include "gtk/context_menu.h"

#include <vector>

#include "shell/shell.h"

namespace quillmere::gtk {

namespace {

// Separators are tested first, since they carry no useful stock action. Several WebKit actions
// fold into one kind (video and audio links both give CopyMediaAddress), and any action not listed
// here becomes Other.
ContextMenuItem item_kind(WebKitContextMenuItem* item) {
    using enum ContextMenuItem;
    if (webkit_context_menu_item_is_separator(item)) return Separator;
    switch (webkit_context_menu_item_get_stock_action(item)) {
        case WEBKIT_CONTEXT_MENU_ACTION_CUT: return Cut;
        case WEBKIT_CONTEXT_MENU_ACTION_COPY: return Copy;
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE: return Paste;
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT: return PasteAsPlainText;
        case WEBKIT_CONTEXT_MENU_ACTION_DELETE: return Delete;
        case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: return SelectAll;
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD: return CopyLinkAddress;
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD: return CopyImage;
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD: return CopyImageAddress;
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD:
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD: return CopyMediaAddress;
        case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS: return SpellingGuess;
        case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND: return NoSpellingGuesses;
        case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING: return IgnoreSpelling;
        case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING: return LearnSpelling;
        case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR: return IgnoreGrammar;
        case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS: return InputMethods;
        case WEBKIT_CONTEXT_MENU_ACTION_UNICODE: return UnicodeControl;
        case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI: return InsertEmoji;
        case WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU:
        case WEBKIT_CONTEXT_MENU_ACTION_BOLD:
        case WEBKIT_CONTEXT_MENU_ACTION_ITALIC:
        case WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE:
        case WEBKIT_CONTEXT_MENU_ACTION_OUTLINE: return TextStyle;
        case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS:
        case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP:
        case WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN:
        case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY:
        case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE:
        case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE: return MediaPlayback;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK: return OpenLink;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW: return OpenLinkInNewWindow;
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK: return DownloadLink;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW: return OpenImageInNewWindow;
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK: return DownloadImage;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW: return OpenFrameInNewWindow;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW: return OpenMediaInNewWindow;
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK: return DownloadMedia;
        case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK: return Back;
        case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD: return Forward;
        case WEBKIT_CONTEXT_MENU_ACTION_STOP: return Stop;
        case WEBKIT_CONTEXT_MENU_ACTION_RELOAD: return Reload;
        case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT: return Inspect;
        default: return Other;
    }
}

// Removes from `menu`, and from the submenus of the items that stay, what the policy drops. Returns
// whether anything is left.
bool limit_menu(WebKitContextMenu* menu, const Shell& shell) {
    // Items and their kinds are copied out before anything is removed, so removing items does not
    // disturb the list being walked.
    std::vector<WebKitContextMenuItem*> items;
    std::vector<ContextMenuItem> kinds;
    for (GList* at = webkit_context_menu_get_items(menu); at != nullptr; at = at->next) {
        items.push_back(WEBKIT_CONTEXT_MENU_ITEM(at->data));
        kinds.push_back(item_kind(items.back()));
    }
    // Nothing survives by default: only positions the shell returns, which index into `kinds`, are
    // kept.
    std::vector<bool> keep(items.size(), false);
    for (std::size_t at : shell.kept_context_menu_items(kinds)) keep[at] = true;
    for (std::size_t at = 0; at < items.size(); ++at) {
        WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(items[at]);
        // A kept item's submenu is trimmed first; if the submenu ends up empty, the item goes too.
        // For example, a kept item whose submenu holds only dropped entries is itself removed.
        if (keep[at] && submenu != nullptr && !limit_menu(submenu, shell)) keep[at] = false;
        if (!keep[at]) webkit_context_menu_remove(menu, items[at]);
    }
    // Counted after the removals, so the caller learns whether an empty menu would be shown.
    return webkit_context_menu_get_n_items(menu) > 0;
}

// Shows what is left, or no menu at all when nothing is.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer data) {
    // Returning TRUE stops WebKit from showing any menu; FALSE lets it show the trimmed one.
    return limit_menu(menu, *static_cast<const Shell*>(data)) ? FALSE : TRUE;
}

}  // namespace

void limit_context_menu(WebKitWebView* view, Shell& shell) {
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), &shell);
}

}  // namespace quillmere::gtk
