// The name of a save's temporary file, beside the file being saved: ".quillmere-save-<pid>-<n>.tmp".
// The process id in it tells a later save whether the process that made it still runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

std::string save_temporary_name(unsigned long process, unsigned number);

// The process id in the name of a save's temporary; nothing for any other name.
std::optional<unsigned long> process_of_save_temporary(std::string_view name);

}  // namespace quillmere
