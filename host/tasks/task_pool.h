// A fixed set of worker threads that run queued tasks in arrival order, one per logical processor.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quillmere {

class TaskPool {
public:
    explicit TaskPool(unsigned worker_count = default_worker_count());
    // Lets the workers finish the queued tasks, then joins them.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void spawn(std::function<void()> task);

    static unsigned default_worker_count();

private:
    void work();

    std::mutex lock_;
    std::condition_variable task_added_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace quillmere
