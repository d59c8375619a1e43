#pragma once

#include <netinet/in.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/InetAddress.h"

namespace platform {

// The descriptor of one socket, shared by the socket classes: non-blocking and
// close-on-exec from the start, every blocking wait made by poll together with a wake-up
// descriptor, so that shutdown wakes every thread waiting on the socket and any time limit
// is a poll timeout.
//
// shutdown and close may come from any thread, also while others wait on the socket: they
// wake the waiters, whose operations fail with SocketException "Socket closed", as does every
// later operation. The descriptor number is released only after the last operation using it
// has left (a Use holds it), so it is never closed under a thread that still uses it, and
// close releases it once however often it is called.
class SocketDescriptor {
public:
    using Clock = std::chrono::steady_clock;
    // The moment a time limit runs out; no value: no limit.
    using Deadline = std::optional<Clock::time_point>;

    // Opens a socket of the type (SOCK_STREAM, SOCK_DGRAM); SocketException on failure.
    explicit SocketDescriptor(int type);
    // Takes over an accepted connection's descriptor, opened non-blocking and close-on-exec
    // (accept4's flags); it is closed when the taking over fails.
    static SocketDescriptor adopt(int fd);
    ~SocketDescriptor();
    SocketDescriptor(SocketDescriptor&& other) noexcept;
    SocketDescriptor(const SocketDescriptor&) = delete;
    SocketDescriptor& operator=(const SocketDescriptor&) = delete;
    SocketDescriptor& operator=(SocketDescriptor&&) = delete;

    // Keeps the descriptor open while an operation uses it.
    class Use {
    public:
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        int fd() const { return mFd; }

    private:
        friend class SocketDescriptor;
        Use(SocketDescriptor& owner, int fd) : mOwner(owner), mFd(fd) {}
        SocketDescriptor& mOwner;
        int mFd;
    };
    // SocketException "Socket closed" once the socket is shut down or closed.
    Use use();

    // Runs attempt(fd) (a system call returning -1 with errno on failure) until it succeeds,
    // and returns its result. While it would block, waits for the poll events until the
    // deadline (SocketTimeoutException "<what> timed out") or a shutdown (SocketException);
    // any other failure is a SocketException "<what>: <system message>".
    template <class Attempt>
    auto perform(const char* what, short events, Deadline deadline, Attempt&& attempt);

    // Waits until the descriptor is ready for the poll events; the failures as perform's.
    void await(const Use& use, short events, Deadline deadline, const char* what);

    // Wakes every waiter; every later operation fails. Shuts the connection of a connected
    // socket down in both directions.
    void shutdown();
    // The same, but the peer is told nothing now, and the close that follows resets the
    // connection: the peer's reads and writes fail instead of finding the end of the stream.
    // Nothing, once shut down or closed.
    void abandon();
    // Shuts down and releases the descriptor; true on the one call that did it.
    bool close();
    bool isClosed() const;
    // Shut down or closed.
    bool isShutDown() const;

    void setOption(int level, int name, int value, const char* what);
    int getOption(int level, int name, const char* what);
    // The address and port the socket is bound to.
    std::pair<InetAddress, int32_t> localEndpoint();

    // A deadline timeoutMillis from now; none for 0 or less.
    static Deadline deadlineAfter(int32_t timeoutMillis);
    static sockaddr_in toSockaddr(const InetAddress& address, int32_t port);
    static std::pair<InetAddress, int32_t> fromSockaddr(const sockaddr_in& a);
    // IllegalArgumentException for a port outside 0-65535.
    static void checkPort(int32_t port);
    // SocketException "<what>: <message of errno>".
    [[noreturn]] static void fail(const char* what);

private:
    SocketDescriptor() = default;
    void release();
    // Wakes the waiters; with tellPeer, the connection is shut down in both directions too.
    void wake(bool tellPeer);

    mutable std::mutex mLock;
    int mFd = -1;
    int mWakeFd = -1;   // an eventfd, readable from the first shutdown on
    int mUsers = 0;     // operations holding the descriptor
    bool mShut = false;
    bool mClosed = false;
};

template <class Attempt>
auto SocketDescriptor::perform(const char* what, short events, Deadline deadline, Attempt&& attempt) {
    const Use held = use();
    for (;;) {
        const auto result = attempt(held.fd());
        if (result >= 0) return result;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) fail(what);
        await(held, events, deadline, what);
    }
}

}  // namespace platform
