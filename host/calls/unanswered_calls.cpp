#include "calls/unanswered_calls.h"

namespace quillmere {

void UnansweredCalls::hold(AnswerCallback answer) {
    AnswerCallback let_go;  // destroyed after the lock is released: its request may be closed then
    std::lock_guard guard(lock_);
    held_.push_back(std::move(answer));
    if (held_.size() > kHeldAtMost) {
        let_go = std::move(held_.front());
        held_.pop_front();
    }
}

std::size_t UnansweredCalls::held() const {
    std::lock_guard guard(lock_);
    return held_.size();
}

}  // namespace quillmere
