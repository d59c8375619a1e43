#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/BackplaneFixtures.h"
#include "kqm/veltra/comm/ChannelBackplaneImpl.h"
#include "kqm/veltra/comm/PacketReceiver.h"
#include "platform/DatagramSocket.h"
#include "platform/Exceptions.h"
#include "support/Eventually.h"
#include "support/Threads.h"
#include "support/VeltraStandIns.h"

using kqm::veltra::comm::ChannelBackplaneImpl;
using kqm::veltra::comm::PacketReceiver;
using test::packetBytes;
using test::RecordingChannel;

namespace {

// A bare backplane with channel 1 and the counts of its notices, and a socket that sends to
// it over loopback.
struct Receiving {
    test::StandInSession session;
    ChannelBackplaneImpl& backplane = session.makeBare();
    RecordingChannel channel{session, 1};
    test::PacketCounts counts;
    platform::DatagramSocket out{0, platform::InetAddress::loopback()};

    Receiving() {
        session.directory->addPeerPacketProcessedListener(&counts);
        session.directory->addUDPPeerPacketListener(&counts);
        session.directory->addFatalErrorInternalListener(&counts);
    }
    ~Receiving() {
        backplane.destroy(0);
        session.directory->removePeerPacketProcessedListener(&counts);
        session.directory->removeUDPPeerPacketListener(&counts);
        session.directory->removeFatalErrorInternalListener(&counts);
    }

    // Channel 1's message of type n.
    void send(int32_t n) { send(packetBytes("t", 1, n)); }
    void send(const std::vector<uint8_t>& bytes) { out.send(bytes, platform::InetAddress::loopback(), backplane.localUDPPort()); }

    std::vector<int32_t> typesHanded(size_t n) {
        std::vector<int32_t> types;
        for (const RecordingChannel::Message& m : channel.await(n)) types.push_back(m.minorType);
        return types;
    }
};

int64_t millisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// The first datagram is packet 0 and is handed on at once; destroy wakes and joins both
// threads without waiting for another datagram.
TEST(PacketReceiverThreaded, DatagramsAreHandedInOrderAndDestroyJoinsBothThreadsPromptly) {
    Receiving r;
    r.send(0);
    EXPECT_EQ(r.typesHanded(1), std::vector<int32_t>{0});
    r.send(1);
    r.send(2);
    EXPECT_EQ(r.typesHanded(3), (std::vector<int32_t>{0, 1, 2}));
    ASSERT_TRUE(r.counts.awaitDispatched(3));
    EXPECT_EQ(r.counts.processed(), 3);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(r.backplane.destroy(2),
              "ChannelBackplaneImpl:  destroy with error code 2\n"
              "PacketReceiver:  destroy with error code 2\n"
              "PacketDispatcher:  destroy with error code 2\n");
    EXPECT_LT(millisSince(start), 1000);
    // Nothing more is received.
    r.send(3);
    EXPECT_EQ(r.counts.receivedBits().size(), 3u);
}

// 40 packets counted while packet 0 is handled: the dispatcher goes on with packet 10 (the
// oldest of the last 31) and then 11 to 40; packets 1 to 9 are dropped.
TEST(PacketReceiverThreaded, DispatcherMoreThanThirtyOneBehindDropsTheOldest) {
    Receiving r;
    r.channel.holdAt(0);
    r.send(0);
    ASSERT_TRUE(r.channel.awaitHeld());
    for (int32_t n = 1; n <= 40; ++n) r.send(n);
    ASSERT_TRUE(r.counts.awaitReceived(41));
    r.channel.release();

    std::vector<int32_t> expected{0};
    for (int32_t n = 10; n <= 40; ++n) expected.push_back(n);
    EXPECT_EQ(r.typesHanded(expected.size()), expected);
    // And then the next, in its turn.
    r.send(41);
    expected.push_back(41);
    EXPECT_EQ(r.typesHanded(expected.size()), expected);
    EXPECT_TRUE(r.counts.awaitDispatched(static_cast<int32_t>(expected.size())));
}

// A datagram longer than a receive buffer is cut to it, and told in bits of what was kept.
TEST(PacketReceiverThreaded, LongDatagramIsCutToTheBuffer) {
    Receiving r;
    std::vector<uint8_t> bytes = packetBytes("t", 1, 7);
    bytes.resize(1022, 0x55);
    r.send(bytes);
    const std::vector<RecordingChannel::Message> got = r.channel.await(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rest.size(), 1000u - 24);
    ASSERT_TRUE(r.counts.awaitReceived(1));
    EXPECT_EQ(r.counts.receivedBits(), std::vector<int32_t>{8000});
}

// A receive that fails is printed once and told once to the fatal-error notifier; the
// receiver goes on and the next datagram arrives.
TEST(PacketReceiverThreaded, ReceiveFailureIsReportedAndReceivingGoesOn) {
    Receiving r;
    // The receive after the next datagram times out (or the first, when the receiver had
    // not begun to wait as the limit was set: then before that datagram); the listener
    // lifts the limit again. The print is caught from before the limit is set.
    r.counts.onFatal = [&] { r.backplane.inSocket().setReceiveTimeout(0); };
    testing::internal::CaptureStdout();
    r.backplane.inSocket().setReceiveTimeout(30);
    r.send(0);
    ASSERT_TRUE(r.counts.awaitFatal(1));
    r.send(1);
    EXPECT_EQ(r.typesHanded(2), (std::vector<int32_t>{0, 1}));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Exception PacketReceiver.run:  receive timed out\nSocketTimeoutException: receive timed out\n");
    EXPECT_EQ(r.counts.fatal(), std::vector<std::string>{"PacketReceiver:  FATAL ERROR:  receive timed out\n"});
}

// A failure that the backplane lets out is printed by the dispatcher, which serves the next
// packet.
TEST(PacketReceiverThreaded, FailureEscapingTheBackplaneIsPrintedAndTheNextPacketServed) {
    Receiving r;
    r.channel.failAt = 0;
    r.channel.failure = [] { throw platform::IllegalStateException("bad"); };
    testing::internal::CaptureStdout();
    r.send(0);
    ASSERT_TRUE(r.counts.awaitDispatched(1));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Exception PacketDispatcher.run:  bad\nIllegalStateException: bad\n");
    r.send(1);
    EXPECT_EQ(r.typesHanded(2), (std::vector<int32_t>{0, 1}));
    // The channel has the packet before the processed notice goes out: wait for the notice.
    ASSERT_TRUE(r.counts.awaitDispatched(2));
    EXPECT_EQ(r.counts.processed(), 2);
}

// A socket that is shut down under the receiver fails every receive: the receiver reports it
// once and ends instead of spinning.
TEST(PacketReceiverThreaded, ReceiverOnAShutSocketReportsOnceAndEnds) {
    Receiving r;
    // The receiver's thread and the dispatcher's, once they have named themselves: the
    // system keeps a thread's name to 15 characters, and theirs read the same.
    const auto named = [] { return test::threadsNamed(PacketReceiver::THREAD_NAME); };
    ASSERT_TRUE(test::eventually([&] { return named() == 2; })) << named();
    testing::internal::CaptureStdout();
    r.backplane.inSocket().shutdown();
    ASSERT_TRUE(r.counts.awaitFatal(1));
    const bool ended = test::eventually([&] { return named() == 1; });
    EXPECT_EQ(r.counts.fatal(), std::vector<std::string>{"PacketReceiver:  FATAL ERROR:  Socket closed\n"});
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ended) << "the receiver goes on";
    EXPECT_EQ(r.backplane.destroy(0).substr(0, 48), "ChannelBackplaneImpl:  destroy with error code 0");
}
