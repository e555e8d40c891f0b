// What the services ask the platform to show: file dialogs and message boxes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {

struct FileFilter {
    std::string name;                     // "Markdown"
    std::vector<std::string> extensions;  // without dots: "md", "markdown", "txt"
};

// Pick one existing file.
struct OpenDialog {
    std::vector<FileFilter> filters;
};

// Choose a path to save to. A name typed without an extension gets `default_extension` appended,
// and replacing an existing file asks first.
struct SaveDialog {
    std::vector<FileFilter> filters;
    std::string file_name;          // proposed name (may be empty); the folder is the system's choice
    std::string default_extension;  // the first filter's first extension, or empty
};

enum class MessageKind { Info, Warning, Error };

// The two buttons of a question: `ok` confirms; `cancel`, Escape and the close button do not.
struct QuestionButtons {
    std::string ok;      // "Discard"
    std::string cancel;  // "Cancel"
};

// A box with one OK button, or the two buttons of a question, closable with Escape or its close
// button, sized to its text.
struct MessageBox {
    std::string title;
    std::string text;
    MessageKind kind = MessageKind::Info;
    std::optional<QuestionButtons> question;
};

// Called once the box is closed: true when the user confirmed (OK, or a question's `ok` button).
using MessageCallback = std::function<void(bool confirmed)>;

// The picked absolute path, or nothing when the user cancelled.
using PathCallback = std::function<void(std::optional<std::string>)>;

}  // namespace quillmere
