/*
 * Hands out port numbers from blocks of 32 and counts established connections from the kernel's
 * TCP table. Both port functions draw on one process-wide allocator, so a number given for TCP is
 * not given again for UDP. The allocator claims a block by binding its first port, walks through
 * the rest, and claims another block when those run out.
 */
#include "support/Ports.h"

#include <unistd.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <stdexcept>
#include <vector>

#include "platform/DatagramSocket.h"
#include "platform/InetAddress.h"
#include "platform/ServerSocket.h"

namespace test {

namespace {

constexpr int32_t BLOCK = 32;  // the holding port and 31 to hand out
constexpr int32_t LOWEST = 20000;

// The ports that blocks are taken from: below the ephemeral range when there is room for
// some hundreds of blocks there, else above it.
struct Region {
    int32_t first = LOWEST;
    int32_t blocks = 0;
};

Region region() {
    int32_t low = 32768, high = 60999;
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    if (!(range >> low >> high)) low = 32768, high = 60999;
    Region r;
    // With the usual range of 32768 to 60999, 12768 ports lie below it, more than the 6400 asked
    // for, which gives 399 blocks from 20000 up.
    if (low - LOWEST >= 200 * BLOCK) {
        r.first = LOWEST;
        r.blocks = (low - LOWEST) / BLOCK;
    } else {
        r.first = high + 1;
        r.blocks = (65536 - r.first) / BLOCK;
    }
    return r;
}

// Whether nothing is bound to the port now, TCP or UDP, on any address.
bool unbound(int32_t port) {
    // Both sockets close on leaving the try block, so the port is free again for the caller,
    // though nothing reserves it from then on.
    try {
        platform::ServerSocket tcp(port, 1, platform::InetAddress::any());
        platform::DatagramSocket udp(port, platform::InetAddress::any());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

class PortBlocks {
public:
    int32_t next() {
        const std::lock_guard<std::mutex> held(mLock);
        for (;;) {
            // mNext is 0 until the first block is claimed, which sends the first call straight to
            // claimBlock().
            while (mNext > 0 && mNext < mEnd) {
                const int32_t port = mNext++;
                if (unbound(port)) return port;
            }
            claimBlock();
        }
    }

private:
    void claimBlock() {
        for (; mTried < mRegion.blocks; ++mTried) {
            const int32_t block = (mStart + mTried) % mRegion.blocks;
            const int32_t first = mRegion.first + block * BLOCK;
            try {
                mHeld.push_back(std::make_unique<platform::DatagramSocket>(first, platform::InetAddress::any()));
            } catch (const std::exception&) {
                continue;  // another process holds it
            }
            // The return skips the loop's own increment; without this one the next claim would
            // start at the block already held.
            ++mTried;
            mNext = first + 1;
            mEnd = first + BLOCK;
            return;
        }
        throw std::runtime_error("no block of free ports left for the tests");
    }

    std::mutex mLock;
    // Declared before mStart, whose initializer reads it; members are initialized in the order of
    // declaration.
    const Region mRegion = region();
    // Spreads processes over the region by their id; the test for zero blocks avoids a division by
    // zero, and claimBlock() then throws.
    const int32_t mStart =
        mRegion.blocks > 0 ? static_cast<int32_t>(int64_t{::getpid()} * 7919 % mRegion.blocks) : 0;
    int32_t mTried = 0;
    int32_t mNext = 0;
    int32_t mEnd = 0;
    // Keeps the claimed sockets open; closing one would let another process take its block.
    std::vector<std::unique_ptr<platform::DatagramSocket>> mHeld;
};

PortBlocks& blocks() {
    static PortBlocks instance;
    return instance;
}

}  // namespace

int32_t freeTcpPort() { return blocks().next(); }
int32_t freeUdpPort() { return blocks().next(); }

int32_t connectionsOpenTo(int32_t port) {
    // "sl local_address rem_address st ...", addresses as hex "address:port"; state 01 is
    // ESTABLISHED.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    // The first line holds the column titles.
    std::getline(table, line);
    int32_t open = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        if (!(fields >> slot >> local >> remote >> state) || state != "01") continue;
        const size_t colon = remote.find(':');
        // A remote field of "0100007F:1F90" gives 0x1F90, which is port 8080.
        if (colon != std::string::npos && std::stoi(remote.substr(colon + 1), nullptr, 16) == port) ++open;
    }
    return open;
}

}  // namespace test
