#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/DatagramSocket.h"
#include "platform/Exceptions.h"
#include "platform/ServerSocket.h"
#include "platform/TcpSocket.h"
#include "support/Eventually.h"
#include "support/Threads.h"

using platform::DatagramSocket;
using platform::InetAddress;
using platform::ServerSocket;
using platform::TcpSocket;

namespace {
using Clock = std::chrono::steady_clock;

int64_t millisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A connected pair over the loopback interface.
struct Connection {
    ServerSocket server{0, 0, InetAddress::loopback()};
    std::unique_ptr<TcpSocket> client = TcpSocket::connect(InetAddress::loopback(), server.getLocalPort(), 5000);
    std::unique_ptr<TcpSocket> served = server.accept();
};

// Whether the thread sleeps in the kernel in a poll, where every blocking wait of the sockets
// sleeps: a sleep anywhere else (on a lock on the way there) would let the wake come before
// the wait. Where the system does not tell the call, any sleep counts.
bool sleepsInPoll(pid_t thread) {
    const std::string task = "/proc/self/task/" + std::to_string(thread);
    if (test::taskState(task + "/stat") != 'S') return false;
    std::ifstream call(task + "/syscall");
    long number = -1;
    if (!(call >> number)) return true;
#ifdef SYS_poll
    if (number == SYS_poll) return true;
#endif
    return number == SYS_ppoll;
}

// The processor time that the thread has spent, in seconds; 0 once it has ended.
double processorSeconds(std::thread& thread) {
    clockid_t clock{};
    timespec spent{};
    if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || clock_gettime(clock, &spent) != 0) return 0.0;
    return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) * 1e-9;
}

// Runs blocked on a thread of its own, waits until that thread sleeps in its socket's wait,
// runs wake and expects blocked to fail with SocketException soon after.
//
// Each wait on the thread, for its sleep and then for its call's return after the wake, ends
// early when the thread has spent a second of processor time meanwhile (a wait that spins):
// it is bounded by what the thread does, not by the clock, since on a loaded machine the
// thread may wait many seconds for a core. The clock's bound is only for a thread that never
// runs. The first also ends when the call returns unwoken, the second when the thread sleeps
// in its poll again: a wake reaches a poll asleep before wake returns, so one that still
// sleeps there was not woken. A call that the wake left asleep or spinning is never joined:
// the program ends with the failure instead of waiting for it.
void expectWokenBy(const std::function<void()>& blocked, const std::function<void()>& wake) {
    std::atomic<int> outcome{0};  // 1: SocketException, 2: anything else
    std::atomic<pid_t> thread{0};
    std::thread waiter([&] {
        thread = test::threadId();
        try {
            blocked();
            outcome = 2;
        } catch (const platform::SocketException&) {
            outcome = 1;
        } catch (...) {
            outcome = 2;
        }
    });
    // Waits until the thread sleeps in its poll, its call has returned, or it has spent a
    // second of processor time since it had spent `from`.
    const auto await = [&](double from) {
        test::eventually(
            [&] { return (thread != 0 && sleepsInPoll(thread)) || outcome != 0 || processorSeconds(waiter) > from + 1.0; },
            std::chrono::minutes(2));
    };
    await(0.0);
    const bool asleep = thread != 0 && sleepsInPoll(thread);
    EXPECT_TRUE(asleep) << "the call's outcome: " << outcome.load() << ", its thread's processor time "
                        << processorSeconds(waiter) << " s";
    EXPECT_EQ(outcome.load(), 0);
    const double beforeWake = processorSeconds(waiter);
    wake();
    await(beforeWake);
    if (outcome == 0 && sleepsInPoll(thread)) {
        ADD_FAILURE() << "the wake was lost: the call still sleeps in its poll";
        std::abort();
    }
    if (outcome == 0 && processorSeconds(waiter) > beforeWake + 1.0) {
        ADD_FAILURE() << "the woken call spins: its thread spent " << processorSeconds(waiter) - beforeWake
                      << " s of processor time since the wake without returning";
        std::abort();
    }
    waiter.join();
    EXPECT_EQ(outcome.load(), 1);
}

std::set<int> openDescriptors() {
    std::set<int> fds;
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.') fds.insert(std::stoi(e->d_name));
    fds.erase(dirfd(dir));
    closedir(dir);
    return fds;
}
}  // namespace

TEST(SocketThreaded, TcpCarriesBytesBothWays) {
    Connection c;
    EXPECT_EQ(c.served->getPort(), c.client->getLocalPort());
    EXPECT_EQ(c.client->getPort(), c.server.getLocalPort());
    EXPECT_EQ(c.served->getInetAddress(), InetAddress::loopback());

    c.client->setTcpNoDelay(true);
    EXPECT_TRUE(c.client->getTcpNoDelay());
    c.client->write(std::vector<uint8_t>{1, 2, 3, 4, 5});
    std::vector<uint8_t> got(5);
    c.served->readFully(got);
    EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3, 4, 5}));

    c.served->write(std::vector<uint8_t>{9});
    c.served->close();
    uint8_t b[4];
    EXPECT_EQ(c.client->read(b), 1);
    EXPECT_EQ(c.client->read(b), -1);  // the peer closed
    EXPECT_THROW(c.client->readFully(b), platform::EOFException);
}

TEST(SocketThreaded, ConnectsFromAGivenLocalAddress) {
    ServerSocket server(0, 0, InetAddress::loopback());
    const InetAddress local = *InetAddress::parse("127.0.0.2");
    std::unique_ptr<TcpSocket> client = TcpSocket::connect(InetAddress::loopback(), server.getLocalPort(), local, 0);
    std::unique_ptr<TcpSocket> served = server.accept();
    EXPECT_EQ(client->getLocalAddress(), local);
    EXPECT_EQ(served->getInetAddress(), local);
}

TEST(SocketThreaded, RefusedConnectionFails) {
    int32_t port;
    {
        ServerSocket gone(0, 0, InetAddress::loopback());
        port = gone.getLocalPort();
    }
    EXPECT_THROW(TcpSocket::connect(InetAddress::loopback(), port, 5000), platform::SocketException);
    EXPECT_THROW(TcpSocket::connect(InetAddress::loopback(), 65536), platform::IllegalArgumentException);
}

TEST(SocketThreaded, ReadsAndWritesKeepTheirTimeLimits) {
    Connection c;
    c.served->setReadTimeout(50);
    uint8_t b[1];
    const auto start = Clock::now();
    EXPECT_THROW(c.served->read(b), platform::SocketTimeoutException);
    EXPECT_GE(millisSince(start), 50);
    c.client->write(std::vector<uint8_t>{7});  // the connection still works
    EXPECT_EQ(c.served->read(b), 1);
    EXPECT_EQ(b[0], 7);

    // Nobody reads: the write fills the buffers and then runs out of time.
    c.client->setWriteTimeout(100);
    EXPECT_THROW(c.client->write(std::vector<uint8_t>(32 << 20)), platform::SocketTimeoutException);

    ServerSocket server(0, 0, InetAddress::loopback());
    server.setAcceptTimeout(30);
    EXPECT_THROW(server.accept(), platform::SocketTimeoutException);
}

// Writes use MSG_NOSIGNAL: a write to a peer that has gone fails instead of raising SIGPIPE,
// which would end the test program.
TEST(SocketThreaded, WriteToAClosedPeerRaisesNoSignal) {
    Connection c;
    c.served->close();
    EXPECT_THROW(
        {
            for (int i = 0; i < 100; ++i) {
                c.client->write(std::vector<uint8_t>(1000));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        },
        platform::SocketException);
}

TEST(SocketThreaded, ShutdownWakesBlockedAcceptReadAndReceive) {
    ServerSocket server(0, 0, InetAddress::loopback());
    expectWokenBy([&] { server.accept(); }, [&] { server.shutdown(); });
    EXPECT_THROW(server.accept(), platform::SocketException);

    Connection c;
    uint8_t b[1];
    expectWokenBy([&] { c.served->read(b); }, [&] { c.served->shutdown(); });
    EXPECT_EQ(c.client->read(b), -1);  // the peer sees the end of the stream

    DatagramSocket udp(0, InetAddress::loopback());
    expectWokenBy([&] { udp.receive(b); }, [&] { udp.close(); });
    EXPECT_FALSE(udp.close());
    EXPECT_TRUE(udp.isClosed());
}

// An abandoned connection wakes its blocked reader as a shutdown does, but tells the peer
// nothing until the close, which resets it: the peer's read fails where after a shutdown it
// finds the end of the stream. Once shut down, abandon changes nothing.
TEST(SocketThreaded, AnAbandonedConnectionWakesItsReaderAndResetsThePeer) {
    Connection c;
    uint8_t b[1];
    expectWokenBy([&] { c.served->read(b); }, [&] { c.served->abandon(); });
    c.client->setReadTimeout(100);
    EXPECT_THROW(c.client->read(b), platform::SocketTimeoutException);  // nothing told yet
    c.served->close();
    c.client->setReadTimeout(5000);
    EXPECT_THROW(c.client->read(b), platform::SocketException);

    Connection ended;
    ended.served->shutdown();
    ended.served->abandon();
    ended.served->close();
    EXPECT_EQ(ended.client->read(b), -1);
}

TEST(SocketThreaded, DatagramsCarryTheirSourceAndRealLength) {
    DatagramSocket receiver(0, InetAddress::loopback());
    DatagramSocket sender(0, InetAddress::loopback());
    std::vector<uint8_t> big(1100);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i);
    sender.send(big, InetAddress::loopback(), receiver.getLocalPort());
    std::vector<uint8_t> into(1000);
    const DatagramSocket::Received got = receiver.receive(into);
    EXPECT_EQ(got.length, 1100);
    EXPECT_EQ(got.address, InetAddress::loopback());
    EXPECT_EQ(got.port, sender.getLocalPort());
    EXPECT_TRUE(std::equal(into.begin(), into.end(), big.begin()));

    receiver.setReceiveTimeout(30);
    EXPECT_THROW(receiver.receive(into), platform::SocketTimeoutException);

    sender.setBroadcast(true);
    EXPECT_TRUE(sender.getBroadcast());
    sender.setBroadcast(false);
    EXPECT_FALSE(sender.getBroadcast());
}

TEST(SocketThreaded, WildcardBindsShareAPortOnlyWithAddressReuse) {
    DatagramSocket first(0, InetAddress::any(), true);
    const int32_t port = first.getLocalPort();
    EXPECT_TRUE(first.getLocalAddress().isAny());
    DatagramSocket second(port, InetAddress::any(), true);
    EXPECT_EQ(second.getLocalPort(), port);
    EXPECT_THROW(DatagramSocket(port, InetAddress::any(), false), platform::SocketException);

    DatagramSocket sender(0, InetAddress::loopback());
    sender.send(std::vector<uint8_t>{42}, InetAddress::loopback(), port);
    // Unicast to a shared port reaches one of the sockets.
    first.setReceiveTimeout(200);
    second.setReceiveTimeout(200);
    uint8_t b[1] = {};
    int received = 0;
    for (DatagramSocket* s : {&first, &second}) {
        try {
            received += s->receive(b).length;
        } catch (const platform::SocketTimeoutException&) {
        }
    }
    EXPECT_EQ(received, 1);
    EXPECT_EQ(b[0], 42);
}

TEST(SocketThreaded, DescriptorsAreCloseOnExec) {
    const std::set<int> before = openDescriptors();
    ServerSocket server(0, 0, InetAddress::loopback());
    DatagramSocket udp(0, InetAddress::loopback());
    std::unique_ptr<TcpSocket> client = TcpSocket::connect(InetAddress::loopback(), server.getLocalPort());
    std::unique_ptr<TcpSocket> served = server.accept();
    int fresh = 0;
    for (int fd : openDescriptors()) {
        if (before.count(fd)) continue;
        ++fresh;
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
    }
    EXPECT_GE(fresh, 4);
}
