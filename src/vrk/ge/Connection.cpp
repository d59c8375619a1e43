/*
 * Keeps the spokes in a fixed array of four bytes in which zero marks a free slot. No count is
 * stored beside it: the fullness test, the spoke count and the snapshot list are worked out by
 * scanning the array. Adding a code looks for the same code first and for a free slot second,
 * which is what keeps codes unique. When a record is read, its array is checked before it replaces
 * the live one.
 */
#include "vrk/ge/Connection.h"

#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/io/VRKSerialTypes.h"

namespace vrk::ge {

namespace {
// Runs during static initialization, so the serializer knows how to build an empty connection for
// this type code before it reads a record into it.
const bool kConnectionRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::CONNECTION, Connection::CLASS_NAME,
                                                                 [] { return std::make_shared<Connection>(); }, 384);
}  // namespace

std::optional<int8_t> Connection::ConnList::nextElement() {
    if (mIndex >= mNumElements) return std::nullopt;
    return mElements[static_cast<size_t>(mIndex++)];
}

Connection::Connection() : mSpokes(std::make_shared<platform::ByteArray>(MAX_SPOKES)) {}

void Connection::init() {
    GameObjectImpl::init();
    // A new array, not a cleared one: whoever kept the pointer from getSpokesArray() goes on
    // holding the old spokes. reset() alone writes into the shared array.
    mSpokes = std::make_shared<platform::ByteArray>(MAX_SPOKES);
    reset();
}

void Connection::reset() {
    for (auto& slot : mSpokes->data()) slot = NO_CONN;
}

bool Connection::hasConnection(int8_t d) const {
    for (int8_t slot : mSpokes->data())
        if (slot == d) return true;
    return false;
}

// Full means that no slot holds zero: 1, 5, 0, 3 still has room, 1, 5, 7, 3 has none.
bool Connection::isFull() const { return !hasConnection(NO_CONN); }

int32_t Connection::getNumSpokes() const {
    int32_t n = 0;
    for (int8_t slot : mSpokes->data())
        if (slot != NO_CONN) ++n;
    return n;
}

bool Connection::addConnection(int8_t d) {
    // This test has to come before the search for room. With the slots 0, 5, 0, 0, adding 5 would
    // otherwise fill the first slot and store the code twice.
    if (hasConnection(d)) return true;
    for (auto& slot : mSpokes->data()) {
        if (slot == NO_CONN) {
            slot = d;
            return true;
        }
    }
    return false;
}

void Connection::removeConnection(int8_t d) {
    for (auto& slot : mSpokes->data())
        if (slot == d) slot = NO_CONN;
}

Connection::ConnList Connection::getList() const {
    ConnList list;
    for (int8_t slot : mSpokes->data()) {
        if (slot != NO_CONN && list.mNumElements < MAX_SPOKES) list.mElements[static_cast<size_t>(list.mNumElements++)] = slot;
    }
    return list;
}

void Connection::read(io::VRKDataInputStream& in) {
    SerialGuard::read(in, CNAME, true, DEBUG_LEVEL, "Exception in read() ", [&] {
        GameObjectImpl::read(in);
        const platform::Value v = io::SerialMgr::of(in).readFromStream(in);
        if (in.hasFailed()) throw platform::IOException("the spokes were not read whole");
        auto spokes = v.as<platform::ByteArray>();
        if (!spokes || spokes->length() != MAX_SPOKES)
            throw platform::IOException("spokes of " + std::to_string(spokes ? spokes->length() : -1) + " slots; " +
                                        std::to_string(MAX_SPOKES) + " expected");
        for (int8_t code : spokes->data())
            if (code < NO_CONN || code > NW) throw platform::IOException("spoke code " + std::to_string(code));
        // Assigned after the length and code checks, so a refused record leaves the earlier spokes
        // in place.
        mSpokes = std::move(spokes);
    });
}

void Connection::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, true, DEBUG_LEVEL, "Exception in write()", [&] {
        GameObjectImpl::write(out);
        io::SerialMgr::of(out).writeToStream(out, platform::Value(mSpokes), io::VRKSerialTypes::BYTE_ARRAY);
    });
}

int32_t Connection::getSerialType() const { return io::QLZSerialTypes::CONNECTION; }

}  // namespace vrk::ge
