// Semantic versions: major.minor.patch, each a decimal number without leading zeros, optionally followed
// by a pre-release part after "-" and build metadata after "+".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;     // empty when absent
    std::string build_metadata;  // empty when absent

    bool operator==(const SemanticVersion&) const = default;
};

// The version the text spells, or nothing when the text is no semantic version.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

std::string to_string(const SemanticVersion& version);

}  // namespace quillmere
