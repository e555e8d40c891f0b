/*
 * Maps the five folder variables onto an AppFolders. It resolves the folders from this process's
 * environment through the platform's app_folders_from_environment.
 */
#include "permissions/app_folders.h"

namespace quillmere {

std::optional<AppFolders> app_folders_for_current_user(std::string_view identifier) {
    return app_folders_from_environment(identifier, process_environment_value);
}

std::optional<std::string> folder_of_variable(const AppFolders& folders, std::string_view variable) {
    if (variable == "$APPCONFIG") return folders.config;
    if (variable == "$APPDATA") return folders.data;
    if (variable == "$APPLOCALDATA") return folders.local_data;
    if (variable == "$APPCACHE") return folders.cache;
    if (variable == "$APPLOG") return folders.log;
    // The match is exact and case-sensitive, so "$appdata" and "$APPDATA/x" both give nothing.
    return std::nullopt;
}

}  // namespace quillmere
