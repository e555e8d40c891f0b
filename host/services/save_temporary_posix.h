// The temporary file of a save, beside the file being saved, and the removal of those that a process
// which has ended left behind (a save cut off by SIGKILL or a power cut).
#pragma once

#include <sys/types.h>

#include <string>

namespace quillmere {

// A new, empty file ".quillmere-save-<pid>-<n>.tmp" in `folder`, locked (flock) for as long as it is
// open, so that a save in another process, even one that sees other process ids, leaves it alone.
// Removed again unless kept.
class SaveTemporary {
public:
    SaveTemporary(const std::string& folder, mode_t mode);
    ~SaveTemporary();
    SaveTemporary(const SaveTemporary&) = delete;
    SaveTemporary& operator=(const SaveTemporary&) = delete;

    int creation_error() const { return error_; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // Flushes the file to the disk; the error number, or 0.
    int flush() const;
    // The file stays: it was renamed over the saved file, or it holds the only whole copy of the text.
    void keep() { kept_ = true; }

private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    bool kept_ = false;
};

// Removes from `folder` the temporaries of saves whose process no longer runs and that no process
// holds open. Those of this process and of every live one stay.
void remove_stale_temporaries(const std::string& folder);

}  // namespace quillmere
