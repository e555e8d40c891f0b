// How deeply a JSON text nests, found without parsing it. Copying, printing or comparing a parsed value
// recurses once per level, so a body nested a hundred thousand levels deep would overrun the stack:
// such a body is refused before it is parsed.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillmere {

// Arrays and objects inside one another that a page call may hold.
inline constexpr std::size_t kMaxArgumentNesting = 128;

// True when `json_text` opens more than `limit` arrays or objects inside one another. Brackets inside
// strings do not count; the text need not be valid JSON.
bool nests_deeper_than(std::string_view json_text, std::size_t limit);

}  // namespace quillmere
