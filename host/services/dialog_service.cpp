/*
 * Serves the page's "dialog" calls. It reads each call's JSON arguments into a dialog description,
 * asks the shell to show the open, save or message dialog, and answers the call from the shell's
 * callback. The readers throw InvalidValue or an invalid-type error on malformed input, so a bad
 * call fails before anything is shown. A picked path is checked for UTF-8 and recorded as a grant
 * with the "fs" service before the page receives it.
 */
#include "services/dialog_service.h"

#include "calls/arguments.h"
#include "scripts/page_scripts.h"
#include "services/file_system_service.h"
#include "shell/shell.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

FileFilter read_filter(const nlohmann::json& value) {
    const nlohmann::json& filter = read_object(value);
    FileFilter read;
    // The name is optional and defaults to "".
    read.name = optional_member(filter, "name", read_string).value_or("");
    const auto extensions = filter.find("extensions");
    // extensions is required and must be an array. Each entry must be a string, while an empty
    // array is accepted.
    if (extensions == filter.end()) throw InvalidValue("missing field `extensions`");
    if (!extensions->is_array()) throw invalid_type(*extensions, "a sequence");
    for (const auto& extension : *extensions) read.extensions.push_back(read_string(extension));
    return read;
}

std::vector<FileFilter> read_filters(const nlohmann::json& value) {
    if (!value.is_array()) throw invalid_type(value, "a sequence");
    std::vector<FileFilter> filters;
    for (const auto& filter : value) filters.push_back(read_filter(filter));
    return filters;
}

// The open dialog always picks one file, so `multiple` is not read.
OpenDialog read_open_options(const nlohmann::json& value) {
    const nlohmann::json& options = read_object(value);
    // A missing filters member gives an empty list, which means no filter.
    return {optional_member(options, "filters", read_filters).value_or(std::vector<FileFilter>{})};
}

SaveDialog read_save_options(const nlohmann::json& value) {
    const nlohmann::json& options = read_object(value);
    SaveDialog dialog;
    dialog.filters = optional_member(options, "filters", read_filters).value_or(std::vector<FileFilter>{});
    const std::string default_path = optional_member(options, "defaultPath", read_string).value_or("");
    // Only the last component is kept: "/home/u/notes.txt" gives "notes.txt". Without a slash,
    // npos + 1 wraps to 0 and the whole text is kept, and a path ending in "/" gives "".
    dialog.file_name = default_path.substr(default_path.find_last_of('/') + 1);
    // The first filter's first extension becomes the default, so filters [{"extensions": ["md",
    // "txt"]}] give "md".
    if (!dialog.filters.empty() && !dialog.filters.front().extensions.empty()) {
        dialog.default_extension = dialog.filters.front().extensions.front();
    }
    return dialog;
}

// A question's two buttons: {"ok": "Discard", "cancel": "Cancel"}.
QuestionButtons read_question_buttons(const nlohmann::json& value) {
    const nlohmann::json buttons = read_object(value);
    auto label = [&buttons](const char* key) {
        const auto found = buttons.find(key);
        // Both labels are required, and the error names the missing key.
        if (found == buttons.end()) throw InvalidValue(std::string("missing field `") + key + "`");
        return read_string(*found);
    };
    return {.ok = label("ok"), .cancel = label("cancel")};
}

MessageKind read_message_kind(const nlohmann::json& value) {
    // Only the exact lowercase names match. Any other text is an error that lists the three
    // choices.
    const std::string kind = read_string(value);
    if (kind == "info") return MessageKind::Info;
    if (kind == "warning") return MessageKind::Warning;
    if (kind == "error") return MessageKind::Error;
    throw InvalidValue("unknown variant `" + kind + "`, expected one of `info`, `warning`, `error`");
}

class DialogService final : public Service {
public:
    DialogService() : Service("dialog", std::string(page_script_sources::alert)) {}

private:
    std::optional<std::string> setup_impl(Shell& shell) override {
        shell_ = &shell;
        return std::nullopt;
    }

    bool handle_impl(const ServiceCall& call) override {
        if (call.operation == "open") {
            open(call);
        } else if (call.operation == "save") {
            save(call);
        } else if (call.operation == "message") {
            message(call);
        } else {
            return false;
        }
        return true;
    }

    void open(const ServiceCall& call) {
        // The options are read before the shell is called, so bad options stop the call before any
        // dialog opens.
        shell_->show_open_dialog(required_argument(call, "options", read_open_options), answer_with_pick(call));
    }

    void save(const ServiceCall& call) {
        shell_->show_save_dialog(required_argument(call, "options", read_save_options), answer_with_pick(call));
    }

    void message(const ServiceCall& call) {
        // The title defaults to the application name and the kind to Info. Without buttons, the
        // box is a plain message rather than a question.
        MessageBox box{
            .title = optional_argument(call, "title", read_string).value_or(shell_->application_name()),
            .text = required_argument(call, "message", read_string),
            .kind = optional_argument(call, "kind", read_message_kind).value_or(MessageKind::Info),
            .question = optional_argument(call, "buttons", read_question_buttons),
        };
        // A box answers null once closed; a question whether the user confirmed.
        const bool question = box.question.has_value();
        // The answer and the flag are captured by value, since the callback can run after this
        // call has returned.
        shell_->show_message(std::move(box), [answer = call.answer, question](bool confirmed) {
            answer(question ? nlohmann::json(confirmed) : nlohmann::json(nullptr));
        });
    }

    // A picked path becomes a dialog grant of the file-system service before it is answered. The page
    // holds paths as text, so a path whose name is not UTF-8 could not come back to the host as the
    // same path: it is refused and granted nothing.
    PathCallback answer_with_pick(const ServiceCall& call) {
        // The shell pointer and the answer are captured by value, so the callback still works
        // after the call that made it has returned.
        return [shell = shell_, answer = call.answer](std::optional<std::string> path) {
            // Nothing picked answers null, and no grant is made.
            if (!path) return answer(nullptr);
            // The refused path is shown in the error through utf8_lossy, because the raw bytes
            // cannot go into the page's text.
            if (!is_valid_utf8(*path)) return answer(CallError{"the path is not valid UTF-8: " + utf8_lossy(*path)});
            // If no "fs" service exists, or it is not a FileSystemService, the path is still
            // answered, only without a grant.
            if (auto* files = dynamic_cast<FileSystemService*>(shell->find_service("fs"))) files->add_dialog_grant(*path);
            answer(*path);
        };
    }

    Shell* shell_ = nullptr;
};

}  // namespace

std::unique_ptr<Service> make_dialog_service() { return std::make_unique<DialogService>(); }

}  // namespace quillmere
