// The services' permission catalogues: for each service key, the permissions a grant may name, the
// groups that gather them and the service's default group.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

enum class Platform { Linux, Windows, MacOS, Android, IOS };

// The platform this program is built for; the permission set is resolved for it.
#if defined(_WIN32)
inline constexpr Platform kProgramPlatform = Platform::Windows;
#elif defined(__linux__)
inline constexpr Platform kProgramPlatform = Platform::Linux;
#else
#error "Quillmere is built for Linux and Windows only"
#endif

// A value of a service's scope; every one in the catalogues names a path pattern.
struct ScopeEntry {
    std::string path;

    bool operator==(const ScopeEntry&) const = default;
};

struct Permission {
    std::string identifier;
    std::vector<std::string> allowed_operations = {};
    std::vector<std::string> denied_operations = {};
    std::optional<std::vector<ScopeEntry>> scope_allow = {};
    std::optional<std::vector<ScopeEntry>> scope_deny = {};
    std::optional<std::vector<Platform>> platforms = {};  // none: applies everywhere
};

struct PermissionGroup {
    std::string identifier;
    std::vector<std::string> members;  // in declared order; a member with ":" names another manifest's
};

struct ServiceManifest {
    PermissionGroup default_group;
    std::map<std::string, Permission> permissions;
    std::map<std::string, PermissionGroup> groups;
};

using PermissionCatalogue = std::map<std::string, ServiceManifest>;

// The fourteen manifests: "core", the nine "core:" services, "dialog", "fs", "log" and "shell".
PermissionCatalogue make_permission_catalogue();

// A permission reached by resolving an identifier, with the key of the manifest it belongs to.
struct ReachedPermission {
    std::string service_key;
    const Permission* permission;
};

// Resolves a full permission identifier ("fs:default", "core:app:allow-name") into the permissions it
// reaches, in order, leaving out those bound to platforms other than `target`. Throws
// std::invalid_argument for an identifier that names nothing in the catalogue.
std::vector<ReachedPermission> resolve_permission(const PermissionCatalogue& catalogue,
                                                  std::string_view full_identifier, Platform target);

// "plugin:" + service name + "|" + operation; a core service's name drops its "core:" prefix.
std::string operation_name(std::string_view service_key, std::string_view operation);

}  // namespace quillmere
