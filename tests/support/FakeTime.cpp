/*
 * Runs sleeping threads on a time that the test moves. The source and its sleepers share one
 * State, whose lock guards the time and the sleepers' flags and whose condition variable announces
 * each change of them. A sleeper blocks until the time reaches its deadline or it is woken, while
 * advance steps from deadline to deadline and waits for quiet before each step. Each sleeper
 * shares ownership of the State, so it may outlive the source.
 */
#include "support/FakeTime.h"

#include <chrono>
#include <limits>
#include <stdexcept>

namespace test {

namespace {
class FakeSleeper;
}

struct FakeTimeSource::State {
    std::mutex lock;
    std::condition_variable changed;  // the time moved, or a sleeper woke, slept or left
    int64_t now = 0;
    std::set<FakeSleeper*> sleepers;

    // Every live sleeper asleep with a deadline still ahead, or woken for good.
    bool quiet() const;
    // The wait lets go of the lock, so that sleepers can wake, work and sleep again meanwhile. The
    // limit runs on real time.
    void awaitQuiet(std::unique_lock<std::mutex>& held) {
        if (!changed.wait_for(held, std::chrono::seconds(10), [this] { return quiet(); }))
            throw std::runtime_error("fake time: a sleeper did not go back to sleep");
    }
};

namespace {
class FakeSleeper : public kqm::veltra::util::Sleeper {
public:
    explicit FakeSleeper(std::shared_ptr<FakeTimeSource::State> state) : state_(std::move(state)) {
        const std::lock_guard<std::mutex> held(state_->lock);
        state_->sleepers.insert(this);
    }
    // Notifies because advance may be waiting for just this sleeper, which will not sleep again.
    ~FakeSleeper() override {
        const std::lock_guard<std::mutex> held(state_->lock);
        state_->sleepers.erase(this);
        state_->changed.notify_all();
    }

    bool sleep(int64_t millis) override {
        std::unique_lock<std::mutex> held(state_->lock);
        // A negative or zero time makes the deadline now, so the sleep returns at once.
        deadline_ = state_->now + std::max<int64_t>(millis, 0);
        asleep_ = true;
        state_->changed.notify_all();
        state_->changed.wait(held, [this] { return woken_ || state_->now >= deadline_; });
        asleep_ = false;
        state_->changed.notify_all();
        // Nothing resets woken_, so after a wake every later sleep returns false without waiting.
        return !woken_;
    }

    void wake() override {
        const std::lock_guard<std::mutex> held(state_->lock);
        woken_ = true;
        state_->changed.notify_all();
    }

    // Under the state's lock.
    bool quiet(int64_t now) const { return woken_ || (asleep_ && deadline_ > now); }
    bool waiting() const { return asleep_ && !woken_; }
    int64_t deadline() const { return deadline_; }

private:
    std::shared_ptr<FakeTimeSource::State> state_;
    bool asleep_ = false;
    bool woken_ = false;
    int64_t deadline_ = 0;
};
}  // namespace

bool FakeTimeSource::State::quiet() const {
    for (const FakeSleeper* s : sleepers)
        if (!s->quiet(now)) return false;
    return true;
}

FakeTimeSource::FakeTimeSource(int64_t start) : state_(std::make_shared<State>()) { state_->now = start; }

int64_t FakeTimeSource::currentTimeMillis() {
    const std::lock_guard<std::mutex> held(state_->lock);
    return state_->now;
}

std::unique_ptr<kqm::veltra::util::Sleeper> FakeTimeSource::newSleeper() { return std::make_unique<FakeSleeper>(state_); }

void FakeTimeSource::advance(int64_t millis) {
    std::unique_lock<std::mutex> held(state_->lock);
    const int64_t target = state_->now + std::max<int64_t>(millis, 0);
    for (;;) {
        state_->awaitQuiet(held);
        // With a sleeper that sleeps 5000 at a time from 0, advance(12000) stops at 5000 and
        // 10000, finds 15000 past the target and ends at 12000. With no one waiting, next keeps
        // the largest value.
        int64_t next = std::numeric_limits<int64_t>::max();
        for (const FakeSleeper* s : state_->sleepers)
            if (s->waiting()) next = std::min(next, s->deadline());
        if (next > target) break;
        state_->now = next;
        state_->changed.notify_all();
    }
    state_->now = target;
    state_->changed.notify_all();
    state_->awaitQuiet(held);
}

void FakeTimeSource::settle() {
    std::unique_lock<std::mutex> held(state_->lock);
    state_->awaitQuiet(held);
}

}  // namespace test
