#include "permissions/app_folders.h"

#include <cstdlib>
#include <filesystem>

namespace quillmere {
namespace {

#ifdef _WIN32

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A folder from the environment when it is fully qualified ("C:\..." or "\\server\share\..."), with
// "/" written as "\" and without trailing separators.
std::optional<std::string> qualified_folder(std::optional<std::string> value) {
    if (!value) return std::nullopt;
    for (char& c : *value)
        if (c == '/') c = '\\';
    const bool drive = value->size() >= 3 && is_drive_letter((*value)[0]) && (*value)[1] == ':' && (*value)[2] == '\\';
    const bool unc = value->size() >= 5 && value->starts_with("\\\\") && (*value)[2] != '\\';
    if (!drive && !unc) return std::nullopt;
    while (value->size() > 3 && value->back() == '\\') value->pop_back();
    return value;
}

std::optional<AppFolders> folders_from(std::string_view identifier, const EnvironmentLookup& lookup) {
    const auto roaming = qualified_folder(lookup("APPDATA"));
    const auto local = qualified_folder(lookup("LOCALAPPDATA"));
    if (!roaming || !local) return std::nullopt;
    const auto join = [](const std::string& folder, std::string_view name) {
        return folder + (folder.back() == '\\' ? "" : "\\") + std::string(name);
    };
    const std::string local_data = join(*local, identifier);
    return AppFolders{.config = join(*roaming, identifier),
                      .data = join(*roaming, identifier),
                      .local_data = local_data,
                      .cache = join(local_data, "cache"),
                      .log = join(local_data, "logs")};
}

std::optional<std::string> environment_value(std::string_view name) {
    const std::filesystem::path wide_name(std::u8string(name.begin(), name.end()));
    const wchar_t* value = ::_wgetenv(wide_name.c_str());
    if (value == nullptr) return std::nullopt;
    const std::u8string text = std::filesystem::path(value).u8string();
    return std::string(text.begin(), text.end());
}

#else

std::optional<std::string> absolute_folder(std::optional<std::string> value) {
    if (!value || value->empty() || value->front() != '/') return std::nullopt;
    while (value->size() > 1 && value->back() == '/') value->pop_back();
    return value;
}

// An XDG base folder: the variable when it holds an absolute path, else HOME joined with the fallback.
std::optional<std::string> base_folder(const EnvironmentLookup& lookup, std::string_view variable,
                                       std::string_view home_fallback) {
    if (auto value = absolute_folder(lookup(variable))) return value;
    auto home = absolute_folder(lookup("HOME"));
    if (!home) return std::nullopt;
    return (*home == "/" ? "" : *home) + "/" + std::string(home_fallback);
}

std::optional<AppFolders> folders_from(std::string_view identifier, const EnvironmentLookup& lookup) {
    const auto config = base_folder(lookup, "XDG_CONFIG_HOME", ".config");
    const auto data = base_folder(lookup, "XDG_DATA_HOME", ".local/share");
    const auto cache = base_folder(lookup, "XDG_CACHE_HOME", ".cache");
    const auto state = base_folder(lookup, "XDG_STATE_HOME", ".local/state");
    if (!config || !data || !cache || !state) return std::nullopt;
    const std::string id(identifier);
    return AppFolders{.config = *config + "/" + id,
                      .data = *data + "/" + id,
                      .local_data = *data + "/" + id,
                      .cache = *cache + "/" + id,
                      .log = *state + "/" + id + "/logs"};
}

std::optional<std::string> environment_value(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

#endif

}  // namespace

std::optional<AppFolders> app_folders_from_environment(std::string_view identifier,
                                                       const EnvironmentLookup& lookup) {
    return folders_from(identifier, lookup);
}

std::optional<AppFolders> app_folders_for_current_user(std::string_view identifier) {
    return app_folders_from_environment(identifier, environment_value);
}

std::optional<std::string> folder_of_variable(const AppFolders& folders, std::string_view variable) {
    if (variable == "$APPCONFIG") return folders.config;
    if (variable == "$APPDATA") return folders.data;
    if (variable == "$APPLOCALDATA") return folders.local_data;
    if (variable == "$APPCACHE") return folders.cache;
    if (variable == "$APPLOG") return folders.log;
    return std::nullopt;
}

}  // namespace quillmere
