/*
 * Implements the event base: its content, receiver mask, share count and serialized form. An event
 * starts with one share; takeShare() adds one and destroy() gives one back, while setters guarded
 * by checkWriteable() need exactly one and the getters here at least one. A content mask records
 * which optional fields are set, and write() and read() use it to decide what travels. Events from
 * a peer are decoded through readSerialized() and then pass applyOrigin(), which replaces the
 * claimed sender with the proven one.
 */
#include "vrk/ge/event/VRKEvent.h"

#include <iostream>

#include "platform/Exceptions.h"
#include "platform/Time.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::event {

using platform::Value;

std::atomic<int32_t> VRKEvent::mCreatorEventNumber{0};

namespace {

bool sessionIsCreator() {
    SessionMgr* session = Mgr::getSessionMgr();
    return session && session->isCreator();
}

}  // namespace

// The payload vector has to exist before reset() runs, because reset() clears it in place.
VRKEvent::VRKEvent(int32_t serialType) : mSerialType(serialType), mPayloadVector(std::make_shared<platform::Vector>()) {
    mPayloadVector->items().reserve(1);
    VRKEvent::reset();
}

VRKEvent::~VRKEvent() = default;

int32_t VRKEvent::localPlayerIndex() {
    PlayerMgr* players = Mgr::getPlayerMgr();
    return players ? players->getMyPlayerIndex() : 0;
}

// Brings the event back to the state of a new one: id -1, no content bits, no receivers and one
// share, so the guarded setters work straight after it. The int payload gets INT32_MIN as a
// filler; the cleared content mask is what marks it as absent.
void VRKEvent::reset() {
    mSource = nullptr;
    mID = -1;
    mContentMask.store(0);
    mPayloadVector->clear();
    mPayloadInt = INT32_MIN;
    mPayloadString.reset();
    mTimestamp = 0;
    mSenderPlayerNum = 0;
    mReceiverPlayerMask.store(0);
    mCarriedCreatorEventNumber.reset();
    mFromPeer = false;
    mFromProvenCreator = false;
    mReceivedBytes = 0;
    mOriginHold.reset();
    {
        std::lock_guard<std::mutex> lock(mLock);
        mReferenceCount.store(1);
    }
    mCheckReadableOn.store(true);
}

// ---- Guards and sharing ---------------------------------------------------------------

void VRKEvent::checkReadable() const {
    // A count of 0 means released. The flag lets failReadable() switch this check off while it
    // builds its message.
    if (mCheckReadableOn.load() && mReferenceCount.load() <= 0) failReadable();
}

// Logs and throws. With the guard left on, toString() would run into checkReadable() through its
// getters and come back here without end.
void VRKEvent::failReadable() const {
    // The text of the event is built with the guard off, so that it can be read although
    // the event is released.
    mCheckReadableOn.store(false);
    VRK_DEBUG(CNAME, 0, "ERROR: can't read this if it's in the recycle stack: " + toString());
    std::cout << "can't read this if it's in the recycle stack" << std::endl;
    platform::NullPointerException error("VRKEvent: can't read this if it's in the recycle stack");
    std::cerr << error.describe() << std::endl;
    mCheckReadableOn.store(true);
    throw error;
}

// Exactly one share is required: with 2, another holder would see the change, and with 0 the event
// is already released. Both cases throw.
void VRKEvent::checkWriteable() const {
    if (mReferenceCount.load() == 1) return;
    VRK_DEBUG(CNAME, 0, "ERROR: can't alter a field if there's more than one copy in the world");
    std::cout << "can't alter a field if there's more than one copy in the world" << std::endl;
    platform::IllegalStateException error("VRKEvent:can't alter a field if there's more than one copy in the world");
    std::cerr << error.describe() << std::endl;
    throw error;
}

// Adds a share and returns the same object, not a duplicate. A count of 1 becomes 2, after which
// the guarded setters throw until a destroy() brings it back to 1.
std::shared_ptr<VRKEvent> VRKEvent::takeShare() {
    checkReadable();
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Checked again under the lock: another holder may have released the last share
        // since the guard ran.
        if (mReferenceCount.load() > 0) {
            mReferenceCount.fetch_add(1);
            return std::static_pointer_cast<VRKEvent>(shared_from_this());
        }
    }
    failReadable();
}

platform::ObjectPtr VRKEvent::copy() { return takeShare(); }

// Gives back one share but frees nothing: the memory goes with the last shared_ptr. From 1 the
// count drops to 0, and a further destroy() throws. Test and decrement happen under one lock, so
// two threads cannot both give back the last share and push the count to -1.
void VRKEvent::destroy() {
    checkReadable();
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mReferenceCount.load() > 0) {
            mReferenceCount.fetch_sub(1);
            return;
        }
    }
    failReadable();
}

// Fills this event from another one. The type is checked before reset(), so a foreign type leaves
// this event untouched; a later exception, such as from reading a released event, returns false
// with this event reset or partly filled. reset() also sets the share count to 1, which the
// guarded setters after it need.
bool VRKEvent::copy(const io::Copyable& otherCopyable) {
    try {
        const auto* other = dynamic_cast<const VRKEvent*>(&otherCopyable);
        if (!other) throw platform::ClassCastException("not an event");
        reset();
        setSource(other->getSource());
        setID(other->getID());
        if (other->hasPayload()) setPayloadVector(other->getPayloadVector());
        if (other->hasPayloadInt()) setPayload(other->getPayloadInt());
        if (other->hasPayloadString()) setPayload(other->getPayloadString());
        if (other->hasTimestamp()) setTimestamp(other->getTimestamp());
        setSenderPlayerNum(other->getSenderPlayerNum());
        setReceiverMask(other->getReceiverPlayerMask());
        mFromPeer = other->mFromPeer;
        mFromProvenCreator = other->mFromProvenCreator;
        mReceivedBytes = other->mReceivedBytes;
        return true;
    } catch (const std::exception&) {
        VRK_DEBUG(CNAME, 0, "Exception in copy(Copyable)");
        return false;
    }
}

// ---- Content ------------------------------------------------------------------------

void VRKEvent::setID(int32_t id) {
    checkWriteable();
    mID = id;
}

void VRKEvent::setSource(platform::Object* source) {
    checkWriteable();
    mSource = source;
}

void VRKEvent::setSenderPlayerNum(int32_t n) {
    checkWriteable();
    mSenderPlayerNum = n;
}

// Takes over the given vector itself, without copying its elements. Null leaves the current vector
// in place, which keeps mPayloadVector usable for the methods that dereference it; an empty vector
// adds no content bit.
void VRKEvent::setPayloadVector(std::shared_ptr<platform::Vector> payload) {
    if (!payload) return;
    mPayloadVector = std::move(payload);
    if (!mPayloadVector->isEmpty()) addContent(PAYLOAD_OBJECT_MASK);
}

void VRKEvent::addPayload(const Value& object) {
    checkWriteable();
    addContent(PAYLOAD_OBJECT_MASK);
    mPayloadVector->add(object);
}

void VRKEvent::setPayload(int32_t value) {
    checkWriteable();
    addContent(PAYLOAD_INT_MASK);
    mPayloadInt = value;
}

void VRKEvent::setPayload(const std::optional<std::string>& s) {
    checkWriteable();
    addContent(PAYLOAD_STRING_MASK);
    mPayloadString = s;
}

void VRKEvent::setTimestamp() { setTimestamp(platform::currentTimeMillis()); }

void VRKEvent::setTimestamp(int64_t t) {
    checkWriteable();
    addContent(TIMESTAMP_MASK);
    mTimestamp = t;
}

// The init methods skip the share check: the create variants call them on an event that create()
// has just reset, whose count is therefore 1.
void VRKEvent::initContent(int32_t id) { mID = id; }

void VRKEvent::initPayloadInt(int32_t value) {
    addContent(PAYLOAD_INT_MASK);
    mPayloadInt = value;
}

void VRKEvent::initPayloadString(const std::optional<std::string>& s) {
    addContent(PAYLOAD_STRING_MASK);
    mPayloadString = s;
}

void VRKEvent::initPayloadObject(const Value& object) {
    addContent(PAYLOAD_OBJECT_MASK);
    mPayloadVector->add(object);
}

void VRKEvent::initRoute(int32_t sender, int32_t mask) {
    mSenderPlayerNum = sender;
    mReceiverPlayerMask.store(mask);
}

// ---- Receiver mask ----------------------------------------------------------------------

int32_t VRKEvent::maskEntry(int32_t n) {
    // The range is checked before the cast to size_t, which would turn -1 into a huge index.
    if (n < 0 || n >= static_cast<int32_t>(PLAYER_MASK.size()))
        throw platform::IndexOutOfBoundsException("receiver bit " + std::to_string(n));
    return PLAYER_MASK[static_cast<size_t>(n)];
}

void VRKEvent::setBroadcast() { mReceiverPlayerMask.fetch_or(BROADCAST_MASK); }
void VRKEvent::setImmediateSend() { mReceiverPlayerMask.fetch_or(PLAYER_MASK[IMMEDIATE_SEND]); }

// Replaces the whole mask, so receivers and route bits set earlier are dropped. The creator
// reaches itself by the internal route; another machine, or one without a session manager, gets
// the external one.
void VRKEvent::setCreator() {
    mReceiverPlayerMask.store(CREATOR_MASK | (sessionIsCreator() ? PLAYER_MASK[INTERNAL] : PLAYER_MASK[EXTERNAL]));
}

void VRKEvent::setReceiverMask(int32_t mask) { mReceiverPlayerMask.store(mask); }
void VRKEvent::addReceiver(int32_t n) { mReceiverPlayerMask.fetch_or(maskEntry(n)); }
void VRKEvent::removeReceiverMask(int32_t mask) { mReceiverPlayerMask.fetch_and(~mask); }
void VRKEvent::removeReceiver(int32_t n) { mReceiverPlayerMask.fetch_and(~maskEntry(n)); }
void VRKEvent::setInput() { mReceiverPlayerMask.fetch_or(PLAYER_MASK[INPUT]); }
void VRKEvent::setOutput() { mReceiverPlayerMask.fetch_and(~PLAYER_MASK[INPUT]); }

// Sets one route bit and clears the other in a single atomic step, so no thread sees a half-made
// change. If another thread altered the mask first, compare_exchange_weak reloads it into mask and
// the next round computes from the new value.
void VRKEvent::setInternal() {
    int32_t mask = mReceiverPlayerMask.load();
    while (!mReceiverPlayerMask.compare_exchange_weak(mask, (mask | PLAYER_MASK[INTERNAL]) & ~PLAYER_MASK[EXTERNAL])) {
    }
}

void VRKEvent::setExternal() {
    int32_t mask = mReceiverPlayerMask.load();
    while (!mReceiverPlayerMask.compare_exchange_weak(mask, (mask | PLAYER_MASK[EXTERNAL]) & ~PLAYER_MASK[INTERNAL])) {
    }
}

void VRKEvent::setInternalExternal() { mReceiverPlayerMask.fetch_or(PLAYER_MASK[INTERNAL] | PLAYER_MASK[EXTERNAL]); }

bool VRKEvent::isReceiver(int32_t n) const {
    checkReadable();
    return (mReceiverPlayerMask.load() & maskEntry(n)) != 0;
}

// One common bit is enough: a receiver mask of 6 matches an argument of 2 but not one of 8. An
// argument of 0 matches nothing.
bool VRKEvent::isReceiverMask(int32_t mask) const {
    checkReadable();
    return (mReceiverPlayerMask.load() & mask) != 0;
}

// ---- Getters --------------------------------------------------------------------------

platform::Object* VRKEvent::getSource() const {
    checkReadable();
    return mSource;
}

int32_t VRKEvent::getID() const {
    checkReadable();
    return mID;
}

std::string VRKEvent::getIDName() const {
    checkReadable();
    return "<unknown>";
}

// A failed lookup is logged and gives a null Value, which a caller cannot tell from a stored null.
// A released event still throws, since the guard runs outside the try.
Value VRKEvent::getPayload(int32_t i) const {
    checkReadable();
    try {
        return mPayloadVector->get(i);
    } catch (const std::exception& e) {
        std::cerr << platform::describe(e) << std::endl;
        return Value();
    }
}

// Hands out the event's own vector. Changes made through it go past checkWriteable() and the
// content mask, which is why write() works out the payload bit from the vector's actual contents.
std::shared_ptr<platform::Vector> VRKEvent::getPayloadVector() const {
    checkReadable();
    return mPayloadVector;
}

int32_t VRKEvent::getPayloadInt() const {
    checkReadable();
    return mPayloadInt;
}

std::optional<std::string> VRKEvent::getPayloadString() const {
    checkReadable();
    return mPayloadString;
}

int64_t VRKEvent::getTimestamp() const {
    checkReadable();
    return mTimestamp;
}

int32_t VRKEvent::getSenderPlayerNum() const {
    checkReadable();
    return mSenderPlayerNum;
}

int32_t VRKEvent::getReceiverPlayerMask() const {
    checkReadable();
    return mReceiverPlayerMask.load();
}

// ---- Text -----------------------------------------------------------------------------

namespace {
std::string kindText(int32_t serialType) {
    switch (serialType) {
        case io::VRKSerialTypes::SYSTEMEVENT: return "SystemEvent: ";
        case io::VRKSerialTypes::GAMEEVENT: return "GameEvent: ";
        case io::VRKSerialTypes::CHATEVENT: return "ChatEvent: ";
        case io::VRKSerialTypes::UIEVENT: return "UIEvent: ";
        default: return "UNKNOWN EVENT TYPE: [" + std::to_string(serialType) + "] ???";
    }
}
}  // namespace

std::string VRKEvent::summary() const {
    std::string s = kindText(mSerialType);
    try {
        s += getIDName() + " [" + std::to_string(getID()) + "] from: " + std::to_string(getSenderPlayerNum());
        if (mFromPeer) s += ", received as " + std::to_string(mReceivedBytes) + " bytes";
    } catch (const std::exception& e) {
        s += " //--- event.summary() terminated by exception: " + platform::describe(e);
    }
    return s;
}

// For an event from a peer, the requested level gets just the summary, which has no payload text;
// the full text goes out at WHOLE_TEXT_LEVEL.
void VRKEvent::debugOut(const std::string& cname, int level, const std::string& prefix) const {
    if (!mFromPeer) {
        VRK_DEBUG(cname, level, prefix + toString());
        return;
    }
    VRK_DEBUG(cname, level, prefix + summary());
    VRK_DEBUG(cname, WHOLE_TEXT_LEVEL, prefix + toString());
}

std::string VRKEvent::toString(int32_t /*n*/) const {
    std::string s;
    s.reserve(200);
    try {
        s += "\n";
        s += kindText(mSerialType);
        s += getIDName() + " [" + std::to_string(getID()) + "] ";

        int32_t sender = getSenderPlayerNum();
        PlayerMgr* players = Mgr::getPlayerMgr();
        SessionMgr* session = Mgr::getSessionMgr();
        s += "from: < " + std::to_string(sender);
        s += sender == localPlayerIndex() ? " local" : " remote";
        s += session && session->isCreatorIndex(sender) ? " creator" : " client";
        s += players && players->isAI(sender) ? " AI" : " human";

        int32_t mask = mReceiverPlayerMask.load();
        s += " > to: ";
        // The first match wins: a mask with both the broadcast and the creator bit shows as
        // broadcast. Without any of the three, single entries are listed, so entries 0 and 3 print
        // as 0 3.
        if (mask & PLAYER_MASK[BROADCAST]) {
            s += "<bcast>";
        } else if (mask & PLAYER_MASK[CREATOR]) {
            s += "<creator>";
        } else if (mask & PLAYER_MASK[IMMEDIATE_SEND]) {
            s += "<immediate send>";
        } else {
            s += "< ";
            for (int i = 0; i < 16; ++i)
                if (mask & PLAYER_MASK[static_cast<size_t>(i)]) s += std::to_string(i) + " ";
            s += "> ";
        }

        s += "route: ";
        if (mask & PLAYER_MASK[INTERNAL]) s += "<int>";
        if (mask & PLAYER_MASK[EXTERNAL]) s += "<ext>";
        s += (mask & PLAYER_MASK[INPUT]) ? "<input>" : "<output>";

        if (hasPayload()) {
            s += "<";
            const auto& items = mPayloadVector->items();
            for (size_t i = 0; i < items.size(); ++i) {
                s += " payload[" + std::to_string(i) + "]: ";
                s += items[i].isNull() ? "WARNING... NULL OBJECT" : items[i].toString();
            }
            s += ">";
        }
        if (hasPayloadInt()) s += "< " + std::to_string(getPayloadInt()) + " >";
        if (hasPayloadString()) s += "< " + getPayloadString().value_or("null") + " >";
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 1, "Exception in VRKEvent.toString() " + platform::describe(e));
        s += " //--- event.toString() terminated by exception //\n";
    }
    return s;
}

// ---- Wire form ------------------------------------------------------------------------

void VRKEvent::write(io::VRKDataOutputStream& out) {
    // The order of the fields is the format: read() takes them in exactly this order, and
    // getAddressInt() counts on the receiver mask coming first in the record.
    out.writeInt(mReceiverPlayerMask.load());
    out.writeByte(mSenderPlayerNum);
    out.writeInt(mID);
    // The bit has to be set before the content mask is loaded below, otherwise the creator's
    // number would be neither announced nor written.
    if (sessionIsCreator()) addContent(CREATOR_EVENT_MASK);
    // The payload bit on the wire says exactly whether a count and objects follow, also
    // when a shared payload vector changed behind this event's back.
    const auto& items = mPayloadVector->items();
    uint8_t content = mContentMask.load();
    content = items.empty() ? (content & ~PAYLOAD_OBJECT_MASK) : (content | PAYLOAD_OBJECT_MASK);
    out.writeByte(content);
    if (content & TIMESTAMP_MASK) out.writeLong(mTimestamp);
    if (content & PAYLOAD_OBJECT_MASK) {
        io::SerialMgr& serial = io::SerialMgr::of(out);
        out.writeInt(static_cast<int32_t>(items.size()));
        for (const Value& item : items) serial.writeToStream(out, item);
    }
    if (content & PAYLOAD_INT_MASK) out.writeInt(mPayloadInt);
    if (content & PAYLOAD_STRING_MASK) out.writeUTF(mPayloadString);
    if (content & CREATOR_EVENT_MASK) out.writeInt(getCreatorEventNumber());
}

void VRKEvent::read(io::VRKDataInputStream& in) {
    // Of the old content, just the payload vector is cleared. A field whose content bit is clear
    // keeps its value, so read() relies on an event fresh from reset(), as the factories
    // registered for SystemEvent and UIEvent deliver it.
    mPayloadVector->clear();
    mReceiverPlayerMask.store(in.readInt());
    mSenderPlayerNum = in.readByte();
    mID = in.readInt();
    uint8_t content = static_cast<uint8_t>(in.readByte());
    mContentMask.store(content);
    if (content & TIMESTAMP_MASK) mTimestamp = in.readLong();
    if (content & PAYLOAD_OBJECT_MASK) {
        // The count comes from the bytes, so it is checked before any object is read. For n = 3
        // the objects need at least 6 bytes; the product is taken in 64 bits, so a large n cannot
        // overflow it.
        const int32_t n = in.readInt();
        // Every value takes at least its two-byte type code.
        in.checkCount(n, 2 * int64_t{n}, "event payload objects");
        in.chargeDecoded(n * static_cast<int64_t>(sizeof(Value)), "event payload objects");
        io::SerialMgr& serial = io::SerialMgr::of(in);
        for (int32_t i = 0; i < n; ++i) {
            Value item = serial.readFromStream(in);
            if (in.hasFailed())
                throw platform::IOException("event payload object " + std::to_string(i) + " unreadable");
            mPayloadVector->add(std::move(item));
        }
    }
    if (content & PAYLOAD_INT_MASK) mPayloadInt = in.readInt();
    if (content & PAYLOAD_STRING_MASK) mPayloadString = in.readUTF();
    if (content & CREATOR_EVENT_MASK) mCarriedCreatorEventNumber = in.readInt();
}

void VRKEvent::applyOrigin(const Origin& origin, size_t receivedBytes) {
    mSenderPlayerNum = origin.senderPlayerNum;
    mFromPeer = true;
    mReceivedBytes = receivedBytes;
    mFromProvenCreator = origin.fromCreator;
    mOriginHold = origin.hold;
    // The number is adopted when one was carried, the sender is proven to be the creator and this
    // machine is not the creator, whose own number an incoming event must not replace.
    if (mCarriedCreatorEventNumber && origin.fromCreator && !sessionIsCreator())
        setCreatorEventNumber(*mCarriedCreatorEventNumber);
}

std::optional<std::vector<uint8_t>> VRKEvent::serialize() {
    io::SerialMgr* serial = Mgr::getSerialMgr();
    if (!serial) throw platform::IllegalStateException("no serializer");
    return serial->writeToByteArray(*this);
}

Value VRKEvent::readSerialized(const std::vector<uint8_t>& bytes, bool fromPeer) {
    io::SerialMgr* serial = Mgr::getSerialMgr();
    if (!serial) throw platform::IllegalStateException("no serializer");
    if (!fromPeer) return serial->readFromByteArray(bytes);
    // Peer mode lasts as long as this object lives, so it needs a name and must stay in scope
    // until readFromByteArray() has returned.
    io::SerialMgr::PeerRead peer;
    return serial->readFromByteArray(bytes);
}

static_assert(VRKEvent::MAX_PAYLOAD_SIZE == io::SerialMgr::MAX_PAYLOAD_SIZE, "the kinds' cap is the serializer's");

namespace {
io::SerialMgr* payloadSerializer(const char* operation) {
    io::SerialMgr* serial = Mgr::getSerialMgr();
    if (!serial) VRK_DEBUG(VRKEvent::CNAME, 0, std::string(operation) + "(): no serializer");
    return serial;
}
}  // namespace

std::optional<std::vector<uint8_t>> VRKEvent::compressPayload(const std::vector<uint8_t>& bytes, size_t maxSize) {
    io::SerialMgr* serial = payloadSerializer("compressPayload");
    return serial ? serial->compress(bytes, maxSize) : std::nullopt;
}

std::optional<std::vector<uint8_t>> VRKEvent::expandPayload(const std::vector<uint8_t>& payload, size_t maxSize) {
    io::SerialMgr* serial = payloadSerializer("expandPayload");
    return serial ? serial->expand(payload, maxSize) : std::nullopt;
}

// Reads the receiver mask from a serialized event without decoding it: after the two-byte type
// code, bytes 2 to 5 hold it, highest byte first. Bytes 00 00 01 02 there give 258. Fewer than 6
// bytes throw. Widening to uint32_t before the shift keeps a set top bit from overflowing a signed
// int.
int32_t VRKEvent::getAddressInt(const std::vector<uint8_t>& b) {
    if (b.size() < 6)
        throw platform::IndexOutOfBoundsException("serialized event of " + std::to_string(b.size()) + " bytes");
    return static_cast<int32_t>((uint32_t{b[2]} << 24) | (uint32_t{b[3]} << 16) | (uint32_t{b[4]} << 8) |
                                uint32_t{b[5]});
}

}  // namespace vrk::ge::event
