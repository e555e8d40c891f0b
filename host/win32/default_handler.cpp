/*
 * Hands an address to ShellExecuteExW with no verb and reports a failure as the system's error
 * text.
 */
#include "win32/default_handler.h"

#include <windows.h>
#include <shellapi.h>

#include "win32/wide_text.h"

namespace quillmere::win32 {

std::optional<std::string> open_with_default_handler(const std::string& address) {
    const std::wstring file = to_wide(address);
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof(execute);
    // The call returns only once the launch is done, so its result and GetLastError are final.
    execute.fMask = SEE_MASK_NOASYNC;
    execute.lpVerb = nullptr;
    execute.lpFile = file.c_str();
    execute.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&execute)) return std::nullopt;
    return system_error_text(GetLastError());
}

}  // namespace quillmere::win32
