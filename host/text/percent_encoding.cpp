/*
 * Decodes percent pairs into bytes in one pass. Every other character, and any % not followed by
 * two hexadecimal digits, is copied unchanged.
 */
#include "text/percent_encoding.h"

namespace quillmere {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size()) {
            const int high = hex_value(text[at + 1]);
            const int low = hex_value(text[at + 2]);
            if (high >= 0 && low >= 0) {
                // For "%2F", high is 2 and low is 15, giving 47, the byte '/'; at then skips both
                // digits.
                bytes.push_back(static_cast<char>(high * 16 + low));
                at += 2;
                continue;
            }
        }
        bytes.push_back(text[at]);
    }
    return bytes;
}

}  // namespace quillmere
