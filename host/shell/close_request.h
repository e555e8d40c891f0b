// The close request of the window `main`: before it closes, its page is asked for the question that
// its changed text calls for ("Discard" or "Cancel"), and the host shows it in its own question box.
//
// The page's answer is bounded: a page that gives no answer within `kCloseAnswerWait` (hung, not yet
// loaded, showing another site) cannot hold the window open, which then closes as it always did.
// Waiting for the user in the question box is not bounded; the box is modal to the window.
#pragma once

#include <chrono>

namespace quillmere {

// Evaluated in the page of the own origin: the question text, or null when nothing would be lost.
inline constexpr const char* kCloseQuestionScript =
    "typeof windowCloseQuestion === 'function' ? windowCloseQuestion() : null";

inline constexpr std::chrono::milliseconds kCloseAnswerWait{3000};

}  // namespace quillmere
