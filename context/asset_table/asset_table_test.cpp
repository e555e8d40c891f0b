#include "asset_table/asset_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace quillmere {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string lookup_text(const AssetTable& table, std::string_view key) {
    auto bytes = table.lookup(key);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<absent>");
}

const char* const kKeys[] = {"/index.html", "/style.css", "/lib/highlight.min.js",
                             "/lib/highlight-github.min.css", "/lib/github-markdown-light.css",
                             "/lib/quov-logo.svg"};

TEST(AssetTable, HoldsExactlyTheSixFiles) {
    const AssetTable table = make_asset_table();
    EXPECT_EQ(table.entries().size(), std::size(kKeys));
    for (const char* key : kKeys) EXPECT_TRUE(table.lookup(key).has_value()) << key;
}

TEST(AssetTable, NearMissKeysAreAbsent) {
    const AssetTable table = make_asset_table();
    for (const char* key : {"index.html", "/Index.html", "/INDEX.HTML", "/index.htm", "/index.html/", "",
                            "/", "/lib/marked.min.js", "/app.js", "/lib/quov-logo.SVG", "//index.html"})
        EXPECT_FALSE(table.lookup(key).has_value()) << "key \"" << key << "\"";
}

TEST(AssetTable, EachValueDecompressesToTheServedFile) {
    const AssetTable table = make_asset_table();
    for (const char* key : kKeys) {
        const std::string expected = read_file(std::string(QUILLMERE_SITE_DIR) + key);
        ASSERT_FALSE(expected.empty()) << key;
        EXPECT_TRUE(lookup_text(table, key) == expected) << key << " differs from the site copy";
    }
}

TEST(AssetTable, EveryLookupDecompressesIntoAFreshBuffer) {
    const AssetTable table = make_asset_table();
    auto first = table.lookup("/style.css");
    auto second = table.lookup("/style.css");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->data(), second->data());
    EXPECT_EQ(*first, *second);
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
        if (tag.find(" src=") == std::string::npos)  // linked library, not inline
            scripts.push_back(page.substr(open_end + 1, close - open_end - 1));
        at = page.find("<script", close);
    }
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_TRUE(scripts[0] == "\n" + library + "\n") << "first inline script is not the library";
    ASSERT_GE(scripts[1].size(), 2u);
    EXPECT_EQ(scripts[1].front(), '\n');
    EXPECT_EQ(scripts[1].back(), '\n');
    EXPECT_TRUE(scripts[1].starts_with("\n'use strict';")) << scripts[1].substr(0, 40);
    EXPECT_EQ(page.find("data-inline"), std::string::npos);
}

TEST(BrotliDecompress, RejectsBrokenStreams) {
    const std::uint8_t garbage[] = {0xff, 0xff, 0xff, 0x00, 0x13};
    EXPECT_FALSE(brotli_decompress(garbage).has_value());
    // A valid stream cut short is not a whole file.
    auto table = make_asset_table();
    auto entry = table.entries()[0].compressed;
    EXPECT_FALSE(brotli_decompress(entry.first(entry.size() / 2)).has_value());
}

}  // namespace
}  // namespace quillmere
