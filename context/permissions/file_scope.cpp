#include "permissions/file_scope.h"

#include <deque>
#include <filesystem>
#include <system_error>

#include "permissions/glob_pattern.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// Linux refuses a path through more links than this (ELOOP); so do we.
constexpr int kMaxLinksFollowed = 40;

void push_components_front(std::deque<std::string>& pending, std::string_view path) {
    std::deque<std::string> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) components.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    pending.insert(pending.begin(), components.begin(), components.end());
}

std::string join_absolute(const std::vector<std::string>& components) {
    if (components.empty()) return "/";
    std::string path;
    for (const std::string& component : components) path += "/" + component;
    return path;
}

// A scope pattern with its leading folder variable replaced by the folder's resolved path.
std::optional<GlobPattern> expand_pattern(std::string_view pattern, const AppFolders& folders) {
    const std::size_t slash = pattern.find('/');
    const auto folder = folder_of_variable(folders, pattern.substr(0, slash));
    if (!folder) return std::nullopt;
    const auto resolved_folder = resolve_path(*folder);
    if (!resolved_folder) return std::nullopt;
    std::string expanded = escape_glob(*resolved_folder);
    if (slash != std::string_view::npos) {
        if (expanded == "/") expanded.clear();
        expanded += pattern.substr(slash);
    }
    return GlobPattern::compile(expanded);
}

bool any_entry_matches(const std::vector<ScopeEntry>& entries, const AppFolders& folders,
                       const std::string& resolved) {
    for (const ScopeEntry& entry : entries) {
        const auto pattern = expand_pattern(entry.path, folders);
        if (pattern && pattern->matches(resolved)) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> resolve_path(std::string_view path) {
    // The system would cut a path at a NUL byte and open another file than the one checked.
    if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
    std::deque<std::string> pending;
    push_components_front(pending, path);
    if (path.front() != '/') {
        std::error_code error;
        const fs::path current = fs::current_path(error);
        if (error) return std::nullopt;
        push_components_front(pending, current.string());
    }
    std::vector<std::string> resolved;
    int links_followed = 0;
    while (!pending.empty()) {
        std::string component = std::move(pending.front());
        pending.pop_front();
        if (component == ".") continue;
        if (component == "..") {
            // `resolved` holds no links, so its parent is the real parent folder.
            if (!resolved.empty()) resolved.pop_back();
            continue;
        }
        resolved.push_back(std::move(component));
        std::error_code error;
        const fs::path candidate = join_absolute(resolved);
        if (!fs::is_symlink(fs::symlink_status(candidate, error))) continue;
        if (++links_followed > kMaxLinksFollowed) return std::nullopt;
        const fs::path target = fs::read_symlink(candidate, error);
        if (error) return std::nullopt;
        resolved.pop_back();
        if (target.is_absolute()) resolved.clear();
        push_components_front(pending, target.string());
    }
    return join_absolute(resolved);
}

bool is_path_allowed(const FileScope& scope, const AppFolders& folders, std::string_view path,
                     std::span<const std::string> picked_files) {
    const auto resolved = resolve_path(path);
    if (!resolved) return false;
    if (any_entry_matches(scope.deny, folders, *resolved)) return false;
    for (const std::string& picked : picked_files)
        if (resolve_path(picked) == resolved) return true;
    return any_entry_matches(scope.allow, folders, *resolved);
}

}  // namespace quillmere
