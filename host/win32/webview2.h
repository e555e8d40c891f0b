// Our own declarations of the WebView2 interfaces the shell uses, in their binary layout: each
// interface is an object whose first member points to its table of functions, in slot order, after
// the three IUnknown slots. An interface the shell only calls declares its slots up to the last one
// it calls; a handler interface, which the shell implements, declares all of them.
// webview2_layout_check.cpp checks every slot and IID at compile time.
#pragma once

#include <windows.h>
#include <eventtoken.h>
#include <objidl.h>

namespace quillmere::win32::webview2 {

// Interfaces named in parameters that the shell never touches.
struct ICoreWebView2NewBrowserVersionAvailableEventHandler;
// A pointer to an incomplete struct is enough for a parameter type, so these need no slot tables;
// calling through one of them does not compile, which keeps the shell from using a layout it never
// declared.
struct ICoreWebView2ZoomFactorChangedEventHandler;
struct ICoreWebView2MoveFocusRequestedEventHandler;
struct ICoreWebView2FocusChangedEventHandler;
struct ICoreWebView2AcceleratorKeyPressedEventHandler;
struct ICoreWebView2ContentLoadingEventHandler;
struct ICoreWebView2SourceChangedEventHandler;
struct ICoreWebView2HistoryChangedEventHandler;
struct ICoreWebView2NavigationCompletedEventHandler;
struct ICoreWebView2ScriptDialogOpeningEventHandler;
struct ICoreWebView2PermissionRequestedEventHandler;
struct ICoreWebView2ProcessFailedEventHandler;
struct ICoreWebView2ExecuteScriptCompletedHandler;
struct ICoreWebView2CapturePreviewCompletedHandler;
struct ICoreWebView2WebMessageReceivedEventHandler;
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler;
struct ICoreWebView2DevToolsProtocolEventReceiver;
struct ICoreWebView2DocumentTitleChangedEventHandler;
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler;
struct ICoreWebView2HttpHeadersCollectionIterator;
struct ICoreWebView2HttpResponseHeaders;

// These types are named ahead of their definitions because the tables refer to one another, e.g.
// the controller's get_CoreWebView2 takes ICoreWebView2** before ICoreWebView2 is defined below.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2EnvironmentOptions;
struct ICoreWebView2Settings;
struct ICoreWebView2Deferral;
struct ICoreWebView2_11;
struct ICoreWebView2ContextMenuRequestedEventHandler;
struct ICoreWebView2ContextMenuRequestedEventArgs;
struct ICoreWebView2ContextMenuItemCollection;
struct ICoreWebView2ContextMenuItem;
struct ICoreWebView2HttpRequestHeaders;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2WindowFeatures;
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;
struct ICoreWebView2WebResourceRequestedEventHandler;
struct ICoreWebView2NavigationStartingEventHandler;
struct ICoreWebView2NewWindowRequestedEventHandler;
struct ICoreWebView2WindowCloseRequestedEventHandler;
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler;

// Each enum lists only the enumerators the shell names, with their values written out so they
// match the numbers the runtime receives by value.
enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT { COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL = 0 };
// focus_view passes this one as the reason to MoveFocus.
enum COREWEBVIEW2_MOVE_FOCUS_REASON { COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0 };
enum COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT { COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG = 0 };
// get_Kind can report any of these five kinds; the submenu kind is the one whose items come
// through get_Children.
enum COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND {
    COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND = 0,
    COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_CHECK_BOX = 1,
    COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_RADIO = 2,
    COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR = 3,
    COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SUBMENU = 4,
};

// The three slots every interface starts with.
#define QUILLMERE_IUNKNOWN_SLOTS(Self)                                              \
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(Self * self, REFIID iid, void** out); \
    ULONG(STDMETHODCALLTYPE* AddRef)(Self * self);                                    \
    ULONG(STDMETHODCALLTYPE* Release)(Self * self)

// A handler interface: IUnknown, then Invoke with the given parameters.
#define QUILLMERE_HANDLER(Self, ...)                                   \
    struct Self##Vtbl {                                                \
        QUILLMERE_IUNKNOWN_SLOTS(Self);                                \
        HRESULT(STDMETHODCALLTYPE* Invoke)(Self * self, __VA_ARGS__); \
    };                                                                 \
    struct Self {                                                      \
        const Self##Vtbl* lpVtbl;                                      \
    }

// ---- Environment ----

struct ICoreWebView2EnvironmentVtbl {
    // Counting from zero with the three IUnknown slots first, CreateCoreWebView2Controller is slot
    // 3 and CreateWebResourceResponse slot 4; start_web_view calls slot 3 with its own window as
    // the parent.
    QUILLMERE_IUNKNOWN_SLOTS(ICoreWebView2Environment);
    HRESULT(STDMETHODCALLTYPE* CreateCoreWebView2Controller)(
        ICoreWebView2Environment* self, HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler);
    // Builds a response from a content stream, a status code, a reason phrase and one string of
    // headers; the new response comes back through the last parameter.
    HRESULT(STDMETHODCALLTYPE* CreateWebResourceResponse)(ICoreWebView2Environment* self, IStream* content, int statusCode,
                                                          LPCWSTR reasonPhrase, LPCWSTR headers,
                                                          ICoreWebView2WebResourceResponse** response);
};
// Each interface struct holds only the table pointer, so every call reads obj->lpVtbl->Slot(obj,
// ...), passing the object again as self.
struct ICoreWebView2Environment {
    const ICoreWebView2EnvironmentVtbl* lpVtbl;
};

// Expands to a four-slot table, the three IUnknown slots and Invoke(self, errorCode, result), plus
// a struct holding the pointer to it; result is the environment the loader's create function
// produces.
QUILLMERE_HANDLER(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT errorCode,
                  ICoreWebView2Environment* result);
// start_web_view implements this one through make_handler; Invoke receives the error code and the
// controller.
QUILLMERE_HANDLER(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT errorCode,
                  ICoreWebView2Controller* result);

// ---- Controller ----

struct ICoreWebView2ControllerVtbl {
    // Zero-based slot positions: put_Bounds 6, MoveFocus 12, NotifyParentWindowPositionChanged 23,
    // Close 24, get_CoreWebView2 25; with eight-byte pointers on a 64-bit build, get_CoreWebView2
    // lies 200 bytes into the table.
    QUILLMERE_IUNKNOWN_SLOTS(ICoreWebView2Controller);
    HRESULT(STDMETHODCALLTYPE* get_IsVisible)(ICoreWebView2Controller* self, BOOL* isVisible);
    HRESULT(STDMETHODCALLTYPE* put_IsVisible)(ICoreWebView2Controller* self, BOOL isVisible);
    HRESULT(STDMETHODCALLTYPE* get_Bounds)(ICoreWebView2Controller* self, RECT* bounds);
    // The rectangle goes by value; fit_view passes the whole client rectangle, whose left and top
    // are 0.
    HRESULT(STDMETHODCALLTYPE* put_Bounds)(ICoreWebView2Controller* self, RECT bounds);
    HRESULT(STDMETHODCALLTYPE* get_ZoomFactor)(ICoreWebView2Controller* self, double* zoomFactor);
    HRESULT(STDMETHODCALLTYPE* put_ZoomFactor)(ICoreWebView2Controller* self, double zoomFactor);
    // Each add_ slot writes a token through its last parameter, and the matching remove_ slot
    // takes that token by value.
    HRESULT(STDMETHODCALLTYPE* add_ZoomFactorChanged)(ICoreWebView2Controller* self,
                                                      ICoreWebView2ZoomFactorChangedEventHandler* eventHandler,
                                                      EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_ZoomFactorChanged)(ICoreWebView2Controller* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* SetBoundsAndZoomFactor)(ICoreWebView2Controller* self, RECT bounds, double zoomFactor);
    HRESULT(STDMETHODCALLTYPE* MoveFocus)(ICoreWebView2Controller* self, COREWEBVIEW2_MOVE_FOCUS_REASON reason);
    HRESULT(STDMETHODCALLTYPE* add_MoveFocusRequested)(ICoreWebView2Controller* self,
                                                       ICoreWebView2MoveFocusRequestedEventHandler* eventHandler,
                                                       EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_MoveFocusRequested)(ICoreWebView2Controller* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* add_GotFocus)(ICoreWebView2Controller* self,
                                             ICoreWebView2FocusChangedEventHandler* eventHandler,
                                             EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_GotFocus)(ICoreWebView2Controller* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* add_LostFocus)(ICoreWebView2Controller* self,
                                              ICoreWebView2FocusChangedEventHandler* eventHandler,
                                              EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_LostFocus)(ICoreWebView2Controller* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* add_AcceleratorKeyPressed)(ICoreWebView2Controller* self,
                                                          ICoreWebView2AcceleratorKeyPressedEventHandler* eventHandler,
                                                          EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_AcceleratorKeyPressed)(ICoreWebView2Controller* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* get_ParentWindow)(ICoreWebView2Controller* self, HWND* parentWindow);
    HRESULT(STDMETHODCALLTYPE* put_ParentWindow)(ICoreWebView2Controller* self, HWND parentWindow);
    // report_move calls this on WM_MOVE and WM_MOVING.
    HRESULT(STDMETHODCALLTYPE* NotifyParentWindowPositionChanged)(ICoreWebView2Controller* self);
    // Called on WM_DESTROY, before the shell drops its references to the controller and the view.
    HRESULT(STDMETHODCALLTYPE* Close)(ICoreWebView2Controller* self);
    // The last declared slot: the table ends here, so a slot the shell wants later must be
    // appended after it in its true order, never inserted.
    HRESULT(STDMETHODCALLTYPE* get_CoreWebView2)(ICoreWebView2Controller* self, ICoreWebView2** coreWebView2);
};
struct ICoreWebView2Controller {
    const ICoreWebView2ControllerVtbl* lpVtbl;
};

// ---- The web view ----

struct ICoreWebView2Vtbl {
    // After IUnknown come 57 slots, 60 in all (indices 0 to 59): get_Settings is 3, get_Source 4,
    // add_WebResourceRequested 55, AddWebResourceRequestedFilter 57, add_WindowCloseRequested 59.
    // The table's size matters because ICoreWebView2_11Vtbl embeds it whole.
    QUILLMERE_IUNKNOWN_SLOTS(ICoreWebView2);
    // apply_settings reaches the settings table through this slot.
    HRESULT(STDMETHODCALLTYPE* get_Settings)(ICoreWebView2* self, ICoreWebView2Settings** settings);
    // The address comes back as a newly allocated wide string in the out parameter; page_address
    // hands it to take_co_task_string and returns "" when the call fails.
    HRESULT(STDMETHODCALLTYPE* get_Source)(ICoreWebView2* self, LPWSTR* uri);
    HRESULT(STDMETHODCALLTYPE* Navigate)(ICoreWebView2* self, LPCWSTR uri);
    HRESULT(STDMETHODCALLTYPE* NavigateToString)(ICoreWebView2* self, LPCWSTR htmlContent);
    HRESULT(STDMETHODCALLTYPE* add_NavigationStarting)(ICoreWebView2* self,
                                                       ICoreWebView2NavigationStartingEventHandler* eventHandler,
                                                       EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_NavigationStarting)(ICoreWebView2* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* add_ContentLoading)(ICoreWebView2* self, ICoreWebView2ContentLoadingEventHandler* eventHandler,
                                                   EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_ContentLoading)(ICoreWebView2* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* add_SourceChanged)(ICoreWebView2* self, ICoreWebView2SourceChangedEventHandler* eventHandler,
                                                  EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_SourceChanged)(ICoreWebView2* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* add_HistoryChanged)(ICoreWebView2* self, ICoreWebView2HistoryChangedEventHandler* eventHandler,
                                                   EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_HistoryChanged)(ICoreWebView2* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* add_NavigationCompleted)(ICoreWebView2* self,
                                                        ICoreWebView2NavigationCompletedEventHandler* eventHandler,
                                                        EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_NavigationCompleted)(ICoreWebView2* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* add_FrameNavigationStarting)(ICoreWebView2* self,
                                                            ICoreWebView2NavigationStartingEventHandler* eventHandler,
                                                            EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_FrameNavigationStarting)(ICoreWebView2* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* add_FrameNavigationCompleted)(ICoreWebView2* self,
                                                             ICoreWebView2NavigationCompletedEventHandler* eventHandler,
                                                             EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_FrameNavigationCompleted)(ICoreWebView2* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* add_ScriptDialogOpening)(ICoreWebView2* self,
                                                        ICoreWebView2ScriptDialogOpeningEventHandler* eventHandler,
                                                        EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_ScriptDialogOpening)(ICoreWebView2* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* add_PermissionRequested)(ICoreWebView2* self,
                                                        ICoreWebView2PermissionRequestedEventHandler* eventHandler,
                                                        EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_PermissionRequested)(ICoreWebView2* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* add_ProcessFailed)(ICoreWebView2* self, ICoreWebView2ProcessFailedEventHandler* eventHandler,
                                                  EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_ProcessFailed)(ICoreWebView2* self, EventRegistrationToken token);
    // Its completion handler, declared near the end, receives an error code and a string;
    // RemoveScriptToExecuteOnDocumentCreated takes an id string.
    HRESULT(STDMETHODCALLTYPE* AddScriptToExecuteOnDocumentCreated)(
        ICoreWebView2* self, LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler);
    HRESULT(STDMETHODCALLTYPE* RemoveScriptToExecuteOnDocumentCreated)(ICoreWebView2* self, LPCWSTR id);
    // The result reaches the ExecuteScriptCompletedHandler declared near the end of this header.
    HRESULT(STDMETHODCALLTYPE* ExecuteScript)(ICoreWebView2* self, LPCWSTR javaScript,
                                              ICoreWebView2ExecuteScriptCompletedHandler* handler);
    HRESULT(STDMETHODCALLTYPE* CapturePreview)(ICoreWebView2* self, COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT imageFormat,
                                               IStream* imageStream, ICoreWebView2CapturePreviewCompletedHandler* handler);
    HRESULT(STDMETHODCALLTYPE* Reload)(ICoreWebView2* self);
    HRESULT(STDMETHODCALLTYPE* PostWebMessageAsJson)(ICoreWebView2* self, LPCWSTR webMessageAsJson);
    HRESULT(STDMETHODCALLTYPE* PostWebMessageAsString)(ICoreWebView2* self, LPCWSTR webMessageAsString);
    // The handler type stays incomplete, so the shell can register one made elsewhere but never
    // call into it through this header.
    HRESULT(STDMETHODCALLTYPE* add_WebMessageReceived)(ICoreWebView2* self, ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                       EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_WebMessageReceived)(ICoreWebView2* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* CallDevToolsProtocolMethod)(ICoreWebView2* self, LPCWSTR methodName, LPCWSTR parametersAsJson,
                                                           ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler);
    // The value slots here write through a pointer and return only an HRESULT, like every other
    // getter in these tables.
    HRESULT(STDMETHODCALLTYPE* get_BrowserProcessId)(ICoreWebView2* self, UINT32* value);
    HRESULT(STDMETHODCALLTYPE* get_CanGoBack)(ICoreWebView2* self, BOOL* canGoBack);
    HRESULT(STDMETHODCALLTYPE* get_CanGoForward)(ICoreWebView2* self, BOOL* canGoForward);
    HRESULT(STDMETHODCALLTYPE* GoBack)(ICoreWebView2* self);
    HRESULT(STDMETHODCALLTYPE* GoForward)(ICoreWebView2* self);
    HRESULT(STDMETHODCALLTYPE* GetDevToolsProtocolEventReceiver)(ICoreWebView2* self, LPCWSTR eventName,
                                                                 ICoreWebView2DevToolsProtocolEventReceiver** receiver);
    HRESULT(STDMETHODCALLTYPE* Stop)(ICoreWebView2* self);
    HRESULT(STDMETHODCALLTYPE* add_NewWindowRequested)(ICoreWebView2* self,
                                                       ICoreWebView2NewWindowRequestedEventHandler* eventHandler,
                                                       EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_NewWindowRequested)(ICoreWebView2* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* add_DocumentTitleChanged)(ICoreWebView2* self,
                                                         ICoreWebView2DocumentTitleChangedEventHandler* eventHandler,
                                                         EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_DocumentTitleChanged)(ICoreWebView2* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* get_DocumentTitle)(ICoreWebView2* self, LPWSTR* title);
    // The object travels as a VARIANT pointer, a type windows.h brings in.
    HRESULT(STDMETHODCALLTYPE* AddHostObjectToScript)(ICoreWebView2* self, LPCWSTR name, VARIANT* object);
    HRESULT(STDMETHODCALLTYPE* RemoveHostObjectFromScript)(ICoreWebView2* self, LPCWSTR name);
    HRESULT(STDMETHODCALLTYPE* OpenDevToolsWindow)(ICoreWebView2* self);
    HRESULT(STDMETHODCALLTYPE* add_ContainsFullScreenElementChanged)(
        ICoreWebView2* self, ICoreWebView2ContainsFullScreenElementChangedEventHandler* eventHandler,
        EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_ContainsFullScreenElementChanged)(ICoreWebView2* self, EventRegistrationToken token);
    HRESULT(STDMETHODCALLTYPE* get_ContainsFullScreenElement)(ICoreWebView2* self, BOOL* containsFullScreenElement);
    HRESULT(STDMETHODCALLTYPE* add_WebResourceRequested)(ICoreWebView2* self,
                                                         ICoreWebView2WebResourceRequestedEventHandler* eventHandler,
                                                         EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_WebResourceRequested)(ICoreWebView2* self, EventRegistrationToken token);
    // The filter takes an address pattern and a resource context; only the context with value 0 is
    // declared, so that is the only one a caller can name.
    HRESULT(STDMETHODCALLTYPE* AddWebResourceRequestedFilter)(ICoreWebView2* self, LPCWSTR uri,
                                                              COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext);
    HRESULT(STDMETHODCALLTYPE* RemoveWebResourceRequestedFilter)(ICoreWebView2* self, LPCWSTR uri,
                                                                 COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext);
    // The last slot of this table; the matching removal slot follows the embedded copy in
    // ICoreWebView2_11Vtbl.
    HRESULT(STDMETHODCALLTYPE* add_WindowCloseRequested)(ICoreWebView2* self,
                                                         ICoreWebView2WindowCloseRequestedEventHandler* eventHandler,
                                                         EventRegistrationToken* token);
};
// The view that get_CoreWebView2 hands out; WebViewWindow keeps it in view_.
struct ICoreWebView2 {
    const ICoreWebView2Vtbl* lpVtbl;
};

// ---- Settings: up to the zoom control ----

struct ICoreWebView2SettingsVtbl {
    // Zero-based, put_IsScriptEnabled is slot 4, put_AreDevToolsEnabled 12 and
    // put_IsZoomControlEnabled 18, the last declared; apply_settings calls these three.
    QUILLMERE_IUNKNOWN_SLOTS(ICoreWebView2Settings);
    HRESULT(STDMETHODCALLTYPE* get_IsScriptEnabled)(ICoreWebView2Settings* self, BOOL* isScriptEnabled);
    // A C++ bool passed here converts to 0 or 1.
    HRESULT(STDMETHODCALLTYPE* put_IsScriptEnabled)(ICoreWebView2Settings* self, BOOL isScriptEnabled);
    HRESULT(STDMETHODCALLTYPE* get_IsWebMessageEnabled)(ICoreWebView2Settings* self, BOOL* isWebMessageEnabled);
    HRESULT(STDMETHODCALLTYPE* put_IsWebMessageEnabled)(ICoreWebView2Settings* self, BOOL isWebMessageEnabled);
    HRESULT(STDMETHODCALLTYPE* get_AreDefaultScriptDialogsEnabled)(ICoreWebView2Settings* self, BOOL* enabled);
    HRESULT(STDMETHODCALLTYPE* put_AreDefaultScriptDialogsEnabled)(ICoreWebView2Settings* self, BOOL enabled);
    HRESULT(STDMETHODCALLTYPE* get_IsStatusBarEnabled)(ICoreWebView2Settings* self, BOOL* isStatusBarEnabled);
    HRESULT(STDMETHODCALLTYPE* put_IsStatusBarEnabled)(ICoreWebView2Settings* self, BOOL isStatusBarEnabled);
    HRESULT(STDMETHODCALLTYPE* get_AreDevToolsEnabled)(ICoreWebView2Settings* self, BOOL* areDevToolsEnabled);
    HRESULT(STDMETHODCALLTYPE* put_AreDevToolsEnabled)(ICoreWebView2Settings* self, BOOL areDevToolsEnabled);
    HRESULT(STDMETHODCALLTYPE* get_AreDefaultContextMenusEnabled)(ICoreWebView2Settings* self, BOOL* enabled);
    HRESULT(STDMETHODCALLTYPE* put_AreDefaultContextMenusEnabled)(ICoreWebView2Settings* self, BOOL enabled);
    HRESULT(STDMETHODCALLTYPE* get_AreHostObjectsAllowed)(ICoreWebView2Settings* self, BOOL* allowed);
    HRESULT(STDMETHODCALLTYPE* put_AreHostObjectsAllowed)(ICoreWebView2Settings* self, BOOL allowed);
    HRESULT(STDMETHODCALLTYPE* get_IsZoomControlEnabled)(ICoreWebView2Settings* self, BOOL* enabled);
    HRESULT(STDMETHODCALLTYPE* put_IsZoomControlEnabled)(ICoreWebView2Settings* self, BOOL enabled);
};
struct ICoreWebView2Settings {
    const ICoreWebView2SettingsVtbl* lpVtbl;
};

// ---- Requests for the own origin ----

QUILLMERE_HANDLER(ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2* sender,
                  ICoreWebView2WebResourceRequestedEventArgs* args);

// Slots 3 to 6: get_Request, get_Response, put_Response, GetDeferral; a handler that answers later
// takes a deferral and calls its Complete once it has set the response.
struct ICoreWebView2WebResourceRequestedEventArgsVtbl {
    QUILLMERE_IUNKNOWN_SLOTS(ICoreWebView2WebResourceRequestedEventArgs);
    HRESULT(STDMETHODCALLTYPE* get_Request)(ICoreWebView2WebResourceRequestedEventArgs* self,
                                            ICoreWebView2WebResourceRequest** request);
    HRESULT(STDMETHODCALLTYPE* get_Response)(ICoreWebView2WebResourceRequestedEventArgs* self,
                                             ICoreWebView2WebResourceResponse** response);
    // The response passed here is one built with the environment's CreateWebResourceResponse.
    HRESULT(STDMETHODCALLTYPE* put_Response)(ICoreWebView2WebResourceRequestedEventArgs* self,
                                             ICoreWebView2WebResourceResponse* response);
    HRESULT(STDMETHODCALLTYPE* GetDeferral)(ICoreWebView2WebResourceRequestedEventArgs* self, ICoreWebView2Deferral** deferral);
};
struct ICoreWebView2WebResourceRequestedEventArgs {
    const ICoreWebView2WebResourceRequestedEventArgsVtbl* lpVtbl;
};

struct ICoreWebView2WebResourceRequestVtbl {
    QUILLMERE_IUNKNOWN_SLOTS(ICoreWebView2WebResourceRequest);
    // get_Headers, slot 9, is the last declared and leads to the headers table below.
    HRESULT(STDMETHODCALLTYPE* get_Uri)(ICoreWebView2WebResourceRequest* self, LPWSTR* uri);
    HRESULT(STDMETHODCALLTYPE* put_Uri)(ICoreWebView2WebResourceRequest* self, LPCWSTR uri);
    HRESULT(STDMETHODCALLTYPE* get_Method)(ICoreWebView2WebResourceRequest* self, LPWSTR* method);
    HRESULT(STDMETHODCALLTYPE* put_Method)(ICoreWebView2WebResourceRequest* self, LPCWSTR method);
    // The request body comes as an IStream, a type objidl.h declares.
    HRESULT(STDMETHODCALLTYPE* get_Content)(ICoreWebView2WebResourceRequest* self, IStream** content);
    HRESULT(STDMETHODCALLTYPE* put_Content)(ICoreWebView2WebResourceRequest* self, IStream* content);
    HRESULT(STDMETHODCALLTYPE* get_Headers)(ICoreWebView2WebResourceRequest* self, ICoreWebView2HttpRequestHeaders** headers);
};
struct ICoreWebView2WebResourceRequest {
    const ICoreWebView2WebResourceRequestVtbl* lpVtbl;
};

struct ICoreWebView2HttpRequestHeadersVtbl {
    QUILLMERE_IUNKNOWN_SLOTS(ICoreWebView2HttpRequestHeaders);
    // The one declared slot: looks up a header by name and returns its value as a newly allocated
    // string.
    HRESULT(STDMETHODCALLTYPE* GetHeader)(ICoreWebView2HttpRequestHeaders* self, LPCWSTR name, LPWSTR* value);
};
struct ICoreWebView2HttpRequestHeaders {
    const ICoreWebView2HttpRequestHeadersVtbl* lpVtbl;
};

// The shell only makes responses (CreateWebResourceResponse) and hands them on.
struct ICoreWebView2WebResourceResponseVtbl {
    // With only the IUnknown slots, the object can be reference-counted and queried but nothing
    // more.
    QUILLMERE_IUNKNOWN_SLOTS(ICoreWebView2WebResourceResponse);
};
struct ICoreWebView2WebResourceResponse {
    const ICoreWebView2WebResourceResponseVtbl* lpVtbl;
};

struct ICoreWebView2DeferralVtbl {
    QUILLMERE_IUNKNOWN_SLOTS(ICoreWebView2Deferral);
    // Completing a deferral tells the runtime that the deferred answer is ready.
    HRESULT(STDMETHODCALLTYPE* Complete)(ICoreWebView2Deferral* self);
};
struct ICoreWebView2Deferral {
    const ICoreWebView2DeferralVtbl* lpVtbl;
};

// ---- Navigation ----

QUILLMERE_HANDLER(ICoreWebView2NavigationStartingEventHandler, ICoreWebView2* sender,
                  ICoreWebView2NavigationStartingEventArgs* args);

// Slots 3 to 8; put_Cancel, the last, takes a BOOL, and a nonzero value inside Invoke stops the
// navigation.
struct ICoreWebView2NavigationStartingEventArgsVtbl {
    QUILLMERE_IUNKNOWN_SLOTS(ICoreWebView2NavigationStartingEventArgs);
    // The address the navigation is heading to, as a newly allocated string.
    HRESULT(STDMETHODCALLTYPE* get_Uri)(ICoreWebView2NavigationStartingEventArgs* self, LPWSTR* uri);
    HRESULT(STDMETHODCALLTYPE* get_IsUserInitiated)(ICoreWebView2NavigationStartingEventArgs* self, BOOL* isUserInitiated);
    HRESULT(STDMETHODCALLTYPE* get_IsRedirected)(ICoreWebView2NavigationStartingEventArgs* self, BOOL* isRedirected);
    HRESULT(STDMETHODCALLTYPE* get_RequestHeaders)(ICoreWebView2NavigationStartingEventArgs* self,
                                                   ICoreWebView2HttpRequestHeaders** requestHeaders);
    HRESULT(STDMETHODCALLTYPE* get_Cancel)(ICoreWebView2NavigationStartingEventArgs* self, BOOL* cancel);
    HRESULT(STDMETHODCALLTYPE* put_Cancel)(ICoreWebView2NavigationStartingEventArgs* self, BOOL cancel);
};
struct ICoreWebView2NavigationStartingEventArgs {
    const ICoreWebView2NavigationStartingEventArgsVtbl* lpVtbl;
};

// ---- Further windows ----

QUILLMERE_HANDLER(ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2* sender,
                  ICoreWebView2NewWindowRequestedEventArgs* args);

// Unlike most pairs in these tables, put_NewWindow comes before get_NewWindow and put_Handled
// before get_Handled; the order follows the binary table, so the fields must not be sorted.
struct ICoreWebView2NewWindowRequestedEventArgsVtbl {
    QUILLMERE_IUNKNOWN_SLOTS(ICoreWebView2NewWindowRequestedEventArgs);
    // get_WindowFeatures, slot 10, is the last declared; GetDeferral at 9 lets the handler answer
    // after Invoke returns.
    HRESULT(STDMETHODCALLTYPE* get_Uri)(ICoreWebView2NewWindowRequestedEventArgs* self, LPWSTR* uri);
    HRESULT(STDMETHODCALLTYPE* put_NewWindow)(ICoreWebView2NewWindowRequestedEventArgs* self, ICoreWebView2* newWindow);
    HRESULT(STDMETHODCALLTYPE* get_NewWindow)(ICoreWebView2NewWindowRequestedEventArgs* self, ICoreWebView2** newWindow);
    HRESULT(STDMETHODCALLTYPE* put_Handled)(ICoreWebView2NewWindowRequestedEventArgs* self, BOOL handled);
    HRESULT(STDMETHODCALLTYPE* get_Handled)(ICoreWebView2NewWindowRequestedEventArgs* self, BOOL* handled);
    HRESULT(STDMETHODCALLTYPE* get_IsUserInitiated)(ICoreWebView2NewWindowRequestedEventArgs* self, BOOL* isUserInitiated);
    HRESULT(STDMETHODCALLTYPE* GetDeferral)(ICoreWebView2NewWindowRequestedEventArgs* self, ICoreWebView2Deferral** deferral);
    HRESULT(STDMETHODCALLTYPE* get_WindowFeatures)(ICoreWebView2NewWindowRequestedEventArgs* self,
                                                   ICoreWebView2WindowFeatures** value);
};
struct ICoreWebView2NewWindowRequestedEventArgs {
    const ICoreWebView2NewWindowRequestedEventArgsVtbl* lpVtbl;
};

struct ICoreWebView2WindowFeaturesVtbl {
    QUILLMERE_IUNKNOWN_SLOTS(ICoreWebView2WindowFeatures);
    // The two flags say whether Left and Top, or Width and Height, carry values; all four are
    // unsigned 32-bit numbers.
    HRESULT(STDMETHODCALLTYPE* get_HasPosition)(ICoreWebView2WindowFeatures* self, BOOL* value);
    HRESULT(STDMETHODCALLTYPE* get_HasSize)(ICoreWebView2WindowFeatures* self, BOOL* value);
    HRESULT(STDMETHODCALLTYPE* get_Left)(ICoreWebView2WindowFeatures* self, UINT32* value);
    HRESULT(STDMETHODCALLTYPE* get_Top)(ICoreWebView2WindowFeatures* self, UINT32* value);
    // get_Height comes before get_Width here, and that order is part of the layout.
    HRESULT(STDMETHODCALLTYPE* get_Height)(ICoreWebView2WindowFeatures* self, UINT32* value);
    HRESULT(STDMETHODCALLTYPE* get_Width)(ICoreWebView2WindowFeatures* self, UINT32* value);
};
struct ICoreWebView2WindowFeatures {
    const ICoreWebView2WindowFeaturesVtbl* lpVtbl;
};

// Its arguments are a plain IUnknown.
QUILLMERE_HANDLER(ICoreWebView2WindowCloseRequestedEventHandler, ICoreWebView2* sender, IUnknown* args);

// ---- Environment options (implemented by the shell) ----

struct ICoreWebView2EnvironmentOptionsVtbl {
    // The shell implements this table, so all eight slots must hold working functions; by COM
    // convention a string handed out through an LPWSTR out parameter is allocated with
    // CoTaskMemAlloc and freed by the caller.
    QUILLMERE_IUNKNOWN_SLOTS(ICoreWebView2EnvironmentOptions);
    HRESULT(STDMETHODCALLTYPE* get_AdditionalBrowserArguments)(ICoreWebView2EnvironmentOptions* self, LPWSTR* value);
    HRESULT(STDMETHODCALLTYPE* put_AdditionalBrowserArguments)(ICoreWebView2EnvironmentOptions* self, LPCWSTR value);
    HRESULT(STDMETHODCALLTYPE* get_Language)(ICoreWebView2EnvironmentOptions* self, LPWSTR* value);
    HRESULT(STDMETHODCALLTYPE* put_Language)(ICoreWebView2EnvironmentOptions* self, LPCWSTR value);
    HRESULT(STDMETHODCALLTYPE* get_TargetCompatibleBrowserVersion)(ICoreWebView2EnvironmentOptions* self, LPWSTR* value);
    HRESULT(STDMETHODCALLTYPE* put_TargetCompatibleBrowserVersion)(ICoreWebView2EnvironmentOptions* self, LPCWSTR value);
    // The last pair takes and returns a BOOL rather than a string.
    HRESULT(STDMETHODCALLTYPE* get_AllowSingleSignOnUsingOSPrimaryAccount)(ICoreWebView2EnvironmentOptions* self,
                                                                           BOOL* allow);
    HRESULT(STDMETHODCALLTYPE* put_AllowSingleSignOnUsingOSPrimaryAccount)(ICoreWebView2EnvironmentOptions* self,
                                                                           BOOL allow);
};
struct ICoreWebView2EnvironmentOptions {
    const ICoreWebView2EnvironmentOptionsVtbl* lpVtbl;
};

// ---- The context menu: ICoreWebView2_11, reached from the view by QueryInterface ----

// ICoreWebView2 whole, the slots of ICoreWebView2_2 to _10 (which the shell never calls), then _11's.
struct ICoreWebView2_11Vtbl {
    // Embedding ICoreWebView2Vtbl by value puts its 60 slots first, so remove_WindowCloseRequested
    // lands at index 60; adding a field to ICoreWebView2Vtbl would shift every slot below it.
    ICoreWebView2Vtbl core;
    // Its self parameter is typed ICoreWebView2_11*, since it is reached through this table.
    HRESULT(STDMETHODCALLTYPE* remove_WindowCloseRequested)(ICoreWebView2_11* self, EventRegistrationToken token);
    // The 38 untyped pointers cover indices 61 to 98; the count must stay exact or
    // add_ContextMenuRequested leaves index 100.
    void* slots_2_to_10[38];
    // Index 99, held untyped since the shell never calls it.
    void* CallDevToolsProtocolMethodForSession;
    // Index 100, with remove_ContextMenuRequested at 101 and nothing declared beyond.
    HRESULT(STDMETHODCALLTYPE* add_ContextMenuRequested)(ICoreWebView2_11* self,
                                                         ICoreWebView2ContextMenuRequestedEventHandler* eventHandler,
                                                         EventRegistrationToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_ContextMenuRequested)(ICoreWebView2_11* self, EventRegistrationToken token);
};
// The embedded core table is reached as lpVtbl->core, and its functions take an ICoreWebView2* as
// self.
struct ICoreWebView2_11 {
    const ICoreWebView2_11Vtbl* lpVtbl;
};

// Invoke receives the view as sender and the args that lead to the menu's items.
QUILLMERE_HANDLER(ICoreWebView2ContextMenuRequestedEventHandler, ICoreWebView2* sender,
                  ICoreWebView2ContextMenuRequestedEventArgs* args);

struct ICoreWebView2ContextMenuRequestedEventArgsVtbl {
    QUILLMERE_IUNKNOWN_SLOTS(ICoreWebView2ContextMenuRequestedEventArgs);
    // The only declared slot, returning the collection of items the menu would show.
    HRESULT(STDMETHODCALLTYPE* get_MenuItems)(ICoreWebView2ContextMenuRequestedEventArgs* self,
                                              ICoreWebView2ContextMenuItemCollection** value);
};
struct ICoreWebView2ContextMenuRequestedEventArgs {
    const ICoreWebView2ContextMenuRequestedEventArgsVtbl* lpVtbl;
};

struct ICoreWebView2ContextMenuItemCollectionVtbl {
    QUILLMERE_IUNKNOWN_SLOTS(ICoreWebView2ContextMenuItemCollection);
    // Items are addressed by indices 0 to count minus one, as read through get_Count.
    HRESULT(STDMETHODCALLTYPE* get_Count)(ICoreWebView2ContextMenuItemCollection* self, UINT32* value);
    HRESULT(STDMETHODCALLTYPE* GetValueAtIndex)(ICoreWebView2ContextMenuItemCollection* self, UINT32 index,
                                                ICoreWebView2ContextMenuItem** value);
    HRESULT(STDMETHODCALLTYPE* RemoveValueAtIndex)(ICoreWebView2ContextMenuItemCollection* self, UINT32 index);
};
struct ICoreWebView2ContextMenuItemCollection {
    const ICoreWebView2ContextMenuItemCollectionVtbl* lpVtbl;
};

struct ICoreWebView2ContextMenuItemVtbl {
    QUILLMERE_IUNKNOWN_SLOTS(ICoreWebView2ContextMenuItem);
    // Zero-based, get_Name is slot 3 and get_Children 13; put_IsEnabled and put_IsChecked precede
    // their getters, and that order must be kept.
    HRESULT(STDMETHODCALLTYPE* get_Name)(ICoreWebView2ContextMenuItem* self, LPWSTR* value);
    HRESULT(STDMETHODCALLTYPE* get_Label)(ICoreWebView2ContextMenuItem* self, LPWSTR* value);
    // The command id is a signed 32-bit number.
    HRESULT(STDMETHODCALLTYPE* get_CommandId)(ICoreWebView2ContextMenuItem* self, INT32* value);
    HRESULT(STDMETHODCALLTYPE* get_ShortcutKeyDescription)(ICoreWebView2ContextMenuItem* self, LPWSTR* value);
    HRESULT(STDMETHODCALLTYPE* get_Icon)(ICoreWebView2ContextMenuItem* self, IStream** value);
    HRESULT(STDMETHODCALLTYPE* get_Kind)(ICoreWebView2ContextMenuItem* self, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* value);
    HRESULT(STDMETHODCALLTYPE* put_IsEnabled)(ICoreWebView2ContextMenuItem* self, BOOL value);
    HRESULT(STDMETHODCALLTYPE* get_IsEnabled)(ICoreWebView2ContextMenuItem* self, BOOL* value);
    HRESULT(STDMETHODCALLTYPE* put_IsChecked)(ICoreWebView2ContextMenuItem* self, BOOL value);
    HRESULT(STDMETHODCALLTYPE* get_IsChecked)(ICoreWebView2ContextMenuItem* self, BOOL* value);
    // Yields a collection of the same type, so a submenu is walked with the same three slots as
    // the top-level list.
    HRESULT(STDMETHODCALLTYPE* get_Children)(ICoreWebView2ContextMenuItem* self,
                                             ICoreWebView2ContextMenuItemCollection** value);
};
struct ICoreWebView2ContextMenuItem {
    const ICoreWebView2ContextMenuItemVtbl* lpVtbl;
};

// ---- Document scripts ----

QUILLMERE_HANDLER(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT errorCode, LPCWSTR result);
// `result` is the script's value as JSON.
QUILLMERE_HANDLER(ICoreWebView2ExecuteScriptCompletedHandler, HRESULT errorCode, LPCWSTR result);

#undef QUILLMERE_HANDLER

// ---- IIDs ----

inline constexpr GUID IID_ICoreWebView2Environment = {0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
// Each GUID is written as the standard four fields: a 32-bit number, two 16-bit numbers and eight
// bytes; QueryInterface matches all 16 bytes, so one wrong byte makes the query for that interface
// fail.
inline constexpr GUID IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler = {
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
inline constexpr GUID IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler = {
    0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
inline constexpr GUID IID_ICoreWebView2Controller = {0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
inline constexpr GUID IID_ICoreWebView2 = {0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
inline constexpr GUID IID_ICoreWebView2Settings = {0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
inline constexpr GUID IID_ICoreWebView2WebResourceRequestedEventHandler = {
    0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
inline constexpr GUID IID_ICoreWebView2WebResourceRequestedEventArgs = {
    0x453e667f, 0x12c7, 0x49d4, {0xbe, 0x6d, 0xdd, 0xbe, 0x79, 0x56, 0xf5, 0x7a}};
inline constexpr GUID IID_ICoreWebView2WebResourceRequest = {
    0x97055cd4, 0x512c, 0x4264, {0x8b, 0x5f, 0xe3, 0xf4, 0x46, 0xce, 0xa6, 0xa5}};
inline constexpr GUID IID_ICoreWebView2WebResourceResponse = {
    0xaafcc94f, 0xfa27, 0x48fd, {0x97, 0xdf, 0x83, 0x0e, 0xf7, 0x5a, 0xae, 0xc9}};
inline constexpr GUID IID_ICoreWebView2HttpRequestHeaders = {
    0xe86cac0e, 0x5523, 0x465c, {0xb5, 0x36, 0x8f, 0xb9, 0xfc, 0x8c, 0x8c, 0x60}};
inline constexpr GUID IID_ICoreWebView2Deferral = {0xc10e7f7b, 0xb585, 0x46f0, {0xa6, 0x23, 0x8b, 0xef, 0xbf, 0x3e, 0x4e, 0xe0}};
inline constexpr GUID IID_ICoreWebView2NavigationStartingEventHandler = {
    0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
inline constexpr GUID IID_ICoreWebView2NavigationStartingEventArgs = {
    0x5b495469, 0xe119, 0x438a, {0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49}};
inline constexpr GUID IID_ICoreWebView2NewWindowRequestedEventHandler = {
    0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
inline constexpr GUID IID_ICoreWebView2NewWindowRequestedEventArgs = {
    0x34acb11c, 0xfc37, 0x4418, {0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9}};
inline constexpr GUID IID_ICoreWebView2WindowFeatures = {
    0x5eaf559f, 0xb46e, 0x4397, {0x88, 0x60, 0xe4, 0x22, 0xf2, 0x87, 0xff, 0x1e}};
inline constexpr GUID IID_ICoreWebView2WindowCloseRequestedEventHandler = {
    0x5c19e9e0, 0x092f, 0x486b, {0xaf, 0xfa, 0xca, 0x82, 0x31, 0x91, 0x30, 0x39}};
inline constexpr GUID IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler = {
    0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
inline constexpr GUID IID_ICoreWebView2ExecuteScriptCompletedHandler = {
    0x49511172, 0xcc67, 0x4bca, {0x99, 0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc}};
inline constexpr GUID IID_ICoreWebView2EnvironmentOptions = {
    0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
// The identity queried on the view to reach the context menu slots.
inline constexpr GUID IID_ICoreWebView2_11 = {0x0be78e56, 0xc193, 0x4051, {0xb9, 0x43, 0x23, 0xb4, 0x60, 0xc0, 0x8b, 0xdb}};
inline constexpr GUID IID_ICoreWebView2ContextMenuRequestedEventHandler = {
    0x04d3fe1d, 0xab87, 0x42fb, {0xa8, 0x98, 0xda, 0x24, 0x1d, 0x35, 0xb6, 0x3c}};
inline constexpr GUID IID_ICoreWebView2ContextMenuRequestedEventArgs = {
    0xa1d309ee, 0xc03f, 0x11eb, {0x85, 0x29, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03}};
inline constexpr GUID IID_ICoreWebView2ContextMenuItemCollection = {
    0xf562a2f5, 0xc415, 0x45cf, {0xb9, 0x09, 0xd4, 0xb7, 0xc1, 0xe2, 0x76, 0xd3}};
inline constexpr GUID IID_ICoreWebView2ContextMenuItem = {
    0x7aed49e3, 0xa93f, 0x497a, {0x81, 0x1c, 0x74, 0x9c, 0x6b, 0x6b, 0x6c, 0x65}};

// The IID of each interface, for the handler template and the test double.
template <class Interface>
struct InterfaceId;
// Defines an explicit specialization holding a reference to the matching IID constant; the pasted
// name means a new interface needs a constant named IID_ plus its exact type name.
#define QUILLMERE_INTERFACE_ID(Interface) \
    template <>                           \
    struct InterfaceId<Interface> {       \
        static constexpr const GUID& value = IID_##Interface; \
    }
// The primary template is declared but never defined, so InterfaceId<T>::value compiles only for
// the types listed here.
QUILLMERE_INTERFACE_ID(ICoreWebView2Environment);
QUILLMERE_INTERFACE_ID(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler);
QUILLMERE_INTERFACE_ID(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler);
QUILLMERE_INTERFACE_ID(ICoreWebView2Controller);
QUILLMERE_INTERFACE_ID(ICoreWebView2);
QUILLMERE_INTERFACE_ID(ICoreWebView2Settings);
QUILLMERE_INTERFACE_ID(ICoreWebView2WebResourceRequestedEventHandler);
QUILLMERE_INTERFACE_ID(ICoreWebView2WebResourceRequestedEventArgs);
QUILLMERE_INTERFACE_ID(ICoreWebView2WebResourceRequest);
QUILLMERE_INTERFACE_ID(ICoreWebView2WebResourceResponse);
QUILLMERE_INTERFACE_ID(ICoreWebView2HttpRequestHeaders);
QUILLMERE_INTERFACE_ID(ICoreWebView2Deferral);
QUILLMERE_INTERFACE_ID(ICoreWebView2NavigationStartingEventHandler);
QUILLMERE_INTERFACE_ID(ICoreWebView2NavigationStartingEventArgs);
QUILLMERE_INTERFACE_ID(ICoreWebView2NewWindowRequestedEventHandler);
QUILLMERE_INTERFACE_ID(ICoreWebView2NewWindowRequestedEventArgs);
QUILLMERE_INTERFACE_ID(ICoreWebView2WindowFeatures);
QUILLMERE_INTERFACE_ID(ICoreWebView2WindowCloseRequestedEventHandler);
QUILLMERE_INTERFACE_ID(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler);
QUILLMERE_INTERFACE_ID(ICoreWebView2ExecuteScriptCompletedHandler);
QUILLMERE_INTERFACE_ID(ICoreWebView2EnvironmentOptions);
// Listed so the IID for the context menu query can be taken from the type itself.
QUILLMERE_INTERFACE_ID(ICoreWebView2_11);
QUILLMERE_INTERFACE_ID(ICoreWebView2ContextMenuRequestedEventHandler);
QUILLMERE_INTERFACE_ID(ICoreWebView2ContextMenuRequestedEventArgs);
QUILLMERE_INTERFACE_ID(ICoreWebView2ContextMenuItemCollection);
QUILLMERE_INTERFACE_ID(ICoreWebView2ContextMenuItem);
#undef QUILLMERE_INTERFACE_ID

// ---- The loader's two entry points ----

using CreateEnvironmentWithOptions = HRESULT(STDMETHODCALLTYPE*)(PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
                                                                 ICoreWebView2EnvironmentOptions* environmentOptions,
                                                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
using GetAvailableBrowserVersionString = HRESULT(STDMETHODCALLTYPE*)(PCWSTR browserExecutableFolder, LPWSTR* versionInfo);

// Export names are narrow strings, the form GetProcAddress accepts; the address found under this
// name is called as CreateEnvironmentWithOptions, so that signature must match the export exactly.
inline constexpr const char* kCreateEnvironmentExport = "CreateCoreWebView2EnvironmentWithOptions";
// The export returns the version text as an allocated wide string through its second parameter,
// after an optional browser folder.
inline constexpr const char* kVersionExport = "GetAvailableCoreWebView2BrowserVersionString";

}  // namespace quillmere::win32::webview2
