/*
 * Builds the host's start-up record in one call: the compiled-in configuration and package
 * identity, the window emblem, the given asset table, and a permission authority over the resolved
 * program grant.
 */
#include "application_context.h"

namespace quillmere {

ApplicationContext build_application_context(AssetTable assets) {
    ConfigRecord config = make_config_record();
    PackageRecord package = make_package_record();
    PermissionCatalogue catalogue = make_permission_catalogue();
    // The grant is resolved while `catalogue` is still whole, because the next line moves it into
    // the authority.
    ResolvedPermissions resolved = resolve_grant(catalogue, program_grant(), kProgramPlatform);
    PermissionAuthority permissions = new_permission_authority(std::move(catalogue), std::move(resolved));
    return ApplicationContext{.config = std::move(config),
                              .package = std::move(package),
                              .emblem = window_emblem(),
                              .assets = std::move(assets),
                              .permissions = std::move(permissions)};
}

}  // namespace quillmere
