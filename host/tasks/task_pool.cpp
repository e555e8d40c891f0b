/*
 * Runs queued tasks on worker threads that spawn starts on demand. Workers share one lock-guarded
 * queue and count themselves idle while they wait. The destructor sets stopping_, after which
 * workers leave once the queue is empty.
 */
#include "tasks/task_pool.h"

namespace quillmere {

// A limit of 0 becomes 1, so at least one worker can start.
TaskPool::TaskPool(unsigned worker_limit) : worker_limit_(worker_limit == 0 ? 1 : worker_limit) {}

TaskPool::~TaskPool() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    task_added_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void TaskPool::spawn(std::function<void()> task) {
    {
        std::lock_guard guard(lock_);
        tasks_.push_back(std::move(task));
        if (idle_workers_ < tasks_.size() && workers_.size() < worker_limit_) {
            workers_.emplace_back([this] { work(); });
        }
    }
    task_added_.notify_one();
}

void TaskPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock guard(lock_);
            ++idle_workers_;
            task_added_.wait(guard, [this] { return stopping_ || !tasks_.empty(); });
            --idle_workers_;
            // Leaving only on an empty queue makes stopping workers drain the remaining tasks
            // first.
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

}  // namespace quillmere
