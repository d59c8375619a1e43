#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kqm/veltra/client/ClientWorldObjectDescriptorImpl.h"
#include "kqm/veltra/comm/ChannelBackplaneImpl.h"
#include "kqm/veltra/comm/CommandInput.h"
#include "kqm/veltra/comm/CommandOutput.h"
#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/comm/ReliableCommClient.h"
#include "kqm/veltra/comm/ReliableCommServer.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/server/SessionRecord.h"
#include "kqm/veltra/util/Exceptions.h"
#include "platform/Exceptions.h"
#include "platform/ServerSocket.h"
#include "support/BackplaneFixtures.h"
#include "support/Bytes.h"
#include "support/CommandLinkFixtures.h"
#include "support/VeltraStandIns.h"

using kqm::veltra::comm::ChannelBackplaneImpl;
using kqm::veltra::comm::CommandInput;
using kqm::veltra::comm::CommandOutput;
using kqm::veltra::comm::Constants;
using kqm::veltra::comm::ReliableCommClient;
using kqm::veltra::comm::ReliableCommServer;

namespace {

const platform::InetAddress LOOPBACK = platform::InetAddress::loopback();

// A command client on a client backplane, with a recording client session, an event
// receiver "Echo" and a listener of fatal internal errors.
struct Client {
    Client() {
        session.directory->addFatalErrorInternalListener(&counts);
        backplane.addEventReceiver("Echo", receiver);
    }

    test::PacketCounts counts;
    test::RecordingManagement management;
    test::StandInSession session;
    ReliableCommClient* link = nullptr;
    ChannelBackplaneImpl& backplane = session.makeClient([this](ChannelBackplaneImpl& made) {
        auto client = std::make_unique<ReliableCommClient>(management, made, 4321, *session.directory, session.proximity);
        link = client.get();
        return client;
    });
    std::shared_ptr<test::RecordingReceiver> receiver = std::make_shared<test::RecordingReceiver>();
};

// A server end that the test scripts: it accepts the client's connections on a free port.
struct ScriptedServer {
    ScriptedServer() { listener.setAcceptTimeout(10000); }
    int32_t port() const { return listener.getLocalPort(); }

    // Runs the client's request on another thread, accepts its connection and hands it to
    // serve; the request's end (its failure passes out of get()).
    template <class Request, class Serve>
    std::future<void> exchange(Request&& request, Serve&& serve) {
        std::future<void> done = std::async(std::launch::async, std::forward<Request>(request));
        {
            const std::unique_ptr<platform::TcpSocket> connection = listener.accept();
            CommandInput in(*connection, std::chrono::steady_clock::now() + std::chrono::seconds(10));
            serve(in, *connection);
        }
        done.wait();
        return done;
    }

    // Accepts the join of the client, checks its request and answers the session id, with
    // the bytes that follow it in the same write; the joined connection.
    std::unique_ptr<platform::TcpSocket> join(Client& client, int32_t answer, std::span<const uint8_t> following = {}) {
        std::future<void> done = std::async(std::launch::async, [&] {
            client.link->joinWorld(LOOPBACK, port(), 50.0f, 3, 25, std::vector<uint8_t>{9});
        });
        std::unique_ptr<platform::TcpSocket> connection = listener.accept();
        EXPECT_EQ(connection->getInetAddress(), LOOPBACK);
        CommandInput in(*connection, std::chrono::steady_clock::now() + std::chrono::seconds(10));
        EXPECT_EQ(in.readInt(), Constants::CMD_JOIN_WORLD);
        EXPECT_EQ(in.readUTF(), "127.0.0.1");
        EXPECT_EQ(in.readInt(), 4321);
        EXPECT_EQ(in.readInt(), 3);
        EXPECT_EQ(in.readLong(), 25);
        EXPECT_EQ(in.readFloat(), 50.0f);
        EXPECT_EQ(in.readBlock(), std::vector<uint8_t>{9});
        connection->write(test::fields([&](CommandOutput& out) {
            out.writeInt(answer);
            out.write(following);
        }));
        done.get();
        return connection;
    }

    platform::ServerSocket listener{0, 0, LOOPBACK};
};

CommandOutput nameCommand(int16_t code, const std::string& name) {
    CommandOutput command(code);
    command.writeUTF(name);
    return command;
}

CommandOutput addPeer(const std::string& name, const std::string& peerInformation) {
    CommandOutput command = nameCommand(Constants::CMD_ADD_PROXIMITY_PEER, name);
    command.writeUTF(peerInformation);
    return command;
}

std::vector<std::string> memberNames(const kqm::veltra::comm::GroupProximity& group) {
    std::vector<std::string> names;
    for (const auto& member : group.members()) names.push_back(member.first);
    return names;
}

// Whether the client closes the connection (within 10 s), whatever it still had written.
bool closedByClient(platform::TcpSocket& connection) {
    connection.setReadTimeout(10000);
    uint8_t buffer[256];
    for (;;) {
        const int32_t n = connection.read(buffer);
        if (n < 0) return true;
        if (n == 0) return false;
    }
}

}  // namespace

// The server's commands, fed as bytes, each carried out on what it names; a peer whose
// information does not parse, and an event for a receiver this client lacks, are printed
// and dropped, and the next command is carried out.
TEST(ReliableCommClient, ServerCommandsAreCarriedOut) {
    Client client;
    test::RecordingChannel channel(client.session, 2);
    auto object = std::make_shared<kqm::veltra::client::ClientWorldObjectDescriptorImpl>("obj", "Obj", "avatar", "info");
    object->setPosition(1.0f, 2.0f, 3.0f);
    object->setOrientation(0.0f, 1.0f, 0.0f, 0.5f);
    CommandOutput announce(Constants::CMD_NEW_WORLD_OBJECT);
    object->write(announce);
    CommandOutput reliable(Constants::CMD_STREAM_RELIABLE_DATA);
    reliable.writeBlock(test::packetBytes("peer", 2, 7, {4, 5}));

    CommandOutput stream;
    for (const CommandOutput& command :
         {addPeer("+KQM+VELTRA+SERVER+", "udp:127.0.0.1:5000:0"), addPeer("bad", "tcp:127.0.0.1:5001:1"),
          addPeer("p1", "udp:127.0.0.1:5002:1"), addPeer("p2", "udp:127.0.0.1:5003:2"),
          nameCommand(Constants::CMD_REMOVE_PROXIMITY_PEER, "p2"), test::eventCommand("p1", "Missing", std::vector<uint8_t>{1}),
          test::eventCommand("p1", "Echo", std::vector<uint8_t>{2}), test::eventCommand("p1", "Echo", std::nullopt), announce,
          nameCommand(Constants::CMD_DELETE_WORLD_OBJECT, "obj"), nameCommand(Constants::CMD_PURGE_WORLD_OBJECT, "p1"),
          reliable})
        stream.write(command.bytes());

    CommandInput in(stream.bytes());
    const std::string printed = test::printedBy([&] {
        while (in.available() > 0) client.link->carryOutCommand(in, LOOPBACK);
    });

    EXPECT_NE(printed.find("Exception ReliableCommClient.addProximityPeer (binding):  Unable to match protocol for peer:  "
                           "tcp:127.0.0.1:5001:1"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("no event receiver \"Missing\""), std::string::npos) << printed;
    EXPECT_EQ(memberNames(*client.session.proximity), std::vector<std::string>{"+KQM+VELTRA+SERVER+"});
    using Request = test::RecordingReceiver::Request;
    EXPECT_EQ(client.receiver->requests.all(),
              (std::vector<Request>{{"p1", std::vector<uint8_t>{2}}, {"p1", std::nullopt}}));
    EXPECT_EQ(client.management.names.all(), (std::vector<std::string>{"obj", "+obj", "-p1"}));
    const auto got = client.management.descriptors.all().at(0);
    EXPECT_EQ(got->objectType(), "avatar");
    EXPECT_EQ(got->objectInfo(), "info");
    EXPECT_EQ(got->z(), 3.0f);
    EXPECT_EQ(got->theta(), 0.5f);
    const auto messages = channel.await(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].sender, "peer");
    EXPECT_EQ(messages[0].minorType, 7);
}

// A command code the client does not know, or a count past what the link carries, leaves
// the stream out of step: the command fails with the code or the count.
TEST(ReliableCommClient, UnknownCodesAndHugeCountsFail) {
    Client client;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"an unknown code", test::bytesOf("00 00 00 4D 00 00"), "Illegal server command (ReliableCommClient.run):  [77]"},
        {"a packet of 2^31-1 bytes", test::bytesOf("00 00 00 01 7F FF FF FF 01"), "a block of 2147483647 bytes"},
        {"a payload past the cap", test::bytesOf("00 00 00 00 00 01 61 00 01 62 01 00 00 01"), "a block of 16777217 bytes"},
        {"a cut string", test::bytesOf("00 00 00 65 00 09 61"), "a command cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandInput in(c.bytes);
        try {
            client.link->carryOutCommand(in, LOOPBACK);
            ADD_FAILURE() << "no failure";
        } catch (const platform::IOException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// destroy before any join, and a second destroy, report the first line only.
TEST(ReliableCommClient, DestroyWithoutReaderReportsOneLine) {
    Client client;
    EXPECT_EQ(client.link->destroy(2), "ReliableCommClient:  destroy with error code 2\n");
    EXPECT_EQ(client.link->destroy(3), "ReliableCommClient:  destroy with error code 3\n");
    EXPECT_EQ(client.link->sessionID(), -1);
}

// A join keeps its connection for the reader, which carries out the server's commands (the
// first of them arriving with the join's answer) until an unknown code: that ends it with
// the code in brackets, through the fatal-error notifier, and closes the connection. The
// notifier's listener destroys the client on the reader's own thread, as the client session
// does.
TEST(ReliableCommClientThreaded, ReaderCarriesOutCommandsUntilAnUnknownCode) {
    Client client;
    test::Recorded<std::string> reports;
    client.counts.onFatal = [&] { reports.add(client.link->destroy(5)); };
    ScriptedServer server;
    const std::unique_ptr<platform::TcpSocket> joined =
        server.join(client, 6, test::eventCommand("p1", "Echo", std::vector<uint8_t>{2}).bytes());
    EXPECT_EQ(client.link->sessionID(), 6);

    CommandOutput stream;
    stream.write(test::eventCommand("p1", "Missing", std::vector<uint8_t>{1}).bytes());
    stream.write(nameCommand(Constants::CMD_DELETE_WORLD_OBJECT, "x").bytes());
    stream.writeInt(77);
    testing::internal::CaptureStdout();
    joined->write(stream.bytes());
    ASSERT_TRUE(client.counts.awaitFatal(1));
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(client.counts.fatal(),
              std::vector<std::string>{"ReliableCommClient:  FATAL ERROR:  Illegal server command (ReliableCommClient.run):  [77]\n"});
    EXPECT_EQ(client.receiver->requests.all().size(), 1u);
    EXPECT_EQ(client.management.names.all(), std::vector<std::string>{"+x"});
    EXPECT_TRUE(closedByClient(*joined));
    EXPECT_EQ(reports.await(1), std::vector<std::string>{"ReliableCommClient:  destroy with error code 5\n"});
}

// A refused join fails with its code's failure, closes its connection, starts no reader and
// forgets the server, so that the next request fails without a connection.
TEST(ReliableCommClientThreaded, RefusedJoinsLeaveNoReaderAndForgetTheServer) {
    struct Case {
        int32_t answer;
        const char* message;
    };
    const Case cases[] = {
        {Constants::ERR_UNKNOWN_HOST, "ReliableCommClient.joinWorld:  Invalid local host address"},
        {Constants::ERR_AUTHENTICATION, "ReliableCommClient.joinWorld:  Authentication error"},
        {Constants::ERR_SERVER, "ReliableCommClient.joinWorld:  Error return value from server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Client client;
        ScriptedServer server;
        std::future<void> done = std::async(std::launch::async, [&] {
            client.link->joinWorld(LOOPBACK, server.port(), 50.0f, 3, 25, std::nullopt);
        });
        const std::unique_ptr<platform::TcpSocket> connection = server.listener.accept();
        CommandInput in(*connection, std::chrono::steady_clock::now() + std::chrono::seconds(10));
        EXPECT_EQ(in.readInt(), Constants::CMD_JOIN_WORLD);
        connection->write(test::fields([&](CommandOutput& out) { out.writeInt(c.answer); }));
        try {
            done.get();
            ADD_FAILURE() << "no failure";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(c.answer == Constants::ERR_UNKNOWN_HOST, dynamic_cast<const platform::UnknownHostException*>(&e) != nullptr);
            EXPECT_EQ(c.answer == Constants::ERR_AUTHENTICATION,
                      dynamic_cast<const kqm::veltra::util::AuthenticationException*>(&e) != nullptr);
            EXPECT_EQ(c.answer == Constants::ERR_SERVER, dynamic_cast<const kqm::veltra::util::ServerException*>(&e) != nullptr);
        }
        EXPECT_TRUE(closedByClient(*connection));
        EXPECT_THROW(client.link->eventRequest("me", "Echo", std::nullopt), platform::IOException);
        server.listener.setAcceptTimeout(100);
        EXPECT_THROW((void)server.listener.accept(), platform::SocketTimeoutException);
        EXPECT_EQ(client.link->destroy(0), "ReliableCommClient:  destroy with error code 0\n");
    }
}

// leaveWorld stops the reader first, so that a command the server writes meanwhile is not
// carried out, then sends the leave with the session id on a fresh connection.
TEST(ReliableCommClientThreaded, LeaveStopsTheReaderBeforeTellingTheServer) {
    Client client;
    ScriptedServer server;
    const std::unique_ptr<platform::TcpSocket> joined = server.join(client, 4);
    server.exchange([&] { client.link->leaveWorld(); },
                    [&](CommandInput& in, platform::TcpSocket&) {
                        try {
                            joined->write(nameCommand(Constants::CMD_DELETE_WORLD_OBJECT, "late").bytes());
                        } catch (const platform::IOException&) {
                        }
                        EXPECT_EQ(in.readInt(), Constants::CMD_LEAVE_WORLD);
                        EXPECT_EQ(in.readInt(), 4);
                    })
        .get();
    EXPECT_TRUE(client.management.names.all().empty());
    EXPECT_TRUE(client.counts.fatal().empty());
    EXPECT_EQ(client.link->sessionID(), 4);
}

// The requests' replies: a servlet's -1 is none, 0 an empty answer, n that many bytes, -2 a
// failure naming the servlet; an authentication's -2 and -1 their failures; a registration's
// -1 a failure and 1 success; a peer's information its group, or none when it does not parse.
TEST(ReliableCommClientThreaded, RequestsReadTheirReplies) {
    Client client;
    ScriptedServer server;
    const auto reply = [](std::vector<uint8_t> bytes) {
        return [bytes](CommandInput&, platform::TcpSocket& connection) { connection.write(bytes); };
    };
    const auto anInt = [](int32_t v) { return test::fields([&](CommandOutput& out) { out.writeInt(v); }); };
    const auto aString = [](const std::string& s) { return test::fields([&](CommandOutput& out) { out.writeUTF(s); }); };

    server.exchange([&] { client.link->authenticate(LOOPBACK, server.port(), std::vector<uint8_t>{1}); },
                    [&](CommandInput& in, platform::TcpSocket& connection) {
                        EXPECT_EQ(in.readInt(), Constants::CMD_AUTHENTICATE);
                        EXPECT_EQ(in.readBlock(), std::vector<uint8_t>{1});
                        connection.write(anInt(0));
                    })
        .get();

    std::optional<std::vector<uint8_t>> answer;
    const auto servlet = [&] { answer = client.link->servletRequest("me", "S", std::nullopt); };
    server.exchange(servlet, reply(anInt(-1))).get();
    EXPECT_EQ(answer, std::nullopt);
    server.exchange(servlet, reply(anInt(0))).get();
    EXPECT_EQ(answer, std::vector<uint8_t>{});
    server.exchange(servlet, reply(test::bytesOf("00 00 00 02 0A 0B"))).get();
    EXPECT_EQ(answer, (std::vector<uint8_t>{10, 11}));
    EXPECT_THROW(server.exchange(servlet, reply(anInt(-2))).get(), platform::IllegalArgumentException);

    kqm::veltra::comm::RegistrationTable table;
    table.put("UniversalName", "me");
    const auto registration = [&] { client.link->registerWorldObject(table); };
    server.exchange(registration, reply(anInt(1))).get();
    EXPECT_THROW(server.exchange(registration, reply(anInt(-1))).get(), kqm::veltra::util::ServerException);

    std::shared_ptr<kqm::veltra::comm::GroupIndividual> peer;
    const auto individual = [&] { peer = client.link->getIndividual("p"); };
    server.exchange(individual, reply(aString("udp:127.0.0.1:5002:3"))).get();
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->peerNumber(), 3);
    EXPECT_EQ(peer->remoteHostPort(), 5002);
    const std::string printed = test::printedBy([&] { server.exchange(individual, reply(aString("udp:nowhere"))).get(); });
    EXPECT_EQ(peer, nullptr);
    EXPECT_NE(printed.find("Exception ReliableCommClient.getIndividual (parse peer info string):  "), std::string::npos);

    // A server that closes without a reply fails the request.
    EXPECT_THROW(server.exchange(servlet, reply({})).get(), platform::IOException);

    const auto refusedAuthentication = [&] { client.link->authenticate(LOOPBACK, 0, std::nullopt); };
    EXPECT_THROW(server.exchange(refusedAuthentication, reply(anInt(-1))).get(), kqm::veltra::util::ServerException);
    EXPECT_THROW(server.exchange(refusedAuthentication, reply(anInt(-2))).get(), kqm::veltra::util::AuthenticationException);
}

// A request without an answer (an event request here) ends when the server ends the
// connection after it read the request: the end of the stream is success, a reset (the server
// gave the request up) fails it as not taken, so that the caller may send it again.
TEST(ReliableCommClientThreaded, ARequestWithoutAnAnswerFailsWhenTheServerResetsIt) {
    Client client;
    ScriptedServer server;
    server.exchange([&] { client.link->authenticate(LOOPBACK, server.port(), std::nullopt); },
                    [](CommandInput&, platform::TcpSocket& connection) { connection.write(std::vector<uint8_t>(4, 0)); })
        .get();
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "ended");
        std::future<void> sent = server.exchange([&] { client.link->eventRequest("me", "Hub", std::vector<uint8_t>{1}); },
                                                 [&](CommandInput& in, platform::TcpSocket& connection) {
                                                     EXPECT_EQ(in.readInt(), Constants::CMD_EVENT_REQUEST);
                                                     EXPECT_EQ(in.readUTF(), "me");
                                                     EXPECT_EQ(in.readUTF(), "Hub");
                                                     EXPECT_EQ(in.readBlock(), std::vector<uint8_t>{1});
                                                     if (reset) connection.abandon();
                                                 });
        if (!reset) {
            EXPECT_NO_THROW(sent.get());
            continue;
        }
        try {
            sent.get();
            ADD_FAILURE() << "the request did not fail";
        } catch (const platform::IOException& e) {
            EXPECT_NE(std::string(e.what()).find("ReliableCommClient:  the server did not take the request"), std::string::npos)
                << e.what();
        }
    }
}

// On loopback a client joins a command server, registers, authenticates, sends event
// requests and receives the server's pushes; a request naming another address's object
// changes nothing.
TEST(ReliableCommClientThreaded, ClientAndServerOnLoopback) {
    test::StandInServer management;
    management.addClient(0, "far", platform::InetAddress(0x7F000009u));
    test::StandInSession serverSession;
    ReliableCommServer* serverLink = nullptr;
    ChannelBackplaneImpl& serverPlane = serverSession.makeServer(management, nullptr, [&](ChannelBackplaneImpl& made) {
        auto link = std::make_unique<ReliableCommServer>(management, made, made.localUDPPort(), test::freeTcpPort());
        serverLink = link.get();
        return link;
    });
    auto authenticator = std::make_shared<test::RecordingServlet>(std::vector<uint8_t>{0});
    serverPlane.addServlet(std::string(Constants::SERVLET_AUTHENTICATOR), authenticator);
    auto serverReceiver = std::make_shared<test::RecordingReceiver>();
    serverPlane.addEventReceiver("Hub", serverReceiver);

    Client client;
    testing::internal::CaptureStdout();
    client.link->joinWorld(LOOPBACK, serverLink->serverPort(), -1.0f, 4, 10, std::vector<uint8_t>{1});
    const int32_t id = client.link->sessionID();
    EXPECT_EQ(id, 1);
    kqm::veltra::comm::RegistrationTable table;
    table.put("UniversalName", "me");
    client.link->registerWorldObject(table);
    client.link->authenticate(LOOPBACK, serverLink->serverPort(), std::vector<uint8_t>{2});
    client.link->eventRequest("me", "Hub", std::vector<uint8_t>{3});
    client.link->eventRequest("far", "Hub", std::vector<uint8_t>{4});
    client.link->unregisterWorldObject("far");
    client.link->eventRequest("me", "Hub", std::vector<uint8_t>{5});

    const std::shared_ptr<kqm::veltra::server::SessionRecord> record = management.getClientSession(id);
    ASSERT_NE(record, nullptr);
    auto object = std::make_shared<kqm::veltra::client::ClientWorldObjectDescriptorImpl>("other", "Other", "avatar", "");
    ReliableCommServer::newWorldObject(record->connection.get(), *object);
    serverLink->eventRequest(*record, "other", "Echo", std::vector<uint8_t>{6});
    using Request = test::RecordingReceiver::Request;
    EXPECT_EQ(client.receiver->requests.await(1), (std::vector<Request>{{"other", std::vector<uint8_t>{6}}}));
    EXPECT_EQ(client.management.names.await(1), std::vector<std::string>{"other"});
    client.link->leaveWorld();
    // Served in order: once this is answered, the leave has been carried out.
    client.link->authenticate(LOOPBACK, 0, std::vector<uint8_t>{3});
    serverLink->destroy(0);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(serverReceiver->requests.all(),
              (std::vector<Request>{{"me", std::vector<uint8_t>{3}}, {"me", std::vector<uint8_t>{5}}}));
    EXPECT_EQ(management.announcedObjects(), std::vector<std::string>{"me"});
    EXPECT_NE(management.getServerWorldObjectDescriptor("far"), nullptr);
    EXPECT_EQ(management.deletedSessions(), std::vector<int32_t>{id});
    EXPECT_EQ(memberNames(*client.session.proximity), std::vector<std::string>{"+KQM+VELTRA+SERVER+"});
    EXPECT_EQ(authenticator->requests.all().size(), 3u);
}
