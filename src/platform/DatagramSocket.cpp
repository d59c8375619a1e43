/*
 * Runs UDP over a SocketDescriptor: the constructor binds it and records the endpoint it got,
 * while send and receive each pass perform a system call, the poll event it depends on and an
 * optional deadline.
 */
#include "platform/DatagramSocket.h"

#include <poll.h>
#include <sys/socket.h>

namespace platform {

DatagramSocket::DatagramSocket(int32_t port, const InetAddress& address, bool reuseAddress)
    : mDescriptor(SOCK_DGRAM) {
    const sockaddr_in local = SocketDescriptor::toSockaddr(address, port);
    if (reuseAddress) mDescriptor.setOption(SOL_SOCKET, SO_REUSEADDR, 1, "SO_REUSEADDR");
    {
        const SocketDescriptor::Use held = mDescriptor.use();
        if (::bind(held.fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0) SocketDescriptor::fail("bind");
    }
    // Read back after the bind, because for port 0 the system has only now chosen the number.
    std::tie(mAddress, mPort) = mDescriptor.localEndpoint();
}

void DatagramSocket::send(std::span<const uint8_t> bytes, const InetAddress& address, int32_t port) {
    const sockaddr_in to = SocketDescriptor::toSockaddr(address, port);
    mDescriptor.perform("send", POLLOUT, std::nullopt, [&](int fd) {
        return ::sendto(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    });
}

DatagramSocket::Received DatagramSocket::receive(std::span<uint8_t> into) {
    sockaddr_in from{};
    // The deadline is worked out once, before the wait starts, so setReceiveTimeout affects the
    // next receive and not one already waiting.
    const ssize_t n = mDescriptor.perform(
        "receive", POLLIN, SocketDescriptor::deadlineAfter(mReceiveTimeout), [&](int fd) {
            // recvfrom overwrites the size, so each run of the lambda sets it afresh.
            socklen_t size = sizeof from;
            // MSG_TRUNC: the result is the datagram's real length, also when it was cut.
            return ::recvfrom(fd, into.data(), into.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &size);
        });
    Received received;
    // Can exceed into.size(): a 1500-byte datagram read into 1000 bytes gives 1500, so callers
    // must limit it before indexing the buffer.
    received.length = static_cast<int32_t>(n);
    std::tie(received.address, received.port) = SocketDescriptor::fromSockaddr(from);
    return received;
}

void DatagramSocket::setBroadcast(bool on) { mDescriptor.setOption(SOL_SOCKET, SO_BROADCAST, on ? 1 : 0, "SO_BROADCAST"); }

bool DatagramSocket::getBroadcast() { return mDescriptor.getOption(SOL_SOCKET, SO_BROADCAST, "SO_BROADCAST") != 0; }

}  // namespace platform
