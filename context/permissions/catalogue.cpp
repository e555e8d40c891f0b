/*
 * Builds the permission catalogue in memory: one manifest per service key, holding permissions,
 * named groups and a default group. Most manifests are generated from operation lists as
 * "allow-"/"deny-" pairs. "fs" adds multi-operation permissions, folder scopes built from a table
 * of base-folder variables, and platform-bound deny scopes. Resolution walks group members
 * recursively: bare names stay in the current manifest, and names containing ":" restart from a
 * full identifier. The result is a flat list of pointers into the catalogue's permissions,
 * filtered by platform, so the catalogue must outlive whatever it returns.
 */
#include "permissions/catalogue.h"

#include <stdexcept>

namespace quillmere {
namespace {

// ---- The shell's core services: operation pairs only ----

struct CoreService {
    std::string_view key;
    std::vector<std::string_view> default_operations;  // allowed by the default group, in its order
    std::vector<std::string_view> other_operations;    // reachable only by naming their permission
};

// Built on first use and kept for the process's lifetime. Each service's permissions cover both
// lists, but only default_operations reach its default group.
const std::vector<CoreService>& core_services() {
    static const std::vector<CoreService> services = {
        {"core:app",
         {"name", "version", "identifier", "toolkit_version", "bundle_type", "register_listener",
          "remove_listener", "supports_multiple_windows"},
         {"app_show", "app_hide", "default_window_icon", "fetch_data_store_identifiers", "remove_data_store",
          "set_app_theme", "set_dock_visibility"}},
        {"core:event", {"listen", "unlisten", "emit", "emit_to"}, {}},
        {"core:image", {"new", "from_bytes", "from_path", "rgba", "size"}, {}},
        {"core:menu",
         {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
          "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled",
          "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp",
          "is_checked", "set_checked", "set_icon"},
         {}},
        {"core:path",
         {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"},
         {}},
        {"core:resources", {"close"}, {}},
        {"core:tray",
         {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
          "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
          "set_show_menu_on_left_click"},
         {}},
        {"core:webview",
         {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"},
         {"create_webview", "create_webview_window", "webview_close", "webview_show", "webview_hide",
          "set_webview_size", "set_webview_position", "set_webview_focus", "set_webview_zoom",
          "set_webview_background_color", "set_webview_auto_resize", "reparent", "print",
          "clear_all_browsing_data"}},
        {"core:window",
         {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
          "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
          "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title",
          "current_monitor", "primary_monitor", "available_monitors", "monitor_from_point", "cursor_position",
          "theme", "is_always_on_top", "activity_name", "scene_identifier", "internal_toggle_maximize"},
         {"create", "destroy", "close", "center", "request_user_attention", "set_resizable", "set_maximizable",
          "set_minimizable", "set_closable", "set_title", "maximize", "unmaximize", "toggle_maximize",
          "minimize", "unminimize", "show", "hide", "set_decorations", "set_shadow", "set_effects",
          "set_always_on_top", "set_always_on_bottom", "set_visible_on_all_workspaces",
          "set_content_protected", "set_size", "set_min_size", "set_max_size", "set_size_constraints",
          "set_position", "set_fullscreen", "set_simple_fullscreen", "set_focus", "set_focusable",
          "set_enabled", "set_skip_taskbar", "set_cursor_grab", "set_cursor_visible", "set_cursor_icon",
          "set_cursor_position", "set_ignore_cursor_events", "start_dragging", "start_resize_dragging",
          "set_progress_bar", "set_badge_count", "set_badge_label", "set_overlay_icon", "set_icon",
          "set_title_bar_style", "set_theme", "set_background_color"}},
    };
    return services;
}

// ---- Building blocks ----

std::string hyphenated(std::string_view operation) {
    // Converts underscores to hyphens, e.g. "read_text_file" becomes "read-text-file", so allow_id
    // gives "allow-read-text-file".
    std::string text(operation);
    for (char& c : text)
        if (c == '_') c = '-';
    return text;
}

std::string allow_id(std::string_view operation) { return "allow-" + hyphenated(operation); }
std::string deny_id(std::string_view operation) { return "deny-" + hyphenated(operation); }

void add_permission(ServiceManifest& manifest, Permission permission) {
    // The identifier is copied before the permission is moved into the map. std::map::emplace
    // keeps an existing entry, so a second permission with the same identifier is dropped.
    std::string id = permission.identifier;
    manifest.permissions.emplace(std::move(id), std::move(permission));
}

void add_group(ServiceManifest& manifest, std::string identifier, std::vector<std::string> members) {
    // The identifier is passed as an lvalue twice, so the map key and the group's own identifier
    // each get their own copy.
    manifest.groups.emplace(identifier, PermissionGroup{identifier, std::move(members)});
}

// One "allow-"/"deny-" pair per operation, each naming that operation alone.
void add_operation_pairs(ServiceManifest& manifest, const std::vector<std::string_view>& operations) {
    // Every operation yields exactly two permissions, so a manifest has twice as many permissions
    // as operations; core:app's 15 operations give 30.
    for (std::string_view operation : operations) {
        add_permission(manifest, {.identifier = allow_id(operation), .allowed_operations = {std::string(operation)}});
        add_permission(manifest, {.identifier = deny_id(operation), .denied_operations = {std::string(operation)}});
    }
}

ServiceManifest pairs_manifest(const std::vector<std::string_view>& operations,
                               const std::vector<std::string_view>& default_operations) {
    ServiceManifest manifest;
    add_operation_pairs(manifest, operations);
    manifest.default_group.identifier = "default";
    // Members are bare names, which resolve_group looks up in the same manifest. Their order
    // follows default_operations, not the pair order.
    for (std::string_view operation : default_operations) manifest.default_group.members.push_back(allow_id(operation));
    return manifest;
}

// ---- "dialog": ask and confirm are forms of the message operation ----

ServiceManifest dialog_manifest() {
    // The default group lists message, save, open in that order, not the order of the pairs. That
    // order is what resolving "dialog:default" returns.
    ServiceManifest manifest = pairs_manifest({"message", "open", "save"}, {"message", "save", "open"});
    // ask and confirm are permission names only: each pair allows or denies the "message"
    // operation. That brings dialog to 10 permissions with no operation named ask or confirm.
    for (std::string_view form : {"ask", "confirm"}) {
        add_permission(manifest, {.identifier = allow_id(form), .allowed_operations = {"message"}});
        add_permission(manifest, {.identifier = deny_id(form), .denied_operations = {"message"}});
    }
    return manifest;
}

// ---- "fs": operation pairs, multi-operation permissions and folder scopes ----

const std::vector<std::string_view> kFsOperations = {
    "copy_file", "create", "exists", "fstat", "ftruncate", "lstat", "mkdir", "open", "read", "read_dir",
    "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next", "remove", "rename",
    "seek", "size", "start_accessing_security_scoped_resource", "stat",
    "stop_accessing_security_scoped_resource", "truncate", "unwatch", "watch", "write", "write_file",
    "write_text_file"};

struct FolderGroup {
    std::string name;
    std::vector<std::string> folders;
};

// The folder groups in identifier order. "app" stands for the program's five own folders; every other
// group for one base-folder variable, named after it in lower case without the "$".
const std::vector<FolderGroup>& folder_groups() {
    static const std::vector<FolderGroup> groups = [] {
        // "app" comes first, ahead of the 24 single-variable groups, giving 25 groups. "app" lists
        // five folders; each other group lists one.
        std::vector<FolderGroup> list = {{"app", {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}}};
        for (std::string_view variable :
             {"$APPCACHE", "$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPLOG", "$AUDIO", "$CACHE", "$CONFIG",
              "$DATA", "$DESKTOP", "$DOCUMENT", "$DOWNLOAD", "$EXE", "$FONT", "$HOME", "$LOCALDATA", "$LOG",
              "$PICTURE", "$PUBLIC", "$RESOURCE", "$RUNTIME", "$TEMP", "$TEMPLATE", "$VIDEO"}) {
            // Drops the "$" and lowers each character by arithmetic. This holds because every
            // listed name is upper-case letters only, e.g. "$APPLOCALDATA" becomes "applocaldata".
            std::string name(variable.substr(1));
            for (char& c : name) c = static_cast<char>(c - 'A' + 'a');
            list.push_back({std::move(name), {std::string(variable)}});
        }
        return list;
    }();
    return groups;
}

std::vector<ScopeEntry> folder_scope(const FolderGroup& group, std::string_view suffix) {
    std::vector<ScopeEntry> entries;
    for (const std::string& folder : group.folders) {
        entries.push_back({folder});
        if (!suffix.empty()) entries.push_back({folder + std::string(suffix)});
    }
    return entries;
}

Permission scope_permission(std::string identifier, std::vector<ScopeEntry> allow) {
    return {.identifier = std::move(identifier), .scope_allow = std::move(allow)};
}

Permission multi_operation(std::string identifier, std::vector<std::string> operations) {
    return {.identifier = std::move(identifier), .allowed_operations = std::move(operations)};
}

void add_fs_permissions(ServiceManifest& manifest) {
    add_operation_pairs(manifest, kFsOperations);
    // Two allow permissions cover the operations their namesake needs alongside it.
    manifest.permissions.at("allow-read-text-file-lines").allowed_operations = {"read_text_file_lines",
                                                                                "read_text_file_lines_next"};
    // at() requires the pair added above to exist already, so this must follow
    // add_operation_pairs. The deny partners keep denying only their namesake.
    manifest.permissions.at("allow-write-file").allowed_operations = {"write_file", "open", "write"};

    // These six bundles carry operations only, no scope; the folder groups below pair them with a
    // scope permission.
    add_permission(manifest, multi_operation("read-all", {"read_dir", "read_file", "read", "open", "read_text_file",
                                                          "read_text_file_lines", "read_text_file_lines_next", "seek",
                                                          "stat", "lstat", "fstat", "exists", "watch", "unwatch"}));
    add_permission(manifest, multi_operation("read-dirs", {"read_dir", "stat", "lstat", "fstat", "exists"}));
    add_permission(manifest, multi_operation("read-files", {"read_file", "read", "open", "read_text_file",
                                                            "read_text_file_lines", "read_text_file_lines_next",
                                                            "seek", "stat", "lstat", "fstat", "exists"}));
    add_permission(manifest, multi_operation("read-meta", {"read_dir", "stat", "lstat", "fstat", "exists", "size"}));
    const std::vector<std::string> write_files = {"create", "copy_file", "remove", "rename", "truncate",
                                                  "ftruncate", "write", "write_file", "write_text_file"};
    // write-all is mkdir followed by the nine file-writing operations, 10 in all; write-files
    // leaves mkdir out.
    std::vector<std::string> write_all = {"mkdir"};
    write_all.insert(write_all.end(), write_files.begin(), write_files.end());
    add_permission(manifest, multi_operation("write-all", write_all));
    add_permission(manifest, multi_operation("write-files", write_files));
    // Carries nothing but its identifier, so resolving "fs:scope" reaches one permission with no
    // operations and no scope.
    add_permission(manifest, {.identifier = "scope"});

    // 25 groups × 3 scope permissions = 75. Added to 54 operation pairs, 6 bundles, "scope" and 2
    // webview denies, that makes the 138 fs permissions.
    for (const FolderGroup& group : folder_groups()) {
        const std::string scope = "scope-" + group.name;
        add_permission(manifest, scope_permission(scope, folder_scope(group, "/*")));
        add_permission(manifest, scope_permission(scope + "-index", folder_scope(group, "")));
        add_permission(manifest, scope_permission(scope + "-recursive", folder_scope(group, "/**")));
    }

    // The web view's own data, where each platform's web view keeps it: WebView2 makes "EBWebView" in
    // the user data folder it is given ($APPLOCALDATA); the GTK shell gives WebKitGTK
    // "$APPLOCALDATA/EBWebView" for its data and "$APPLOCALDATA/EBWebView/Cache" for its cache.
    add_permission(manifest, {.identifier = "deny-webview-data-windows",
                              .scope_deny = std::vector<ScopeEntry>{{"$APPLOCALDATA/EBWebView/**"}},
                              .platforms = std::vector<Platform>{Platform::Windows}});
    // Identical to the Windows entry except for its platform list, so exactly one of the two
    // survives resolution for either target.
    add_permission(manifest, {.identifier = "deny-webview-data-linux",
                              .scope_deny = std::vector<ScopeEntry>{{"$APPLOCALDATA/EBWebView/**"}},
                              .platforms = std::vector<Platform>{Platform::Linux}});
}

void add_fs_groups(ServiceManifest& manifest) {
    for (const FolderGroup& group : folder_groups()) {
        const std::string scope = "scope-" + group.name;
        const std::string allow = "allow-" + group.name;
        add_group(manifest, allow + "-meta", {"read-meta", scope + "-index"});
        add_group(manifest, allow + "-meta-recursive", {"read-meta", scope + "-recursive"});
        add_group(manifest, allow + "-read", {"read-all", scope});
        add_group(manifest, allow + "-read-recursive", {"read-all", scope + "-recursive"});
        add_group(manifest, allow + "-write", {"write-all", scope});
        add_group(manifest, allow + "-write-recursive", {"write-all", scope + "-recursive"});
    }
    // Members are bare names, so they resolve inside "fs". mkdir here is limited to the five app
    // folders themselves.
    add_group(manifest, "create-app-specific-dirs", {"allow-mkdir", "scope-app-index"});
    add_group(manifest, "read-app-specific-dirs-recursive",
              {"allow-read-dir", "allow-read-file", "allow-read-text-file", "allow-read-text-file-lines",
               "allow-read-text-file-lines-next", "allow-exists", "scope-app-recursive"});
    // Lists both platform-bound denies; resolution keeps only the one that applies to the target
    // platform.
    add_group(manifest, "deny-default", {"deny-webview-data-linux", "deny-webview-data-windows"});
}

ServiceManifest fs_manifest() {
    ServiceManifest manifest;
    add_fs_permissions(manifest);
    add_fs_groups(manifest);
    // Resolves in member order: the mkdir group, then the recursive read group, then the webview
    // deny.
    manifest.default_group = {"default", {"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"}};
    return manifest;
}

ServiceManifest core_manifest() {
    ServiceManifest manifest;
    manifest.default_group.identifier = "default";
    // Members contain ":", so each resolves through resolve_permission into that service's default
    // group. core:path comes first, and the nine defaults total 8+4+28+4+8+5+1+22+12 = 92 allow
    // permissions.
    for (std::string_view key : {"core:path", "core:event", "core:window", "core:webview", "core:app", "core:image",
                                 "core:resources", "core:menu", "core:tray"})
        manifest.default_group.members.push_back(std::string(key) + ":default");
    return manifest;
}

// ---- Resolution ----

std::vector<ReachedPermission> resolve_name(const PermissionCatalogue& catalogue, const std::string& service_key,
                                            std::string_view name, Platform target);

std::vector<ReachedPermission> resolve_group(const PermissionCatalogue& catalogue, const std::string& service_key,
                                             const PermissionGroup& group, Platform target) {
    std::vector<ReachedPermission> reached;
    // A member without ":" is looked up in the group's own manifest. Otherwise the member is a
    // full identifier and may point into another manifest. Results are concatenated in member
    // order, with repeats kept.
    for (const std::string& member : group.members) {
        auto part = member.find(':') == std::string::npos ? resolve_name(catalogue, service_key, member, target)
                                                          : resolve_permission(catalogue, member, target);
        reached.insert(reached.end(), part.begin(), part.end());
    }
    return reached;
}

bool applies_on(const Permission& permission, Platform target) {
    // No platform list means the permission applies everywhere. A present but empty list never
    // matches any target.
    if (!permission.platforms) return true;
    for (Platform platform : *permission.platforms)
        if (platform == target) return true;
    return false;
}

std::vector<ReachedPermission> resolve_name(const PermissionCatalogue& catalogue, const std::string& service_key,
                                            std::string_view name, Platform target) {
    // Callers reach this only with a key already confirmed present or taken from the catalogue, so
    // at() finds the manifest.
    const ServiceManifest& manifest = catalogue.at(service_key);
    // "default" is checked first, so it always names the default group. Groups are checked before
    // permissions, so a permission sharing a group's name could never be reached.
    if (name == "default") return resolve_group(catalogue, service_key, manifest.default_group, target);
    if (auto group = manifest.groups.find(std::string(name)); group != manifest.groups.end())
        return resolve_group(catalogue, service_key, group->second, target);
    auto permission = manifest.permissions.find(std::string(name));
    if (permission == manifest.permissions.end())
        throw std::invalid_argument("no permission \"" + std::string(name) + "\" in \"" + service_key + "\"");
    // A permission bound to other platforms yields an empty list rather than an error.
    if (!applies_on(permission->second, target)) return {};
    // The pointer refers to the map node inside the catalogue; std::map nodes do not move, so it
    // stays valid while the catalogue lives.
    return {{service_key, &permission->second}};
}

}  // namespace

PermissionCatalogue make_permission_catalogue() {
    PermissionCatalogue catalogue;
    // The map orders keys itself, so insertion order does not matter. "core" sorts before the
    // "core:" keys, and those before "dialog", "fs", "log" and "shell".
    catalogue.emplace("core", core_manifest());
    for (const CoreService& service : core_services()) {
        // Permissions cover default and other operations together, while the default group takes
        // only the default ones.
        std::vector<std::string_view> operations = service.default_operations;
        operations.insert(operations.end(), service.other_operations.begin(), service.other_operations.end());
        catalogue.emplace(std::string(service.key), pairs_manifest(operations, service.default_operations));
    }
    catalogue.emplace("dialog", dialog_manifest());
    catalogue.emplace("fs", fs_manifest());
    catalogue.emplace("log", pairs_manifest({"log"}, {"log"}));
    // Ten shell permissions; the default group reaches only allow-open.
    catalogue.emplace("shell", pairs_manifest({"execute", "kill", "open", "spawn", "stdin_write"}, {"open"}));
    return catalogue;
}

std::vector<ReachedPermission> resolve_permission(const PermissionCatalogue& catalogue,
                                                  std::string_view full_identifier, Platform target) {
    // Splitting at the last ":" lets service keys contain ":". "core:app:allow-name" splits into
    // "core:app" and "allow-name".
    const std::size_t colon = full_identifier.rfind(':');
    if (colon == std::string_view::npos)
        throw std::invalid_argument("\"" + std::string(full_identifier) + "\" names no service");
    // ":default" gives an empty service key, which no manifest has, so it is rejected here.
    const std::string service_key(full_identifier.substr(0, colon));
    if (!catalogue.contains(service_key))
        throw std::invalid_argument("no service \"" + service_key + "\" in the permission catalogue");
    // An empty name, as in "fs:", is neither the default, a group nor a permission, so
    // resolve_name throws for it.
    return resolve_name(catalogue, service_key, full_identifier.substr(colon + 1), target);
}

std::string operation_name(std::string_view service_key, std::string_view operation) {
    constexpr std::string_view kCorePrefix = "core:";
    // Only a "core:" prefix is removed, so "core:window" becomes "window". The bare key "core" has
    // no such prefix and is kept whole.
    if (service_key.starts_with(kCorePrefix)) service_key.remove_prefix(kCorePrefix.size());
    return "plugin:" + std::string(service_key) + "|" + std::string(operation);
}

}  // namespace quillmere
