#include "services/file_identity_posix.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {
namespace {

// Reads a list or a value of extended attributes through `get`, which is asked for the size first;
// nothing when the system refuses (errno tells why).
template <typename Get>
std::optional<std::vector<char>> read_attribute_bytes(Get get) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return std::nullopt;
        std::vector<char> bytes(static_cast<std::size_t>(size));
        const ssize_t got = get(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return bytes;
        }
        if (errno != ERANGE) return std::nullopt;  // ERANGE: it grew in between, so ask again
    }
    return std::nullopt;
}

bool copy_extended_attributes(int fd, const std::string& original) {
    const auto names = read_attribute_bytes(
        [&](char* into, std::size_t size) { return ::llistxattr(original.c_str(), into, size); });
    if (!names) return errno == ENOTSUP;  // a file system without them
    for (std::size_t at = 0; at < names->size();) {
        const char* name = names->data() + at;
        at += std::char_traits<char>::length(name) + 1;
        const auto value = read_attribute_bytes(
            [&](char* into, std::size_t size) { return ::lgetxattr(original.c_str(), name, into, size); });
        if (!value) {
            if (errno == ENODATA) continue;  // removed in between
            return false;
        }
        if (::fsetxattr(fd, name, value->data(), value->size(), 0) != 0) return false;
    }
    return true;
}

}  // namespace

bool take_identity(int fd, const std::string& original, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0 || !copy_extended_attributes(fd, original)) return false;
    // The system may drop a bit silently (setgid for a group the process is not in).
    if (::fstat(fd, &now) != 0) return false;
    return now.st_uid == old.st_uid && now.st_gid == old.st_gid && (now.st_mode & 07777) == (old.st_mode & 07777);
}

}  // namespace quillmere
