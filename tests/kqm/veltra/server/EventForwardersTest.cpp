#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/server/EventForwarderBroadcast.h"
#include "kqm/veltra/server/EventForwarderIndividual.h"
#include "kqm/veltra/server/EventForwarderPrivGroup.h"
#include "kqm/veltra/server/EventForwarderProximity.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/util/ByteArrayDataOutputStream.h"
#include "support/CommandLinkFixtures.h"
#include "support/VeltraStandIns.h"

using kqm::veltra::server::ServerWorldObjectDescriptor;

namespace {

// A stand-in session that counts the event-receiver groups asked of it, by receiver name.
struct CountingSession : test::StandInSession {
    std::shared_ptr<kqm::veltra::comm::GroupEventReceiver> getEventReceiverGroup(std::shared_ptr<kqm::veltra::comm::Group> group,
                                                                                 const std::string& receiverName) override {
        ++asked[receiverName];
        return StandInSession::getEventReceiverGroup(std::move(group), receiverName);
    }
    std::map<std::string, int> asked;
};

// A server's backplane with clients 1 to 4, whose users "u1" to "u4" have the peer numbers 0
// to 3, and a recording command server that tries each client once.
struct Forwarding : testing::Test {
    void SetUp() override {
        for (int32_t id = 1; id <= 4; ++id) {
            server.addClient(id, "c" + std::to_string(id));
            kqm::veltra::comm::RegistrationTable table;
            table.put("UniversalName", "u" + std::to_string(id));
            auto user = std::make_shared<ServerWorldObjectDescriptor>(table, id);
            server.newWorldObject(user);
            users.push_back(user);
        }
        auto made = std::make_unique<test::RecordingServerLink>();
        link = made.get();
        session.makeServer(server, nullptr, std::move(made)).setAutoDeleteTolerance(0);
    }

    // What the call printed; the session ids the command server was asked to reach.
    template <class Call>
    std::vector<int32_t> tries(Call&& call) {
        link->eventTries.clear();
        printed = test::printedBy(call);
        return link->eventTries;
    }

    test::StandInServer server;
    CountingSession session;
    test::RecordingServerLink* link = nullptr;
    std::vector<std::shared_ptr<ServerWorldObjectDescriptor>> users;
    std::string printed;
};

// A payload: the int32 prefix, the receiver name, then the data's length and bytes (the
// length may lie).
std::vector<uint8_t> payload(const std::vector<int32_t>& prefix, const std::string& receiver = "Echo", int32_t length = 2) {
    std::vector<uint8_t> bytes(64, 0);
    kqm::veltra::util::ByteArrayDataOutputStream out(bytes);
    for (const int32_t v : prefix) out.writeInt(v);
    out.writeUTF(receiver);
    out.writeInt(length);
    out.write(std::vector<uint8_t>{7, 8});
    bytes.resize(static_cast<size_t>(out.size()));
    return bytes;
}

}  // namespace

// Each peer is served on its own, once however often it is named: a dead connection or a free
// or outside peer number is printed and the rest still get the event. A payload that does not
// read whole, or whose count lies, reaches nobody.
TEST_F(Forwarding, PrivateGroupServesEveryPeerItCanOnce) {
    kqm::veltra::server::EventForwarderPrivGroup forwarder(session, server);
    EXPECT_EQ(tries([&] { forwarder.event("u4", payload({4, 2, 1, 2, 2})); }), (std::vector<int32_t>{3, 2}));
    link->failing = {1};
    EXPECT_EQ(tries([&] { forwarder.event("u4", payload({4, 0, 9, 1, 2})); }), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_NE(printed.find("EventForwarderPrivGroup.event (peer 0):  write to 1 failed"), std::string::npos) << printed;
    EXPECT_NE(printed.find("EventForwarderPrivGroup.event (peer 9):  "), std::string::npos) << printed;

    for (const std::optional<std::vector<uint8_t>>& bad :
         {std::optional<std::vector<uint8_t>>{}, std::optional(payload({3, 0, 1})), std::optional(payload({-1})),
          std::optional(payload({1000000, 0})), std::optional(payload({1, 2}, "Echo", 3)), std::optional(payload({1, 2}, "Echo", -2))}) {
        EXPECT_EQ(tries([&] { forwarder.event("u4", bad); }), std::vector<int32_t>{});
        EXPECT_NE(printed, "");
    }
}

TEST_F(Forwarding, IndividualReachesItsPeerOnly) {
    kqm::veltra::server::EventForwarderIndividual forwarder(session, server);
    EXPECT_EQ(tries([&] { forwarder.event("u1", payload({2})); }), std::vector<int32_t>{3});
    EXPECT_EQ(tries([&] { forwarder.event("u1", payload({9})); }), std::vector<int32_t>{});
    EXPECT_EQ(printed, "");
    EXPECT_EQ(tries([&] { forwarder.event("u1", payload({2}, "Echo", 40)); }), std::vector<int32_t>{});
    EXPECT_NE(printed, "");
}

// The client spray list from its last user to its first, then the server spray list alike;
// a cut payload reaches nobody; a sender that is no user has no viewers.
TEST_F(Forwarding, ProximityReachesTheViewersClientListFirst) {
    kqm::veltra::server::EventForwarderProximity forwarder(session, server);
    *users[0]->clientSprayUsers() = {users[1], users[2]};
    *users[0]->serverSprayUsers() = {users[3]};
    link->failing = {3};
    EXPECT_EQ(tries([&] { forwarder.event("u1", payload({})); }), (std::vector<int32_t>{3, 2, 4}));
    EXPECT_EQ(printed.find("EventForwarder"), std::string::npos) << printed;
    EXPECT_EQ(tries([&] { forwarder.event("u1", payload({}, "Echo", 5)); }), std::vector<int32_t>{});
    EXPECT_EQ(printed.rfind("EventForwarderProximity.event:  ", 0), 0u) << printed;
    EXPECT_EQ(tries([&] { forwarder.event("nobody", payload({})); }), std::vector<int32_t>{});
}

// Every registered object's client, the sender's too; the session is asked for the group of
// a receiver name once.
TEST_F(Forwarding, BroadcastAsksForEachReceiverGroupOnce) {
    for (const auto& user : users) {
        auto group = std::dynamic_pointer_cast<kqm::veltra::comm::GroupIndividual>(user->group());
        group->worldObjectDescriptor(user);
        session.broadcast->newMember(*user->universalName(), group);
    }
    kqm::veltra::server::EventForwarderBroadcast forwarder(session);
    const std::vector<int32_t> everyone = tries([&] { forwarder.event("u1", payload({})); });
    EXPECT_EQ(everyone.size(), 4u);
    EXPECT_EQ(tries([&] { forwarder.event("u1", payload({})); }), everyone);
    EXPECT_EQ(session.asked["Echo"], 1);
    tries([&] { forwarder.event("u1", payload({}, "Other")); });
    EXPECT_EQ(session.asked["Other"], 1);
    EXPECT_EQ(tries([&] { forwarder.event("u1", payload({}, "Echo", 9)); }), std::vector<int32_t>{});
    EXPECT_EQ(printed, "");
    for (const auto& user : users)
        std::dynamic_pointer_cast<kqm::veltra::comm::GroupIndividual>(user->group())->worldObjectDescriptor(nullptr);
}
