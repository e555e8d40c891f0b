/*
 * Builds an authority once from the real catalogue and program_grant for Windows, then pins down
 * what that resolution produces: the exact sorted list of allowed operation names, the shape of
 * every grant, the empty deny and command-scope tables, the fs scope lists, and a table of calls
 * that must or must not pass is_allowed. A last test builds its own authority whose identifiers
 * both allow and deny one operation.
 */
#include <gtest/gtest.h>

#include <set>

#include "permissions/permission_authority.h"

namespace quillmere {
namespace {

using Strings = std::vector<std::string>;

// The function-local static is built on first use and shared by every test that follows, so tests
// only read it.
const PermissionAuthority& authority() {
    static const PermissionAuthority built = [] {
        PermissionCatalogue catalogue = make_permission_catalogue();
        ResolvedPermissions resolved = resolve_grant(catalogue, program_grant(), Platform::Windows);
        return new_permission_authority(std::move(catalogue), std::move(resolved));
    }();
    return built;
}

// The operations of each service the grant reaches, as the allowed-command table lists them.
Strings expected_operation_names() {
    // The test compares whole sequences against the map's iteration order, so entries must appear
    // in sorted order: services alphabetically, operations sorted within each. The counts
    // 8+3+4+8+5+22+8+1+1+12+4+28 add up to the 104 the test expects.
    const std::pair<const char*, Strings> kServices[] = {
        {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
                 "supports_multiple_windows", "toolkit_version", "version"}},
        {"dialog", {"message", "open", "save"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"fs", {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
                "read_text_file_lines_next", "write_text_file"}},
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
                  "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
                  "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
                  "set_text", "text"}},
        {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                  "resolve_directory"}},
        {"resources", {"close"}},
        {"shell", {"open"}},
        {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
                  "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
                  "set_visible"}},
        {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"window", {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
                    "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
                    "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
                    "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point",
                    "outer_position", "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme",
                    "title"}},
    };
    Strings names;
    // Names take the form "plugin:<service>|<operation>", matching the table keys resolve_grant
    // builds.
    for (const auto& [service, operations] : kServices)
        for (const std::string& operation : operations) names.push_back("plugin:" + std::string(service) + "|" + operation);
    return names;
}

TEST(ResolvedGrant, AllowsExactlyTheHundredAndFourOperationsInOrder) {
    Strings names;
    for (const auto& [name, grants] : authority().resolved().allowed) names.push_back(name);
    // The size check reports a count mismatch on its own line before the full comparison prints
    // both lists.
    EXPECT_EQ(names.size(), 104u);
    EXPECT_EQ(names, expected_operation_names());
}

TEST(ResolvedGrant, FourOperationsCarryTwoGrantsAndEveryGrantIsLocalToMain) {
    // These four are reached twice during resolution, and resolve_grant pushes a second identical
    // grant each time instead of merging.
    const std::set<std::string> kTwice = {"plugin:dialog|open", "plugin:dialog|save", "plugin:fs|read_text_file",
                                          "plugin:fs|read_text_file_lines_next"};
    for (const auto& [name, grants] : authority().resolved().allowed) {
        EXPECT_EQ(grants.size(), kTwice.contains(name) ? 2u : 1u) << name;
        for (const CommandGrant& grant : grants) {
            EXPECT_EQ(grant.origin, Origin::Local) << name;
            // ASSERT ends the test at the first grant without exactly one window pattern, since
            // windows[0] is read next.
            ASSERT_EQ(grant.windows.size(), 1u) << name;
            EXPECT_EQ(grant.windows[0].text(), "main") << name;
            EXPECT_TRUE(grant.webviews.empty()) << name;
            EXPECT_FALSE(grant.scope_id) << name;
        }
    }
}

TEST(ResolvedGrant, DeniesNothingAndScopesOnlyTheFileSystem) {
    const ResolvedPermissions& resolved = authority().resolved();
    EXPECT_TRUE(resolved.denied.empty());
    EXPECT_TRUE(resolved.command_scopes.empty());
    // Only "fs" may carry scope values. The allow list keeps the order and duplicates of each
    // reached permission: 15 entries, with the plain "$APPCONFIG" present twice.
    ASSERT_EQ(resolved.global_scopes.size(), 1u);
    EXPECT_TRUE(resolved.global_scopes.contains("fs"));
    Strings allow, deny;
    for (const ScopeEntry& entry : authority().file_scope().allow) allow.push_back(entry.path);
    for (const ScopeEntry& entry : authority().file_scope().deny) deny.push_back(entry.path);
    EXPECT_EQ(allow, (Strings{"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG", "$APPCONFIG",
                              "$APPCONFIG/**", "$APPDATA", "$APPDATA/**", "$APPLOCALDATA", "$APPLOCALDATA/**",
                              "$APPCACHE", "$APPCACHE/**", "$APPLOG", "$APPLOG/**"}));
    // The single deny entry is only listed here; how it interacts with the allow entries is left
    // to is_path_allowed.
    EXPECT_EQ(deny, Strings{"$APPLOCALDATA/EBWebView/**"});
}

// One call: the operation name, the window label, the page origin, and the expected answer.
struct CallCase {
    const char* operation;
    const char* window;
    Origin origin;
    bool allowed;
};

// The lookup is an exact string match, so near misses must fail: a trailing space, upper-case
// "FS", a missing "plugin:" prefix, an empty name, and labels differing by case or suffix. Names
// outside the grant fail because no key exists, since the denied table is empty. Remote origin
// fails because every grant is local.
const CallCase kCallCases[] = {
    // What the page relies on.
    {"plugin:dialog|open", "main", Origin::Local, true},
    {"plugin:dialog|save", "main", Origin::Local, true},
    {"plugin:dialog|message", "main", Origin::Local, true},
    {"plugin:fs|read_text_file", "main", Origin::Local, true},
    {"plugin:fs|write_text_file", "main", Origin::Local, true},
    {"plugin:shell|open", "main", Origin::Local, true},
    {"plugin:app|name", "main", Origin::Local, true},
    // Operations outside the grant.
    {"plugin:fs|remove", "main", Origin::Local, false},
    {"plugin:fs|write_file", "main", Origin::Local, false},
    {"plugin:fs|rename", "main", Origin::Local, false},
    {"plugin:fs|copy_file", "main", Origin::Local, false},
    {"plugin:shell|execute", "main", Origin::Local, false},
    {"plugin:shell|spawn", "main", Origin::Local, false},
    {"plugin:window|set_title", "main", Origin::Local, false},
    {"plugin:webview|create_webview_window", "main", Origin::Local, false},
    {"plugin:log|log", "main", Origin::Local, false},
    {"plugin:dialog|confirm", "main", Origin::Local, false},
    {"plugin:fs|write_text_file ", "main", Origin::Local, false},
    {"plugin:FS|write_text_file", "main", Origin::Local, false},
    {"fs|write_text_file", "main", Origin::Local, false},
    {"", "main", Origin::Local, false},
    // Other windows and other origins.
    {"plugin:fs|write_text_file", "print", Origin::Local, false},
    {"plugin:dialog|message", "main2", Origin::Local, false},
    {"plugin:dialog|message", "Main", Origin::Local, false},
    {"plugin:dialog|message", "", Origin::Local, false},
    {"plugin:fs|read_text_file", "main", Origin::Remote, false},
    {"plugin:shell|open", "main", Origin::Remote, false},
};

// Each failure prints the operation, window and origin, so the failing row can be found.
TEST(PermissionAuthority, AllowsOnlyGrantedOperationsForLocalPagesOfMain) {
    for (const CallCase& c : kCallCases)
        EXPECT_EQ(authority().is_allowed(c.operation, c.window, c.origin), c.allowed)
            << '"' << c.operation << "\" from window \"" << c.window << "\", "
            << (c.origin == Origin::Local ? "local" : "remote");
}

TEST(PermissionAuthority, ADenialWinsOverAGrant) {
    PermissionCatalogue catalogue = make_permission_catalogue();
    const std::string_view grant[] = {"shell:allow-open", "shell:deny-open"};
    // resolve_grant puts the same operation in both tables; is_allowed returning false shows that
    // the denial is checked first.
    ResolvedPermissions resolved = resolve_grant(catalogue, grant, Platform::Windows);
    // A separate authority is built so the shared static one stays unchanged for the other tests.
    const PermissionAuthority denying = new_permission_authority(std::move(catalogue), std::move(resolved));
    EXPECT_FALSE(denying.is_allowed("plugin:shell|open", "main", Origin::Local));
}

}  // namespace
}  // namespace quillmere
