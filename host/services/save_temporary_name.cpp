/*
 * Builds and reads back the names of save temporaries: save_temporary_name joins the prefix, the
 * process id, a dash, the counter and the suffix, and process_of_save_temporary takes back only
 * the process id from a name of exactly that shape.
 */
#include "services/save_temporary_name.h"

#include <charconv>

namespace quillmere {
namespace {

constexpr std::string_view kPrefix = ".quillmere-save-";
constexpr std::string_view kSuffix = ".tmp";

bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string save_temporary_name(unsigned long process, unsigned number) {
    return std::string(kPrefix) + std::to_string(process) + "-" + std::to_string(number) + std::string(kSuffix);
}

std::optional<unsigned long> process_of_save_temporary(std::string_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
    // Keeps what lies between the prefix and the suffix, so ".quillmere-save-12-3.tmp" becomes
    // "12-3".
    name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    const auto dash = name.find('-');
    // Both sides of the first dash must be non-empty runs of digits; "12-" or "12-3-4" give
    // nothing.
    if (dash == std::string_view::npos || !all_digits(name.substr(0, dash)) || !all_digits(name.substr(dash + 1))) {
        return std::nullopt;
    }
    unsigned long process = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + dash, process);
    // An id of 0 or above 0x7fffffff, or one too long for an unsigned long, gives nothing.
    if (error != std::errc() || process == 0 || process > 0x7fffffff) return std::nullopt;
    return process;
}

}  // namespace quillmere
