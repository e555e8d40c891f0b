// The options the WebView2 environment is created with: the browser arguments and the user's language.
#pragma once

#include "win32/com.h"
#include "win32/webview2.h"

namespace quillmere::win32 {

// Features of the runtime's own that the program keeps off: its own pop-up windows for web content
// and PDF files, and SmartScreen's look-ups of every address.
inline constexpr const wchar_t* kBrowserArguments = L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";

// Options with kBrowserArguments and the user's default user-interface language ("en-US").
ComRef<webview2::ICoreWebView2EnvironmentOptions> make_environment_options();

}  // namespace quillmere::win32
