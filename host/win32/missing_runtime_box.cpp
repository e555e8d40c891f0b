/*
 * Shows an error task dialog with no owner and the runtime's download page as a hyperlink. The
 * dialog's callback opens the link through ShellExecuteW while the dialog stays up.
 */
#include "win32/missing_runtime_box.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>

namespace quillmere::win32 {

namespace {

std::wstring box_text() {
    // The same address is both the link target and its visible text.
    const std::wstring page = kWebView2DownloadPage;
    return L"Could not find the WebView2 Runtime.\n"
           L"\n"
           L"Make sure it is installed or download it from <a href=\"" + page + L"\">" + page + L"</a>\n"
           L"\n"
           L"You may have it installed on another user account, but it is not available for this one.\n";
}

HRESULT CALLBACK on_notification(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) {
    if (notification == TDN_HYPERLINK_CLICKED) {
        // lparam carries the href of the clicked link, here the download page.
        ShellExecuteW(nullptr, nullptr, reinterpret_cast<LPCWSTR>(lparam), nullptr, nullptr, SW_SHOWNORMAL);
    }
    return S_OK;  // the box stays open
}

}  // namespace

void show_missing_runtime_box() {
    const std::wstring text = box_text();
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = nullptr;
    // Hyperlinks must be enabled for the <a> markup to become a link; without this flag the tags
    // show as plain text.
    config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = L"Error";
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = text.c_str();
    config.pfCallback = on_notification;
    TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
}

}  // namespace quillmere::win32
