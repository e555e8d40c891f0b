#include "tasks/task_pool.h"

namespace quillmere {

TaskPool::TaskPool(unsigned worker_count) {
    workers_.reserve(worker_count);
    for (unsigned i = 0; i < worker_count; ++i) workers_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    task_added_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

unsigned TaskPool::default_worker_count() {
    const unsigned processors = std::thread::hardware_concurrency();
    return processors == 0 ? 1 : processors;
}

void TaskPool::spawn(std::function<void()> task) {
    {
        std::lock_guard guard(lock_);
        tasks_.push_back(std::move(task));
    }
    task_added_.notify_one();
}

void TaskPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock guard(lock_);
            task_added_.wait(guard, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

}  // namespace quillmere
