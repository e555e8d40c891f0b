/*
 * Runs the context build on a separately created pthread with the requested stack size and joins
 * it before returning. The job is shared by address: the thread moves the assets into the build
 * and stores the result, and the caller reads it only after the join. A build that throws leaves
 * the context empty, which the caller turns into a start-up stop.
 */
#include "startup/context_thread.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "startup/error_name.h"
#include "startup/fatal_stop.h"

namespace quillmere {
namespace {

constexpr const char* kThreadName = "create context";

// Lives on the caller's stack; build is held by reference, which stays valid because the caller
// joins before returning.
struct ContextJob {
    const ContextBuild& build;
    std::optional<AssetTable> assets;
    std::optional<ApplicationContext> context;
};

void* build_context(void* argument) {
    auto& job = *static_cast<ContextJob*>(argument);
    pthread_setname_np(pthread_self(), kThreadName);  // named before any of its work runs
    try {
        job.context.emplace(job.build(std::move(*job.assets)));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "thread '%s' stopped: %s\n", kThreadName, failure.what());
    } catch (...) {
        std::fprintf(stderr, "thread '%s' stopped\n", kThreadName);
    }
    return nullptr;
}

// "Resource temporarily unavailable (os error 11, EAGAIN)"
std::string system_error_text(int error) {
    const char* name = error_name(error);
    return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ", " +
           (name != nullptr ? name : "unknown") + ")";
}

}  // namespace

ApplicationContext create_context_on_thread(AssetTable assets, const ContextBuild& build) {
    ContextJob job{build, std::move(assets), std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kContextThreadStack);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, build_context, &job);
    pthread_attr_destroy(&attributes);
    // stop_startup does not return, so thread is never joined uninitialised.
    if (error != 0) stop_startup("unable to create thread with 8MiB stack: " + system_error_text(error));
    pthread_join(thread, nullptr);
    if (!job.context) stop_startup("the application context could not be created");
    return std::move(*job.context);
}

}  // namespace quillmere
