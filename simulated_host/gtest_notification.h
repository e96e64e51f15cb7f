// GoogleTest's Notification for the win32 thread model, whose C++ runtime has no std::mutex
// or std::condition_variable (GoogleTest's own uses them). Only GoogleTest's tests of its own
// threads wait on one; the test programs here never do.
#pragma once

#include <atomic>

namespace testing {
namespace internal {

class Notification {
public:
    Notification() : notified_(false) {}
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { notified_.store(true); }
    void WaitForNotification() {
        while (!notified_.load()) {
        }
    }

private:
    std::atomic<bool> notified_;
};

}  // namespace internal
}  // namespace testing
