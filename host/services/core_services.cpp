/*
 * Makes the shell's core services by name. "app" answers with the name, version and identifier
 * from the shell's config, and every other name, the channel service included, gets a service that
 * handles no operation.
 */
#include "services/core_services.h"

#include "shell/shell.h"

namespace quillmere {
namespace {

// A service whose every operation is answered "Command <operation> not found".
class EmptyService final : public Service {
public:
    explicit EmptyService(std::string_view name) : Service(std::string(name)) {}

private:
    // Returning false hands every operation back to the base as unknown.
    bool handle_impl(const ServiceCall&) override { return false; }
};

class AppService final : public Service {
public:
    AppService() : Service("app") {}

private:
    std::optional<std::string> setup_impl(Shell& shell) override {
        // The shell is kept from setup because handle_impl reads its config, so setup must come
        // before any call.
        shell_ = &shell;
        return std::nullopt;
    }

    bool handle_impl(const ServiceCall& call) override {
        const ConfigRecord& config = shell_->context().config;
        // Each answer is the config's text as it stands. An unknown operation falls through to
        // false.
        if (call.operation == "name") call.reply(config.product_name);
        else if (call.operation == "version") call.reply(config.version);
        else if (call.operation == "identifier") call.reply(config.identifier);
        else return false;
        return true;
    }

    const Shell* shell_ = nullptr;
};

}  // namespace

std::unique_ptr<Service> make_core_service(std::string_view name) {
    if (name == "app") return std::make_unique<AppService>();
    // Any other name, including one outside kCoreServiceNames, gets an empty service.
    return std::make_unique<EmptyService>(name);
}

std::unique_ptr<Service> make_channel_service() { return std::make_unique<EmptyService>(kChannelServiceName); }

}  // namespace quillmere
