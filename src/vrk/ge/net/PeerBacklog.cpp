/*
 * Counts, per peer, the events and decoded bytes still held, in one mutex-guarded map that the
 * backlog and its holds share by shared_ptr. admit adds an event, Hold::take adds bytes, and the
 * hold's destructor subtracts both. A cut peer's entry stays even at zero events, because its flag
 * is what refuses later ones.
 */
#include "vrk/ge/net/PeerBacklog.h"

namespace vrk::ge::net {

struct PeerBacklog::State {
    struct Tally {
        int32_t events = 0;
        int64_t bytes = 0;
        bool cut = false;
    };
    std::mutex lock;
    std::map<std::string, Tally> tallies;
};

PeerBacklog::Hold::Hold(std::shared_ptr<State> state, std::string peer) : mState(std::move(state)), mPeer(std::move(peer)) {}

PeerBacklog::Hold::~Hold() {
    std::lock_guard<std::mutex> lock(mState->lock);
    auto it = mState->tallies.find(mPeer);
    if (it == mState->tallies.end()) return;
    --it->second.events;
    it->second.bytes -= mBytes;
    if (it->second.events == 0 && !it->second.cut) mState->tallies.erase(it);
}

bool PeerBacklog::Hold::take(int64_t bytes) {
    // A negative charge would otherwise lower the peer's tally.
    if (bytes < 0) bytes = 0;
    std::lock_guard<std::mutex> lock(mState->lock);
    auto it = mState->tallies.find(mPeer);
    // A live hold keeps its peer's tally; a cut one takes nothing more.
    if (it == mState->tallies.end() || it->second.cut) return false;
    State::Tally& tally = it->second;
    // Subtracting from the cap avoids overflow for a huge charge. With 10 bytes left, 10 pass and
    // 11 cut the peer off, uncounted.
    if (bytes > MAX_BYTES - tally.bytes) {
        tally.cut = true;
        mOverdrawn = true;
        return false;
    }
    tally.bytes += bytes;
    mBytes += bytes;
    return true;
}

PeerBacklog::PeerBacklog() : mState(std::make_shared<State>()) {}

PeerBacklog::~PeerBacklog() = default;

PeerBacklog::Admission PeerBacklog::admit(const std::string& peer, std::shared_ptr<Hold>& hold) {
    // Must precede the lock: dropping the caller's last reference runs ~Hold, which takes the same
    // non-recursive mutex.
    hold.reset();
    std::lock_guard<std::mutex> lock(mState->lock);
    State::Tally& tally = mState->tallies[peer];
    if (tally.cut) return Admission::REFUSED;
    // With 256 events live, the 257th cuts the peer off and is not counted.
    if (tally.events + 1 > MAX_EVENTS) {
        tally.cut = true;
        return Admission::CUT_OFF;
    }
    ++tally.events;
    hold.reset(new Hold(mState, peer));
    return Admission::ADMITTED;
}

void PeerBacklog::restore(const std::string& peer) {
    std::lock_guard<std::mutex> lock(mState->lock);
    auto it = mState->tallies.find(peer);
    if (it == mState->tallies.end()) return;
    // Live holds still count, so a peer restored with 256 waiting is cut again by its next event.
    it->second.cut = false;
    if (it->second.events == 0) mState->tallies.erase(it);
}

void PeerBacklog::clear() {
    std::lock_guard<std::mutex> lock(mState->lock);
    for (auto it = mState->tallies.begin(); it != mState->tallies.end();) {
        it->second.cut = false;
        // Tallies with live holds must stay, since those holds subtract from them later.
        it = it->second.events == 0 ? mState->tallies.erase(it) : std::next(it);
    }
}

int32_t PeerBacklog::waitingEvents(const std::string& peer) const {
    std::lock_guard<std::mutex> lock(mState->lock);
    auto it = mState->tallies.find(peer);
    return it == mState->tallies.end() ? 0 : it->second.events;
}

int64_t PeerBacklog::waitingBytes(const std::string& peer) const {
    std::lock_guard<std::mutex> lock(mState->lock);
    auto it = mState->tallies.find(peer);
    return it == mState->tallies.end() ? 0 : it->second.bytes;
}

}  // namespace vrk::ge::net
