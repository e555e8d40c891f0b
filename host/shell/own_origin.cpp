/*
 * Tests own-origin membership: the origin text must be followed by an end, '/', '?' or '#', which
 * shuts out look-alike hosts.
 */
#include "shell/own_origin.h"

namespace quillmere {

bool is_own_origin_address(std::string_view address) {
    if (!address.starts_with(kOwnOrigin)) return false;
    const std::string_view rest = address.substr(kOwnOrigin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace quillmere
