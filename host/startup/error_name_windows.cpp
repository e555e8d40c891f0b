/*
 * Answers null for every error number, so callers print "unknown".
 */
#include "startup/error_name.h"

namespace quillmere {

const char* error_name(int) { return nullptr; }

}  // namespace quillmere
