/*
 * Trims the web view's context menus. On each request the handler walks the menu, maps each
 * entry's runtime name to a ContextMenuItem, asks kept_context_menu_items which indices stay and
 * removes the rest. Submenus are trimmed first and count as their named item only while something
 * remains in them.
 */
#include "win32/context_menu.h"

#include <array>
#include <utility>
#include <vector>

#include "shell/context_menu_policy.h"
#include "win32/com.h"
#include "win32/wide_text.h"

namespace quillmere::win32 {

namespace {

using namespace webview2;

// The runtime's stable, non-localised names of the items that may stay, in this program's words; any
// other name is `ContextMenuItem::Other`, which goes.
constexpr std::array<std::pair<std::string_view, ContextMenuItem>, 12> kItemNames = {{
    {"undo", ContextMenuItem::Undo},
    {"redo", ContextMenuItem::Redo},
    {"cut", ContextMenuItem::Cut},
    {"copy", ContextMenuItem::Copy},
    {"paste", ContextMenuItem::Paste},
    {"pasteAndMatchStyle", ContextMenuItem::PasteAsPlainText},
    {"selectAll", ContextMenuItem::SelectAll},
    {"copyLinkLocation", ContextMenuItem::CopyLinkAddress},
    {"copyImage", ContextMenuItem::CopyImage},
    {"copyImageLocation", ContextMenuItem::CopyImageAddress},
    {"emoji", ContextMenuItem::InsertEmoji},
    {"spellCheck", ContextMenuItem::SpellingOptions},
}};

// A linear search over the twelve names; an unknown or empty name gives Other.
ContextMenuItem item_of_name(std::string_view name) {
    for (const auto& [known, item] : kItemNames) {
        if (name == known) return item;
    }
    return ContextMenuItem::Other;
}

struct Item {
    ComRef<ICoreWebView2ContextMenuItem> item;
    std::string name;
    COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND;
};

// Each index of the collection gets exactly one entry, even when reading it fails, so positions
// here match positions in the collection for the later removals.
std::vector<Item> items_of(ICoreWebView2ContextMenuItemCollection* collection) {
    std::vector<Item> items;
    UINT32 count = 0;
    if (FAILED(collection->lpVtbl->get_Count(collection, &count))) return items;
    for (UINT32 index = 0; index < count; ++index) {
        Item each;
        // An entry that cannot be read stays an empty Item, which trim classes as Other.
        if (FAILED(collection->lpVtbl->GetValueAtIndex(collection, index, each.item.put())) || !each.item) {
            items.push_back({});
            continue;
        }
        ICoreWebView2ContextMenuItem* item = each.item.get();
        LPWSTR name = nullptr;
        if (SUCCEEDED(item->lpVtbl->get_Name(item, &name))) each.name = take_co_task_string(name);
        // If get_Kind fails, the kind stays command, so the entry is judged by its name.
        item->lpVtbl->get_Kind(item, &each.kind);
        items.push_back(std::move(each));
    }
    return items;
}

// Trims one level of the menu; answers how many items are left. A submenu counts as its name says
// only while something is left in it.
UINT32 trim(ICoreWebView2ContextMenuItemCollection* collection) {
    const std::vector<Item> items = items_of(collection);
    std::vector<ContextMenuItem> kinds;
    for (const Item& each : items) {
        ContextMenuItem kind = ContextMenuItem::Other;
        if (each.kind == COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR) {
            kind = ContextMenuItem::Separator;
        } else if (each.kind == COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SUBMENU) {
            // A submenu whose children cannot be read, or end up empty after trimming, stays
            // Other.
            ComRef<ICoreWebView2ContextMenuItemCollection> children;
            const bool filled = SUCCEEDED(each.item.get()->lpVtbl->get_Children(each.item.get(), children.put())) &&
                                children && trim(children.get()) > 0;
            if (filled) kind = item_of_name(each.name);
        } else if (each.item) {
            kind = item_of_name(each.name);
        }
        kinds.push_back(kind);
    }
    const std::vector<std::size_t> kept = kept_context_menu_items(kinds);
    std::vector<bool> keep(items.size(), false);
    for (std::size_t at : kept) keep[at] = true;
    // Removal runs from the last index down, so each removal leaves the indices still to remove
    // unchanged. Keeping 0 and 2 of four entries removes 3 first, then 1; removing 1 first would
    // move the old 3 to 2.
    for (std::size_t at = items.size(); at-- > 0;) {
        if (!keep[at]) collection->lpVtbl->RemoveValueAtIndex(collection, static_cast<UINT32>(at));
    }
    // A parent level uses this count to decide whether the submenu stays.
    return static_cast<UINT32>(kept.size());
}

}  // namespace

void trim_context_menu(ICoreWebView2* view) {
    ICoreWebView2_11* menus = nullptr;
    // A view whose runtime lacks ICoreWebView2_11 gets no handler, so its menus are not trimmed.
    if (FAILED(view->lpVtbl->QueryInterface(view, IID_ICoreWebView2_11, reinterpret_cast<void**>(&menus))) || !menus) {
        return;
    }
    // ICoreWebView2_11 begins with ICoreWebView2: its reference is released as one.
    const ComRef<ICoreWebView2> held(reinterpret_cast<ICoreWebView2*>(menus));
    // The handler trims the menu the runtime is about to show, in place, on every request.
    auto handler = make_handler<ICoreWebView2ContextMenuRequestedEventHandler>(
        [](ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs* args) -> HRESULT {
            ComRef<ICoreWebView2ContextMenuItemCollection> items;
            if (SUCCEEDED(args->lpVtbl->get_MenuItems(args, items.put())) && items) trim(items.get());
            return S_OK;
        });
    EventRegistrationToken token{};
    // The token is not kept, so nothing here removes the handler.
    menus->lpVtbl->add_ContextMenuRequested(menus, handler.get(), &token);
}

}  // namespace quillmere::win32
