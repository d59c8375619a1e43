#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/InetAddress.h"
#include "platform/SocketDescriptor.h"

namespace platform {

// A TCP connection, made by connect or by ServerSocket::accept.
//
// Reads and writes wait at most their time limits (0, the default: no limit), after which
// they fail with SocketTimeoutException; a write sends every byte or fails. Writes never
// raise SIGPIPE: a write to a peer that has gone fails with SocketException. One thread may
// read while another writes; shutdown and close may come from any thread and wake a thread
// blocked in read or write, whose operation then fails with SocketException "Socket closed"
// (see SocketDescriptor). The descriptor is close-on-exec.
class TcpSocket {
public:
    // Connects to the host and port, waiting at most timeoutMillis for the connection (0: as
    // long as the system tries). SocketException when refused or unreachable,
    // SocketTimeoutException when the limit passes, IllegalArgumentException for a port
    // outside 0-65535.
    static std::unique_ptr<TcpSocket> connect(const InetAddress& host, int32_t port, int32_t timeoutMillis = 0);
    // The same from the given local address and port (port 0: any free one).
    static std::unique_ptr<TcpSocket> connect(const InetAddress& host, int32_t port, const InetAddress& localAddress,
                                              int32_t localPort, int32_t timeoutMillis = 0);

    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    ~TcpSocket() = default;

    // Up to into.size() bytes: the count read (at least 1), or -1 at the end of the stream;
    // 0 only for an empty span.
    int32_t read(std::span<uint8_t> into);
    // Exactly into.size() bytes; EOFException when the stream ends first.
    void readFully(std::span<uint8_t> into);
    // Every byte, or an exception.
    void write(std::span<const uint8_t> bytes);
    // What the connection takes at once, without waiting: the count written, 0 when it takes
    // nothing now. SocketException on failure.
    size_t writeSome(std::span<const uint8_t> bytes);

    // Time limits in milliseconds of each read and of each whole write; 0 or less: none.
    void setReadTimeout(int32_t millis) { mReadTimeout = millis; }
    int32_t getReadTimeout() const { return mReadTimeout; }
    void setWriteTimeout(int32_t millis) { mWriteTimeout = millis; }
    int32_t getWriteTimeout() const { return mWriteTimeout; }

    // Sends small writes at once instead of gathering them (TCP_NODELAY).
    void setTcpNoDelay(bool on);
    bool getTcpNoDelay();

    // Ends the connection in both directions and wakes blocked readers and writers.
    void shutdown() { mDescriptor.shutdown(); }
    // Drops the connection: blocked readers and writers wake as after shutdown, but the peer
    // learns of it only at the close, which resets the connection (its reads and writes then
    // fail, where after shutdown or close they find the end of the stream). Nothing once shut
    // down or closed.
    void abandon() { mDescriptor.abandon(); }
    // Shuts down and releases the descriptor; true on the one call that closed it.
    bool close() { return mDescriptor.close(); }
    bool isClosed() const { return mDescriptor.isClosed(); }

    // The peer's address and port, and this end's.
    InetAddress getInetAddress() const { return mRemoteAddress; }
    int32_t getPort() const { return mRemotePort; }
    InetAddress getLocalAddress() const { return mLocalAddress; }
    int32_t getLocalPort() const { return mLocalPort; }

private:
    friend class ServerSocket;
    // A connected socket whose peer is known.
    TcpSocket(SocketDescriptor descriptor, const InetAddress& remoteAddress, int32_t remotePort);

    SocketDescriptor mDescriptor;
    InetAddress mRemoteAddress;
    int32_t mRemotePort = 0;
    InetAddress mLocalAddress;
    int32_t mLocalPort = 0;
    std::atomic<int32_t> mReadTimeout{0};
    std::atomic<int32_t> mWriteTimeout{0};
};

}  // namespace platform
