/*
 * Turns an address into a requested path, then into table keys, and answers from the asset table.
 * The first key found among the path, the path plus ".html", the path plus "/index.html" and
 * finally "/index.html" supplies the body. HTML entries are re-encoded as UTF-8 when they are not
 * valid UTF-8. The Content-Type is chosen from the path and the bytes.
 */
#include "serving/page_serving.h"

#include <optional>
#include <vector>

#include "serving/content_type.h"
#include "shell/own_origin.h"
#include "text/percent_encoding.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

struct FoundAsset {
    std::string key;
    std::vector<std::uint8_t> bytes;
};

// The fourth key is the page itself, so any path that misses falls back to it; only a missing page
// yields nothing.
std::optional<FoundAsset> find_asset(const AssetTable& assets, const std::string& requested_path) {
    const std::string keys[] = {
        asset_key_of(requested_path),
        asset_key_of(requested_path + ".html"),
        asset_key_of(requested_path + "/index.html"),
        "/index.html",
    };
    for (const std::string& key : keys) {
        if (auto bytes = assets.lookup(key)) return FoundAsset{key, std::move(*bytes)};
    }
    return std::nullopt;
}

// The bytes as UTF-8 text; well-formed bytes stay as they are.
void make_utf8_text(std::vector<std::uint8_t>& bytes) {
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Valid text is left untouched; otherwise utf8_lossy replaces bad sequences, for example a
    // lone 0xE9 becoming U+FFFD.
    if (is_valid_utf8(view)) return;
    const std::string text = utf8_lossy(view);
    bytes.assign(text.begin(), text.end());
}

}  // namespace

std::string requested_path_of(std::string_view address) {
    address = address.substr(0, address.find_first_of("?#"));
    std::string_view path;
    // An address outside the own origin leaves the path empty, and so it is served the page.
    if (address.starts_with(kOwnOrigin)) path = address.substr(kOwnOrigin.size());
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string decoded = utf8_lossy(percent_decode(path));
    if (decoded.empty()) return "index.html";
    // Only one slash is removed: "//a" gives "/a", and asset_key_of later drops the empty
    // component.
    if (decoded.front() == '/') decoded.erase(0, 1);
    return decoded;
}

std::string asset_key_of(std::string_view requested_path) {
    std::string key;
    std::size_t start = 0;
    // `<=` gives the text after the last separator its own pass; an empty path takes one pass and
    // yields "/". A ".." component is kept as it is, so it finds no entry.
    while (start <= requested_path.size()) {
        std::size_t end = requested_path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = requested_path.size();
        const std::string_view component = requested_path.substr(start, end - start);
        if (!component.empty() && component != ".") {
            key += '/';
            key += component;
        }
        start = end + 1;
    }
    return key.empty() ? "/" : key;
}

SchemeResponse serve_page_request(const AssetTable& assets, std::string_view address) {
    const std::string requested_path = requested_path_of(address);
    SchemeResponse response;
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(kOwnOrigin));
    std::optional<FoundAsset> found = find_asset(assets, requested_path);
    if (!found) {
        // Reached only when "/index.html" is missing too. The message names the decoded requested
        // path.
        response.status = 500;
        response.headers.emplace_back("Content-Type", "text/plain");
        const std::string text = "asset not found: " + requested_path;
        response.body.assign(text.begin(), text.end());
        return response;
    }
    if (found->key.ends_with(".html")) make_utf8_text(found->bytes);
    response.headers.emplace_back("Content-Type", std::string(content_type_for(requested_path, found->bytes)));
    response.body = std::move(found->bytes);
    return response;
}

}  // namespace quillmere
