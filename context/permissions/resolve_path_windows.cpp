// The safe form of a path on Windows. Every way Windows has of reading one path as another is either
// resolved here the way Windows resolves it or refused:
//   - "/" and "\" both separate; empty and "." components drop out; ".." removes the component before
//     it (Windows resolves ".." by name, before it follows any link), never the root;
//   - trailing dots and spaces of a component are dropped, as Windows drops them;
//   - roots: "C:\" (any drive letter), "\\server\share\", and their long forms "\\?\C:\" and
//     "\\?\UNC\server\share\", in which Windows resolves nothing, so "." and ".." there are refused;
//     a relative path is taken from the current folder; refused: "C:x" (relative to a drive's own
//     current folder), "\x" (relative to the current drive), "\\.\" device paths and other "\\?\" forms;
//   - refused in any component: ":" (an alternate data stream such as "notes.md:hidden"), the
//     characters Windows keeps out of names (< > " | ? * and control characters), a component of
//     dots and spaces alone, and the reserved device names (CON, PRN, AUX, NUL, COM0-9, LPT0-9,
//     COM and LPT with a superscript 1, 2 or 3, CONIN$, CONOUT$, also with an extension), which
//     name a device in every folder;
//   - the longest existing part is replaced by its final path as Windows reports it for an open handle:
//     symbolic links, junctions and other reparse points followed, short (8.3) names made long, the
//     letter case of the disk. An existing part that cannot be opened (a link to nowhere) is refused.
// This is the only file of the context that talks to Windows itself.
#include <windows.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "permissions/file_scope.h"

namespace quillmere {
namespace {

struct SafeForm {
    std::string root;                     // "C:" or "\\server\share"
    std::vector<std::string> components;  // below the root, in order
};

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::vector<std::string_view> split(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool is_reserved_device_name(std::string_view component) {
    std::string base(component.substr(0, component.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    std::transform(base.begin(), base.end(), base.begin(), ascii_upper);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$")
        return true;
    if (!base.starts_with("COM") && !base.starts_with("LPT")) return false;
    const std::string_view number = std::string_view(base).substr(3);
    // A digit, or one of the superscript digits 1 to 3 (UTF-8), which Windows reads as the digit.
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

bool has_forbidden_character(std::string_view component) {
    for (unsigned char c : component)
        if (c < 0x20 || c == ':' || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') return true;
    return false;
}

// One component as Windows reads it, or nothing when it is refused.
std::optional<std::string> safe_component(std::string_view component) {
    if (has_forbidden_character(component) || is_reserved_device_name(component)) return std::nullopt;
    std::string name(component);
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    if (name.empty()) return std::nullopt;
    return name;
}

std::optional<std::string> current_folder() {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) return std::nullopt;
    const std::u8string text = current.u8string();
    return std::string(text.begin(), text.end());
}

// Splits off the root; `rest` is what follows it. Nothing for a root that is refused.
std::optional<std::string> take_root(std::string_view path, std::string_view& rest, bool& verbatim) {
    verbatim = false;
    if (path.starts_with("\\\\?\\")) {
        verbatim = true;
        path.remove_prefix(4);
        if (path.size() >= 4 && std::equal(path.begin(), path.begin() + 4, "UNC\\", [](char a, char b) {
                return ascii_upper(a) == b;
            })) {
            path.remove_prefix(4);
        } else if (path.size() >= 3 && is_ascii_letter(path[0]) && path[1] == ':' && path[2] == '\\') {
            rest = path.substr(3);
            return std::string{ascii_upper(path[0]), ':'};
        } else {
            return std::nullopt;
        }
    } else if (path.starts_with("\\\\")) {
        path.remove_prefix(2);
    } else if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') {
        if (path.size() == 2 || path[2] != '\\') return std::nullopt;  // "C:x" or a bare "C:"
        rest = path.substr(3);
        return std::string{ascii_upper(path[0]), ':'};
    } else {
        return std::nullopt;  // "\x" (rooted on the current drive); relative paths come in absolute
    }
    // A UNC root: "server\share\".
    const std::vector<std::string_view> parts = split(path);
    if (parts.size() < 2 || parts[0].empty() || parts[1].empty() || parts[0] == "." || parts[0] == "?") return std::nullopt;
    if (has_forbidden_character(parts[0]) || has_forbidden_character(parts[1])) return std::nullopt;
    rest = path.size() > parts[0].size() + parts[1].size() + 1 ? path.substr(parts[0].size() + parts[1].size() + 2)
                                                                : std::string_view{};
    return "\\\\" + std::string(parts[0]) + "\\" + std::string(parts[1]);
}

std::optional<SafeForm> safe_form(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    const bool relative = !(path.starts_with("\\") || (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':'));
    if (relative) {
        const auto current = current_folder();
        if (!current) return std::nullopt;
        path = *current + "\\" + path;
        std::replace(path.begin(), path.end(), '/', '\\');
    }
    SafeForm form;
    std::string_view rest;
    bool verbatim = false;
    const auto root = take_root(path, rest, verbatim);
    if (!root) return std::nullopt;
    form.root = *root;
    for (std::string_view part : split(rest)) {
        if (part.empty()) continue;
        if (part == "." || part == "..") {
            if (verbatim) return std::nullopt;
            if (part == ".." && !form.components.empty()) form.components.pop_back();
            continue;
        }
        auto name = safe_component(part);
        if (!name) return std::nullopt;
        form.components.push_back(std::move(*name));
    }
    return form;
}

std::wstring wide(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
}

std::string utf8(const std::wstring& text) {
    const std::u8string converted = std::filesystem::path(text).u8string();
    return std::string(converted.begin(), converted.end());
}

std::string joined(const SafeForm& form, std::size_t count) {
    std::string path = form.root + "\\";
    for (std::size_t at = 0; at < count; ++at) path += (at ? "\\" : "") + form.components[at];
    return path;
}

// The long form of a joined path, which Windows takes as it stands, at any length.
std::wstring long_form(const std::string& path) {
    if (path.starts_with("\\\\")) return L"\\\\?\\UNC\\" + wide(path.substr(2));
    return L"\\\\?\\" + wide(path);
}

// Whether the entry itself exists (a final link is not followed).
bool entry_exists(const SafeForm& form, std::size_t count) {
    return GetFileAttributesW(long_form(joined(form, count)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The final path of an existing entry, links followed, in the plain form ("C:\..." or "\\server\...").
std::optional<std::string> final_path(const std::string& path) {
    HANDLE handle = CreateFileW(long_form(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    std::wstring name(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= name.size()) {
        name.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    CloseHandle(handle);
    if (length == 0 || length >= name.size()) return std::nullopt;
    name.resize(length);
    if (name.starts_with(L"\\\\?\\UNC\\")) return "\\\\" + utf8(name.substr(8));
    if (name.starts_with(L"\\\\?\\")) return utf8(name.substr(4));
    return utf8(name);
}

}  // namespace

std::optional<std::string> resolve_path(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
    if (path.size() > kMaxPathLength) return std::nullopt;
    const auto form = safe_form(std::string(path));
    if (!form) return std::nullopt;
    // Existence only shrinks along the path, so a binary search finds the longest existing part in
    // a few look-ups, whatever the path's length.
    std::size_t existing = 0, missing = form->components.size() + 1;
    while (existing + 1 < missing) {
        const std::size_t middle = existing + (missing - existing) / 2;
        (entry_exists(*form, middle) ? existing : missing) = middle;
    }
    auto resolved = final_path(joined(*form, existing));
    if (!resolved) return std::nullopt;
    for (std::size_t at = existing; at < form->components.size(); ++at) {
        if (!resolved->ends_with('\\')) *resolved += '\\';
        *resolved += form->components[at];
    }
    if (resolved->size() > kMaxPathLength) return std::nullopt;
    return resolved;
}

std::string comparable_form(std::string_view resolved) {
    std::string comparable(resolved);
    for (char& c : comparable) c = c == '\\' ? '/' : ascii_lower(c);
    return comparable;
}

}  // namespace quillmere
