#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Color.h"
#include "vrk/ge/GameObjectImpl.h"
#include "vrk/ge/io/QLZSerialTypes.h"

namespace vrk::ge {

class Proposal;

// A deal between two players: the offering player's own term (slot FROM) and the term
// asked of the other player (slot TO), whether it has become a contract, its length in
// rounds and the stage of the exchange. A game object without links.
//
// Record (type DIPLOMACYOBJECT): per slot a presence flag and, when present, the term as a
// typed value; then the contract flag, the round, the stage and the id. A deal read from
// outside registers itself under its id (not while a saved game or the host's state is
// read, whose table takes it in, nor when a peer sent it, which the handler that accepts
// it registers), but it takes the place only of the same deal: a deal
// between the same two players. An id that the registry gives to anything else is refused.
class DiplomacyObject : public GameObjectImpl {
public:
    PLATFORM_CLASS_NAME("vrk.ge.DiplomacyObject")
    static constexpr const char* CNAME = "DiplomacyObject";
    static constexpr bool DB = false;
    static constexpr int32_t DEAL_SIZE = 2;
    // Stages (mAgreeValue).
    static constexpr int32_t INITIAL_OFFER = -1;
    static constexpr int32_t CONTRACT = 0;
    static constexpr int32_t COUNTER = 1;
    static constexpr int32_t NOT_NOW = 2;
    static constexpr int32_t NEVER = 3;
    // Slots.
    static constexpr int32_t FROM = 0;
    static constexpr int32_t TO = 1;

    std::array<std::shared_ptr<Proposal>, DEAL_SIZE> mProposal;
    bool mIsContract = false;
    // The deal's length in rounds as the parties set it; -1 unset.
    int16_t mRound = -1;
    int16_t mAgreeValue = INITIAL_OFFER;
    // The slot under consideration; not saved.
    int32_t mConsidering = -1;
    // This machine's player when init made the deal; not saved.
    int32_t mMyPlayerIndex = -1;

    DiplomacyObject();
    ~DiplomacyObject() override;

    // Takes this machine's player index and a new id of this machine's (the deal is not
    // registered: the rules register it as they take its step) and empties both slots.
    void init() override;
    // The deal as it stands now, under its id, with copies of its terms; not registered.
    std::shared_ptr<DiplomacyObject> snapshot() const;

    // Stores p (may be null) in slot which; a slot outside FROM and TO is logged and gives
    // false.
    bool setProposal(const std::shared_ptr<Proposal>& p, int32_t which);
    // The term in slot which, or null; a slot outside FROM and TO is logged.
    std::shared_ptr<Proposal> getProposal(int32_t which) const;
    // Both terms accepted.
    bool inEffect() const;
    // Both slots hold a term.
    bool isActive() const;
    // Active, not in effect, and the term under consideration is this machine's player's.
    bool needToRespond() const;
    // In effect and the current round is past mRound.
    bool isStale() const;
    bool isThreat() const { return true; }
    // "AAA/BBB": the offering side first, the answering side first for NOT_NOW and NEVER;
    // "***/***" for an unknown stage; "???" for a side whose term is missing.
    std::string getTickers() const;
    // The colour of the side named first; white for a side whose term is missing.
    platform::Color getColor() const;
    // The stage in words; fourteen full stops for CONTRACT and unknown stages.
    std::string offerToString() const;

    std::string toString() const override;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override { return io::QLZSerialTypes::DIPLOMACYOBJECT; }

private:
    // The seat of the player whose term is in slot which; -1 when the slot is empty.
    int32_t playerOf(int32_t which) const;
    // The slot whose player is named first by the stage.
    int32_t firstSlot() const;
    // Registers a deal that was read under its id, if it may take the place it finds.
    void registerReceived(io::VRKDataInputStream& in);
};

}  // namespace vrk::ge
