// The package record: the program's name, version and maker.
#pragma once

#include <string>
#include <string_view>

#include "config/semantic_version.h"

namespace quillmere {

struct PackageRecord {
    std::string name;  // titles the message boxes that replace the page's alerts
    SemanticVersion version;
    std::string_view authors;
    std::string_view description;
    std::string_view package_name;
};

// Throws std::runtime_error if the compiled-in version text is no semantic version.
PackageRecord make_package_record();

}  // namespace quillmere
