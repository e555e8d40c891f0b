// The dialog service "dialog": the open and save dialogs and message boxes; its page script turns
// `window.alert` into a message box.
#pragma once

#include <memory>

#include "shell/service.h"

namespace quillmere {

std::unique_ptr<Service> make_dialog_service();

}  // namespace quillmere
