// The media type of a served file, from the requested path and the file's leading bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quillmere {

// A path ending in ".svg" is typed by its extension at once; otherwise a known file signature of the
// bytes decides (unless it says "text/plain"), and failing that the extension table.
std::string_view content_type_for(std::string_view requested_path, std::span<const std::uint8_t> bytes);

// The type for the text after the path's last "." (the whole path without one); "text/html" for
// anything not in the table.
std::string_view content_type_by_extension(std::string_view requested_path);

// The type a known file signature at the start of the bytes gives, or empty.
std::string_view content_type_by_signature(std::span<const std::uint8_t> bytes);

}  // namespace quillmere
