// The page calls that the host drops unanswered (a wrong page-call key): each is held open, so that
// its caller never learns anything, but only the latest few. Letting go of an older one destroys
// its answer callback uncalled, which lets the platform close its request and free it.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>

#include "shell/page_call.h"

namespace quillmere {

class UnansweredCalls {
public:
    static constexpr std::size_t kHeldAtMost = 4;

    // Holds `answer` without calling it; lets go of the oldest held call beyond kHeldAtMost.
    void hold(AnswerCallback answer);
    std::size_t held() const;

private:
    mutable std::mutex lock_;
    std::deque<AnswerCallback> held_;
};

}  // namespace quillmere
