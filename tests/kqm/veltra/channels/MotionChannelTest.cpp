#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kqm/veltra/channels/MotionChannel.h"
#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/util/ByteArrayDataInputStream.h"
#include "platform/Exceptions.h"
#include "support/Bytes.h"
#include "support/CommandLinkFixtures.h"
#include "support/FakeTime.h"
#include "support/UdpPeer.h"
#include "support/VeltraStandIns.h"

using kqm::veltra::channels::MotionChannel;
using kqm::veltra::channels::MotionListener;
using kqm::veltra::util::ByteArrayDataInputStream;
using test::bytesOf;
using test::hexOf;

namespace {

// Appends each call to a shared log under its own tag; fails on request.
class LoggingListener : public MotionListener {
public:
    LoggingListener(std::string tag, std::vector<std::string>& log) : tag_(std::move(tag)), log_(log) {}
    void newPositionOrientation(const std::string& name, int64_t clock, float x, float y, float z, float rx, float ry, float rz,
                                float theta) override {
        std::string call = tag_ + " " + name + " " + std::to_string(clock);
        for (const float v : {x, y, z, rx, ry, rz, theta}) call += " " + std::to_string(static_cast<int>(v));
        log_.push_back(call);
        if (fail) throw platform::IllegalStateException("listener failed");
    }
    bool fail = false;

private:
    std::string tag_;
    std::vector<std::string>& log_;
};

// 1 2 3 4 5 6 7 as big-endian single floats.
const std::string ONE_TO_SEVEN = "3F 80 00 00 40 00 00 00 40 40 00 00 40 80 00 00 40 A0 00 00 40 C0 00 00 40 E0 00 00";

struct Channel {
    test::StandInSession session;
    kqm::veltra::comm::ChannelBackplaneImpl& backplane = session.makeBare();
    MotionChannel channel{session};
    ~Channel() { backplane.destroy(0); }

    // Hands the channel a message; what it printed.
    std::string deliver(int32_t type, const std::string& payloadHex, ByteArrayDataInputStream* keep = nullptr) {
        const std::vector<uint8_t> payload = bytesOf(payloadHex);
        ByteArrayDataInputStream own(payload);
        ByteArrayDataInputStream& in = keep ? *keep : own;
        return test::printedBy([&] { channel.newNetworkData("127.0.0.1:1001", in, type, 77); });
    }
};

}  // namespace

// The channel is entered as number 2; an update leaves as one datagram from the backplane's
// socket: the header in the object's name, channel 2, type 0, then the seven floats.
TEST(MotionChannel, UpdateLeavesAsOneDatagram) {
    const auto time = std::make_shared<test::FakeTimeSource>(0x0102030405060708);
    const test::ScopedTimeSource installed(time);
    Channel c;
    EXPECT_EQ(c.backplane.getChannel(2), &c.channel);
    test::UdpPeer peer;
    c.channel.sendPositionOrientation(*peer.member("peer", 3), "car", 1, 2, 3, 4, 5, 6, 7);
    const std::vector<uint8_t> got = peer.next();
    const std::string expected = "50 00 00 00 00 01 02 03 04 05 06 07 08 00 00 00 02 00 00 00 00 00 03 63 61 72 " + ONE_TO_SEVEN;
    ASSERT_GE(got.size(), bytesOf(expected).size());
    EXPECT_EQ(hexOf({got.begin(), got.begin() + static_cast<std::ptrdiff_t>(bytesOf(expected).size())}), expected);
    EXPECT_EQ(peer.fromPort, c.backplane.localUDPPort());
    EXPECT_TRUE(peer.quiet());

    // A send that fails is printed, not thrown.
    c.backplane.destroy(0);
    const std::string printed = test::printedBy([&] { c.channel.sendPositionOrientation(*peer.member("peer", 3), "car", 1, 2, 3, 4, 5, 6, 7); });
    EXPECT_TRUE(printed.starts_with("Exception MotionChannel.sendPositionOrientation (sending packet): ")) << printed;
}

// Listeners hear an update from the last added to the first, one added twice twice; removing
// takes out the first occurrence. A wrong type, a cut payload or a failing listener is
// printed, and the listeners after the failure are not called.
TEST(MotionChannel, UpdatesReachTheListenersLastAddedFirst) {
    Channel c;
    std::vector<std::string> log;
    LoggingListener a("a", log), b("b", log);

    // Without listeners nothing is read, nothing printed.
    {
        const std::vector<uint8_t> payload = bytesOf(ONE_TO_SEVEN);
        ByteArrayDataInputStream in(payload);
        EXPECT_EQ(c.deliver(0, "", &in), "");
        EXPECT_EQ(in.available(), 28);
    }

    c.channel.addMotionListener(&a);
    c.channel.addMotionListener(&b);
    c.channel.addMotionListener(&a);
    EXPECT_EQ(c.deliver(0, ONE_TO_SEVEN), "");
    const std::string values = " 127.0.0.1:1001 77 1 2 3 4 5 6 7";
    EXPECT_EQ(log, (std::vector<std::string>{"a" + values, "b" + values, "a" + values}));

    struct Case {
        const char* what;
        int32_t type;
        std::string payload;
        std::string printed;  // its first line
        size_t calls;
    };
    const Case cases[] = {
        {"type 1", 1, ONE_TO_SEVEN, "Illegal update type (Motion).1", 0},
        {"type -3", -3, ONE_TO_SEVEN, "Illegal update type (Motion).-3", 0},
        {"cut after six floats", 0, ONE_TO_SEVEN.substr(0, 6 * 12 - 1), "Exception MotionChannel.newNetworkData (parse packet): ", 0},
        {"bytes past the seven floats", 0, ONE_TO_SEVEN + " 01 02", "", 2},
    };
    c.channel.removeMotionListener(&a);  // the first a: b, then a
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        log.clear();
        const std::string printed = c.deliver(k.type, k.payload);
        EXPECT_EQ(printed.substr(0, printed.find('\n')), k.printed);
        EXPECT_EQ(log.size(), k.calls);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a" + values, "b" + values}));

    log.clear();
    a.fail = true;
    const std::string printed = c.deliver(0, ONE_TO_SEVEN);
    EXPECT_TRUE(printed.starts_with("Exception MotionChannel.newNetworkData (parse packet): listener failed\n")) << printed;
    EXPECT_EQ(log, std::vector<std::string>{"a" + values});

    // Removing a listener that is not there changes nothing.
    LoggingListener stranger("s", log);
    c.channel.removeMotionListener(&stranger);
    c.channel.removeMotionListener(&a);
    c.channel.removeMotionListener(&b);
    log.clear();
    EXPECT_EQ(c.deliver(0, ONE_TO_SEVEN), "");
    EXPECT_TRUE(log.empty());
}

// Listeners come and go on one thread while updates are delivered on another: each delivery
// calls the listeners as they stood when it began.
TEST(MotionChannelThreaded, ListenersComeAndGoDuringDeliveries) {
    Channel c;
    struct Counting : MotionListener {
        void newPositionOrientation(const std::string&, int64_t, float, float, float, float, float, float, float) override {
            calls.fetch_add(1);
        }
        std::atomic<int32_t> calls{0};
    } steady, coming;
    c.channel.addMotionListener(&steady);
    const std::vector<uint8_t> payload = bytesOf(ONE_TO_SEVEN);
    std::atomic<bool> done{false};
    std::thread changer([&] {
        while (!done.load()) {
            c.channel.addMotionListener(&coming);
            c.channel.removeMotionListener(&coming);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        ByteArrayDataInputStream in(payload);
        c.channel.newNetworkData("car", in, 0, 0);
    }
    done.store(true);
    changer.join();
    EXPECT_EQ(steady.calls.load(), 2000);
    EXPECT_LE(coming.calls.load(), 2000);
}
