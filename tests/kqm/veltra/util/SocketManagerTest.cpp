/*
 * Checks the shared count of open sockets and what ends a blocked accept, over real loopback
 * connections. Opening and accepting raise the count, a first close lowers it, and a thread stuck
 * in accept is released by closing the manager.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "kqm/veltra/util/SocketManager.h"
#include "kqm/veltra/util/VeltraThread.h"
#include "platform/Exceptions.h"

using kqm::veltra::util::SocketManager;
using kqm::veltra::util::VeltraThread;

TEST(SocketManagerThreaded, CountsEachConnectionOnceAndClosesItOnce) {
    // Port 0 asks the system for a free port, which the client then reads from the manager.
    SocketManager manager(0);
    // The count is static and shared, so the test compares differences from this value.
    const int32_t before = SocketManager::elementCount();
    std::unique_ptr<platform::TcpSocket> client = SocketManager::socket(platform::InetAddress::loopback(), manager.getLocalPort());
    std::unique_ptr<platform::TcpSocket> served = manager.accept();
    EXPECT_EQ(SocketManager::elementCount(), before + 2);
    EXPECT_EQ(served->getPort(), client->getLocalPort());

    SocketManager::closeSocket(*client);
    // Closing again must not lower the count twice.
    SocketManager::closeSocket(*client);
    EXPECT_EQ(SocketManager::elementCount(), before + 1);
    SocketManager::closeSocket(*served);
    EXPECT_EQ(SocketManager::elementCount(), before);
    EXPECT_THROW(served->write(std::vector<uint8_t>{1}), platform::SocketException);

    manager.close();
    manager.close();
    EXPECT_THROW(manager.accept(), platform::SocketException);
}

// The stop flag wakes nothing: a thread blocked in accept stays blocked until its listening
// socket is closed, then finds the flag set and ends.
TEST(SocketManagerThreaded, StopFlagLeavesAcceptBlockedUntilTheSocketCloses) {
    SocketManager manager(0, 5);
    std::atomic<bool> failedAfterStop{false};
    std::unique_ptr<VeltraThread> thread;
    // The pointer is assigned before start, so the body can use it to read its own stop flag.
    thread = std::make_unique<VeltraThread>(
        [&] {
            try {
                manager.accept();
            } catch (const platform::SocketException&) {
                failedAfterStop = thread->myisInterrupted();
            }
        },
        "Veltra.test.Accept");
    thread->start();
    thread->myinterrupt();
    EXPECT_FALSE(thread->safeJoin(100));
    EXPECT_TRUE(thread->isAlive());
    manager.close();
    EXPECT_TRUE(thread->safeJoin(10000));
    EXPECT_TRUE(failedAfterStop);
}
