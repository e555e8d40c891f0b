// The shell's builder: the page-call key of this process and the services registered so far.
#pragma once

#include <memory>
#include <string>

#include "shell/service.h"

namespace quillmere {

class ShellBuilder {
public:
    // Draws the page-call key: 16 bytes from the system's random source, Z85-encoded (20 characters).
    // Throws std::system_error when the random source fails.
    ShellBuilder();

    // Registers a service by the store's replace-then-append rule.
    void register_service(std::unique_ptr<Service> service) { store_.add(std::move(service)); }

    const std::string& page_call_key() const { return page_call_key_; }
    const ServiceStore& services() const { return store_; }

private:
    friend class Shell;
    std::string page_call_key_;
    ServiceStore store_;
};

}  // namespace quillmere
