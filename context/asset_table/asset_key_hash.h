// Hash of an asset key, shared by the generator (which picks a seed that gives every key its own slot)
// and the run-time lookup (which finds a key's slot without scanning the table).
#pragma once

#include <cstdint>
#include <string_view>

namespace quillmere {

constexpr std::uint32_t asset_key_hash(std::string_view key, std::uint32_t seed) {
    std::uint32_t hash = 2166136261u ^ seed;  // FNV-1a, seeded
    for (char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    hash ^= hash >> 15;
    return hash;
}

}  // namespace quillmere
