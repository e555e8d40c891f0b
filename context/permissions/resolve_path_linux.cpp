// The resolved form of a path on Linux: absolute, "." and ".." resolved, symbolic links followed.
#include <deque>
#include <filesystem>
#include <system_error>

#include "permissions/file_scope.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// Linux refuses a path through more links than this (ELOOP); so do we.
constexpr int kMaxLinksFollowed = 40;

void push_components_front(std::deque<std::string>& pending, std::string_view path) {
    std::deque<std::string> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) components.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    pending.insert(pending.begin(), components.begin(), components.end());
}

// The resolved components so far, kept joined as "/a/b" so that each step costs only its component.
class ResolvedPath {
public:
    void push(const std::string& component) { path_ += "/" + component; }
    void pop() { path_.resize(path_.rfind('/')); }
    void clear() { path_.clear(); }
    bool empty() const { return path_.empty(); }
    std::string text() const { return path_.empty() ? "/" : path_; }

private:
    std::string path_;
};

}  // namespace

std::optional<std::string> resolve_path(std::string_view path) {
    // The system would cut a path at a NUL byte and open another file than the one checked.
    if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
    if (path.size() > kMaxPathLength) return std::nullopt;
    std::deque<std::string> pending;
    push_components_front(pending, path);
    if (path.front() != '/') {
        std::error_code error;
        const fs::path current = fs::current_path(error);
        if (error) return std::nullopt;
        push_components_front(pending, current.string());
    }
    ResolvedPath resolved;
    int links_followed = 0;
    while (!pending.empty()) {
        std::string component = std::move(pending.front());
        pending.pop_front();
        if (component == ".") continue;
        if (component == "..") {
            // `resolved` holds no links, so its parent is the real parent folder.
            if (!resolved.empty()) resolved.pop();
            continue;
        }
        resolved.push(component);
        std::error_code error;
        const fs::path candidate = resolved.text();
        if (!fs::is_symlink(fs::symlink_status(candidate, error))) continue;
        if (++links_followed > kMaxLinksFollowed) return std::nullopt;
        const fs::path target = fs::read_symlink(candidate, error);
        if (error) return std::nullopt;
        resolved.pop();
        if (target.is_absolute()) resolved.clear();
        push_components_front(pending, target.string());
    }
    return resolved.text();
}

std::string comparable_form(std::string_view resolved) { return std::string(resolved); }

}  // namespace quillmere
