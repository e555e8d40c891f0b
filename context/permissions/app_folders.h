// The program's own folders that the scope's folder variables stand for, resolved for the current user.
//
// On Linux they follow the XDG base folders, each joined with the application identifier:
//   $APPCONFIG     $XDG_CONFIG_HOME/<id>   (default ~/.config/<id>)
//   $APPDATA       $XDG_DATA_HOME/<id>     (default ~/.local/share/<id>)
//   $APPLOCALDATA  $XDG_DATA_HOME/<id>     (Linux keeps no separate machine-local data folder)
//   $APPCACHE      $XDG_CACHE_HOME/<id>    (default ~/.cache/<id>)
//   $APPLOG        $XDG_STATE_HOME/<id>/logs (default ~/.local/state/<id>/logs)
//
// On Windows, configuration and data roam with the user; local data, cache and logs stay on the machine:
//   $APPCONFIG     %APPDATA%\<id>           (the roaming application data)
//   $APPDATA       %APPDATA%\<id>
//   $APPLOCALDATA  %LOCALAPPDATA%\<id>      (the local application data)
//   $APPCACHE      %LOCALAPPDATA%\<id>\cache
//   $APPLOG        %LOCALAPPDATA%\<id>\logs
//
// The web view keeps its data in $APPLOCALDATA/EBWebView ($APPLOCALDATA\EBWebView on Windows, where
// WebView2 makes that folder itself inside the user data folder it is given), which the file-system
// scope denies.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// The separator of the paths this program's folders are written with (app_folders_linux.cpp,
// app_folders_windows.cpp).
extern const char kPathSeparator;

// Why the folders cannot be found when app_folders_for_current_user finds none.
extern const std::string_view kAppFoldersMissing;

struct AppFolders {
    std::string config;
    std::string data;
    std::string local_data;
    std::string cache;
    std::string log;

    // The web view's own data folder inside the local data folder.
    std::string webview_data() const { return local_data + kPathSeparator + "EBWebView"; }
};

using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Resolves the folders from the given environment (UTF-8 values). Linux: a relative or empty XDG
// value counts as unset; nothing when neither the XDG value nor HOME gives an absolute folder.
// Windows: nothing unless APPDATA and LOCALAPPDATA both hold a fully qualified folder ("C:\..." or
// "\\server\share\...").
std::optional<AppFolders> app_folders_from_environment(std::string_view identifier,
                                                       const EnvironmentLookup& lookup);

// The same from this process's environment.
std::optional<AppFolders> app_folders_for_current_user(std::string_view identifier);

// A variable of this process's environment as UTF-8, or nothing when it is unset.
std::optional<std::string> process_environment_value(std::string_view name);

// The folder a variable ("$APPDATA") stands for, or nothing for any other text.
std::optional<std::string> folder_of_variable(const AppFolders& folders, std::string_view variable);

}  // namespace quillmere
