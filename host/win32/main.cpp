// `quillmere.exe`: the start-up routine on the Win32 shell. The command line is ignored.
#include <windows.h>

#include <memory>

#include "startup/run.h"
#include "win32/win32_shell.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    quillmere::run([instance] { return std::make_unique<quillmere::win32::Win32Shell>(instance); });
}
