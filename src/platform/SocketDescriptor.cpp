/*
 * Wraps a non-blocking socket so that operations on it can block with a time limit and still be
 * interrupted from another thread. An operation takes a Use, tries its system call and, when that
 * would block, polls the socket together with an eventfd. Shutting down sets a flag and makes the
 * eventfd readable. The flags, the user count and the release of both descriptors are guarded by
 * mLock, which is not held during a wait.
 */
#include "platform/SocketDescriptor.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Exceptions.h"

namespace platform {

namespace {
const char* const kClosed = "Socket closed";
}

SocketDescriptor::SocketDescriptor(int type) {
    mFd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (mFd < 0) fail("socket");
    mWakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (mWakeFd < 0) {
        // Closing may overwrite errno, which fail turns into the message.
        const int error = errno;
        ::close(mFd);
        errno = error;
        fail("socket wake-up");
    }
}

SocketDescriptor SocketDescriptor::adopt(int fd) {
    SocketDescriptor d;
    // Ownership is taken before the eventfd is opened, so if that fails the destructor of d closes
    // fd.
    d.mFd = fd;
    d.mWakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (d.mWakeFd < 0) fail("socket wake-up");
    return d;
}

// The user count stays behind, so no operation may be running on the source. The source is left
// marked as closed: its destructor does nothing and its use throws.
SocketDescriptor::SocketDescriptor(SocketDescriptor&& other) noexcept {
    std::lock_guard<std::mutex> lock(other.mLock);
    mFd = std::exchange(other.mFd, -1);
    mWakeFd = std::exchange(other.mWakeFd, -1);
    mShut = other.mShut;
    mClosed = other.mClosed;
    other.mShut = other.mClosed = true;
}

// This does not wait for running operations. Each Use refers back to this object and must be gone
// before it is destroyed.
SocketDescriptor::~SocketDescriptor() { close(); }

SocketDescriptor::Use::~Use() { mOwner.release(); }

SocketDescriptor::Use SocketDescriptor::use() {
    // Checking the flag and counting the user under one lock keeps close from releasing the
    // descriptor in between.
    std::lock_guard<std::mutex> lock(mLock);
    if (mShut || mFd < 0) throw SocketException(kClosed);
    ++mUsers;
    return Use(*this, mFd);
}

void SocketDescriptor::release() {
    std::lock_guard<std::mutex> lock(mLock);
    // Completes a close that found users. With two users, close leaves the descriptors open, the
    // first release counts down to 1 and the second closes them.
    if (--mUsers == 0 && mClosed && mFd >= 0) {
        ::close(mFd);
        ::close(mWakeFd);
        mFd = mWakeFd = -1;
    }
}

// The caller holds mLock. Nothing reads the eventfd back to zero, so it stays readable and wakes
// every waiter, including one that has taken its Use but not yet reached poll.
void SocketDescriptor::wake(bool tellPeer) {
    if (tellPeer && mFd >= 0) ::shutdown(mFd, SHUT_RDWR);
    if (mWakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(mWakeFd, &one, sizeof one);
    }
}

void SocketDescriptor::shutdown() {
    std::lock_guard<std::mutex> lock(mLock);
    if (mShut) return;
    mShut = true;
    wake(true);
}

void SocketDescriptor::abandon() {
    std::lock_guard<std::mutex> lock(mLock);
    if (mShut) return;
    mShut = true;
    if (mFd >= 0) {
        // A close that lingers for nothing sends a reset in place of the end of the stream.
        const linger reset{1, 0};
        ::setsockopt(mFd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    wake(false);
}

bool SocketDescriptor::close() {
    std::lock_guard<std::mutex> lock(mLock);
    if (mClosed) return false;
    mClosed = true;
    // After abandon this step is skipped, because shutting the connection down here would end the
    // stream normally before the reset.
    if (!mShut) {
        mShut = true;
        wake(true);
    }
    if (mUsers == 0 && mFd >= 0) {
        ::close(mFd);
        ::close(mWakeFd);
        mFd = mWakeFd = -1;
    }
    return true;
}

bool SocketDescriptor::isClosed() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mClosed;
}

bool SocketDescriptor::isShutDown() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mShut;
}

void SocketDescriptor::await(const Use& use, short events, Deadline deadline, const char* what) {
    // mWakeFd can be read without the lock because the caller's Use keeps both descriptors open.
    pollfd polled[2] = {{use.fd(), events, 0}, {mWakeFd, POLLIN, 0}};
    for (;;) {
        int timeout = -1;
        if (deadline) {
            // Rounding up keeps the wait from ending early: 0.3 ms left becomes a 1 ms poll, not a
            // timeout.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) throw SocketTimeoutException(std::string(what) + " timed out");
            // The cap keeps long limits within an int. A poll that ends at the cap returns 0, and
            // the loop works out the remaining time again.
            timeout = static_cast<int>(std::min<int64_t>(left, 1 << 30));
        }
        const int ready = ::poll(polled, 2, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) fail(what);
        // Tested before the socket's own readiness, so a shutdown wins when both are reported.
        if (polled[1].revents) throw SocketException(kClosed);
        // An error or hang-up on the socket also counts as ready; the caller's next system call
        // then reports it.
        if (ready > 0) return;
    }
}

void SocketDescriptor::setOption(int level, int name, int value, const char* what) {
    const Use held = use();
    if (::setsockopt(held.fd(), level, name, &value, sizeof value) < 0) fail(what);
}

int SocketDescriptor::getOption(int level, int name, const char* what) {
    const Use held = use();
    int value = 0;
    socklen_t size = sizeof value;
    if (::getsockopt(held.fd(), level, name, &value, &size) < 0) fail(what);
    return value;
}

std::pair<InetAddress, int32_t> SocketDescriptor::localEndpoint() {
    const Use held = use();
    sockaddr_in a{};
    socklen_t size = sizeof a;
    if (::getsockname(held.fd(), reinterpret_cast<sockaddr*>(&a), &size) < 0) fail("getsockname");
    return fromSockaddr(a);
}

SocketDescriptor::Deadline SocketDescriptor::deadlineAfter(int32_t timeoutMillis) {
    if (timeoutMillis <= 0) return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(timeoutMillis);
}

sockaddr_in SocketDescriptor::toSockaddr(const InetAddress& address, int32_t port) {
    checkPort(port);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(address.toHostOrder());
    return a;
}

std::pair<InetAddress, int32_t> SocketDescriptor::fromSockaddr(const sockaddr_in& a) {
    return {InetAddress(ntohl(a.sin_addr.s_addr)), ntohs(a.sin_port)};
}

void SocketDescriptor::checkPort(int32_t port) {
    if (port < 0 || port > 65535) throw IllegalArgumentException("port out of range: " + std::to_string(port));
}

void SocketDescriptor::fail(const char* what) {
    // Saved first, since building the message could change errno.
    const int error = errno;
    throw SocketException(std::string(what) + ": " + std::strerror(error));
}

}  // namespace platform
