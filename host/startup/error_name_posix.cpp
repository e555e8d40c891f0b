/*
 * Answers the C library's symbolic name for an error number through strerrorname_np.
 */
#include "startup/error_name.h"

#include <cstring>

namespace quillmere {

const char* error_name(int error) { return strerrorname_np(error); }

}  // namespace quillmere
