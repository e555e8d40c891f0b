// The own origin on Linux: a scheme of ours that WebKitGTK serves from the host.
#include "shell/own_origin.h"

namespace quillmere {

extern const std::string_view kOwnScheme = "quillmere";
extern const std::string_view kOwnHost = "app.quillmere";
extern const std::string_view kOwnOrigin = "quillmere://app.quillmere";

}  // namespace quillmere
