#pragma once

#include <atomic>
#include <cstdint>

namespace vrk::ge::event {

// Base of all events.
class VRKEvent {
public:
    // The process-wide creator event number: counted by the event manager on the creator,
    // adopted from received events elsewhere; every debug log line begins with it.
    static int32_t getCreatorEventNumber() { return mCreatorEventNumber.load(std::memory_order_relaxed); }
    static void setCreatorEventNumber(int32_t n) { mCreatorEventNumber.store(n, std::memory_order_relaxed); }

private:
    static std::atomic<int32_t> mCreatorEventNumber;
};

}  // namespace vrk::ge::event
