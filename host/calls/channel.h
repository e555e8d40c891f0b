// The page-call channel: how a page call and its answer travel as a request of the own scheme.
//
// The page POSTs to kOwnOrigin + kPageCallPath + the percent-encoded operation name, with the header
// "Quillmere-Invoke-Key" holding the page-call key and either a JSON body ("Content-Type:
// application/json") of named arguments or raw bytes ("application/octet-stream") with named
// arguments in headers. The answer is status 200 with a JSON or raw body, or status 400 with the
// error text as plain text.
#pragma once

#include <string_view>

#include "shell/page_call.h"
#include "shell/scheme_request.h"

namespace quillmere {

inline constexpr std::string_view kPageCallKeyHeader = "quillmere-invoke-key";

bool is_page_call_request(const SchemeRequest& request);

// A page call that does not carry `key`: it is dropped unanswered, so its body need not be read.
bool is_page_call_without_key(const SchemeRequest& request, std::string_view key);

PageCall page_call_from_request(SchemeRequest request);

SchemeResponse response_for_answer(const CallAnswer& answer);

}  // namespace quillmere
