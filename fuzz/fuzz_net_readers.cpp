// Every reader of the bytes that reach the session framework from the network, one branch
// each, chosen by the first byte of the input (the rest is the branch's input):
//   0  the byte-array data streams: the next byte picks the region of the rest that the
//      stream covers, and the region's bytes are both a script of typed reads (each read's
//      kind taken from the stream itself) and their data;
//   1  a received UDP peer packet: its header and its distribution list;
//   2  a registration table as the server reads it, and the world object made from it;
//   3  a world object announcement as a client reads it;
//   4  a peer information string;
//   5  a datagram as a backplane with a system channel receives it: the header, the channel
//      number, the system message and the listener's call;
//   6  the joined connection's stream as the command client's reader carries it out, command
//      after command until one fails (after which the stream is out of step);
//   7  one request as the command server carries it out for a loopback peer, against a
//      server session of a few sessions that it empties after each input; a join is
//      admitted under the name its credentials spell, and session 1 registers nothing but
//      the user "127.0.0.1:1";
//   8  a payload that a peer sent to one of the game client's event receivers: the next
//      byte picks the kind (system, game, chat) and the seat it proves; the receiver hands
//      the conduit bytes only when they expand within the kind's cap, always with the
//      proven seat;
//   9  a lobby or player record (or an array of them) as the game's serializer reads it:
//      the next byte picks the type code.
//  10  a packet through the server's packet filter, as if from the command link of the
//      address that the next byte picks (the client's address when even, another when odd),
//      against the server session of branch 7.
//  11  a datagram as a client session's system agent takes it, from the server's endpoint
//      or from another port of the same address (the next byte picks: even or odd): only
//      the server's endpoint may move the process's clock or get an answer.
//  12  a packet through the server session of branch 7 with a motion channel and a motion
//      agent, as if from the command link of the address that the next byte picks (as in
//      branch 10): the header, the filter, and channel 2's message and the agent's move.
//  14  the two terms of a deal that a peer sent, as the deal offer editor shows them: every
//      term outside its range (action, target, amount, rounds) shows as unset, and the deal's
//      own texts are made without harm.
//  15  a chat line: the rest as the text of a line, and as a chat event a peer sent, the next
//      byte picking the seat its connection proves; what the chat boxes would show of each.
//  16  a LAN finder datagram: the rest as a find datagram (it matches only when it is
//      exactly the finder's own) and as an info datagram, whose lobby record reads only from
//      the bytes given and, read, makes an info datagram that reads back alike.
//  17  a joiner's credentials as the host's network manager reads them: the names, then a
//      skin preference list of which at most six entries are read; and whether the name
//      claimed is of the loopback address, as a join from there must be.
// Other first bytes are not used yet. Every read either yields its value or fails with a
// platform exception; no read leaves the bytes it was given, and what reads whole writes
// back and reads back alike. (A string may grow when written back: a zero byte reads as
// U+0000, which is written as two bytes; a string that then no longer fits its length field
// is not written back.)
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kqm/veltra/Session.h"
#include "kqm/veltra/agents/serverMotion/ServerMotionAgent.h"
#include "kqm/veltra/agents/system/ClientSystemAgent.h"
#include "kqm/veltra/channels/MotionChannel.h"
#include "kqm/veltra/channels/SystemChannel.h"
#include "kqm/veltra/client/ClientManagement.h"
#include "kqm/veltra/client/ClientSessionImpl.h"
#include "kqm/veltra/client/ClientWorldObjectDescriptorImpl.h"
#include "kqm/veltra/client/EventReceiver.h"
#include "kqm/veltra/comm/ChannelBackplaneImpl.h"
#include "kqm/veltra/comm/CommandInput.h"
#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/GroupBroadcast.h"
#include "kqm/veltra/comm/GroupEventReceiver.h"
#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/comm/GroupProximity.h"
#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/comm/PeerInformation.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/comm/ReliableCommClient.h"
#include "kqm/veltra/comm/ReliableCommServer.h"
#include "kqm/veltra/server/Authenticator.h"
#include "kqm/veltra/server/ServerPacketFilter.h"
#include "kqm/veltra/server/ServerSessionImpl.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/server/Servlet.h"
#include "kqm/veltra/server/SessionRecord.h"
#include "kqm/veltra/util/ByteArrayDataInputStream.h"
#include "kqm/veltra/util/ByteArrayDataOutputStream.h"
#include "kqm/veltra/util/Clock.h"
#include "kqm/veltra/util/Exceptions.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"
#include "platform/Exceptions.h"
#include "platform/DatagramSocket.h"
#include "platform/Numeric.h"
#include "platform/Resolver.h"
#include "platform/ServerSocket.h"
#include "platform/Strings.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/GameDescriptor.h"
#include "vrk/ge/net/GameInfoMgr.h"
#include "vrk/ge/net/NetworkMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/EventConduitImpl.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/net/PeerBacklog.h"
#include "vrk/ge/net/VRKEventReceiver.h"
#include "vrk/ge/screens/DealOffer.h"
#include "vrk/ge/screens/DealTerms.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/screens/ChatLine.h"

using kqm::veltra::client::ClientWorldObjectDescriptorImpl;
using kqm::veltra::comm::Packet;
using kqm::veltra::comm::PeerInformation;
using kqm::veltra::comm::RegistrationTable;
using kqm::veltra::server::ServerWorldObjectDescriptor;
using kqm::veltra::util::ByteArrayDataInputStream;
using kqm::veltra::util::ByteArrayDataOutputStream;
using kqm::veltra::channels::SystemChannel;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Host names resolve to nothing, so that no input reaches a name server.
class NoNames : public platform::Resolver {
public:
    std::vector<platform::InetAddress> lookup(const std::string&) override { return {}; }
    std::optional<platform::LocalHost> localHost() override { return std::nullopt; }
};

// Room for writing back what was read from n bytes: a string read grows at most twice over
// when written back, and a descriptor adds a type and its floats.
size_t roomFor(size_t n) { return 2 * n + 64; }

// What write produces in a buffer of the given size.
template <class Write>
std::vector<uint8_t> written(size_t room, Write&& write) {
    std::vector<uint8_t> buffer(room);
    ByteArrayDataOutputStream out(buffer);
    write(out);
    buffer.resize(static_cast<size_t>(out.size()));
    return buffer;
}

// Writes a value back and reads it again.
template <class Write, class Read>
void roundTrip(size_t room, Write&& write, Read&& read) {
    const std::vector<uint8_t> buffer = written(room, write);
    ByteArrayDataInputStream back(buffer);
    read(back);
    check(back.available() == 0);
}

void readOne(ByteArrayDataInputStream& in, int kind) {
    switch (kind % 12) {
        case 0: in.readBoolean(); break;
        case 1: in.readByte(); break;
        case 2: in.readUnsignedShort(); break;
        case 3: in.readInt(); break;
        case 4: in.readLong(); break;
        case 5: in.readDouble(); break;
        case 6: {
            const std::string text = in.readUTF();
            roundTrip(roomFor(text.size()), [&](ByteArrayDataOutputStream& out) { out.writeUTF(text); },
                      [&](ByteArrayDataInputStream& back) { check(back.readUTF() == text); });
            break;
        }
        case 7: {
            const std::vector<uint8_t> bytes = in.readByteArray();
            roundTrip(roomFor(bytes.size()), [&](ByteArrayDataOutputStream& out) { out.writeByteArray(bytes); },
                      [&](ByteArrayDataInputStream& back) { check(back.readByteArray() == bytes); });
            break;
        }
        case 8: in.skip(in.readByte()); break;
        case 9: {
            uint8_t into[16];
            const int32_t n = in.read(std::span(into), 0, in.readUnsignedByte() % 17);
            check(n == -1 || (n >= 1 && n <= 16));
            break;
        }
        case 10: {
            uint8_t into[8];
            in.readFully(std::span(into), 0, in.readUnsignedByte() % 9);
            break;
        }
        default: in.readLine(); break;
    }
}

void streams(std::span<const uint8_t> data) {
    if (data.empty()) return;
    const std::span<const uint8_t> bytes = data.subspan(1);
    const int32_t offset = static_cast<int32_t>(data[0] % 8 < bytes.size() ? data[0] % 8 : 0);
    const int32_t end = static_cast<int32_t>(bytes.size());
    ByteArrayDataInputStream in(bytes, offset, data[0] & 0x80 ? std::max(0, end - offset - 1) : end);
    const int32_t regionEnd = offset + in.available();
    check(regionEnd <= end);
    while (in.available() > 0) {
        const int32_t before = in.position();
        try {
            readOne(in, in.readUnsignedByte());
        } catch (const platform::Exception&) {
        }
        check(in.position() >= offset && in.position() <= regionEnd && in.position() > before);
    }
}

// A list read at the offset lies after the header (as far as its name's count field says)
// and wholly inside what arrived.
void checkList(const Packet& packet, int32_t offset) {
    const std::optional<std::vector<int32_t>> list = packet.getDistributionList(offset);
    if (!list) return;
    check(packet.getDistributionMode() == Packet::DIST_PRIVATE);
    const std::span<const uint8_t> bytes = packet.bytes();
    check(bytes.size() >= 23 && offset >= Packet::HEADER_LENGTH_WITHOUT_NAME + (bytes[21] << 8 | bytes[22]));
    check(list->size() <= static_cast<size_t>(Packet::MAX_DISTRIBUTION_LIST));
    check(int64_t{offset} + 1 + 4 * static_cast<int64_t>(list->size()) <= packet.length());
}

void packet(std::span<const uint8_t> data) {
    Packet packet(std::vector<uint8_t>(data.begin(), data.end()), platform::InetAddress::loopback());
    check(packet.length() == static_cast<int32_t>(data.size()) && packet.bytes().size() == data.size());
    std::optional<Packet::Header> header;
    try {
        header = packet.readHeader();
    } catch (const platform::IOException&) {
    }
    check(packet.nextByteIndex() <= packet.length());
    if (header) checkList(packet, header->listOffset);
    for (int32_t offset = -1; offset <= std::min<int32_t>(packet.length(), 48); ++offset) checkList(packet, offset);
    if (!header) return;

    // The header written again reads back alike.
    std::optional<Packet> again;
    try {
        again.emplace(header->senderName, header->majorType, header->minorType, 8);
    } catch (const platform::UTFDataFormatException&) {
        return;
    }
    again->setDistribution(header->distribution);
    Packet back(std::vector<uint8_t>(again->bytes().begin(), again->bytes().end()), platform::InetAddress::loopback());
    const Packet::Header reread = back.readHeader();
    check(reread.distribution == header->distribution && reread.majorType == header->majorType &&
          reread.minorType == header->minorType && reread.senderName == header->senderName && reread.listOffset == 0);
}

void registration(std::span<const uint8_t> data) {
    ByteArrayDataInputStream in(data);
    std::optional<RegistrationTable> table;
    try {
        table = RegistrationTable::read(in);
    } catch (const platform::IOException&) {
        return;
    }
    check(table->size() <= RegistrationTable::MAX_ENTRIES);
    try {
        roundTrip(roomFor(data.size()), [&](ByteArrayDataOutputStream& out) { table->write(out); },
                  [&](ByteArrayDataInputStream& back) { check(RegistrationTable::read(back).entries() == table->entries()); });
    } catch (const platform::UTFDataFormatException&) {
        return;
    }
    std::unique_ptr<ServerWorldObjectDescriptor> descriptor;
    try {
        descriptor = std::make_unique<ServerWorldObjectDescriptor>(*table, 1);
    } catch (const platform::NumberFormatException&) {
        return;
    }
    check(descriptor->positionInvalid() !=
          (table->containsKey("PositionX") && table->containsKey("PositionY") && table->containsKey("PositionZ")));
    check((descriptor->clientSprayUsers() != nullptr) == (descriptor->objectType() == "XXX"));
    // The table was written back, so each of its strings fits.
    const std::vector<uint8_t> announced =
        written(roomFor(data.size()), [&](ByteArrayDataOutputStream& out) { descriptor->write(out); });
    ByteArrayDataInputStream announcement(announced);
    const auto got = ClientWorldObjectDescriptorImpl::read(announcement);
    check(got->universalName() == descriptor->universalName() && got->objectType() == descriptor->objectType());
}

void announcement(std::span<const uint8_t> data) {
    ByteArrayDataInputStream in(data);
    std::shared_ptr<ClientWorldObjectDescriptorImpl> got;
    try {
        got = ClientWorldObjectDescriptorImpl::read(in);
    } catch (const platform::IOException&) {
        return;
    }
    // Once read and written, a descriptor reads back and writes to the same bytes.
    std::vector<uint8_t> first;
    try {
        first = written(roomFor(data.size()), [&](ByteArrayDataOutputStream& out) { got->write(out); });
    } catch (const platform::UTFDataFormatException&) {
        return;
    }
    ByteArrayDataInputStream back(first);
    const auto again = ClientWorldObjectDescriptorImpl::read(back);
    check(written(first.size(), [&](ByteArrayDataOutputStream& out) { again->write(out); }) == first);
}

void peerInformation(std::span<const uint8_t> data) {
    const std::string text(data.begin(), data.end());
    std::optional<PeerInformation> peer;
    try {
        peer = PeerInformation::parse(text);
    } catch (const platform::Exception&) {
        return;
    }
    check(peer->port >= 0 && peer->port <= 65535);
    const PeerInformation back = PeerInformation::parse(peer->toString());
    check(back.host == peer->host && back.port == peer->port && back.peerNumber == peer->peerNumber);
}

// The session around the backplane of branches 5 to 7: its directory, its broadcast and
// proximity groups and the backplane that make makes for it, whose threads wait on loopback
// ports for the whole run; bytes are handed to it straight.
class FuzzSession : public kqm::veltra::Session {
public:
    using Make = std::function<std::unique_ptr<kqm::veltra::comm::ChannelBackplaneImpl>(FuzzSession&)>;
    explicit FuzzSession(const Make& make) : backplane_(make(*this)) {}
    std::shared_ptr<kqm::veltra::comm::GroupBroadcast> getBroadcastGroup() override { return broadcast_; }
    std::shared_ptr<kqm::veltra::comm::GroupIndividual> getIndividualGroup(const std::string&) override { return nullptr; }
    std::shared_ptr<kqm::veltra::comm::Group> getPublicGroup(const std::string&) override { return nullptr; }
    std::shared_ptr<kqm::veltra::comm::GroupEventReceiver> getEventReceiverGroup(std::shared_ptr<kqm::veltra::comm::Group> group,
                                                                                 const std::string& name) override {
        return std::make_shared<kqm::veltra::comm::GroupEventReceiver>(std::move(group), name);
    }
    kqm::veltra::comm::ChannelBackplaneImpl* getChannelBackplane() override { return backplane_.get(); }
    kqm::veltra::util::NotificationDirectoryImpl* getNotificationDirectory() override { return &directory_; }
    std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor> getWorldObjectDescriptor(const std::string&) override { return nullptr; }
    void destroy() override { backplane_->destroy(0); }

    const std::shared_ptr<kqm::veltra::comm::GroupProximity> proximity = std::make_shared<kqm::veltra::comm::GroupProximity>();

private:
    kqm::veltra::util::NotificationDirectoryImpl directory_;
    std::shared_ptr<kqm::veltra::comm::GroupBroadcast> broadcast_ = std::make_shared<kqm::veltra::comm::GroupBroadcast>();
    std::unique_ptr<kqm::veltra::comm::ChannelBackplaneImpl> backplane_;
};

// The system listener's last call: the message type and the sender name.
struct Heard : kqm::veltra::channels::SystemListener {
    int32_t type = -1;
    std::string sender;
    using Source = kqm::veltra::channels::PacketSource;
    void clockSynchronized(const std::string& s, int64_t, int64_t, int64_t, int64_t, const Source&) override { heard(0, s); }
    void clientServerLatency(const std::string& s, int64_t, int64_t, const Source&) override { heard(1, s); }
    void keepAlive(const std::string& s, int64_t, const Source&) override { heard(2, s); }
    void ping(const std::string& s, int64_t, const std::string&, int32_t, int32_t, int64_t, const Source&) override { heard(3, s); }
    void heard(int32_t t, const std::string& s) {
        check(type == -1);
        type = t;
        sender = s;
    }
};

// The backplane of branch 5 with its system channel, made at its first input and kept for
// the run.
struct SystemReceiver {
    FuzzSession session{[](FuzzSession& s) { return std::make_unique<kqm::veltra::comm::ChannelBackplaneImpl>(s, nullptr); }};
    Heard heard;
    SystemChannel channel{session, 3};
    SystemReceiver() { channel.addSystemListener(&heard); }
    ~SystemReceiver() { session.destroy(); }
};

SystemReceiver& systemReceiver() {
    static SystemReceiver receiver;
    return receiver;
}

void systemDatagram(std::span<const uint8_t> data) {
    const std::vector<uint8_t> bytes(data.begin(), data.end());
    std::optional<Packet::Header> header;
    try {
        header = Packet(bytes, platform::InetAddress::loopback()).readHeader();
    } catch (const platform::IOException&) {
    }
    SystemReceiver& receiver = systemReceiver();
    receiver.heard.type = -1;
    Packet packet(bytes, platform::InetAddress::loopback());
    // Whatever the bytes, nothing passes out of the backplane with a system channel.
    receiver.session.getChannelBackplane()->newNetworkData(packet);
    // The listener hears a message of channel 1 of a known type, by the header's name.
    if (receiver.heard.type == -1) return;
    check(header && header->majorType == SystemChannel::CHANNEL_NUMBER && header->minorType == receiver.heard.type &&
          header->senderName == receiver.heard.sender);
}

// Counts what the reader tells the client session.
struct CountingManagement : kqm::veltra::client::ClientManagement {
    int32_t told = 0;
    void newWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>& descriptor) override {
        check(descriptor != nullptr);
        ++told;
    }
    void deleteWorldObject(const std::string&, bool) override { ++told; }
};

struct Ignoring : kqm::veltra::client::EventReceiver {
    void event(const std::string&, const std::optional<std::vector<uint8_t>>& data) override {
        check(!data || data->size() <= static_cast<size_t>(kqm::veltra::comm::CommandInput::MAX_BLOCK_LENGTH));
    }
};

// The command client of branch 6 on a client backplane with the event receiver "Echo".
struct ClientReader {
    CountingManagement management;
    kqm::veltra::comm::ReliableCommClient* link = nullptr;
    FuzzSession session{[this](FuzzSession& s) {
        return std::make_unique<kqm::veltra::comm::ChannelBackplaneImpl>(
            s, s.proximity, [this, &s](kqm::veltra::comm::ChannelBackplaneImpl& made) {
                auto client = std::make_unique<kqm::veltra::comm::ReliableCommClient>(management, made, 4000,
                                                                                        *s.getNotificationDirectory(), s.proximity);
                link = client.get();
                return client;
            });
    }};
    ClientReader() { session.getChannelBackplane()->addEventReceiver("Echo", std::make_shared<Ignoring>()); }
    ~ClientReader() { session.destroy(); }
};

void clientStream(std::span<const uint8_t> data) {
    static ClientReader reader;
    kqm::veltra::comm::CommandInput in(data);
    while (in.available() > 0) {
        const size_t before = in.available();
        try {
            reader.link->carryOutCommand(in, platform::InetAddress::loopback());
        } catch (const platform::Exception&) {
            break;
        }
        check(in.available() < before);
    }
    for (const auto& member : reader.session.proximity->members()) reader.session.proximity->deleteMember(member.first);
}

// Accepts everyone, as the framework's authenticator does; a join's admission names the
// user that the credentials spell (none for none or empty credentials).
struct Accepting : kqm::veltra::server::Authenticator {
    std::optional<Admission> admitJoin(const std::optional<std::vector<uint8_t>>& credentials,
                                       const platform::InetAddress&) override {
        if (!credentials || credentials->empty()) return Admission{};
        return Admission{std::string(credentials->begin(), credentials->end())};
    }
};

// The server session of branch 7, with small tables, an accepting authenticator and the event
// receiver "Echo"; its command server listens on a free loopback port that no input reaches.
// Before each input it holds two client sessions at loopback: 0, which has registered the
// object "u", and 1, admitted to register the user "127.0.0.1:1" alone.
struct ServerRequests {
    // The probe of a free port is closed before the server listens on it, so another socket
    // may take the port in between: then another free port is tried.
    static std::unique_ptr<kqm::veltra::server::ServerSessionImpl> listening() {
        for (int32_t tries = 1;; ++tries) {
            const int32_t port = platform::ServerSocket(0, 0, platform::InetAddress::loopback()).getLocalPort();
            try {
                return std::make_unique<kqm::veltra::server::ServerSessionImpl>(port, 4, 8);
            } catch (const platform::SocketException&) {
                if (tries == 20) throw;
            }
        }
    }

    std::unique_ptr<kqm::veltra::server::ServerSessionImpl> session = listening();
    kqm::veltra::server::ServerSessionImpl& server = *session;
    kqm::veltra::comm::ChannelBackplaneImpl& backplane =
        dynamic_cast<kqm::veltra::comm::ChannelBackplaneImpl&>(*server.getChannelBackplane());
    ServerRequests() {
        backplane.addServlet(std::string(kqm::veltra::comm::Constants::SERVLET_AUTHENTICATOR), std::make_shared<Accepting>());
        backplane.addEventReceiver("Echo", std::make_shared<Ignoring>());
    }
    void reset() {
        for (int32_t id = 0; id < server.getMaxSessions(); ++id) server.deleteClientSession(id);
        for (const auto& [name, member] : server.getBroadcastGroup()->members()) server.deleteWorldObject(name);
        check(server.getBroadcastGroup()->size() == 0);
        // Ids go round the table: joins until the search comes round to 0.
        std::shared_ptr<kqm::veltra::server::SessionRecord> record;
        do {
            if (record) server.deleteClientSession(record->sessionID);
            record = std::make_shared<kqm::veltra::server::SessionRecord>(nullptr, platform::InetAddress::loopback(), 4000, 8, 0,
                                                                           -1.0f);
            server.newClientSession(record);
        } while (record->sessionID != 0);
        RegistrationTable table;
        table.put("UniversalName", "u");
        table.put("ObjectType", "thing");
        server.newWorldObject(std::make_shared<ServerWorldObjectDescriptor>(table, 0));
        auto admitted = std::make_shared<kqm::veltra::server::SessionRecord>(nullptr, platform::InetAddress::loopback(), 4001, 8,
                                                                              0, -1.0f);
        admitted->userName = "127.0.0.1:1";
        server.newClientSession(admitted);
        check(admitted->sessionID == 1);
    }
};

ServerRequests& serverRequests();

void serverRequest(std::span<const uint8_t> data) {
    ServerRequests& server = serverRequests();
    server.reset();
    kqm::veltra::comm::CommandInput in(data);
    std::vector<std::vector<uint8_t>> replies;
    const kqm::veltra::comm::ReliableCommServer::Requester from{
        platform::InetAddress::loopback(), nullptr, [&](std::span<const uint8_t> reply) { replies.emplace_back(reply.begin(), reply.end()); }};
    bool joined = false;
    try {
        joined = static_cast<kqm::veltra::comm::ReliableCommServer*>(server.backplane.reliableCommServer())->processRequest(in, from);
    } catch (const platform::Exception&) {
    }
    // One reply at most; a join that keeps its connection answered a session id.
    check(replies.size() <= 1);
    if (joined) check(replies.size() == 1 && replies[0].size() == 4 && replies[0][0] < 0x80);
}

// The game client's side of a received event: a heartbeat and a conduit that decode what
// they are handed, and a proof that gives every sender the seat the input chose.
struct ReceiverRig : vrk::ge::net::SenderProof, kqm::veltra::client::EventReceiver, vrk::ge::event::EventConduitImpl {
    vrk::ge::event::VRKEvent::Origin originOf(const std::string&) override {
        vrk::ge::event::VRKEvent::Origin origin;
        origin.senderPlayerNum = seat;
        origin.fromCreator = seat == 0;
        return origin;
    }
    std::shared_ptr<vrk::ge::net::PeerBacklog::Hold> admitReceived(const std::string& sender) override {
        std::shared_ptr<vrk::ge::net::PeerBacklog::Hold> hold;
        backlog.admit(sender, hold);
        return hold;
    }
    void settleReceived(const std::string&, const vrk::ge::net::PeerBacklog::Hold& hold) override {
        overdrawn = overdrawn || hold.overdrawn();
    }
    void event(const std::string&, const std::optional<std::vector<uint8_t>>& data) override {
        check(data.has_value());
        heard = data->size();
    }
    bool processSystemEvent(const Bytes& b, const Origin& o) override {
        return handed(b, o, 32000) && EventConduitImpl::processSystemEvent(b, o);
    }
    bool processGameEvent(const Bytes& b, const Origin& o) override {
        return handed(b, o, 64 * 1024) && EventConduitImpl::processGameEvent(b, o);
    }
    bool processChatEvent(const Bytes& b, const Origin& o) override {
        return handed(b, o, 32000) && EventConduitImpl::processChatEvent(b, o);
    }
    bool handed(const Bytes& b, const Origin& o, size_t cap) {
        check(b.size() <= cap && b.size() == heard && o.senderPlayerNum == seat && o.hold);
        ++handedOn;
        return true;
    }
    void release() {
        while (auto e = mSystemEventQueue.dequeue()) check(e->getSenderPlayerNum() == seat), e->destroy();
        while (auto e = mGameEventQueue.dequeue()) check(e->getSenderPlayerNum() == seat), e->destroy();
        while (auto e = mChatEventQueue.dequeue()) check(e->getSenderPlayerNum() == seat), e->destroy();
    }
    vrk::ge::net::PeerBacklog backlog;
    int32_t seat = 0;
    size_t heard = 0;
    int32_t handedOn = 0;
    bool overdrawn = false;
};

// Events decode their payloads through the registry's serializer, made once.
void ensureRegistry() {
    static const bool registry = [] {
        vrk::ge::Mgr::create();
        return true;
    }();
    (void)registry;
}

void receivedEvent(std::span<const uint8_t> data) {
    if (data.empty()) return;
    ensureRegistry();
    static ReceiverRig rig;
    static vrk::ge::net::SystemEventReceiver system(rig, rig, rig);
    static vrk::ge::net::GameEventReceiver game(rig, rig, rig);
    static vrk::ge::net::ChatEventReceiver chat(rig, rig, rig);
    vrk::ge::net::VRKEventReceiver* receivers[] = {&system, &game, &chat};
    rig.seat = (data[0] >> 2) % 7 - 1;
    rig.heard = 0;
    rig.handedOn = 0;
    const std::vector<uint8_t> payload(data.begin() + 1, data.end());
    receivers[data[0] % 3]->event("10.0.0.2:2346", payload);
    check(rig.handedOn <= 1);
    // One event's decoding stays far below what a peer may have waiting.
    check(!rig.overdrawn);
    rig.release();
    check(rig.backlog.waitingEvents("10.0.0.2:2346") == 0 && rig.backlog.waitingBytes("10.0.0.2:2346") == 0);
}

// The game's serializer of branches 9 and 16, made at its first use.
vrk::ge::io::SerialMgr& serializer() {
    static vrk::ge::io::SerialMgr& serial = []() -> vrk::ge::io::SerialMgr& {
        static vrk::ge::io::SerialMgr mgr;
        mgr.init();
        return mgr;
    }();
    return serial;
}

void lobbyRecord(std::span<const uint8_t> data) {
    if (data.empty()) return;
    vrk::ge::io::SerialMgr& serial = serializer();
    static const int32_t codes[] = {vrk::ge::io::VRKSerialTypes::GAMEDESCRIPTOR,
                                    vrk::ge::io::VRKSerialTypes::GAMEDESCRIPTOR_ARRAY,
                                    vrk::ge::io::VRKSerialTypes::CLIENTDESCRIPTOR,
                                    vrk::ge::io::VRKSerialTypes::CLIENTDESCRIPTOR_ARRAY};
    const int32_t code = codes[data[0] % 4];
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
    bytes.insert(bytes.end(), data.begin() + 1, data.end());
    const platform::Value value = serial.readFromByteArray(bytes);
    if (value.isNull()) return;
    // What reads whole writes back and reads back alike.
    const std::optional<std::vector<uint8_t>> once = serial.writeToByteArray(value);
    if (!once) return;
    const platform::Value again = serial.readFromByteArray(*once);
    check(!again.isNull());
    check(serial.writeToByteArray(again) == once);
}

void lanDatagram(std::span<const uint8_t> data) {
    vrk::ge::io::SerialMgr& serial = serializer();
    using vrk::ge::net::GameInfoMgr;
    const GameInfoMgr::FindDatagram find = GameInfoMgr::findDatagram();
    const bool same = data.size() == find.size() && std::equal(data.begin(), data.end(), find.begin());
    check((GameInfoMgr::findMismatch(data) == -1) == same);
    // Only the given bytes are read: a copy in a buffer of their own size.
    const std::vector<uint8_t> bytes(data.begin(), data.end());
    const std::shared_ptr<vrk::ge::GameDescriptor> record = GameInfoMgr::readInfoDatagram(serial, bytes);
    if (!record) return;
    const std::optional<GameInfoMgr::InfoDatagram> again = GameInfoMgr::makeInfoDatagram(serial, *record);
    if (!again) return;
    const std::shared_ptr<vrk::ge::GameDescriptor> back = GameInfoMgr::readInfoDatagram(serial, *again);
    check(back != nullptr);
    check(GameInfoMgr::makeInfoDatagram(serial, *back) == again);
}

void credentials(std::span<const uint8_t> data) {
    using vrk::ge::net::NetworkMgr;
    NetworkMgr::Credentials read;
    try {
        read = NetworkMgr::readCredentials(NetworkMgr::Bytes(data.begin(), data.end()));
    } catch (const platform::Exception&) {
        return;
    }
    if (read.universalName && kqm::veltra::server::ServerSessionImpl::nameOfAddress(*read.universalName, platform::InetAddress::loopback()))
        check(read.universalName->find(':') != 0);
    if (!read.preferences) return;
    check(read.preferences->size() >= 1 && read.preferences->size() <= NetworkMgr::MAX_PREFERENCES);
    for (int32_t i = 0; i < read.preferences->size(); ++i)
        check(read.preferences->get(i).is(platform::Value::Kind::Int));
}

// The deal offer editor of branch 14 with the widgets of the two rows' terms.
vrk::ge::screens::DealOffer& dealEditor() {
    static const std::shared_ptr<vrk::ge::screens::DealOffer> editor = [] {
        auto e = std::make_shared<vrk::ge::screens::DealOffer>();
        e->init();
        for (const char* row : {"I ", "YOU "}) {
            auto agree = std::make_shared<vrk::ge::gui::VButton>();
            agree->init();
            agree->setID(std::string(row) + "AGREE");
            e->add(agree);
            for (const char* term : {"ACTION", "TARGET", "NUMBER"}) {
                auto field = std::make_shared<vrk::ge::gui::VTextComponent>();
                field->init();
                field->setID(std::string(row) + term);
                e->add(field);
            }
        }
        auto round = std::make_shared<vrk::ge::gui::VTextComponent>();
        round->init();
        round->setID(std::string("ROUND"));
        e->add(round);
        return e;
    }();
    return *editor;
}

void dealTerms(std::span<const uint8_t> data) {
    using vrk::ge::screens::DealTerms;
    const std::vector<uint8_t> bytes(data.begin(), data.end());
    vrk::ge::io::UnsyncByteArrayInputStream source(bytes);
    vrk::ge::io::VRKDataInputStream in(source);
    auto deal = std::make_shared<vrk::ge::DiplomacyObject>();
    for (int32_t slot : {vrk::ge::DiplomacyObject::FROM, vrk::ge::DiplomacyObject::TO}) {
        auto term = std::make_shared<vrk::ge::Proposal>();
        try {
            term->read(in);
        } catch (const std::exception&) {
            return;
        }
        if (in.hasFailed()) return;
        deal->setProposal(term, slot);
    }
    deal->mAgreeValue = static_cast<int16_t>(bytes.empty() ? 0 : static_cast<int8_t>(bytes.back()));
    (void)deal->getTickers();
    (void)deal->getColor();
    (void)deal->offerToString();
    (void)deal->toString();
    vrk::ge::screens::DealOffer& editor = dealEditor();
    const auto value = [&](const std::string& id) { return editor.getComponent(id)->getValue(); };
    const auto shown = [&](const std::string& id) {
        return std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(editor.getComponent(id))->getText().value_or("");
    };
    for (const bool isI : {true, false}) {
        const std::string row = isI ? "I " : "YOU ";
        editor.fillOffer(isI, *deal->getProposal(isI ? vrk::ge::DiplomacyObject::FROM : vrk::ge::DiplomacyObject::TO));
        const int32_t action = value(row + "ACTION"), target = value(row + "TARGET"), amount = value(row + "NUMBER");
        check(action == DealTerms::UNSET ? shown(row + "ACTION").empty() : DealTerms::validAction(action));
        check(target == DealTerms::UNSET ? shown(row + "TARGET").empty() : DealTerms::validTarget(target));
        check(amount == DealTerms::UNSET ? shown(row + "NUMBER").empty() : DealTerms::validAmount(amount));
        const int32_t rounds = value("ROUND");
        check(rounds == DealTerms::UNSET ? shown("ROUND").empty() : DealTerms::validRounds(rounds));
    }
}

// A line as the chat boxes show it: at most 255 units, no control character, and nothing
// left that the text widget would read as mark-up (cleaning it again changes nothing).
void checkShownLine(const std::string& line) {
    check(platform::str::utf16Length(line) <= vrk::ge::screens::ChatLine::MAX_UNITS);
    platform::str::forEachUtf16Unit(line, [](char16_t c) { check(c >= 0x20 && (c < 0x7F || c >= 0xA0)); });
    check(vrk::ge::screens::ChatLine::plain(line) == line);
}

void chatLine(std::span<const uint8_t> data) {
    if (data.empty()) return;
    ensureRegistry();
    const std::vector<uint8_t> bytes(data.begin() + 1, data.end());
    checkShownLine(vrk::ge::screens::ChatLine::plain(std::string(bytes.begin(), bytes.end())));
    const int32_t seat = data[0] % 8 - 1;
    std::shared_ptr<vrk::ge::event::ChatEvent> e;
    try {
        e = vrk::ge::event::ChatEvent::create(bytes, {seat, false, nullptr});
    } catch (const std::exception&) {
        return;
    }
    if (!e) return;
    const std::string line = vrk::ge::screens::ChatLine::text(*e);
    checkShownLine(line);
    // The name is rebuilt whatever the text claims, and the colour is never the payload's own
    // choice: the proven seat's skin or the neutral text colour.
    check(!line.empty() && line[0] == '[');
    const int32_t color = vrk::ge::screens::ChatLine::colorId(*e);
    check(color == vrk::ge::id::GameColorID::SHELL_TEXT || color == vrk::ge::screens::ChatLine::skinOf(seat));
    e->destroy();
}

ServerRequests& serverRequests() {
    static ServerRequests server;
    return server;
}

void serverDatagram(std::span<const uint8_t> data) {
    if (data.empty()) return;
    ServerRequests& server = serverRequests();
    server.reset();
    const platform::InetAddress from = data[0] % 2 == 0 ? platform::InetAddress::loopback() : *platform::InetAddress::parse("127.0.0.2");
    Packet packet(std::vector<uint8_t>(data.begin() + 1, data.end()), from);
    Packet::Header header;
    try {
        header = packet.readHeader();
    } catch (const platform::IOException&) {
        return;
    }
    const std::shared_ptr<kqm::veltra::server::SessionRecord> records[] = {server.server.getSessionRecord(0),
                                                                           server.server.getSessionRecord(1)};
    for (const auto& record : records) record->lastSeenTimestamp.store(1);
    kqm::veltra::server::ServerPacketFilter filter(server.server);
    const bool taken = filter.newNetworkData(header.senderName, packet, header.distribution, header.listOffset, header.majorType,
                                             header.senderClock, 5);
    // Only a client's own address is heard, in the name of its session (system packets) or
    // of its object ("u", of session 0); only what is heard refreshes that session's record,
    // and only that may be taken.
    const std::optional<int32_t> named =
        header.majorType == 1 ? platform::num::parseInt(header.senderName) : header.senderName == "u" ? std::optional<int32_t>(0) : std::nullopt;
    const bool heard = named && (*named == 0 || *named == 1) && from == platform::InetAddress::loopback();
    check(!taken || heard);
    for (int32_t id = 0; id < 2; ++id) check(records[id]->lastSeenTimestamp.load() == (heard && *named == id ? 5 : 1));
}

// The motion channel and the motion agent of branch 12 on the server of branch 7, made at
// the branch's first input; the session is destroyed before they go.
struct MotionReceiver {
    kqm::veltra::server::ServerSessionImpl& server = serverRequests().server;
    kqm::veltra::channels::MotionChannel channel{server};
    kqm::veltra::agents::serverMotion::ServerMotionAgent agent{channel, server,
                                                               kqm::veltra::agents::serverMotion::ServerMotionAgent::PROXIMITY_CARTESIAN};
    ~MotionReceiver() { server.destroy(); }
};

void motionDatagram(std::span<const uint8_t> data) {
    if (data.empty()) return;
    static MotionReceiver receiver;
    ServerRequests& server = serverRequests();
    server.reset();
    const platform::InetAddress from = data[0] % 2 == 0 ? platform::InetAddress::loopback() : *platform::InetAddress::parse("127.0.0.2");
    const std::vector<uint8_t> bytes(data.begin() + 1, data.end());
    std::optional<Packet::Header> header;
    int32_t messageLength = 0;
    try {
        Packet parsed(bytes, from);
        header = parsed.readHeader();
        messageLength = parsed.inputStream()->available();
    } catch (const platform::IOException&) {
    }
    Packet packet(bytes, from);
    // Whatever the bytes, nothing passes out of the server's backplane.
    server.backplane.newNetworkData(packet);
    // Only the object the client's own address names moves, by a whole motion message; one
    // sent to its proximity moves it for sure.
    const auto u = server.server.getServerWorldObjectDescriptor("u");
    const bool motion = header && header->majorType == kqm::veltra::channels::MotionChannel::CHANNEL_NUMBER &&
                        header->minorType == kqm::veltra::channels::MotionChannel::MOTION && header->senderName == "u" &&
                        from == platform::InetAddress::loopback() && messageLength >= kqm::veltra::channels::MotionChannel::PAYLOAD_LENGTH;
    check(u && (u->positionInvalid() || motion));
    if (motion && header->distribution == Packet::DIST_PROXIMITY) check(!u->positionInvalid());
}

// The client session of branch 11, never joined, with its system agent and two sockets of
// this machine: the server's endpoint, entered as the server in the session's proximity
// group, and another. Whatever the agent sends goes to one of them.
struct ClientAgent {
    platform::DatagramSocket server{0, platform::InetAddress::loopback()};
    platform::DatagramSocket other{0, platform::InetAddress::loopback()};
    kqm::veltra::client::ClientSessionImpl session{platform::InetAddress::loopback(), 1, 0, -1, -1.0f};
    std::unique_ptr<kqm::veltra::agents::system::ClientSystemAgent> agent;
    ClientAgent() {
        session.getProximityGroup()->newMember(std::make_shared<kqm::veltra::comm::GroupIndividual>(
            platform::InetAddress::loopback(), server.getLocalPort(), 0, std::string(kqm::veltra::comm::Constants::SERVER_UNIVERSAL_NAME),
            nullptr, nullptr));
        agent = std::make_unique<kqm::veltra::agents::system::ClientSystemAgent>(session);
        // The first request: from here on the agent knows the server's endpoint.
        agent->heartbeat60();
    }
    ~ClientAgent() {
        session.destroy();
        agent.reset();
    }
};

// Whether no datagram waits at the socket.
bool nothingWaiting(platform::DatagramSocket& socket) {
    socket.setReceiveTimeout(1);
    std::array<uint8_t, 16> buffer{};
    try {
        socket.receive(buffer);
        return false;
    } catch (const platform::SocketTimeoutException&) {
        return true;
    }
}

void clientAgentDatagram(std::span<const uint8_t> data) {
    if (data.empty()) return;
    static ClientAgent client;
    const bool fromServer = data[0] % 2 == 0;
    const int32_t port = (fromServer ? client.server : client.other).getLocalPort();
    Packet packet(std::vector<uint8_t>(data.begin() + 1, data.end()), platform::InetAddress::loopback(), port);
    const int64_t slew = kqm::veltra::util::Clock::currentTimeFromMachineClock(0);
    static_cast<kqm::veltra::comm::ChannelBackplaneImpl*>(client.session.getChannelBackplane())->newNetworkData(packet);
    const int64_t moved = kqm::veltra::util::Clock::currentTimeFromMachineClock(0) - slew;
    kqm::veltra::util::Clock::updateSlew(-moved);
    check(moved == 0 || fromServer);
    // The agent sends on the dispatching thread, so an answer would be waiting by now.
    if (!fromServer) check(nothingWaiting(client.other));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Resolver::install(std::make_shared<NoNames>());
    // The system channel writes this machine's address into its pings.
    kqm::veltra::comm::Constants::setLocalHost(platform::InetAddress::loopback());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 100000) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    switch (data[0]) {
        case 0: streams(rest); break;
        case 1: packet(rest); break;
        case 2: registration(rest); break;
        case 3: announcement(rest); break;
        case 4: peerInformation(rest); break;
        case 5: systemDatagram(rest); break;
        case 6: clientStream(rest); break;
        case 7: serverRequest(rest); break;
        case 8: receivedEvent(rest); break;
        case 9: lobbyRecord(rest); break;
        case 10: serverDatagram(rest); break;
        case 11: clientAgentDatagram(rest); break;
        case 12: motionDatagram(rest); break;
        case 14: dealTerms(rest); break;
        case 15: chatLine(rest); break;
        case 16: lanDatagram(rest); break;
        case 17: credentials(rest); break;
        default: break;
    }
    return 0;
}
