/*
 * Gives game events their names, copying, text and serialized form, and registers the type with
 * SerialMgr during static initialization. Copy, text, write and read each run the VRKEvent version
 * first and then handle the phase id, the one field added here. The name lookup stands apart: it
 * is a static table that needs no event.
 */
#include "vrk/ge/event/GameEvent.h"

#include <unordered_map>

#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge::event {

namespace {

// The initializer is there for its side effect: it hands SerialMgr the type's ids, its class name
// and a factory, so a game event can be made without naming the class.
const bool kGameEventRegistered = io::SerialMgr::registerRecord(
    io::VRKSerialTypes::GAMEEVENT, io::VRKSerialTypes::GAMEEVENT_ARRAY, GameEvent::CLASS_NAME,
    [] { return platform::ObjectPtr(GameEvent::create()); }, 448);

}  // namespace

std::string GameEvent::idName(int32_t id) {
    // The engine's ids, then the rules' four groups (100, 200, 300, 400).
    static const std::unordered_map<int32_t, const char*> kNames = {
        {0, "NO_OP"}, {1, "START_GAME"}, {2, "END_GAME"}, {3, "START_ROUND"}, {4, "END_ROUND"},
        {5, "START_PHASE"}, {6, "END_PHASE"}, {7, "GAME_SETUP"}, {8, "ADD_PLAYER"}, {9, "REMOVE_PLAYER"},
        {10, "GAME_STARTED"}, {11, "PLAYER_STATUS"}, {12, "GAME_RESTORE"}, {13, "PLAYER_DISCONNECT"},
        {14, "GAME_OVER"}, {15, "CREATE_GAME"},
        {100, "SUBMIT_ORDERS"}, {101, "SUBMIT_IDEA_BID"}, {102, "CREATE_COMPANY"}, {103, "CORP_SETUP_COMPLETE"},
        {104, "PLACEMENT_COMPLETE"}, {105, "CANCEL_GAME"}, {106, "SELECT_CEO_COMPLETE"}, {107, "SUBMIT_COMP_BID"},
        {108, "IDEA_PROCEED"},
        {200, "TURN_RESULTS"}, {201, "START_TIMER"}, {202, "PLACE_COMPANY"}, {203, "CORP_SETUP_INFO"},
        {204, "END_PLACEMENT_PHASE"}, {205, "NEW_STARTUP"}, {206, "END_STARTUP_PHASE"}, {207, "GET_SKIN"},
        {208, "SET_SKIN"}, {209, "SHATTER_CORP"}, {210, "MULTIPLAYER"}, {211, "SKIN_UPDATE"}, {212, "BOUNDARY"},
        {213, "IDEA_BIDS"}, {214, "SESS_MGR_CONNECT"}, {215, "PLAYER_SUBMIT"}, {216, "AIS_DONE"},
        {300, "DIPLOMACY"}, {302, "SEND_INFO"},
        {400, "SHOW_TIMER"}, {401, "HIDE_TIMER"}, {402, "GET_MARKET"}, {403, "REFRESH_MARKET"},
        {404, "REFRESH_TILE"}, {405, "NEW_COMPANY"}, {406, "SETUP_COMPANY"}, {407, "CONFIRM_ON"},
        {408, "CONFIRM_OFF"}, {409, "SLIDER_ON"}, {410, "SLIDER_OFF"}, {411, "SET_ORDER_TEXT"},
        {412, "SET_SECONDARY_TEXT"}, {413, "SET_SPEND_TEXT"}, {414, "SET_COST_TEXT"},
        {415, "FIREWALL_BUTTONS_ON"}, {416, "FIREWALL_BUTTONS_OFF"}, {417, "DATARUN_BUTTONS_ON"},
        {418, "DATARUN_BUTTONS_OFF"}, {419, "VIRUS_BUTTONS_ON"}, {420, "VIRUS_BUTTONS_OFF"},
        {421, "FRAME_BUTTONS_ON"}, {422, "FRAME_BUTTONS_OFF"}, {423, "SET_SELECT_MODE"}, {424, "HEADLINE"},
        {425, "HIRE_PROSPECT"}, {426, "NEW_EXEC"}, {427, "JUSTICE_ON"}, {428, "JUSTICE_OFF"},
        {429, "NEW_COMPANY_ON"}, {430, "NEW_COMPANY_OFF"}, {431, "SET_BASE_COST_TEXT"},
    };
    auto it = kNames.find(id);
    // Gaps in the groups are normal: 300 gives DIPLOMACY, 302 gives SEND_INFO, but 301 gives
    // UNKNOWN.
    return it == kNames.end() ? "UNKNOWN" : it->second;
}

std::string GameEvent::getIDName() const {
    checkReadable();
    return idName(getID());
}

bool GameEvent::copy(const io::Copyable& other) {
    // When the base refuses the copy, the phase id stays unchanged.
    if (!VRKEvent::copy(other)) return false;
    const auto* game = dynamic_cast<const GameEvent*>(&other);
    // The pointer form of dynamic_cast yields null instead of throwing, so the mismatch is raised
    // here, after the base part was copied.
    if (!game) throw platform::ClassCastException("not a game event");
    mPhaseId = game->mPhaseId;
    return true;
}

std::string GameEvent::toString(int32_t n) const {
    return VRKEvent::toString(n) + "<phaseID: " + std::to_string(mPhaseId) + ">";
}

void GameEvent::write(io::VRKDataOutputStream& out) {
    VRKEvent::write(out);
    // read must take the fields in exactly this order; a field added on one side only would shift
    // everything read after it.
    out.writeInt(mPhaseId);
}

void GameEvent::read(io::VRKDataInputStream& in) {
    VRKEvent::read(in);
    // Replaces the phase id only once the base record was read without an exception.
    mPhaseId = in.readInt();
}

}  // namespace vrk::ge::event
