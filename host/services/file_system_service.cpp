#include "services/file_system_service.h"

#include "calls/arguments.h"
#include "calls/nesting_depth.h"
#include "services/file_io.h"
#include "shell/shell.h"
#include "text/percent_encoding.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

// The error text of a failed file operation on `path`, as the page receives it.
CallFailure file_failure(const std::string& path, const FileFailure& failure) {
    const char* what = failure.step == FileFailure::Step::Open   ? "failed to open file at path: "
                       : failure.step == FileFailure::Step::Read ? "failed to read file as text at path: "
                                                                 : "failed to write bytes to file at path: ";
    return CallFailure(what + path + " with error: " + failure.system_error);
}

// A header value of visible ASCII characters and tabs alone. Other characters reach the host in forms
// that differ by platform, so an options header holding any is refused rather than guessed at: JSON can
// write every character as a \u escape.
bool is_plain_header(std::string_view value) {
    for (char c : value) {
        if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
    }
    return true;
}

WriteOptions write_options(const ServiceCall& call) {
    WriteOptions options;
    const auto header = call.headers.find("options");
    if (header == call.headers.end()) return options;
    if (!is_plain_header(header->second)) {
        throw invalid_argument(call, "options", "the header holds characters other than visible ASCII and tabs");
    }
    if (nests_deeper_than(header->second, kMaxArgumentNesting)) {
        throw invalid_argument(call, "options", "nests deeper than " + std::to_string(kMaxArgumentNesting) + " levels");
    }
    try {
        const nlohmann::json parsed = nlohmann::json::parse(header->second);
        const nlohmann::json& object = read_object(parsed);
        // Paths are taken as given; an option that would make them relative to a folder is refused
        // rather than ignored.
        if (const auto base = object.find("baseDir"); base != object.end() && !base->is_null()) {
            throw InvalidValue("`baseDir` is not supported");
        }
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

bool is_path_in_scope(const Shell& shell, const std::string& path, std::span<const std::string> dialog_grants) {
    return shell.context().permissions.is_path_allowed(*shell.app_folders(), path, dialog_grants);
}

FileSystemService::FileSystemService(PathCheck check_path) : Service("fs"), is_path_allowed_(std::move(check_path)) {}

void FileSystemService::add_dialog_grant(std::string path) {
    std::lock_guard guard(lock_);
    dialog_grants_.push_back(std::move(path));
}

std::optional<std::string> FileSystemService::setup_impl(Shell& shell) {
    if (!shell.app_folders()) return "the program's own folders cannot be found: " + std::string(kAppFoldersMissing);
    shell_ = &shell;
    keep_running_past_file_size_limit();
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
    // The check runs on a copy of the grants, so that a slow check of one call holds up no other.
    std::vector<std::string> dialog_grants;
    {
        std::lock_guard guard(lock_);
        dialog_grants = dialog_grants_;
    }
    if (!is_path_allowed_(*shell_, path, dialog_grants)) throw CallFailure("forbidden path: " + path);
}

void FileSystemService::read_text_file(const ServiceCall& call) const {
    const std::string path = required_argument(call, "path", read_string);
    check_path(path);
    std::vector<std::uint8_t> bytes;
    if (const auto failure = read_whole_file(path, bytes)) throw file_failure(path, *failure);
    call.reply(std::move(bytes));
}

void FileSystemService::write_text_file(const ServiceCall& call) const {
    const std::string path = write_path(call);
    const WriteOptions options = write_options(call);
    const std::vector<std::uint8_t> bytes = write_body(call);
    check_path(path);
    if (const auto failure = write_whole_file(path, bytes, options)) throw file_failure(path, *failure);
    call.reply(nullptr);
}

std::unique_ptr<Service> make_file_system_service() { return std::make_unique<FileSystemService>(); }

}  // namespace quillmere
