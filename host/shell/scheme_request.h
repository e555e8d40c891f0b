// A request the web view makes for an address of the program's own scheme, and its answer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quillmere {

struct SchemeRequest {
    std::string address;  // the full address as the web view asked for it, still percent-encoded
    std::string method;   // "GET", "POST", ...
    std::map<std::string, std::string> headers;  // header names in lower case
    std::vector<std::uint8_t> body;
    std::string window_label;  // label of the window whose web view asked ("main")
    std::string page_address;  // the address that web view shows right now (decides local or remote)
};

struct SchemeResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
};

// Takes the answer to one request; the host calls it at most once, always on the main loop.
using Responder = std::function<void(SchemeResponse)>;

}  // namespace quillmere
