/*
 * Binds and listens in the constructor, then turns each accepted connection into a TcpSocket.
 * SocketDescriptor does the waiting, so accept only supplies the system call and its deadline.
 */
#include "platform/ServerSocket.h"

#include <poll.h>
#include <sys/socket.h>

namespace platform {

ServerSocket::ServerSocket(int32_t port, int32_t backlog, const InetAddress& address) : mDescriptor(SOCK_STREAM) {
    const sockaddr_in local = SocketDescriptor::toSockaddr(address, port);
    // This must come before bind, which is where the option takes effect.
    mDescriptor.setOption(SOL_SOCKET, SO_REUSEADDR, 1, "SO_REUSEADDR");
    {
        const SocketDescriptor::Use held = mDescriptor.use();
        if (::bind(held.fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0) SocketDescriptor::fail("bind");
        if (::listen(held.fd(), backlog > 0 ? backlog : DEFAULT_BACKLOG) < 0) SocketDescriptor::fail("listen");
    }
    // Asked of the system after bind, because port 0 is replaced by a real number there.
    std::tie(mAddress, mPort) = mDescriptor.localEndpoint();
}

std::unique_ptr<TcpSocket> ServerSocket::accept() {
    sockaddr_in peer{};
    const int fd = mDescriptor.perform("accept", POLLIN, SocketDescriptor::deadlineAfter(mAcceptTimeout), [&peer](int listener) {
        socklen_t size = sizeof peer;
        // The new descriptor does not inherit these flags from the listener, and adopt expects
        // them to be set.
        return ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    });
    const auto [address, port] = SocketDescriptor::fromSockaddr(peer);
    return std::unique_ptr<TcpSocket>(new TcpSocket(SocketDescriptor::adopt(fd), address, port));
}

}  // namespace platform
