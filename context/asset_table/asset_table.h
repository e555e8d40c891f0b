// The front end compiled into the program: one brotli-compressed entry per file, keyed by its
// "/"-rooted path. Keys and bytes live in the program's constant data and are referred to, never copied.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quillmere {

struct AssetEntry {
    std::string_view key;                    // such as "/index.html"; exact and case-sensitive
    std::span<const std::uint8_t> compressed;  // brotli stream of the file's bytes
};

// A slot table fixed at build time: slot (hash(key, seed) % slots.size()) holds the entry's index or -1.
struct AssetIndex {
    std::uint32_t seed;
    std::span<const std::int16_t> slots;
};

class AssetTable {
public:
    AssetTable(std::span<const AssetEntry> entries, AssetIndex index);

    // The entry's bytes decompressed into a new buffer, or nothing when no entry has exactly this key
    // (or its bytes do not decompress). Nothing is cached: every call decompresses again.
    std::optional<std::vector<std::uint8_t>> lookup(std::string_view key) const;

    std::span<const AssetEntry> entries() const { return entries_; }

private:
    const AssetEntry* find(std::string_view key) const;

    std::span<const AssetEntry> entries_;
    AssetIndex index_;
};

// The table the build generated from the front-end folder.
AssetTable make_asset_table();

// Decompresses one brotli stream; nothing when it is not a complete, valid stream.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed);

}  // namespace quillmere
