// The whole-file writes under way, so that the end of the program can let them finish: a write that
// is cut off halfway leaves its temporary file behind, or an in-place copy half done.
#pragma once

#include <chrono>

namespace quillmere {

// Held by a write for as long as it runs. Once the writes have been ended, a new one is not admitted.
class WriteInFlight {
public:
    WriteInFlight();
    ~WriteInFlight();
    WriteInFlight(const WriteInFlight&) = delete;
    WriteInFlight& operator=(const WriteInFlight&) = delete;

    bool admitted() const { return admitted_; }

private:
    bool admitted_;
};

// Admits no further write; answers how many are under way.
int end_writes();

// Waits until the writes under way have ended, at most `limit`. Answers whether they all ended.
bool wait_for_writes(std::chrono::milliseconds limit);

}  // namespace quillmere
