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

// One admitted event's share of its peer's tally, given back when the event goes.
class PeerBacklog::Hold {
public:
    Hold(std::shared_ptr<State> state, std::string peer, int64_t bytes)
        : mState(std::move(state)), mPeer(std::move(peer)), mBytes(bytes) {}
    ~Hold() {
        std::lock_guard<std::mutex> lock(mState->lock);
        auto it = mState->tallies.find(mPeer);
        if (it == mState->tallies.end()) return;
        --it->second.events;
        it->second.bytes -= mBytes;
        if (it->second.events == 0 && !it->second.cut) mState->tallies.erase(it);
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    std::shared_ptr<State> mState;
    std::string mPeer;
    int64_t mBytes;
};

PeerBacklog::PeerBacklog() : mState(std::make_shared<State>()) {}

PeerBacklog::~PeerBacklog() = default;

PeerBacklog::Admission PeerBacklog::admit(const std::string& peer, size_t bytes, std::shared_ptr<const void>& hold) {
    hold.reset();
    const int64_t size = static_cast<int64_t>(bytes);
    std::lock_guard<std::mutex> lock(mState->lock);
    State::Tally& tally = mState->tallies[peer];
    if (tally.cut) return Admission::REFUSED;
    if (tally.events + 1 > MAX_EVENTS || tally.bytes + size > MAX_BYTES) {
        tally.cut = true;
        return Admission::CUT_OFF;
    }
    ++tally.events;
    tally.bytes += size;
    hold = std::make_shared<Hold>(mState, peer, size);
    return Admission::ADMITTED;
}

void PeerBacklog::restore(const std::string& peer) {
    std::lock_guard<std::mutex> lock(mState->lock);
    auto it = mState->tallies.find(peer);
    if (it == mState->tallies.end()) return;
    it->second.cut = false;
    if (it->second.events == 0) mState->tallies.erase(it);
}

void PeerBacklog::clear() {
    std::lock_guard<std::mutex> lock(mState->lock);
    for (auto it = mState->tallies.begin(); it != mState->tallies.end();) {
        it->second.cut = false;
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
