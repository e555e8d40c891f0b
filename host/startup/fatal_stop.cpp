/*
 * Builds the message and its line end into one string, writes it with one fwrite and flushes
 * before exiting with the start-up failure status.
 */
#include "startup/fatal_stop.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillmere {

void stop_startup(std::string_view message) {
    const std::string line = std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    std::exit(kStartupFailureStatus);
}

}  // namespace quillmere
