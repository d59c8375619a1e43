/*
 * Writes the game world out as labelled byte records, so that two worlds can be compared part by
 * part or as one byte string. worldParts does the work inside asShared, which blanks some state
 * fields for the time of the recording, and worldDigest joins the results. The world is changed
 * temporarily and then put back, so nothing else may use it meanwhile.
 */
#include "support/WorldDigest.h"

#include "support/QLZStateProbe.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace test {

using vrk::ge::Mgr;
using vrk::ge::QLZState;
using vrk::ge::QLZStateProbe;

// Sets four state fields to fixed values, runs the recording and restores them, so differences in
// those fields do not reach the bytes. The restoring follows the call directly, so the recording
// must return normally.
Bytes asShared(const std::function<Bytes()>& record) {
    QLZState& s = dynamic_cast<QLZState&>(*Mgr::getGameState());
    // Plain auto makes copies here; references would be overwritten by the resets below and leave
    // nothing to restore.
    const auto maxPlayers = QLZStateProbe::maxPlayers(s);
    const bool rival = QLZStateProbe::evilSoftExists(s);
    const auto mySkin = QLZStateProbe::mySkin(s);
    const auto taken = QLZStateProbe::skinsTaken(s);
    QLZStateProbe::maxPlayers(s) = 0;
    QLZStateProbe::evilSoftExists(s) = false;
    QLZStateProbe::mySkin(s) = 0;
    QLZStateProbe::skinsTaken(s).fill(std::string());
    Bytes bytes = record();
    QLZStateProbe::maxPlayers(s) = maxPlayers;
    QLZStateProbe::evilSoftExists(s) = rival;
    QLZStateProbe::mySkin(s) = mySkin;
    QLZStateProbe::skinsTaken(s) = taken;
    return bytes;
}

namespace {

// A corporation's record without its executive summary and corporate history: display
// records that order entry adds on the composing machine only, which no rule or computer
// player reads, so each machine keeps its own.
void writeShared(vrk::ge::Corporation& corp, vrk::ge::io::VRKDataOutputStream& out) {
    // The first pair of swaps moves the real lists into empty locals, so the corporation is
    // written with both lists empty; the second pair moves them back. Entries are not copied.
    vrk::ge::HistorySet::List summary, history;
    std::swap(summary, *corp.getExecutiveSummary()->getVector());
    std::swap(history, *corp.getHistory()->getVector());
    corp.write(out);
    std::swap(summary, *corp.getExecutiveSummary()->getVector());
    std::swap(history, *corp.getHistory()->getVector());
}

}  // namespace

std::vector<WorldPart> worldParts() {
    std::vector<WorldPart> parts;
    // The parts leave through the captured vector; the empty result merely satisfies asShared's
    // signature.
    asShared([&parts] {
        vrk::ge::GameObjMgr& registry = *Mgr::getGameObjMgr();
        const vrk::ge::PlayerMgr& players = *Mgr::getPlayerMgr();
        // Each part is written on a stream of its own.
        const auto part = [&parts](std::string label, const std::function<void(vrk::ge::io::VRKDataOutputStream&)>& write) {
            vrk::ge::io::UnsyncByteArrayOutputStream sink;
            vrk::ge::io::VRKDataOutputStream out(sink);
            write(out);
            parts.push_back({std::move(label), sink.toByteArray()});
        };
        // As a save does: every object's links as ids for the length of the digest.
        registry.saveObjectLinks();
        // Two worlds with equal objects still differ here if their counters do, which would give
        // later objects different ids.
        part("id counter", [&](auto& out) { out.writeInt(registry.getSharedIDCounter()); });
        for (const int32_t id : registry.getIDs()) {
            vrk::ge::GameObjectImpl* object = registry.getObject(id);
            // Ids without an object are passed over. Players and their manager are left out
            // because the seats part records chosen player fields instead.
            if (!object || dynamic_cast<vrk::ge::Player*>(object) || object == &players) continue;
            part("object " + std::to_string(id) + " " + object->className(), [&](auto& out) {
                // Id and class name go into the bytes as well as the label, since worldDigest
                // drops the labels.
                out.writeInt(id);
                out.writeUTF(object->className());
                if (auto* corp = dynamic_cast<vrk::ge::Corporation*>(object)) {
                    writeShared(*corp, out);
                } else {
                    object->write(out);
                }
            });
        }
        // Ends the state begun by saveObjectLinks, once the last object has been written.
        registry.clearObjectLinks();
        part("seats", [&](auto& out) {
            for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat) {
                const vrk::ge::Player* p = players.getPlayer(seat);
                // The flag marks empty seats too, so the same player in seat 1 or seat 2 gives
                // different bytes.
                out.writeBoolean(p != nullptr);
                if (!p) continue;
                out.writeInt(p->mIndex);
                out.writeInt(p->mScore);
                out.writeBoolean(p->mIsAI);
                out.writeBoolean(p->mIsZombie);
            }
        });
        part("phases", [&](auto& out) {
            Mgr::getSerialMgr()->writeToStream(out, platform::Value(Mgr::share(Mgr::getPhaseMgr())));
        });
        return Bytes();
    });
    return parts;
}

// Joins the parts in order without labels or lengths. When two digests differ, comparing
// worldParts shows which part is responsible.
Bytes worldDigest() {
    Bytes bytes;
    for (const WorldPart& part : worldParts()) bytes.insert(bytes.end(), part.bytes.begin(), part.bytes.end());
    return bytes;
}

}  // namespace test
