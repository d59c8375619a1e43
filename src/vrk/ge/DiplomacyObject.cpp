/*
 * Holds a two-sided deal, answers what state it is in, words it for display and moves it over the
 * stream. The states are worked out on demand from the two slots and the accept flags of their
 * terms, so nothing has to be kept in step when a term changes. init gives the deal an id but
 * leaves it out of the registry; read ends in registerReceived, which decides whether the deal may
 * stand under the id it brought. The stage in mAgreeValue picks the side named first, and tickers,
 * colour and offer text follow that choice.
 */
#include "vrk/ge/DiplomacyObject.h"

#include <algorithm>
#include <utility>

#include "platform/Exceptions.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/WorldText.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

using platform::Value;

namespace {
const bool kDiplomacyObjectRegistered = io::QLZSerial::registerRecord(
    io::QLZSerialTypes::DIPLOMACYOBJECT, DiplomacyObject::CLASS_NAME, [] { return std::make_shared<DiplomacyObject>(); }, 384);

bool validSlot(int32_t which) { return which == DiplomacyObject::FROM || which == DiplomacyObject::TO; }

// Builds the exception for its text alone and throws nothing: the callers log it and return a soft
// failure. Slot 2 is described as "slot 2 of 2".
std::string badSlot(int32_t which) {
    return platform::describe(platform::IndexOutOfBoundsException("slot " + std::to_string(which) + " of " +
                                                                  std::to_string(DiplomacyObject::DEAL_SIZE)));
}

// An empty slot arrives here as player -1 and gets the placeholder without a corporation being
// looked up.
std::string tickerOf(int32_t player) {
    return player < 0 ? std::string(WorldText::PLACEHOLDER) : WorldText::corpTickerOrPlaceholder(player);
}
}  // namespace

DiplomacyObject::DiplomacyObject() = default;
DiplomacyObject::~DiplomacyObject() = default;

// The terms are copied into new Proposal objects, so a later change to a term of the live deal
// does not reach the snapshot.
std::shared_ptr<DiplomacyObject> DiplomacyObject::snapshot() const {
    auto copy = std::make_shared<DiplomacyObject>();
    copy->setID(getID());
    for (size_t i = 0; i < mProposal.size(); ++i) {
        // An empty slot stays empty in the copy, so isActive gives the same answer for both.
        if (!mProposal[i]) continue;
        copy->mProposal[i] = std::make_shared<Proposal>();
        copy->mProposal[i]->copy(*mProposal[i]);
    }
    copy->mIsContract = mIsContract;
    copy->mRound = mRound;
    copy->mAgreeValue = mAgreeValue;
    // These two are not part of the record. Copying them here keeps needToRespond giving the same
    // answer, which a write and read back would not.
    copy->mConsidering = mConsidering;
    copy->mMyPlayerIndex = mMyPlayerIndex;
    return copy;
}

void DiplomacyObject::init() {
    mMyPlayerIndex = WorldText::myPlayerIndex();
    // The deal enters the registry only when the rules take its step (QLZRules::diplomacy),
    // at the same point of the host's order on every machine. Registered as it was made, it
    // would stand in this machine's world alone while its step waited in the queue behind
    // the host's events, or went to the host for its word.
    GameObjMgr* registry = Mgr::getGameObjMgr();
    // Thrown before the id and the slots are touched; the player index has been renewed by then.
    if (!registry) throw platform::IllegalStateException("no game-object registry to give a deal an id");
    setID(registry->newID());
    // The contract flag, round, stage and considered slot are not reset; a fresh object has them
    // from its member defaults.
    mProposal = {};
}

bool DiplomacyObject::setProposal(const std::shared_ptr<Proposal>& p, int32_t which) {
    if (!validSlot(which)) {
        util::Debug::out(CNAME, "setProposal() Exception: " + badSlot(which), 0);
        return false;
    }
    mProposal[static_cast<size_t>(which)] = p;
    return true;
}

std::shared_ptr<Proposal> DiplomacyObject::getProposal(int32_t which) const {
    if (!validSlot(which)) {
        util::Debug::out(CNAME, "getProposal() Exception: " + badSlot(which), 0);
        return nullptr;
    }
    return mProposal[static_cast<size_t>(which)];
}

bool DiplomacyObject::isActive() const { return mProposal[FROM] && mProposal[TO]; }

// isActive comes first because the two dereferences after it need both terms present.
bool DiplomacyObject::inEffect() const { return isActive() && mProposal[FROM]->mAccept && mProposal[TO]->mAccept; }

bool DiplomacyObject::needToRespond() const {
    if (!isActive() || inEffect()) return false;
    // mConsidering starts at -1 and is not read from a record, so a pending deal fresh from the
    // stream answers false here until the slot is set.
    if (!validSlot(mConsidering)) {
        util::Debug::out(CNAME, "needToRespond() Exception: " + badSlot(mConsidering), 0);
        return false;
    }
    return mProposal[static_cast<size_t>(mConsidering)]->mSrcPlayerIdx == mMyPlayerIndex;
}

// With mRound 5 the deal still stands in round 5 and is stale from round 6.
bool DiplomacyObject::isStale() const { return inEffect() && WorldText::currentRound() > mRound; }

// The index is not checked: which must be FROM or TO, as it is for the callers here.
int32_t DiplomacyObject::playerOf(int32_t which) const {
    const auto& p = mProposal[static_cast<size_t>(which)];
    return p ? p->mSrcPlayerIdx : -1;
}

// NOT_NOW and NEVER are answers, so the side that was asked is named first. Other values, unknown
// stages included, name the offering side first.
int32_t DiplomacyObject::firstSlot() const { return (mAgreeValue == NOT_NOW || mAgreeValue == NEVER) ? TO : FROM; }

std::string DiplomacyObject::getTickers() const {
    if (mAgreeValue < INITIAL_OFFER || mAgreeValue > NEVER) return "***/***";
    const int32_t first = firstSlot();
    // 1 - first is the opposite slot. For NEVER, first is 1 and the pair reads TO/FROM; for
    // COUNTER it is 0 and reads FROM/TO.
    return tickerOf(playerOf(first)) + "/" + tickerOf(playerOf(1 - first));
}

platform::Color DiplomacyObject::getColor() const {
    const int32_t player = playerOf(firstSlot());
    if (player >= 0) {
        try {
            return id::GameColor::get(WorldText::corpSkin(player));
        } catch (const std::exception&) {
            // A side the game cannot colour shows white, as a missing one does.
        }
    }
    return id::GameColor::get(id::GameColorID::WHITE);
}

std::string DiplomacyObject::offerToString() const {
    int32_t entry;
    switch (mAgreeValue) {
        case INITIAL_OFFER: entry = id::StringID::FROM_OFFER; break;
        case COUNTER: entry = id::StringID::FROM_COUNTER; break;
        case NOT_NOW: entry = id::StringID::FROM_NOT_NOW; break;
        case NEVER: entry = id::StringID::FROM_NEVER; break;
        default: return "..............";
    }
    return WorldText::defaultEntry(entry, {getTickers()});
}

std::string DiplomacyObject::toString() const {
    const bool effective = inEffect();
    std::string s = "\nDiplomacy: ";
    s += effective ? "[Active " : "[Pending ";
    s += mIsContract ? "contract]" : "agreement]";
    // A negative round is unset and left out. In effect the number is worded as an end round, as
    // isStale uses it; while pending, as a span of rounds.
    if (mRound >= 0) {
        if (effective)
            s += "... by round " + std::to_string(mRound);
        else
            s += "... within " + std::to_string(mRound) + " rounds";
    }
    for (const auto& p : mProposal)
        if (p) s += "\n\t" + p->toString();
    s += "\n";
    s += mIsContract ? "mIsContract = true\n" : "mIsContract = false\n";
    return s;
}

void DiplomacyObject::write(io::VRKDataOutputStream& out) {
    io::SerialMgr& serial = io::SerialMgr::of(out);
    for (const auto& p : mProposal) {
        out.writeBoolean(p != nullptr);
        if (p) serial.writeToStream(out, *p);
    }
    out.writeBoolean(mIsContract);
    out.writeShort(mRound);
    out.writeShort(mAgreeValue);
    out.writeInt(getID());
}

void DiplomacyObject::read(io::VRKDataInputStream& in) {
    // Both slots are read into a local array and moved in together, so an exception from the
    // second term leaves the present terms as they were.
    std::array<std::shared_ptr<Proposal>, DEAL_SIZE> slots;
    for (auto& slot : slots)
        if (in.readBoolean()) slot = RecordReader::readObject<Proposal>(in, "DiplomacyObject.mProposal", false);
    mProposal = std::move(slots);
    mIsContract = in.readBoolean();
    mRound = in.readShort();
    mAgreeValue = in.readShort();
    setID(in.readInt());
    // Has to come last: the check needs the id and the players of both terms.
    registerReceived(in);
}

void DiplomacyObject::registerReceived(io::VRKDataInputStream& in) {
    // A saved game or the host's state brings the whole table, which takes the deal in.
    if (io::SerialMgr::TrustedLoad::isActive()) return;
    GameObjMgr* registry = Mgr::getGameObjMgr();
    if (!registry) return;
    std::string refusal;
    GameObjectImpl* held = getID() == NO_ID ? nullptr : registry->getObject(getID());
    // Finding this very deal under the id is no conflict, so there is nothing to compare.
    if (held && held != this) {
        auto* deal = dynamic_cast<DiplomacyObject*>(held);
        auto parties = [](const DiplomacyObject& d) {
            const int32_t a = d.playerOf(FROM), b = d.playerOf(TO);
            // Sorted, so the same two players match whichever of them offered: 4 to 2 and 2 to 4
            // both give (2, 4). An empty slot takes part as -1.
            return std::pair<int32_t, int32_t>(std::min(a, b), std::max(a, b));
        };
        if (!deal)
            refusal = "it names a " + held->className();
        else if (parties(*deal) != parties(*this))
            refusal = "it names a deal between other players";
    }
    // A deal that a peer sent is taken in by the handler that accepts it.
    if (refusal.empty() && !io::SerialMgr::PeerRead::isActive() && registry->replaceObject(this) == GameObjMgr::ERROR_CODE)
        refusal = "the registry refused it";
    if (refusal.empty()) return;
    // The refusal is signalled twice: a caller that catches the exception still finds the stream
    // marked as failed.
    in.markFailed();
    util::Debug::out(CNAME, "read() refused deal " + std::to_string(getID()) + ": " + refusal, 0);
    throw platform::IOException("DiplomacyObject.read(): deal " + std::to_string(getID()) + " refused: " + refusal);
}

}  // namespace vrk::ge
