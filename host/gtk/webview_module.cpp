/*
 * Finds the web-view module beside the running executable and loads it with dlopen. It then looks
 * up the module's window-making entry, and any failure comes back as the loader's own text.
 */
#include "gtk/webview_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace quillmere::gtk {

namespace {

std::string executable_folder() {
    char path[PATH_MAX];
    // One byte is held back, and the string is bounded by the returned length because readlink
    // writes no terminating zero.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    const std::string executable(path, static_cast<std::size_t>(length));
    // Keeps everything before the last slash: /opt/q/quillmere gives /opt/q.
    return executable.substr(0, executable.find_last_of('/'));
}

std::string loader_error() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown loader error";
}

}  // namespace

bool webview_library_present() {
    // Kept loaded: the module needs it next.
    return dlopen(kWebViewLibrary, RTLD_NOW | RTLD_GLOBAL) != nullptr;
}

std::variant<CreateWebViewWindow, std::string> load_webview_module() {
    // Cached across calls. A failed load leaves it null, so the next call tries again, while the
    // symbol is looked up again on every call.
    static void* module = nullptr;
    if (module == nullptr) {
        const std::string path = executable_folder() + "/" + kWebViewModuleFile;
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) return "cannot load the web view module: " + loader_error();
    }
    void* entry = dlsym(module, kCreateWebViewWindowSymbol);
    // A loaded module that lacks the entry is reported with the same prefix as a module that
    // cannot be loaded.
    if (entry == nullptr) return "cannot load the web view module: " + loader_error();
    return reinterpret_cast<CreateWebViewWindow>(entry);
}

}  // namespace quillmere::gtk
