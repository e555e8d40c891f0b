// UTF-8 and UTF-16 text at the border to Windows, and the strings that WebView2 hands out.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace quillmere::win32 {

std::wstring to_wide(std::string_view text);
std::string to_utf8(std::wstring_view text);

// The UTF-8 form of a string allocated with CoTaskMemAlloc, which it frees; "" for null.
std::string take_co_task_string(LPWSTR text);

// The system's message for an error code, without its trailing line end.
std::string system_error_text(DWORD code);

}  // namespace quillmere::win32
