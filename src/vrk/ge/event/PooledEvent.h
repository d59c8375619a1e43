#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "vrk/ge/event/VRKEvent.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/util/ObjectPool.h"

namespace vrk::ge::event {

// What the four event kinds share: a pool of PRIME_POOL_SIZE events made when the kind is
// first used, create() that takes from the pool (or makes a new event once the pool is
// empty) and gives the event the local sender and the kind's default route, and the
// rebuilding of an event from its serialized bytes. K names its default receiver mask in
// K::DEFAULT_ROUTE.
//
// Nothing returns an event to its pool: a released event may still be held elsewhere
// (a payload, a queue), so it is left to its last holder.
template <class K>
class PooledEvent : public VRKEvent {
public:
    static constexpr int32_t PRIME_POOL_SIZE = 10;

    // A pooled or new event with the local player as sender and the kind's default route.
    // Before the player manager exists the sender is 0; the route is set all the same.
    static std::shared_ptr<K> create() {
        std::shared_ptr<K> e = pool().take();
        e->reset();
        e->initRoute(localPlayerIndex(), K::DEFAULT_ROUTE);
        return e;
    }

    // Decodes serialized bytes (type code and record) into an event of this kind. No value
    // when the serializer cannot read them; ClassCastException for bytes of another kind.
    // The sender and the creator event number stay as the bytes claim them: bytes from
    // another machine go through create(bytes, origin).
    static std::shared_ptr<K> create(const std::vector<uint8_t>& bytes) { return decode(bytes); }

    // Decodes bytes received from a peer: the event carries the sender that the connection
    // proves, and the carried creator event number is adopted only from the creator. The
    // game objects in what a peer sent, the creator too, do not register themselves while
    // they are read (SerialMgr::PeerRead): the handler that accepts the event registers
    // them, and a refused event leaves the registry as it was.
    static std::shared_ptr<K> create(const std::vector<uint8_t>& bytes, const Origin& origin) {
        std::shared_ptr<K> e = decode(bytes, true);
        if (e) e->applyOrigin(origin, bytes.size());
        return e;
    }

    // A serialized event of this kind as it travels between machines: its raw deflate form,
    // at most K::MAX_PAYLOAD_SIZE bytes once expanded. The sender compresses, the receiver
    // expands before it decodes. No value for a payload that is refused (logged by the
    // serializer): one longer than the cap, in either form, or not a deflate stream.
    static std::optional<std::vector<uint8_t>> compressPayload(const std::vector<uint8_t>& bytes) {
        return VRKEvent::compressPayload(bytes, K::MAX_PAYLOAD_SIZE);
    }
    static std::optional<std::vector<uint8_t>> expandPayload(const std::vector<uint8_t>& payload) {
        return VRKEvent::expandPayload(payload, K::MAX_PAYLOAD_SIZE);
    }

    // copy() with this kind's type: takes a share and returns the same event.
    std::shared_ptr<K> share() { return std::static_pointer_cast<K>(takeShare()); }

    // The number of spare events in the pool.
    static int32_t poolSize() { return static_cast<int32_t>(pool().size()); }

protected:
    explicit PooledEvent(int32_t serialType) : VRKEvent(serialType) {}

    // Helpers of the kinds' create variants: the fields of the fresh event are set directly.
    static std::shared_ptr<K> createWithId(int32_t id) {
        std::shared_ptr<K> e = create();
        e->initContent(id);
        return e;
    }
    static std::shared_ptr<K> createWithInt(int32_t id, int32_t value) {
        std::shared_ptr<K> e = createWithId(id);
        e->initPayloadInt(value);
        return e;
    }
    static std::shared_ptr<K> createWithString(int32_t id, const std::optional<std::string>& s) {
        std::shared_ptr<K> e = createWithId(id);
        e->initPayloadString(s);
        return e;
    }
    static std::shared_ptr<K> createWithObject(int32_t id, const platform::Value& o) {
        std::shared_ptr<K> e = createWithId(id);
        e->initPayloadObject(o);
        return e;
    }
    static std::shared_ptr<K> createFrom(platform::Object* source, int32_t id) {
        std::shared_ptr<K> e = createWithId(id);
        e->initSource(source);
        return e;
    }

private:
    // The spare events of the kind, filled when the kind is first used.
    static util::ObjectPool<K>& pool() {
        static util::ObjectPool<K> mEventStack(PRIME_POOL_SIZE);
        return mEventStack;
    }

    static std::shared_ptr<K> decode(const std::vector<uint8_t>& bytes, bool fromPeer = false) {
        platform::Value v = readSerialized(bytes, fromPeer);
        if (v.isNull()) return nullptr;
        return v.template as<K>();
    }
};

}  // namespace vrk::ge::event
