/*
 * Maps a MessageBox onto TaskDialogIndirect. A plain box gets the common OK button. A question
 * gets its two labels as custom buttons, with cancel as the default. The answer is whether OK was
 * pressed.
 */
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
    // Info, and any value outside the enum, falls back to the information icon.
    return TD_INFORMATION_ICON;
}

}  // namespace

bool show_task_dialog(HWND owner, const MessageBox& box) {
    const std::wstring title = to_wide(box.title);
    const std::wstring text = to_wide(box.text);
    const std::wstring ok = box.question ? to_wide(box.question->ok) : std::wstring();
    const std::wstring cancel = box.question ? to_wide(box.question->cancel) : std::wstring();
    // The question's own labels on IDOK and IDCANCEL, so that Escape and the close button cancel.
    const TASKDIALOG_BUTTON buttons[] = {{IDOK, ok.c_str()}, {IDCANCEL, cancel.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
    if (box.question) {
        config.pButtons = buttons;
        config.cButtons = 2;
        // Pressing Enter on an untouched question cancels rather than confirms.
        config.nDefaultButton = IDCANCEL;
    } else {
        config.dwCommonButtons = TDCBF_OK_BUTTON;
    }
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = icon_of(box.kind);
    config.pszContent = text.c_str();
    int pressed = 0;
    // A dialog that could not be shown counts as not confirmed.
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return false;
    return pressed == IDOK;
}

}  // namespace quillmere::win32
