#pragma once

#include <cstdint>

namespace vrk::ge::io {

// Whoever is charged for what decoding makes, beyond each stream's own decode budget
// (VRKDataInputStream::chargeDecoded): while an account is open on a thread, every charge
// that a stream read on that thread makes is taken from the account as well, and a charge
// the account refuses fails the read as one past the stream's budget does. The receiver of a
// peer's events opens the account of that peer's backlog, so that what the events decoded
// from its bytes hold counts against the peer.
class DecodeAccount {
public:
    virtual ~DecodeAccount() = default;

    // Takes the bytes; false, taking nothing, when they are beyond what the account allows.
    // Called on the decoding thread.
    virtual bool take(int64_t bytes) = 0;

    // The account open on the calling thread, or null.
    static DecodeAccount* current();

    // Opens the account on the calling thread while it lives (the one open before comes back
    // after it).
    class Open {
    public:
        explicit Open(DecodeAccount& account);
        ~Open();
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;

    private:
        DecodeAccount* mPrevious;
    };
};

}  // namespace vrk::ge::io
