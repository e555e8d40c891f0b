/*
 * Decides whether a path may be touched. The resolved path is refused if any deny entry matches
 * it. It is then allowed if it equals a resolved picked file or matches an allow entry. Each entry
 * is expanded on every check: its leading folder variable is replaced by that folder's resolved,
 * glob-escaped path, and the result is compiled. An entry that cannot be expanded or compiled
 * matches nothing.
 */
#include "permissions/file_scope.h"

#include "permissions/glob_pattern.h"

namespace quillmere {
namespace {

// A scope pattern with its leading folder variable replaced by the folder's resolved path, in the
// comparable form of both.
std::optional<GlobPattern> expand_pattern(std::string_view pattern, const AppFolders& folders) {
    const std::size_t slash = pattern.find('/');
    const auto folder = folder_of_variable(folders, pattern.substr(0, slash));
    if (!folder) return std::nullopt;
    const auto resolved_folder = resolve_path(*folder);
    if (!resolved_folder) return std::nullopt;
    std::string expanded = escape_glob(comparable_form(*resolved_folder));
    if (slash != std::string_view::npos) {
        // A folder resolving to "/" would otherwise give "//rest", whose extra empty component no
        // resolved path has.
        if (expanded.ends_with('/')) expanded.pop_back();
        expanded += comparable_form(pattern.substr(slash));
    }
    return GlobPattern::compile(expanded);
}

bool any_entry_matches(const std::vector<ScopeEntry>& entries, const AppFolders& folders,
                       const std::string& comparable) {
    for (const ScopeEntry& entry : entries) {
        const auto pattern = expand_pattern(entry.path, folders);
        if (pattern && pattern->matches(comparable)) return true;
    }
    return false;
}

}  // namespace

bool is_path_allowed(const FileScope& scope, const AppFolders& folders, std::string_view path,
                     std::span<const std::string> picked_files) {
    const auto resolved = resolve_path(path);
    if (!resolved) return false;
    const std::string comparable = comparable_form(*resolved);
    // Deny comes first, so neither a picked file nor an allow entry can reopen a denied path.
    if (any_entry_matches(scope.deny, folders, comparable)) return false;
    for (const std::string& picked : picked_files) {
        const auto resolved_picked = resolve_path(picked);
        if (resolved_picked && comparable_form(*resolved_picked) == comparable) return true;
    }
    return any_entry_matches(scope.allow, folders, comparable);
}

}  // namespace quillmere
