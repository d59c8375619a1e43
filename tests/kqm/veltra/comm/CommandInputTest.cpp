#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kqm/veltra/comm/CommandInput.h"
#include "kqm/veltra/comm/CommandOutput.h"
#include "platform/Exceptions.h"
#include "platform/ServerSocket.h"
#include "platform/TcpSocket.h"
#include "support/Eventually.h"
#include "support/TempFolder.h"
#include "support/TestProcess.h"
#include "support/Threads.h"

using kqm::veltra::comm::CommandInput;
using kqm::veltra::comm::CommandOutput;
using namespace std::chrono_literals;

namespace {

constexpr const char* STOPPED_READER_VARIABLE = "TARVEL_STOPPED_READER";
// The deadline of the stopped reader's request, from its start.
constexpr std::chrono::milliseconds READER_DEADLINE{500};

// Both ends of a loopback connection.
struct Connection {
    Connection() {
        writer = platform::TcpSocket::connect(platform::InetAddress::loopback(), listener.getLocalPort(), 10000);
        reader = listener.accept();
    }
    platform::ServerSocket listener{0, 0, platform::InetAddress::loopback()};
    std::unique_ptr<platform::TcpSocket> writer;
    std::unique_ptr<platform::TcpSocket> reader;
};

// Writes the bytes in pieces of the given sizes (the rest in the last), a moment apart, so
// that the reader meets them cut at those points.
void writeInPieces(platform::TcpSocket& to, const std::vector<uint8_t>& bytes, const std::vector<size_t>& sizes) {
    size_t at = 0;
    for (const size_t size : sizes) {
        to.write(std::span(bytes).subspan(at, size));
        at += size;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    to.write(std::span(bytes).subspan(at));
}

// CommandInputThreaded.DISABLED_StoppedReader in a process of its own, in the mode given,
// and what it printed.
struct StoppedReader {
    explicit StoppedReader(const std::string& mode)
        : process("CommandInputThreaded.DISABLED_StoppedReader", STOPPED_READER_VARIABLE, mode, log) {
        EXPECT_TRUE(process.started());
    }
    std::string logged() const {
        std::ifstream in(log);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    test::TempFolder folder{"stopped_reader"};
    const std::string log = folder.file("reader.log");
    test::TestProcess process;
};

}  // namespace

// Fields read from a connection come out whole however the bytes arrive: cut inside a field,
// several commands in one piece, and a block longer than one read ahead, which is read
// around the bytes already read ahead. The connection's end inside a field is an
// EOFException.
TEST(CommandInputThreaded, FieldsFromAConnectionComeOutWholeHoweverTheyArrive) {
    std::vector<uint8_t> block(3 * CommandInput::READ_AHEAD + 17);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
    CommandOutput out;
    out.writeInt(7);
    out.writeUTF("first");
    out.writeBlock(block);
    out.writeLong(-2);
    out.writeBlock(std::nullopt);
    out.writeUTF("last");
    out.writeInt(1);  // then the stream ends two bytes into the next int

    Connection connection;
    std::thread writing([&] {
        std::vector<uint8_t> bytes = out.bytes();
        bytes.push_back(0);
        bytes.push_back(0);
        writeInPieces(*connection.writer, bytes, {2, 12, 5000, CommandInput::READ_AHEAD, 3});
        connection.writer->shutdown();
    });
    CommandInput in(*connection.reader, std::chrono::steady_clock::now() + std::chrono::seconds(10));
    EXPECT_EQ(in.readInt(), 7);
    EXPECT_EQ(in.readUTF(), "first");
    EXPECT_EQ(in.readBlock(), block);
    EXPECT_EQ(in.readLong(), -2);
    EXPECT_EQ(in.readBlock(), std::nullopt);
    EXPECT_EQ(in.readUTF(), "last");
    EXPECT_EQ(in.readInt(), 1);
    EXPECT_THROW(in.readInt(), platform::EOFException);
    writing.join();
}

// Past its deadline a request keeps what had already arrived, but a sender that goes on
// dripping bytes faster than any wait is not read for ever: the first read past the deadline
// that takes less than it has room for is the last, long before the block is whole.
TEST(CommandInputThreaded, PastTheDeadlineOnlyWhatHadArrivedIsTaken) {
    const auto past = std::chrono::steady_clock::now() - std::chrono::milliseconds(1);
    {
        Connection connection;
        CommandOutput out;
        out.writeUTF("arrived in time");
        connection.writer->write(out.bytes());
        CommandInput in(*connection.reader, past);
        EXPECT_EQ(in.readUTF(), "arrived in time");
    }
    Connection connection;
    std::atomic<bool> done{false};
    std::atomic<int> dripped{0};
    std::thread dripping([&] {
        const uint8_t length[4] = {0, 1, 0, 0};  // a block of 65,536 bytes
        const uint8_t one = 1;
        try {
            connection.writer->write(std::span(length));
            while (!done) {
                connection.writer->write(std::span(&one, 1));
                ++dripped;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        } catch (const std::exception&) {
        }
    });
    CommandInput in(*connection.reader, past);
    EXPECT_THROW(in.readBlock(), platform::SocketTimeoutException);
    EXPECT_LT(dripped.load(), 5000);
    done = true;
    connection.reader->close();
    dripping.join();
}

// What a reader in a process of its own (the tests below run it and stop it) does, as the
// variable says: "sender", a reader with its sender in the same process, as the server and
// the client of the hosting machine are: the process stops itself while the reader waits, and
// the sender's moment, past the reader's deadline, comes while it is stopped, so that its
// request arrives in time only if the reader does not count the stop. "silent": a reader
// whose sender never writes. Either prints what it read or how it failed, and when.
TEST(CommandInputThreaded, DISABLED_StoppedReader) {
    const char* mode = std::getenv(STOPPED_READER_VARIABLE);
    ASSERT_NE(mode, nullptr);
    const bool withSender = std::string(mode) == "sender";
    Connection connection;
    const auto start = std::chrono::steady_clock::now();
    CommandInput in(*connection.reader, start + READER_DEADLINE);
    const pid_t readerThread = test::threadId();
    std::thread sending;
    if (withSender) {
        sending = std::thread([&] {
            ASSERT_TRUE(test::eventually([&] { return test::isAsleep(readerThread); }, 60s));
            ::raise(SIGSTOP);
            std::this_thread::sleep_until(start + READER_DEADLINE + 200ms);
            // A moment more once the process goes on, as a sender that had yet to write takes.
            std::this_thread::sleep_for(100ms);
            CommandOutput out;
            out.writeUTF("sent once let go");
            connection.writer->write(out.bytes());
        });
    }
    std::cout << "reading" << std::endl;
    try {
        const std::string request = in.readUTF();
        std::cout << "read: " << request << std::endl;
    } catch (const std::exception& e) {
        std::cout << "failed: " << e.what() << std::endl;
    }
    std::cout << "after " << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
              << " ms" << std::endl;
    if (sending.joinable()) sending.join();
}

// A process that stops itself while its reader waits for its own sender, past the reader's
// deadline: once it goes on, the reader does not count the time that neither of them ran
// and takes the request.
TEST(CommandInputThreaded, AReaderStoppedWithItsSenderTakesTheRequestOnceLetGo) {
    StoppedReader reader("sender");
    ASSERT_TRUE(test::eventually([&] { return reader.process.isStopped(); }, 60s)) << reader.logged();
    std::this_thread::sleep_for(READER_DEADLINE + 1s);
    reader.process.resume();
    EXPECT_EQ(reader.process.wait(60s), 0) << reader.logged();
    EXPECT_NE(reader.logged().find("read: sent once let go"), std::string::npos) << reader.logged();
}

// A reader stopped again and again, each time for longer than it waits, and let run for a
// moment in between: the time it gets back is not the sum of its stops, so it gives up on its
// silent sender while the stops go on.
TEST(CommandInputThreaded, AReaderStoppedAgainAndAgainGivesUpOnASilentSender) {
    constexpr int STOPS = 12;
    StoppedReader reader("silent");
    ASSERT_TRUE(test::eventually([&] { return reader.logged().find("reading") != std::string::npos; }, 60s))
        << reader.logged();
    int stops = 0;
    while (stops < STOPS && reader.logged().find("failed") == std::string::npos) {
        reader.process.stop();
        ++stops;
        std::this_thread::sleep_for(READER_DEADLINE + 600ms);
        reader.process.resume();
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(reader.process.wait(60s), 0) << reader.logged();
    RecordProperty("stops", std::to_string(stops));
    EXPECT_NE(reader.logged().find("failed: read timed out"), std::string::npos) << reader.logged();
    EXPECT_LT(stops, STOPS) << reader.logged();
}
