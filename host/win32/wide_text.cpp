/*
 * Converts between UTF-8 and UTF-16 with the two-call Win32 pattern: a first call with no buffer
 * reports the needed length, and a second fills a string of exactly that size. take_co_task_string
 * and system_error_text build on to_utf8, and each also releases the buffer Windows allocated for
 * it.
 */
#include "win32/wide_text.h"

#include <objbase.h>

namespace quillmere::win32 {

std::wstring to_wide(std::string_view text) {
    // Empty input returns early because the conversion call treats a zero input length as an error
    // rather than as empty text.
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string to_utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::string take_co_task_string(LPWSTR text) {
    if (text == nullptr) return {};
    std::string narrow = to_utf8(text);
    CoTaskMemFree(text);
    return narrow;
}

std::string system_error_text(DWORD code) {
    LPWSTR buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring message(buffer != nullptr ? buffer : L"", length);
    LocalFree(buffer);
    // System messages end with a line break, so "Access is denied.\r\n" comes out as "Access is
    // denied.".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    std::string text = to_utf8(message);
    // A code the system has no message for yields empty text, so the number is used instead: code
    // 12345 gives "error 12345".
    if (text.empty()) text = "error " + std::to_string(code);
    return text;
}

}  // namespace quillmere::win32
