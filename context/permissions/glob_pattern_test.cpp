/*
 * Checks GlobPattern against a table of pattern, text and expected answer, then checks that
 * malformed patterns fail to compile and that escape_glob output matches only its literal text.
 * Every table pattern must compile, so a row with an invalid pattern fails the first test rather
 * than counting as a non-match.
 */
#include <gtest/gtest.h>

#include "permissions/glob_pattern.h"

namespace quillmere {
namespace {

// One row: the pattern, the text tried against it, and whether it must match.
struct GlobCase {
    const char* pattern;
    const char* text;
    bool matches;
};

// Rows are grouped by feature. The last two show that an unescaped "[x]" is a one-character class,
// so it cannot match a folder literally named "[x]", while the escaped form does.
const GlobCase kGlobCases[] = {
    // A pattern without glob characters matches only itself.
    {"main", "main", true},
    {"main", "Main", false},
    {"main", "main2", false},
    {"main", "xmain", false},
    {"main", "", false},
    // * and ? stay within one component.
    {"/a/*", "/a/b", true},
    {"/a/*", "/a/b/c", false},
    {"/a/*", "/a", false},
    {"/a/*.md", "/a/notes.md", true},
    {"/a/*.md", "/a/sub/notes.md", false},
    {"/a/b*c", "/a/bxyzc", true},
    {"/a/b*c", "/a/bx/c", false},
    {"/a/?", "/a/x", true},
    {"/a?b", "/a/b", false},
    {"/a/?", "/a/xy", false},
    // ** as a whole component: any depth, none included.
    {"/a/**", "/a", true},
    {"/a/**", "/a/b", true},
    {"/a/**", "/a/b/c/d", true},
    {"/a/**", "/ab", false},
    {"/a/**", "/b/a/c", false},
    {"**/x.md", "x.md", true},
    {"**/x.md", "/d/e/x.md", true},
    {"**/x.md", "/d/e/y.md", false},
    {"/a/**/z", "/a/z", true},
    {"/a/**/z", "/a/b/c/z", true},
    {"/a/**/z", "/a/b/c/zz", false},
    {"/a/**/z", "/b/c/z", false},
    // Classes and escapes.
    {"/a/[bc]", "/a/c", true},
    {"/a/[bc]", "/a/d", false},
    {"/a/[!bc]", "/a/d", true},
    {"/a/[a-f]x", "/a/ex", true},
    {"/a/[a-f]x", "/a/gx", false},
    {"/a/\\*", "/a/*", true},
    {"/a/\\*", "/a/b", false},
    {"/home/[x]/**", "/home/[x]/f", false},
    {"/home/\\[x\\]/**", "/home/[x]/f", true},
};

TEST(GlobPattern, MatchesComponentsAndDepthsAsWritten) {
    for (const GlobCase& c : kGlobCases) {
        const auto pattern = GlobPattern::compile(c.pattern);
        ASSERT_TRUE(pattern.has_value()) << c.pattern;
        EXPECT_EQ(pattern->matches(c.text), c.matches) << '"' << c.pattern << "\" against \"" << c.text << '"';
    }
}

TEST(GlobPattern, RejectsMalformedPatterns) {
    for (const char* text : {"/a/[bc", "/a/[", "/a[/]b", "/a/**b", "/a/b**", "/a/x**/y", "/a/\\"})
        EXPECT_FALSE(GlobPattern::compile(text).has_value()) << text;
}

TEST(GlobPattern, EscapedTextMatchesOnlyItself) {
    const std::string odd = "/home/a*b?[c]\\d";
    const auto pattern = GlobPattern::compile(escape_glob(odd) + "/**");
    ASSERT_TRUE(pattern.has_value());
    EXPECT_TRUE(pattern->matches(odd + "/file"));
    EXPECT_FALSE(pattern->matches("/home/aXXb?[c]\\d/file"));
    EXPECT_FALSE(pattern->matches("/home/axbc/file"));
}

}  // namespace
}  // namespace quillmere
