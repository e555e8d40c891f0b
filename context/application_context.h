// The one record the host starts from, built once by `build_application_context` and never changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "asset_table/asset_table.h"
#include "config/config_record.h"
#include "identity/package_record.h"
#include "identity/window_emblem.h"
#include "permissions/permission_authority.h"

namespace quillmere {

struct ApplicationContext {
    ConfigRecord config;
    PackageRecord package;
    WindowEmblem emblem;       // refers to constant data
    AssetTable assets;         // moved in; keys and bytes stay in constant data
    PermissionAuthority permissions;
    std::optional<WindowEmblem> application_icon = {};  // none beside the window emblem
    std::vector<std::string> global_page_scripts = {};  // none: no global page interface
};

// Builds the whole context around the given asset table. Throws std::runtime_error if a
// compiled-in value does not parse (it cannot for the values built in).
ApplicationContext build_application_context(AssetTable assets);

}  // namespace quillmere
