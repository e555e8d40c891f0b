// UTF-8 checks and the lossy decoding that replaces malformed sequences with U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace quillmere {

bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 text: each maximal malformed part becomes U+FFFD, as web decoders do.
std::string utf8_lossy(std::string_view bytes);

}  // namespace quillmere
