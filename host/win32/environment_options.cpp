/*
 * Builds the WebView2 environment options as a hand-made COM object: a struct whose first member
 * points to a static table of plain functions. Each function casts the interface pointer back to
 * the struct to read or write its string and flag fields. A reference count deletes the object
 * when it reaches zero. Getters copy strings into CoTaskMem memory for the runtime to free.
 */
#include "win32/environment_options.h"

#include <objbase.h>

#include <cstring>
#include <string>

namespace quillmere::win32 {

namespace {

using namespace webview2;

// The user's default user-interface language as a BCP 47 name; "" when Windows names none.
std::wstring user_interface_language() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    // The UI language id with the default sort forms an LCID, and a zero result means the language
    // stays empty.
    if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) == 0) return {};
    return name;
}

LPWSTR co_task_copy(const std::wstring& text) {
    // The size counts the terminating null: L"ab" needs 3 wide characters, 6 bytes.
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy != nullptr) std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return copy;
}

// The options object the runtime reads: plain values, each getter a fresh copy for the caller to free.
struct Options {
    // Must stay the first member, because the runtime reads the vtable from the object's address.
    const ICoreWebView2EnvironmentOptionsVtbl* vtbl = &kVtbl;
    // Starts at 1 for the reference that make_environment_options hands over.
    std::atomic<ULONG> references{1};
    std::wstring browser_arguments = kBrowserArguments;
    std::wstring language = user_interface_language();
    // The oldest runtime with every interface the shell relies on without asking.
    std::wstring target_version = L"86.0.616.0";
    BOOL single_sign_on = FALSE;

    static Options* of(ICoreWebView2EnvironmentOptions* self) { return reinterpret_cast<Options*>(self); }

    static HRESULT get(LPWSTR* out, const std::wstring& value) {
        if (out == nullptr) return E_POINTER;
        *out = co_task_copy(value);
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT put(std::wstring& into, LPCWSTR value) {
        // A null value clears the field instead of being read.
        into = value != nullptr ? value : L"";
        return S_OK;
    }

    static HRESULT STDMETHODCALLTYPE query_interface(ICoreWebView2EnvironmentOptions* self, REFIID iid, void** out) {
        if (out == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions)) {
            // Hands out another reference, so the caller's Release balances it.
            ++of(self)->references;
            *out = self;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    static ULONG STDMETHODCALLTYPE add_ref(ICoreWebView2EnvironmentOptions* self) { return ++of(self)->references; }
    static ULONG STDMETHODCALLTYPE release(ICoreWebView2EnvironmentOptions* self) {
        const ULONG left = --of(self)->references;
        // The count is read into left before the delete, because the object is gone afterwards.
        if (left == 0) delete of(self);
        return left;
    }

    // The slots follow the interface's order: IUnknown's three, then a getter and a setter each
    // for browser arguments, language, target version and single sign-on.
    static constexpr ICoreWebView2EnvironmentOptionsVtbl kVtbl{
        &query_interface,
        &add_ref,
        &release,
        [](ICoreWebView2EnvironmentOptions* self, LPWSTR* out) -> HRESULT { return get(out, of(self)->browser_arguments); },
        [](ICoreWebView2EnvironmentOptions* self, LPCWSTR value) -> HRESULT { return put(of(self)->browser_arguments, value); },
        [](ICoreWebView2EnvironmentOptions* self, LPWSTR* out) -> HRESULT { return get(out, of(self)->language); },
        [](ICoreWebView2EnvironmentOptions* self, LPCWSTR value) -> HRESULT { return put(of(self)->language, value); },
        [](ICoreWebView2EnvironmentOptions* self, LPWSTR* out) -> HRESULT { return get(out, of(self)->target_version); },
        [](ICoreWebView2EnvironmentOptions* self, LPCWSTR value) -> HRESULT { return put(of(self)->target_version, value); },
        [](ICoreWebView2EnvironmentOptions* self, BOOL* allow) -> HRESULT {
            if (allow == nullptr) return E_POINTER;
            *allow = of(self)->single_sign_on;
            return S_OK;
        },
        [](ICoreWebView2EnvironmentOptions* self, BOOL allow) -> HRESULT {
            of(self)->single_sign_on = allow;
            return S_OK;
        },
    };
};

}  // namespace

ComRef<ICoreWebView2EnvironmentOptions> make_environment_options() {
    return ComRef<ICoreWebView2EnvironmentOptions>(reinterpret_cast<ICoreWebView2EnvironmentOptions*>(new Options));
}

}  // namespace quillmere::win32
