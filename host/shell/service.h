// Services: named handlers of page calls, each with an optional script for every page, kept in the
// shell's ordered service store.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/page_call.h"

namespace quillmere {

class Shell;

// Thrown while a service reads or runs a call; the call is answered with its text as the error.
struct CallFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One page call as a service takes it, after the page-call check.
struct ServiceCall {
    std::string operation;  // the part after "|": "read_text_file"
    nlohmann::json arguments = nlohmann::json::object();  // named arguments (empty for a raw body)
    std::map<std::string, std::string> headers;           // header names in lower case
    std::vector<std::uint8_t> body;                       // the raw body, when the call sent one
    bool raw_body = false;
    AnswerCallback answer;  // call exactly once

    void reply(CallAnswer value) const { answer(std::move(value)); }
    void fail(std::string message) const { answer(CallError{std::move(message)}); }
};

class Service {
public:
    explicit Service(std::string name, std::string page_script = {});
    virtual ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    const std::string& name() const { return name_; }
    // Script added to every page of the window `main`, after the host bridge; empty for none.
    const std::string& page_script() const { return page_script_; }

    // Called once while the shell is built, in store order; answers an error text to stop start-up.
    std::optional<std::string> setup(Shell& shell) { return setup_impl(shell); }

    // Runs one call on a task thread. An operation the service does not have is answered
    // "Command <operation> not found"; a CallFailure thrown by the service is answered as its error.
    void handle(ServiceCall call);

private:
    virtual std::optional<std::string> setup_impl(Shell&) { return std::nullopt; }
    // Answers the call, or returns false when the service has no such operation.
    virtual bool handle_impl(const ServiceCall& call) = 0;

    std::string name_;
    std::string page_script_;
};

// The shell's ordered list of services. Adding a service first removes every service of the same
// name, then appends the new one at the end.
class ServiceStore {
public:
    void add(std::unique_ptr<Service> service);
    Service* find(std::string_view name) const;
    std::vector<std::string> names() const;
    const std::vector<std::unique_ptr<Service>>& services() const { return services_; }

private:
    std::vector<std::unique_ptr<Service>> services_;
};

}  // namespace quillmere
