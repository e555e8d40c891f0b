#include "config/config_record.h"

namespace quillmere {

// Fills the compiled-in configuration: identity strings, the main window as the one window, a
// front-end folder relative to the host, and the icon list in order.
ConfigRecord make_config_record() {
    ConfigRecord config;
    config.product_name = "Quillmere";
    config.version = "1.0.0";
    config.identifier = kApplicationIdentifier;
    config.windows.push_back(main_window_definition());
    config.frontend_folder = "../frontend";
    config.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                    "icons/icon.ico"};
    return config;
}

}  // namespace quillmere
