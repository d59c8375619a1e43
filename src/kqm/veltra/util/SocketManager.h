#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/InetAddress.h"
#include "platform/ServerSocket.h"
#include "platform/TcpSocket.h"

namespace kqm::veltra::util {

// The one place where the framework opens and closes its TCP connections and its listening
// socket, keeping a process-wide count of the connections open (a diagnostic).
//
// close may come from another thread while one waits in accept: that accept fails with
// SocketException, as does every later one. Failures of the platform sockets pass out.
class SocketManager {
public:
    // Listens on the port (0: a free one, see getLocalPort) with the platform's default
    // backlog, or the given one.
    explicit SocketManager(int32_t port);
    SocketManager(int32_t port, int32_t backlog);
    SocketManager(const SocketManager&) = delete;
    SocketManager& operator=(const SocketManager&) = delete;
    // Closes the listening socket, waking an accept that still waits on it.
    ~SocketManager() { close(); }

    // Waits for the next connection and counts it open.
    std::unique_ptr<platform::TcpSocket> accept();
    // Stops listening; the manager has no socket from then on.
    void close();
    // The port listened on.
    int32_t getLocalPort() const { return port_; }

    // Opens a connection to the host and port and counts it open.
    static std::unique_ptr<platform::TcpSocket> socket(const platform::InetAddress& host, int32_t port);
    // The same from the local address (any free port), the connection made within the time
    // limit in milliseconds (0: as long as the system tries).
    static std::unique_ptr<platform::TcpSocket> socket(const platform::InetAddress& host, int32_t port,
                                                       const platform::InetAddress& localAddress, int32_t timeoutMillis);
    // Closes the connection; the count falls only on the call that closed it, so closing it
    // again changes nothing.
    static void closeSocket(platform::TcpSocket& connection);
    // Connections opened or accepted here and not yet closed here.
    static int32_t elementCount() { return socketsOpen.load(); }

private:
    std::shared_ptr<platform::ServerSocket> listening() const;

    mutable std::mutex lock_;  // guards sock
    std::shared_ptr<platform::ServerSocket> sock;
    int32_t port_ = 0;
    static inline std::atomic<int32_t> socketsOpen{0};
};

}  // namespace kqm::veltra::util
