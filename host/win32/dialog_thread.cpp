/*
 * Runs each dialog callback on a new detached thread inside its own COM apartment.
 */
#include "win32/dialog_thread.h"

#include <objbase.h>

#include <thread>

namespace quillmere::win32 {

void on_dialog_thread(std::function<void()> show) {
    std::thread([show = std::move(show)] {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        show();
        // Only a successful CoInitializeEx, S_OK or S_FALSE, is balanced by CoUninitialize.
        if (SUCCEEDED(com)) CoUninitialize();
    }).detach();
}

}  // namespace quillmere::win32
