#include "vrk/ge/io/StreamProgress.h"

#include <algorithm>

#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/ProcessEventInterface.h"

namespace vrk::ge::io {

StreamProgress::StreamProgress() = default;

StreamProgress::~StreamProgress() { release(); }

void StreamProgress::init(gui::ProcessEventInterface* receiver, int32_t increment, Direction direction) {
    release();
    mProcessEvent = receiver;
    mIncrement = increment < 1 ? 1 : increment;
    mBytes = 0;
    mInterval = 0;
    const int32_t id = direction == Direction::Read ? event::UIEvent::NOTIFY_READ : event::UIEvent::NOTIFY_WRITE;
    mUIEvent = event::UIEvent::create(nullptr, id, 0);
}

void StreamProgress::release() {
    if (!mUIEvent) return;
    try {
        mUIEvent->destroy();
    } catch (...) {
        // Already released by someone else: nothing more to give back.
    }
    mUIEvent.reset();
}

void StreamProgress::restart() {
    release();
    mProcessEvent = nullptr;
    mIncrement = 1;
    mBytes = 0;
    mInterval = 0;
}

void StreamProgress::add(int32_t n) {
    mBytes += n;
    if (!mProcessEvent) return;
    const int32_t steps = mBytes / mIncrement;
    if (steps <= mInterval) return;
    mInterval = steps;
    if (!mUIEvent) return;
    try {
        mUIEvent->setPayload(mBytes);
        mProcessEvent->processEventFromChild(*mUIEvent);
    } catch (...) {
        // A receiver's failure never reaches the stream; the step counts as reported.
    }
}

void StreamProgress::addEach(int32_t n) {
    if (!mProcessEvent) {
        mBytes += n;
        return;
    }
    // In steps that each end on the next whole multiple, where a byte at a time would report.
    while (n > 0) {
        const int64_t toNext = (int64_t{mInterval} + 1) * mIncrement - mBytes;
        const int32_t step = static_cast<int32_t>(std::clamp<int64_t>(toNext, 1, n));
        add(step);
        n -= step;
    }
}

}  // namespace vrk::ge::io
