/*
 * Tests the file-scope check against a temporary home built on disk, using an authority resolved
 * from the program's own grant. A fixture derives the program's folders from environment variables
 * pointing into that home. It creates them along with a data file, a file in the web view's
 * storage and a file outside every folder, and removes everything afterwards. Each test asks
 * whether paths reached through dots, links, NUL bytes, picked files, glob characters in folder
 * names, Windows spellings or extreme lengths are allowed, so the expected answers set out the
 * scope's rules.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#ifdef _WIN32
#include <windows.h>
#endif

#include "permissions/file_scope.h"
#include "permissions/permission_authority.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

std::string utf8_of(const fs::path& path) {
    // u8string yields the path's UTF-8 bytes; copying them gives the plain std::string the scope
    // functions take.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A fresh folder of the test's own in the system's temporary folder.
std::string make_temporary_folder() {
    std::random_device random;
    // A random number in the name gives each fixture its own folder.
    const fs::path folder = fs::temp_directory_path() / ("quillmere-scope-" + std::to_string(random()));
    fs::create_directories(folder);
    // canonical resolves any link in the temporary folder's own path, so expected paths compare
    // equal to resolved ones.
    return utf8_of(fs::canonical(folder));
}

// The variables the program's folders come from, pointing into `home`.
std::map<std::string, std::string> user_environment(const std::string& home) {
#ifdef _WIN32
    // On Windows the folders come from APPDATA and LOCALAPPDATA, elsewhere from HOME alone.
    return {{"APPDATA", home + "\\AppData\\Roaming"}, {"LOCALAPPDATA", home + "\\AppData\\Local"}};
#else
    return {{"HOME", home}};
#endif
}

// A user's folders in a temporary home: the program's folders under XDG_*_HOME, the web view's data
// inside the local data folder, and a folder outside all of them.
class FileScopeFixture : public testing::Test {
protected:
    void SetUp() override {
        root = make_temporary_folder();
        const std::map<std::string, std::string> env = user_environment(root + kPathSeparator + "home");
        // The lambda answers variable lookups from env only: any other name gives nothing, so no
        // real variable of the machine takes part.
        folders = *app_folders_from_environment("com.quorvane.quillmere", [&](std::string_view name) {
            auto found = env.find(std::string(name));
            return found == env.end() ? std::nullopt : std::optional<std::string>(found->second);
        });
        for (const std::string& folder : {folders.config, folders.data, folders.cache, folders.log,
                                          in(folders.webview_data(), "localstorage"), in(root, "outside")})
            fs::create_directories(native(folder));
        touch(in(folders.data, "notes.md"));
        touch(in(folders.webview_data(), "localstorage", "page.sqlite3"));
        touch(in(root, "outside", "secret.md"));
    }
    // remove_all deletes the tree below root, removing links the tests made without following
    // them.
    void TearDown() override { fs::remove_all(native(root)); }

    // Test paths are UTF-8 text; going through u8string keeps non-ASCII names intact on Windows,
    // where a plain std::string is read in the local code page.
    static fs::path native(const std::string& path) { return fs::path(std::u8string(path.begin(), path.end())); }
    static void touch(const std::string& path) { std::ofstream(native(path)) << "x"; }
    // `folder` joined with the names, with this platform's separator.
    template <typename... Names>
    static std::string in(std::string folder, const Names&... names) {
        ((folder += kPathSeparator, folder += names), ...);
        return folder;
    }

    // picked lists files chosen in a dialog; it defaults to none, so only the scope's entries
    // decide.
    bool allowed(const std::string& path, std::vector<std::string> picked = {}) const {
        return authority.is_path_allowed(folders, path, picked);
    }

    // Built once per fixture from program_grant for kProgramPlatform, so the tests run against the
    // entries that grant resolves to rather than a scope written here.
    const PermissionAuthority authority = [] {
        PermissionCatalogue catalogue = make_permission_catalogue();
        ResolvedPermissions resolved = resolve_grant(catalogue, program_grant(), kProgramPlatform);
        return new_permission_authority(std::move(catalogue), std::move(resolved));
    }();
    std::string root;
    AppFolders folders;
};

#ifndef _WIN32

// Paths below a folder need not exist: "a/b/c/settings.json" and "new-file" pass because their
// existing part resolves into the folder. "." and a doubled slash resolve away. "EBWebViewNot"
// only starts with the denied folder's name, and matching is per whole component.
TEST_F(FileScopeFixture, AllowsTheProgramsFoldersAndWhatLiesBelowThem) {
    for (const std::string& path : {folders.config, folders.data, folders.local_data, folders.cache, folders.log,
                                    folders.data + "/notes.md", folders.config + "/a/b/c/settings.json",
                                    folders.cache + "/new-file", folders.local_data + "/EBWebViewNot/file",
                                    folders.data + "/./notes.md", folders.data + "//notes.md"})
        EXPECT_TRUE(allowed(path)) << path;
}

// The web view's folder lies inside local data yet is refused, as are its missing children. The
// home and .local/share are parents of allowed folders but not allowed themselves, and the empty
// path does not resolve.
TEST_F(FileScopeFixture, RefusesTheWebViewDataAndEverythingOutside) {
    for (const std::string& path :
         {folders.webview_data(), folders.webview_data() + "/localstorage/page.sqlite3",
          folders.webview_data() + "/not-yet-there", root + "/outside/secret.md", root + "/home",
          root + "/home/.local/share", std::string("/etc/passwd"), std::string("/"), std::string("")})
        EXPECT_FALSE(allowed(path)) << '"' << path << '"';
}

// ".." is applied before matching, even after a missing folder, so each path is judged by where it
// really lands: out of the home, back into the web view's folder, or into the config folder.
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
    // A relative target is read from the link's own folder, so its four ".." steps climb from the
    // data folder to root.
    fs::create_symlink("../../../../outside/secret.md", folders.data + "/relative-out");
    fs::create_symlink(folders.data + "/notes.md", root + "/outside/to-notes");
    // loop-a and loop-b point at each other; resolve_path gives nothing for such an endless chain,
    // so the check refuses.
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
    // With .local itself a link, the data folder resolves through real-local. Entries are expanded
    // from resolved folders, so both spellings match, and the denied folder is still found by its
    // real path.
    fs::rename(root + "/home/.local", root + "/real-local");
    fs::create_directory_symlink(root + "/real-local", root + "/home/.local");
    EXPECT_TRUE(allowed(folders.data + "/notes.md"));
    EXPECT_TRUE(allowed(root + "/real-local/share/com.quorvane.quillmere/notes.md"));
    EXPECT_FALSE(allowed(root + "/real-local/share/com.quorvane.quillmere/EBWebView/localstorage/page.sqlite3"));
}

// A picked file allows only that exact resolved file, not its siblings or its folder. The deny
// check before it keeps even a picked file in the web view's data refused.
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
    // As a glob, "h*[o]?" would match "hxo!"; escaping the expanded folder makes it literal, so
    // only the odd folder itself is allowed.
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
    // The cases show ".." at the root staying at "/" and doubled and trailing slashes dropping;
    // none of the paths need exist, and a relative path is taken from the current folder.
    const std::pair<const char*, const char*> kCases[] = {
        {"/", "/"}, {"//", "/"}, {"/..", "/"}, {"/a/./b/", "/a/b"}, {"/a/b/../c", "/a/c"}, {"/a/../../b", "/b"},
    };
    for (const auto& [path, expected] : kCases)
        EXPECT_EQ(resolve_path(path), std::optional<std::string>(expected)) << path;
    EXPECT_EQ(resolve_path(""), std::nullopt);
    EXPECT_EQ(resolve_path("relative/x"), fs::current_path().string() + "/relative/x");
}

#else  // Windows: the safe form

TEST_F(FileScopeFixture, WindowsReadsOnePathManyWaysAndEachLandsWhereWindowsWouldOpenIt) {
    const std::string notes = in(folders.data, "notes.md");
    const std::string storage = in(folders.webview_data(), "localstorage", "page.sqlite3");
    const std::string drive = folders.data.substr(0, 2);           // "C:"
    const std::string data_on_drive = folders.data.substr(2);      // "\users\...\com.quorvane.quillmere"
    std::string upper = storage, slashes = notes;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : slashes) c = c == '\\' ? '/' : c;
    struct Row {
        std::string path;
        bool allowed;
        const char* why;
    };
    // Each row pairs a spelling with its expected answer. Allowed rows land on the data folder or
    // a neighbour of the web view's folder. Refused rows either reach the denied folder or
    // outside, or are forms the safe form rejects outright.
    const Row kRows[] = {
        {notes, true, "a file of the data folder"},
        {slashes, true, "\"/\" separates as \"\\\" does"},
        {in(folders.data, "sub", "..", "notes.md"), true, "\"..\" by name"},
        {notes + ".", true, "a trailing dot names the same file"},
        {notes + " . ", true, "trailing dots and spaces name the same file"},
        {"\\\\?\\" + notes, true, "the long form of an allowed path"},
        {in(folders.local_data, "EBWebViewNot", "file"), true, "a neighbour of the web view's folder"},
        {storage, false, "the web view's data"},
        {upper, false, "letter case does not matter"},
        {in(folders.local_data, "EBWebView.", "localstorage", "page.sqlite3"), false, "a trailing dot on the folder"},
        {in(folders.local_data, "EBWebView  ", "localstorage"), false, "trailing spaces on the folder"},
        {in(folders.local_data, "x", "..", "EBWebView", "page"), false, "\"..\" into the denied folder"},
        {"\\\\?\\" + storage, false, "the long form of the denied path"},
        {"\\\\?\\" + in(folders.data, "..", "com.quorvane.quillmere", "notes.md"), false,
         "in a long form \"..\" is a name, not a step"},
        {in(folders.data, "..", "..", "..", "..", "outside", "secret.md"), false, "climbing out"},
        {in(root, "outside", "secret.md"), false, "outside every folder"},
        {notes + ":hidden", false, "an alternate data stream"},
        {notes + "::$DATA", false, "the unnamed data stream"},
        {in(folders.data, "CON"), false, "a device in every folder"},
        {in(folders.data, "nul.txt"), false, "a device with an extension"},
        {in(folders.data, "com1 .md"), false, "a device with a space"},
        {in(folders.data, "COM\u00b9"), false, "a device with a superscript digit"},
        {in(folders.data, "lpt\u00b3.txt"), false, "a device with a superscript digit and an extension"},
        {in(folders.data, "COM\u00b9x.md"), true, "a name that only starts like a device"},
        {in(folders.data, "..."), false, "a component of dots alone"},
        {in(folders.data, "a?b"), false, "a wildcard"},
        {drive + data_on_drive.substr(1) + "\\notes.md", false, "relative to the drive's current folder"},
        {data_on_drive + "\\notes.md", false, "rooted on the current drive"},
        {"\\\\.\\" + notes, false, "a device path"},
        {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\x", false, "another long form"},
        {"\\\\localhost\\" + drive.substr(0, 1) + "$" + data_on_drive + "\\notes.md", false,
         "an administrative share is not the folder itself"},
        {drive, false, "a bare drive"},
    };
    for (const Row& row : kRows) EXPECT_EQ(allowed(row.path), row.allowed) << row.why << ": " << row.path;
}

TEST_F(FileScopeFixture, WindowsPickedFilesCompareWithoutLetterCase) {
    const std::string picked = in(root, "outside", "secret.md");
    std::string upper = picked;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A picked file still matches when only letter case or a trailing dot differs, even for a file
    // not yet made, but a stream suffix is refused.
    EXPECT_TRUE(allowed(upper, {picked}));
    EXPECT_TRUE(allowed(picked + ".", {picked}));
    EXPECT_TRUE(allowed(in(root, "OUTSIDE", "NEW.MD"), {in(root, "outside", "new.md")})) << "a file still to be made";
    EXPECT_FALSE(allowed(picked + ":stream", {picked}));
    EXPECT_FALSE(allowed(in(root, "outside", "other.md"), {picked}));
}

// Symbolic links as Windows makes them (Wine accepts the call but makes none: the test then skips).
bool make_link(const std::string& link, const std::string& target, bool folder) {
    // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE lets an unelevated process make links where
    // Windows permits it; the attribute check confirms the link exists.
    const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    return CreateSymbolicLinkW(fs::path(std::u8string(link.begin(), link.end())).c_str(),
                               fs::path(std::u8string(target.begin(), target.end())).c_str(), flags) &&
           GetFileAttributesW(fs::path(std::u8string(link.begin(), link.end())).c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST_F(FileScopeFixture, WindowsLinksAreFollowedBeforeMatching) {
    // Only a failure of the first link skips the test; the later ones must then succeed.
    if (!make_link(in(folders.data, "to-outside"), in(root, "outside"), true))
        GTEST_SKIP() << "no symbolic links can be made here";
    ASSERT_TRUE(make_link(in(folders.data, "to-webview"), folders.webview_data(), true));
    ASSERT_TRUE(make_link(in(folders.data, "dangling"), in(root, "outside", "planted.md"), false));
    EXPECT_FALSE(allowed(in(folders.data, "to-outside", "secret.md")));
    EXPECT_FALSE(allowed(in(folders.data, "to-outside", "new.md")));
    EXPECT_FALSE(allowed(in(folders.data, "to-webview", "localstorage", "page.sqlite3")));
    EXPECT_FALSE(allowed(in(folders.data, "dangling"))) << "a write through it would create a file outside";
}

#endif

// A path far longer than any the system opens is answered at once: the old check took minutes for
// one of 64 KB.
TEST_F(FileScopeFixture, AbsurdlyLongPathsAreRefusedAtOnce) {
    std::string deep = folders.data;
    // 32,000 components of two bytes each give over 64,000 bytes, well beyond kMaxPathLength on
    // either platform.
    for (int at = 0; at < 32000; ++at) deep += std::string(1, kPathSeparator) + "a";
    ASSERT_GT(deep.size(), 64000u);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(allowed(deep));
    // The over-long picked file is resolved too and must be refused as fast.
    EXPECT_FALSE(allowed(in(root, "outside", "secret.md"), {deep}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST_F(FileScopeFixture, DeepPathsWithinTheLimitAreStillChecked) {
    std::string deep = folders.data;
    while (deep.size() + 2 < kMaxPathLength) deep += std::string(1, kPathSeparator) + "a";
    EXPECT_TRUE(allowed(deep));
    EXPECT_FALSE(allowed(deep + kPathSeparator + "toolong"));
    std::string climbing = folders.data;
    while (climbing.size() + 3 < kMaxPathLength) climbing += std::string(1, kPathSeparator) + "..";
    EXPECT_FALSE(allowed(climbing));
}

}  // namespace
}  // namespace quillmere
