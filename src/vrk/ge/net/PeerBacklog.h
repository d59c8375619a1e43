#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vrk::ge::net {

// What each peer has sent that this machine has not worked off yet: the events received
// from it that still live (queued at the event manager or a processor), counted by the
// holds that admit hands out and that each decoded event keeps (VRKEvent::Origin::hold).
//
// A peer past MAX_EVENTS events or MAX_BYTES expanded bytes is cut off: admit refuses that
// event and every later one of the peer, until restore (the peer joins again) or clear.
// Holds may outlive the backlog.
class PeerBacklog {
public:
    static constexpr int32_t MAX_EVENTS = 256;
    static constexpr int64_t MAX_BYTES = int64_t{32} << 20;

    enum class Admission {
        ADMITTED,
        CUT_OFF,  // this event took the peer past the cap: it was cut off now
        REFUSED,  // the peer was cut off before
    };

    PeerBacklog();
    ~PeerBacklog();
    PeerBacklog(const PeerBacklog&) = delete;
    PeerBacklog& operator=(const PeerBacklog&) = delete;

    // Counts an event of the given expanded size from the peer. ADMITTED comes with the hold
    // the decoded event keeps; the others with none.
    Admission admit(const std::string& peer, size_t bytes, std::shared_ptr<const void>& hold);
    // The peer may send again.
    void restore(const std::string& peer);
    // Every peer may send again; the counts of live holds stay.
    void clear();

    // What the peer has waiting.
    int32_t waitingEvents(const std::string& peer) const;
    int64_t waitingBytes(const std::string& peer) const;

private:
    struct State;
    class Hold;
    std::shared_ptr<State> mState;
};

}  // namespace vrk::ge::net
