// The program's folders on Linux: the XDG base folders, else below HOME.
#include "permissions/app_folders.h"

#include <cstdlib>
#include <filesystem>

namespace quillmere {

// A const at namespace scope has internal linkage unless it is declared extern, so extern lets the
// header's declaration link to it.
extern const char kPathSeparator = '/';
extern const std::string_view kAppFoldersMissing = "HOME is not set";

namespace {

// Keeps only absolute paths and strips trailing slashes, but not a lone "/". So "/home/u//"
// becomes "/home/u", while "" and "rel/x" give nothing.
std::optional<std::string> absolute_folder(std::optional<std::string> value) {
    if (!value || value->empty() || value->front() != '/') return std::nullopt;
    while (value->size() > 1 && value->back() == '/') value->pop_back();
    return value;
}

// An XDG base folder: the variable when it holds an absolute path, else HOME joined with the fallback.
std::optional<std::string> base_folder(const EnvironmentLookup& lookup, std::string_view variable,
                                       std::string_view home_fallback) {
    // An XDG variable that holds a relative path falls through to the HOME fallback and is not an
    // error.
    if (auto value = absolute_folder(lookup(variable))) return value;
    auto home = absolute_folder(lookup("HOME"));
    if (!home) return std::nullopt;
    // Example: HOME "/home/u" with the fallback ".cache" gives "/home/u/.cache". A HOME of "/"
    // gives "/.cache" instead of "//.cache".
    return (*home == "/" ? "" : *home) + "/" + std::string(home_fallback);
}

}  // namespace

std::optional<AppFolders> app_folders_from_environment(std::string_view identifier,
                                                       const EnvironmentLookup& lookup) {
    const auto config = base_folder(lookup, "XDG_CONFIG_HOME", ".config");
    const auto data = base_folder(lookup, "XDG_DATA_HOME", ".local/share");
    const auto cache = base_folder(lookup, "XDG_CACHE_HOME", ".cache");
    const auto state = base_folder(lookup, "XDG_STATE_HOME", ".local/state");
    // A base folder is missing only when its XDG value and HOME are both unusable, and then no
    // folders at all are returned.
    if (!config || !data || !cache || !state) return std::nullopt;
    const std::string id(identifier);
    // local_data is the same folder as data, so webview_data lands inside the data folder.
    return AppFolders{.config = *config + "/" + id,
                      .data = *data + "/" + id,
                      .local_data = *data + "/" + id,
                      .cache = *cache + "/" + id,
                      .log = *state + "/" + id + "/logs"};
}

std::optional<std::string> process_environment_value(std::string_view name) {
    // A string_view need not end in a terminator, so the name is copied into a std::string for
    // getenv. The value is copied at once.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace quillmere
