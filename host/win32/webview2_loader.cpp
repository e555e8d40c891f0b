/*
 * Loads the WebView2 loader library at run time, searching only the application folder and
 * System32, and resolves its two entry points into a WebView2Loader. The returned optional is what
 * webview2_runtime_installed checks before it calls the version query, so the load must come
 * first.
 */
#include "win32/webview2_loader.h"

#include <objbase.h>

namespace quillmere::win32 {

std::optional<WebView2Loader> load_webview2_loader() {
    HMODULE library =
        LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) return std::nullopt;
    WebView2Loader loader{
        .create_environment = reinterpret_cast<webview2::CreateEnvironmentWithOptions>(
            reinterpret_cast<void*>(GetProcAddress(library, webview2::kCreateEnvironmentExport))),
        .browser_version = reinterpret_cast<webview2::GetAvailableBrowserVersionString>(
            reinterpret_cast<void*>(GetProcAddress(library, webview2::kVersionExport))),
    };
    if (loader.create_environment == nullptr || loader.browser_version == nullptr) return std::nullopt;
    return loader;
}

bool webview2_runtime_installed(const std::optional<WebView2Loader>& loader) {
    if (!loader) return false;
    LPWSTR version = nullptr;
    const HRESULT result = loader->browser_version(nullptr, &version);
    // An empty version string counts as no runtime, like a failed call; CoTaskMemFree accepts the
    // null pointer left when no version came back.
    const bool found = SUCCEEDED(result) && version != nullptr && *version != L'\0';
    CoTaskMemFree(version);
    return found;
}

}  // namespace quillmere::win32
