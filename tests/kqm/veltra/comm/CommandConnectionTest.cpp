#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kqm/veltra/comm/CommandConnection.h"
#include "kqm/veltra/comm/CommandInput.h"
#include "kqm/veltra/comm/CommandOutput.h"
#include "platform/Exceptions.h"
#include "platform/ServerSocket.h"
#include "platform/TcpSocket.h"
#include "support/Bytes.h"
#include "support/CommandLinkFixtures.h"
#include "support/Eventually.h"

using kqm::veltra::comm::CommandConnection;
using kqm::veltra::comm::CommandInput;
using kqm::veltra::comm::CommandOutput;
using kqm::veltra::comm::WriteBudget;

namespace {

const platform::InetAddress LOOPBACK = platform::InetAddress::loopback();

// A connection's two ends over loopback: the server's, as a command connection under the
// budget, and the client's.
struct Ends {
    explicit Ends(std::shared_ptr<WriteBudget> budget = WriteBudget::process()) {
        platform::ServerSocket listening(0, 0, LOOPBACK);
        client = platform::TcpSocket::connect(LOOPBACK, listening.getLocalPort(), 10000);
        server = std::make_shared<CommandConnection>(listening.accept(), std::move(budget));
    }
    // Fills what the connection holds below the command connection (the kernel's buffers, the
    // client reading nothing), so that what is written next waits in its queue; the bytes it
    // took.
    size_t fill() {
        const std::vector<uint8_t> chunk(64 * 1024);
        size_t taken = 0;
        for (int32_t round = 0; round < 2; ++round) {
            for (size_t n; (n = server->socket().writeSome(chunk)) > 0;) taken += n;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return taken;
    }
    std::unique_ptr<platform::TcpSocket> client;
    std::shared_ptr<CommandConnection> server;
};

// Whether the client finds the connection ended, once it has read what the kernel held.
bool endedAt(platform::TcpSocket& client) {
    std::vector<uint8_t> buffer(1 << 20);
    client.setReadTimeout(10000);
    try {
        while (client.read(buffer) > 0) {
        }
    } catch (const platform::SocketTimeoutException&) {
        return false;
    } catch (const platform::IOException&) {
    }
    return true;
}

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

// What would wait past the budget fails the connection, when it is the one that holds the
// most: that write and every later one fail, and the client, which reads nothing meanwhile,
// finds the connection ended.
TEST(CommandConnectionThreaded, AQueuePastTheBudgetFailsTheConnection) {
    Ends ends(std::make_shared<WriteBudget>());
    ends.server->socket().setWriteTimeout(20000);
    const std::vector<uint8_t> big = block(WriteBudget::MAX_BYTES / 2, 1);
    const std::string printed = test::printedBy([&] {
        // What the connection holds is far below the budget, so a few writes reach it.
        int32_t writes = 0;
        try {
            for (; writes < 8; ++writes) ends.server->write(big);
        } catch (const platform::SocketException&) {
            ADD_FAILURE() << "the connection failed before its queue reached the budget";
        } catch (const platform::IOException&) {
        }
        EXPECT_LT(writes, 8);
        EXPECT_THROW(ends.server->write(block(1, 1)), platform::SocketException);
        EXPECT_FALSE(ends.server->awaitWritten());
    });
    EXPECT_TRUE(printed.starts_with("WARNING:  CommandConnection:  Failed the connection to 127.0.0.1:" +
                                    std::to_string(ends.client->getLocalPort()) + ", which held "))
        << printed;
    EXPECT_TRUE(endedAt(*ends.client));
}

// A write that would pass the budget fails another connection that holds more of what waits,
// with one line: that connection's queue leaves the budget, its client finds it ended and its
// later writes fail, while the write goes out whole. The shared body of a command is queued
// as it is.
TEST(CommandConnectionThreaded, AWritePastTheBudgetFailsTheConnectionThatHoldsTheMost) {
    constexpr size_t MIB = 1024 * 1024;
    auto budget = std::make_shared<WriteBudget>(8 * MIB);
    // What the budget holds, read as its writers change it: under its lock.
    const auto held = [&budget] {
        const std::lock_guard<std::mutex> locked(budget->lock());
        return budget->heldBytes();
    };
    Ends quiet(budget);
    Ends busy(budget);
    quiet.fill();
    const size_t filled = busy.fill();
    quiet.server->write(block(6 * MIB, 1));
    CommandOutput head;
    head.writeBlockCount(4 * MIB);
    const WriteBudget::Pieces body = WriteBudget::piecesOf(std::vector<uint8_t>(4 * MIB, uint8_t{2}));
    const std::string printed = test::printedBy([&] { busy.server->write(head.bytes(), body); });
    EXPECT_TRUE(printed.starts_with("WARNING:  CommandConnection:  Failed the connection to 127.0.0.1:" +
                                    std::to_string(quiet.client->getLocalPort()) + ", which held "))
        << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    // The body's pieces are held as they are: the same command again costs only its head.
    // The second command holds every piece until it goes out, after the first; what the kernel
    // takes of the first meanwhile (it may take more than fill() saw) only lets the first go of
    // pieces the second holds. So the budget holds the body once and at most the two heads.
    busy.server->write(head.bytes(), body);
    EXPECT_GE(held(), 4 * MIB + head.bytes().size());
    EXPECT_LE(held(), 4 * MIB + 2 * head.bytes().size());
    EXPECT_THROW(quiet.server->write(block(1, 1)), platform::SocketException);
    EXPECT_FALSE(quiet.server->awaitWritten());
    EXPECT_TRUE(endedAt(*quiet.client));

    auto written = std::async(std::launch::async, [&] { return busy.server->awaitWritten(); });
    std::vector<uint8_t> before(filled);
    busy.client->readFully(before);
    CommandInput in(*busy.client, std::nullopt);
    EXPECT_EQ(in.readBlock(), test::joined(body));
    EXPECT_EQ(in.readBlock(), test::joined(body));
    EXPECT_TRUE(written.get());
    EXPECT_EQ(held(), 0u);
}

// What has gone out of a long command leaves the budget piece by piece while the client reads
// it: the budget holds what remains to be sent (to a piece), not the whole command, so another
// connection's write that fits beside what remains fails nobody. The command is longer than
// the kernel's buffers take, so that part of it waits in the queue whatever they take.
TEST(CommandConnectionThreaded, APartlySentCommandCountsWhatRemains) {
    constexpr size_t MIB = 1024 * 1024;
    auto budget = std::make_shared<WriteBudget>(64 * MIB);
    const auto held = [&budget] {
        const std::lock_guard<std::mutex> locked(budget->lock());
        return budget->heldBytes();
    };
    Ends reading(budget);
    Ends other(budget);
    const size_t filled = reading.fill();
    other.fill();
    std::vector<uint8_t> command(56 * MIB);
    for (size_t i = 0; i < command.size(); ++i) command[i] = static_cast<uint8_t>(i % 251);
    reading.server->write(command);

    // The client reads what filled the connection and 8 MiB of the command.
    std::vector<uint8_t> got(filled);
    reading.client->readFully(got);
    got.resize(8 * MIB);
    reading.client->readFully(got);
    EXPECT_TRUE(test::eventually([&] { return held() <= command.size() - got.size() + WriteBudget::PIECE_BYTES; }))
        << held() << " bytes held";
    const std::string printed = test::printedBy([&] { other.server->write(std::vector<uint8_t>(12 * MIB, 4)); });
    EXPECT_EQ(printed, "");

    // The command arrives whole.
    size_t at = got.size();
    EXPECT_TRUE(std::equal(got.begin(), got.end(), command.begin()));
    got.resize(MIB);
    for (; at < command.size(); at += got.size()) {
        got.resize(std::min(got.size(), command.size() - at));
        reading.client->readFully(got);
        ASSERT_TRUE(std::equal(got.begin(), got.end(), command.begin() + static_cast<std::ptrdiff_t>(at))) << at;
    }
    EXPECT_TRUE(reading.server->awaitWritten());
}
