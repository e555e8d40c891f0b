// The own origin on Windows: http on a host name under ".localhost" whose requests WebView2 hands to
// the host, so they never reach the network.
#include "shell/own_origin.h"

namespace quillmere {

extern const std::string_view kOwnScheme = "http";
extern const std::string_view kOwnHost = "quillmere.localhost";
extern const std::string_view kOwnOrigin = "http://quillmere.localhost";

}  // namespace quillmere
