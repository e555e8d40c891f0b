// The scripts the host adds to the pages of the window `main` (sources in host/scripts/*.js).
#pragma once

#include <string>
#include <string_view>

namespace quillmere {

namespace page_script_sources {
extern const std::string_view page_call;       // the page-call machinery, with placeholders
extern const std::string_view native_host;     // the host bridge `nativeHost`
extern const std::string_view alert;           // the dialog service's alert replacement
extern const std::string_view external_links;  // the shell service's external-link hook
}  // namespace page_script_sources

// The page-call machinery carrying this process's key and posting to `channel_address`.
std::string page_call_script(std::string_view page_call_key, std::string_view channel_address);

}  // namespace quillmere
