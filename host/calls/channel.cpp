/*
 * Translates between requests of the own scheme and page calls. is_page_call_request picks out
 * POSTs to the page-call path of the own origin. is_page_call_without_key lets a caller drop
 * requests whose key header differs without reading their body. page_call_from_request moves the
 * request's parts into a PageCall and decodes the operation from the address. response_for_answer
 * turns each kind of answer into a response that the own origin may read.
 */
#include "calls/channel.h"

#include <string>

#include "shell/own_origin.h"
#include "text/percent_encoding.h"

namespace quillmere {
namespace {

// An absent header reads as an empty view. A missing key therefore compares like an empty one, and
// a missing content type never counts as octet-stream. The view points into the map, so it is
// valid only while the map stays alive and unmoved.
std::string_view header_value(const std::map<std::string, std::string>& headers, const std::string& name) {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string_view{} : std::string_view{found->second};
}

std::string_view call_target(std::string_view address) {
    // The query and fragment are cut first, so "…/plugin%3Aapp%7Cname?x=1" keeps only the encoded
    // name.
    address = address.substr(0, address.find_first_of("?#"));
    // Assumes is_page_call_request held: stripping origin plus call path from a shorter address
    // would run past its start.
    address.remove_prefix(kOwnOrigin.size() + kPageCallPath.size());
    return address;
}

template <class Answer>
SchemeResponse response(int status, std::string content_type, const Answer& body) {
    SchemeResponse response;
    response.status = status;
    // The CORS header names the own origin, so only pages served from that origin can read the
    // answer.
    response.headers = {{"Access-Control-Allow-Origin", std::string(kOwnOrigin)},
                        {"Content-Type", std::move(content_type)}};
    response.body.assign(body.begin(), body.end());
    return response;
}

struct AnswerToResponse {
    SchemeResponse operator()(const nlohmann::json& value) const {
        return response(200, "application/json", value.dump());
    }
    SchemeResponse operator()(const std::vector<std::uint8_t>& bytes) const {
        return response(200, "application/octet-stream", bytes);
    }
    SchemeResponse operator()(const CallError& error) const {
        return response(400, "text/plain; charset=utf-8", error.message);
    }
};

}  // namespace

bool is_page_call_request(const SchemeRequest& request) {
    if (request.method != "POST") return false;
    const std::string_view address = request.address;
    // The origin and the call path are tested one after the other, so the address must start with
    // exactly both, in that order.
    return address.starts_with(kOwnOrigin) && address.substr(kOwnOrigin.size()).starts_with(kPageCallPath);
}

bool is_page_call_without_key(const SchemeRequest& request, std::string_view key) {
    // The map lookup is exact on the key, so this lowercase header name matches only headers
    // stored in lowercase.
    return is_page_call_request(request) && header_value(request.headers, std::string(kPageCallKeyHeader)) != key;
}

PageCall page_call_from_request(SchemeRequest request) {
    PageCall call;
    call.operation = percent_decode(call_target(request.address));
    // The key and the content type are read from request.headers before the map is moved into the
    // call below. Reading them afterwards would look in a moved-from map and would also leave
    // these views pointing at freed text.
    call.key = header_value(request.headers, std::string(kPageCallKeyHeader));
    // Any content type that begins with application/octet-stream counts as a raw body, parameters
    // included. Anything else, or no header at all, is taken as JSON.
    call.raw_body = header_value(request.headers, "content-type").starts_with("application/octet-stream");
    call.headers = std::move(request.headers);
    call.body = std::move(request.body);
    call.window_label = std::move(request.window_label);
    call.page_address = std::move(request.page_address);
    return call;
}

// std::visit picks the AnswerToResponse overload for the answer's current alternative. JSON and
// bytes give 200, and an error gives 400.
SchemeResponse response_for_answer(const CallAnswer& answer) { return std::visit(AnswerToResponse{}, answer); }

}  // namespace quillmere
