/*
 * Fills the 16 key bytes from getrandom.
 */
#include "shell/random_source.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace quillmere {

std::array<std::uint8_t, 16> random_key_bytes() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may return fewer bytes than asked, so the loop resumes at `filled`. An
        // interrupted call is retried, and any other error throws.
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "random source");
        }
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

}  // namespace quillmere
