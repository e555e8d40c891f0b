// The file-system service "fs": whole-file reads and writes, limited to the file-system scope and
// the files the user picked in a dialog (the dialog grants).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "shell/service.h"

namespace quillmere {

// Whether `path` may be touched, given the files picked in dialogs.
using PathCheck =
    std::function<bool(const Shell& shell, const std::string& path, std::span<const std::string> dialog_grants)>;

// The file-system scope of the shell's permission set.
bool is_path_in_scope(const Shell& shell, const std::string& path, std::span<const std::string> dialog_grants);

class FileSystemService final : public Service {
public:
    explicit FileSystemService(PathCheck check_path = is_path_in_scope);

    // Allows one file for the rest of the run (a path picked in the open or save dialog).
    void add_dialog_grant(std::string path);

private:
    std::optional<std::string> setup_impl(Shell& shell) override;
    bool handle_impl(const ServiceCall& call) override;

    void read_text_file(const ServiceCall& call) const;
    void write_text_file(const ServiceCall& call) const;
    // Fails the call with "forbidden path: <path>" unless the path may be touched.
    void check_path(const std::string& path) const;

    const PathCheck is_path_allowed_;
    const Shell* shell_ = nullptr;
    mutable std::mutex lock_;
    std::vector<std::string> dialog_grants_;
};

std::unique_ptr<Service> make_file_system_service();

}  // namespace quillmere
