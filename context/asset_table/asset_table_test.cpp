/*
 * Tests the compiled asset table against its sources. It checks the exact key set and near-miss
 * keys, each entry's bytes against the front-end files and the site folder, the page assembled
 * with its two inline scripts, fresh decompression on every lookup, and rejection of broken brotli
 * streams.
 */
#include "asset_table/asset_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quillmere {
namespace {

// A file that cannot be opened reads as empty. The tests that use it assert non-empty text before
// comparing.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Absence maps to a marker rather than an empty string, so a missing entry cannot match an empty
// source.
std::string lookup_text(const AssetTable& table, std::string_view key) {
    auto bytes = table.lookup(key);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<absent>");
}

// These are the six keys the generator emits; the tests check both the count and each key.
const char* const kKeys[] = {"/index.html", "/style.css", "/lib/highlight.min.js",
                             "/lib/highlight-github.min.css", "/lib/github-markdown-light.css",
                             "/lib/quov-logo.svg"};

// The page as it must come out of the front-end folder and the Markdown library: the markup with the
// library's file in the first inline script and, in the second, the pieces of the five page subsystems
// in their order (within a folder, in name order) and then the start-up piece, each beginning on a new
// line.
std::string expected_page() {
    namespace fs = std::filesystem;
    // The front-end, library, package and site folders come from build-defined macros.
    const fs::path frontend = QUILLMERE_FRONTEND_DIR;
    std::vector<fs::path> pieces;
    for (const char* subsystem : {"editor", "tools", "files", "print", "appearance"}) {
        std::vector<fs::path> folder;
        for (const auto& item : fs::directory_iterator(frontend / subsystem)) {
            const std::string name = item.path().filename().string();
            if (name.ends_with(".js") && !name.ends_with(".test.js")) folder.push_back(item.path());
        }
        std::sort(folder.begin(), folder.end());
        pieces.insert(pieces.end(), folder.begin(), folder.end());
    }
    pieces.push_back(frontend / "start-up.js");
    std::string script;
    for (const auto& piece : pieces) {
        // Each piece starts on a new line: a newline is added only when the text so far does not
        // already end in one.
        if (!script.empty() && script.back() != '\n') script += '\n';
        script += read_file(piece.string());
    }
    std::string page = read_file((frontend / "index.html").string());
    const auto fill = [&page](const std::string& place, const std::string& content) {
        const auto at = page.find(place);
        if (at != std::string::npos) page.replace(at, place.size(), "<script>\n" + content + "\n</script>");
    };
    // The page script's place is filled before the library's, the same order the generator uses.
    fill(R"(<script data-inline="page"></script>)", script);
    fill(R"(<script data-inline="marked"></script>)", read_file(QUILLMERE_MARKED_JS));
    return page;
}

TEST(AssetTable, HoldsExactlyTheSixFiles) {
    const AssetTable table = make_asset_table();
    EXPECT_EQ(table.entries().size(), std::size(kKeys));
    for (const char* key : kKeys) EXPECT_TRUE(table.lookup(key).has_value()) << key;
}

TEST(AssetTable, NearMissKeysAreAbsent) {
    const AssetTable table = make_asset_table();
    // Near misses cover a missing or doubled leading slash, changed case, a trailing slash, a
    // shortened extension, the empty key, the bare root, and names that are not in the table.
    for (const char* key : {"index.html", "/Index.html", "/INDEX.HTML", "/index.htm", "/index.html/", "",
                            "/", "/lib/marked.min.js", "/app.js", "/lib/quov-logo.SVG", "//index.html"})
        EXPECT_FALSE(table.lookup(key).has_value()) << "key \"" << key << "\"";
}

TEST(AssetTable, EachValueDecompressesToItsSource) {
    const std::string frontend = QUILLMERE_FRONTEND_DIR;
    const std::string packages = QUILLMERE_NODE_MODULES;
    const std::pair<const char*, std::string> sources[] = {
        {"/style.css", read_file(frontend + "/style.css")},
        {"/lib/quov-logo.svg", read_file(frontend + "/lib/quov-logo.svg")},
        {"/lib/highlight.min.js", read_file(packages + "/@highlightjs/cdn-assets/highlight.min.js")},
        {"/lib/highlight-github.min.css", read_file(packages + "/@highlightjs/cdn-assets/styles/github.min.css")},
        {"/lib/github-markdown-light.css", read_file(packages + "/github-markdown-css/github-markdown-light.css")},
        {"/index.html", expected_page()},
    };
    const AssetTable table = make_asset_table();
    for (const auto& [key, source] : sources) {
        ASSERT_FALSE(source.empty()) << key;
        // EXPECT_TRUE on `==` reports only the key on a mismatch, not the whole text of both
        // files.
        EXPECT_TRUE(lookup_text(table, key) == source) << key << " differs from its source";
    }
}

// The site folder that browsers and the browser tests load holds the very bytes the program serves.
TEST(AssetTable, TheSiteFolderHoldsTheServedFiles) {
    const AssetTable table = make_asset_table();
    for (const char* key : kKeys) {
        // Every key begins with "/", so appending it to the site folder forms the file's path.
        const std::string site_copy = read_file(std::string(QUILLMERE_SITE_DIR) + key);
        ASSERT_FALSE(site_copy.empty()) << key;
        EXPECT_TRUE(lookup_text(table, key) == site_copy) << key << " differs from the site copy";
    }
}

// A table of one entry over the built table's compressed bytes, its entry switched between lookups:
// every lookup decompresses the entry as it is then, into a buffer of the caller's own.
TEST(AssetTable, EveryLookupDecompressesItsEntryAgainIntoAFreshBuffer) {
    const AssetTable built = make_asset_table();
    const auto compressed_of = [&built](std::string_view key) {
        for (const AssetEntry& entry : built.entries())
            if (entry.key == key) return entry.compressed;
        ADD_FAILURE() << key << " is not in the table";
        return std::span<const std::uint8_t>();
    };
    // With one slot, hash % 1 is 0 for every key. Any seed therefore reaches entry 0, and only the
    // key comparison decides.
    AssetEntry entries[] = {{"/file", compressed_of("/style.css")}};
    const std::int16_t slots[] = {0};
    const AssetTable table(entries, AssetIndex{0, slots});

    auto first = table.lookup("/file");
    auto second = table.lookup("/file");
    ASSERT_TRUE(first && second);
    // Different data pointers show that each lookup returns its own buffer.
    EXPECT_NE(first->data(), second->data());
    EXPECT_EQ(*first, *second);
    // Zeroing the caller's copy must leave later lookups unchanged, since nothing is cached.
    std::fill(first->begin(), first->end(), 0);
    EXPECT_EQ(table.lookup("/file"), second) << "a caller's change reached a later lookup";

    // The table holds a span over `entries`, so this reassignment is what the next lookup sees.
    entries[0].compressed = compressed_of("/lib/quov-logo.svg");
    EXPECT_EQ(lookup_text(table, "/file"), lookup_text(built, "/lib/quov-logo.svg"))
        << "a lookup answered bytes decompressed before";
    // These bytes are not a valid brotli stream, so the lookup must fail rather than return
    // earlier bytes.
    const std::uint8_t broken[] = {0xff, 0xff, 0xff, 0x00, 0x13};
    entries[0].compressed = broken;
    EXPECT_FALSE(table.lookup("/file").has_value()) << "a lookup answered bytes decompressed before";
}

TEST(AssetTable, PageCarriesTheLibraryAndThePageScriptInline) {
    const std::string page = lookup_text(make_asset_table(), "/index.html");
    const std::string library = read_file(QUILLMERE_MARKED_JS);
    ASSERT_FALSE(library.empty());

    std::vector<std::string> scripts;
    // As the HTML parser does: a script element's text runs to the first "</script".
    for (std::size_t at = page.find("<script"); at != std::string::npos;) {
        const std::size_t open_end = page.find('>', at);
        const std::size_t close = page.find("</script", open_end);
        ASSERT_NE(close, std::string::npos);
        const std::string tag = page.substr(at, open_end - at + 1);
        // Tags with a src attribute are skipped; only inline scripts are collected.
        if (tag.find(" src=") == std::string::npos)  // linked library, not inline
            scripts.push_back(page.substr(open_end + 1, close - open_end - 1));
        at = page.find("<script", close);
    }
    // Exactly two inline scripts are expected: the Markdown library and the joined page script, in
    // that order.
    ASSERT_EQ(scripts.size(), 2u);
    // The fill wraps the content in newlines, so the library text sits between "\n" and "\n".
    EXPECT_TRUE(scripts[0] == "\n" + library + "\n") << "first inline script is not the library";
    ASSERT_GE(scripts[1].size(), 2u);
    EXPECT_EQ(scripts[1].front(), '\n');
    EXPECT_EQ(scripts[1].back(), '\n');
    EXPECT_TRUE(scripts[1].starts_with("\n'use strict';")) << scripts[1].substr(0, 40);
    // No data-inline placeholder may remain after both places are filled.
    EXPECT_EQ(page.find("data-inline"), std::string::npos);
}

TEST(BrotliDecompress, RejectsBrokenStreams) {
    const std::uint8_t garbage[] = {0xff, 0xff, 0xff, 0x00, 0x13};
    EXPECT_FALSE(brotli_decompress(garbage).has_value());
    // A valid stream cut short is not a whole file.
    auto table = make_asset_table();
    auto entry = table.entries()[0].compressed;
    // Half of a valid stream ends the decoder short of the stream's end, which brotli_decompress
    // rejects.
    EXPECT_FALSE(brotli_decompress(entry.first(entry.size() / 2)).has_value());
}

}  // namespace
}  // namespace quillmere
