#include "win32/context_menu.h"

#include <array>
#include <vector>

#include "win32/com.h"
#include "win32/wide_text.h"

namespace quillmere::win32 {

namespace {

using namespace webview2;

// The runtime's stable, non-localised names of the items that stay.
constexpr std::array<std::string_view, 12> kKeptItems = {
    "undo", "redo", "cut", "copy", "paste", "pasteAndMatchStyle", "selectAll",
    "copyLinkLocation", "copyImage", "copyImageLocation", "emoji", "spellCheck",
};

struct Item {
    ComRef<ICoreWebView2ContextMenuItem> item;
    std::string name;
    COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND;
};

std::vector<Item> items_of(ICoreWebView2ContextMenuItemCollection* collection) {
    std::vector<Item> items;
    UINT32 count = 0;
    if (FAILED(collection->lpVtbl->get_Count(collection, &count))) return items;
    for (UINT32 index = 0; index < count; ++index) {
        Item each;
        if (FAILED(collection->lpVtbl->GetValueAtIndex(collection, index, each.item.put())) || !each.item) {
            items.push_back({});
            continue;
        }
        ICoreWebView2ContextMenuItem* item = each.item.get();
        LPWSTR name = nullptr;
        if (SUCCEEDED(item->lpVtbl->get_Name(item, &name))) each.name = take_co_task_string(name);
        item->lpVtbl->get_Kind(item, &each.kind);
        items.push_back(std::move(each));
    }
    return items;
}

bool is_separator(const Item& item) { return item.kind == COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR; }

// Trims one level of the menu; answers how many items are left.
UINT32 trim(ICoreWebView2ContextMenuItemCollection* collection) {
    std::vector<Item> items = items_of(collection);
    std::vector<bool> keep(items.size(), false);
    for (std::size_t at = 0; at < items.size(); ++at) {
        const Item& each = items[at];
        if (!each.item) continue;
        if (each.kind == COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SUBMENU) {
            ComRef<ICoreWebView2ContextMenuItemCollection> children;
            keep[at] = SUCCEEDED(each.item.get()->lpVtbl->get_Children(each.item.get(), children.put())) && children &&
                       trim(children.get()) > 0;
        } else {
            keep[at] = is_separator(each) || keeps_menu_item(each.name);
        }
    }
    // Separators only between kept items, one at a time.
    bool after_item = false;
    for (std::size_t at = 0; at < items.size(); ++at) {
        if (!keep[at]) continue;
        if (is_separator(items[at])) {
            keep[at] = after_item;
            after_item = false;
        } else {
            after_item = true;
        }
    }
    for (std::size_t at = items.size(); at-- > 0;) {
        if (keep[at] && is_separator(items[at])) keep[at] = false;  // one at the end
        if (keep[at]) break;
    }
    UINT32 left = 0;
    for (std::size_t at = items.size(); at-- > 0;) {
        if (keep[at]) ++left;
        else collection->lpVtbl->RemoveValueAtIndex(collection, static_cast<UINT32>(at));
    }
    return left;
}

}  // namespace

bool keeps_menu_item(std::string_view name) {
    for (std::string_view kept : kKeptItems) {
        if (name == kept) return true;
    }
    return false;
}

void trim_context_menu(ICoreWebView2* view) {
    ICoreWebView2_11* menus = nullptr;
    if (FAILED(view->lpVtbl->QueryInterface(view, IID_ICoreWebView2_11, reinterpret_cast<void**>(&menus))) || !menus) {
        return;
    }
    // ICoreWebView2_11 begins with ICoreWebView2: its reference is released as one.
    const ComRef<ICoreWebView2> held(reinterpret_cast<ICoreWebView2*>(menus));
    auto handler = make_handler<ICoreWebView2ContextMenuRequestedEventHandler>(
        [](ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs* args) -> HRESULT {
            ComRef<ICoreWebView2ContextMenuItemCollection> items;
            if (SUCCEEDED(args->lpVtbl->get_MenuItems(args, items.put())) && items) trim(items.get());
            return S_OK;
        });
    EventRegistrationToken token{};
    menus->lpVtbl->add_ContextMenuRequested(menus, handler.get(), &token);
}

}  // namespace quillmere::win32
