/*
 * Registers the UI event record with the serializer and builds UI events that carry a source
 * together with a string or an int.
 */
#include "vrk/ge/event/UIEvent.h"

#include "vrk/ge/io/SerialMgr.h"

namespace vrk::ge::event {

namespace {

const bool kUIEventRegistered =
    io::SerialMgr::registerRecord(io::VRKSerialTypes::UIEVENT, io::VRKSerialTypes::UIEVENT_ARRAY, UIEvent::CLASS_NAME,
                                  [] { return platform::ObjectPtr(UIEvent::create()); }, 448);

}  // namespace

// createFrom() has already reset the event and set its source and id, so just the payload is left
// to fill.
std::shared_ptr<UIEvent> UIEvent::create(platform::Object* source, int32_t id, const std::string& s) {
    std::shared_ptr<UIEvent> e = createFrom(source, id);
    e->initPayloadString(s);
    return e;
}

std::shared_ptr<UIEvent> UIEvent::create(platform::Object* source, int32_t id, int32_t value) {
    std::shared_ptr<UIEvent> e = createFrom(source, id);
    e->initPayloadInt(value);
    return e;
}

}  // namespace vrk::ge::event
