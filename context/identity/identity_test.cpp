/*
 * Tests the identity data: the fields of the package record, and that the generated window emblem
 * equals the 32-pixel icon byte for byte and is fully opaque. It also checks that each listed icon
 * file decodes to its named size.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "identity/package_record.h"
#include "identity/png_image.h"
#include "identity/window_emblem.h"

namespace quillmere {
namespace {

const std::string kIconDir = QUILLMERE_ICON_DIR;

TEST(PackageRecord, NamesTheProgramAndItsMaker) {
    const PackageRecord package = make_package_record();
    EXPECT_EQ(package.name, "Quillmere");
    // The defaulted == compares all five fields, so any pre-release or build metadata fails this
    // check.
    EXPECT_EQ(package.version, (SemanticVersion{1, 0, 0, "", ""}));
    EXPECT_EQ(package.authors, "Quorvane");
    EXPECT_EQ(package.package_name, "quillmere");
    EXPECT_NE(package.description.find("Quorvane"), std::string_view::npos) << package.description;
}

TEST(WindowEmblem, IsTheThirtyTwoPixelIconPixelForPixel) {
    const auto icon = read_png_as_rgba(kIconDir + "/32x32.png");
    ASSERT_TRUE(icon.has_value());
    ASSERT_EQ(icon->width, 32u);
    ASSERT_EQ(icon->height, 32u);
    const WindowEmblem emblem = window_emblem();
    ASSERT_EQ(emblem.rgba.size(), 4096u);
    EXPECT_TRUE(std::equal(emblem.rgba.begin(), emblem.rgba.end(), icon->pixels.begin(), icon->pixels.end()));
    // Alpha is every fourth byte from index 3, and alpha / 4 gives the pixel's index.
    for (std::size_t alpha = 3; alpha < emblem.rgba.size(); alpha += 4)
        ASSERT_EQ(emblem.rgba[alpha], 255) << "pixel " << alpha / 4 << " is not opaque";
}

TEST(IconSet, HoldsPngsOfTheNamedSizes) {
    const std::pair<const char*, std::uint32_t> kIcons[] = {
        {"16x16.png", 16}, {"24x24.png", 24}, {"32x32.png", 32},   {"48x48.png", 48},
        {"64x64.png", 64}, {"128x128.png", 128}, {"128x128@2x.png", 256}, {"256x256.png", 256}};
    for (const auto& [name, size] : kIcons) {
        const auto image = read_png_as_rgba(kIconDir + "/" + name);
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_EQ(image->width, size) << name;
        EXPECT_EQ(image->height, size) << name;
    }
}

}  // namespace
}  // namespace quillmere
