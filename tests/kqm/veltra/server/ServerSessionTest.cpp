#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "kqm/veltra/comm/CommandConnection.h"
#include "kqm/veltra/comm/CommandInput.h"
#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/GroupBroadcast.h"
#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/comm/ReliableCommServer.h"
#include "kqm/veltra/server/DefaultProximityDeterminator.h"
#include "kqm/veltra/server/Server.h"
#include "kqm/veltra/server/ServerSessionImpl.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/server/SessionRecord.h"
#include "kqm/veltra/util/Exceptions.h"
#include "kqm/veltra/util/HashLink.h"
#include "platform/Exceptions.h"
#include "platform/ServerSocket.h"
#include "support/CommandLinkFixtures.h"
#include "support/Eventually.h"

using kqm::veltra::comm::CommandInput;
using kqm::veltra::comm::Constants;
using kqm::veltra::comm::RegistrationTable;
using kqm::veltra::server::ServerSessionImpl;
using kqm::veltra::server::ServerWorldObjectDescriptor;
using kqm::veltra::server::SessionRecord;
using kqm::veltra::util::ServerException;

namespace {

const platform::InetAddress LOOPBACK = platform::InetAddress::loopback();

// A client's joined command connection as the server holds it, and the client's end, from
// which the test reads what the server pushed.
struct Pushes {
    Pushes() {
        platform::ServerSocket listening(0, 0, LOOPBACK);
        clientEnd = platform::TcpSocket::connect(LOOPBACK, listening.getLocalPort(), 10000);
        serverEnd = std::make_shared<kqm::veltra::comm::CommandConnection>(listening.accept());
    }

    // The commands pushed since the last call: "peer <name>", "remove <name>", "new <name>",
    // "delete <name>".
    std::vector<std::string> take() {
        std::vector<std::string> got;
        CommandInput in(*clientEnd, std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
        try {
            for (;;) {
                const int32_t code = in.readInt();
                const std::string name = in.readUTF();
                if (code == Constants::CMD_ADD_PROXIMITY_PEER) {
                    in.readUTF();
                    got.push_back("peer " + name);
                } else if (code == Constants::CMD_REMOVE_PROXIMITY_PEER) {
                    got.push_back("remove " + name);
                } else if (code == Constants::CMD_NEW_WORLD_OBJECT) {
                    for (int i = 0; i < 3; ++i) in.readUTF();
                    for (int i = 0; i < 7; ++i) in.readFloat();
                    got.push_back("new " + name);
                } else if (code == Constants::CMD_DELETE_WORLD_OBJECT) {
                    got.push_back("delete " + name);
                } else {
                    got.push_back("code " + std::to_string(code));
                }
            }
        } catch (const platform::SocketTimeoutException&) {
        }
        return got;
    }

    std::unique_ptr<platform::TcpSocket> clientEnd;
    std::shared_ptr<kqm::veltra::comm::CommandConnection> serverEnd;
};

std::shared_ptr<SessionRecord> join(ServerSessionImpl& server, Pushes* pushes = nullptr, int32_t sprayCapacity = 8,
                                    platform::InetAddress address = LOOPBACK) {
    auto record = std::make_shared<SessionRecord>(pushes ? pushes->serverEnd : nullptr, address, 5000, sprayCapacity, 0, -1.0f);
    server.newClientSession(record);
    return record;
}

RegistrationTable describeTable(const std::string& name, const char* type = nullptr, bool positioned = true) {
    RegistrationTable table;
    table.put("UniversalName", name);
    if (type) table.put("ObjectType", type);
    if (positioned)
        for (const char* key : {"PositionX", "PositionY", "PositionZ"}) table.put(key, "0");
    return table;
}

std::shared_ptr<ServerWorldObjectDescriptor> describe(int32_t sessionID, const std::string& name, const char* type = nullptr,
                                                      bool positioned = true) {
    return std::make_shared<ServerWorldObjectDescriptor>(describeTable(name, type, positioned), sessionID);
}

// Registers and announces the object, as the command server does.
std::shared_ptr<ServerWorldObjectDescriptor> enter(ServerSessionImpl& server, int32_t sessionID, const std::string& name,
                                                   const char* type = nullptr, bool positioned = true) {
    auto object = describe(sessionID, name, type, positioned);
    server.newWorldObject(object);
    server.announceNewWorldObject(object);
    return object;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

std::string user(int32_t n) { return "127.0.0.1:" + std::to_string(1000 + n); }

std::vector<std::string> names(const ServerWorldObjectDescriptor::SprayList& list) {
    std::vector<std::string> got;
    for (const auto& entry : list) got.push_back(entry.lock()->universalName().value_or("?"));
    return got;
}

struct ServerSessionTest : testing::Test {
    void SetUp() override { server = std::make_unique<ServerSessionImpl>(test::freeTcpPort()); }
    void TearDown() override {
        test::printedBy([&] { server.reset(); });
    }
    std::unique_ptr<ServerSessionImpl> server;
};

}  // namespace

// Ids go round the table from 0; a freed id is handed out again only once the search has
// come round to it, and the last one handed out is tried last, so a table whose only free
// slot is that one still takes a client.
TEST_F(ServerSessionTest, SessionIdsGoRoundTheTable) {
    EXPECT_EQ(join(*server)->sessionID, 0);
    EXPECT_EQ(join(*server)->sessionID, 1);
    EXPECT_EQ(join(*server)->sessionID, 2);
    server->deleteClientSession(0);
    EXPECT_EQ(join(*server)->sessionID, 3);
    for (int32_t id = 4; id < ServerSessionImpl::MAX_SESSIONS; ++id) join(*server);
    EXPECT_EQ(join(*server)->sessionID, 0);
    EXPECT_THROW(join(*server), ServerException);

    server->deleteClientSession(0);
    EXPECT_EQ(join(*server)->sessionID, 0);
    server->deleteClientSession(7);
    EXPECT_EQ(join(*server)->sessionID, 7);
    // Ids outside the table name nothing and delete nothing.
    for (const int32_t id : {-1, 255, 1 << 30}) {
        EXPECT_EQ(server->getClientSession(id), nullptr);
        EXPECT_EQ(server->getIndividualGroup(id), nullptr);
        server->deleteClientSession(id);
    }
    EXPECT_NE(server->getSessionRecord(254), nullptr);
}

TEST(ServerSession, FactoryChecksTheTableLengths) {
    const std::pair<int32_t, int32_t> bad[] = {{0, 10}, {-3, 10}, {5, 4}};
    testing::internal::CaptureStdout();
    for (const auto& [s, o] : bad) {
        const int32_t sessions = s, objects = o;
        try {
            kqm::veltra::server::Server::createSession(test::freeTcpPort(), sessions, objects);
            ADD_FAILURE() << sessions << " " << objects;
        } catch (const platform::IllegalArgumentException& e) {
            EXPECT_EQ(std::string(e.what()), "max sessions (" + std::to_string(sessions) + ") must be > 0, max world objects (" +
                                                 std::to_string(objects) + ") must be >= max Sessions");
        }
    }
    testing::internal::GetCapturedStdout();
}

// A registration is refused for a session id without a record, for a name already
// registered (as a user or not), for a user named on another host than its client's, for
// anything but the user that its session's admission named, and when the peer table is
// full; a refused one leaves no trace.
TEST_F(ServerSessionTest, RefusedRegistrationsLeaveNoTrace) {
    test::printedBy([&] { server = std::make_unique<ServerSessionImpl>(test::freeTcpPort(), 2, 3); });
    ServerSessionImpl& server = *this->server;
    join(server);
    auto admitted = std::make_shared<SessionRecord>(nullptr, platform::InetAddress(0x7F000002u), 5000, 8, 0, -1.0f);
    admitted->userName = "127.0.0.2:1";
    server.newClientSession(admitted);
    server.newWorldObject(describe(0, user(0)));
    server.newWorldObject(describe(0, "car", "vehicle"));
    struct Case {
        const char* what;
        int32_t sessionID;
        std::string name;
        const char* type;
    };
    const Case cases[] = {
        {"a free id", 5, "x", "vehicle"},
        {"a negative id", -1, "x", "vehicle"},
        {"a duplicate user", 0, user(0), nullptr},
        {"a duplicate object as a user", 0, "car", nullptr},
        {"a user taking an object's name", 0, "car", "vehicle"},
        {"a user of another host", 1, "127.0.0.3:1", nullptr},
        {"a user without a host", 1, "noone", nullptr},
        {"a user other than the one admitted", 1, "127.0.0.2:2", nullptr},
        {"an object beside the admitted user", 1, "bike", "vehicle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(server.newWorldObject(describe(c.sessionID, c.name, c.type)), ServerException);
        EXPECT_EQ(server.getBroadcastGroup()->size(), 2);
    }
    server.newWorldObject(describe(1, "127.0.0.2:1"));
    try {
        server.newWorldObject(describe(0, "bike", "vehicle"));
        ADD_FAILURE();
    } catch (const ServerException& e) {
        EXPECT_STREQ(e.what(), "Too many objects!");
    }
}

// Deleting a session deletes its users, tells the others, keeps its other objects and closes
// its connection.
TEST_F(ServerSessionTest, DeletingASessionDeletesItsUsersOnly) {
    Pushes first, second;
    join(*server, &first);
    join(*server, &second);
    enter(*server, 0, user(0));
    enter(*server, 0, "car", "vehicle");
    enter(*server, 1, user(1));
    first.take();
    second.take();

    EXPECT_NE(server->getIndividualGroup(user(0)), nullptr);
    EXPECT_EQ(server->getIndividualGroup("car"), nullptr);
    EXPECT_EQ(server->findClientSession(user(1)), 1);
    server->deleteClientSession(0);
    EXPECT_EQ(server->findClientSession(user(0)), -1);
    EXPECT_EQ(server->getServerWorldObjectDescriptor(user(0)), nullptr);
    EXPECT_NE(server->getServerWorldObjectDescriptor("car"), nullptr);
    EXPECT_EQ(second.take(), std::vector<std::string>{"delete " + user(0)});
    uint8_t byte;
    EXPECT_LE(first.clientEnd->read(std::span(&byte, 1)), 0);
    // The deleted user is in nobody's spray lists any more.
    EXPECT_TRUE(server->getServerWorldObjectDescriptor(user(1))->clientSprayUsers()->empty());
}

// With spray capacity 1 and everybody seeing everybody, each of three users sends to one of
// the others itself and has the server relay to the other; each client learns of one peer
// and of both other users.
TEST_F(ServerSessionTest, SprayCapacityOneSplitsDirectAndRelayed) {
    Pushes pushes[3];
    std::shared_ptr<ServerWorldObjectDescriptor> users[3];
    for (int32_t i = 0; i < 3; ++i) join(*server, &pushes[i], 1);
    for (int32_t i = 0; i < 3; ++i) users[i] = enter(*server, i, user(i));
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(users[i]->clientSprayUsers()->size(), 1u);
        EXPECT_EQ(users[i]->serverSprayUsers()->size(), 1u);
        std::vector<std::string> got = pushes[i].take();
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& s) { return s.starts_with("peer "); }), 1);
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& s) { return s.starts_with("new "); }), 2);
    }
    // A deleted user leaves every spray list.
    server->deleteWorldObject(user(1));
    for (const int32_t i : {0, 2}) {
        const auto all = names(*users[i]->clientSprayUsers());
        const auto relayed = names(*users[i]->serverSprayUsers());
        EXPECT_EQ(std::count(all.begin(), all.end(), user(1)) + std::count(relayed.begin(), relayed.end(), user(1)), 0);
    }
}

// A user without a position is announced to nobody until an update finds it; an update with
// a test that nobody passes takes the users out of each other's views again.
TEST_F(ServerSessionTest, ProximityFollowsPositionsAndTheTest) {
    struct Blind : kqm::veltra::server::ProximityDeterminator {
        bool proximityTest(const kqm::veltra::comm::WorldObjectDescriptor&, const kqm::veltra::comm::WorldObjectDescriptor&,
                           float) override {
            return false;
        }
    };
    Pushes first, second;
    join(*server, &first);
    join(*server, &second);
    auto seen = enter(*server, 0, user(0));
    auto hidden = enter(*server, 1, user(1), nullptr, false);
    EXPECT_EQ(first.take(), std::vector<std::string>{});
    EXPECT_EQ(second.take(), std::vector<std::string>{});

    hidden->setPosition(1, 2, 3);
    server->updateUserProximity();
    EXPECT_EQ(names(*seen->clientSprayUsers()), std::vector<std::string>{user(1)});
    EXPECT_EQ(names(*hidden->clientSprayUsers()), std::vector<std::string>{user(0)});
    EXPECT_EQ(sorted(first.take()), (std::vector<std::string>{"new " + user(1), "peer " + user(1)}));
    EXPECT_EQ(sorted(second.take()), (std::vector<std::string>{"new " + user(0), "peer " + user(0)}));
    server->updateUserProximity();
    EXPECT_EQ(first.take(), std::vector<std::string>{});

    auto blind = std::make_shared<Blind>();
    server->setProximityDeterminator(blind);
    server->updateUserProximity();
    EXPECT_TRUE(seen->clientSprayUsers()->empty());
    EXPECT_TRUE(hidden->clientSprayUsers()->empty());
    EXPECT_EQ(sorted(first.take()), (std::vector<std::string>{"delete " + user(1), "remove " + user(1)}));
    EXPECT_EQ(sorted(second.take()), (std::vector<std::string>{"delete " + user(0), "remove " + user(0)}));

    // None after a custom test installs a default one; none after a default keeps it.
    server->setProximityDeterminator(nullptr);
    const auto fresh = server->getProximityDeterminator();
    EXPECT_NE(std::dynamic_pointer_cast<kqm::veltra::server::DefaultProximityDeterminator>(fresh), nullptr);
    server->setProximityDeterminator(nullptr);
    EXPECT_EQ(server->getProximityDeterminator(), fresh);
}

// A newcomer is sent every object but the users, in the table's link order; its own
// objects and users are announced to the others, not to itself.
TEST_F(ServerSessionTest, DownloadFollowsTheTableOrder) {
    Pushes first, newcomer;
    join(*server, &first);
    enter(*server, 0, user(0));
    const std::vector<std::string> objects = {"tree", "rock", "house", "b", "aa", "zz9"};
    kqm::veltra::util::HashLink<int> order;
    for (const std::string& name : objects) {
        enter(*server, 0, name, "thing");
        order.put(name, std::make_shared<int>(0));
    }
    EXPECT_EQ(first.take(), std::vector<std::string>{});
    std::vector<std::string> expected;
    for (auto keys = order.keys(); keys.hasMoreElements();) expected.push_back("new " + *keys.nextElement());
    ASSERT_NE(expected, std::vector<std::string>(objects.size()));

    auto record = join(*server, &newcomer);
    server->downloadWorldState(*record);
    EXPECT_EQ(newcomer.take(), expected);
}

TEST_F(ServerSessionTest, DestroyReportsAndEmptiesTheTables) {
    join(*server);
    enter(*server, 0, user(0));
    std::string report;
    test::printedBy([&] { report = server->destroy(3); });
    EXPECT_TRUE(report.starts_with("ServerSessionImpl:  destroy with error code 3\nSessionImpl:  destroy with error code 3\n"))
        << report;
    EXPECT_NE(report.find("NotificationDirectoryImpl:  destroy with error code 3\n"), std::string::npos);
    EXPECT_EQ(server->getChannelBackplane(), nullptr);
    EXPECT_EQ(server->getClientSession(0), nullptr);
    EXPECT_EQ(server->getServerWorldObjectDescriptor(user(0)), nullptr);
}

// Over the command link, a client at 127.0.0.2 may register a user named on its own address
// once; a user named on 127.0.0.3, the same name again and a registration for a free session
// id are answered -1.
TEST(ServerSessionThreaded, RegistrationsOverTheLinkAreCheckedAgainstTheSession) {
    const int32_t port = test::freeTcpPort();
    testing::internal::CaptureStdout();
    ServerSessionImpl server(port);
    const platform::InetAddress from(0x7F000002u);
    test::RawConnection joined(port, from);
    joined.send(test::joinCommand("127.0.0.2", 4000));
    const int32_t id = CommandInput(*joined.socket, std::nullopt).readInt();
    EXPECT_EQ(id, 0);

    const auto registerAs = [&](int32_t sessionID, const std::string& name) {
        test::RawConnection connection(port, from);
        kqm::veltra::comm::CommandOutput request(Constants::CMD_REGISTER_WORLD_OBJECT);
        request.writeInt(sessionID);
        describeTable(name).write(request);
        connection.send(request);
        const std::vector<uint8_t> reply = connection.untilClosed();
        return CommandInput(reply).readInt();
    };
    EXPECT_EQ(registerAs(id, "127.0.0.3:1"), -1);
    EXPECT_EQ(registerAs(id, "127.0.0.2:1"), 1);
    EXPECT_EQ(registerAs(id, "127.0.0.2:1"), -1);
    EXPECT_EQ(registerAs(9, "127.0.0.2:5"), -1);
    EXPECT_EQ(server.findClientSession("127.0.0.2:1"), id);
    EXPECT_EQ(server.getServerWorldObjectDescriptor("127.0.0.3:1"), nullptr);
    server.destroy();
    testing::internal::GetCapturedStdout();
}

// A client that stops reading holds up neither the session nor the other clients: what its
// connection does not take waits there while the session goes on, and the connection fails
// once that has not gone out within the connection's write limit.
TEST(ServerSessionThreaded, AClientThatStopsReadingHoldsUpNoOther) {
    ServerSessionImpl server(test::freeTcpPort());
    Pushes healthy;
    join(server, &healthy);
    // The stalled client's end takes little and reads nothing.
    platform::ServerSocket listening(0, 0, LOOPBACK);
    const int stalledEnd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 4096;
    ::setsockopt(stalledEnd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(listening.getLocalPort()));
    to.sin_addr.s_addr = htonl(LOOPBACK.toHostOrder());
    ASSERT_EQ(::connect(stalledEnd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    auto stalled = std::make_shared<kqm::veltra::comm::CommandConnection>(listening.accept());
    server.newClientSession(std::make_shared<SessionRecord>(stalled, LOOPBACK, 5000, 8, 0, -1.0f));
    join(server);
    enter(server, 2, "thing", "thing");
    EXPECT_EQ(healthy.take(), std::vector<std::string>{"new thing"});

    // The stalled connection holds all it takes; then the session tells every client of a
    // deletion, the stalled one first.
    platform::TcpSocket& full = stalled->socket();
    constexpr int32_t WRITE_LIMIT = 3000;
    full.setWriteTimeout(WRITE_LIMIT);
    const std::vector<uint8_t> chunk(64 * 1024);
    while (full.writeSome(chunk) > 0) {
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string printed = test::printedBy([&] { server.deleteWorldObject("thing"); });
    // A session held up by the stalled client would wait out its write limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(WRITE_LIMIT / 2)) << printed;
    EXPECT_EQ(healthy.take(), std::vector<std::string>{"delete thing"});

    // Within the limit, the stalled connection has failed. The kernel may still let the
    // connection's send buffer grow after it first took nothing, so more goes on being
    // written in commands large enough to fill what it grew by (a name of 16 KiB).
    bool failed = false;
    const std::string more(16 * 1024, 'm');
    test::printedBy([&] {
        failed = test::eventually([&] {
            try {
                kqm::veltra::comm::ReliableCommServer::deleteWorldObject(stalled.get(), more);
            } catch (const platform::IOException&) {
                // Failed by its write limit (SocketException), or by its queue's cap.
                return true;
            }
            return false;
        });
        server.destroy();
    });
    EXPECT_TRUE(failed);
    ::close(stalledEnd);
}
