#include "win32/message_box.h"

#include <commctrl.h>

#include "win32/wide_text.h"

namespace quillmere::win32 {

namespace {

PCWSTR icon_of(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning: return TD_WARNING_ICON;
        case MessageKind::Error: return TD_ERROR_ICON;
        case MessageKind::Info: break;
    }
    return TD_INFORMATION_ICON;
}

}  // namespace

void show_task_dialog(HWND owner, const MessageBox& box) {
    const std::wstring title = to_wide(box.title);
    const std::wstring text = to_wide(box.text);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = icon_of(box.kind);
    config.pszContent = text.c_str();
    TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
}

}  // namespace quillmere::win32
