#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Collections.h"
#include "platform/Object.h"
#include "platform/Value.h"
#include "vrk/ge/event/VRKEventConstants.h"
#include "vrk/ge/io/Copyable.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge::event {

// Base of all events: a kind (its serial type), an id, the sending player, a receiver mask
// that names the receiving players and the route, an optional timestamp and an optional
// payload of objects, one int and one string.
//
// Sharing. Events live in std::shared_ptr (the pools make them so; copy() relies on it),
// so that a payload value, a queue or the serializer can hold one. On top of that every
// holder owns a share of the event's reference count: copy() takes one, destroy() gives it
// back. A released event (count 0) is never emptied or pooled again; each read-guarded
// operation on it raises NullPointerException ("can't read this if it's in the recycle
// stack"). While more than one share exists, the write-guarded setters raise
// IllegalStateException ("can't alter a field if there's more than one copy in the
// world"); the mask setters and setPayloadVector still act.
//
// Threads. The reference count changes under the event's own lock. The receiver and
// content masks are atomic, because the dispatcher re-routes an event that processors on
// other threads may still hold. Every other field is filled by one thread before the event
// is handed on and is read-only afterwards.
class VRKEvent : public platform::Object, public io::VRKSerial, public io::Copyable, public VRKEventConstants {
public:
    static constexpr const char* CNAME = "VRKEvent";
    static constexpr bool DB = false;
    // The longest serialized event of a kind that travels between machines, in the
    // payload's expanded form (see PooledEvent::expandPayload); a kind that must carry more
    // names its own.
    static constexpr size_t MAX_PAYLOAD_SIZE = 32000;

    // Who handed a serialized event in: the player that the connection proves, and whether
    // that peer is the session's creator. Received bytes carry this sender, whatever they
    // claim, and only the creator's count of events is adopted from them.
    struct Origin {
        int32_t senderPlayerNum = 0;
        bool fromCreator = false;
        // Kept by the event decoded from the bytes for as long as it lives, and released
        // with it: the receiver of a peer's events counts by it what that peer has waiting.
        std::shared_ptr<const void> hold{};
    };

    // The process-wide creator event number: counted by the event manager on the creator,
    // adopted from received events elsewhere; every debug log line begins with it.
    static int32_t getCreatorEventNumber() { return mCreatorEventNumber.load(std::memory_order_relaxed); }
    static void setCreatorEventNumber(int32_t n) { mCreatorEventNumber.store(n, std::memory_order_relaxed); }
    // Adds one on behalf of the event manager.
    static void incrementCreatorEventNumber() { mCreatorEventNumber.fetch_add(1, std::memory_order_relaxed); }

    ~VRKEvent() override;
    VRKEvent(const VRKEvent&) = delete;
    VRKEvent& operator=(const VRKEvent&) = delete;

    std::string toString() const override { return toString(0); }
    // One debug text of the event; never raises (a failure ends the text with a note).
    virtual std::string toString(int32_t n) const;
    // A short text: the kind, the id, the sender and, for a received event, the size of the
    // bytes it was decoded from. Never raises.
    std::string summary() const;
    // Logs the prefix and the event under the class name at the level: an event made on this
    // machine in its whole text; a received one (whose payload a peer chose, and may have
    // filled with thousands of objects) as its summary, and in its whole text only at
    // WHOLE_TEXT_LEVEL, which the default settings leave out.
    void debugOut(const std::string& cname, int level, const std::string& prefix) const;
    static constexpr int WHOLE_TEXT_LEVEL = -1;

    // Back to the fresh state: id -1, no content, int payload INT_MIN, count 1.
    virtual void reset();
    // The read and write guards (see the class comment).
    virtual void checkReadable() const;
    virtual void checkWriteable() const;

    // Gives a share back. Nothing else happens at 0. Read guard first.
    virtual void destroy();
    // Takes a share: the same event with its count raised. Read guard first.
    platform::ObjectPtr copy() override;
    // Fills this event from another event of any kind (the payload vector is then shared);
    // false, logged, when other is no event or a guard fails.
    bool copy(const io::Copyable& other) override;

    // Content, write-guarded.
    virtual void setID(int32_t id);
    virtual void setSource(platform::Object* source);
    virtual void setSenderPlayerNum(int32_t n);
    // Shares the given vector (no guard); a null vector does nothing.
    virtual void setPayloadVector(std::shared_ptr<platform::Vector> payload);
    // Appends an object to the payload (setPayload(Value) does the same).
    virtual void addPayload(const platform::Value& object);
    virtual void setPayload(const platform::Value& object) { addPayload(object); }
    virtual void setPayload(int32_t value);
    virtual void setPayload(const std::optional<std::string>& s);
    void setPayload(const std::string& s) { setPayload(std::optional<std::string>(s)); }
    void setPayload(const char* s) { setPayload(std::optional<std::string>(s)); }
    virtual void setTimestamp();
    virtual void setTimestamp(int64_t t);

    // Receiver mask, unguarded. A bit index n must lie in 0..32 (32 stands for the three
    // route flags); IndexOutOfBoundsException otherwise.
    virtual void setBroadcast();
    virtual void setImmediateSend();
    virtual void setCreator();
    virtual void setReceiverMask(int32_t mask);
    virtual void addReceiver(int32_t n);
    virtual void removeReceiverMask(int32_t mask);
    virtual void removeReceiver(int32_t n);
    virtual void setInput();
    virtual void setOutput();
    virtual void setInternal();
    virtual void setExternal();
    virtual void setInternalExternal();
    // Read-guarded tests.
    virtual bool isReceiver(int32_t n) const;
    virtual bool isReceiverMask(int32_t mask) const;

    // Content bits, unguarded.
    virtual bool hasTimestamp() const { return (mContentMask.load() & TIMESTAMP_MASK) != 0; }
    virtual bool hasPayload() const { return !mPayloadVector->isEmpty(); }
    virtual bool hasPayloadInt() const { return (mContentMask.load() & PAYLOAD_INT_MASK) != 0; }
    virtual bool hasPayloadString() const { return (mContentMask.load() & PAYLOAD_STRING_MASK) != 0; }

    // Read-guarded getters.
    virtual platform::Object* getSource() const;
    virtual int32_t getID() const;
    virtual std::string getIDName() const;
    // The first (or i-th) payload object; no value, with a note on the error output, when
    // there is none.
    virtual platform::Value getPayload() const { return getPayload(0); }
    virtual platform::Value getPayload(int32_t i) const;
    virtual std::shared_ptr<platform::Vector> getPayloadVector() const;
    virtual int32_t getPayloadInt() const;
    virtual std::optional<std::string> getPayloadString() const;
    virtual int64_t getTimestamp() const;
    virtual int32_t getSenderPlayerNum() const;
    virtual int32_t getReceiverPlayerMask() const;

    int32_t getType() const { return mSerialType; }
    int32_t getSerialType() const override { return mSerialType; }
    // The content bits (for tests and the network layer); unguarded.
    uint8_t getContentMask() const { return mContentMask.load(); }
    int32_t getReferenceCount() const { return mReferenceCount.load(); }

    // The record body (without the type code). write stamps the creator event number on
    // the creator; read fills a fresh event and keeps the number the bytes carry aside
    // (see adoptCreatorEventNumber) instead of adopting it. Stream failures pass on.
    void write(io::VRKDataOutputStream& out) override;
    void read(io::VRKDataInputStream& in) override;
    // The type code and the record, as the network carries it; no value when the
    // serializer refused the event.
    std::optional<std::vector<uint8_t>> serialize();

    // The creator event number the read bytes carried, if they carried one.
    std::optional<int32_t> getCarriedCreatorEventNumber() const { return mCarriedCreatorEventNumber; }
    // Applies what the bytes of a received event may decide: the sender becomes the one the
    // connection proves, and a non-creator takes over the carried number only from the
    // creator. The event is marked as a peer's from then on, decoded from that many bytes.
    void applyOrigin(const Origin& origin, size_t receivedBytes = 0);
    // Whether the event was decoded from bytes that another machine sent (or copied from
    // such an event), as opposed to made on this machine. Never on the wire.
    bool isFromPeer() const { return mFromPeer; }
    // Whether the connection that handed the event in proved it the session's creator's: the
    // creator's word even before its entry reaches this machine's client table, which is
    // what the sender's seat is read from. Never on the wire.
    bool isFromProvenCreator() const { return mFromProvenCreator; }

    // The receiver mask of a serialized event, read without decoding it (bytes 2..5);
    // IndexOutOfBoundsException when the bytes are too short.
    static int32_t getAddressInt(const std::vector<uint8_t>& bytes);
    static bool isBroadcastAddress(int32_t mask) { return (mask & BROADCAST_MASK) != 0; }
    static bool isCreatorAddress(int32_t mask) { return (mask & CREATOR_MASK) != 0; }

protected:
    explicit VRKEvent(int32_t serialType);

    // The local player's index, 0 while no player manager exists.
    static int32_t localPlayerIndex();
    // Sets the fields of a fresh event directly, as the kinds' create operations do.
    void initContent(int32_t id);
    void initPayloadInt(int32_t value);
    void initPayloadString(const std::optional<std::string>& s);
    void initPayloadObject(const platform::Value& object);
    void initSource(platform::Object* source) { mSource = source; }
    void initRoute(int32_t sender, int32_t mask);
    // Takes a share (the guarded step of copy()).
    std::shared_ptr<VRKEvent> takeShare();
    // The first value of serialized bytes, through the registry's serializer; no value when
    // they cannot be read. IllegalStateException when there is no serializer. Bytes from a
    // peer are read under SerialMgr::PeerRead.
    static platform::Value readSerialized(const std::vector<uint8_t>& bytes, bool fromPeer = false);
    // The registry's serializer's compress and expand with a payload cap; no value when there
    // is no serializer (logged) or it refuses the payload.
    static std::optional<std::vector<uint8_t>> compressPayload(const std::vector<uint8_t>& bytes, size_t maxSize);
    static std::optional<std::vector<uint8_t>> expandPayload(const std::vector<uint8_t>& payload, size_t maxSize);

private:
    [[noreturn]] void failReadable() const;
    static int32_t maskEntry(int32_t n);
    void addContent(uint8_t bits) { mContentMask.fetch_or(bits); }

    const int32_t mSerialType;
    int32_t mSenderPlayerNum = 0;
    std::atomic<int32_t> mReceiverPlayerMask{0};
    int32_t mID = -1;
    std::atomic<uint8_t> mContentMask{0};
    int64_t mTimestamp = 0;
    std::shared_ptr<platform::Vector> mPayloadVector;
    std::optional<std::string> mPayloadString;
    int32_t mPayloadInt = INT32_MIN;
    platform::Object* mSource = nullptr;  // never written to the wire; not owned
    std::optional<int32_t> mCarriedCreatorEventNumber;
    bool mFromPeer = false;
    bool mFromProvenCreator = false;
    size_t mReceivedBytes = 0;  // of a decoded peer event
    std::shared_ptr<const void> mOriginHold;  // Origin::hold of a decoded peer event

    mutable std::mutex mLock;  // guards changes of the reference count
    std::atomic<int32_t> mReferenceCount{1};
    mutable std::atomic<bool> mCheckReadableOn{true};

    static std::atomic<int32_t> mCreatorEventNumber;
};

using VRKEventPtr = std::shared_ptr<VRKEvent>;

}  // namespace vrk::ge::event
