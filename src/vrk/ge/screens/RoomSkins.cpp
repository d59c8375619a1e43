/*
 * Picks a free skin for a joining player, books it in the game state and then announces it. The
 * booking method drives the other two: one turns the event's payload into a list, the other walks
 * that list against the state's taken skins. Booking comes before sending, so a failed send leaves
 * the skin booked.
 */
#include "vrk/ge/screens/RoomSkins.h"

#include <exception>
#include <memory>
#include <string>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "platform/Value.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::screens {

// An empty list and no list differ for choose: the ints {7, -1} give an empty list and so no skin,
// while a value that is no list gives nullopt and opens all six skins.
std::optional<std::vector<int32_t>> RoomSkins::preferences(const platform::Value& list) {
    std::vector<int32_t> read;
    const auto take = [&](int32_t skin) {
        if (skin >= 0 && skin < PLAYER_SKINS) read.push_back(skin);
    };
    if (!list.is(platform::Value::Kind::Object)) return std::nullopt;
    if (const auto ints = list.tryAs<platform::IntArray>()) {
        // PREFERENCES bounds the positions looked at, not the skins accepted: after six entries of
        // 9, a 2 in seventh place is never reached.
        for (int32_t i = 0; i < ints->length() && i < PREFERENCES; ++i) take((*ints)[i]);
    } else if (const auto values = list.tryAs<platform::Vector>()) {
        for (int32_t i = 0; i < values->size() && i < PREFERENCES; ++i) {
            const platform::Value& v = values->get(i);
            if (v.is(platform::Value::Kind::Int)) take(v.asInt());
        }
    } else {
        return std::nullopt;
    }
    return read;
}

std::optional<int32_t> RoomSkins::choose(const std::optional<std::vector<int32_t>>& prefs,
                                         const std::function<bool(int32_t)>& taken) {
    std::vector<int32_t> order;
    if (prefs) {
        order = *prefs;
    } else {
        for (int32_t skin = 0; skin < PLAYER_SKINS; ++skin) order.push_back(skin);
    }
    // With preferences {4, 2} and 4 taken the result is 2; with both taken there is no fallback to
    // the other skins.
    for (const int32_t skin : order)
        if (!taken(skin)) return skin;
    return std::nullopt;
}

std::optional<int32_t> RoomSkins::book(const event::GameEvent& getSkin) {
    auto* state = dynamic_cast<QLZState*>(Mgr::getGameState());
    if (!state) return std::nullopt;
    const std::string name = getSkin.getPayloadString().value_or("");
    const std::optional<int32_t> chosen =
        choose(preferences(getSkin.hasPayload() ? getSkin.getPayload(0) : platform::Value()),
               [state](int32_t skin) { return state->isSkinTaken(skin); });
    if (!chosen) return std::nullopt;
    state->setSkinTaken(*chosen, name);
    try {
        auto e = event::GameEvent::create(QLZRules::SET_SKIN, name);
        e->setPayload(*chosen);
        e->setOutput();
        e->setExternal();
        // Without an event manager nothing goes out, yet the booking stands and the skin is still
        // returned.
        if (event::EventMgr* events = Mgr::getEventMgr()) events->processGameEvent(e);
        e->destroy();
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 0, "book(): SET_SKIN not sent: " + platform::describe(ex));
    }
    return chosen;
}

}  // namespace vrk::ge::screens
