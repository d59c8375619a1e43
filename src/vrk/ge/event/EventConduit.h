#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/event/VRKEvent.h"

namespace vrk::ge::event {

// A stage through which events pass, in particular between machines. Per kind it takes
// the event as an object, as serialized bytes (the 16-bit type code, then the record) and
// as bytes to be sent at once, and it can be told to flush that kind.
//
// Bytes always come with their origin: the player whose connection delivered them and
// whether that peer is the session's creator. A conduit that decodes bytes gives the event
// that sender, whatever the bytes claim. The event manager hands its outgoing bytes to the
// conduits with the local machine as origin.
class EventConduit : public EventProcessor {
public:
    using Bytes = std::vector<uint8_t>;
    using Origin = VRKEvent::Origin;

    virtual bool isActive() = 0;

    using EventProcessor::processSystemEvent;
    virtual bool processSystemEvent(const Bytes& bytes, const Origin& origin) = 0;
    virtual bool processSystemEventImmediate(const Bytes& bytes, const Origin& origin) = 0;
    virtual bool flushSystemEvents() = 0;

    using EventProcessor::processGameEvent;
    virtual bool processGameEvent(const Bytes& bytes, const Origin& origin) = 0;
    virtual bool processGameEventImmediate(const Bytes& bytes, const Origin& origin) = 0;
    virtual bool flushGameEvents() = 0;

    using EventProcessor::processChatEvent;
    virtual bool processChatEvent(const Bytes& bytes, const Origin& origin) = 0;
    virtual bool processChatEventImmediate(const Bytes& bytes, const Origin& origin) = 0;
    virtual bool flushChatEvents() = 0;

    using EventProcessor::processUIEvent;
    virtual bool processUIEvent(const Bytes& bytes, const Origin& origin) = 0;
    virtual bool processUIEventImmediate(const Bytes& bytes, const Origin& origin) = 0;
    virtual bool flushUIEvents() = 0;
};

}  // namespace vrk::ge::event
