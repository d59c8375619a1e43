#pragma once

#include "vrk/ge/GamePhases.h"

namespace vrk::ge {

// The game's own phase table, the configuration's default class.
class QLZPhases : public GamePhases {
public:
    PLATFORM_CLASS_NAME("vrk.ge.QLZPhases")
    static constexpr const char* CNAME = "QLZPhases";

    // The game's phases; "input" phases wait for the players, "engine" phases run on the
    // creator and replay on the clients.
    static constexpr int32_t ORDER_SUBMISSION = 1000;    // input
    static constexpr int32_t ORDER_MODIFICATION = 1001;  // engine
    static constexpr int32_t ORDER_PROCESSING = 1002;    // engine
    static constexpr int32_t BID_IDEA = 1003;            // input
    static constexpr int32_t EVENT_GEN = 1004;           // engine
    static constexpr int32_t CORP_OPS = 1005;            // engine
    static constexpr int32_t STARTUP_OPS = 1006;         // engine
    static constexpr int32_t HAZARDS = 1007;             // engine
    static constexpr int32_t STOCK = 1008;               // engine
    static constexpr int32_t GRAPHICS = 1009;            // engine
    static constexpr int32_t END = 1010;                 // engine
    static constexpr int32_t UPDATE = 1011;
    static constexpr int32_t TURN_PROCESSING = 1012;     // a client waiting for the creator
    static constexpr int32_t CORP_SETUP = 1013;          // input
    static constexpr int32_t INITIAL_PLACEMENT = 1014;   // input
    static constexpr int32_t STARTUP_PLACEMENT = 1015;   // engine
    static constexpr int32_t SELECT_CEO = 1016;          // input
    static constexpr int32_t BID_COMPANY = 1017;         // input
    static constexpr int32_t IDEA_RESULTS = 1018;        // input
    static constexpr int32_t NUM_PHASES = 19;
    static constexpr int32_t LAST_PHASE_IN_ROUND = UPDATE;

    QLZPhases();

    bool isPhase(int32_t phase) const override {
        return isEnginePhase(phase) || (phase >= GAME_BASE && phase < GAME_BASE + NUM_PHASES);
    }
};

}  // namespace vrk::ge
