#include "services/save_temporary_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "services/save_temporary_name.h"

namespace quillmere {
namespace {

// A process that cannot be signalled for want of permission still runs.
bool process_runs(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

// Removes the temporary `name` of `folder` unless a process holds it open (and locked).
void remove_when_unlocked(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::unlinkat(folder, name, 0);
    }
    ::close(fd);
}

}  // namespace

SaveTemporary::SaveTemporary(const std::string& folder, mode_t mode) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = folder + "/" + save_temporary_name(static_cast<unsigned long>(::getpid()), counter++);
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    error_ = fd_ >= 0 ? 0 : errno;
    // A file system without locks still saves; only the removal of stale temporaries must then trust
    // the process id alone.
    if (fd_ >= 0) (void)::flock(fd_, LOCK_EX | LOCK_NB);
}

SaveTemporary::~SaveTemporary() {
    if (fd_ < 0) return;
    // Unlinked while still locked, so that no other save can take it for stale in between.
    if (!kept_) ::unlink(path_.c_str());
    ::close(fd_);
}

int SaveTemporary::flush() const { return ::fsync(fd_) == 0 ? 0 : errno; }

void remove_stale_temporaries(const std::string& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing)) {
        const auto pid = process_of_save_temporary(entry->d_name);
        if (pid && !process_runs(static_cast<pid_t>(*pid))) remove_when_unlocked(::dirfd(listing), entry->d_name);
    }
    ::closedir(listing);
}

}  // namespace quillmere
