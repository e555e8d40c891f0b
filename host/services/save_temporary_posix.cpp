#include "services/save_temporary_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace quillmere {
namespace {

constexpr std::string_view kPrefix = ".quillmere-save-";
constexpr std::string_view kSuffix = ".tmp";

std::string temporary_name(pid_t pid, unsigned number) {
    return std::string(kPrefix) + std::to_string(pid) + "-" + std::to_string(number) + std::string(kSuffix);
}

bool all_digits(std::string_view text) {
    return !text.empty() && text.size() < 19 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id in the name of a save's temporary; nothing for any other name.
std::optional<pid_t> process_of(std::string_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
    name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    const auto dash = name.find('-');
    if (dash == std::string_view::npos || !all_digits(name.substr(0, dash)) || !all_digits(name.substr(dash + 1))) {
        return std::nullopt;
    }
    const long long pid = std::strtoll(std::string(name.substr(0, dash)).c_str(), nullptr, 10);
    if (pid <= 0 || pid > 0x7fffffff) return std::nullopt;
    return static_cast<pid_t>(pid);
}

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
        path_ = folder + "/" + temporary_name(::getpid(), counter++);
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
        const auto pid = process_of(entry->d_name);
        if (pid && !process_runs(*pid)) remove_when_unlocked(::dirfd(listing), entry->d_name);
    }
    ::closedir(listing);
}

}  // namespace quillmere
