// Percent-decoding of address parts.
#pragma once

#include <string>
#include <string_view>

namespace quillmere {

// Each "%" followed by two hexadecimal digits becomes that byte; everything else stays as it is.
// The result is bytes, not necessarily UTF-8.
std::string percent_decode(std::string_view text);

}  // namespace quillmere
