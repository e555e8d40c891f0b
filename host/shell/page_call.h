// A call from the page to a host operation, and its answer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillmere {

struct PageCall {
    std::string operation;  // operation name: "plugin:" + service + "|" + operation
    std::string key;        // the page-call key the calling script carried
    std::map<std::string, std::string> headers;  // header names in lower case
    std::vector<std::uint8_t> body;  // JSON text of the named arguments, or raw bytes
    bool raw_body = false;            // true when the body is raw bytes rather than JSON
    std::string window_label;         // label of the calling window
    std::string page_address;         // address of the calling page; decides local or remote
};

// A failed call: the text the page receives as the error's message.
struct CallError {
    std::string message;
};

// The answer to a page call: a JSON value, raw bytes, or an error text.
using CallAnswer = std::variant<nlohmann::json, std::vector<std::uint8_t>, CallError>;

// Takes the answer to one page call; called exactly once per answered call, from any thread.
using AnswerCallback = std::function<void(CallAnswer)>;

}  // namespace quillmere
