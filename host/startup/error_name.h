// The symbolic name of an error number ("EAGAIN"), where the C library has one
// (error_name_posix.cpp; error_name_windows.cpp: the C runtime of Windows has none).
#pragma once

namespace quillmere {

// The name, or null when there is none.
const char* error_name(int error);

}  // namespace quillmere
