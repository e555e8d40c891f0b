/*
 * Chooses a media type for served bytes from two tables: byte signatures at fixed offsets, tried
 * in order with '?' as a wildcard, and extensions taken after the path's last dot. When no
 * signature matches, the leading text is scanned for an HTML opening tag or an XML declaration.
 * content_type_for combines the two. A ".svg" path goes straight to the extension table; otherwise
 * a sniffed type wins, and the extension is the fallback, which itself defaults to text/html.
 */
#include "serving/content_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace quillmere {
namespace {

struct ExtensionType {
    std::string_view extension;
    std::string_view type;
};

// Extensions are compared exactly, so letter case counts: "a.JS" finds no entry and falls to
// text/html.
constexpr std::array kExtensionTypes{
    ExtensionType{"bin", "application/octet-stream"},
    ExtensionType{"css", "text/css"},
    ExtensionType{"less", "text/css"},
    ExtensionType{"sass", "text/css"},
    ExtensionType{"styl", "text/css"},
    ExtensionType{"csv", "text/csv"},
    ExtensionType{"html", "text/html"},
    ExtensionType{"ico", "image/vnd.microsoft.icon"},
    ExtensionType{"js", "text/javascript"},
    ExtensionType{"mjs", "text/javascript"},
    ExtensionType{"json", "application/json"},
    ExtensionType{"jsonld", "application/ld+json"},
    ExtensionType{"mp4", "video/mp4"},
    ExtensionType{"rtf", "application/rtf"},
    ExtensionType{"svg", "image/svg+xml"},
    ExtensionType{"txt", "text/plain"},
};

// Bytes at a fixed offset; '?' in `pattern` matches any byte.
struct Signature {
    std::size_t offset;
    std::string_view pattern;
    std::string_view type;
};

using namespace std::string_view_literals;

constexpr std::array kSignatures{
    // executables and libraries
    Signature{0, "\x7F" "ELF"sv, "application/x-executable"},
    Signature{0, "MZ"sv, "application/vnd.microsoft.portable-executable"},
    Signature{0, "\0asm"sv, "application/wasm"},
    // images
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{0, "RIFF????WEBP"sv, "image/webp"},
    Signature{0, "BM"sv, "image/bmp"},
    Signature{0, "\0\0\1\0"sv, "image/vnd.microsoft.icon"},
    Signature{0, "II*\0"sv, "image/tiff"},
    Signature{0, "MM\0*"sv, "image/tiff"},
    // video and audio
    Signature{4, "ftyp"sv, "video/mp4"},
    Signature{0, "\x1A\x45\xDF\xA3"sv, "video/webm"},
    Signature{0, "RIFF????AVI "sv, "video/x-msvideo"},
    Signature{0, "RIFF????WAVE"sv, "audio/x-wav"},
    Signature{0, "ID3"sv, "audio/mpeg"},
    Signature{0, "OggS"sv, "audio/ogg"},
    Signature{0, "fLaC"sv, "audio/x-flac"},
    // fonts
    Signature{0, "wOFF"sv, "font/woff"},
    Signature{0, "wOF2"sv, "font/woff2"},
    Signature{0, "\0\1\0\0\0"sv, "font/ttf"},
    Signature{0, "OTTO"sv, "font/otf"},
    // documents and e-books
    Signature{0, "%PDF"sv, "application/pdf"},
    Signature{0, "{\\rtf"sv, "application/rtf"},
    Signature{0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "application/x-ole-storage"},
    Signature{0, "PK\3\4????????????????????????mimetypeapplication/epub+zip"sv, "application/epub+zip"},
    // archives and compressed streams
    Signature{0, "PK\3\4"sv, "application/zip"},
    Signature{0, "\x1F\x8B"sv, "application/gzip"},
    Signature{0, "BZh"sv, "application/x-bzip2"},
    Signature{0, "\xFD" "7zXZ\0"sv, "application/x-xz"},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    Signature{0, "\x28\xB5\x2F\xFD"sv, "application/zstd"},
    Signature{0, "Rar!\x1A\x07"sv, "application/vnd.rar"},
};

// Input shorter than offset plus pattern never matches; for example, "ftyp" at offset 4 needs at
// least 8 bytes.
bool matches_at(std::span<const std::uint8_t> bytes, const Signature& signature) {
    if (bytes.size() < signature.offset + signature.pattern.size()) return false;
    for (std::size_t i = 0; i < signature.pattern.size(); ++i) {
        const char expected = signature.pattern[i];
        // The pattern char is cast to uint8_t so bytes above 0x7F, such as the JPEG 0xFF, compare
        // equal to their stored bytes.
        if (expected != '?' && bytes[signature.offset + i] != static_cast<std::uint8_t>(expected)) return false;
    }
    return true;
}

// HTML text: after leading white space, one of the tags web browsers sniff for, in any letter case,
// followed by a space or ">".
constexpr std::array<std::string_view, 17> kHtmlOpenings{
    "<!doctype html", "<html", "<head", "<script", "<iframe", "<h1", "<div", "<font", "<table",
    "<a", "<style", "<title", "<b", "<body", "<br", "<p", "<!--"};

bool is_white_space(std::uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f';
}

bool starts_with_ignoring_case(std::span<const std::uint8_t> bytes, std::string_view prefix) {
    if (bytes.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), bytes.begin(), [](char expected, std::uint8_t byte) {
        // Only the input byte is lowered, so every prefix in the table has to be written in lower
        // case.
        return std::tolower(byte) == static_cast<unsigned char>(expected);
    });
}

// Example: " \n<HTML lang=en>" skips two white-space bytes, matches "<html" ignoring case, and
// sees a space after it, giving text/html. "<abbr>" matches the prefix "<a", but 'b' follows it,
// and no other opening fits, so the result is empty.
std::string_view markup_type(std::span<const std::uint8_t> bytes) {
    std::size_t start = 0;
    while (start < bytes.size() && is_white_space(bytes[start])) ++start;
    const auto text = bytes.subspan(start);
    for (std::string_view opening : kHtmlOpenings) {
        if (!starts_with_ignoring_case(text, opening)) continue;
        // A comment opening needs no following space or ">".
        if (opening == "<!--") return "text/html";
        if (text.size() > opening.size() && (text[opening.size()] == ' ' || text[opening.size()] == '>')) {
            return "text/html";
        }
    }
    // XML is tried only after no HTML opening matched.
    if (starts_with_ignoring_case(text, "<?xml")) return "text/xml";
    // Empty means no markup was found, which leaves the decision to the extension.
    return {};
}

}  // namespace

std::string_view content_type_by_extension(std::string_view requested_path) {
    const auto dot = requested_path.rfind('.');
    // With no dot, the whole path is looked up. "lib.d/readme" gives "d/readme" and
    // "archive.tar.json" gives "json".
    const std::string_view extension = dot == std::string_view::npos ? requested_path : requested_path.substr(dot + 1);
    for (const ExtensionType& entry : kExtensionTypes) {
        if (entry.extension == extension) return entry.type;
    }
    return "text/html";
}

std::string_view content_type_by_signature(std::span<const std::uint8_t> bytes) {
    for (const Signature& signature : kSignatures) {
        if (matches_at(bytes, signature)) return signature.type;
    }
    return markup_type(bytes);
}

std::string_view content_type_for(std::string_view requested_path, std::span<const std::uint8_t> bytes) {
    // Without this step, an SVG starting with "<?xml" would sniff as text/xml, or as text/html
    // after an HTML tag. With ".svg", even HTML bytes come back as image/svg+xml.
    if (requested_path.ends_with(".svg")) return content_type_by_extension(requested_path);
    const std::string_view sniffed = content_type_by_signature(bytes);
    // An empty result means neither a signature nor markup matched.
    if (!sniffed.empty() && sniffed != "text/plain") return sniffed;
    return content_type_by_extension(requested_path);
}

}  // namespace quillmere
