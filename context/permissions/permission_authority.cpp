/*
 * Turns permission identifiers into allow and deny tables keyed by operation name, plus
 * per-service scope lists, and answers whether a page call may run. resolve_grant expands each
 * identifier through resolve_permission and gives every allowed or denied operation a grant for
 * local pages of window "main". The authority checks denials before grants, and hands path
 * questions to the free is_path_allowed using the "fs" scope copied out at construction.
 */
#include "permissions/permission_authority.h"

#include <array>
#include <stdexcept>

namespace quillmere {
namespace {

constexpr std::string_view kMainWindow = "main";

// These are the identifiers program_grant hands out. resolve_grant expands each one through the
// catalogue, so one entry can reach many operations.
const std::array<std::string_view, 8> kProgramGrant = {
    "core:default", "dialog:default", "dialog:allow-open", "dialog:allow-save",
    "fs:default",   "fs:allow-read-text-file", "fs:allow-write-text-file", "shell:allow-open"};

// The grant every reached operation gets: pages of the program's own origin in window `main`.
CommandGrant main_window_grant() {
    // The pattern is compiled again on every call. The throw is reached only if compiling the
    // plain name "main" fails.
    auto pattern = GlobPattern::compile(kMainWindow);
    if (!pattern) throw std::runtime_error("the window pattern \"main\" is no glob pattern");
    return {.origin = Origin::Local, .windows = {std::move(*pattern)}};
}

// An absent list adds nothing. A present list is appended in order with duplicates kept, which is
// why the tests see "$APPCONFIG" twice.
void append(std::vector<ScopeEntry>& to, const std::optional<std::vector<ScopeEntry>>& entries) {
    if (entries) to.insert(to.end(), entries->begin(), entries->end());
}

// True when the operation has a grant with exactly this origin and at least one window pattern
// matching the label. An unknown operation or an empty window list gives false. Webview patterns
// and scope_id are not consulted.
bool grant_matches(const CommandTable& table, std::string_view operation, std::string_view window_label,
                   Origin origin) {
    const auto entry = table.find(std::string(operation));
    if (entry == table.end()) return false;
    for (const CommandGrant& grant : entry->second) {
        if (grant.origin != origin) continue;
        for (const GlobPattern& window : grant.windows)
            if (window.matches(window_label)) return true;
    }
    return false;
}

}  // namespace

std::span<const std::string_view> program_grant() { return kProgramGrant; }

ResolvedPermissions resolve_grant(const PermissionCatalogue& catalogue,
                                  std::span<const std::string_view> identifiers, Platform platform) {
    ResolvedPermissions resolved;
    for (std::string_view identifier : identifiers) {
        for (const ReachedPermission& reached : resolve_permission(catalogue, identifier, platform)) {
            const Permission& permission = *reached.permission;
            for (const std::string& operation : permission.allowed_operations)
                resolved.allowed[operation_name(reached.service_key, operation)].push_back(main_window_grant());
            for (const std::string& operation : permission.denied_operations)
                resolved.denied[operation_name(reached.service_key, operation)].push_back(main_window_grant());
            // Scope entries gather per service key across all reached permissions, not per
            // operation; command_scopes is never filled here.
            if (permission.scope_allow || permission.scope_deny) {
                Scope& scope = resolved.global_scopes[reached.service_key];
                append(scope.allow, permission.scope_allow);
                append(scope.deny, permission.scope_deny);
            }
        }
    }
    return resolved;
}

PermissionAuthority::PermissionAuthority(PermissionCatalogue catalogue, ResolvedPermissions resolved)
    : catalogue_(std::move(catalogue)), resolved_(std::move(resolved)) {
    // Only the "fs" service's scope is copied out. Without one, file_scope_ stays
    // default-constructed.
    if (auto fs = resolved_.global_scopes.find("fs"); fs != resolved_.global_scopes.end())
        file_scope_ = {fs->second.allow, fs->second.deny};
}

bool PermissionAuthority::is_allowed(std::string_view operation, std::string_view window_label,
                                     Origin origin) const {
    // Denial is checked first, so a matching denial wins even when a grant matches too.
    if (grant_matches(resolved_.denied, operation, window_label, origin)) return false;
    return grant_matches(resolved_.allowed, operation, window_label, origin);
}

bool PermissionAuthority::is_path_allowed(const AppFolders& folders, std::string_view path,
                                          std::span<const std::string> picked_files) const {
    // The qualified name calls the free function, not this member.
    return quillmere::is_path_allowed(file_scope_, folders, path, picked_files);
}

PermissionAuthority new_permission_authority(PermissionCatalogue catalogue, ResolvedPermissions resolved) {
    return PermissionAuthority(std::move(catalogue), std::move(resolved));
}

}  // namespace quillmere
