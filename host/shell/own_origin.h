// The program's own origin: the scheme and host name under which the web view loads the page.
// The host name is neither "localhost" nor "127.0.0.1", so the page's local-server test never succeeds.
// WebKitGTK serves a custom scheme of ours; WebView2 answers http requests for a host name of ours that
// never reaches the network (a name under ".localhost" is a secure context there, as our scheme is here).
#pragma once

#include <string_view>

namespace quillmere {

// This platform's scheme, host name and origin (own_origin_posix.cpp, own_origin_windows.cpp).
extern const std::string_view kOwnScheme;
extern const std::string_view kOwnHost;
extern const std::string_view kOwnOrigin;

// Page calls are POST requests to this path of the own origin followed by the percent-encoded
// operation name ("/ipc/plugin%3Afs%7Cwrite_text_file"); every other request is page serving.
inline constexpr std::string_view kPageCallPath = "/ipc/";

// Whether an address lies in the own origin: the origin followed by nothing, "/", "?" or "#".
bool is_own_origin_address(std::string_view address);

}  // namespace quillmere
