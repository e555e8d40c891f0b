#include "services/file_system_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "calls/arguments.h"
#include "shell/shell.h"
#include "text/percent_encoding.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

// The system's text for an error number, as the page sees it: "No such file or directory (os error 2)".
std::string system_error_text(int error) {
    return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Opens a UTF-8 path: on Windows by its UTF-16 form and in binary mode (no line-end translation).
int open_native(const std::string& path, int flags, mode_t mode) {
#ifdef _WIN32
    const std::filesystem::path native(std::u8string(path.begin(), path.end()));
    return ::_wopen(native.c_str(), flags | O_BINARY | O_NOINHERIT, (mode & 0200) ? 0600 : 0400);
#else
    return ::open(path.c_str(), flags | O_CLOEXEC, mode);
#endif
}

FileDescriptor open_file(const std::string& path, int flags, mode_t mode = 0) {
    const int fd = open_native(path, flags, mode);
    if (fd < 0) {
        throw CallFailure("failed to open file at path: " + path + " with error: " + system_error_text(errno));
    }
    return FileDescriptor(fd);
}

// Reads to the end; the error number of a failed read, or 0.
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
    }
}

// Writes every byte; the error number of a failed write, or 0.
int write_all(int fd, const std::vector<std::uint8_t>& bytes) {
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

struct WriteOptions {
    bool append = false;
    bool create = true;
    bool create_new = false;
    mode_t mode = 0666;

    int open_flags() const {
        int flags = O_WRONLY | (append ? O_APPEND : O_TRUNC);
        if (create_new) flags |= O_CREAT | O_EXCL;
        else if (create) flags |= O_CREAT;
        return flags;
    }
};

// An options header is read only when it holds visible ASCII characters and tabs alone.
bool is_readable_header(std::string_view value) {
    for (char c : value) {
        if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
    }
    return true;
}

WriteOptions write_options(const ServiceCall& call) {
    WriteOptions options;
    const auto header = call.headers.find("options");
    if (header == call.headers.end() || !is_readable_header(header->second)) return options;
    try {
        const nlohmann::json object = read_object(nlohmann::json::parse(header->second));
        options.append = optional_member(object, "append", read_bool).value_or(false);
        options.create = optional_member(object, "create", read_bool).value_or(true);
        options.create_new = optional_member(object, "createNew", read_bool).value_or(false);
        options.mode = optional_member(object, "mode", read_u32).value_or(0666);
    } catch (const nlohmann::json::parse_error& error) {
        throw invalid_argument(call, "options", error.what());
    } catch (const InvalidValue& error) {
        throw invalid_argument(call, "options", error.what());
    }
    return options;
}

// The body as raw bytes, or a JSON array of byte values.
std::vector<std::uint8_t> write_body(const ServiceCall& call) {
    if (call.raw_body) return call.body;
    const auto value = nlohmann::json::parse(call.body.begin(), call.body.end(), nullptr, false);
    if (!value.is_array()) throw CallFailure("unexpected invoke body");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value.size());
    for (const auto& element : value) {
        if (!element.is_number_unsigned() || element.get<std::uint64_t>() > 255) {
            throw CallFailure("unexpected invoke body");
        }
        bytes.push_back(element.get<std::uint8_t>());
    }
    return bytes;
}

std::string write_path(const ServiceCall& call) {
    const auto header = call.headers.find("path");
    if (header == call.headers.end()) throw CallFailure("missing file path");
    std::string path = percent_decode(header->second);
    if (!is_valid_utf8(path)) throw CallFailure("path is not a valid UTF-8");
    return path;
}

}  // namespace

FileSystemService::FileSystemService() : Service("fs") {}

void FileSystemService::add_dialog_grant(std::string path) {
    std::lock_guard guard(lock_);
    dialog_grants_.push_back(std::move(path));
}

std::optional<std::string> FileSystemService::setup_impl(Shell& shell) {
    if (!shell.app_folders()) return "the program's own folders cannot be found: " + std::string(kAppFoldersMissing);
    shell_ = &shell;
    return std::nullopt;
}

bool FileSystemService::handle_impl(const ServiceCall& call) {
    if (call.operation == "read_text_file") {
        read_text_file(call);
    } else if (call.operation == "write_text_file") {
        write_text_file(call);
    } else {
        return false;
    }
    return true;
}

void FileSystemService::check_path(const std::string& path) const {
    std::lock_guard guard(lock_);
    const bool allowed =
        shell_->context().permissions.is_path_allowed(*shell_->app_folders(), path, dialog_grants_);
    if (!allowed) throw CallFailure("forbidden path: " + path);
}

void FileSystemService::read_text_file(const ServiceCall& call) const {
    const std::string path = required_argument(call, "path", read_string);
    check_path(path);
    const FileDescriptor file = open_file(path, O_RDONLY);
    std::vector<std::uint8_t> bytes;
    if (const int error = read_all(file.get(), bytes)) {
        throw CallFailure("failed to read file as text at path: " + path + " with error: " + system_error_text(error));
    }
    call.reply(std::move(bytes));
}

void FileSystemService::write_text_file(const ServiceCall& call) const {
    const std::string path = write_path(call);
    const WriteOptions options = write_options(call);
    const std::vector<std::uint8_t> bytes = write_body(call);
    check_path(path);
    const FileDescriptor file = open_file(path, options.open_flags(), options.mode);
    if (const int error = write_all(file.get(), bytes)) {
        throw CallFailure("failed to write bytes to file at path: " + path + " with error: " + system_error_text(error));
    }
    call.reply(nullptr);
}

std::unique_ptr<Service> make_file_system_service() { return std::make_unique<FileSystemService>(); }

}  // namespace quillmere
