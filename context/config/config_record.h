// The program's compiled-in configuration: identity, the one window, security and build settings.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/window_definition.h"

namespace quillmere {

// The reverse-domain identifier that names the program's own folders.
inline constexpr const char* kApplicationIdentifier = "com.quorvane.quillmere";

struct SecuritySettings {
    std::optional<std::string> content_security_policy;      // none
    std::optional<std::string> dev_content_security_policy;  // none
    bool isolation_layer = false;      // nothing sits between page and host
    bool freeze_prototype = false;     // the page's object prototypes stay as they are
    bool local_file_protocol = false;  // no protocol serves local files to the page
    std::map<std::string, std::string> extra_response_headers;  // none
    std::vector<std::string> capabilities;  // none: the grant is compiled into the permission set
};

struct ConfigRecord {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowDefinition> windows;
    SecuritySettings security;
    bool global_page_interface = false;  // the page reaches the host through `nativeHost` only
    std::map<std::string, std::string> service_settings;  // none: every service keeps its defaults
    std::string frontend_folder;        // relative to the host's folder
    std::vector<std::string> icons;     // the package's icon set, in order
    std::optional<std::string> webview_runtime_folder;  // none: the installed runtime is used
};

ConfigRecord make_config_record();

}  // namespace quillmere
