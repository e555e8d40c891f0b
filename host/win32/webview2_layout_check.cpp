// Compile-time checks of webview2.h against the published layout: the slot of every declared method
// (counted after the three IUnknown slots) and every IID, written here as the runtime's documentation
// gives them. A mismatch stops the build: in the real runtime a wrong slot calls the wrong function.
#include <cstddef>
#include <string_view>

#include "win32/webview2.h"

namespace quillmere::win32::webview2 {
namespace {

// Every COM interface table starts with QueryInterface, AddRef and Release, so a method's declared
// index is shifted by three pointers. For example, slot(2) is (3 + 2) × 8 = 40 bytes on a 64-bit
// build and 20 bytes on a 32-bit build.
constexpr std::size_t kIUnknownSlots = 3;

// The byte offset of slot `n` of an interface whose base is IUnknown.
constexpr std::size_t slot(std::size_t n) { return (kIUnknownSlots + n) * sizeof(void*); }

constexpr unsigned hex_digit(char c) {
    // Only '0'–'9' and lowercase 'a'–'f' map to 0–15. Anything else, including uppercase letters
    // and '-', maps to 0xFF, so the IID texts in this file are written in lowercase.
    return c >= '0' && c <= '9' ? unsigned(c - '0') : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10) : 0xFFu;
}

// Reads the digits most significant first. For "1f": 0 × 16 + 1 = 1, then 1 × 16 + 15 = 31. An
// empty view returns 0.
constexpr unsigned long long hex(std::string_view text) {
    unsigned long long value = 0;
    // Every field parsed here is at most eight digits, well within the sixteen an unsigned long
    // long can hold.
    for (char c : text) value = value * 16 + hex_digit(c);
    return value;
}

// Whether `id` is the GUID written as "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".
constexpr bool same_guid(const GUID& id, std::string_view text) {
    // Thirty-two hex digits plus four hyphens make 36 characters. The hyphens at offsets 8, 13, 18
    // and 23 are skipped by the substring offsets below, not compared.
    if (text.size() != 36) return false;
    // Data1 takes the first eight digits. Data2 and Data3 take the four-digit groups starting
    // after the first and second hyphens, at 9 and 14.
    if (id.Data1 != hex(text.substr(0, 8)) || id.Data2 != hex(text.substr(9, 4)) || id.Data3 != hex(text.substr(14, 4))) {
        return false;
    }
    // Data4 holds eight bytes, each written as two digits. The first two come from the fourth
    // group (19–22), and the last six from the final twelve digits (24–35), in text order.
    const std::string_view tail[] = {text.substr(19, 2), text.substr(21, 2), text.substr(24, 2), text.substr(26, 2),
                                     text.substr(28, 2), text.substr(30, 2), text.substr(32, 2), text.substr(34, 2)};
    // The bytes are compared one by one, and each parsed pair is at most 255, so a byte can only
    // match its own two digits.
    for (int i = 0; i < 8; ++i) {
        if (id.Data4[i] != hex(tail[i])) return false;
    }
    // Reached only when all eleven fields (Data1, Data2, Data3 and eight Data4 bytes) agree.
    return true;
}

// Token pasting builds the table type, so SLOT(ICoreWebView2, Navigate, 2) checks
// offsetof(ICoreWebView2Vtbl, Navigate) == slot(2) and reports "ICoreWebView2::Navigate" on
// failure. The header must declare each table as a struct named <Interface>Vtbl whose members
// carry the method names.
#define SLOT(Interface, method, n) static_assert(offsetof(Interface##Vtbl, method) == slot(n), #Interface "::" #method)
// Pastes the IID_ prefix onto the interface name. Because same_guid runs inside static_assert,
// each IID_ object must be usable in a constant expression.
#define IID_IS(Interface, text) static_assert(same_guid(IID_##Interface, text), "IID of " #Interface)

// The IUnknown slots themselves.
static_assert(offsetof(ICoreWebView2Vtbl, QueryInterface) == 0);
// These three checks are made only on ICoreWebView2Vtbl. Every SLOT below relies on the same
// three-pointer prefix through slot().
static_assert(offsetof(ICoreWebView2Vtbl, AddRef) == sizeof(void*));
static_assert(offsetof(ICoreWebView2Vtbl, Release) == 2 * sizeof(void*));

IID_IS(ICoreWebView2Environment, "b96d755e-0319-4e92-a296-23436f46a1fc");
// Only the first two Environment methods are pinned. Any later members of its table are not
// asserted here.
SLOT(ICoreWebView2Environment, CreateCoreWebView2Controller, 0);
SLOT(ICoreWebView2Environment, CreateWebResourceResponse, 1);

IID_IS(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, "4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d");
SLOT(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke, 0);
// The size check bounds the table at exactly four pointers, the IUnknown three plus Invoke. A
// stray extra member or reordering fails the build, not just a wrong Invoke offset.
static_assert(sizeof(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandlerVtbl) == slot(1));

IID_IS(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, "6c4819f3-c9b7-4260-8127-c9f5bde7f68c");
SLOT(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, Invoke, 0);
// Same shape as the environment handler: Invoke alone after IUnknown, with the whole table sized
// to match.
static_assert(sizeof(ICoreWebView2CreateCoreWebView2ControllerCompletedHandlerVtbl) == slot(1));

IID_IS(ICoreWebView2Controller, "4d00c0d1-9434-4eb6-8078-8697a560334f");
// The Controller checks run without gaps from 0 to 22. A member inserted anywhere in the header
// shifts every later offset and trips the first assert after it.
SLOT(ICoreWebView2Controller, get_IsVisible, 0);
SLOT(ICoreWebView2Controller, put_IsVisible, 1);
SLOT(ICoreWebView2Controller, get_Bounds, 2);
SLOT(ICoreWebView2Controller, put_Bounds, 3);
SLOT(ICoreWebView2Controller, get_ZoomFactor, 4);
SLOT(ICoreWebView2Controller, put_ZoomFactor, 5);
SLOT(ICoreWebView2Controller, add_ZoomFactorChanged, 6);
SLOT(ICoreWebView2Controller, remove_ZoomFactorChanged, 7);
SLOT(ICoreWebView2Controller, SetBoundsAndZoomFactor, 8);
SLOT(ICoreWebView2Controller, MoveFocus, 9);
SLOT(ICoreWebView2Controller, add_MoveFocusRequested, 10);
SLOT(ICoreWebView2Controller, remove_MoveFocusRequested, 11);
SLOT(ICoreWebView2Controller, add_GotFocus, 12);
SLOT(ICoreWebView2Controller, remove_GotFocus, 13);
SLOT(ICoreWebView2Controller, add_LostFocus, 14);
SLOT(ICoreWebView2Controller, remove_LostFocus, 15);
SLOT(ICoreWebView2Controller, add_AcceleratorKeyPressed, 16);
SLOT(ICoreWebView2Controller, remove_AcceleratorKeyPressed, 17);
SLOT(ICoreWebView2Controller, get_ParentWindow, 18);
SLOT(ICoreWebView2Controller, put_ParentWindow, 19);
SLOT(ICoreWebView2Controller, NotifyParentWindowPositionChanged, 20);
SLOT(ICoreWebView2Controller, Close, 21);
SLOT(ICoreWebView2Controller, get_CoreWebView2, 22);

// ICoreWebView2 slots 0 to 56 are checked here. Slot 57, remove_WindowCloseRequested, is checked
// further down through the ICoreWebView2_11 table.
IID_IS(ICoreWebView2, "76eceacb-0462-4d94-ac83-423a6793775e");
SLOT(ICoreWebView2, get_Settings, 0);
SLOT(ICoreWebView2, get_Source, 1);
SLOT(ICoreWebView2, Navigate, 2);
SLOT(ICoreWebView2, NavigateToString, 3);
SLOT(ICoreWebView2, add_NavigationStarting, 4);
SLOT(ICoreWebView2, remove_NavigationStarting, 5);
SLOT(ICoreWebView2, add_ContentLoading, 6);
SLOT(ICoreWebView2, remove_ContentLoading, 7);
SLOT(ICoreWebView2, add_SourceChanged, 8);
SLOT(ICoreWebView2, remove_SourceChanged, 9);
SLOT(ICoreWebView2, add_HistoryChanged, 10);
SLOT(ICoreWebView2, remove_HistoryChanged, 11);
SLOT(ICoreWebView2, add_NavigationCompleted, 12);
SLOT(ICoreWebView2, remove_NavigationCompleted, 13);
SLOT(ICoreWebView2, add_FrameNavigationStarting, 14);
SLOT(ICoreWebView2, remove_FrameNavigationStarting, 15);
SLOT(ICoreWebView2, add_FrameNavigationCompleted, 16);
SLOT(ICoreWebView2, remove_FrameNavigationCompleted, 17);
SLOT(ICoreWebView2, add_ScriptDialogOpening, 18);
SLOT(ICoreWebView2, remove_ScriptDialogOpening, 19);
SLOT(ICoreWebView2, add_PermissionRequested, 20);
SLOT(ICoreWebView2, remove_PermissionRequested, 21);
SLOT(ICoreWebView2, add_ProcessFailed, 22);
SLOT(ICoreWebView2, remove_ProcessFailed, 23);
SLOT(ICoreWebView2, AddScriptToExecuteOnDocumentCreated, 24);
SLOT(ICoreWebView2, RemoveScriptToExecuteOnDocumentCreated, 25);
SLOT(ICoreWebView2, ExecuteScript, 26);
SLOT(ICoreWebView2, CapturePreview, 27);
SLOT(ICoreWebView2, Reload, 28);
SLOT(ICoreWebView2, PostWebMessageAsJson, 29);
SLOT(ICoreWebView2, PostWebMessageAsString, 30);
SLOT(ICoreWebView2, add_WebMessageReceived, 31);
SLOT(ICoreWebView2, remove_WebMessageReceived, 32);
SLOT(ICoreWebView2, CallDevToolsProtocolMethod, 33);
SLOT(ICoreWebView2, get_BrowserProcessId, 34);
SLOT(ICoreWebView2, get_CanGoBack, 35);
SLOT(ICoreWebView2, get_CanGoForward, 36);
SLOT(ICoreWebView2, GoBack, 37);
SLOT(ICoreWebView2, GoForward, 38);
SLOT(ICoreWebView2, GetDevToolsProtocolEventReceiver, 39);
SLOT(ICoreWebView2, Stop, 40);
SLOT(ICoreWebView2, add_NewWindowRequested, 41);
SLOT(ICoreWebView2, remove_NewWindowRequested, 42);
SLOT(ICoreWebView2, add_DocumentTitleChanged, 43);
SLOT(ICoreWebView2, remove_DocumentTitleChanged, 44);
SLOT(ICoreWebView2, get_DocumentTitle, 45);
SLOT(ICoreWebView2, AddHostObjectToScript, 46);
SLOT(ICoreWebView2, RemoveHostObjectFromScript, 47);
SLOT(ICoreWebView2, OpenDevToolsWindow, 48);
SLOT(ICoreWebView2, add_ContainsFullScreenElementChanged, 49);
SLOT(ICoreWebView2, remove_ContainsFullScreenElementChanged, 50);
SLOT(ICoreWebView2, get_ContainsFullScreenElement, 51);
SLOT(ICoreWebView2, add_WebResourceRequested, 52);
SLOT(ICoreWebView2, remove_WebResourceRequested, 53);
SLOT(ICoreWebView2, AddWebResourceRequestedFilter, 54);
SLOT(ICoreWebView2, RemoveWebResourceRequestedFilter, 55);
// The last ICoreWebView2 slot checked on this table. Its paired remove method sits at 57, making
// the 58 slots the later count starts from.
SLOT(ICoreWebView2, add_WindowCloseRequested, 56);

// Sixteen Settings slots, each getter directly followed by its setter.
IID_IS(ICoreWebView2Settings, "e562e4f0-d7fa-43ac-8d71-c05150499f00");
SLOT(ICoreWebView2Settings, get_IsScriptEnabled, 0);
SLOT(ICoreWebView2Settings, put_IsScriptEnabled, 1);
SLOT(ICoreWebView2Settings, get_IsWebMessageEnabled, 2);
SLOT(ICoreWebView2Settings, put_IsWebMessageEnabled, 3);
SLOT(ICoreWebView2Settings, get_AreDefaultScriptDialogsEnabled, 4);
SLOT(ICoreWebView2Settings, put_AreDefaultScriptDialogsEnabled, 5);
SLOT(ICoreWebView2Settings, get_IsStatusBarEnabled, 6);
SLOT(ICoreWebView2Settings, put_IsStatusBarEnabled, 7);
SLOT(ICoreWebView2Settings, get_AreDevToolsEnabled, 8);
SLOT(ICoreWebView2Settings, put_AreDevToolsEnabled, 9);
SLOT(ICoreWebView2Settings, get_AreDefaultContextMenusEnabled, 10);
SLOT(ICoreWebView2Settings, put_AreDefaultContextMenusEnabled, 11);
SLOT(ICoreWebView2Settings, get_AreHostObjectsAllowed, 12);
SLOT(ICoreWebView2Settings, put_AreHostObjectsAllowed, 13);
SLOT(ICoreWebView2Settings, get_IsZoomControlEnabled, 14);
SLOT(ICoreWebView2Settings, put_IsZoomControlEnabled, 15);

IID_IS(ICoreWebView2WebResourceRequestedEventHandler, "ab00b74c-15f1-4646-80e8-e76341d25d71");
SLOT(ICoreWebView2WebResourceRequestedEventHandler, Invoke, 0);
// Sized to four pointers, like the other handler tables.
static_assert(sizeof(ICoreWebView2WebResourceRequestedEventHandlerVtbl) == slot(1));

IID_IS(ICoreWebView2WebResourceRequestedEventArgs, "453e667f-12c7-49d4-be6d-ddbe7956f57a");
SLOT(ICoreWebView2WebResourceRequestedEventArgs, get_Request, 0);
SLOT(ICoreWebView2WebResourceRequestedEventArgs, get_Response, 1);
SLOT(ICoreWebView2WebResourceRequestedEventArgs, put_Response, 2);
// The request arguments expose four methods, and GetDeferral is the last one pinned.
SLOT(ICoreWebView2WebResourceRequestedEventArgs, GetDeferral, 3);

IID_IS(ICoreWebView2WebResourceRequest, "97055cd4-512c-4264-8b5f-e3f446cea6a5");
SLOT(ICoreWebView2WebResourceRequest, get_Uri, 0);
SLOT(ICoreWebView2WebResourceRequest, put_Uri, 1);
SLOT(ICoreWebView2WebResourceRequest, get_Method, 2);
SLOT(ICoreWebView2WebResourceRequest, put_Method, 3);
SLOT(ICoreWebView2WebResourceRequest, get_Content, 4);
SLOT(ICoreWebView2WebResourceRequest, put_Content, 5);
// Request slots 0 to 6 are pinned. Nothing after get_Headers is asserted.
SLOT(ICoreWebView2WebResourceRequest, get_Headers, 6);

// Only the IID of the response interface is checked. None of its table offsets are asserted in
// this file.
IID_IS(ICoreWebView2WebResourceResponse, "aafcc94f-fa27-48fd-97df-830ef75aaec9");

IID_IS(ICoreWebView2HttpRequestHeaders, "e86cac0e-5523-465c-b536-8fb9fc8c8c60");
// GetHeader is the only HttpRequestHeaders method pinned, at slot 0.
SLOT(ICoreWebView2HttpRequestHeaders, GetHeader, 0);

IID_IS(ICoreWebView2Deferral, "c10e7f7b-b585-46f0-a623-8befbf3e4ee0");
// Complete is the only Deferral method pinned.
SLOT(ICoreWebView2Deferral, Complete, 0);

IID_IS(ICoreWebView2NavigationStartingEventHandler, "9adbe429-f36d-432b-9ddc-f8881fbd76e3");
SLOT(ICoreWebView2NavigationStartingEventHandler, Invoke, 0);
static_assert(sizeof(ICoreWebView2NavigationStartingEventHandlerVtbl) == slot(1));

IID_IS(ICoreWebView2NavigationStartingEventArgs, "5b495469-e119-438a-9b18-7604f25f2e49");
SLOT(ICoreWebView2NavigationStartingEventArgs, get_Uri, 0);
SLOT(ICoreWebView2NavigationStartingEventArgs, get_IsUserInitiated, 1);
SLOT(ICoreWebView2NavigationStartingEventArgs, get_IsRedirected, 2);
SLOT(ICoreWebView2NavigationStartingEventArgs, get_RequestHeaders, 3);
SLOT(ICoreWebView2NavigationStartingEventArgs, get_Cancel, 4);
// get_Cancel and put_Cancel close the six NavigationStarting argument slots checked here.
SLOT(ICoreWebView2NavigationStartingEventArgs, put_Cancel, 5);

IID_IS(ICoreWebView2NewWindowRequestedEventHandler, "d4c185fe-c81c-4989-97af-2d3fa7ab5651");
SLOT(ICoreWebView2NewWindowRequestedEventHandler, Invoke, 0);
static_assert(sizeof(ICoreWebView2NewWindowRequestedEventHandlerVtbl) == slot(1));

IID_IS(ICoreWebView2NewWindowRequestedEventArgs, "34acb11c-fc37-4418-9132-f9c21d1eafb9");
SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_Uri, 0);
SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_NewWindow, 1);
SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_NewWindow, 2);
SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_Handled, 3);
SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_Handled, 4);
SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_IsUserInitiated, 5);
SLOT(ICoreWebView2NewWindowRequestedEventArgs, GetDeferral, 6);
// get_WindowFeatures comes last at slot 7, after GetDeferral at 6.
SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_WindowFeatures, 7);

IID_IS(ICoreWebView2WindowFeatures, "5eaf559f-b46e-4397-8860-e422f287ff1e");
SLOT(ICoreWebView2WindowFeatures, get_HasPosition, 0);
SLOT(ICoreWebView2WindowFeatures, get_HasSize, 1);
SLOT(ICoreWebView2WindowFeatures, get_Left, 2);
SLOT(ICoreWebView2WindowFeatures, get_Top, 3);
SLOT(ICoreWebView2WindowFeatures, get_Height, 4);
// Height precedes Width in this table, so the slot numbers, not name order, fix where each getter
// sits.
SLOT(ICoreWebView2WindowFeatures, get_Width, 5);

IID_IS(ICoreWebView2WindowCloseRequestedEventHandler, "5c19e9e0-092f-486b-affa-ca8231913039");
SLOT(ICoreWebView2WindowCloseRequestedEventHandler, Invoke, 0);
static_assert(sizeof(ICoreWebView2WindowCloseRequestedEventHandlerVtbl) == slot(1));

IID_IS(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, "b99369f3-9b11-47b5-bc6f-8e7895fcea17");
SLOT(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, Invoke, 0);
static_assert(sizeof(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandlerVtbl) == slot(1));

IID_IS(ICoreWebView2EnvironmentOptions, "2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5");
SLOT(ICoreWebView2EnvironmentOptions, get_AdditionalBrowserArguments, 0);
SLOT(ICoreWebView2EnvironmentOptions, put_AdditionalBrowserArguments, 1);
SLOT(ICoreWebView2EnvironmentOptions, get_Language, 2);
SLOT(ICoreWebView2EnvironmentOptions, put_Language, 3);
SLOT(ICoreWebView2EnvironmentOptions, get_TargetCompatibleBrowserVersion, 4);
SLOT(ICoreWebView2EnvironmentOptions, put_TargetCompatibleBrowserVersion, 5);
SLOT(ICoreWebView2EnvironmentOptions, get_AllowSingleSignOnUsingOSPrimaryAccount, 6);
SLOT(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount, 7);
// Eight slots after IUnknown make the options table exactly eleven pointers, for example 88 bytes
// on a 64-bit build.
static_assert(sizeof(ICoreWebView2EnvironmentOptionsVtbl) == slot(8));

// ICoreWebView2 has 58 slots; _2 to _10 add 7 + 5 + 4 + 2 + 1 + 1 + 7 + 9 + 2 = 38.
IID_IS(ICoreWebView2_11, "0be78e56-c193-4051-b943-23b460c08bdb");
// The _11 table continues the ICoreWebView2 table in one flat struct, so slot 57 is reached
// through it.
static_assert(offsetof(ICoreWebView2_11Vtbl, remove_WindowCloseRequested) == slot(57));
// 58 base slots plus 38 added by _2 to _10 puts this method at slot 96, which is (3 + 96) × 8 =
// 792 bytes on a 64-bit build.
static_assert(offsetof(ICoreWebView2_11Vtbl, CallDevToolsProtocolMethodForSession) == slot(58 + 38));
// Slot 97, directly after CallDevToolsProtocolMethodForSession.
static_assert(offsetof(ICoreWebView2_11Vtbl, add_ContextMenuRequested) == slot(58 + 38 + 1));
// Slot 98 is the last _11 member checked.
static_assert(offsetof(ICoreWebView2_11Vtbl, remove_ContextMenuRequested) == slot(58 + 38 + 2));

IID_IS(ICoreWebView2ContextMenuRequestedEventHandler, "04d3fe1d-ab87-42fb-a898-da241d35b63c");
SLOT(ICoreWebView2ContextMenuRequestedEventHandler, Invoke, 0);
// Exactly four pointers, as for the other single-Invoke handler tables.
static_assert(sizeof(ICoreWebView2ContextMenuRequestedEventHandlerVtbl) == slot(1));

IID_IS(ICoreWebView2ContextMenuRequestedEventArgs, "a1d309ee-c03f-11eb-8529-0242ac130003");
// Only get_MenuItems is pinned in the event arguments.
SLOT(ICoreWebView2ContextMenuRequestedEventArgs, get_MenuItems, 0);

IID_IS(ICoreWebView2ContextMenuItemCollection, "f562a2f5-c415-45cf-b909-d4b7c1e276d3");
SLOT(ICoreWebView2ContextMenuItemCollection, get_Count, 0);
SLOT(ICoreWebView2ContextMenuItemCollection, GetValueAtIndex, 1);
// get_Count, GetValueAtIndex and RemoveValueAtIndex occupy slots 0 to 2 of the collection table.
SLOT(ICoreWebView2ContextMenuItemCollection, RemoveValueAtIndex, 2);

IID_IS(ICoreWebView2ContextMenuItem, "7aed49e3-a93f-497a-811c-749c6b6b6c65");
SLOT(ICoreWebView2ContextMenuItem, get_Name, 0);
// Only slots 0, 5 and 10 are named in these checks. The members between them are constrained only
// in that the three named ones must land at these exact offsets.
SLOT(ICoreWebView2ContextMenuItem, get_Kind, 5);
SLOT(ICoreWebView2ContextMenuItem, get_Children, 10);

}  // namespace
}  // namespace quillmere::win32::webview2
