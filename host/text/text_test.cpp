/*
 * Tests the text helpers on fixed inputs: Z85 output for given bytes, lossy UTF-8 decoding checked
 * against validity, and percent decoding.
 */
#include <gtest/gtest.h>

#include <vector>

#include "text/percent_encoding.h"
#include "text/utf8.h"
#include "text/z85.h"

namespace quillmere {
namespace {

TEST(Z85, EncodesTheReferenceVector) {
    const std::vector<std::uint8_t> bytes{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(bytes), "HelloWorld");
}

TEST(Z85, SixteenBytesGiveTwentyCharacters) {
    const std::vector<std::uint8_t> zeros(16, 0), ones(16, 0xFF);
    EXPECT_EQ(z85_encode(zeros), std::string(20, '0'));
    EXPECT_EQ(z85_encode(ones), "%nSc0%nSc0%nSc0%nSc0");
    // A count of 3 is not a multiple of 4, so the encoder answers an empty text.
    EXPECT_EQ(z85_encode(std::vector<std::uint8_t>(3, 1)), "");
}

struct LossyCase {
    std::string bytes;
    std::string text;
};

TEST(Utf8, MalformedPartsBecomeReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    const LossyCase cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"a\xFF" "b", "a" + r + "b"},
        {"\xE2\x82", r},                            // truncated sequence: one replacement
        {"\xE2\x82" "x", r + "x"},
        {"\xC0\xAF", r + r},                        // overlong lead byte
        {"\xED\xA0\x80", r + r + r},                // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},        // beyond U+10FFFF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // emoji stays
    };
    // A byte string is valid exactly when lossy decoding leaves it unchanged, so each case also
    // checks is_valid_utf8 against that equality.
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(utf8_lossy(bytes), text) << "bytes: " << testing::PrintToString(bytes);
        EXPECT_EQ(is_valid_utf8(bytes), bytes == text) << testing::PrintToString(bytes);
    }
}

TEST(PercentDecoding, DecodesPairsAndKeepsTheRest) {
    EXPECT_EQ(percent_decode("lib%2Fx.css"), "lib/x.css");
    EXPECT_EQ(percent_decode("%e2%82%AC"), "\xE2\x82\xAC");
    EXPECT_EQ(percent_decode("100%"), "100%");
    // "%zz" has no hexadecimal digits and the final "%4" lacks its second digit, so both stay as
    // they are.
    EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
    // A plus sign is not turned into a space; only percent pairs change.
    EXPECT_EQ(percent_decode("a+b"), "a+b");
    EXPECT_EQ(percent_decode("%00"), std::string(1, '\0'));
}

}  // namespace
}  // namespace quillmere
