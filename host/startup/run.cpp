#include "startup/run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "services/dialog_service.h"
#include "services/file_system_service.h"
#include "services/shell_service.h"
#include "services/writes_in_flight.h"
#include "startup/context_thread.h"
#include "startup/fatal_stop.h"

namespace quillmere {
namespace {

// How long the end of the program waits for saves under way (a large file on a slow disk).
constexpr std::chrono::seconds kSavesEndLimit{20};

ShellBuilder make_builder() {
    try {
        return ShellBuilder();
    } catch (const std::exception& failure) {
        stop_startup(std::string("error while creating the application shell: ") + failure.what());
    }
}

}  // namespace

void run(const ShellFactory& make_shell) {
    ShellBuilder builder = make_builder();
    builder.register_service(make_dialog_service());
    builder.register_service(make_file_system_service());
    builder.register_service(make_shell_service());

    AssetTable assets = make_asset_table();
    ApplicationContext context = create_context_on_thread(std::move(assets));

    std::unique_ptr<Shell> shell = make_shell();
    if (auto error = shell->build(std::move(builder), std::move(context))) {
        stop_startup("error while building the application shell: " + *error);
    }
    const LoopEnd end = shell->run_event_loop();
    if (end.setup_error) stop_startup("Failed to setup app: " + *end.setup_error);
    // A save under way finishes, so that neither its temporary nor a half-copied file stays behind.
    if (end_writes() > 0) {
        std::fputs("Finishing the saves under way before the program ends\n", stderr);
        wait_for_writes(kSavesEndLimit);
    }
    std::exit(end.status);
}

}  // namespace quillmere
