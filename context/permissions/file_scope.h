// The file-system scope: path patterns rooted in folder variables that the file-system service allows
// and denies. A path is checked in its resolved form, so that neither ".." nor a link leads out of an
// allowed folder or into a denied one; a deny entry always wins.
//
// On Windows the resolved form is the safe form of the path (resolve_path_windows.cpp): "/" and "\"
// both separate, "." and ".." are resolved by name as Windows resolves them, trailing dots and spaces
// are dropped as Windows drops them, the existing part is replaced by its final path (reparse points
// such as symbolic links and junctions followed, short names made long), and whatever Windows could
// read another way is refused; paths are compared without regard to letter case.
#pragma once

#include <cstddef>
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

// The longest path the check looks at, in bytes: longer ones are refused at once (the system's own
// limit: PATH_MAX on Linux, 32,767 characters on Windows), so a check never takes longer than
// one of a path the system could open.
#ifdef _WIN32
inline constexpr std::size_t kMaxPathLength = 32767;
#else
inline constexpr std::size_t kMaxPathLength = 4096;
#endif

// The absolute form of a path with "." and ".." resolved and the links of its existing part
// followed (on Linux also a final symbolic link whose target is missing). Nothing for an empty path,
// a path holding a NUL byte, one longer than kMaxPathLength, a chain of links that does not end, or
// (on Windows) a path outside the safe form.
std::optional<std::string> resolve_path(std::string_view path);

// A resolved path as the scope's patterns are matched against it: itself on Linux; on Windows with
// "/" between components and ASCII letters in lower case.
std::string comparable_form(std::string_view resolved);

// Whether the file-system service may touch `path`: not below a deny entry, and either one of the
// files the user picked in a dialog or below an allow entry.
bool is_path_allowed(const FileScope& scope, const AppFolders& folders, std::string_view path,
                     std::span<const std::string> picked_files = {});

}  // namespace quillmere
