#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "services/file_io.h"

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

std::optional<FileFailure> write_in_place(const std::string& path, std::span<const std::uint8_t> bytes,
                                          const WriteOptions& options) {
    int flags = O_WRONLY | O_CLOEXEC | (options.append ? O_APPEND : O_TRUNC);
    if (options.create_new) flags |= O_CREAT | O_EXCL;
    else if (options.create) flags |= O_CREAT;
    const FileDescriptor file(::open(path.c_str(), flags, static_cast<mode_t>(options.mode)));
    if (!file.is_open()) return failure(FileFailure::Step::Open, errno);
    if (const int error = write_all(file.get(), bytes)) return failure(FileFailure::Step::Write, error);
    return std::nullopt;
}

// A new, empty file of a name of its own in `folder`; removed again unless kept.
class TemporaryFile {
public:
    TemporaryFile(const std::string& folder, mode_t mode) {
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = folder + "/.quillmere-save-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd_ >= 0 || errno != EEXIST) break;
        }
        error_ = fd_ >= 0 ? 0 : errno;
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_ && error_ == 0) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int creation_error() const { return error_; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // Flushes the file to the disk and closes it; the error number, or 0.
    int flush_and_close() {
        const int synced = ::fsync(fd_) == 0 ? 0 : errno;
        const int closed = ::close(fd_) == 0 ? 0 : errno;
        fd_ = -1;
        return synced != 0 ? synced : closed;
    }
    void keep() { kept_ = true; }

private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    bool kept_ = false;
};

// Makes a finished rename last through a power cut (where the file system allows it).
void flush_folder(const std::string& folder) {
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.is_open()) ::fsync(directory.get());
}

std::optional<FileFailure> replace_file(const std::string& target, std::span<const std::uint8_t> bytes,
                                        const struct stat* old, mode_t new_file_mode) {
    const std::string folder = folder_of(target);
    TemporaryFile temporary(folder, old != nullptr ? S_IRUSR | S_IWUSR : new_file_mode);
    if (const int error = temporary.creation_error()) return failure(FileFailure::Step::Open, error);
    if (old != nullptr) {
        ::fchmod(temporary.fd(), old->st_mode & 07777);
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) (void)::fchown(temporary.fd(), old->st_uid, old->st_gid);
    }
    if (const int error = write_all(temporary.fd(), bytes)) return failure(FileFailure::Step::Write, error);
    if (const int error = temporary.flush_and_close()) return failure(FileFailure::Step::Write, error);
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) return failure(FileFailure::Step::Write, errno);
    temporary.keep();
    flush_folder(folder);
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
    return replace_file(target, bytes, exists ? &old : nullptr, static_cast<mode_t>(options.mode));
}

void keep_running_past_file_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace quillmere
