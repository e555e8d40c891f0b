#include "services/shell_service.h"

#include <regex>

#include "calls/arguments.h"
#include "scripts/page_scripts.h"
#include "shell/shell.h"

namespace quillmere {
namespace {

class ShellService final : public Service {
public:
    ShellService()
        : Service("shell", std::string(page_script_sources::external_links)),
          open_pattern_(std::string(kDefaultOpenPattern), std::regex::ECMAScript) {}

private:
    std::optional<std::string> setup_impl(Shell& shell) override {
        shell_ = &shell;
        return std::nullopt;
    }

    bool handle_impl(const ServiceCall& call) override {
        if (call.operation != "open") return false;
        std::string address = required_argument(call, "path", read_string);
        if (!std::regex_search(address, open_pattern_)) {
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
    std::regex open_pattern_;
};

}  // namespace

std::unique_ptr<Service> make_shell_service() { return std::make_unique<ShellService>(); }

}  // namespace quillmere
