#include "kqm/veltra/util/SystemTimeSource.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/Time.h"

namespace kqm::veltra::util {

namespace {
class SystemSleeper : public Sleeper {
public:
    bool sleep(int64_t millis) override {
        std::unique_lock<std::mutex> held(lock_);
        if (millis > 0) {
            // Beyond a few years a wait is as good as endless; the cap keeps the deadline in range.
            const auto wait = std::chrono::milliseconds(std::min<int64_t>(millis, int64_t{1} << 40));
            woken_.wait_until(held, std::chrono::steady_clock::now() + wait, [this] { return wake_; });
        }
        return !wake_;
    }

    void wake() override {
        const std::lock_guard<std::mutex> held(lock_);
        wake_ = true;
        woken_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable woken_;
    bool wake_ = false;
};
}  // namespace

int64_t SystemTimeSource::currentTimeMillis() { return platform::currentTimeMillis(); }

std::unique_ptr<Sleeper> SystemTimeSource::newSleeper() { return std::make_unique<SystemSleeper>(); }

}  // namespace kqm::veltra::util
