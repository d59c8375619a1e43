/*
 * Hands out TCP connections and adds one to a shared count for each, which closeSocket takes off
 * again. The listening socket sits in a shared pointer under a lock: accept copies the pointer and
 * waits without the lock, while close empties it, after which listening throws.
 */
#include "kqm/veltra/util/SocketManager.h"

#include "platform/Exceptions.h"

namespace kqm::veltra::util {

SocketManager::SocketManager(int32_t port) : SocketManager(port, 0) {}

// sock is declared before port_, so it is built first and can be asked for its port; the number
// kept still answers after close.
SocketManager::SocketManager(int32_t port, int32_t backlog)
    : sock(std::make_shared<platform::ServerSocket>(port, backlog)), port_(sock->getLocalPort()) {}

std::shared_ptr<platform::ServerSocket> SocketManager::listening() const {
    const std::lock_guard<std::mutex> held(lock_);
    if (!sock) throw platform::SocketException("Socket closed");
    return sock;
}

std::unique_ptr<platform::TcpSocket> SocketManager::accept() {
    // The accept holds the listening socket itself, so a close meanwhile wakes it instead of
    // freeing the socket under it.
    std::unique_ptr<platform::TcpSocket> connection = listening()->accept();
    socketsOpen.fetch_add(1);
    return connection;
}

void SocketManager::close() {
    std::shared_ptr<platform::ServerSocket> closing;
    {
        const std::lock_guard<std::mutex> held(lock_);
        closing.swap(sock);
    }
    // The swap left sock null, so a second close finds nothing here and does nothing.
    if (closing) closing->close();
}

std::unique_ptr<platform::TcpSocket> SocketManager::socket(const platform::InetAddress& host, int32_t port) {
    return socket(host, port, platform::InetAddress::any(), 0);
}

std::unique_ptr<platform::TcpSocket> SocketManager::socket(const platform::InetAddress& host, int32_t port,
                                                           const platform::InetAddress& localAddress, int32_t timeoutMillis) {
    std::unique_ptr<platform::TcpSocket> connection = platform::TcpSocket::connect(host, port, localAddress, 0, timeoutMillis);
    socketsOpen.fetch_add(1);
    return connection;
}

void SocketManager::closeSocket(platform::TcpSocket& connection) {
    if (connection.close()) socketsOpen.fetch_sub(1);
}

}  // namespace kqm::veltra::util
