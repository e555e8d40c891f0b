// Whole-file reads and writes on Windows, through the C runtime's wide-character file functions (paths
// arrive as UTF-8 and are opened by their UTF-16 form, in binary mode, never inherited by children).
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "permissions/file_scope.h"
#include "services/file_io.h"
#include "services/save_temporary_name.h"
#include "services/writes_in_flight.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

std::string system_error_text(int error) {
    return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

FileFailure failure(FileFailure::Step step, int error) { return FileFailure{step, system_error_text(error)}; }

// The file the scope check allowed: the path's resolved form (resolve_path), in the long form that
// Windows opens as it stands. An empty path, which opens nothing, when it no longer resolves.
fs::path native_path(const std::string& path) {
    const std::optional<std::string> resolved = resolve_path(path);
    if (!resolved) return {};
    const std::string& safe = *resolved;
    const std::string long_form = safe.starts_with("\\\\") ? "\\\\?\\UNC\\" + safe.substr(2) : "\\\\?\\" + safe;
    return fs::path(std::u8string(long_form.begin(), long_form.end()));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::_close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }

private:
    int fd_;
};

int open_native(const fs::path& path, int flags, int permission) {
    return ::_wopen(path.c_str(), flags | _O_BINARY | _O_NOINHERIT, permission);
}

int write_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
        const int put = ::_write(fd, bytes.data() + written, chunk);
        if (put < 0) return errno;
        written += static_cast<std::size_t>(put);
    }
    return 0;
}

// The permission a new file gets: read-only when the mode grants its owner no write.
int permission_of(std::uint32_t mode) { return (mode & 0200) ? (_S_IREAD | _S_IWRITE) : _S_IREAD; }

std::optional<FileFailure> write_in_place(const fs::path& path, std::span<const std::uint8_t> bytes,
                                          const WriteOptions& options) {
    int flags = _O_WRONLY | (options.append ? _O_APPEND : _O_TRUNC);
    if (options.create_new) flags |= _O_CREAT | _O_EXCL;
    else if (options.create) flags |= _O_CREAT;
    const FileDescriptor file(open_native(path, flags, permission_of(options.mode)));
    if (!file.is_open()) return failure(FileFailure::Step::Open, errno);
    if (const int error = write_all(file.get(), bytes)) return failure(FileFailure::Step::Write, error);
    return std::nullopt;
}

// The file a path names once symbolic links are followed (the target need not exist).
fs::path final_target(fs::path path) {
    std::error_code error;
    for (int hops = 0; hops < 40 && fs::is_symlink(path, error); ++hops) {
        const fs::path target = fs::read_symlink(path, error);
        if (error) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// The attributes that say what a file is for the user and the system (not how it is stored).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Puts the new file in the target's place in one step. An existing target is replaced by the system's
// replace (ReplaceFileW), which gives the new file the old one's ACLs, alternate streams, creation time
// and short name; its attributes are given to the new file first, since not every implementation of
// the replace merges them. A missing target is made by a move. Both paths are the absolute long forms
// that native_path gives (a relative one fails under some implementations of the replace, and
// std::filesystem::absolute mangles a long form). The error number, or 0.
DWORD put_in_place(const fs::path& from, const fs::path& to, bool target_exists) {
    if (!target_exists) return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKeptAttributes) != 0) {
        ::SetFileAttributesW(from.c_str(), attributes & kKeptAttributes);
    }
    return ::ReplaceFileW(to.c_str(), from.c_str(), nullptr, 0, nullptr, nullptr) ? 0 : ::GetLastError();
}

// Whether the process `id` still runs; one that cannot be looked at is taken to run.
bool process_runs(DWORD id) {
    if (id == ::GetCurrentProcessId()) return true;
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, id);
    if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
    const bool runs = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return runs;
}

// Removes from `folder` the temporaries of saves whose process no longer runs. A temporary that a
// process still holds open cannot be deleted (it is opened without delete sharing), so it stays.
void remove_stale_temporaries(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const auto process = process_of_save_temporary(entry.path().filename().string());
        if (process && !process_runs(static_cast<DWORD>(*process))) ::DeleteFileW(entry.path().c_str());
    }
}

// Writes a new file beside the target, commits it to the disk, then puts it in the target's place; on
// any failure the target is as it was and the new file is gone.
std::optional<FileFailure> replace_file(const fs::path& target, std::span<const std::uint8_t> bytes, bool target_exists) {
    static std::atomic<unsigned> counter{0};
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target.parent_path() / save_temporary_name(::GetCurrentProcessId(), counter++);
        fd = open_native(temporary, _O_WRONLY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return failure(FileFailure::Step::Open, errno);
    const auto discard = [&temporary] { ::_wunlink(temporary.c_str()); };
    int error = write_all(fd, bytes);
    if (error == 0 && ::_commit(fd) != 0) error = errno;
    if (::_close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        discard();
        return failure(FileFailure::Step::Write, error);
    }
    if (const DWORD refused = put_in_place(temporary, target, target_exists)) {
        discard();
        const std::error_code code(static_cast<int>(refused), std::system_category());
        return FileFailure{FileFailure::Step::Write, code.message() + " (os error " + std::to_string(refused) + ")"};
    }
    return std::nullopt;
}

}  // namespace

std::optional<FileFailure> read_whole_file(const std::string& path, std::vector<std::uint8_t>& into) {
    // Checked before the open, which could wait on a pipe or act on a device, and again on what was opened.
    const fs::path native = native_path(path);
    struct _stat64 named {};
    if (::_wstat64(native.c_str(), &named) == 0 && !(named.st_mode & (_S_IFREG | _S_IFDIR))) {
        return FileFailure{FileFailure::Step::Open, kNotARegularFile};
    }
    const FileDescriptor file(open_native(native, _O_RDONLY, 0));
    if (!file.is_open()) return failure(FileFailure::Step::Open, errno);
    struct _stat64 opened {};
    if (::_fstat64(file.get(), &opened) != 0) return failure(FileFailure::Step::Open, errno);
    if (!(opened.st_mode & _S_IFREG)) return FileFailure{FileFailure::Step::Open, kNotARegularFile};
    if (static_cast<std::uint64_t>(opened.st_size) > kMaxReadBytes) return FileFailure{FileFailure::Step::Read, kFileTooLarge};
    into.reserve(static_cast<std::size_t>(opened.st_size));
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const int got = ::_read(file.get(), chunk, sizeof chunk);
        if (got == 0) return std::nullopt;
        if (got < 0) return failure(FileFailure::Step::Read, errno);
        into.insert(into.end(), chunk, chunk + got);
        if (into.size() > kMaxReadBytes) return FileFailure{FileFailure::Step::Read, kFileTooLarge};
    }
}

std::optional<FileFailure> write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes,
                                            const WriteOptions& options) {
    const WriteInFlight in_flight;
    if (!in_flight.admitted()) return failure(FileFailure::Step::Open, ECANCELED);
    const fs::path target = final_target(native_path(path));
    if (options.append || options.create_new) return write_in_place(target, bytes, options);
    struct _stat64 old {};
    const bool exists = ::_wstat64(target.c_str(), &old) == 0;
    if (!exists && !options.create) return failure(FileFailure::Step::Open, ENOENT);
    if (exists && !(old.st_mode & _S_IFREG)) return write_in_place(target, bytes, options);
    // A read-only file stays read-only: the write is refused as opening it for writing would be.
    if (exists && ::_waccess(target.c_str(), 2) != 0) return failure(FileFailure::Step::Open, errno);
    remove_stale_temporaries(target.parent_path().empty() ? fs::path(".") : target.parent_path());
    if (auto failed = replace_file(target, bytes, exists)) return failed;
    if (!exists && !(options.mode & 0200)) ::_wchmod(target.c_str(), _S_IREAD);
    return std::nullopt;
}

// Windows has no file-size signal: a write past a limit fails with an error of its own.
void keep_running_past_file_size_limit() {}

}  // namespace quillmere
