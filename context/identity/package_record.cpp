/*
 * Builds the package record from compiled-in constants. The version text goes through
 * parse_semantic_version, and a failure throws std::runtime_error.
 */
#include "identity/package_record.h"

#include <stdexcept>

namespace quillmere {

PackageRecord make_package_record() {
    PackageRecord package;
    package.name = "Quillmere";
    const auto version = parse_semantic_version("1.0.0");
    if (!version) throw std::runtime_error("the package version is no semantic version");
    package.version = *version;
    package.authors = "Quorvane";
    package.description = "Quillmere is a desktop Markdown editor with a live preview, made by Quorvane.";
    package.package_name = "quillmere";
    // The string_view fields refer to string literals, which have static storage, so they stay
    // valid after the return.
    return package;
}

}  // namespace quillmere
