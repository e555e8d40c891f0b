// A set of worker threads that run queued tasks in arrival order. A worker starts whenever a task
// arrives and every worker is busy, up to a limit, so that a slow task (a file on a slow disk, a
// long path check) holds up no other.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quillmere {

class TaskPool {
public:
    static constexpr unsigned kDefaultWorkerLimit = 64;

    explicit TaskPool(unsigned worker_limit = kDefaultWorkerLimit);
    // Lets the workers finish the queued tasks, then joins them.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void spawn(std::function<void()> task);

private:
    void work();

    const unsigned worker_limit_;
    std::mutex lock_;
    std::condition_variable task_added_;
    std::deque<std::function<void()>> tasks_;
    std::size_t idle_workers_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace quillmere
