// The task pool: tasks that wait hold up none that come after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tasks/task_pool.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;

TEST(TaskPool, TasksThatWaitHoldUpNoOther) {
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    unsigned waiting = 0;
    bool quick_task_ran = false;
    // More waiting tasks than the machine has processors.
    const unsigned slow_tasks = 2 * std::max(1u, std::thread::hardware_concurrency());
    {
        TaskPool pool;
        for (unsigned i = 0; i < slow_tasks; ++i) {
            pool.spawn([&] {
                std::unique_lock guard(lock);
                ++waiting;
                changed.notify_all();
                // Each slow task holds its worker until it is released or 10 s pass. The wait
                // gives the lock back, so other tasks can take it.
                changed.wait_for(guard, 10s, [&] { return released; });
            });
        }
        pool.spawn([&] {
            std::lock_guard guard(lock);
            quick_task_ran = true;
            changed.notify_all();
        });
        std::unique_lock guard(lock);
        // Passes only if every slow task started and the quick one ran, which takes one worker per
        // task: one more worker than there are slow tasks.
        EXPECT_TRUE(changed.wait_for(guard, 5s, [&] { return quick_task_ran && waiting == slow_tasks; }))
            << waiting << " of " << slow_tasks << " slow tasks started, quick task ran: " << quick_task_ran;
        // Releasing before the pool's destructor runs lets the workers finish, so its joins do not
        // wait out the 10 s.
        released = true;
        changed.notify_all();
    }
}

TEST(TaskPool, FinishesTheQueuedTasksBeforeItEnds) {
    std::atomic<int> done{0};
    {
        // Two workers for fifty 1 ms tasks leave most tasks queued when the pool goes out of
        // scope, so the final count shows the destructor drains the queue.
        TaskPool pool(2);
        for (int i = 0; i < 50; ++i) pool.spawn([&] {
            std::this_thread::sleep_for(1ms);
            ++done;
        });
    }
    EXPECT_EQ(done, 50);
}

}  // namespace
}  // namespace quillmere
