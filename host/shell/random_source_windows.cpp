// rand_s is declared only when this comes before <stdlib.h>.
#define _CRT_RAND_S
#include <stdlib.h>

#include <cstring>
#include <system_error>

#include "shell/random_source.h"

namespace quillmere {

std::array<std::uint8_t, 16> random_key_bytes() {
    std::array<std::uint8_t, 16> bytes{};
    // Each rand_s call gives one unsigned int, which is 4 bytes on Windows, so four calls fill the
    // 16 bytes exactly.
    for (std::size_t at = 0; at < bytes.size(); at += sizeof(unsigned int)) {
        unsigned int word = 0;
        // A nonzero errno_t from rand_s ends the key with a system_error that carries that code.
        if (const errno_t error = rand_s(&word)) throw std::system_error(error, std::generic_category(), "random source");
        std::memcpy(bytes.data() + at, &word, sizeof word);
    }
    return bytes;
}

}  // namespace quillmere
