#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "kqm/veltra/client/ClientManagement.h"
#include "kqm/veltra/client/EventReceiver.h"
#include "kqm/veltra/comm/CommandInput.h"
#include "kqm/veltra/comm/CommandOutput.h"
#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/comm/WorldObjectDescriptor.h"
#include "kqm/veltra/server/Servlet.h"
#include "platform/Exceptions.h"
#include "platform/ServerSocket.h"
#include "platform/TcpSocket.h"
#include "support/BackplaneFixtures.h"
#include "support/Ports.h"

// Helpers for the tests of the command link's two ends over loopback.
namespace test {

// What other threads hand to a test, in order.
template <class T>
class Recorded {
public:
    void add(T value) {
        const std::lock_guard<std::mutex> held(lock_);
        values_.push_back(std::move(value));
        changed_.notify_all();
    }
    std::vector<T> all() {
        const std::lock_guard<std::mutex> held(lock_);
        return values_;
    }
    // Waits until n values arrived (at most 10 s) and returns them all.
    std::vector<T> await(size_t n) {
        std::unique_lock<std::mutex> held(lock_);
        awaitFor(held, changed_, [&] { return values_.size() >= n; });
        return values_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<T> values_;
};

// The client session's side of the command client: the names it is told of, new ones as
// they are, deleted ones with "+" (kept) or "-" (purged) in front.
class RecordingManagement : public kqm::veltra::client::ClientManagement {
public:
    void newWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>& descriptor) override {
        descriptors.add(descriptor);
        names.add(descriptor->universalName().value_or(""));
    }
    void deleteWorldObject(const std::string& universalName, bool keepMember) override {
        names.add((keepMember ? "+" : "-") + universalName);
    }
    Recorded<std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>> descriptors;
    Recorded<std::string> names;
};

// An event receiver that records each request.
class RecordingReceiver : public kqm::veltra::client::EventReceiver {
public:
    using Request = std::pair<std::string, std::optional<std::vector<uint8_t>>>;
    void event(const std::string& name, const std::optional<std::vector<uint8_t>>& data) override { requests.add({name, data}); }
    Recorded<Request> requests;
};

// A servlet that gives one answer (none: no result) and records each request's data.
class RecordingServlet : public kqm::veltra::server::Servlet {
public:
    explicit RecordingServlet(std::optional<std::vector<uint8_t>> answer) : answer_(std::move(answer)) {}
    std::optional<kqm::veltra::util::ByteBuffer> request(const std::optional<std::string>& requester,
                                                         const std::optional<std::vector<uint8_t>>& data) override {
        requesters.add(requester);
        requests.add(data);
        if (!answer_) return std::nullopt;
        return kqm::veltra::util::ByteBuffer(*answer_);
    }
    Recorded<std::optional<std::string>> requesters;
    Recorded<std::optional<std::vector<uint8_t>>> requests;

private:
    const std::optional<std::vector<uint8_t>> answer_;
};

// A reliable packet of the longest a request carries, of channel 3 and the minor type, in the
// sender's name, for the server to relay to the destinations (CMD_STREAM_RELIABLE_DATA).
inline kqm::veltra::comm::CommandOutput longRelay(const std::string& sender, const std::vector<std::string>& destinations,
                                                 int32_t minorType) {
    const int32_t size = kqm::veltra::comm::CommandInput::MAX_BLOCK_LENGTH;
    kqm::veltra::comm::Packet packet(sender, 3, minorType, size - 22 - 3 * static_cast<int32_t>(sender.size()));
    kqm::veltra::comm::CommandOutput request(kqm::veltra::comm::Constants::CMD_STREAM_RELIABLE_DATA);
    request.writeInt(static_cast<int32_t>(destinations.size()));
    for (const std::string& name : destinations) request.writeUTF(name);
    request.writeBlock(packet.bytes());
    return request;
}

// A connection to a command port from a loopback address of the test's choosing.
class RawConnection {
public:
    RawConnection(int32_t port, platform::InetAddress from = platform::InetAddress::loopback())
        : socket(platform::TcpSocket::connect(platform::InetAddress::loopback(), port, from, 0, 10000)) {
        socket->setReadTimeout(10000);
    }
    void send(const kqm::veltra::comm::CommandOutput& command) { socket->write(command.bytes()); }
    // Everything the other end writes until it closes the connection (10 s at most).
    std::vector<uint8_t> untilClosed() {
        std::vector<uint8_t> got;
        uint8_t buffer[4096];
        for (int32_t n; (n = socket->read(buffer)) > 0;) got.insert(got.end(), buffer, buffer + n);
        return got;
    }
    // Whether the other end ends the stream (true) or resets the connection (false), what it
    // wrote before dropped (10 s at most): the server's word on whether it took the request.
    bool endsInOrder() {
        try {
            untilClosed();
            return true;
        } catch (const platform::SocketException&) {
            return false;
        }
    }
    std::unique_ptr<platform::TcpSocket> socket;
};

// Sends the request on a connection of its own from the address until the server has read it
// (it then ends the connection in order); the request is carried out in its turn. A request
// that the server resets, as it does one that it could not read whole within its time limit
// on a loaded machine, is sent again, as a client sends it, at most MAX_DELIVERY_TRIES times
// in all; then IOException.
inline constexpr int32_t MAX_DELIVERY_TRIES = 20;
inline void deliver(int32_t port, const kqm::veltra::comm::CommandOutput& request,
                    platform::InetAddress from = platform::InetAddress::loopback()) {
    for (int32_t tries = 1;; ++tries) {
        // A reset while it was sent is told once, by the send: what is read after it is no end.
        bool sent = true;
        std::optional<RawConnection> connection;
        try {
            connection.emplace(port, from);
            // Ended or reset within its time limit; waited for long, since a second try of a
            // request that was taken after all would carry it out twice.
            connection->socket->setReadTimeout(60000);
            connection->send(request);
        } catch (const platform::SocketException&) {
            sent = false;
        }
        if (sent && connection->endsInOrder()) return;
        if (tries == MAX_DELIVERY_TRIES) throw platform::IOException("the request was reset at every try");
    }
}

// A connection from the address to the port on loopback, started without waiting for it: the
// system completes the handshake. Its descriptor (non-blocking, close-on-exec), or -1 when it
// could not be started.
inline int startConnection(const platform::InetAddress& from, int32_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(from.toHostOrder());
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    remote.sin_addr.s_addr = htonl(platform::InetAddress::loopback().toHostOrder());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The bytes of one reply or command: its fields in order.
inline std::vector<uint8_t> fields(const std::function<void(kqm::veltra::comm::CommandOutput&)>& write) {
    kqm::veltra::comm::CommandOutput out;
    write(out);
    return out.bytes();
}

// An event request's bytes: the command, the sender, the receiver's name and the payload.
inline kqm::veltra::comm::CommandOutput eventCommand(const std::string& sender, const std::string& receiver,
                                                     const std::optional<std::vector<uint8_t>>& payload) {
    kqm::veltra::comm::CommandOutput command(kqm::veltra::comm::Constants::CMD_EVENT_REQUEST);
    command.writeUTF(sender);
    command.writeUTF(receiver);
    command.writeBlock(payload);
    return command;
}

// A join's bytes from the host text, for the client's UDP port, with the credentials given
// (none by default): spray capacity 2, latency 0, visibility without limit.
inline kqm::veltra::comm::CommandOutput joinCommand(const std::string& hostText, int32_t udpPort,
                                                    const std::optional<std::vector<uint8_t>>& credentials = std::nullopt) {
    kqm::veltra::comm::CommandOutput command(kqm::veltra::comm::Constants::CMD_JOIN_WORLD);
    command.writeUTF(hostText);
    command.writeInt(udpPort);
    command.writeInt(2);
    command.writeLong(0);
    command.writeFloat(kqm::veltra::comm::Constants::VAL_VISIBILITY_INFINITE);
    command.writeBlock(credentials);
    return command;
}

// What the call printed. A failure of the call passes out, the capture ended.
template <class Call>
std::string printedBy(Call&& call) {
    testing::internal::CaptureStdout();
    try {
        call();
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    return testing::internal::GetCapturedStdout();
}

}  // namespace test
