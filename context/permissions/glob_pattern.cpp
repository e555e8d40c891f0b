/*
 * Matches "/"-separated text against a glob one component at a time. Within a component, "*", "?",
 * "[...]" classes with "!" negation and ranges, and "\" escapes work; a component of "**" spans
 * any number of text components. compile splits and validates the pattern once. matches splits the
 * text and walks both lists, recursing at each "**". escape_glob turns literal text into a pattern
 * that matches only itself.
 */
#include "permissions/glob_pattern.h"

#include <cstddef>

namespace quillmere {
namespace {

constexpr std::string_view kGlobstar = "**";

std::vector<std::string> split_components(std::string_view text) {
    std::vector<std::string> components;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = text.find('/', start);
        // Empty components are kept, so "/a/" splits into "", "a", "", and a leading slash in text
        // needs one in the pattern.
        components.emplace_back(text.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) return components;
        start = slash + 1;
    }
}

// The end of the class that opens at `open` ("[" at that index), or npos when it is not closed.
// A "]" right after "[" or "[!" belongs to the class.
std::size_t class_end(std::string_view pattern, std::size_t open) {
    std::size_t at = open + 1;
    if (at < pattern.size() && pattern[at] == '!') ++at;
    if (at < pattern.size() && pattern[at] == ']') ++at;
    const std::size_t close = pattern.find(']', at);
    return close;
}

bool valid_component(std::string_view component) {
    if (component == kGlobstar) return true;
    for (std::size_t at = 0; at < component.size(); ++at) {
        const char c = component[at];
        if (c == '\\') {
            if (++at == component.size()) return false;
        } else if (c == '[') {
            at = class_end(component, at);
            if (at == std::string_view::npos) return false;
        } else if (c == '*' && at + 1 < component.size() && component[at + 1] == '*') {
            return false;
        }
    }
    return true;
}

bool class_matches(std::string_view klass, char c) {
    bool negated = false;
    std::size_t at = 0;
    if (!klass.empty() && klass[0] == '!') {
        negated = true;
        at = 1;
    }
    bool found = false;
    for (; at < klass.size(); ++at) {
        // A range needs a character on each side of "-": "a-c" tests 'a' <= c <= 'c', while in
        // "a-" both characters are plain members.
        if (at + 2 < klass.size() && klass[at + 1] == '-') {
            found = found || (klass[at] <= c && c <= klass[at + 2]);
            at += 2;
        } else {
            found = found || klass[at] == c;
        }
    }
    return found != negated;
}

// Matches one component of text (no "/") against one pattern component (no "**").
bool component_matches(std::string_view pattern, std::string_view text) {
    std::size_t p = 0, t = 0;
    std::size_t star_p = std::string_view::npos, star_t = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (c == '*') {
                // The latest "*" is remembered. On a later mismatch it absorbs one more text
                // character and matching resumes just after it: "a*c" against "abbc" retries "c"
                // at t=2, then matches at t=3.
                star_p = ++p;
                star_t = t;
                continue;
            }
            if (c == '?') {
                ++p, ++t;
                continue;
            }
            if (c == '[') {
                const std::size_t close = class_end(pattern, p);
                if (class_matches(pattern.substr(p + 1, close - p - 1), text[t])) {
                    p = close + 1, ++t;
                    continue;
                }
            } else {
                const std::size_t literal = c == '\\' ? p + 1 : p;
                if (pattern[literal] == text[t]) {
                    p = literal + 1, ++t;
                    continue;
                }
            }
        }
        if (star_p == std::string_view::npos) return false;
        p = star_p;
        t = ++star_t;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Component lists: a "**" takes any number of text components, none included.
bool components_match(const std::vector<std::string>& pattern, std::size_t p,
                      const std::vector<std::string>& text, std::size_t t) {
    while (p < pattern.size()) {
        if (pattern[p] == kGlobstar) {
            // skip runs up to text.size() inclusive, so "**" may take no component or every
            // remaining one, recursing on the rest for each choice.
            for (std::size_t skip = t; skip <= text.size(); ++skip)
                if (components_match(pattern, p + 1, text, skip)) return true;
            return false;
        }
        if (t == text.size() || !component_matches(pattern[p], text[t])) return false;
        ++p, ++t;
    }
    // Both lists must end together: a pattern without a trailing "**" does not match deeper paths.
    return t == text.size();
}

}  // namespace

GlobPattern::GlobPattern(std::vector<std::string> components) : components_(std::move(components)) {}

std::optional<GlobPattern> GlobPattern::compile(std::string_view pattern) {
    std::vector<std::string> components = split_components(pattern);
    for (const std::string& component : components)
        if (!valid_component(component)) return std::nullopt;
    GlobPattern compiled(std::move(components));
    compiled.text_ = std::string(pattern);
    return compiled;
}

bool GlobPattern::matches(std::string_view text) const {
    return components_match(components_, 0, split_components(text), 0);
}

std::string escape_glob(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        // Each glob character gets a backslash, so "h*[o]?" becomes a pattern matching only that
        // literal name.
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace quillmere
