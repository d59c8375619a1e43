#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "vrk/ge/io/DecodeAccount.h"

namespace vrk::ge::net {

// What each peer has sent that this machine has not worked off yet: the events received
// from it that still live (queued at the event manager or a processor), counted by the
// holds that admit hands out and that each decoded event keeps (VRKEvent::Origin::hold).
// An event is counted with what its decoding makes, by the decode budget's measure
// (VRKDataInputStream::chargeDecoded): its hold is the decode account that the receiver
// opens while the event is decoded, and it gives the bytes back when the event goes.
//
// A peer past MAX_EVENTS events or MAX_BYTES decoded bytes is cut off: admit refuses the
// event that would pass the count, the hold refuses the charge that would pass the bytes
// (the event then fails to decode), and every later event of the peer is refused, until
// restore (the peer joins again) or clear. Holds may outlive the backlog.
class PeerBacklog {
    struct State;

public:
    static constexpr int32_t MAX_EVENTS = 256;
    // A game event expands to at most 64 KiB, whose decoding may make a few MiB; a peer's
    // waiting events together may hold this much.
    static constexpr int64_t MAX_BYTES = int64_t{16} << 20;

    enum class Admission {
        ADMITTED,
        CUT_OFF,  // this event took the peer past the cap: it was cut off now
        REFUSED,  // the peer was cut off before
    };

    // One admitted event's share of its peer's tally: what its decoding took, given back
    // when the hold goes.
    class Hold : public io::DecodeAccount {
    public:
        ~Hold() override;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        // Adds the bytes to the peer's tally; false when the peer was cut off or these bytes
        // would take it past MAX_BYTES (which cuts it off and makes this hold overdrawn).
        bool take(int64_t bytes) override;
        // Whether a charge of this hold cut its peer off. Read on the decoding thread.
        bool overdrawn() const { return mOverdrawn; }

    private:
        friend class PeerBacklog;
        Hold(std::shared_ptr<State> state, std::string peer);

        std::shared_ptr<State> mState;
        std::string mPeer;
        int64_t mBytes = 0;  // under the state's lock
        bool mOverdrawn = false;
    };

    PeerBacklog();
    ~PeerBacklog();
    PeerBacklog(const PeerBacklog&) = delete;
    PeerBacklog& operator=(const PeerBacklog&) = delete;

    // Counts an event from the peer. ADMITTED comes with the hold that decoding the event
    // charges and the decoded event keeps; the others with none.
    Admission admit(const std::string& peer, std::shared_ptr<Hold>& hold);
    // The peer may send again.
    void restore(const std::string& peer);
    // Every peer may send again; the counts of live holds stay.
    void clear();

    // What the peer has waiting.
    int32_t waitingEvents(const std::string& peer) const;
    int64_t waitingBytes(const std::string& peer) const;

private:
    std::shared_ptr<State> mState;
};

}  // namespace vrk::ge::net
