/*
 * Opens TCP connections and moves bytes over them, with time limits. Every operation goes through
 * the SocketDescriptor: connect opens one and hands it to the new TcpSocket only once the
 * connection stands, and the reads and writes then borrow its fd. A failure at any step leaves as
 * an exception, and the local descriptor is then destroyed with the scope.
 */
#include "platform/TcpSocket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "platform/Exceptions.h"

namespace platform {

TcpSocket::TcpSocket(SocketDescriptor descriptor, const InetAddress& remoteAddress, int32_t remotePort)
    : mDescriptor(std::move(descriptor)), mRemoteAddress(remoteAddress), mRemotePort(remotePort) {
    // Asks mDescriptor, not the parameter, which has been moved from by now.
    std::tie(mLocalAddress, mLocalPort) = mDescriptor.localEndpoint();
}

namespace {

// The failure of a connect in errno: a refusal (nothing listens there) is told apart.
[[noreturn]] void failConnect() {
    if (errno == ECONNREFUSED) throw ConnectException(std::string("connect: ") + std::strerror(errno));
    SocketDescriptor::fail("connect");
}

}  // namespace

std::unique_ptr<TcpSocket> TcpSocket::connect(const InetAddress& host, int32_t port, int32_t timeoutMillis) {
    return connect(host, port, InetAddress::any(), 0, timeoutMillis);
}

std::unique_ptr<TcpSocket> TcpSocket::connect(const InetAddress& host, int32_t port, const InetAddress& localAddress,
                                              int32_t localPort, int32_t timeoutMillis) {
    const sockaddr_in remote = SocketDescriptor::toSockaddr(host, port);
    const sockaddr_in local = SocketDescriptor::toSockaddr(localAddress, localPort);
    // Fixed once, before the attempt starts, so the limit covers the connection as a whole.
    const SocketDescriptor::Deadline deadline = SocketDescriptor::deadlineAfter(timeoutMillis);
    SocketDescriptor descriptor(SOCK_STREAM);
    {
        // The inner block ends this use before the descriptor is moved into the TcpSocket.
        const SocketDescriptor::Use held = descriptor.use();
        if (!localAddress.isAny() || localPort != 0) {
            // A free port is chosen by the connect, which needs it free for this peer only,
            // not by the bind, which searches for one free for every peer (slow while many
            // earlier connections linger in TIME_WAIT). Where the system lacks the option,
            // the bind chooses.
            const int one = 1;
            if (localPort == 0) ::setsockopt(held.fd(), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
            if (::bind(held.fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0) SocketDescriptor::fail("bind");
        }
        if (::connect(held.fd(), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) < 0) {
            // In both cases the attempt goes on in the system, so it is awaited; connect is not
            // called again.
            if (errno != EINPROGRESS && errno != EINTR) failConnect();
            descriptor.await(held, POLLOUT, deadline, "connect");
            int error = 0;
            socklen_t size = sizeof error;
            // The socket also turns writable when the attempt fails, so only SO_ERROR tells the
            // outcome. It is copied to errno because failConnect reads it there.
            if (::getsockopt(held.fd(), SOL_SOCKET, SO_ERROR, &error, &size) < 0) SocketDescriptor::fail("connect");
            if (error != 0) {
                errno = error;
                failConnect();
            }
        }
    }
    // The constructor is private, out of reach of std::make_unique.
    return std::unique_ptr<TcpSocket>(new TcpSocket(std::move(descriptor), host, port));
}

int32_t TcpSocket::read(std::span<uint8_t> into) {
    // A recv of no bytes could return 0, which below means the end of the stream.
    if (into.empty()) return 0;
    const ssize_t n = mDescriptor.perform("read", POLLIN, SocketDescriptor::deadlineAfter(mReadTimeout),
                                          [&into](int fd) { return ::recv(fd, into.data(), into.size(), 0); });
    if (n > 0) return static_cast<int32_t>(n);
    // The end of the stream, unless this side's own shutdown ended it.
    if (mDescriptor.isShutDown()) throw SocketException("Socket closed");
    return -1;
}

// Each pass is a read with a fresh time limit, so the whole may take longer than mReadTimeout. For
// 10 bytes arriving as 4 and 6, the second pass asks for the 6 left.
void TcpSocket::readFully(std::span<uint8_t> into) {
    size_t done = 0;
    while (done < into.size()) {
        const int32_t n = read(into.subspan(done));
        if (n < 0)
            throw EOFException("end of stream after " + std::to_string(done) + " of " + std::to_string(into.size()) + " bytes");
        done += static_cast<size_t>(n);
    }
}

void TcpSocket::write(std::span<const uint8_t> bytes) {
    // One deadline for all passes: a peer that takes the bytes in small pieces does not extend the
    // limit.
    const SocketDescriptor::Deadline deadline = SocketDescriptor::deadlineAfter(mWriteTimeout);
    size_t done = 0;
    while (done < bytes.size()) {
        const std::span<const uint8_t> rest = bytes.subspan(done);
        done += static_cast<size_t>(mDescriptor.perform("write", POLLOUT, deadline, [&rest](int fd) {
            return ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
        }));
    }
}

// The write time limit plays no part here. An interrupted send is repeated, and a full send buffer
// gives 0; the caller keeps whatever was not taken.
size_t TcpSocket::writeSome(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return 0;
    const SocketDescriptor::Use held = mDescriptor.use();
    for (;;) {
        const ssize_t n = ::send(held.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) return static_cast<size_t>(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        SocketDescriptor::fail("write");
    }
}

void TcpSocket::setTcpNoDelay(bool on) { mDescriptor.setOption(IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0, "TCP_NODELAY"); }

bool TcpSocket::getTcpNoDelay() { return mDescriptor.getOption(IPPROTO_TCP, TCP_NODELAY, "TCP_NODELAY") != 0; }

}  // namespace platform
