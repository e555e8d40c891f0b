// The permission set in resolved form and the authority that checks page calls against it.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "permissions/app_folders.h"
#include "permissions/catalogue.h"
#include "permissions/file_scope.h"
#include "permissions/glob_pattern.h"

namespace quillmere {

// Where the calling page comes from: the program's own origin, or anywhere else.
enum class Origin { Local, Remote };

struct CommandGrant {
    Origin origin = Origin::Local;
    std::vector<GlobPattern> windows = {};
    std::vector<GlobPattern> webviews = {};
    std::optional<std::string> scope_id = {};
};

// Operation name ("plugin:fs|read_text_file") -> its grants, sorted by name.
using CommandTable = std::map<std::string, std::vector<CommandGrant>>;

struct Scope {
    std::vector<ScopeEntry> allow;
    std::vector<ScopeEntry> deny;
};

struct ResolvedPermissions {
    CommandTable allowed;
    CommandTable denied;
    std::map<std::string, Scope> command_scopes;  // by scope identifier
    std::map<std::string, Scope> global_scopes;   // by service key
};

// The program's grant: what the page of window `main` may call, as full permission identifiers.
std::span<const std::string_view> program_grant();

// Resolves permission identifiers against the catalogue for `platform`: one grant (local, window
// "main") per operation each reached permission allows or denies, and the reached scope values per
// service.
ResolvedPermissions resolve_grant(const PermissionCatalogue& catalogue,
                                  std::span<const std::string_view> identifiers, Platform platform);

class PermissionAuthority {
public:
    PermissionAuthority(PermissionCatalogue catalogue, ResolvedPermissions resolved);

    // Whether a page call of `operation` from the window labelled `window_label`, showing a page of
    // `origin`, may run: a grant of that name with the origin and a window pattern matching the label,
    // and no denial that matches the same way.
    bool is_allowed(std::string_view operation, std::string_view window_label, Origin origin) const;

    // The file-system service's scope ("fs"), without the paths picked at run time.
    const FileScope& file_scope() const { return file_scope_; }

    // Whether the file-system service may touch `path`, given the files picked in dialogs so far.
    bool is_path_allowed(const AppFolders& folders, std::string_view path,
                         std::span<const std::string> picked_files = {}) const;

    const PermissionCatalogue& catalogue() const { return catalogue_; }
    const ResolvedPermissions& resolved() const { return resolved_; }

private:
    PermissionCatalogue catalogue_;
    ResolvedPermissions resolved_;
    FileScope file_scope_;
};

PermissionAuthority new_permission_authority(PermissionCatalogue catalogue, ResolvedPermissions resolved);

}  // namespace quillmere
