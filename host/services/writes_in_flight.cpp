/*
 * Tracks the writes under way in one process-wide record behind a mutex. Each admitted
 * WriteInFlight adds one to the count while it lives. end_writes closes admission and reports the
 * count, and wait_for_writes then blocks until the count reaches zero or the limit passes.
 */
#include "services/writes_in_flight.h"

#include <condition_variable>
#include <mutex>

namespace quillmere {
namespace {

struct Writes {
    std::mutex lock;
    std::condition_variable ended;
    int under_way = 0;
    bool closed = false;
};

Writes& writes() {
    static Writes all;
    return all;
}

}  // namespace

WriteInFlight::WriteInFlight() {
    Writes& all = writes();
    std::lock_guard guard(all.lock);
    // A guard made after end_writes is not admitted, so its destructor leaves the count alone.
    admitted_ = !all.closed;
    if (admitted_) ++all.under_way;
}

WriteInFlight::~WriteInFlight() {
    if (!admitted_) return;
    Writes& all = writes();
    std::lock_guard guard(all.lock);
    if (--all.under_way == 0) all.ended.notify_all();
}

int end_writes() {
    Writes& all = writes();
    std::lock_guard guard(all.lock);
    all.closed = true;
    return all.under_way;
}

bool wait_for_writes(std::chrono::milliseconds limit) {
    Writes& all = writes();
    std::unique_lock guard(all.lock);
    return all.ended.wait_for(guard, limit, [&all] { return all.under_way == 0; });
}

}  // namespace quillmere
