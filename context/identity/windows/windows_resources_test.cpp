// Reads the compiled Windows resource object back: its .rsrc section's directory tree, the icon group,
// the manifest and the version block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace quillmere {
namespace {

using Bytes = std::vector<std::uint8_t>;

// These are the Windows resource type numbers for an icon, an icon group, a version block and a
// manifest. 1033 is the US English language id.
constexpr std::uint32_t kIcon = 3, kGroupIcon = 14, kVersion = 16, kManifest = 24;
constexpr std::uint32_t kEnglishUs = 1033;

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file gives empty bytes, which SetUp checks for.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint16_t u16(const Bytes& data, std::size_t at) {
    // Reads little-endian and throws instead of reading past the end. u32 is built from two u16
    // reads, so it has the same bound check.
    if (at + 2 > data.size()) throw std::out_of_range("read past the end");
    return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}
// Example: the bytes 78 56 34 12 give 0x12345678.
std::uint32_t u32(const Bytes& data, std::size_t at) { return u16(data, at) | std::uint32_t{u16(data, at + 2)} << 16; }

// The raw bytes of the COFF object's .rsrc section.
Bytes rsrc_section(const Bytes& object) {
    // In the COFF header the section count is at offset 2 and the optional header's size is at 16.
    // The section table follows the 20-byte header plus that optional header, with 40 bytes per
    // entry.
    const std::uint16_t sections = u16(object, 2);
    const std::size_t table = 20 + u16(object, 16);
    for (std::size_t i = 0; i < sections; ++i) {
        const std::size_t header = table + 40 * i;
        // Section names are 8 bytes padded with zeros, so only the first 8 bytes of the literal
        // are compared.
        if (std::memcmp(&object[header], ".rsrc\0\0\0", 8) != 0) continue;
        // A section header holds the raw data's size at +16 and its file offset at +20.
        const std::uint32_t size = u32(object, header + 16), offset = u32(object, header + 20);
        return Bytes(object.begin() + offset, object.begin() + offset + size);
    }
    throw std::runtime_error("no .rsrc section");
}

// (type, name, language) -> data. Names are numeric here; data offsets are section-relative in an object.
using ResourceKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;

// Walks the directory tree recursively through its type, name and language levels. path is taken
// by value, so each branch extends its own copy.
void walk(const Bytes& rsrc, std::size_t directory, std::vector<std::uint32_t> path,
          std::map<ResourceKey, Bytes>& resources) {
    // A directory's 16-byte header holds the counts of named and of numbered entries at 12 and 14.
    // The 8-byte entries follow it.
    const std::size_t entries = u16(rsrc, directory + 12) + u16(rsrc, directory + 14);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint32_t id = u32(rsrc, directory + 16 + 8 * i);
        const std::uint32_t target = u32(rsrc, directory + 20 + 8 * i);
        auto here = path;
        here.push_back(id);
        // A set high bit marks the offset of a subdirectory. Otherwise target points to a data
        // entry whose first two dwords are the data's offset and size.
        if (target & 0x80000000u) {
            walk(rsrc, target & 0x7fffffffu, here, resources);
        } else {
            // In a void helper, a failed ASSERT returns from this call only, while the test still
            // records the failure.
            ASSERT_EQ(here.size(), 3u);
            const std::uint32_t offset = u32(rsrc, target), size = u32(rsrc, target + 4);
            resources[{here[0], here[1], here[2]}] = Bytes(rsrc.begin() + offset, rsrc.begin() + offset + size);
        }
    }
}

// One node of a version block: length, value length, type, UTF-16 key, value, children.
struct VersionNode {
    std::string key;
    std::uint16_t type = 0;
    Bytes value;  // raw bytes (text values in UTF-16, terminator included)
    std::vector<VersionNode> children;
};

std::size_t align4(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

// A node is laid out as its length, value length and type, then a zero-terminated UTF-16 key. The
// key is padded to 4 bytes, then comes the value, again padded to 4, then the children up to at +
// length.
VersionNode parse_node(const Bytes& data, std::size_t at) {
    const std::size_t end = at + u16(data, at);
    const std::uint16_t value_length = u16(data, at + 2);
    VersionNode node;
    node.type = u16(data, at + 4);
    std::size_t cursor = at + 6;
    // Each UTF-16 unit of the key is cut down to a char, so only ASCII keys come through intact.
    for (std::uint16_t c; (c = u16(data, cursor)) != 0; cursor += 2) node.key += static_cast<char>(c);
    cursor = align4(cursor + 2);
    // Type 1 marks text, whose length counts UTF-16 units, so the byte count is twice that. For
    // example, "1.0.0" with its terminator counts 6, which is 12 bytes.
    const std::size_t value_bytes = node.type == 1 ? value_length * 2u : value_length;
    node.value.assign(data.begin() + cursor, data.begin() + cursor + value_bytes);
    // Each child moves the cursor on by its own length, rounded up to 4.
    for (cursor = align4(cursor + value_bytes); cursor < end; cursor = align4(cursor + u16(data, cursor)))
        node.children.push_back(parse_node(data, cursor));
    return node;
}

std::string utf16_text(const Bytes& value) {
    std::string text;
    // Stops at the first zero unit and keeps only the low byte of each unit.
    for (std::size_t at = 0; at + 1 < value.size() && u16(value, at) != 0; at += 2) text += static_cast<char>(value[at]);
    return text;
}

class WindowsResources : public testing::Test {
protected:
    // A failed ASSERT in SetUp stops the test before its body runs.
    void SetUp() override {
        const Bytes object = read_file(QUILLMERE_RESOURCE_OBJECT);
        ASSERT_FALSE(object.empty()) << "no resource object at " << QUILLMERE_RESOURCE_OBJECT;
        ASSERT_EQ(u16(object, 0), 0x8664) << "not an x86-64 COFF object";
        walk(rsrc_section(object), 0, {}, resources);
    }
    // Looks up the US English language only.
    const Bytes* find(std::uint32_t type, std::uint32_t name) const {
        auto at = resources.find({type, name, kEnglishUs});
        return at == resources.end() ? nullptr : &at->second;
    }
    std::map<ResourceKey, Bytes> resources;
};

// A std::map visits keys in tuple order: type, then name, then language. So the expected list must
// be in ascending order: the icons, the group (14), the version (16), then the manifest (24).
TEST_F(WindowsResources, HoldExactlyTheIconsGroupManifestAndVersionInEnglishUs) {
    std::vector<ResourceKey> keys;
    for (const auto& [key, data] : resources) keys.push_back(key);
    std::vector<ResourceKey> expected;
    for (std::uint32_t icon = 1; icon <= 6; ++icon) expected.emplace_back(kIcon, icon, kEnglishUs);
    expected.emplace_back(kGroupIcon, 32512, kEnglishUs);
    expected.emplace_back(kVersion, 1, kEnglishUs);
    expected.emplace_back(kManifest, 1, kEnglishUs);
    EXPECT_EQ(keys, expected);
}

TEST_F(WindowsResources, IconGroupListsSixRgbaPngsInOrder) {
    const Bytes* group = find(kGroupIcon, 32512);
    ASSERT_NE(group, nullptr);
    // The group's 6-byte header is followed by one 14-byte entry for each icon.
    ASSERT_EQ(u16(*group, 0), 0);  // reserved
    ASSERT_EQ(u16(*group, 2), 1);  // icons
    ASSERT_EQ(u16(*group, 4), 6);
    // Entry i names the icon with id i + 1. The 32-pixel icon comes first, then the rest in
    // ascending size.
    const std::uint32_t kSizes[] = {32, 16, 24, 48, 64, 256};
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t entry = 6 + 14 * i;
        const std::uint32_t size = kSizes[i];
        SCOPED_TRACE("entry " + std::to_string(i + 1) + ", " + std::to_string(size) + " px");
        EXPECT_EQ((*group)[entry], size % 256);  // 256 is written as 0
        EXPECT_EQ((*group)[entry + 1], size % 256);
        EXPECT_EQ((*group)[entry + 2], 0);  // colour count
        EXPECT_EQ(u16(*group, entry + 4), 1);   // planes
        EXPECT_EQ(u16(*group, entry + 6), 32);  // bits a pixel
        const std::uint16_t id = u16(*group, entry + 12);
        EXPECT_EQ(id, i + 1);
        const Bytes* icon = find(kIcon, id);
        ASSERT_NE(icon, nullptr);
        // The size field at entry + 8 must equal the byte length of the icon resource with that
        // id.
        EXPECT_EQ(u32(*group, entry + 8), icon->size());
        const std::string name = size == 256 ? "256x256.png" : std::to_string(size) + "x" + std::to_string(size) + ".png";
        EXPECT_EQ(*icon, read_file(std::string(QUILLMERE_ICON_DIR) + "/" + name));
        ASSERT_GE(icon->size(), 26u);
        // The PNG signature (8 bytes) and the IHDR length and type (8 bytes) put the width at
        // 16-19. Only the low two bytes are read, which covers sizes up to 256. Bit depth and
        // colour type follow at 24 and 25.
        const std::uint32_t width = std::uint32_t{(*icon)[18]} << 8 | (*icon)[19];  // IHDR, big-endian
        EXPECT_EQ(width, size);
        EXPECT_EQ((*icon)[24], 8) << "bit depth";
        EXPECT_EQ((*icon)[25], 6) << "colour type RGBA";
    }
}

TEST_F(WindowsResources, ManifestAsksForCommonControlsSixAndNothingElse) {
    const Bytes* manifest = find(kManifest, 1);
    ASSERT_NE(manifest, nullptr);
    const std::string text(manifest->begin(), manifest->end());
    // The resource must equal the manifest file byte for byte. The substring checks below then pin
    // down its content.
    EXPECT_EQ(*manifest, read_file(QUILLMERE_MANIFEST));
    for (const char* part : {"manifestVersion=\"1.0\"", "name=\"Microsoft.Windows.Common-Controls\"", "type=\"win32\"",
                             "version=\"6.0.0.0\"", "processorArchitecture=\"*\"",
                             "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    for (const char* absent : {"requestedExecutionLevel", "dpiAware", "dpiAwareness", "supportedOS", "trustInfo"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    std::size_t dependencies = 0;
    // Searching again from at + 1 moves past the match, so each occurrence counts once.
    for (std::size_t at = text.find("<dependentAssembly>"); at != std::string::npos;
         at = text.find("<dependentAssembly>", at + 1))
        ++dependencies;
    EXPECT_EQ(dependencies, 1u);
}

TEST_F(WindowsResources, VersionBlockHoldsTheFixedInfoStringsAndTranslation) {
    const Bytes* block = find(kVersion, 1);
    ASSERT_NE(block, nullptr);
    const VersionNode root = parse_node(*block, 0);
    EXPECT_EQ(root.key, "VS_VERSION_INFO");
    // The fixed file info is 13 dwords, which is 52 bytes.
    ASSERT_EQ(root.value.size(), 52u);
    const std::uint32_t kFixed[] = {0xFEEF04BD, 0x00010000,  // signature, structure version
                                    0x00010000, 0x00000000,  // file version 1.0.0.0
                                    0x00010000, 0x00000000,  // product version 1.0.0.0
                                    0x3F,       0,           // flags mask, flags
                                    0x40004,    1,     0,    // OS, file type, subtype
                                    0,          0};          // date
    for (std::size_t i = 0; i < std::size(kFixed); ++i)
        EXPECT_EQ(u32(root.value, 4 * i), kFixed[i]) << "fixed file info field " << i;

    ASSERT_EQ(root.children.size(), 2u);
    const VersionNode& strings = root.children[0];
    EXPECT_EQ(strings.key, "StringFileInfo");
    ASSERT_EQ(strings.children.size(), 1u);
    // The block name is the language 0000 followed by the code page 04b0. It matches the
    // Translation value checked below, which is the little-endian words 0x0000 and 0x04B0.
    EXPECT_EQ(strings.children[0].key, "000004b0");
    std::vector<std::pair<std::string, std::string>> values;
    for (const VersionNode& value : strings.children[0].children) values.emplace_back(value.key, utf16_text(value.value));
    ASSERT_EQ(values.size(), 6u);
    const std::pair<std::string, std::string> kStrings[] = {{"CompanyName", "Quorvane"},
                                                            {"FileDescription", "Quillmere"},
                                                            {"FileVersion", "1.0.0"},
                                                            {"LegalCopyright", values[3].second},
                                                            {"ProductName", "Quillmere"},
                                                            {"ProductVersion", "1.0.0"}};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(values[i], kStrings[i]) << "string " << i;
    EXPECT_FALSE(values[3].second.empty());

    const VersionNode& vars = root.children[1];
    EXPECT_EQ(vars.key, "VarFileInfo");
    ASSERT_EQ(vars.children.size(), 1u);
    EXPECT_EQ(vars.children[0].key, "Translation");
    EXPECT_EQ(vars.children[0].value, (Bytes{0x00, 0x00, 0xB0, 0x04}));
}

}  // namespace
}  // namespace quillmere
