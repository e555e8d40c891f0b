// Glob patterns over "/"-separated texts (window labels, absolute paths).
//   *      any run of characters within one component
//   ?      one character other than "/"
//   [..]   one character of a class ("[abc]", "[a-z]", "[!x]"), never "/"
//   **     as a whole component: any number of components, none included
//   \c     the character c itself
// A text without these characters matches only itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

class GlobPattern {
public:
    // The compiled pattern, or nothing when the text is no valid pattern (an unclosed class, a "**"
    // that shares its component with other characters, a trailing "\").
    static std::optional<GlobPattern> compile(std::string_view pattern);

    bool matches(std::string_view text) const;
    const std::string& text() const { return text_; }

private:
    explicit GlobPattern(std::vector<std::string> components);

    std::string text_;
    std::vector<std::string> components_;  // the pattern split at "/"
};

// The text with every glob character escaped, so that it matches only itself inside a pattern.
std::string escape_glob(std::string_view text);

}  // namespace quillmere
