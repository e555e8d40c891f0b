// The box shown when the machine has no WebView2 runtime: where to get it, before start-up stops.
#pragma once

namespace quillmere::win32 {

// The runtime's download page the box links to.
inline constexpr const wchar_t* kWebView2DownloadPage = L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/";

// Shows the box (owned by no window) and returns once the user has closed it. A click on its link
// opens the download page with the default handler and leaves the box open.
void show_missing_runtime_box();

}  // namespace quillmere::win32
