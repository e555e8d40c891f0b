#include "services/shell_service.h"

#include <array>

#include "calls/arguments.h"
#include "scripts/page_scripts.h"
#include "shell/shell.h"

namespace quillmere {
namespace {

bool is_word_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether `address` matches kDefaultOpenPattern, checked in one pass over its first characters: a
// regular expression engine that backtracks recursively runs out of stack on a long address.
// After the scheme come a word character and at least one more character that is no line end.
bool matches_open_pattern(std::string_view address) {
    static constexpr std::array<std::string_view, 4> kSchemes = {"mailto:", "tel:", "http://", "https://"};
    for (std::string_view scheme : kSchemes) {
        if (!address.starts_with(scheme)) continue;
        const std::string_view rest = address.substr(scheme.size());
        return rest.size() >= 2 && is_word_character(rest[0]) && rest[1] != '\n' && rest[1] != '\r';
    }
    return false;
}

class ShellService final : public Service {
public:
    ShellService()
        : Service("shell", std::string(page_script_sources::external_links)) {}

private:
    std::optional<std::string> setup_impl(Shell& shell) override {
        shell_ = &shell;
        return std::nullopt;
    }

    bool handle_impl(const ServiceCall& call) override {
        if (call.operation != "open") return false;
        std::string address = required_argument(call, "path", read_string);
        if (!matches_open_pattern(address)) {
            throw CallFailure("Scoped command argument at position 0 was found, but failed regex validation " +
                              std::string(kDefaultOpenPattern));
        }
        shell_->open_with_default_handler(std::move(address), [answer = call.answer](std::optional<std::string> error) {
            if (error) return answer(CallError{*error});
            answer(nullptr);
        });
        return true;
    }

    Shell* shell_ = nullptr;
};

}  // namespace

std::unique_ptr<Service> make_shell_service() { return std::make_unique<ShellService>(); }

}  // namespace quillmere
