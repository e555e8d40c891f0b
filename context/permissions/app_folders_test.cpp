/*
 * Checks how the program's folders are derived from environment variables, feeding
 * app_folders_from_environment a lookup built from a fixed map instead of the process environment.
 * On Windows the tests cover the roaming and local application data variables. Elsewhere they
 * cover the XDG base variables and the HOME fallback. The tests also pin which inputs make the
 * call return no folders. A shared test checks folder_of_variable against a hand-built AppFolders.
 */
#include <gtest/gtest.h>

#include <map>

#include "permissions/app_folders.h"

namespace quillmere {
namespace {

// Moves the map into the lambda, so the lookup owns its variables and stays usable after the call
// returns. A name missing from the map gives std::nullopt, just as an unset variable would; a name
// mapped to "" still yields an empty string.
EnvironmentLookup environment(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
        auto found = variables.find(std::string(name));
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}

constexpr std::string_view kId = "com.quorvane.quillmere";

#ifdef _WIN32

// Traces two normalisations. LOCALAPPDATA's "/" separators become "\" and its trailing "\" is
// dropped before the identifier is joined. HOME is set to show that Windows ignores it.
// Configuration and data share the roaming folder, while cache and logs sit under the local data
// folder.
TEST(AppFolders, RoamingForConfigurationAndDataLocalForTheRest) {
    const auto folders = app_folders_from_environment(
        kId, environment({{"APPDATA", "C:\\Users\\u\\AppData\\Roaming"},
                          {"LOCALAPPDATA", "C:/Users/u/AppData/Local\\"},
                          {"HOME", "C:\\elsewhere"}}));
    ASSERT_TRUE(folders.has_value());
    EXPECT_EQ(folders->config, "C:\\Users\\u\\AppData\\Roaming\\com.quorvane.quillmere");
    EXPECT_EQ(folders->data, "C:\\Users\\u\\AppData\\Roaming\\com.quorvane.quillmere");
    EXPECT_EQ(folders->local_data, "C:\\Users\\u\\AppData\\Local\\com.quorvane.quillmere");
    EXPECT_EQ(folders->cache, "C:\\Users\\u\\AppData\\Local\\com.quorvane.quillmere\\cache");
    EXPECT_EQ(folders->log, "C:\\Users\\u\\AppData\\Local\\com.quorvane.quillmere\\logs");
    EXPECT_EQ(folders->webview_data(), "C:\\Users\\u\\AppData\\Local\\com.quorvane.quillmere\\EBWebView");
}

// Both variables must be present and fully qualified. The unusable entries cover: none set, one
// missing, a relative path, "C:r" with no backslash after the colon, a rooted "\r" with no drive,
// and an empty value.
TEST(AppFolders, NeedBothFullyQualifiedApplicationDataFolders) {
    const std::map<std::string, std::string> kUnusable[] = {
        {},
        {{"APPDATA", "C:\\r"}},
        {{"LOCALAPPDATA", "C:\\l"}},
        {{"APPDATA", "C:\\r"}, {"LOCALAPPDATA", "relative\\l"}},
        {{"APPDATA", "C:r"}, {"LOCALAPPDATA", "C:\\l"}},
        {{"APPDATA", "\\r"}, {"LOCALAPPDATA", "C:\\l"}},
        {{"APPDATA", ""}, {"LOCALAPPDATA", "C:\\l"}},
    };
    // The streamed APPDATA value labels a failing case in the test output, so the case can be told
    // apart.
    for (const auto& variables : kUnusable)
        EXPECT_FALSE(app_folders_from_environment(kId, environment(variables)).has_value())
            << (variables.contains("APPDATA") ? variables.at("APPDATA") : "(no APPDATA)");
    // A UNC share is accepted as roaming data. "D:\" keeps its root backslash, so joining adds no
    // second separator and gives "D:\" followed by the identifier.
    const auto unc = app_folders_from_environment(
        kId, environment({{"APPDATA", "\\\\server\\profiles\\u"}, {"LOCALAPPDATA", "D:\\"}}));
    ASSERT_TRUE(unc.has_value());
    EXPECT_EQ(unc->data, "\\\\server\\profiles\\u\\com.quorvane.quillmere");
    EXPECT_EQ(unc->local_data, "D:\\com.quorvane.quillmere");
}

#else

// Each XDG variable gives one folder with the identifier appended. The trailing "/" of
// XDG_DATA_HOME is not doubled. The local data equals the data folder, the cache gets no extra
// subfolder, and logs go under the state folder.
TEST(AppFolders, FollowTheXdgBaseFolders) {
    const auto folders = app_folders_from_environment(
        kId, environment({{"HOME", "/home/u"},
                          {"XDG_CONFIG_HOME", "/x/config"},
                          {"XDG_DATA_HOME", "/x/data/"},
                          {"XDG_CACHE_HOME", "/x/cache"},
                          {"XDG_STATE_HOME", "/x/state"}}));
    ASSERT_TRUE(folders.has_value());
    EXPECT_EQ(folders->config, "/x/config/com.quorvane.quillmere");
    EXPECT_EQ(folders->data, "/x/data/com.quorvane.quillmere");
    EXPECT_EQ(folders->local_data, "/x/data/com.quorvane.quillmere");
    EXPECT_EQ(folders->cache, "/x/cache/com.quorvane.quillmere");
    EXPECT_EQ(folders->log, "/x/state/com.quorvane.quillmere/logs");
    EXPECT_EQ(folders->webview_data(), "/x/data/com.quorvane.quillmere/EBWebView");
}

// An empty or relative XDG value counts as unset, so HOME's ".config", ".local/share", ".cache"
// and ".local/state" are used instead. HOME's trailing "/" is not doubled.
TEST(AppFolders, FallBackToHomeForUnsetEmptyOrRelativeValues) {
    const auto folders = app_folders_from_environment(
        kId, environment({{"HOME", "/home/u/"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", "relative/data"}}));
    ASSERT_TRUE(folders.has_value());
    EXPECT_EQ(folders->config, "/home/u/.config/com.quorvane.quillmere");
    EXPECT_EQ(folders->data, "/home/u/.local/share/com.quorvane.quillmere");
    EXPECT_EQ(folders->cache, "/home/u/.cache/com.quorvane.quillmere");
    EXPECT_EQ(folders->log, "/home/u/.local/state/com.quorvane.quillmere/logs");
}

// Without an absolute HOME there are no folders, unless all four XDG variables are set; then HOME
// is not needed.
TEST(AppFolders, NeedAnAbsoluteHomeOrEveryXdgValue) {
    EXPECT_FALSE(app_folders_from_environment(kId, environment({})).has_value());
    EXPECT_FALSE(app_folders_from_environment(kId, environment({{"HOME", "home/u"}})).has_value());
    EXPECT_TRUE(app_folders_from_environment(kId, environment({{"XDG_CONFIG_HOME", "/c"},
                                                               {"XDG_DATA_HOME", "/d"},
                                                               {"XDG_CACHE_HOME", "/k"},
                                                               {"XDG_STATE_HOME", "/s"}}))
                    .has_value());
}

#endif

TEST(AppFolders, NameTheFolderOfEachVariable) {
    // Positional order is config, data, local_data, cache, log, so each field gets a distinct
    // value the cases can tell apart.
    const AppFolders folders{"/c", "/d", "/l", "/k", "/g"};
    // Only the five "$APP..." names in upper case with the "$" map to folders. "$HOME", a name
    // without "$" and a lower-case name give no folder.
    const std::pair<const char*, std::optional<std::string>> kCases[] = {
        {"$APPCONFIG", "/c"}, {"$APPDATA", "/d"}, {"$APPLOCALDATA", "/l"}, {"$APPCACHE", "/k"},
        {"$APPLOG", "/g"},    {"$HOME", std::nullopt}, {"APPDATA", std::nullopt}, {"$appdata", std::nullopt}};
    for (const auto& [variable, folder] : kCases) EXPECT_EQ(folder_of_variable(folders, variable), folder) << variable;
}

}  // namespace
}  // namespace quillmere
