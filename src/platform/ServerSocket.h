#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/InetAddress.h"
#include "platform/SocketDescriptor.h"
#include "platform/TcpSocket.h"

namespace platform {

// A listening TCP socket. The address may be reused at once after an earlier listener on the
// port has gone (SO_REUSEADDR). shutdown and close may come from any thread and wake a
// thread blocked in accept, whose accept then fails with SocketException "Socket closed".
// The descriptor, and those of the accepted connections, are close-on-exec.
class ServerSocket {
public:
    // The backlog used when none is given.
    static constexpr int32_t DEFAULT_BACKLOG = 50;

    // Listens on the port (0: a free port, see getLocalPort) of the address (the wildcard
    // address: every interface). A backlog of 0 or less is the default. SocketException when
    // the port cannot be had, IllegalArgumentException for a port outside 0-65535.
    explicit ServerSocket(int32_t port, int32_t backlog = 0, const InetAddress& address = InetAddress::any());
    ServerSocket(const ServerSocket&) = delete;
    ServerSocket& operator=(const ServerSocket&) = delete;

    // Waits for the next connection, at most the accept time limit (SocketTimeoutException).
    std::unique_ptr<TcpSocket> accept();
    // Time limit of each accept in milliseconds; 0 or less: none.
    void setAcceptTimeout(int32_t millis) { mAcceptTimeout = millis; }

    void shutdown() { mDescriptor.shutdown(); }
    // Stops listening and releases the descriptor; true on the one call that closed it.
    bool close() { return mDescriptor.close(); }
    bool isClosed() const { return mDescriptor.isClosed(); }

    InetAddress getInetAddress() const { return mAddress; }
    int32_t getLocalPort() const { return mPort; }

private:
    SocketDescriptor mDescriptor;
    InetAddress mAddress;
    int32_t mPort = 0;
    std::atomic<int32_t> mAcceptTimeout{0};
};

}  // namespace platform
