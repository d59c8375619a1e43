#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "kqm/veltra/comm/CommandConnection.h"
#include "kqm/veltra/comm/CommandInput.h"
#include "kqm/veltra/comm/CommandOutput.h"
#include "platform/Exceptions.h"
#include "platform/ServerSocket.h"
#include "platform/TcpSocket.h"
#include "support/CommandLinkFixtures.h"

using kqm::veltra::comm::CommandConnection;
using kqm::veltra::comm::CommandInput;
using kqm::veltra::comm::CommandOutput;

namespace {

const platform::InetAddress LOOPBACK = platform::InetAddress::loopback();

// A connection's two ends over loopback: the server's, as a command connection, and the
// client's.
struct Ends {
    Ends() {
        platform::ServerSocket listening(0, 0, LOOPBACK);
        client = platform::TcpSocket::connect(LOOPBACK, listening.getLocalPort(), 10000);
        server = std::make_shared<CommandConnection>(listening.accept());
    }
    std::unique_ptr<platform::TcpSocket> client;
    std::shared_ptr<CommandConnection> server;
};

std::vector<uint8_t> block(size_t n, uint8_t fill) {
    CommandOutput out;
    out.writeBlock(std::vector<uint8_t>(n, fill));
    return out.bytes();
}

}  // namespace

// Commands longer than the connection holds return at once and go out whole, in the order
// written, while the client reads them.
TEST(CommandConnectionThreaded, CommandsPastWhatTheConnectionHoldsGoOutWholeInOrder) {
    Ends ends;
    const std::vector<uint8_t> big = block(8 * 1024 * 1024, 1);
    const std::vector<uint8_t> small = block(3, 2);
    ends.server->write(big);
    ends.server->write(small);
    ends.server->write(big);
    auto written = std::async(std::launch::async, [&] { return ends.server->awaitWritten(); });

    CommandInput in(*ends.client, std::nullopt);
    EXPECT_EQ(in.readBlock(), std::vector<uint8_t>(8 * 1024 * 1024, 1));
    EXPECT_EQ(in.readBlock(), std::vector<uint8_t>(3, 2));
    EXPECT_EQ(in.readBlock(), std::vector<uint8_t>(8 * 1024 * 1024, 1));
    EXPECT_TRUE(written.get());
}

// What would wait past the queue's cap fails the connection: that write and every later one
// fail, and the client, which reads nothing meanwhile, finds the connection ended.
TEST(CommandConnectionThreaded, AQueuePastItsCapFailsTheConnection) {
    Ends ends;
    ends.server->socket().setWriteTimeout(20000);
    const std::vector<uint8_t> big = block(CommandConnection::MAX_QUEUED_BYTES / 2, 1);
    const std::string printed = test::printedBy([&] {
        // What the connection holds is far below the cap, so a few writes reach it.
        int32_t writes = 0;
        try {
            for (; writes < 8; ++writes) ends.server->write(big);
        } catch (const platform::SocketException&) {
            ADD_FAILURE() << "the connection failed before its queue reached the cap";
        } catch (const platform::IOException&) {
        }
        EXPECT_LT(writes, 8);
        EXPECT_THROW(ends.server->write(block(1, 1)), platform::SocketException);
        EXPECT_FALSE(ends.server->awaitWritten());
    });
    uint8_t buffer[64 * 1024];
    ends.client->setReadTimeout(10000);
    int32_t n = 0;
    try {
        while ((n = ends.client->read(buffer)) > 0) {
        }
    } catch (const platform::SocketException&) {
        n = -1;
    }
    EXPECT_EQ(n, -1);
}
