/*
 * Builds the page-call script by putting this process's key and the channel address into the
 * source's placeholders, each as a quoted JavaScript string.
 */
#include "scripts/page_scripts.h"

#include <nlohmann/json.hpp>

namespace quillmere {
namespace {

void replace_once(std::string& text, std::string_view placeholder, const std::string& value) {
    const auto at = text.find(placeholder);
    // Only the first occurrence is replaced, and a missing placeholder leaves the text unchanged.
    if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

// A JavaScript string literal holding `text`.
std::string string_literal(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

}  // namespace

std::string page_call_script(std::string_view page_call_key, std::string_view channel_address) {
    std::string script(page_script_sources::page_call);
    // JSON encoding gives a double-quoted, escaped literal, so a key ab"c becomes "ab\"c".
    replace_once(script, "__QUILLMERE_PAGE_CALL_KEY__", string_literal(page_call_key));
    replace_once(script, "__QUILLMERE_CHANNEL__", string_literal(channel_address));
    return script;
}

}  // namespace quillmere
