/*
 * Builds the catalogue once and checks it three ways: its manifest counts and naming rules, how
 * identifiers resolve to permissions and operation names, and the scope values that resolution
 * yields. Helper functions flatten a resolution into comparable string lists. The order of those
 * lists is part of what is tested. Unknown identifiers must throw std::invalid_argument.
 */
#include <gtest/gtest.h>

#include "permissions/catalogue.h"

namespace quillmere {
namespace {

using Strings = std::vector<std::string>;

const PermissionCatalogue& catalogue() {
    // Built once and shared by every test; the resolved pointers point into this static catalogue,
    // so they stay valid.
    static const PermissionCatalogue built = make_permission_catalogue();
    return built;
}

// "service:identifier" of each permission an identifier reaches, in order.
Strings reached_names(std::string_view identifier, Platform target = Platform::Windows) {
    // Prefixes each identifier with the key of the manifest it came from, so "fs:read-meta" and a
    // permission of the same name in another service stay distinct.
    Strings names;
    for (const ReachedPermission& reached : resolve_permission(catalogue(), identifier, target))
        names.push_back(reached.service_key + ":" + reached.permission->identifier);
    return names;
}

// The operation names the reached permissions allow, in order, repeats kept.
Strings allowed_operations(std::string_view identifier) {
    // Uses operation_name, so core operations appear without "core:", e.g. "plugin:app|name".
    Strings operations;
    for (const ReachedPermission& reached : resolve_permission(catalogue(), identifier, Platform::Windows))
        for (const std::string& operation : reached.permission->allowed_operations)
            operations.push_back(operation_name(reached.service_key, operation));
    return operations;
}

Strings scope_values(std::string_view identifier, bool deny, Platform target = Platform::Windows) {
    Strings values;
    for (const ReachedPermission& reached : resolve_permission(catalogue(), identifier, target)) {
        // Reads either the deny or the allow list and skips a permission that has none, so a
        // permission without scopes adds nothing.
        const auto& entries = deny ? reached.permission->scope_deny : reached.permission->scope_allow;
        if (!entries) continue;
        for (const ScopeEntry& entry : *entries) values.push_back(entry.path);
    }
    return values;
}

TEST(PermissionCatalogue, HasTheFourteenManifestsWithTheirCounts) {
    struct Counts {
        const char* key;
        std::size_t permissions, groups, default_members;
    };
    // Each core service has twice as many permissions as operations, e.g. core:window's 28 + 50
    // operations give 156. fs has 138 permissions and 25 × 6 + 3 = 153 groups.
    const Counts kCounts[] = {{"core", 0, 0, 9},          {"core:app", 30, 0, 8},      {"core:event", 8, 0, 4},
                              {"core:image", 10, 0, 5},   {"core:menu", 44, 0, 22},    {"core:path", 16, 0, 8},
                              {"core:resources", 2, 0, 1}, {"core:tray", 24, 0, 12},   {"core:webview", 36, 0, 4},
                              {"core:window", 156, 0, 28}, {"dialog", 10, 0, 3},       {"fs", 138, 153, 3},
                              {"log", 2, 0, 1},            {"shell", 10, 0, 1}};
    ASSERT_EQ(catalogue().size(), std::size(kCounts));
    auto manifest = catalogue().begin();
    std::size_t scope_values_total = 0;
    for (const Counts& counts : kCounts) {
        // The catalogue iterates in key order, so kCounts must be listed in sorted order.
        EXPECT_EQ(manifest->first, counts.key) << "catalogue order";
        EXPECT_EQ(manifest->second.permissions.size(), counts.permissions) << counts.key;
        EXPECT_EQ(manifest->second.groups.size(), counts.groups) << counts.key;
        EXPECT_EQ(manifest->second.default_group.identifier, "default") << counts.key;
        EXPECT_EQ(manifest->second.default_group.members.size(), counts.default_members) << counts.key;
        for (const auto& [id, permission] : manifest->second.permissions) {
            EXPECT_EQ(id, permission.identifier);
            // A ":" inside an identifier would be taken as a service separator by rfind, making
            // the permission unreachable.
            EXPECT_EQ(id.find(':'), std::string::npos) << id;
            // resolve_name checks groups before permissions, so an identifier used for both would
            // hide the permission.
            EXPECT_FALSE(manifest->second.groups.contains(id)) << id << " names a permission and a group";
            if (permission.scope_allow) scope_values_total += permission.scope_allow->size();
            if (permission.scope_deny) scope_values_total += permission.scope_deny->size();
        }
        ++manifest;
    }
    // Only fs has scopes: 29 folders × 5 values from the three scope forms give 145, plus one deny
    // entry in each of the two webview permissions, 147.
    EXPECT_EQ(scope_values_total, 147u);
}

struct ResolutionCase {
    const char* identifier;
    Strings permissions;  // "service:identifier", in order
    Strings operations;   // allowed operation names, in order
};

// fs:default lists read_text_file_lines_next twice: allow-read-text-file-lines also covers it, and
// allow-read-text-file-lines-next is reached separately.
const ResolutionCase kResolutionCases[] = {
    {"shell:default", {"shell:allow-open"}, {"plugin:shell|open"}},
    {"shell:allow-open", {"shell:allow-open"}, {"plugin:shell|open"}},
    {"dialog:allow-open", {"dialog:allow-open"}, {"plugin:dialog|open"}},
    {"fs:allow-open", {"fs:allow-open"}, {"plugin:fs|open"}},
    {"dialog:allow-ask", {"dialog:allow-ask"}, {"plugin:dialog|message"}},
    {"dialog:allow-confirm", {"dialog:allow-confirm"}, {"plugin:dialog|message"}},
    {"dialog:default",
     {"dialog:allow-message", "dialog:allow-save", "dialog:allow-open"},
     {"plugin:dialog|message", "plugin:dialog|save", "plugin:dialog|open"}},
    {"fs:scope", {"fs:scope"}, {}},
    {"fs:allow-read-text-file-lines", {"fs:allow-read-text-file-lines"},
     {"plugin:fs|read_text_file_lines", "plugin:fs|read_text_file_lines_next"}},
    {"fs:allow-write-file", {"fs:allow-write-file"}, {"plugin:fs|write_file", "plugin:fs|open", "plugin:fs|write"}},
    {"fs:deny-read-text-file-lines", {"fs:deny-read-text-file-lines"}, {}},
    {"fs:allow-desktop-meta", {"fs:read-meta", "fs:scope-desktop-index"},
     {"plugin:fs|read_dir", "plugin:fs|stat", "plugin:fs|lstat", "plugin:fs|fstat", "plugin:fs|exists",
      "plugin:fs|size"}},
    {"fs:allow-app-write", {"fs:write-all", "fs:scope-app"},
     {"plugin:fs|mkdir", "plugin:fs|create", "plugin:fs|copy_file", "plugin:fs|remove", "plugin:fs|rename",
      "plugin:fs|truncate", "plugin:fs|ftruncate", "plugin:fs|write", "plugin:fs|write_file",
      "plugin:fs|write_text_file"}},
    {"fs:default",
     {"fs:allow-mkdir", "fs:scope-app-index", "fs:allow-read-dir", "fs:allow-read-file", "fs:allow-read-text-file",
      "fs:allow-read-text-file-lines", "fs:allow-read-text-file-lines-next", "fs:allow-exists",
      "fs:scope-app-recursive", "fs:deny-webview-data-windows"},
     {"plugin:fs|mkdir", "plugin:fs|read_dir", "plugin:fs|read_file", "plugin:fs|read_text_file",
      "plugin:fs|read_text_file_lines", "plugin:fs|read_text_file_lines_next", "plugin:fs|read_text_file_lines_next",
      "plugin:fs|exists"}},
    {"log:default", {"log:allow-log"}, {"plugin:log|log"}},
    {"core:app:default",
     {"core:app:allow-name", "core:app:allow-version", "core:app:allow-identifier", "core:app:allow-toolkit-version",
      "core:app:allow-bundle-type", "core:app:allow-register-listener", "core:app:allow-remove-listener",
      "core:app:allow-supports-multiple-windows"},
     {"plugin:app|name", "plugin:app|version", "plugin:app|identifier", "plugin:app|toolkit_version",
      "plugin:app|bundle_type", "plugin:app|register_listener", "plugin:app|remove_listener",
      "plugin:app|supports_multiple_windows"}},
    {"core:window:allow-set-title", {"core:window:allow-set-title"}, {"plugin:window|set_title"}},
};

TEST(PermissionCatalogue, ResolvesIdentifiersToPermissionsAndOperations) {
    for (const ResolutionCase& c : kResolutionCases) {
        // Permissions and operations are compared as whole ordered lists, so any change in member
        // order fails here.
        EXPECT_EQ(reached_names(c.identifier), c.permissions) << c.identifier;
        EXPECT_EQ(allowed_operations(c.identifier), c.operations) << c.identifier;
    }
}

TEST(PermissionCatalogue, DenyPermissionsDenyOnlyTheirNamesake) {
    const auto& fs = catalogue().at("fs").permissions;
    EXPECT_EQ(fs.at("deny-read-text-file-lines").denied_operations, Strings{"read_text_file_lines"});
    EXPECT_EQ(fs.at("deny-write-file").denied_operations, Strings{"write_file"});
    // deny-confirm denies "message", the operation it is a form of, not an operation named
    // "confirm".
    EXPECT_EQ(catalogue().at("dialog").permissions.at("deny-confirm").denied_operations, Strings{"message"});
    for (const auto& [key, manifest] : catalogue())
        for (const auto& [id, permission] : manifest.permissions)
            if (id.starts_with("deny-")) {
                // Holds for every manifest, including the fs denies whose allow partners were
                // widened.
                EXPECT_TRUE(permission.allowed_operations.empty()) << key << ":" << id;
            }
}

TEST(PermissionCatalogue, NoPermissionAllowsAnOperationNamedAskOrConfirm) {
    // ask and confirm exist only as permission identifiers, never as operations.
    for (const auto& [key, manifest] : catalogue())
        for (const auto& [id, permission] : manifest.permissions)
            for (const std::string& operation : permission.allowed_operations)
                EXPECT_TRUE(operation != "ask" && operation != "confirm") << key << ":" << id;
}

TEST(PermissionCatalogue, CoreDefaultReachesTheNinetyTwoCoreAllowPermissions) {
    // Default resolves on Windows. The 92 permissions are nine defaults made only of allow pairs,
    // with one operation each, so operations also number 92.
    const Strings names = reached_names("core:default");
    EXPECT_EQ(names.size(), 92u);
    for (const std::string& name : names) EXPECT_NE(name.find(":allow-"), std::string::npos) << name;
    EXPECT_TRUE(scope_values("core:default", false).empty());
    EXPECT_TRUE(scope_values("core:default", true).empty());
    const Strings operations = allowed_operations("core:default");
    EXPECT_EQ(operations.size(), 92u);
    EXPECT_EQ(operations.front(), "plugin:path|resolve_directory") << "core:path comes first";
}

TEST(PermissionCatalogue, FsDefaultScopesTheProgramsFoldersAndDeniesTheWebViewData) {
    EXPECT_EQ(scope_values("fs:default", false),
              (Strings{"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG", "$APPCONFIG",
                       "$APPCONFIG/**", "$APPDATA", "$APPDATA/**", "$APPLOCALDATA", "$APPLOCALDATA/**", "$APPCACHE",
                       "$APPCACHE/**", "$APPLOG", "$APPLOG/**"}));
    EXPECT_EQ(scope_values("fs:default", true), Strings{"$APPLOCALDATA/EBWebView/**"});
    // Resolved for Linux, the platform-bound pair swaps over; the GTK shell keeps WebKitGTK's data and
    // cache in the same folder.
    EXPECT_EQ(reached_names("fs:deny-default", Platform::Linux), Strings{"fs:deny-webview-data-linux"});
    // Each target reaches only its own platform-bound deny, yet both carry the same pattern, so
    // the Linux deny scope matches Windows.
    EXPECT_EQ(reached_names("fs:deny-default", Platform::Windows), Strings{"fs:deny-webview-data-windows"});
    EXPECT_EQ(scope_values("fs:default", true, Platform::Linux), Strings{"$APPLOCALDATA/EBWebView/**"});
}

TEST(PermissionCatalogue, FolderGroupScopesTakeTheirFolders) {
    struct ScopeCase {
        const char* identifier;
        Strings allow;
    };
    const ScopeCase kCases[] = {
        {"fs:allow-desktop-meta", {"$DESKTOP"}},
        {"fs:allow-desktop-read", {"$DESKTOP", "$DESKTOP/*"}},
        {"fs:allow-desktop-read-recursive", {"$DESKTOP", "$DESKTOP/**"}},
        {"fs:scope-applocaldata-recursive", {"$APPLOCALDATA", "$APPLOCALDATA/**"}},
        {"fs:scope-home-index", {"$HOME"}},
        {"fs:scope-app",
         {"$APPCONFIG", "$APPCONFIG/*", "$APPDATA", "$APPDATA/*", "$APPLOCALDATA", "$APPLOCALDATA/*", "$APPCACHE",
          "$APPCACHE/*", "$APPLOG", "$APPLOG/*"}},
        {"fs:scope-app-index", {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}},
    };
    for (const ScopeCase& c : kCases) EXPECT_EQ(scope_values(c.identifier, false), c.allow) << c.identifier;
    std::size_t folder_groups = 0;
    for (const auto& [id, group] : catalogue().at("fs").groups)
        if (id.ends_with("-meta-recursive")) ++folder_groups;
    // One meta-recursive group per folder group: "app" and the 24 base-folder variables.
    EXPECT_EQ(folder_groups, 25u);
}

TEST(PermissionCatalogue, UnknownIdentifiersAreRejected) {
    // The inputs cover: no ":", an unknown service, an unknown name, an operation from another
    // service ("execute" is shell's), and an empty service key.
    for (const char* identifier : {"nothing", "nosuch:default", "fs:allow-nothing", "dialog:allow-execute", ":default"})
        EXPECT_THROW(resolve_permission(catalogue(), identifier, Platform::Windows), std::invalid_argument) << identifier;
}

TEST(OperationName, DropsTheCorePrefix) {
    // Only a "core:" key loses its prefix; "fs" passes through unchanged.
    EXPECT_EQ(operation_name("core:window", "title"), "plugin:window|title");
    EXPECT_EQ(operation_name("fs", "read_text_file"), "plugin:fs|read_text_file");
}

}  // namespace
}  // namespace quillmere
