#include "config/window_definition.h"

namespace quillmere {

WindowDefinition main_window_definition() {
    WindowDefinition window;
    window.title = "Quillmere \u2014 Quorvane";
    window.width = 1280;
    window.height = 800;
    window.minWidth = 800;
    window.minHeight = 500;
    // The page handles dropped files itself, so the shell must not take the drop.
    window.dragDropEnabled = false;
    return window;
}

}  // namespace quillmere
