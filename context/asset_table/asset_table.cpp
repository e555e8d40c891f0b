#include "asset_table/asset_table.h"

#include <brotli/decode.h>

#include "asset_table/asset_key_hash.h"

namespace quillmere {

AssetTable::AssetTable(std::span<const AssetEntry> entries, AssetIndex index)
    : entries_(entries), index_(index) {}

const AssetEntry* AssetTable::find(std::string_view key) const {
    if (index_.slots.empty()) return nullptr;
    const auto slot = asset_key_hash(key, index_.seed) % index_.slots.size();
    const auto at = index_.slots[slot];
    if (at < 0 || static_cast<std::size_t>(at) >= entries_.size()) return nullptr;
    const AssetEntry& entry = entries_[static_cast<std::size_t>(at)];
    return entry.key == key ? &entry : nullptr;
}

std::optional<std::vector<std::uint8_t>> AssetTable::lookup(std::string_view key) const {
    const AssetEntry* entry = find(key);
    if (entry == nullptr) return std::nullopt;
    return brotli_decompress(entry->compressed);
}

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (state == nullptr) return std::nullopt;
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[64 * 1024];
    const std::uint8_t* next_in = compressed.data();
    std::size_t avail_in = compressed.size();
    BrotliDecoderResult result;
    do {
        std::uint8_t* next_out = chunk;
        std::size_t avail_out = sizeof chunk;
        result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
        out.insert(out.end(), chunk, next_out);
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    BrotliDecoderDestroyInstance(state);
    if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0) return std::nullopt;
    return out;
}

}  // namespace quillmere
