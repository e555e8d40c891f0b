/*
 * Parses semantic version text and prints it back. parse_semantic_version first cuts off the build
 * metadata at the first "+". It then cuts off the pre-release at the first "-" of what remains,
 * and checks each part with valid_identifiers. Last it reads the three dot-separated core numbers
 * with parse_number. to_string joins the parts again and leaves out any empty one.
 */
#include "config/semantic_version.h"

#include <charconv>

namespace quillmere {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// A numeric part: decimal digits, no leading zero unless it is "0", within 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view text) {
    // Rejects "" and "01" but accepts "0".
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value above 2^64-1 makes from_chars report result_out_of_range. Trailing non-digits, as in
    // "1a", stop end short of the text's end. Both cases give nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Dot-separated non-empty identifiers of [0-9A-Za-z-]; in a pre-release a numeric one has no leading zero.
bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
    if (text.empty()) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        // When no dot is left, npos as the count takes the rest of the text.
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // An empty part rejects "a..b" and any leading or trailing dot.
        if (part.empty()) return false;
        bool numeric = true;
        for (char c : part) {
            if (!is_identifier_char(c)) return false;
            numeric = numeric && is_digit(c);
        }
        // Example: "alpha.01" fails as a pre-release, but passes as build metadata, which calls
        // this with false.
        if (numeric && numeric_without_leading_zero && part.size() > 1 && part[0] == '0') return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
    SemanticVersion version;
    // Build metadata is removed first, so the dash in "1.0.0+build-5" is not taken as the start of
    // a pre-release.
    if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
        const std::string_view build = text.substr(plus + 1);
        if (!valid_identifiers(build, false)) return std::nullopt;
        version.build_metadata = std::string(build);
        text = text.substr(0, plus);
    }
    // The first dash wins, so in "1.0.0-rc-1" the pre-release is "rc-1".
    if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
        const std::string_view pre = text.substr(dash + 1);
        if (!valid_identifiers(pre, true)) return std::nullopt;
        version.pre_release = std::string(pre);
        text = text.substr(0, dash);
    }
    const std::size_t first_dot = text.find('.');
    const std::size_t second_dot = first_dot == std::string_view::npos ? first_dot : text.find('.', first_dot + 1);
    if (second_dot == std::string_view::npos) return std::nullopt;
    const auto major = parse_number(text.substr(0, first_dot));
    const auto minor = parse_number(text.substr(first_dot + 1, second_dot - first_dot - 1));
    const auto patch = parse_number(text.substr(second_dot + 1));
    // Empty numbers, as in "1..3", fail through parse_number's empty check.
    if (!major || !minor || !patch) return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

std::string to_string(const SemanticVersion& version) {
    std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                       std::to_string(version.patch);
    // An empty pre-release means absent. Parsing never stores an empty one, because "1.0.0-" fails
    // valid_identifiers, so parsed text prints back the same.
    if (!version.pre_release.empty()) text += "-" + version.pre_release;
    if (!version.build_metadata.empty()) text += "+" + version.build_metadata;
    return text;
}

}  // namespace quillmere
