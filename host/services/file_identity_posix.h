// What a file is besides its bytes: owner, group, mode with its special bits, and extended attributes
// (which hold ACLs, security labels and the user's own attributes).
#pragma once

#include <sys/stat.h>

#include <string>

namespace quillmere {

// Gives the open file `fd` the identity of the file `original`, whose status is `old`: first owner and
// group (a change of owner clears the setuid and setgid bits), then the mode, then every extended
// attribute. Answers whether `fd` now has all of it; when not, the caller must not put it in the
// original's place.
bool take_identity(int fd, const std::string& original, const struct stat& old);

}  // namespace quillmere
