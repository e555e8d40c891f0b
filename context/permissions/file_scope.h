// The file-system scope: path patterns rooted in folder variables that the file-system service allows
// and denies. A path is checked in its resolved form, so that neither ".." nor a symbolic link leads
// out of an allowed folder or into a denied one; a deny entry always wins.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "permissions/app_folders.h"
#include "permissions/catalogue.h"

namespace quillmere {

struct FileScope {
    std::vector<ScopeEntry> allow;
    std::vector<ScopeEntry> deny;
};

// The absolute form of a path with "." and ".." resolved and the symbolic links of its existing
// part followed (also a final link whose target is missing). Nothing for an empty path, a path
// holding a NUL byte or a chain of links that does not end.
std::optional<std::string> resolve_path(std::string_view path);

// Whether the file-system service may touch `path`: not below a deny entry, and either one of the
// files the user picked in a dialog or below an allow entry.
bool is_path_allowed(const FileScope& scope, const AppFolders& folders, std::string_view path,
                     std::span<const std::string> picked_files = {});

}  // namespace quillmere
