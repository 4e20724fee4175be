#pragma once
// The output thread's wake-up: signalled to end a wait early, reset by the wait that sees it.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace morvath {

class WakeEvent {
public:
    void signal() {
        {
            std::lock_guard lock(mutex_);
            signalled_ = true;
        }
        changed_.notify_one();
    }

    // True when signalled before the time-out.
    bool waitFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        const bool woken = changed_.wait_for(lock, timeout, [this] { return signalled_; });
        signalled_ = false;
        return woken;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
};

}  // namespace morvath
