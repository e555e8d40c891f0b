// Microsoft's WebView2 loader (WebView2Loader.dll), loaded at run time from the executable's folder.
#pragma once

#include <optional>
#include <string>

#include "win32/webview2.h"

namespace quillmere::win32 {

struct WebView2Loader {
    webview2::CreateEnvironmentWithOptions create_environment = nullptr;
    webview2::GetAvailableBrowserVersionString browser_version = nullptr;
};

// The loader beside the executable (never one of the current folder), or nothing when it is missing
// or lacks one of its two entry points.
std::optional<WebView2Loader> load_webview2_loader();

// Whether a WebView2 runtime is installed: the loader is there and answers the version query with a
// version. A missing loader counts as a missing runtime.
bool webview2_runtime_installed(const std::optional<WebView2Loader>& loader);

}  // namespace quillmere::win32
