#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "permissions/file_scope.h"
#include "permissions/permission_authority.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32

// A user's folders in a temporary home: the program's folders under XDG_*_HOME, the web view's data
// inside the local data folder, and a folder outside all of them.
class FileScopeFixture : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillmere-scope-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const std::map<std::string, std::string> env = {{"HOME", root + "/home"}};
        folders = *app_folders_from_environment("com.quorvane.quillmere", [&](std::string_view name) {
            auto found = env.find(std::string(name));
            return found == env.end() ? std::nullopt : std::optional<std::string>(found->second);
        });
        for (const std::string& folder : {folders.config, folders.data, folders.cache, folders.log,
                                          folders.webview_data() + "/localstorage", root + "/outside"})
            fs::create_directories(folder);
        touch(folders.data + "/notes.md");
        touch(folders.webview_data() + "/localstorage/page.sqlite3");
        touch(root + "/outside/secret.md");
    }
    void TearDown() override { fs::remove_all(root); }

    static void touch(const std::string& path) { std::ofstream(path) << "x"; }

    bool allowed(const std::string& path, std::vector<std::string> picked = {}) const {
        return authority.is_path_allowed(folders, path, picked);
    }

    const PermissionAuthority authority = [] {
        PermissionCatalogue catalogue = make_permission_catalogue();
        ResolvedPermissions resolved = resolve_grant(catalogue, program_grant());
        return new_permission_authority(std::move(catalogue), std::move(resolved));
    }();
    std::string root;
    AppFolders folders;
};

TEST_F(FileScopeFixture, AllowsTheProgramsFoldersAndWhatLiesBelowThem) {
    for (const std::string& path : {folders.config, folders.data, folders.local_data, folders.cache, folders.log,
                                    folders.data + "/notes.md", folders.config + "/a/b/c/settings.json",
                                    folders.cache + "/new-file", folders.local_data + "/EBWebViewNot/file",
                                    folders.data + "/./notes.md", folders.data + "//notes.md"})
        EXPECT_TRUE(allowed(path)) << path;
}

TEST_F(FileScopeFixture, RefusesTheWebViewDataAndEverythingOutside) {
    for (const std::string& path :
         {folders.webview_data(), folders.webview_data() + "/localstorage/page.sqlite3",
          folders.webview_data() + "/not-yet-there", root + "/outside/secret.md", root + "/home",
          root + "/home/.local/share", std::string("/etc/passwd"), std::string("/"), std::string("")})
        EXPECT_FALSE(allowed(path)) << '"' << path << '"';
}

TEST_F(FileScopeFixture, ResolvesDotDotBeforeMatching) {
    EXPECT_FALSE(allowed(folders.data + "/../../../../outside/secret.md"));
    EXPECT_FALSE(allowed(folders.data + "/missing/../../../../../outside/secret.md"));
    EXPECT_FALSE(allowed(folders.local_data + "/x/../EBWebView/localstorage/page.sqlite3"));
    EXPECT_FALSE(allowed(folders.local_data + "/EBWebView/.."  "/EBWebView/localstorage/page.sqlite3"));
    EXPECT_TRUE(allowed(folders.data + "/sub/../notes.md"));
    EXPECT_TRUE(allowed(root + "/outside/../home/.config/com.quorvane.quillmere/x"));
}

TEST_F(FileScopeFixture, RefusesAPathHoldingANulByte) {
    // Opened, it would name the file before the NUL; matched, the allowed folder after it.
    const std::string path = root + "/outside/secret.md" + std::string(1, '\0') + "/../../" +
                             fs::path(folders.data).lexically_relative(root).string() + "/notes.md";
    EXPECT_FALSE(allowed(path));
}

TEST_F(FileScopeFixture, FollowsSymbolicLinksBeforeMatching) {
    fs::create_directory_symlink(root + "/outside", folders.data + "/to-outside");
    fs::create_directory_symlink(folders.webview_data(), folders.data + "/to-webview");
    fs::create_symlink(root + "/outside/planted.md", folders.data + "/dangling");
    fs::create_symlink("../../../../outside/secret.md", folders.data + "/relative-out");
    fs::create_symlink(folders.data + "/notes.md", root + "/outside/to-notes");
    fs::create_symlink(folders.data + "/loop-b", folders.data + "/loop-a");
    fs::create_symlink(folders.data + "/loop-a", folders.data + "/loop-b");

    EXPECT_FALSE(allowed(folders.data + "/to-outside/secret.md"));
    EXPECT_FALSE(allowed(folders.data + "/to-outside/new.md"));
    EXPECT_FALSE(allowed(folders.data + "/to-webview/localstorage/page.sqlite3"));
    EXPECT_FALSE(allowed(folders.data + "/dangling")) << "a write through it would create a file outside";
    EXPECT_FALSE(allowed(folders.data + "/relative-out"));
    EXPECT_FALSE(allowed(folders.data + "/to-outside/../outside/secret.md"))
        << "\"..\" after a link leads from the link's target";
    EXPECT_FALSE(allowed(folders.data + "/loop-a"));
    EXPECT_TRUE(allowed(root + "/outside/to-notes")) << "a link from outside into the data folder";
}

TEST_F(FileScopeFixture, ProgramFolderBehindALinkStillMatches) {
    fs::rename(root + "/home/.local", root + "/real-local");
    fs::create_directory_symlink(root + "/real-local", root + "/home/.local");
    EXPECT_TRUE(allowed(folders.data + "/notes.md"));
    EXPECT_TRUE(allowed(root + "/real-local/share/com.quorvane.quillmere/notes.md"));
    EXPECT_FALSE(allowed(root + "/real-local/share/com.quorvane.quillmere/EBWebView/localstorage/page.sqlite3"));
}

TEST_F(FileScopeFixture, PickedFilesAreAllowedAloneButNeverInsideTheWebViewData) {
    const std::string picked = root + "/outside/secret.md";
    EXPECT_TRUE(allowed(picked, {picked}));
    EXPECT_TRUE(allowed(root + "/outside/./secret.md", {picked}));
    EXPECT_FALSE(allowed(root + "/outside/other.md", {picked}));
    EXPECT_FALSE(allowed(root + "/outside", {picked}));
    const std::string inside = folders.webview_data() + "/localstorage/page.sqlite3";
    EXPECT_FALSE(allowed(inside, {inside}));
}

TEST_F(FileScopeFixture, FolderNamesWithGlobCharactersMatchLiterally) {
    const std::map<std::string, std::string> env = {{"HOME", root + "/h*[o]?"}};
    const AppFolders odd = *app_folders_from_environment("com.quorvane.quillmere", [&](std::string_view name) {
        auto found = env.find(std::string(name));
        return found == env.end() ? std::nullopt : std::optional<std::string>(found->second);
    });
    fs::create_directories(odd.data);
    fs::create_directories(root + "/hxo!/.local/share/com.quorvane.quillmere");
    EXPECT_TRUE(authority.is_path_allowed(odd, odd.data + "/file"));
    EXPECT_FALSE(authority.is_path_allowed(odd, root + "/hxo!/.local/share/com.quorvane.quillmere/file"));
}

TEST(ResolvePath, NormalisesDotsAndSlashes) {
    const std::pair<const char*, const char*> kCases[] = {
        {"/", "/"}, {"//", "/"}, {"/..", "/"}, {"/a/./b/", "/a/b"}, {"/a/b/../c", "/a/c"}, {"/a/../../b", "/b"},
    };
    for (const auto& [path, expected] : kCases)
        EXPECT_EQ(resolve_path(path), std::optional<std::string>(expected)) << path;
    EXPECT_EQ(resolve_path(""), std::nullopt);
    EXPECT_EQ(resolve_path("relative/x"), fs::current_path().string() + "/relative/x");
}

#endif

}  // namespace
}  // namespace quillmere
