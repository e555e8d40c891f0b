/*
 * Runs service calls and keeps the ordered service store. handle answers an error when handle_impl
 * has no such operation or throws a CallFailure; any other exception passes to its caller.
 */
#include "shell/service.h"

#include <algorithm>

namespace quillmere {

Service::Service(std::string name, std::string page_script)
    : name_(std::move(name)), page_script_(std::move(page_script)) {}

Service::~Service() = default;

void Service::handle(ServiceCall call) {
    try {
        if (!handle_impl(call)) call.fail("Command " + call.operation + " not found");
    } catch (const CallFailure& failure) {
        call.fail(failure.what());
    }
}

void ServiceStore::add(std::unique_ptr<Service> service) {
    // Keeps names unique: any service already under this name is destroyed, and the new one goes
    // last.
    std::erase_if(services_, [&](const auto& present) { return present->name() == service->name(); });
    services_.push_back(std::move(service));
}

Service* ServiceStore::find(std::string_view name) const {
    const auto found = std::find_if(services_.begin(), services_.end(),
                                    [&](const auto& service) { return service->name() == name; });
    // Null for an unknown name; the pointer stays owned by the store.
    return found == services_.end() ? nullptr : found->get();
}

std::vector<std::string> ServiceStore::names() const {
    std::vector<std::string> names;
    for (const auto& service : services_) names.push_back(service->name());
    return names;
}

}  // namespace quillmere
