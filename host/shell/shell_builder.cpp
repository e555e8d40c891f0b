// rand_s (the system's random source on Windows) is declared only when this comes before <stdlib.h>.
#define _CRT_RAND_S
#include "shell/shell_builder.h"

#ifdef _WIN32
#include <stdlib.h>
#else
#include <sys/random.h>
#endif

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "text/z85.h"

namespace quillmere {
namespace {

std::array<std::uint8_t, 16> random_key_bytes() {
    std::array<std::uint8_t, 16> bytes{};
#ifdef _WIN32
    for (std::size_t at = 0; at < bytes.size(); at += sizeof(unsigned int)) {
        unsigned int word = 0;
        if (const errno_t error = rand_s(&word)) throw std::system_error(error, std::generic_category(), "random source");
        std::memcpy(bytes.data() + at, &word, sizeof word);
    }
#else
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "random source");
        }
        filled += static_cast<std::size_t>(got);
    }
#endif
    return bytes;
}

}  // namespace

ShellBuilder::ShellBuilder() : page_call_key_(z85_encode(random_key_bytes())) {}

}  // namespace quillmere
