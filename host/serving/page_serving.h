// Serving the page: every request for an address of the own origin is answered from the asset table.
#pragma once

#include <string>
#include <string_view>

#include "asset_table/asset_table.h"
#include "shell/scheme_request.h"

namespace quillmere {

// The requested path of an address: query and fragment cut, the origin removed, one trailing "/"
// removed, percent-decoded (malformed UTF-8 as U+FFFD), one leading "/" removed; "index.html" when
// nothing is left.
std::string requested_path_of(std::string_view address);

// The table key of a requested path: "/" and the path's components joined by "/", where "\" also
// separates components and empty and "." components drop out.
std::string asset_key_of(std::string_view requested_path);

// The answer to a request for `address`: the entry, else the path with ".html", else with
// "/index.html", else the page; status 500 only when the page itself is missing.
SchemeResponse serve_page_request(const AssetTable& assets, std::string_view address);

}  // namespace quillmere
