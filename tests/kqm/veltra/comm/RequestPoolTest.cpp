#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "kqm/veltra/comm/CommandConnection.h"
#include "kqm/veltra/comm/RequestPool.h"
#include "platform/Exceptions.h"
#include "platform/ServerSocket.h"
#include "support/CommandLinkFixtures.h"

using kqm::veltra::comm::CommandConnection;
using kqm::veltra::comm::RequestPool;
using test::RawConnection;

namespace {

using Clock = std::chrono::steady_clock;

// How the client of a connection learns that the pool stopped: a reset (its request was not
// taken), the end of the stream, or nothing before the deadline.
enum class Ended { RESET, IN_ORDER, NOT_BEFORE_DEADLINE };

Ended endOf(RawConnection& connection, Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    connection.socket->setReadTimeout(static_cast<int32_t>(std::max<int64_t>(left, 1)));
    try {
        return connection.endsInOrder() ? Ended::IN_ORDER : Ended::RESET;
    } catch (const platform::SocketTimeoutException&) {
        return Ended::NOT_BEFORE_DEADLINE;
    }
}

}  // namespace

// A stopped pool ends at once every connection it took on, whatever had become of it: one
// being read, one waiting behind its address's readers, and those admitted a moment before
// the stop, which no thread has taken yet; each client is told by a reset that its request was
// not taken. (A connection left open would hold its client's request until the client's own
// time limit, 10 s for the game's requests, or until the pool is freed.)
TEST(RequestPoolThreaded, StopResetsEveryConnectionItHoldsAtOnce) {
    platform::ServerSocket listening(0, 512, platform::InetAddress::loopback());
    // Reads the request's first byte as the server does (a stop wakes it), then lets the
    // connection go as one whose request was not taken.
    RequestPool* pool = nullptr;
    RequestPool made(
        [&pool](const RequestPool::Place& place) {
            uint8_t first[1];
            try {
                place.connection->socket().read(first);
            } catch (const platform::IOException&) {
            }
            pool->readEnded(place);
            place.connection->socket().abandon();
            place.connection->close();
            pool->awaitTurn(place);
            pool->passTurn(place);
        },
        [](const platform::InetAddress&) { return false; });
    pool = &made;

    // The readers' address holds as many connections as are read at once, and one more that
    // waits; eight other addresses one each, admitted just before the stop.
    const platform::InetAddress readers(0x7F000009u);
    std::vector<platform::InetAddress> from(RequestPool::MAX_READERS_PER_ADDRESS + 1, readers);
    for (uint32_t i = 0; i < 8; ++i) from.push_back(platform::InetAddress(0x7F000020u + i));
    std::vector<std::unique_ptr<RawConnection>> clients;
    std::map<uint32_t, std::vector<std::shared_ptr<CommandConnection>>> accepted;
    for (const platform::InetAddress& address : from) {
        clients.push_back(std::make_unique<RawConnection>(listening.getLocalPort(), address));
        auto connection = std::make_shared<CommandConnection>(listening.accept());
        accepted[connection->socket().getInetAddress().toHostOrder()].push_back(connection);
    }
    ASSERT_EQ(accepted[readers.toHostOrder()].size(), from.size() - 8);
    for (const auto& connection : accepted[readers.toHostOrder()]) ASSERT_TRUE(made.admit(connection));
    for (const auto& [address, connections] : accepted)
        if (address != readers.toHostOrder()) ASSERT_TRUE(made.admit(connections.front()));
    accepted.clear();

    made.stop();
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
    for (size_t i = 0; i < clients.size(); ++i)
        EXPECT_EQ(endOf(*clients[i], deadline), Ended::RESET) << "the connection from " << from[i].toString() << " #" << i;
}
