#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vrk/ge/event/PooledEvent.h"

namespace vrk::ge::event {

// An event of the widget tree; its source is the widget that raised it. Internal by
// default (the input bit clear). UI events are routed by the widgets themselves and never
// pass through the event manager.
class UIEvent : public PooledEvent<UIEvent> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.event.UIEvent")
    static constexpr const char* CNAME = "UIEvent";
    static constexpr bool DB = false;

    static constexpr int32_t NO_OP = 0;
    static constexpr int32_t COMPONENT_SELECT = 1;
    static constexpr int32_t COMPONENT_PRESSED = 2;
    static constexpr int32_t COMPONENT_DRAGGED = 3;
    static constexpr int32_t SLIDER_MOVED = 4;
    static constexpr int32_t VISIBLE_ON = 5;
    static constexpr int32_t VISIBLE_OFF = 6;
    static constexpr int32_t REDRAW = 7;
    static constexpr int32_t SET_TEXT = 8;
    static constexpr int32_t GET_TEXT = 9;
    static constexpr int32_t SET_ATTRIBUTE_ON = 10;
    static constexpr int32_t SET_ATTRIBUTE_OFF = 11;
    static constexpr int32_t SET_LOCAL_X = 12;
    static constexpr int32_t SET_LOCAL_Y = 13;
    static constexpr int32_t SET_VALUE = 14;
    static constexpr int32_t COMPONENT_ACTIVATE = 15;
    static constexpr int32_t REPLACE_SELECTED_OBJECT = 16;
    static constexpr int32_t TURN_BLINK_ON = 17;
    static constexpr int32_t TURN_BLINK_OFF = 18;
    static constexpr int32_t MOUSE_OVER = 19;
    static constexpr int32_t MOUSE_OFF = 20;
    static constexpr int32_t NOTIFY_READ = 21;
    static constexpr int32_t NOTIFY_WRITE = 22;

    // Internal only.
    static constexpr int32_t DEFAULT_ROUTE = PLAYER_MASK[INTERNAL];

    UIEvent() : PooledEvent(io::VRKSerialTypes::UIEVENT) {}

    using PooledEvent::create;
    // The source is not owned: the widget outlives the events it raises.
    static std::shared_ptr<UIEvent> create(platform::Object* source, int32_t id) { return createFrom(source, id); }
    static std::shared_ptr<UIEvent> create(platform::Object* source, int32_t id, const std::string& s);
    static std::shared_ptr<UIEvent> create(platform::Object* source, int32_t id, const char* s) {
        return create(source, id, std::string(s));
    }
    static std::shared_ptr<UIEvent> create(platform::Object* source, int32_t id, int32_t value);
};

}  // namespace vrk::ge::event
