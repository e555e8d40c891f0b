// Whole-file reads and writes on the system's file interface. file_io_posix.cpp holds the POSIX
// version, file_io_windows.cpp the Windows one; nothing else in the host calls the system's file
// functions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillmere {

// Which step of a file operation failed, and the system's text for it
// ("No such file or directory (os error 2)").
struct FileFailure {
    enum class Step { Open, Read, Write };
    Step step;
    std::string system_error;
};

// The `options` of a write, with the defaults of a call that sends none.
struct WriteOptions {
    bool append = false;
    bool create = true;
    bool create_new = false;
    std::uint32_t mode = 0666;  // for a file that does not exist yet, before the process's umask
};

// The largest file a read takes: far more than any document, and well below what the page's text area
// and its engine's strings can hold.
inline constexpr std::uint64_t kMaxReadBytes = 256ull << 20;
inline constexpr const char* kNotARegularFile = "not a regular file";
inline constexpr const char* kFileTooLarge = "the file is larger than 256 MiB";

// Reads a regular file whole. Anything else (a folder, a device, a pipe) is refused before it is read,
// and a file that holds, or grows to, more than kMaxReadBytes is refused once the read passes that size.
std::optional<FileFailure> read_whole_file(const std::string& path, std::vector<std::uint8_t>& into);

// Appending and creating a new file write in place. Otherwise the bytes go to a new file in the
// same folder, which is flushed to the disk and then takes the old file's place: a failure before
// that leaves the old file as it was, and of two writes at once the one that finishes last is
// there whole. A symbolic link stays a link: its target is what gets saved.
//
// A saved file stays the file it was: its owner, group, mode (special bits included), extended
// attributes and hard links. On POSIX systems the new file replaces the old one by a rename when it
// can be given all of that; otherwise (another owner, several links, a sticky folder) the flushed
// new file is copied over the old one in place and removed last, so that one whole text is on the
// disk at every moment. On Windows the system's replace keeps the old file's attributes, ACLs and
// alternate streams. Before a save, the temporaries that ended processes left in the folder go.
//
// A folder, a device or a pipe is written in place, as is a file in a folder where no new file can
// be made. A new file gets the permission bits of `mode` (0777 at most) less the process's umask.
// Once the program's writes have been ended (end_writes), a write is refused.
std::optional<FileFailure> write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes,
                                            const WriteOptions& options);

// Makes a write past the process's file-size limit fail with an error instead of ending the process.
void keep_running_past_file_size_limit();

}  // namespace quillmere
