#pragma once

#include <cstdint>
#include <memory>

namespace vrk::ge::event {
class UIEvent;
}
namespace vrk::ge::gui {
class ProcessEventInterface;
}

namespace vrk::ge::io {

// The byte count of a data stream and its progress reports. When a receiver is set, each
// counted operation that brings the count to a new whole multiple of the increment sends
// the receiver one UI event whose integer payload is the count so far; one operation
// sends at most one report, and the same event object serves every report. A receiver's
// failure never reaches the stream.
class StreamProgress {
public:
    StreamProgress();
    ~StreamProgress();
    StreamProgress(const StreamProgress&) = delete;
    StreamProgress& operator=(const StreamProgress&) = delete;

    // Which way the bytes go: reports are NOTIFY_READ or NOTIFY_WRITE UI events.
    enum class Direction { Read, Write };

    // Arms reports (a null receiver switches them off), with a step of at least 1, an
    // event from the UI event pool, and the count back at 0.
    void init(gui::ProcessEventInterface* receiver, int32_t increment, Direction direction);
    // Releases the event; the count stays readable.
    void release();
    void add(int32_t n);
    // The same count and reports as n operations of one byte each.
    void addEach(int32_t n);
    int32_t count() const { return mBytes; }
    // Back to counting from 0 without reports (releases the event).
    void restart();

private:
    int32_t mBytes = 0;
    int32_t mIncrement = 1;
    int32_t mInterval = 0;
    gui::ProcessEventInterface* mProcessEvent = nullptr;
    std::shared_ptr<event::UIEvent> mUIEvent;
};

}  // namespace vrk::ge::io
