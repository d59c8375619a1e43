#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "platform/InetAddress.h"
#include "platform/SocketDescriptor.h"

namespace platform {

// A UDP socket bound to a local port. shutdown and close may come from any thread and wake
// a thread blocked in receive, whose receive then fails with SocketException
// "Socket closed". The descriptor is close-on-exec.
class DatagramSocket {
public:
    // One received datagram: its real length (more than the buffer held when it was cut to
    // the buffer's size) and its sender.
    struct Received {
        int32_t length = 0;
        InetAddress address;
        int32_t port = 0;
    };

    // Bound to the port (0: a free port, see getLocalPort) of the address (the wildcard
    // address: every interface). With reuseAddress, other sockets that ask for the same may
    // bind the same port (SO_REUSEADDR, set before the bind). SocketException when the port
    // cannot be had, IllegalArgumentException for a port outside 0-65535.
    explicit DatagramSocket(int32_t port = 0, const InetAddress& address = InetAddress::any(), bool reuseAddress = false);
    DatagramSocket(const DatagramSocket&) = delete;
    DatagramSocket& operator=(const DatagramSocket&) = delete;

    // Sends the bytes as one datagram; SocketException when the system refuses it (for
    // example a broadcast address without setBroadcast).
    void send(std::span<const uint8_t> bytes, const InetAddress& address, int32_t port);
    // Waits for the next datagram, at most the receive time limit (SocketTimeoutException),
    // and stores its first into.size() bytes; the rest of a longer datagram is lost.
    Received receive(std::span<uint8_t> into);
    // Time limit of each receive in milliseconds; 0 or less: none.
    void setReceiveTimeout(int32_t millis) { mReceiveTimeout = millis; }

    // Permits sending to broadcast addresses (SO_BROADCAST).
    void setBroadcast(bool on);
    bool getBroadcast();

    void shutdown() { mDescriptor.shutdown(); }
    // Releases the descriptor; true on the one call that closed it.
    bool close() { return mDescriptor.close(); }
    bool isClosed() const { return mDescriptor.isClosed(); }
    // Shut down or closed: every later operation fails.
    bool isShutDown() const { return mDescriptor.isShutDown(); }

    InetAddress getLocalAddress() const { return mAddress; }
    int32_t getLocalPort() const { return mPort; }

private:
    SocketDescriptor mDescriptor;
    InetAddress mAddress;
    int32_t mPort = 0;
    std::atomic<int32_t> mReceiveTimeout{0};
};

}  // namespace platform
