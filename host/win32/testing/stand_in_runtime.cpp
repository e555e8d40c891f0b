// A stand-in for Microsoft's WebView2Loader.dll, for tests of the Win32 shell under Wine: the same two
// exports, and an environment, controllers and views that record what the shell does with them and
// play a page's requests at it. Every slot the shell does not use answers E_NOTIMPL.
//
// It keeps the real runtime's rules where a kinder double would hide a mistake of the shell:
//   - every object belongs to the window thread: an AddRef, Release or call on any other thread is
//     recorded as {"event":"wrong thread"};
//   - creations and document-script additions complete later, from a posted message; a document
//     gets the scripts whose addition had completed when its navigation started, and a child frame
//     of the page gets them too;
//   - a view handed to a new-window request drops what was registered on it before put_NewWindow
//     (handlers and filters), and a request is served only through a filter that matches it.
//
// The record is one JSON object a line, written to the file named by QUILLMERE_STAND_IN_RECORD. After
// the main view navigates, the stand-in plays its scenario (below) step by step from a timer on the
// window thread and ends the record with {"event":"played"}. Then it makes the page calls that
// QUILLMERE_STAND_IN_PAGE_CALLS lists (a JSON array of {"name", "operation", "arguments"}) one after
// the other, each once the one before is answered, recording each answer as it comes. The window is
// left to the test to close.
#include <windows.h>
#include <shlwapi.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/own_origin.h"
#include "win32/webview2.h"
#include "win32/wide_text.h"

using namespace quillmere::win32;
using namespace quillmere::win32::webview2;
using nlohmann::json;

namespace {

// ---- The record ----

void record(json line) {
    // The file is opened once, on the first record, in append mode so that later lines follow
    // earlier ones. If it cannot be opened, `file` stays null and every later record is dropped
    // without notice.
    static FILE* file = [] {
        char path[MAX_PATH] = {};
        GetEnvironmentVariableA("QUILLMERE_STAND_IN_RECORD", path, MAX_PATH);
        return std::fopen(path, "a");
    }();
    if (file == nullptr) return;
    // Each line is flushed as it is written, so a test reading the file sees every line written so
    // far, even if the process ends without closing it.
    std::fputs((line.dump() + "\n").c_str(), file);
    std::fflush(file);
}

// Copies the text and its terminator into memory from CoTaskMemAlloc, which is how a COM
// out-string is handed over; the receiver frees it with CoTaskMemFree. For example, "ab" takes
// three wchar_t, or six bytes.
LPWSTR co_task_copy(const std::wstring& text) {
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return copy;
}

// The title is read into a 256-character buffer, so it is cut at 255 characters. It is converted
// to UTF-8 and names the window in every record line.
std::string window_text(HWND window) {
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return to_utf8(title);
}

// Answers [width, height]. A client rectangle starts at 0,0, so this is simply its right and
// bottom.
json client_size(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.right - client.left, client.bottom - client.top};
}

// The least client size the window allows, from what it answers to WM_GETMINMAXINFO.
json min_client_size(HWND window) {
    // The answer is the least size of the whole window, frame included. It stays zero in any field
    // the window leaves unset.
    MINMAXINFO limits{};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    RECT frame{};
    // Adjusting an empty rectangle gives the frame's own width and height for this style, with no
    // menu. The frame size is then taken from the least window size. For example, a least track
    // size of 400×300 with a 16×39 frame gives [384, 261].
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
    return {limits.ptMinTrackSize.x - (frame.right - frame.left), limits.ptMinTrackSize.y - (frame.bottom - frame.top)};
}

// ---- The window thread ----

DWORD g_window_thread = 0;  // the thread that asked for the environment

// Records a use of a stand-in object off the window thread.
void on_window_thread(const char* object, const char* use) {
    // Zero means the environment has not been asked for yet, so no thread is known and nothing is
    // recorded before then.
    if (g_window_thread != 0 && GetCurrentThreadId() != g_window_thread) {
        record({{"event", "wrong thread"}, {"object", object}, {"use", use}});
    }
}

// A private message for `later`. Its lparam carries a heap-allocated std::function.
constexpr UINT kRunLater = WM_APP + 7;
// A message-only window, made by the first `later` on the thread that calls it. Its messages
// therefore run from that thread's message loop.
HWND g_later_window = nullptr;

LRESULT CALLBACK later_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != kRunLater) return DefWindowProcW(window, message, wparam, lparam);
    // The unique_ptr takes ownership of the task posted by `later`, so it is deleted once it has
    // run.
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
    (*task)();
    return 0;
}

// Runs `task` from a message posted to the window thread, as the runtime delivers its completions.
void later(std::function<void()> task) {
    // The window is made on first use. That first use is the environment creation, which is the
    // window thread's call, so every later task runs on the window thread.
    if (g_later_window == nullptr) {
        WNDCLASSEXW later_class{};
        later_class.cbSize = sizeof(later_class);
        later_class.lpfnWndProc = later_procedure;
        later_class.hInstance = GetModuleHandleW(nullptr);
        later_class.lpszClassName = L"QuillmereStandInLater";
        RegisterClassExW(&later_class);
        g_later_window = CreateWindowExW(0, later_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                         later_class.hInstance, nullptr);
    }
    // Posting, not calling, means a completion never runs inside the call that asked for it. The
    // shell sees it only once its message loop turns.
    PostMessageW(g_later_window, kRunLater, 0, reinterpret_cast<LPARAM>(new std::function<void()>(std::move(task))));
}

// ---- Objects: a table of slots that all answer E_NOTIMPL until set, and reference counting ----

HRESULT STDMETHODCALLTYPE not_implemented() {
    // This function is put into every slot that `fill` does not set. A call through such a slot is
    // checked for its thread like any other call.
    on_window_thread("a runtime object", "a slot it does not implement");
    return E_NOTIMPL;
}

// `Self::kName` names the object in the record; every use through `of` is checked for its thread.
template <class Self, class Interface>
struct Object {
    using Vtbl = std::remove_cvref_t<decltype(*std::declval<Interface>().lpVtbl)>;

    // `vtbl` is the first member, so the object's address can serve as the C interface pointer,
    // whose first field is `lpVtbl`. Both `as` and `of` rely on this layout.
    const Vtbl* vtbl = &table();
    // The creator holds the first reference. The count is atomic so it stays consistent even when
    // the shell uses an object from the wrong thread.
    std::atomic<ULONG> references{1};

    Interface* as() { return reinterpret_cast<Interface*>(this); }
    static Self* of(Interface* self) {
        // Every slot implementation goes through `of`, which is where the thread check for calls
        // happens.
        on_window_thread(Self::kName, "a call");
        return reinterpret_cast<Self*>(self);
    }
    static bool answers(REFIID iid) { return IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, InterfaceId<Interface>::value); }

    // IUnknown, on the slots every interface starts with.
    static HRESULT STDMETHODCALLTYPE unknown_query(void* self, REFIID iid, void** out) {
        on_window_thread(Self::kName, "QueryInterface");
        // `Self::answers` is looked up on the derived type. This lets View add IID_ICoreWebView2
        // to the identities it answers for.
        if (!Self::answers(iid)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        // The pointer handed out carries its own reference, as QueryInterface requires. The same
        // `this` serves for every identity the object answers.
        ++static_cast<Self*>(self)->references;
        *out = self;
        return S_OK;
    }
    static ULONG STDMETHODCALLTYPE unknown_add_ref(void* self) {
        on_window_thread(Self::kName, "AddRef");
        return ++static_cast<Self*>(self)->references;
    }
    static ULONG STDMETHODCALLTYPE unknown_release(void* self) {
        on_window_thread(Self::kName, "Release");
        const ULONG left = --static_cast<Self*>(self)->references;
        // The object is deleted as `Self`, so the derived destructor runs and releases the objects
        // it owns, such as headers and menu items.
        if (left == 0) delete static_cast<Self*>(self);
        return left;
    }

    static const Vtbl& table() {
        // The table is built once for each `Self` and shared by all objects of that type. It
        // treats the Vtbl as a plain array of function pointers, counted as sizeof(Vtbl) /
        // sizeof(void*).
        static const Vtbl made = [] {
            Vtbl slots;
            auto** each = reinterpret_cast<void**>(&slots);
            for (std::size_t i = 0; i < sizeof(Vtbl) / sizeof(void*); ++i) {
                each[i] = reinterpret_cast<void*>(&not_implemented);
            }
            // The first three slots of every COM table are QueryInterface, AddRef and Release, in
            // that order.
            each[0] = reinterpret_cast<void*>(&unknown_query);
            each[1] = reinterpret_cast<void*>(&unknown_add_ref);
            each[2] = reinterpret_cast<void*>(&unknown_release);
            // `fill` runs after the defaults, so any slot it sets overrides not_implemented. Its
            // captureless lambdas convert to plain function pointers.
            Self::fill(slots);
            return slots;
        }();
        return made;
    }
};

template <class Interface>
void add_ref(Interface* object) {
    if (object != nullptr) object->lpVtbl->AddRef(object);
}
template <class Interface>
void release(Interface* object) {
    if (object != nullptr) object->lpVtbl->Release(object);
}

// ---- Requests played at the shell ----

struct Deferral : Object<Deferral, ICoreWebView2Deferral> {
    static constexpr const char* kName = "deferral";
    // Set by whoever hands the deferral out. It is run by the first Complete.
    std::function<void()> completed;
    static void fill(Vtbl& slots) {
        slots.Complete = [](ICoreWebView2Deferral* self) -> HRESULT {
            // Exchanging the function for null makes a second Complete do nothing.
            if (auto done = std::exchange(of(self)->completed, nullptr)) done();
            return S_OK;
        };
    }
};

struct Headers : Object<Headers, ICoreWebView2HttpRequestHeaders> {
    static constexpr const char* kName = "request headers";
    std::map<std::string, std::string> values;  // names in lower case
    static void fill(Vtbl& slots) {
        slots.GetHeader = [](ICoreWebView2HttpRequestHeaders* self, LPCWSTR name, LPWSTR* value) -> HRESULT {
            std::string key = to_utf8(name);
            // The asked-for name is lowercased, so lookups ignore case. This only works because
            // the keys in `values` are stored lowercased, as play_page_call does. A missing header
            // answers E_INVALIDARG and leaves `*value` untouched.
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const auto found = of(self)->values.find(key);
            if (found == of(self)->values.end()) return E_INVALIDARG;
            *value = co_task_copy(to_wide(found->second));
            return S_OK;
        };
    }
};

struct Request : Object<Request, ICoreWebView2WebResourceRequest> {
    static constexpr const char* kName = "request";
    std::string uri;
    std::string method = "GET";
    // The request owns one reference to its headers, given up in its destructor. get_Headers hands
    // out further references.
    Headers* headers = new Headers;
    std::string body;
    ~Request() { release(headers->as()); }
    static void fill(Vtbl& slots) {
        slots.get_Uri = [](ICoreWebView2WebResourceRequest* self, LPWSTR* uri) -> HRESULT {
            *uri = co_task_copy(to_wide(of(self)->uri));
            return S_OK;
        };
        slots.get_Method = [](ICoreWebView2WebResourceRequest* self, LPWSTR* method) -> HRESULT {
            *method = co_task_copy(to_wide(of(self)->method));
            return S_OK;
        };
        slots.get_Content = [](ICoreWebView2WebResourceRequest* self, IStream** content) -> HRESULT {
            // An empty body gives a null stream with S_OK. Otherwise SHCreateMemStream makes a
            // stream over a copy of the body.
            const std::string& body = of(self)->body;
            *content = body.empty() ? nullptr
                                    : SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()),
                                                        static_cast<UINT>(body.size()));
            return S_OK;
        };
        slots.get_Headers = [](ICoreWebView2WebResourceRequest* self, ICoreWebView2HttpRequestHeaders** headers) -> HRESULT {
            // The reference is added before the pointer is handed out, so the caller owns one
            // reference.
            add_ref(of(self)->headers->as());
            *headers = of(self)->headers->as();
            return S_OK;
        };
    }
};

struct Response : Object<Response, ICoreWebView2WebResourceResponse> {
    static constexpr const char* kName = "response";
    int status = 0;
    std::string headers;
    std::string body;
    // No slot beyond IUnknown is set. The shell only creates and puts responses, and record_answer
    // reads their fields directly.
    static void fill(Vtbl&) {}
};

struct ResourceRequestedArgs : Object<ResourceRequestedArgs, ICoreWebView2WebResourceRequestedEventArgs> {
    static constexpr const char* kName = "resource request";
    Request* request = new Request;
    // Holds one reference once put; it is released by the next put or by the destructor.
    Response* response = nullptr;
    // Turns true only through Complete on a deferral from GetDeferral. A response put without
    // taking a deferral leaves it false.
    bool answered = false;
    ~ResourceRequestedArgs() {
        release(request->as());
        if (response != nullptr) release(response->as());
    }
    static void fill(Vtbl& slots) {
        slots.get_Request = [](ICoreWebView2WebResourceRequestedEventArgs* self,
                               ICoreWebView2WebResourceRequest** request) -> HRESULT {
            add_ref(of(self)->request->as());
            *request = of(self)->request->as();
            return S_OK;
        };
        slots.put_Response = [](ICoreWebView2WebResourceRequestedEventArgs* self,
                                ICoreWebView2WebResourceResponse* response) -> HRESULT {
            // The new response is referenced before the old one is released. Putting the same
            // response twice therefore never drops it to zero.
            add_ref(response);
            if (of(self)->response != nullptr) release(of(self)->response->as());
            of(self)->response = Response::of(response);
            return S_OK;
        };
        // Each call makes a fresh deferral whose one reference goes to the caller. The arguments
        // are kept alive by an extra reference until Complete, so they outlive the handler's
        // return.
        slots.GetDeferral = [](ICoreWebView2WebResourceRequestedEventArgs* self, ICoreWebView2Deferral** out) -> HRESULT {
            auto* deferral = new Deferral;
            ResourceRequestedArgs* args = of(self);
            add_ref(args->as());
            deferral->completed = [args] {
                args->answered = true;
                release(args->as());
            };
            *out = deferral->as();
            return S_OK;
        };
    }
};

struct Settings : Object<Settings, ICoreWebView2Settings> {
    static constexpr const char* kName = "settings";
    // The window whose title names these settings in the record.
    HWND window = nullptr;
    void set(const char* name, BOOL value) {
        record({{"event", "setting"}, {"window", window_text(window)}, {"name", name}, {"value", value != FALSE}});
    }
    static void fill(Vtbl& slots) {
        slots.put_IsZoomControlEnabled = [](ICoreWebView2Settings* self, BOOL value) -> HRESULT {
            of(self)->set("zoom control", value);
            return S_OK;
        };
        slots.put_IsScriptEnabled = [](ICoreWebView2Settings* self, BOOL value) -> HRESULT {
            of(self)->set("script", value);
            return S_OK;
        };
        slots.put_AreDevToolsEnabled = [](ICoreWebView2Settings* self, BOOL value) -> HRESULT {
            of(self)->set("dev tools", value);
            return S_OK;
        };
    }
};

struct NavigationStartingArgs : Object<NavigationStartingArgs, ICoreWebView2NavigationStartingEventArgs> {
    static constexpr const char* kName = "navigation";
    std::string uri;
    Headers* headers = new Headers;
    bool cancelled = false;
    ~NavigationStartingArgs() { release(headers->as()); }
    static void fill(Vtbl& slots) {
        slots.get_Uri = [](ICoreWebView2NavigationStartingEventArgs* self, LPWSTR* uri) -> HRESULT {
            *uri = co_task_copy(to_wide(of(self)->uri));
            return S_OK;
        };
        slots.get_RequestHeaders = [](ICoreWebView2NavigationStartingEventArgs* self,
                                      ICoreWebView2HttpRequestHeaders** headers) -> HRESULT {
            add_ref(of(self)->headers->as());
            *headers = of(self)->headers->as();
            return S_OK;
        };
        // The last value put wins. start_navigation and play_navigation read it after the handler
        // returns.
        slots.put_Cancel = [](ICoreWebView2NavigationStartingEventArgs* self, BOOL cancel) -> HRESULT {
            of(self)->cancelled = cancel != FALSE;
            return S_OK;
        };
    }
};

struct WindowFeatures : Object<WindowFeatures, ICoreWebView2WindowFeatures> {
    static constexpr const char* kName = "window features";
    UINT32 width = 0;
    UINT32 height = 0;
    static void fill(Vtbl& slots) {
        // Only the width decides: a 0×0 request, as for a plain link, reports no size.
        slots.get_HasSize = [](ICoreWebView2WindowFeatures* self, BOOL* value) -> HRESULT {
            *value = of(self)->width > 0;
            return S_OK;
        };
        slots.get_Width = [](ICoreWebView2WindowFeatures* self, UINT32* value) -> HRESULT {
            *value = of(self)->width;
            return S_OK;
        };
        slots.get_Height = [](ICoreWebView2WindowFeatures* self, UINT32* value) -> HRESULT {
            *value = of(self)->height;
            return S_OK;
        };
    }
};

struct View;

struct NewWindowArgs : Object<NewWindowArgs, ICoreWebView2NewWindowRequestedEventArgs> {
    static constexpr const char* kName = "new-window request";
    std::string uri;
    WindowFeatures* features = new WindowFeatures;
    bool handled = false;
    bool completed = true;  // until a deferral is taken
    // The view the shell put, if any. It is not counted as a reference here.
    View* new_window = nullptr;
    ~NewWindowArgs() { release(features->as()); }
    static void fill(Vtbl& slots);
};

// ---- The context menu ----

struct MenuItems;

struct MenuItem : Object<MenuItem, ICoreWebView2ContextMenuItem> {
    static constexpr const char* kName = "context menu item";
    std::string name;
    COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND;
    MenuItems* children = nullptr;  // a submenu's
    ~MenuItem();
    static void fill(Vtbl& slots);
};

struct MenuItems : Object<MenuItems, ICoreWebView2ContextMenuItemCollection> {
    static constexpr const char* kName = "context menu items";
    // The collection owns one reference to each item, given up when the item is removed or the
    // collection is destroyed.
    std::vector<MenuItem*> items;
    ~MenuItems() {
        for (MenuItem* item : items) release(item->as());
    }
    // The names left, a submenu's as {"name": [children]}.
    json names() const {
        // For example, "back" followed by a "spellCheck" submenu with two children gives ["back",
        // {"spellCheck": ["spellCheck", "other"]}].
        json left = json::array();
        for (const MenuItem* item : items) {
            left.push_back(item->children != nullptr ? json{{item->name, item->children->names()}} : json(item->name));
        }
        return left;
    }
    static void fill(Vtbl& slots) {
        slots.get_Count = [](ICoreWebView2ContextMenuItemCollection* self, UINT32* count) -> HRESULT {
            *count = static_cast<UINT32>(of(self)->items.size());
            return S_OK;
        };
        slots.GetValueAtIndex = [](ICoreWebView2ContextMenuItemCollection* self, UINT32 index,
                                   ICoreWebView2ContextMenuItem** item) -> HRESULT {
            if (index >= of(self)->items.size()) return E_INVALIDARG;
            *item = of(self)->items[index]->as();
            // The item pointer handed out carries its own reference.
            add_ref(*item);
            return S_OK;
        };
        // The collection's reference is released, then the item is erased. The items after it
        // shift down, so removing index 0 twice removes the first two items.
        slots.RemoveValueAtIndex = [](ICoreWebView2ContextMenuItemCollection* self, UINT32 index) -> HRESULT {
            std::vector<MenuItem*>& items = of(self)->items;
            if (index >= items.size()) return E_INVALIDARG;
            release(items[index]->as());
            items.erase(items.begin() + index);
            return S_OK;
        };
    }
};

MenuItem::~MenuItem() {
    // A submenu owns one reference to its children.
    if (children != nullptr) release(children->as());
}

void MenuItem::fill(Vtbl& slots) {
    slots.get_Name = [](ICoreWebView2ContextMenuItem* self, LPWSTR* name) -> HRESULT {
        *name = co_task_copy(to_wide(of(self)->name));
        return S_OK;
    };
    slots.get_Kind = [](ICoreWebView2ContextMenuItem* self, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* kind) -> HRESULT {
        *kind = of(self)->kind;
        return S_OK;
    };
    slots.get_Children = [](ICoreWebView2ContextMenuItem* self, ICoreWebView2ContextMenuItemCollection** children) -> HRESULT {
        // An item that is not a submenu answers E_NOINTERFACE and leaves `*children` untouched.
        if (of(self)->children == nullptr) return E_NOINTERFACE;
        add_ref(of(self)->children->as());
        *children = of(self)->children->as();
        return S_OK;
    };
}

struct ContextMenuArgs : Object<ContextMenuArgs, ICoreWebView2ContextMenuRequestedEventArgs> {
    static constexpr const char* kName = "context menu request";
    MenuItems* items = new MenuItems;
    ~ContextMenuArgs() { release(items->as()); }
    static void fill(Vtbl& slots) {
        slots.get_MenuItems = [](ICoreWebView2ContextMenuRequestedEventArgs* self,
                                 ICoreWebView2ContextMenuItemCollection** items) -> HRESULT {
            add_ref(of(self)->items->as());
            *items = of(self)->items->as();
            return S_OK;
        };
    }
};

// ---- Controllers and views ----

// A document of a view: its address, whether it is a child frame, and the scripts it ran at its start.
json document_of(HWND window, const std::string& address, bool frame, const std::vector<std::string>& scripts) {
    return {{"event", "document"}, {"window", window_text(window)}, {"address", address}, {"frame", frame},
            {"scripts", scripts}};
}

// The view answers as ICoreWebView2 and as ICoreWebView2_11 (for the context menu).
struct View : Object<View, ICoreWebView2_11> {
    static constexpr const char* kName = "view";
    HWND window = nullptr;
    std::string source = "about:blank";
    bool navigated = false;
    std::vector<std::string> scripts;  // added and completed, in order
    // Patterns as given to AddWebResourceRequestedFilter. A trailing "*" makes a prefix match, and
    // the context is not consulted.
    std::vector<std::string> filters;
    // One handler of each kind. `keep` replaces an earlier one rather than adding to it.
    ICoreWebView2WebResourceRequestedEventHandler* on_resource = nullptr;
    ICoreWebView2NavigationStartingEventHandler* on_navigation = nullptr;
    ICoreWebView2NewWindowRequestedEventHandler* on_new_window = nullptr;
    ICoreWebView2WindowCloseRequestedEventHandler* on_close = nullptr;
    ICoreWebView2ContextMenuRequestedEventHandler* on_context_menu = nullptr;

    // ICoreWebView2_11's table begins with ICoreWebView2's slots (`slots.core`), so the same
    // address serves as either interface.
    ICoreWebView2* core() { return reinterpret_cast<ICoreWebView2*>(this); }
    using Object::of;
    // An overload for calls made through the ICoreWebView2 slots; it goes through the same thread
    // check.
    static View* of(ICoreWebView2* self) { return of(reinterpret_cast<ICoreWebView2_11*>(self)); }
    static bool answers(REFIID iid) { return Object::answers(iid) || IsEqualIID(iid, IID_ICoreWebView2); }

    // Forgets every handler and filter, as the runtime does for a view handed to a new-window request.
    void drop_registrations() {
        release(std::exchange(on_resource, nullptr));
        release(std::exchange(on_navigation, nullptr));
        release(std::exchange(on_new_window, nullptr));
        release(std::exchange(on_close, nullptr));
        release(std::exchange(on_context_menu, nullptr));
        filters.clear();
    }
    bool filtered(const std::string& uri) const {
        for (const std::string& filter : filters) {
            const bool wildcard = filter.ends_with("*");
            const std::string fixed = wildcard ? filter.substr(0, filter.size() - 1) : filter;
            if (wildcard ? uri.starts_with(fixed) : uri == fixed) return true;
        }
        return false;
    }

    static void fill(Vtbl& slots);
};

// Each view is pushed here when its controller is made. The first one, front(), is the view the
// scenario and page calls are played at.
std::vector<View*> g_views;  // every view made, the main one first; kept for the life of the process

struct Controller : Object<Controller, ICoreWebView2Controller> {
    static constexpr const char* kName = "controller";
    // Not counted as a reference here. The view's first reference is never released, which keeps
    // every view alive for g_views.
    View* view = nullptr;
    static void fill(Vtbl& slots) {
        slots.put_Bounds = [](ICoreWebView2Controller* self, RECT bounds) -> HRESULT {
            record({{"event", "bounds"},
                    {"window", window_text(of(self)->view->window)},
                    {"size", {bounds.right - bounds.left, bounds.bottom - bounds.top}}});
            return S_OK;
        };
        slots.get_CoreWebView2 = [](ICoreWebView2Controller* self, ICoreWebView2** view) -> HRESULT {
            // The view pointer handed out carries its own reference.
            add_ref(of(self)->view->core());
            *view = of(self)->view->core();
            return S_OK;
        };
        slots.MoveFocus = [](ICoreWebView2Controller* self, COREWEBVIEW2_MOVE_FOCUS_REASON reason) -> HRESULT {
            record({{"event", "move focus"}, {"window", window_text(of(self)->view->window)}, {"reason", reason}});
            return S_OK;
        };
        slots.NotifyParentWindowPositionChanged = [](ICoreWebView2Controller* self) -> HRESULT {
            RECT place{};
            GetWindowRect(of(self)->view->window, &place);
            record({{"event", "parent moved"}, {"window", window_text(of(self)->view->window)},
                    {"at", {place.left, place.top}}});
            return S_OK;
        };
        slots.Close = [](ICoreWebView2Controller* self) -> HRESULT {
            record({{"event", "controller closed"}, {"window", window_text(of(self)->view->window)}});
            return S_OK;
        };
    }
};

struct Environment : Object<Environment, ICoreWebView2Environment> {
    static constexpr const char* kName = "environment";
    static void fill(Vtbl& slots) {
        slots.CreateCoreWebView2Controller = [](ICoreWebView2Environment* self, HWND parent,
                                                ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) -> HRESULT {
            // Called only for its thread check.
            of(self);
            // The handler is kept referenced across the posted completion, then released after it
            // has been invoked.
            add_ref(handler);
            later([parent, handler] {
                // The window's client size, least client size and resizable style are recorded as
                // they are when the completion runs, not when it was asked for.
                auto* controller = new Controller;
                controller->view = new View;
                controller->view->window = parent;
                g_views.push_back(controller->view);
                record({{"event", "controller"},
                        {"window", window_text(parent)},
                        {"client", client_size(parent)},
                        {"min client", min_client_size(parent)},
                        {"resizable", (GetWindowLongW(parent, GWL_STYLE) & WS_THICKFRAME) != 0}});
                // The controller is created with one reference, which is released right after the
                // shell's handler returns. Only the references the shell kept keep it alive.
                handler->lpVtbl->Invoke(handler, S_OK, controller->as());
                release(controller->as());
                release(handler);
            });
            return S_OK;
        };
        slots.CreateWebResourceResponse = [](ICoreWebView2Environment* self, IStream* content, int status, LPCWSTR,
                                             LPCWSTR headers, ICoreWebView2WebResourceResponse** out) -> HRESULT {
            of(self);
            auto* response = new Response;
            response->status = status;
            // The reason phrase is ignored. Null headers are recorded as an empty string.
            response->headers = to_utf8(headers != nullptr ? headers : L"");
            if (content != nullptr) {
                char chunk[4096];
                ULONG read = 0;
                while (SUCCEEDED(content->Read(chunk, sizeof chunk, &read)) && read > 0) response->body.append(chunk, read);
            }
            *out = response->as();
            return S_OK;
        };
    }
};

void NewWindowArgs::fill(Vtbl& slots) {
    slots.get_Uri = [](ICoreWebView2NewWindowRequestedEventArgs* self, LPWSTR* uri) -> HRESULT {
        *uri = co_task_copy(to_wide(of(self)->uri));
        return S_OK;
    };
    slots.put_NewWindow = [](ICoreWebView2NewWindowRequestedEventArgs* self, ICoreWebView2* core) -> HRESULT {
        View* view = View::of(core);
        // A view that has already navigated is refused, and its registrations are kept.
        if (view->navigated) return E_INVALIDARG;  // only a view that has not navigated anywhere
        // Handlers and filters the shell registered on the view before this put are forgotten, so
        // it must register them again afterwards.
        view->drop_registrations();
        of(self)->new_window = view;
        return S_OK;
    };
    slots.put_Handled = [](ICoreWebView2NewWindowRequestedEventArgs* self, BOOL handled) -> HRESULT {
        of(self)->handled = handled != FALSE;
        return S_OK;
    };
    slots.GetDeferral = [](ICoreWebView2NewWindowRequestedEventArgs* self, ICoreWebView2Deferral** out) -> HRESULT {
        auto* deferral = new Deferral;
        NewWindowArgs* args = of(self);
        // Until Complete, the scenario's waits on `completed` hold. Each deferral adds its own
        // reference to the arguments, released on Complete.
        args->completed = false;
        add_ref(args->as());
        deferral->completed = [args] {
            args->completed = true;
            release(args->as());
        };
        *out = deferral->as();
        return S_OK;
    };
    slots.get_WindowFeatures = [](ICoreWebView2NewWindowRequestedEventArgs* self, ICoreWebView2WindowFeatures** out) -> HRESULT {
        add_ref(of(self)->features->as());
        *out = of(self)->features->as();
        return S_OK;
    };
}

// Needed because Navigate starts the scenario, which is defined later.
void start_scenario();

template <class Handler>
HRESULT keep(Handler*& slot, Handler* handler, EventRegistrationToken* token) {
    // The new handler is referenced before the old one is released. The token is always 1, and the
    // remove_ slots are never set, so they answer E_NOTIMPL.
    add_ref(handler);
    if (slot != nullptr) release(slot);
    slot = handler;
    token->value = 1;
    return S_OK;
}

// A navigation as the runtime starts it: NavigationStarting now, and unless the shell cancels it a
// document with the scripts whose addition has completed by now (also in the page's child frame).
bool start_navigation(View* view, const std::string& address, std::map<std::string, std::string> headers = {}) {
    auto* args = new NavigationStartingArgs;
    args->uri = address;
    args->headers->values = std::move(headers);
    // The shell's handler runs synchronously, before the document is recorded.
    if (view->on_navigation != nullptr) view->on_navigation->lpVtbl->Invoke(view->on_navigation, view->core(), args->as());
    // The cancel flag is read before the release that may delete the arguments.
    const bool cancelled = args->cancelled;
    release(args->as());
    if (!cancelled) {
        view->source = address;
        view->navigated = true;
        // Both the page and its child frame get the scripts completed so far. A script whose
        // posted completion has not run yet is left out.
        record(document_of(view->window, address, false, view->scripts));
        record(document_of(view->window, address + "#frame", true, view->scripts));
    }
    return !cancelled;
}

void View::fill(Vtbl& slots) {
    // The ICoreWebView2 slots sit in the `core` sub-table of the _11 table.
    auto& core = slots.core;
    core.get_Settings = [](ICoreWebView2* self, ICoreWebView2Settings** settings) -> HRESULT {
        // Each call makes a new Settings object with one reference for the caller.
        auto* made = new Settings;
        made->window = of(self)->window;
        *settings = made->as();
        return S_OK;
    };
    core.get_Source = [](ICoreWebView2* self, LPWSTR* uri) -> HRESULT {
        *uri = co_task_copy(to_wide(of(self)->source));
        return S_OK;
    };
    core.Navigate = [](ICoreWebView2* self, LPCWSTR uri) -> HRESULT {
        View* view = of(self);
        const std::string address = to_utf8(uri);
        record({{"event", "navigate"}, {"window", window_text(view->window)}, {"address", address}});
        // The navigation runs synchronously inside Navigate, so its records come before the
        // "navigation starting" line.
        const bool went = start_navigation(view, address);
        record({{"event", "navigation starting"}, {"address", address}, {"cancelled", !went}});
        // Only a navigation of the first view made starts the scenario. start_scenario itself
        // guards against a second start.
        if (view == g_views.front()) start_scenario();
        return S_OK;
    };
    core.add_NavigationStarting = [](ICoreWebView2* self, ICoreWebView2NavigationStartingEventHandler* handler,
                                     EventRegistrationToken* token) -> HRESULT {
        return keep(of(self)->on_navigation, handler, token);
    };
    core.AddScriptToExecuteOnDocumentCreated = [](ICoreWebView2* self, LPCWSTR script,
                                                  ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) -> HRESULT {
        View* view = of(self);
        std::string text = to_utf8(script);
        // The script is recorded at once but joins `scripts` only when its posted completion runs.
        // A navigation started before then does not get it.
        record({{"event", "document script"}, {"window", window_text(view->window)}, {"script", text}});
        add_ref(done);
        later([view, text = std::move(text), done] {
            view->scripts.push_back(text);
            // The completion handler may be null. The id passed is always the same text.
            if (done != nullptr) done->lpVtbl->Invoke(done, S_OK, L"script");
            release(done);
        });
        return S_OK;
    };
    core.add_NewWindowRequested = [](ICoreWebView2* self, ICoreWebView2NewWindowRequestedEventHandler* handler,
                                     EventRegistrationToken* token) -> HRESULT {
        return keep(of(self)->on_new_window, handler, token);
    };
    core.add_WebResourceRequested = [](ICoreWebView2* self, ICoreWebView2WebResourceRequestedEventHandler* handler,
                                       EventRegistrationToken* token) -> HRESULT {
        return keep(of(self)->on_resource, handler, token);
    };
    core.AddWebResourceRequestedFilter = [](ICoreWebView2* self, LPCWSTR uri,
                                            COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) -> HRESULT {
        record({{"event", "filter"}, {"window", window_text(of(self)->window)}, {"address", to_utf8(uri)},
                {"context", static_cast<int>(context)}});
        // The filter is added as given, with no check for duplicates.
        of(self)->filters.push_back(to_utf8(uri));
        return S_OK;
    };
    core.add_WindowCloseRequested = [](ICoreWebView2* self, ICoreWebView2WindowCloseRequestedEventHandler* handler,
                                       EventRegistrationToken* token) -> HRESULT {
        return keep(of(self)->on_close, handler, token);
    };
    slots.add_ContextMenuRequested = [](ICoreWebView2_11* self, ICoreWebView2ContextMenuRequestedEventHandler* handler,
                                        EventRegistrationToken* token) -> HRESULT {
        return keep(of(self)->on_context_menu, handler, token);
    };
}


// ---- The scenario ----

const std::string kOrigin(quillmere::kOwnOrigin);

// One request of the page, played at a view; its answer is recorded once the shell completes it.
struct Played {
    std::string name;
    // Never released, so every request's answer can still be read when the answers are recorded.
    ResourceRequestedArgs* args;
    bool delivered;  // to a handler of the shell, through a filter
};
std::vector<Played> g_played;

void play_request(View* view, const std::string& name, const std::string& uri, const std::string& method = "GET",
                  std::map<std::string, std::string> headers = {}, std::string body = {}) {
    auto* args = new ResourceRequestedArgs;
    args->request->uri = uri;
    args->request->method = method;
    args->request->headers->values = std::move(headers);
    args->request->body = std::move(body);
    // Without a matching filter and a handler the runtime would go to the network: never answered here.
    const bool delivered = view->on_resource != nullptr && view->filtered(uri);
    // The shell's handler runs synchronously. It may answer at once or take a deferral and answer
    // later.
    if (delivered) view->on_resource->lpVtbl->Invoke(view->on_resource, view->core(), args->as());
    g_played.push_back({name, args, delivered});
}

// The page-call key the shell wrote into its first document script.
std::string page_call_key() {
    // Takes the first script the main view completed. It answers empty when the marker is missing.
    const std::string& script = g_views.front()->scripts.front();
    const auto at = script.find("const PAGE_CALL_KEY = \"");
    if (at == std::string::npos) return {};
    const auto start = at + std::strlen("const PAGE_CALL_KEY = \"");
    // The key is the text up to the next quote. For example, const PAGE_CALL_KEY = "k1"; gives
    // "k1".
    return script.substr(start, script.find('"', start) - start);
}

std::string percent_encoded(const std::string& text) {
    std::string encoded;
    for (unsigned char c : text) {
        // Letters, digits and _ - . pass as they are, and every other byte becomes %XX. For
        // example, "plugin:app|version" becomes "plugin%3Aapp%7Cversion".
        if (std::isalnum(c) || c == '_' || c == '-' || c == '.') {
            encoded += static_cast<char>(c);
        } else {
            char escape[4];
            // Four bytes hold "%XX" and its terminator.
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
    }
    return encoded;
}

void play_page_call(View* view, const std::string& name, const std::string& key,
                    const std::string& operation = "plugin:app|version", const json& arguments = json::object()) {
    // The header names are lowercase, matching how Headers looks them up.
    play_request(view, name, kOrigin + "/ipc/" + percent_encoded(operation), "POST",
                 {{"content-type", "application/json"}, {"quillmere-invoke-key", key}}, arguments.dump());
}

// The page calls the test asks for, played after the scenario.
json requested_calls() {
    // The list is read into a 32768-byte buffer.
    std::vector<char> text(32768);
    if (GetEnvironmentVariableA("QUILLMERE_STAND_IN_PAGE_CALLS", text.data(), static_cast<DWORD>(text.size())) == 0) {
        return json::array();
    }
    // Parsing without exceptions gives a discarded value on bad JSON. The default step then finds
    // no array and plays no calls.
    return json::parse(text.data(), nullptr, false);
}

NewWindowArgs* request_window(View* view, const std::string& uri, UINT32 width, UINT32 height) {
    // The arguments keep their creation reference, and the caller holds on to them to read the
    // shell's answer.
    auto* args = new NewWindowArgs;
    args->uri = uri;
    args->features->width = width;
    args->features->height = height;
    // The shell's handler runs synchronously. A deferral it takes makes `completed` false until it
    // is completed.
    if (view->on_new_window != nullptr) view->on_new_window->lpVtbl->Invoke(view->on_new_window, view->core(), args->as());
    return args;
}

// A navigation of the page that shows `view`'s address (a link, a form, a script), as the runtime
// reports it before it goes; whether the shell cancelled it is recorded under `name`.
void play_navigation(View* view, const std::string& name, const std::string& address,
                     std::map<std::string, std::string> headers = {}) {
    // Unlike start_navigation, the view's source is left as it is and no document is recorded,
    // since the test asks only whether the shell cancels.
    auto* args = new NavigationStartingArgs;
    args->uri = address;
    args->headers->values = std::move(headers);
    if (view->on_navigation != nullptr) view->on_navigation->lpVtbl->Invoke(view->on_navigation, view->core(), args->as());
    record({{"event", "page navigation"}, {"name", name}, {"address", address}, {"cancelled", args->cancelled}});
    release(args->as());
}

MenuItem* menu_item(const std::string& name, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND) {
    auto* item = new MenuItem;
    item->name = name;
    item->kind = kind;
    return item;
}

// The runtime's menu for a right click on a link in an editable text, as far as its names go; what
// the shell leaves of it is recorded.
void play_context_menu(View* view) {
    constexpr auto kSeparator = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR;
    auto* args = new ContextMenuArgs;
    MenuItem* inspect_submenu = menu_item("other", COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SUBMENU);
    // A submenu keeps its children in its own collection, which it owns.
    inspect_submenu->children = new MenuItems;
    inspect_submenu->children->items = {menu_item("inspectElement"), menu_item("saveAs")};
    MenuItem* spelling_submenu = menu_item("spellCheck", COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SUBMENU);
    spelling_submenu->children = new MenuItems;
    spelling_submenu->children->items = {menu_item("spellCheck"), menu_item("other")};
    args->items->items = {menu_item("back"), menu_item("forward"), menu_item("reload"), menu_item("separator", kSeparator),
                          menu_item("openLinkInNewWindow"), menu_item("saveLinkAs"), menu_item("copyLinkLocation"),
                          menu_item("separator", kSeparator), menu_item("undo"), menu_item("redo"),
                          menu_item("separator", kSeparator), menu_item("cut"), menu_item("copy"), menu_item("paste"),
                          menu_item("pasteAndMatchStyle"), menu_item("selectAll"), menu_item("separator", kSeparator),
                          menu_item("copyImage"), menu_item("saveImageAs"), menu_item("separator", kSeparator),
                          spelling_submenu, menu_item("print"), menu_item("createQrCode"), inspect_submenu,
                          menu_item("inspectElement")};
    // Whether a handler is registered. Without one, the whole menu is recorded as left.
    const bool handled = view->on_context_menu != nullptr;
    if (handled) view->on_context_menu->lpVtbl->Invoke(view->on_context_menu, view->core(), args->as());
    // `left` is what remains after the handler's removals, with submenus nested.
    record({{"event", "context menu"}, {"handled", handled}, {"left", args->items->names()}});
    release(args->as());
}

void record_window_request(const std::string& name, NewWindowArgs* args) {
    json line{{"event", "new window"}, {"name", name}, {"handled", args->handled}, {"opened", args->new_window != nullptr}};
    if (args->new_window != nullptr) {
        // The title and client size are read from the new view's window as they are now.
        line["title"] = window_text(args->new_window->window);
        line["client"] = client_size(args->new_window->window);
    }
    record(line);
}

bool all_answered_but(const std::string& pending) {
    for (const Played& played : g_played) {
        // Only delivered requests count, since an undelivered one is never answered. The named one
        // is skipped however many requests share its name.
        if (played.delivered && played.name != pending && !played.args->answered) return false;
    }
    return true;
}

// The answer's body as such for a page call, its size for a page entry.
void record_answer(const Played& played) {
    json line{{"event", "answer"}, {"name", played.name}, {"answered", played.args->answered}};
    if (const Response* response = played.args->response) {
        line["status"] = response->status;
        line["headers"] = response->headers;
        // Names starting with "/" are the page's files, recorded by size. For example,
        // "/style.css" with a 1234-byte body records "1234".
        line["body"] = played.name.starts_with("/") ? std::to_string(response->body.size()) : response->body;
    }
    record(line);
}

void record_answers() {
    for (const Played& played : g_played) record_answer(played);
}

int g_step = 0;
NewWindowArgs* g_print = nullptr;
NewWindowArgs* g_second_print = nullptr;
// Counts every tick since the timer started. At 50 ms a tick, 200 ticks are about 10 seconds and
// 400 about 20.
int g_ticks = 0;
bool g_close_asked = false;  // the second print window's page called window.close()
json g_calls;
// The index of the next test call to play. Once above zero, the last entry of g_played is the call
// played before.
std::size_t g_next_call = 0;

// One step a tick, each once what it waits for has happened.
void CALLBACK tick(HWND, UINT, UINT_PTR timer, DWORD) {
    View* main_view = g_views.front();
    ++g_ticks;
    switch (g_step) {
        case 0:
            // Step 0 plays the page's files and two page calls, then asks for the print window.
            // The next step waits for the shell to finish with that request.
            for (const char* path : {"/index.html", "/style.css", "/lib/highlight.min.js", "/lib/highlight-github.min.css",
                                     "/lib/github-markdown-light.css", "/lib/quov-logo.svg", "/notes"}) {
                play_request(main_view, path, kOrigin + path);
            }
            play_page_call(main_view, "page call", page_call_key());
            play_page_call(main_view, "page call with a wrong key", "AAAAAAAAAAAAAAAAAAAA");
            g_print = request_window(main_view, "about:blank", 900, 700);
            ++g_step;
            break;
        case 1:
            // `completed` is true from the start, so this waits only when the shell took a
            // deferral and has not completed it.
            if (!g_print->completed) return;
            record_window_request("print", g_print);
            record_window_request("address", request_window(main_view, kOrigin + "/index.html", 900, 700));
            // A link or a form (`<a href="about:blank" target="x">`) names no window size.
            record_window_request("link to a blank page", request_window(main_view, "about:blank", 0, 0));
            if (g_print->new_window != nullptr) {
                View* print_view = g_print->new_window;
                // The print view is given the page's address, so its requests come from the
                // shell's own page.
                print_view->source = kOrigin + "/index.html";
                play_request(print_view, "image of the print window", kOrigin + "/lib/quov-logo.svg");
                play_page_call(print_view, "page call from the print window", page_call_key());
                record_window_request("from the print window", request_window(print_view, "about:blank", 900, 700));
            }
            // The main view's source is switched to another site before this call, so the shell
            // sees the call as coming from there. Step 2 switches it back.
            main_view->source = "https://example.com/";
            play_page_call(main_view, "page call from another origin", page_call_key());
            ++g_step;
            break;
        case 2:
            // Waits until every delivered request but the wrong-key call is answered, or until 200
            // ticks have passed, whichever comes first.
            if (!all_answered_but("page call with a wrong key") && g_ticks < 200) return;
            main_view->source = kOrigin + "/index.html";
            play_navigation(main_view, "fragment", kOrigin + "/index.html#outline");
            play_navigation(main_view, "web page", "https://example.com/");
            play_navigation(main_view, "other path", kOrigin + "/notes");
            play_navigation(main_view, "data address", "data:text/html,x");
            play_navigation(main_view, "form posted to a fragment", kOrigin + "/index.html#outline",
                            {{"content-type", "application/x-www-form-urlencoded"}});
            play_context_menu(main_view);
            // An empty address, unlike the first print request.
            g_second_print = request_window(main_view, "", 900, 700);
            ++g_step;
            break;
        case 3:
            if (!g_second_print->completed) return;
            record_window_request("second print", g_second_print);
            if (View* closing = g_second_print->new_window; closing != nullptr && closing->on_close != nullptr) {
                // The close request's arguments are passed as null.
                closing->on_close->lpVtbl->Invoke(closing->on_close, closing->core(), nullptr);
                g_close_asked = true;
            }
            ++g_step;
            break;
        case 4:
            // When a close was asked for, this waits for the window to go, or for 400 ticks.
            // `g_close_asked` is set only when the print view exists.
            if (g_close_asked && IsWindow(g_second_print->new_window->window) && g_ticks < 400) {
                return;
            }
            record({{"event", "print window closed by its page"},
                    {"closed", g_second_print->new_window == nullptr || !IsWindow(g_second_print->new_window->window)}});
            record_answers();
            record({{"event", "played"}});
            g_calls = requested_calls();
            ++g_step;
            break;
        default:
            // The test's page calls, each once the one before is answered.
            if (g_next_call > 0) {
                // Nothing else is played after step 4, so the last entry of g_played is the call
                // made on the previous tick.
                if (!g_played.back().args->answered) return;
                record_answer(g_played.back());
            }
            if (!g_calls.is_array() || g_next_call >= g_calls.size()) {
                // With a null window, the timer is identified by the id SetTimer returned, which
                // arrives here as `timer`.
                KillTimer(nullptr, timer);
                return;
            }
            const json& call = g_calls[g_next_call++];
            // Missing fields fall back to an empty name, an empty operation and an empty argument
            // object.
            play_page_call(main_view, call.value("name", ""), page_call_key(), call.value("operation", ""),
                           call.value("arguments", json::object()));
    }
}

void start_scenario() {
    // Navigate calls this for every navigation of the main view, and only the first call starts
    // the timer.
    static bool started = false;
    if (started) return;
    started = true;
    // A timer with no window gets its id from the system. Its callback runs from the message loop
    // of this thread, the window thread, every 50 ms.
    SetTimer(nullptr, 0, 50, tick);
}

// What the shell's environment options answer for a getter, or null when it has no options.
using OptionGetter = decltype(ICoreWebView2EnvironmentOptionsVtbl::get_Language);

// `getter` picks a string getter from the options' table; every such getter has the type of
// get_Language. The answer is null when there are no options, when the call fails or when it gives
// no value.
json option_text(ICoreWebView2EnvironmentOptions* options, OptionGetter ICoreWebView2EnvironmentOptionsVtbl::*getter) {
    LPWSTR value = nullptr;
    if (options == nullptr || FAILED((options->lpVtbl->*getter)(options, &value)) || value == nullptr) return nullptr;
    std::string text = to_utf8(value);
    // The string the options handed out is freed once copied.
    CoTaskMemFree(value);
    return text;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
    *version = co_task_copy(L"120.0.0.0 stand-in");
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    g_window_thread = GetCurrentThreadId();
    ICoreWebView2EnvironmentOptions* asked = nullptr;
    if (options != nullptr) {
        // Asking by interface id gives a reference of its own, released once the options are
        // recorded. If the query fails, `asked` stays null and both options are recorded as null.
        options->lpVtbl->QueryInterface(options, IID_ICoreWebView2EnvironmentOptions, reinterpret_cast<void**>(&asked));
    }
    record({{"event", "environment"},
            {"browser folder", browser_folder == nullptr ? json(nullptr) : json(to_utf8(browser_folder))},
            {"user data folder", user_data_folder == nullptr ? json(nullptr) : json(to_utf8(user_data_folder))},
            {"browser arguments", option_text(asked, &ICoreWebView2EnvironmentOptionsVtbl::get_AdditionalBrowserArguments)},
            {"language", option_text(asked, &ICoreWebView2EnvironmentOptionsVtbl::get_Language)}});
    release(asked);
    add_ref(handler);
    // As with controllers, the environment is handed to the shell from a posted message. Its
    // creation reference is released once the handler returns.
    later([handler] {
        auto* environment = new Environment;
        handler->lpVtbl->Invoke(handler, S_OK, environment->as());
        release(environment->as());
        release(handler);
    });
    return S_OK;
}
