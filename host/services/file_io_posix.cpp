#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "services/file_identity_posix.h"
#include "services/file_io.h"
#include "services/save_temporary_posix.h"
#include "services/writes_in_flight.h"

namespace quillmere {
namespace {

// The system's text for an error number, as the page sees it: "No such file or directory (os error 2)".
std::string system_error_text(int error) {
    return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

FileFailure failure(FileFailure::Step step, int error) { return FileFailure{step, system_error_text(error)}; }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }

private:
    int fd_;
};

// Reads to the end, or until more than kMaxReadBytes have come; the error number of a failed read, or 0.
int read_all(int fd, std::vector<std::uint8_t>& into) {
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0) return 0;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        into.insert(into.end(), chunk, chunk + got);
        if (into.size() > kMaxReadBytes) return EFBIG;
    }
}

// Writes every byte; the error number of a failed write, or 0.
int write_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        written += static_cast<std::size_t>(put);
    }
    return 0;
}

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that `path` names once the symbolic links of its last component are followed (the
// target need not exist). A loop of links is left to the caller's stat to report.
std::string final_target(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
        std::string target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return path;
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : folder_of(path) + "/" + target;
    }
    return path;
}

// The permission bits of a new file: no setuid, setgid or sticky bit; the process's umask applies too.
mode_t new_file_mode(const WriteOptions& options) { return static_cast<mode_t>(options.mode & 0777); }

std::optional<FileFailure> write_in_place(const std::string& path, std::span<const std::uint8_t> bytes,
                                          const WriteOptions& options) {
    int flags = O_WRONLY | O_CLOEXEC | (options.append ? O_APPEND : O_TRUNC);
    if (options.create_new) flags |= O_CREAT | O_EXCL;
    else if (options.create) flags |= O_CREAT;
    const FileDescriptor file(::open(path.c_str(), flags, new_file_mode(options)));
    if (!file.is_open()) return failure(FileFailure::Step::Open, errno);
    if (const int error = write_all(file.get(), bytes)) return failure(FileFailure::Step::Write, error);
    return std::nullopt;
}

// Makes a finished rename last through a power cut (where the file system allows it).
void flush_folder(const std::string& folder) {
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.is_open()) ::fsync(directory.get());
}

// Renames the temporary over `target`; the error number, or 0.
int rename_over(SaveTemporary& temporary, const std::string& target) {
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) return errno;
    temporary.keep();
    flush_folder(folder_of(target));
    return 0;
}

// Copies the new text over the old one in the same file, which keeps its owner, mode, attributes and
// every hard link, and flushes it. Until it is done the temporary holds the whole new text; should the
// copy fail halfway, the temporary takes the file's place instead (the text whole, though the file's
// identity is lost), and where even that is refused it stays where it is and the error names it.
std::optional<FileFailure> copy_in_place(SaveTemporary& temporary, const std::string& target,
                                         std::span<const std::uint8_t> bytes, const struct stat& old) {
    const FileDescriptor file(::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.is_open()) return failure(FileFailure::Step::Open, errno);
    int error = write_all(file.get(), bytes);
    if (error == 0 && ::ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0) error = errno;
    // Writing clears the setuid and setgid bits; the file's owner (or root) sets them again.
    if (error == 0 && (old.st_mode & (S_ISUID | S_ISGID)) != 0) (void)::fchmod(file.get(), old.st_mode & 07777);
    if (error == 0 && ::fsync(file.get()) != 0) error = errno;
    if (error == 0) return std::nullopt;
    (void)::fchmod(temporary.fd(), old.st_mode & 0777);
    if (rename_over(temporary, target) == 0) return std::nullopt;
    temporary.keep();
    return FileFailure{FileFailure::Step::Write,
                       system_error_text(error) + "; the new text is kept in " + temporary.path()};
}

// Saves over an existing regular file. The new text goes to a temporary beside it and is flushed to
// the disk first. The temporary then takes the file's place by a rename when it can be given all of
// the file's identity and the file has no other hard link; otherwise (another owner, a group the
// process is not in, attributes that cannot be copied, a sticky folder) its text is copied in place.
std::optional<FileFailure> save_over(const std::string& target, std::span<const std::uint8_t> bytes,
                                     const struct stat& old) {
    SaveTemporary temporary(folder_of(target), S_IRUSR | S_IWUSR);
    if (const int error = temporary.creation_error()) return failure(FileFailure::Step::Open, error);
    if (const int error = write_all(temporary.fd(), bytes)) return failure(FileFailure::Step::Write, error);
    if (const int error = temporary.flush()) return failure(FileFailure::Step::Write, error);
    if (old.st_nlink == 1 && take_identity(temporary.fd(), target, old)) {
        const int error = rename_over(temporary, target);
        if (error == 0) return std::nullopt;
        // A sticky folder refuses to replace another user's file by a rename, not to write it.
        if (error != EPERM && error != EACCES) return failure(FileFailure::Step::Write, error);
    }
    return copy_in_place(temporary, target, bytes, old);
}

// Saves a file that does not exist yet: a temporary with the new file's mode, renamed into place.
std::optional<FileFailure> save_new(const std::string& target, std::span<const std::uint8_t> bytes, mode_t mode) {
    SaveTemporary temporary(folder_of(target), mode);
    if (const int error = temporary.creation_error()) return failure(FileFailure::Step::Open, error);
    if (const int error = write_all(temporary.fd(), bytes)) return failure(FileFailure::Step::Write, error);
    if (const int error = temporary.flush()) return failure(FileFailure::Step::Write, error);
    if (const int error = rename_over(temporary, target)) return failure(FileFailure::Step::Write, error);
    return std::nullopt;
}

}  // namespace

std::optional<FileFailure> read_whole_file(const std::string& path, std::vector<std::uint8_t>& into) {
    // Checked before the open, which could wait for a pipe's writer or act on a device, and again on
    // what was opened (without waiting: a pipe put in its place since opens at once).
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode)) {
        return FileFailure{FileFailure::Step::Open, kNotARegularFile};
    }
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.is_open()) return failure(FileFailure::Step::Open, errno);
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0) return failure(FileFailure::Step::Open, errno);
    if (S_ISDIR(opened.st_mode)) return failure(FileFailure::Step::Read, EISDIR);
    if (!S_ISREG(opened.st_mode)) return FileFailure{FileFailure::Step::Open, kNotARegularFile};
    if (static_cast<std::uint64_t>(opened.st_size) > kMaxReadBytes) return FileFailure{FileFailure::Step::Read, kFileTooLarge};
    into.reserve(static_cast<std::size_t>(opened.st_size));
    if (const int error = read_all(file.get(), into)) {
        if (error == EFBIG) return FileFailure{FileFailure::Step::Read, kFileTooLarge};
        return failure(FileFailure::Step::Read, error);
    }
    return std::nullopt;
}

std::optional<FileFailure> write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes,
                                            const WriteOptions& options) {
    const WriteInFlight in_flight;
    if (!in_flight.admitted()) return failure(FileFailure::Step::Open, ECANCELED);
    if (options.append || options.create_new) return write_in_place(path, bytes, options);
    const std::string target = final_target(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return failure(FileFailure::Step::Open, errno);
    if (!exists && !options.create) return failure(FileFailure::Step::Open, ENOENT);
    if (exists && !S_ISREG(old.st_mode)) return write_in_place(path, bytes, options);
    // A file the user may not write stays as it is, although its folder would allow a rename.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return failure(FileFailure::Step::Open, errno);
    }
    // A writable file in a folder that takes no new file can only be written in place.
    if (exists && ::faccessat(AT_FDCWD, folder_of(target).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return write_in_place(path, bytes, options);
    }
    remove_stale_temporaries(folder_of(target));
    return exists ? save_over(target, bytes, old) : save_new(target, bytes, new_file_mode(options));
}

void keep_running_past_file_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace quillmere
