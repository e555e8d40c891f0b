// The program's folders on Windows: below %APPDATA% and %LOCALAPPDATA%.
#include "permissions/app_folders.h"

#include <cstdlib>
#include <filesystem>

namespace quillmere {

// The extern definitions give these constants external linkage, so code outside this translation
// unit can refer to the Windows separator and the missing-folders message.
extern const char kPathSeparator = '\\';
extern const std::string_view kAppFoldersMissing = "APPDATA or LOCALAPPDATA is not set";

namespace {

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A folder from the environment when it is fully qualified ("C:\..." or "\\server\share\..."), with
// "/" written as "\" and without trailing separators.
std::optional<std::string> qualified_folder(std::optional<std::string> value) {
    if (!value) return std::nullopt;
    // Normalising "/" to "\" before the checks lets "C:/x" qualify the same way "C:\x" does.
    for (char& c : *value)
        if (c == '/') c = '\\';
    // A drive path needs a letter, a colon and a backslash, so "C:r", "\r" and "" are rejected.
    const bool drive = value->size() >= 3 && is_drive_letter((*value)[0]) && (*value)[1] == ':' && (*value)[2] == '\\';
    // A UNC path needs two leading backslashes followed by a non-backslash, and at least five
    // characters in all.
    const bool unc = value->size() >= 5 && value->starts_with("\\\\") && (*value)[2] != '\\';
    // The trailing-separator loop stops at three characters, so a drive root such as "D:\" keeps
    // its backslash.
    if (!drive && !unc) return std::nullopt;
    while (value->size() > 3 && value->back() == '\\') value->pop_back();
    return value;
}

}  // namespace

std::optional<AppFolders> app_folders_from_environment(std::string_view identifier,
                                                       const EnvironmentLookup& lookup) {
    const auto roaming = qualified_folder(lookup("APPDATA"));
    const auto local = qualified_folder(lookup("LOCALAPPDATA"));
    if (!roaming || !local) return std::nullopt;
    // The only folder that can still end in "\" here is a drive root, so the check adds a
    // separator everywhere except after "D:\".
    const auto join = [](const std::string& folder, std::string_view name) {
        return folder + (folder.back() == '\\' ? "" : "\\") + std::string(name);
    };
    // The cache and log folders are built under the local data folder, so this join is done once
    // and reused.
    const std::string local_data = join(*local, identifier);
    return AppFolders{.config = join(*roaming, identifier),
                      .data = join(*roaming, identifier),
                      .local_data = local_data,
                      .cache = join(local_data, "cache"),
                      .log = join(local_data, "logs")};
}

std::optional<std::string> process_environment_value(std::string_view name) {
    // The name's bytes are read as UTF-8 into a path, whose c_str() gives the wide string _wgetenv
    // takes. The wide result is converted back to UTF-8 bytes.
    const std::filesystem::path wide_name(std::u8string(name.begin(), name.end()));
    const wchar_t* value = ::_wgetenv(wide_name.c_str());
    // A null result from _wgetenv means the variable is unset; that becomes std::nullopt, not an
    // empty string.
    if (value == nullptr) return std::nullopt;
    const std::u8string text = std::filesystem::path(value).u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace quillmere
