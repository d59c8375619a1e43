/*
 * Tests one backplane at a time with recorders in place of its partners. Bare puts received
 * packets into newNetworkData and shows what the filter was asked, which channel got the packet
 * and that it was counted. ClientSide and ServerSide cover sending, where event requests, servlet
 * requests and reliable packets end up in a recording command link. The receiving group decides
 * the route: a client passes an event request to a forwarder on the server, while the server
 * writes to its clients itself, retries and gathers the failures.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/BackplaneFixtures.h"
#include "kqm/veltra/client/EventReceiver.h"
#include "kqm/veltra/comm/ChannelBackplaneImpl.h"
#include "kqm/veltra/comm/GroupEventReceiver.h"
#include "kqm/veltra/comm/GroupPrivate.h"
#include "kqm/veltra/comm/GroupServlet.h"
#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/server/Servlet.h"
#include "kqm/veltra/util/Exceptions.h"
#include "kqm/veltra/util/GroupException.h"
#include "platform/Exceptions.h"
#include "support/Bytes.h"
#include "support/VeltraStandIns.h"

using kqm::veltra::comm::ChannelBackplaneImpl;
using kqm::veltra::comm::GroupEventReceiver;
using kqm::veltra::comm::GroupIndividual;
using kqm::veltra::comm::GroupPrivate;
using kqm::veltra::comm::GroupProximity;
using kqm::veltra::comm::GroupServlet;
using kqm::veltra::comm::Packet;
using test::bytesOf;
using test::hexOf;
using test::packetBytes;
using test::RecordingChannel;
using test::RecordingFilter;

namespace {

// Name and number are what matter here; no test in this file gets as far as sending a datagram to
// the address.
std::shared_ptr<GroupIndividual> peer(const std::string& name, int32_t number) {
    return std::make_shared<GroupIndividual>(platform::InetAddress::loopback(), 9, number, name, nullptr, nullptr);
}

// What a call printed, its first line only.
template <class Call>
std::string firstLinePrinted(Call&& call) {
    testing::internal::CaptureStdout();
    call();
    const std::string printed = testing::internal::GetCapturedStdout();
    return printed.substr(0, printed.find('\n'));
}

// A bare backplane with a recording filter, channels 1 and 2, and counts of its notices.
struct Bare {
    // The order counts: the filter stands before the backplane that is made with it, and the
    // channels after the backplane whose table they enter.
    test::StandInSession session;
    std::shared_ptr<RecordingFilter> filter = std::make_shared<RecordingFilter>();
    ChannelBackplaneImpl& backplane = session.makeBare(filter);
    RecordingChannel one{session, 1};
    RecordingChannel two{session, 2};
    test::PacketCounts counts;
    Bare() { session.directory->addPeerPacketProcessedListener(&counts); }
    ~Bare() {
        // counts is declared last and so destroyed first, before the session. The directory must
        // forget it here, once the backplane is destroyed and before the members go.
        backplane.destroy(0);
        session.directory->removePeerPacketProcessedListener(&counts);
    }

    void receive(const std::vector<uint8_t>& bytes) {
        // Enters the receiving path directly on the calling thread, with no socket between, so the
        // effects can be checked as soon as it returns.
        Packet packet(bytes, platform::InetAddress::loopback());
        backplane.newNetworkData(packet);
    }
};

}  // namespace

// A packet reaches the channel of its number through the filter; anything else is dropped,
// said so where it is wrong, and counted as processed all the same.
TEST(ChannelBackplane, ReceivedPacketsGoThroughTheFilterToTheirChannel) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool pass;
        size_t filterAsked;
        size_t delivered;  // to channel 1
        std::string printed;
    };
    // The fields before the name are whole: 50, four zero bytes, the clock 42 (2A), channel 1 and
    // type 5. The name then claims 9 characters and has 2, "ab".
    const std::vector<uint8_t> cutName = bytesOf("50 00 00 00 00 00 00 00 00 00 00 00 2A 00 00 00 01 00 00 00 05 00 09 61 62");
    // 3 is a valid place in the channel table with no channel in it, so its packet goes without a
    // word and without asking the filter; 7 and -1 are no places and are reported. A packet with
    // its name cut is refused before the filter sees it, though its channel number is intact.
    const Case cases[] = {
        {"channel 1", packetBytes("12", 1, 5, {0xAB}), true, 1, 1, ""},
        {"refused by the filter", packetBytes("12", 1, 5), false, 1, 0, ""},
        {"empty channel 3", packetBytes("12", 3, 5), true, 0, 0, ""},
        {"channel 7", packetBytes("12", 7, 5), true, 0, 0, "Invalid major packet type received: 7"},
        {"channel -1", packetBytes("12", -1, 5), true, 0, 0, "Invalid major packet type received: -1"},
        {"cut in the name", cutName, true, 0, 0, "ChannelBackplaneImpl.newNetworkData (packet parsing): "},
        {"cut in the header", bytesOf("50 00 00"), true, 0, 0, "ChannelBackplaneImpl.newNetworkData (packet parsing): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bare bare;
        bare.filter->pass = c.pass;
        const std::string printed = firstLinePrinted([&] { bare.receive(c.bytes); });
        // A prefix is enough, as the text after "packet parsing): " is left open. An empty
        // expectation fits any output this way, so it needs the check that follows.
        EXPECT_EQ(printed.substr(0, c.printed.size()), c.printed);
        if (c.printed.empty()) {
            EXPECT_EQ(printed, "");
        }
        EXPECT_EQ(bare.filter->shown().size(), c.filterAsked);
        EXPECT_EQ(bare.one.messages().size(), c.delivered);
        EXPECT_TRUE(bare.two.messages().empty());
        EXPECT_EQ(bare.counts.processed(), 1);
    }

    Bare bare;
    bare.receive(packetBytes("12", 1, 5, {0xAB, 0xCD}));
    const RecordingFilter::Shown shown = bare.filter->shown().at(0);
    EXPECT_EQ(shown.sender, "12");
    EXPECT_EQ(shown.distribution, Packet::DIST_PROXIMITY);
    EXPECT_EQ(shown.majorType, 1);
    const RecordingChannel::Message got = bare.one.messages().at(0);
    EXPECT_EQ(got.sender, "12");
    EXPECT_EQ(got.minorType, 5);
    EXPECT_EQ(got.senderClock, shown.senderClock);
    EXPECT_EQ(hexOf({got.rest.begin(), got.rest.begin() + 2}), "AB CD");
}

// Failures of the channel: one of reading is printed as a parsing failure; any other passes
// out, and the packet still counts as processed.
TEST(ChannelBackplane, FailuresOfTheChannel) {
    Bare bare;
    bare.one.failAt = 1;
    bare.one.failure = [] { throw platform::EOFException("cut"); };
    EXPECT_EQ(firstLinePrinted([&] { bare.receive(packetBytes("12", 1, 1)); }),
              "ChannelBackplaneImpl.newNetworkData (packet parsing): cut");
    // An out-of-bounds failure is taken for a bad channel number even when the channel itself
    // throws it: the line shows the exception's text, 9, although the packet was for channel 1.
    bare.one.failure = [] { throw platform::IndexOutOfBoundsException("9"); };
    EXPECT_EQ(firstLinePrinted([&] { bare.receive(packetBytes("12", 1, 1)); }), "Invalid major packet type received: 9");
    bare.one.failure = [] { throw platform::IllegalStateException("bad"); };
    EXPECT_THROW(bare.receive(packetBytes("12", 1, 1)), platform::IllegalStateException);
    EXPECT_EQ(bare.counts.processed(), 3);
}

// Numbers outside 0 to 4 are ignored by addChannel and give null from getChannel, with no
// exception from either. One channel may stand in several places: "two" is put at 4 besides its
// own 2, and disable() clears its own place but leaves 4 to removeChannel.
TEST(ChannelBackplane, ChannelTableHoldsNumbersZeroToFour) {
    Bare bare;
    EXPECT_EQ(bare.backplane.getChannel(1), &bare.one);
    EXPECT_EQ(bare.backplane.getChannel(3), nullptr);
    bare.backplane.addChannel(5, &bare.one);
    bare.backplane.addChannel(-1, &bare.one);
    EXPECT_EQ(bare.backplane.getChannel(5), nullptr);
    EXPECT_EQ(bare.backplane.getChannel(-1), nullptr);
    bare.backplane.addChannel(4, &bare.two);
    EXPECT_EQ(bare.backplane.getChannel(4), &bare.two);
    bare.two.disable();
    EXPECT_EQ(bare.backplane.getChannel(2), nullptr);
    EXPECT_EQ(bare.backplane.getChannel(4), &bare.two);
    bare.backplane.removeChannel(4);
    EXPECT_EQ(bare.backplane.getChannel(4), nullptr);
}

namespace {
struct Echo : kqm::veltra::client::EventReceiver {
    // Does nothing, since the test compares pointers and sends no event.
    void event(const std::string&, const std::optional<std::vector<uint8_t>>&) override {}
};
}  // namespace

// The authenticator is made on first demand, once; a name outside the table makes nothing.
TEST(ChannelBackplane, ServletsComeFromAFixedTable) {
    Bare bare;
    const std::string authenticator(kqm::veltra::comm::Constants::SERVLET_AUTHENTICATOR);
    const auto made = bare.backplane.getServlet(authenticator);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(bare.backplane.getServlet(authenticator), made);
    const std::optional<kqm::veltra::util::ByteBuffer> accepted = made->request(std::nullopt, std::vector<uint8_t>{1, 2});
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->getLength(), 1);
    EXPECT_EQ(accepted->getBytes(), std::vector<uint8_t>{0});

    // Starts out non-null, so the null checked below can come only from the call.
    std::shared_ptr<kqm::veltra::server::Servlet> none = made;
    EXPECT_EQ(firstLinePrinted([&] { none = bare.backplane.getServlet("vrk.ge.QLZRules"); }),
              "ChannelBackplane.getServlet (create servlet):  vrk.ge.QLZRules");
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(bare.backplane.getServlet("kqm.veltra.server.EventForwarderBroadcast"), nullptr);

    bare.backplane.removeServlet(authenticator);
    // After a removal the next demand makes a new servlet. "made" still holds the old one, so its
    // address can't be reused and the comparison means something.
    EXPECT_NE(bare.backplane.getServlet(authenticator), made);

    const auto echo = std::make_shared<Echo>();
    bare.backplane.addEventReceiver("GameEvent", echo);
    EXPECT_EQ(bare.backplane.getEventReceiver("GameEvent"), echo);
    EXPECT_EQ(bare.backplane.getEventReceiver("ChatEvent"), nullptr);
    bare.backplane.removeEventReceiver("GameEvent");
    EXPECT_EQ(bare.backplane.getEventReceiver("GameEvent"), nullptr);
}

namespace {
// A client's backplane with a recording command client.
struct ClientSide {
    test::StandInSession session;
    // Must stand above backplane: members are initialised in this order, and make() sets link
    // while it builds the backplane. Further down, its nullptr would overwrite what make() had
    // stored.
    test::RecordingClientLink* link = nullptr;
    ChannelBackplaneImpl& backplane = make();

    ChannelBackplaneImpl& make() {
        // The session takes the link over; the raw pointer is kept to read what the link recorded.
        auto made = std::make_unique<test::RecordingClientLink>();
        link = made.get();
        return session.makeClient(std::move(made));
    }
};
}  // namespace

// Each receiver group goes to its forwarder, with the payload it reads, in an array sized for
// the worst case and sent whole.
TEST(ChannelBackplane, ClientEventRequestsGoToTheServersForwarders) {
    ClientSide client;
    auto privateGroup = std::make_shared<GroupPrivate>();
    privateGroup->newMember(peer("P5", 5));
    privateGroup->newMember(peer("P7", 7));
    struct Case {
        std::shared_ptr<kqm::veltra::comm::Group> receivers;
        std::optional<std::vector<uint8_t>> data;
        const char* forwarder;
        std::string payload;
    };
    const std::string name = "00 09 47 61 6D 65 45 76 65 6E 74";  // "GameEvent"
    // A string may need three bytes per character at worst, so nine characters reserve 27 and use
    // 9, which leaves 18 zeros at the end. The first case has the peer number, the name's length,
    // the name and the data's size: 4 + 2 + 27 + 4 = 37 bytes.
    const std::string zeros18 = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    // Absent data goes out as size -1 (FF FF FF FF) and empty data as 0, so the two can be told
    // apart. A single receiver is given by its number in front, a private group by a count and its
    // numbers (2, then 5 and 7). Broadcast and proximity need neither, as the forwarder's name
    // says who is meant.
    const Case cases[] = {
        {peer("four", 4), std::nullopt, "kqm.veltra.server.EventForwarderIndividual",
         "00 00 00 04 " + name + " FF FF FF FF " + zeros18},
        {client.session.broadcast, std::vector<uint8_t>{1, 2}, "kqm.veltra.server.EventForwarderBroadcast",
         name + " 00 00 00 02 01 02 " + zeros18},
        {client.session.proximity, std::vector<uint8_t>{}, "kqm.veltra.server.EventForwarderProximity",
         name + " 00 00 00 00 " + zeros18},
        {privateGroup, std::nullopt, "kqm.veltra.server.EventForwarderPrivGroup",
         "00 00 00 02 00 00 00 05 00 00 00 07 " + name + " FF FF FF FF " + zeros18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forwarder);
        GroupEventReceiver events(c.receivers, "GameEvent");
        std::optional<std::vector<uint8_t>> answer;
        EXPECT_EQ(firstLinePrinted([&] { answer = client.backplane.reliableEndpointRequest(events, "me:1", c.data); }),
                  "(client) reliableEndpointRequest IN");
        EXPECT_FALSE(answer);
        ASSERT_FALSE(client.link->eventRequests.empty());
        const test::RecordingClientLink::Request sent = client.link->eventRequests.back();
        EXPECT_EQ(sent.sender, "me:1");
        EXPECT_EQ(sent.name, c.forwarder);
        ASSERT_TRUE(sent.data);
        EXPECT_EQ(hexOf(*sent.data), c.payload);
    }
    EXPECT_EQ(client.link->eventRequests.at(0).data->size(), 37u);

    // A proximity group that isn't the session's own is refused, although the session's group of
    // the same kind was accepted above.
    GroupEventReceiver strangers(std::make_shared<GroupProximity>(), "GameEvent");
    EXPECT_THROW(client.backplane.reliableEndpointRequest(strangers, "me:1", std::nullopt), platform::IOException);
}

// A servlet request passes its name, data and answer through unchanged, without the wrapping an
// event gets. A reliable packet is addressed by the receiver's name; from a client it can go to a
// single peer but not to the broadcast group. A servlet is no receiver for packets.
TEST(ChannelBackplane, ClientServletRequestsAndReliablePacketsGoOverTheCommandLink) {
    ClientSide client;
    client.link->servletAnswer = std::vector<uint8_t>{7};
    GroupServlet servlet("kqm.veltra.server.Authenticator");
    EXPECT_EQ(client.backplane.reliableEndpointRequest(servlet, "me:1", std::vector<uint8_t>{3}), std::vector<uint8_t>{7});
    ASSERT_EQ(client.link->servletRequests.size(), 1u);
    EXPECT_EQ(client.link->servletRequests[0].name, "kqm.veltra.server.Authenticator");
    EXPECT_EQ(client.link->servletRequests[0].data, std::vector<uint8_t>{3});

    Packet packet("me", 2, 0, 4);
    client.backplane.sendPacket(*peer("you", 3), packet, true);
    ASSERT_EQ(client.link->streams.size(), 1u);
    EXPECT_EQ(client.link->streams[0].destinations, std::vector<std::string>{"you"});
    EXPECT_EQ(client.link->streams[0].bytes.size(), packet.bytes().size());

    try {
        client.backplane.sendPacket(*client.session.broadcast, packet, true);
        FAIL() << "a reliable broadcast from a client";
    } catch (const platform::IOException& e) {
        EXPECT_STREQ(e.what(), "Not yet implemented!");
    }
    EXPECT_THROW(client.backplane.sendPacket(servlet, packet, false), platform::IOException);
}

namespace {
// A server's backplane with clients 1, 2 and 3 (users "u1", "u2", "u3") and a recording
// command server.
struct ServerSide {
    test::StandInServer server;
    test::StandInSession session;
    test::RecordingServerLink* link = nullptr;
    // Stands below link for the same reason as in ClientSide, and below server and session because
    // make() uses both.
    ChannelBackplaneImpl& backplane = make();

    ChannelBackplaneImpl& make() {
        for (int32_t id = 1; id <= 3; ++id) server.addClient(id, "u" + std::to_string(id));
        auto made = std::make_unique<test::RecordingServerLink>();
        link = made.get();
        return session.makeServer(server, nullptr, std::move(made));
    }
};
}  // namespace

TEST(ChannelBackplane, ServerEventRequestIsRetriedThenTheClientSessionIsDeleted) {
    struct Case {
        int32_t tolerance;
        int32_t client;
        bool failing;
        std::vector<int32_t> tries;
        std::vector<int32_t> deleted;
    };
    // Tolerance counts the retries after the first try: 3 gives 1 + 3 = 4 tries, and then the
    // session is deleted. With 0, and likewise with -5, there is one try and no session is
    // deleted.
    const Case cases[] = {
        {3, 2, true, {2, 2, 2, 2}, {2}},
        {0, 2, true, {2}, {}},
        {-5, 2, true, {2}, {}},
        {3, 1, false, {1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tolerance) + " / " + std::to_string(c.client));
        ServerSide side;
        // A tolerance equal to the default isn't set, so such a case runs on the built-in value
        // and checks that too.
        if (c.tolerance != ChannelBackplaneImpl::DEFAULT_AUTO_DELETE_TOLERANCE) side.backplane.setAutoDeleteTolerance(c.tolerance);
        if (c.failing) side.link->failing.insert(c.client);
        // Starts above zero so that the reset shows: a request that gets through must bring the
        // count back to 0.
        side.server.getClientSession(c.client)->staleWarningCount.store(4);
        GroupEventReceiver events(peer("u" + std::to_string(c.client), c.client), "GameEvent");
        testing::internal::CaptureStdout();
        bool thrown = false;
        try {
            side.backplane.reliableEndpointRequest(events, "u1", std::nullopt);
        } catch (const platform::IOException& e) {
            thrown = true;
            // The caller still gets the write's failure, even when the retries have ended in a
            // deletion.
            EXPECT_EQ(e.what(), "write to " + std::to_string(c.client) + " failed");
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(thrown, c.failing);
        EXPECT_EQ(side.link->eventTries, c.tries);
        EXPECT_EQ(side.server.deleted, c.deleted);
        EXPECT_EQ(printed, c.failing ? "(server) reliableEndpointRequest IN\nDeleted the client session after retries\nwrite to 2 failed\n"
                                     : "(server) reliableEndpointRequest IN\n");
        if (!c.failing) {
            EXPECT_EQ(side.server.getClientSession(c.client)->staleWarningCount.load(), 0);
        }
    }
}

// Every client is tried, from the highest session id down; the failures come out together.
// Every client's write is of one buffer of the packet's bytes.
TEST(ChannelBackplane, ServerReliableBroadcastTriesEveryClientThenThrowsTheFailures) {
    ServerSide side;
    side.link->failing = {1, 3};
    Packet packet("0", 2, 0, 4);
    try {
        side.backplane.sendPacket(*side.session.broadcast, packet, true);
        FAIL() << "two clients failed";
    } catch (const kqm::veltra::util::GroupException& e) {
        ASSERT_EQ(e.size(), 2);
        // The failures keep the order of the tries, from client 3 down to 1, so index 0 belongs to
        // client 3.
        for (int32_t i = 0; i < 2; ++i) {
            try {
                std::rethrow_exception(e.getException(i));
            } catch (const platform::IOException& failure) {
                EXPECT_EQ(failure.what(), std::string("write to ") + (i == 0 ? "3" : "1") + " failed");
            }
        }
    }
    EXPECT_EQ(side.link->streamed, (std::vector<int32_t>{3, 2, 1}));

    // One set of pieces of the packet's bytes goes to every client.
    ASSERT_EQ(side.link->buffers.size(), 3u);
    EXPECT_EQ(side.link->buffers[0], side.link->buffers[1]);
    EXPECT_EQ(side.link->buffers[0], side.link->buffers[2]);
    EXPECT_EQ(test::joined(side.link->buffers[0]), std::vector<uint8_t>(packet.bytes().begin(), packet.bytes().end()));

    side.link->failing = {2};
    EXPECT_THROW(side.backplane.sendPacket(*side.session.broadcast, packet, true), platform::IOException);
    // Cleared so that the send to u3 is judged by itself. Client 2 is still set to fail, but a
    // send to one peer doesn't touch it.
    side.link->streamed.clear();
    side.backplane.sendPacket(*peer("u3", 3), packet, true);
    EXPECT_EQ(side.link->streamed, std::vector<int32_t>{3});
    // The sends of one incoming packet to several clients, as a relay makes them, share its
    // pieces too.
    Packet relayed(std::vector<uint8_t>(packet.bytes().begin(), packet.bytes().end()), platform::InetAddress::loopback());
    side.link->buffers.clear();
    side.backplane.sendPacket(*peer("u1", 1), relayed, true);
    side.backplane.sendPacket(*peer("u3", 3), relayed, true);
    ASSERT_EQ(side.link->buffers.size(), 2u);
    EXPECT_EQ(side.link->buffers[0], side.link->buffers[1]);
    EXPECT_THROW(side.backplane.sendPacket(*peer("nobody", 9), packet, true), platform::IOException);

    // An event request to a group: each member tried, the failures together.
    auto members = std::make_shared<GroupPrivate>();
    for (const char* name : {"u1", "u2", "u3"}) {
        auto member = peer(name, 0);
        // The members have number 0 here, so the number can't tell them apart; each carries the
        // server's descriptor of its user, and the tries below go to clients 1, 2 and 3.
        member->worldObjectDescriptor(side.server.getServerWorldObjectDescriptor(name));
        members->newMember(member);
    }
    side.link->failing = {1, 3};
    // One try per member keeps the list of tries short and leaves the failing clients' sessions in
    // place.
    side.backplane.setAutoDeleteTolerance(0);
    GroupEventReceiver events(members, "GameEvent");
    testing::internal::CaptureStdout();
    EXPECT_THROW(side.backplane.reliableEndpointRequest(events, "u2", std::nullopt), kqm::veltra::util::GroupException);
    testing::internal::GetCapturedStdout();
    // A failure at client 1 doesn't keep 2 and 3 from being tried, and client 2 gets the event
    // though its user is the sender. The order goes up here, while a reliable broadcast goes down.
    EXPECT_EQ(side.link->eventTries, (std::vector<int32_t>{1, 2, 3}));
}

// destroy() returns a line for each part it took down, with the code it was given. After that a
// send and a request both fail with InvalidSessionException. A second destroy is allowed and
// reports the backplane's own line alone, with the new code.
TEST(ChannelBackplane, DestroyReportsAndRefusesLaterSends) {
    ClientSide client;
    EXPECT_EQ(client.backplane.destroy(3),
              "ChannelBackplaneImpl:  destroy with error code 3\n"
              "PacketReceiver:  destroy with error code 3\n"
              "PacketDispatcher:  destroy with error code 3\n"
              "ReliableCommClient:  destroy with error code 3\n");
    Packet packet("me", 2, 0, 4);
    try {
        client.backplane.sendPacket(*peer("you", 3), packet, false);
        FAIL() << "a send after destroy";
    } catch (const kqm::veltra::util::InvalidSessionException& e) {
        EXPECT_STREQ(e.what(), "Veltra session has been destroyed");
    }
    GroupServlet servlet("kqm.veltra.server.Authenticator");
    EXPECT_THROW(client.backplane.reliableEndpointRequest(servlet, "me", std::nullopt), kqm::veltra::util::InvalidSessionException);
    EXPECT_EQ(client.backplane.destroy(4), "ChannelBackplaneImpl:  destroy with error code 4\n");
}
