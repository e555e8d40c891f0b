/*
 * Answers asset lookups from the generated table. `find` hashes the key with the build's seed to
 * exactly one slot, then checks the slot's index and the stored key. `lookup` decompresses the
 * matched entry's brotli bytes into a new buffer on every call.
 */
#include "asset_table/asset_table.h"

#include <brotli/decode.h>

#include "asset_table/asset_key_hash.h"

namespace quillmere {

AssetTable::AssetTable(std::span<const AssetEntry> entries, AssetIndex index)
    : entries_(entries), index_(index) {}

const AssetEntry* AssetTable::find(std::string_view key) const {
    if (index_.slots.empty()) return nullptr;
    // There is one probe and no scanning. The generator chose a seed that gives every key its own
    // slot, so a key missing from its slot is missing from the table.
    const auto slot = asset_key_hash(key, index_.seed) % index_.slots.size();
    const auto at = index_.slots[slot];
    // This rejects -1, which marks an empty slot, and any index past the entries.
    if (at < 0 || static_cast<std::size_t>(at) >= entries_.size()) return nullptr;
    const AssetEntry& entry = entries_[static_cast<std::size_t>(at)];
    // An unknown key can still land on an occupied slot, so the stored key must match exactly.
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
    // Decode straight into the result, doubling it while the decoder asks for room: the front-end
    // files compress about four to one, so this mostly takes one pass with no copying.
    std::vector<std::uint8_t> out(compressed.size() * 4 + 1024);
    std::size_t produced = 0;
    const std::uint8_t* next_in = compressed.data();
    std::size_t avail_in = compressed.size();
    BrotliDecoderResult result;
    for (;;) {
        std::uint8_t* next_out = out.data() + produced;
        std::size_t avail_out = out.size() - produced;
        result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
        produced = out.size() - avail_out;
        // Only a full output buffer repeats the loop. `produced` already counts the bytes written
        // so far, so the next round resumes after them.
        if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) break;
        out.resize(out.size() * 2);
    }
    BrotliDecoderDestroyInstance(state);
    // A stream that stops before its end, or input left over after a finished stream, both count
    // as failure.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0) return std::nullopt;
    out.resize(produced);
    return out;
}

}  // namespace quillmere
