/*
 * Routes a session's traffic in both directions. Outgoing packets and requests are sorted by the
 * run-time kind of their group: unreliable ones leave as datagrams through the group itself,
 * reliable ones over the client or server command link that the constructor made. Incoming packets
 * arrive in newNetworkData, which picks the channel by the header's major type and asks the packet
 * filter before handing the packet on. The constructors assemble receiver, dispatcher and link
 * first and start the threads last. Destruction happens once, and sends and requests begun after
 * it are refused.
 */
#include "kqm/veltra/comm/ChannelBackplaneImpl.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <string_view>

#include "kqm/veltra/Session.h"
#include "kqm/veltra/channels/ChannelSkeleton.h"
#include "kqm/veltra/client/EventReceiver.h"
#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/DefaultPacketFilter.h"
#include "kqm/veltra/comm/GroupBroadcast.h"
#include "kqm/veltra/comm/GroupEventReceiver.h"
#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/comm/GroupPrivate.h"
#include "kqm/veltra/comm/GroupProximity.h"
#include "kqm/veltra/comm/GroupServlet.h"
#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/comm/PacketDispatcher.h"
#include "kqm/veltra/comm/PacketReceiver.h"
#include "kqm/veltra/server/Authenticator.h"
#include "kqm/veltra/server/ServerManagement.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/server/SessionRecord.h"
#include "kqm/veltra/util/ByteArrayDataOutputStream.h"
#include "kqm/veltra/util/Clock.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "kqm/veltra/util/Exceptions.h"
#include "kqm/veltra/util/GroupException.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace kqm::veltra::comm {

namespace {

// The common answer to a combination of group and link that has no route. Being an IOException, it
// reaches callers like any other failed send.
[[noreturn]] void notYetImplemented() { throw platform::IOException("Not yet implemented!"); }

// The servlets that getServlet makes when none is registered under their name.
using ServletMaker = std::function<std::shared_ptr<server::Servlet>()>;
// Built on first use, which the language makes safe between threads. The keys are views, so the
// characters behind a name added here must outlive the map.
const std::map<std::string_view, ServletMaker>& servletMakers() {
    static const std::map<std::string_view, ServletMaker> makers = {
        {server::Authenticator::CLASS_NAME, [] { return std::make_shared<server::Authenticator>(); }},
    };
    return makers;
}

// The I/O failures of a reliable send or request to several receivers: every receiver is
// tried, then one failure is thrown as it is and two or more together in a GroupException.
class Failures {
public:
    // A single failure stays in first_. With failures A, B and C, A is stored, B creates the group
    // holding A and B, and C is appended, so throwAny throws one exception with all three.
    void add(std::exception_ptr failure) {
        if (!first_) {
            first_ = std::move(failure);
            return;
        }
        if (!group_) {
            group_.emplace();
            group_->addException(first_);
        }
        group_->addException(std::move(failure));
    }
    void throwAny() const {
        // The group is tested first because first_ stays set even when a group exists. With no
        // failure at all this returns normally.
        if (group_) throw *group_;
        if (first_) std::rethrow_exception(first_);
    }

private:
    std::exception_ptr first_;
    std::optional<util::GroupException> group_;
};

// The payload of a client's event request to a server forwarder: the int32 prefix, the event
// name, then the data as an int32 length (-1 for none) and its bytes, in an array sized for
// a name of three bytes per 16-bit unit.
std::vector<uint8_t> forwarderPayload(const std::vector<int32_t>& prefix, const std::string& eventName,
                                      const std::optional<std::vector<uint8_t>>& data) {
    // One prefix number, a name of 4 units and 10 bytes of data give 4 + 12 + 6 + 10 = 32. This is
    // an upper bound: a plain ASCII name needs fewer bytes, and the array is not trimmed here.
    const int64_t size = 4 * static_cast<int64_t>(prefix.size()) + 3 * int64_t{platform::str::utf16Length(eventName)} + 6 +
                         (data ? static_cast<int64_t>(data->size()) : 0);
    // The sum is made in 64 bits so it cannot wrap before this test, which also ensures that the
    // data length fits the int32 written below.
    if (size > INT32_MAX) throw platform::IOException("an event request of " + std::to_string(size) + " bytes");
    std::vector<uint8_t> payload(static_cast<size_t>(size), 0);
    util::ByteArrayDataOutputStream out(payload);
    for (const int32_t v : prefix) out.writeInt(v);
    out.writeUTF(eventName);
    // Empty data is written as 0 and absent data as -1, so the two stay distinct.
    out.writeInt(data ? static_cast<int32_t>(data->size()) : -1);
    if (data) out.write(*data);
    return payload;
}

}  // namespace

// The part shared by the public constructors: it creates the receiver and the dispatcher without
// starting them, so that each constructor can still add its groups and link. A null filter is
// replaced by a DefaultPacketFilter.
ChannelBackplaneImpl::ChannelBackplaneImpl(Session& session, std::shared_ptr<PacketFilter> filter, Unstarted)
    : packetFilter_(filter ? std::move(filter) : std::make_shared<DefaultPacketFilter>()), session_(session) {
    groupBroadcast_ = session.getBroadcastGroup();
    util::NotificationDirectoryImpl* directory = session.getNotificationDirectory();
    if (!directory) throw platform::NullPointerException("a backplane for a session without a notification directory");
    receiver_ = std::make_unique<PacketReceiver>(directory->udpPeerPacketNotifier(), directory->fatalErrorInternalNotifier(),
                                                 Constants::LOCAL_HOST());
    // Read back from the receiver before any link maker runs, since a maker may ask for the port.
    localUDPPort_ = receiver_->localPort();
    peerPacketProcessedNotifier_ = directory->peerPacketProcessedNotifier();
    dispatcher_ = std::make_unique<PacketDispatcher>(*this, *receiver_, peerPacketProcessedNotifier_);
}

ChannelBackplaneImpl::ChannelBackplaneImpl(Session& session, std::shared_ptr<PacketFilter> filter)
    : ChannelBackplaneImpl(session, std::move(filter), Unstarted{}) {
    start();
}

ChannelBackplaneImpl::ChannelBackplaneImpl(Session& session, std::shared_ptr<GroupProximity> proximity,
                                           const ClientLinkMaker& makeClient)
    : ChannelBackplaneImpl(session, std::make_shared<DefaultPacketFilter>(), Unstarted{}) {
    // Set before the maker and the threads run, so neither can meet a backplane without its
    // proximity group.
    groupProximity_ = std::move(proximity);
    // If the maker throws, the delegated constructor has already completed, so the destructor
    // runs; destroy therefore has to cope with a missing link and with threads that were never
    // started.
    clientLink_ = makeClient(*this);
    start();
}

ChannelBackplaneImpl::ChannelBackplaneImpl(Session& session, server::ServerManagement& server,
                                           std::shared_ptr<PacketFilter> filter, const ServerLinkMaker& makeServer)
    : ChannelBackplaneImpl(session, std::move(filter), Unstarted{}) {
    server_ = &server;
    serverLink_ = makeServer(*this);
    // The maker may return none; the TCP port then keeps its initial value and reliable sends find
    // no route.
    if (serverLink_) localTCPPort_ = serverLink_->serverPort();
    start();
}

// Does no second teardown when the backplane was destroyed explicitly before.
ChannelBackplaneImpl::~ChannelBackplaneImpl() { destroy(0); }

void ChannelBackplaneImpl::start() {
    // The dispatcher goes first, so that it is already running when the receiver takes in its
    // first packet.
    dispatcher_->start();
    receiver_->start();
}

platform::DatagramSocket& ChannelBackplaneImpl::inSocket() { return receiver_->socket(); }

void ChannelBackplaneImpl::addChannel(int32_t number, channels::ChannelSkeleton* channel) {
    // Slots are stored and loaded atomically, as newNetworkData may read one while it is being
    // replaced. The range test precedes the cast, which would turn a negative number into a huge
    // index.
    if (number >= 0 && number < CHANNEL_COUNT) channels_[static_cast<size_t>(number)].store(channel);
}

channels::ChannelSkeleton* ChannelBackplaneImpl::getChannel(int32_t number) {
    return number >= 0 && number < CHANNEL_COUNT ? channels_[static_cast<size_t>(number)].load() : nullptr;
}

void ChannelBackplaneImpl::removeChannel(int32_t number) { addChannel(number, nullptr); }

void ChannelBackplaneImpl::addServlet(const std::string& name, std::shared_ptr<server::Servlet> servlet) {
    servlets_.put(name, std::move(servlet));
}

void ChannelBackplaneImpl::removeServlet(const std::string& name) { servlets_.remove(name); }

std::shared_ptr<server::Servlet> ChannelBackplaneImpl::getServlet(const std::string& name) {
    if (std::shared_ptr<server::Servlet> servlet = servlets_.get(name)) return servlet;
    const std::lock_guard<std::mutex> held(servletMaking_);
    // Looked up again under the lock: another thread may have made the servlet between the first
    // lookup and this point, and a second instance would replace it.
    if (std::shared_ptr<server::Servlet> servlet = servlets_.get(name)) return servlet;
    try {
        const auto maker = servletMakers().find(name);
        // Caught just below, so an unknown name is printed and answered with none rather than
        // thrown to the caller.
        if (maker == servletMakers().end()) throw platform::ClassNotFoundException(name);
        std::shared_ptr<server::Servlet> servlet = maker->second();
        // Registered so that later calls stop at the first lookup. After removeServlet, the next
        // call makes a fresh instance.
        addServlet(name, servlet);
        return servlet;
    } catch (const std::exception& e) {
        util::diagnostics::printException("ChannelBackplane.getServlet (create servlet):  ", e);
        return nullptr;
    }
}

void ChannelBackplaneImpl::addEventReceiver(const std::string& name, std::shared_ptr<client::EventReceiver> receiver) {
    eventReceivers_.put(name, std::move(receiver));
}

std::shared_ptr<client::EventReceiver> ChannelBackplaneImpl::getEventReceiver(const std::string& name) {
    return eventReceivers_.get(name);
}

void ChannelBackplaneImpl::removeEventReceiver(const std::string& name) { eventReceivers_.remove(name); }

void ChannelBackplaneImpl::checkNotDestroyed() const {
    // Looks at the flag only on entry; a destroy that comes during the operation is not noticed
    // here.
    if (destroyed_.load()) throw util::InvalidSessionException("Veltra session has been destroyed");
}

void ChannelBackplaneImpl::sendPacket(Group& group, Packet& packet, bool reliable) {
    checkNotDestroyed();
    if (!reliable) {
        platform::DatagramSocket& socket = outSocket();
        // Endpoints are known by their type, but the proximity and broadcast groups by identity:
        // only this session's own instances are accepted. The proximity group passed along to
        // broadcast and private sends may be null, as on a server's backplane.
        if (auto* endpoint = dynamic_cast<GroupEndpoint*>(&group)) endpoint->newUnreliableData(packet, socket);
        else if (groupProximity_ && &group == groupProximity_.get()) groupProximity_->newUnreliableData(nullptr, packet, socket);
        else if (groupBroadcast_ && &group == groupBroadcast_.get())
            groupBroadcast_->newUnreliableData(groupProximity_.get(), packet, socket);
        else if (auto* privateGroup = dynamic_cast<GroupPrivate*>(&group))
            privateGroup->newUnreliableData(groupProximity_.get(), packet, socket);
        else notYetImplemented();
        return;
    }
    // A backplane with a server link sends reliably through it alone. A client can send reliably
    // only to a single individual, named to the server by its universal name.
    if (serverLink_) {
        serverReliableSend(group, packet);
        return;
    }
    auto* peer = dynamic_cast<GroupIndividual*>(&group);
    if (!clientLink_ || !peer) notYetImplemented();
    clientLink_->streamReliableData({peer->getUniversalName()}, packet.bytes());
}

void ChannelBackplaneImpl::serverReliableSend(Group& group, Packet& packet) {
    // One set of pieces for every client's queue, and for every send of the same incoming packet.
    const WriteBudget::Pieces bytes = packet.sharedPieces();
    if (auto* peer = dynamic_cast<GroupIndividual*>(&group)) {
        // The way to a peer's link is from its name to its world object, from there to the session
        // id, and from that to the session's record. A gap at either step is an I/O failure.
        const std::shared_ptr<server::ServerWorldObjectDescriptor> object =
            server_->getServerWorldObjectDescriptor(peer->getUniversalName());
        if (!object) throw platform::IOException("no world object named " + peer->getUniversalName());
        const std::shared_ptr<server::SessionRecord> record = server_->getClientSession(object->sessionID());
        if (!record) throw platform::IOException("no client session " + std::to_string(object->sessionID()));
        serverLink_->streamReliableData(*record, bytes);
        return;
    }
    if (!groupBroadcast_ || &group != groupBroadcast_.get()) notYetImplemented();
    Failures failures;
    // Walks the session ids downwards, for a maximum of 4 from 3 to 0, and skips ids without a
    // session. A failed client does not keep the packet from the rest; failures are thrown after
    // the loop.
    for (int32_t id = server_->getMaxSessions() - 1; id >= 0; --id) {
        const std::shared_ptr<server::SessionRecord> record = server_->getClientSession(id);
        if (!record) continue;
        try {
            serverLink_->streamReliableData(*record, bytes);
        } catch (const platform::IOException&) {
            failures.add(std::current_exception());
        }
    }
    failures.throwAny();
}

std::optional<std::vector<uint8_t>> ChannelBackplaneImpl::reliableEndpointRequest(Group& group, const std::string& senderName,
                                                                                  const std::optional<std::vector<uint8_t>>& data) {
    checkNotDestroyed();
    // Servlet requests go from client to server only, and are the only ones with an answer; event
    // requests return none whichever side sends them.
    if (auto* servlet = dynamic_cast<GroupServlet*>(&group)) {
        if (!clientLink_) notYetImplemented();
        return clientLink_->servletRequest(senderName, servlet->servletName(), data);
    }
    auto* events = dynamic_cast<GroupEventReceiver*>(&group);
    if (!events || !events->receivers()) notYetImplemented();
    if (serverLink_) serverEventRequest(*events->receivers(), senderName, events->eventName(), data);
    else if (clientLink_) clientEventRequest(*events->receivers(), senderName, events->eventName(), data);
    else notYetImplemented();
    return std::nullopt;
}

// Delivers one event request to one client session, retrying I/O failures at once and without a
// pause. Other exceptions leave on the first try. Once the tries are used up, the last failure is
// thrown on to the caller, whether or not the session was deleted.
void ChannelBackplaneImpl::requestToSession(int32_t sessionID, const std::string& sender, const std::string& eventName,
                                            const std::optional<std::vector<uint8_t>>& data) {
    // Read once, so a change meanwhile cannot make the number of tries and the decision to delete
    // disagree.
    const int32_t tolerance = retryAutomaticDelete.load();
    // A tolerance of 2 gives 3 tries; 0 or a negative value gives one. The 64-bit sum keeps the
    // largest tolerance from overflowing.
    const int64_t tries = std::max<int64_t>(1, int64_t{tolerance} + 1);
    for (int64_t tried = 1;; ++tried) {
        // Fetched anew for each try, since the session may have gone in the meantime; a missing
        // record counts as a failed try.
        const std::shared_ptr<server::SessionRecord> record = server_->getClientSession(sessionID);
        try {
            if (!record) throw platform::IOException("no client session " + std::to_string(sessionID));
            serverLink_->eventRequest(*record, sender, eventName, data);
            // A delivered request wipes out the warnings gathered so far.
            record->staleWarningCount.store(0);
            return;
        } catch (const platform::IOException& e) {
            if (tried < tries) continue;
            util::diagnostics::printLine("Deleted the client session after retries");
            util::diagnostics::printLine(e.what());
            // With a tolerance of 0 or less the session is kept, however the request ended.
            if (tolerance > 0) server_->deleteClientSession(sessionID);
            throw;
        }
    }
}

void ChannelBackplaneImpl::serverEventRequest(Group& receivers, const std::string& sender, const std::string& eventName,
                                              const std::optional<std::vector<uint8_t>>& data) {
    util::diagnostics::printLine("(server) reliableEndpointRequest IN");
    if (auto* peer = dynamic_cast<GroupIndividual*>(&receivers)) {
        const std::shared_ptr<server::ServerWorldObjectDescriptor> object =
            server_->getServerWorldObjectDescriptor(peer->getUniversalName());
        if (!object) throw platform::IOException("no world object named " + peer->getUniversalName());
        requestToSession(object->sessionID(), sender, eventName, data);
        return;
    }
    auto* multipoint = dynamic_cast<GroupMultipoint*>(&receivers);
    if (!multipoint) notYetImplemented();
    Failures failures;
    // Works by member, not by session: two members whose objects belong to the same session cause
    // two requests to it. Each member gets its own full set of tries, and its failure is collected
    // so that the others are still served.
    for (const GroupMultipoint::NamedMember& member : multipoint->members()) {
        try {
            // The cast gives null for a missing descriptor as well as for one not of the server's
            // kind, and both are reported as a failure of this member.
            const auto object = std::dynamic_pointer_cast<server::ServerWorldObjectDescriptor>(member.second->worldObjectDescriptor());
            if (!object) throw platform::IOException("no world object for the member " + member.first);
            requestToSession(object->sessionID(), sender, eventName, data);
        } catch (const platform::IOException&) {
            failures.add(std::current_exception());
        }
    }
    failures.throwAny();
}

// A client does not reach the receivers itself: it sends one request to a forwarder on the server,
// chosen by the kind of group, and the payload's prefix says whom it is for. Broadcast and
// proximity need no prefix.
void ChannelBackplaneImpl::clientEventRequest(Group& receivers, const std::string& sender, const std::string& eventName,
                                              const std::optional<std::vector<uint8_t>>& data) {
    util::diagnostics::printLine("(client) reliableEndpointRequest IN");
    std::string_view forwarder;
    std::vector<int32_t> prefix;
    if (groupBroadcast_ && &receivers == groupBroadcast_.get()) {
        forwarder = Constants::EVTRCVR_EVENT_FORWARDER_BROADCAST;
    } else if (groupProximity_ && &receivers == groupProximity_.get()) {
        forwarder = Constants::EVTRCVR_EVENT_FORWARDER_PROXIMITY;
    } else if (auto* peer = dynamic_cast<GroupIndividual*>(&receivers)) {
        forwarder = Constants::EVTRCVR_EVENT_FORWARDER_INDIVIDUAL;
        // For an individual the prefix is its peer number alone.
        prefix.push_back(peer->peerNumber());
    } else if (auto* privateGroup = dynamic_cast<GroupPrivate*>(&receivers)) {
        forwarder = Constants::EVTRCVR_EVENT_FORWARDER_PRIV_GROUP;
        const std::vector<GroupMultipoint::NamedMember> members = privateGroup->members();
        // The count comes first, so the end of the numbers can be told: peers 4 and 9 give the
        // prefix 2, 4, 9, and an empty group gives just 0.
        prefix.push_back(static_cast<int32_t>(members.size()));
        for (const GroupMultipoint::NamedMember& m : members) prefix.push_back(m.second->peerNumber());
    } else {
        notYetImplemented();
    }
    // clientLink_ is not tested here because reliableEndpointRequest calls this method only when
    // it is set.
    clientLink_->eventRequest(sender, std::string(forwarder), forwarderPayload(prefix, eventName, data));
}

void ChannelBackplaneImpl::newNetworkData(Packet& packet) {
    // Taken before parsing, so the time spent on the header does not shift the receipt time given
    // to the filter.
    const int64_t receipt = util::Clock::currentTime();
    try {
        const Packet::Header header = packet.readHeader();
        // Checked before the table is indexed: the number is the sender's.
        if (header.majorType < 0 || header.majorType >= CHANNEL_COUNT)
            throw platform::IndexOutOfBoundsException(std::to_string(header.majorType));
        channels::ChannelSkeleton* channel = channels_[static_cast<size_t>(header.majorType)].load();
        // Without a channel in the slot the filter is not asked at all, and the packet is dropped
        // without a report.
        if (channel && packetFilter_->newNetworkData(header.senderName, packet, header.distribution, header.listOffset,
                                                     header.majorType, header.senderClock, receipt))
            channel->newNetworkPacket(header.senderName, packet, header.minorType, header.senderClock);
    } catch (const platform::IndexOutOfBoundsException& e) {
        // A malformed packet is reported against its source address and dropped; the exception
        // goes no further, so the calling thread can carry on with the next packet. The same holds
        // for I/O failures.
        util::diagnostics::printRefusal(badChannels_, packet.sourceAddress().toString(), "Invalid major packet type received: ", e);
    } catch (const platform::IOException& e) {
        util::diagnostics::printRefusal(unreadable_, packet.sourceAddress().toString(),
                                        "ChannelBackplaneImpl.newNetworkData (packet parsing): ", e);
    } catch (...) {
        // Delivered, dropped and refused packets reach the notification at the end; an unexpected
        // exception would bypass it, so it is given here before the exception is passed on.
        peerPacketProcessedNotifier_->notification();
        throw;
    }
    peerPacketProcessedNotifier_->notification();
}

std::string ChannelBackplaneImpl::destroy(int32_t errorCode) {
    std::string text = "ChannelBackplaneImpl:  destroy with error code " + std::to_string(errorCode) + "\n";
    // The exchange lets exactly one caller do the teardown; later ones get only the first line of
    // the report. Setting the flag first also turns new sends away while the links are going down.
    if (destroyed_.exchange(true)) return text;
    // The links are destroyed before the receiver and the dispatcher, though the report lists them
    // last. The objects are only shut down here, not freed, so plain pointers to them stay valid
    // as long as the backplane lives.
    const std::string client = clientLink_ ? clientLink_->destroy(errorCode) : "";
    const std::string server = serverLink_ ? serverLink_->destroy(errorCode) : "";
    const std::string receiver = receiver_->destroy(errorCode);
    const std::string dispatcher = dispatcher_->destroy(errorCode);
    return text + receiver + dispatcher + client + server;
}

}  // namespace kqm::veltra::comm
