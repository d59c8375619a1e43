/*
 * Holds one player's record behind a mutex, so that threads can read, change, copy and serialize
 * it at once. The constructors that take names or a descriptor, and copy from another record, all
 * go through init, which fills the names and number under mLock and then marks the record
 * connected. read fills the same three fields without init, so it leaves the status alone. The
 * status is atomic and lies outside mLock.
 */
#include "vrk/ge/net/ClientDescriptor.h"

#include <functional>
#include <iostream>

#include "kqm/veltra/comm/WorldObjectDescriptor.h"
#include "platform/Exceptions.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge::net {

namespace {

// The constant exists for its initializer's side effect: it registers the type code with a factory
// whose empty record is then filled by read.
const bool kClientDescriptorRegistered = io::SerialMgr::registerRecord(
    io::VRKSerialTypes::CLIENTDESCRIPTOR, io::VRKSerialTypes::CLIENTDESCRIPTOR_ARRAY, ClientDescriptor::CLASS_NAME,
    [] { return platform::ObjectPtr(std::make_shared<ClientDescriptor>()); }, 256);

// Where the record's caught failures go, as its stack traces did.
void printFailure(const std::exception& e) { std::cerr << platform::describe(e) << std::endl; }

std::string textOf(const std::optional<std::string>& s) { return s.value_or("null"); }

}  // namespace

ClientDescriptor::ClientDescriptor() = default;

ClientDescriptor::ClientDescriptor(const std::optional<std::string>& universalName,
                                   const std::optional<std::string>& friendlyName) {
    init(universalName, friendlyName, -1);
}

ClientDescriptor::ClientDescriptor(const std::optional<std::string>& universalName,
                                   const std::optional<std::string>& friendlyName, int32_t playerNumber) {
    init(universalName, friendlyName, playerNumber);
}

// Both names are fetched before init's body runs, so a throw from either leaves the members at
// their defaults, with status 0 and number 0 rather than -1.
ClientDescriptor::ClientDescriptor(const kqm::veltra::comm::WorldObjectDescriptor& descriptor) {
    try {
        init(descriptor.universalName(), descriptor.friendlyName(), -1);
    } catch (const std::exception& e) {
        printFailure(e);
    }
}

std::shared_ptr<ClientDescriptor> ClientDescriptor::of(const platform::Value& entry) {
    std::shared_ptr<ClientDescriptor> record = entry.as<ClientDescriptor>();
    if (!record) throw platform::NullPointerException("no client record");
    return record;
}

void ClientDescriptor::init(const std::optional<std::string>& universalName,
                            const std::optional<std::string>& friendlyName, int32_t playerNumber) {
    {
        std::lock_guard<std::mutex> lock(mLock);
        mUniversalName = universalName;
        // Only a missing name is replaced; an empty string is kept as it is.
        mFriendlyName = friendlyName ? friendlyName : std::optional<std::string>(UNNAMED);
        mPlayerNumber = playerNumber;
    }
    mStatus.store(STATUS_INPROGRESS);
}

void ClientDescriptor::setPlayerNumber(int32_t n) {
    std::lock_guard<std::mutex> lock(mLock);
    mPlayerNumber = n;
}

int32_t ClientDescriptor::getPlayerNumber() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mPlayerNumber;
}

std::optional<std::string> ClientDescriptor::getUniversalName() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mUniversalName;
}

std::optional<std::string> ClientDescriptor::getName() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mFriendlyName;
}

// Each getter locks, copies and unlocks before the next one runs, so two threads comparing a with
// b and b with a cannot deadlock.
bool ClientDescriptor::equals(const Object& other) const {
    const auto* record = dynamic_cast<const ClientDescriptor*>(&other);
    if (!record) return false;
    if (record == this) return true;
    return getUniversalName() == record->getUniversalName();
}

// Agrees with equals: two records without a universal name are equal and both hash to 0.
size_t ClientDescriptor::hashCode() const {
    const std::optional<std::string> name = getUniversalName();
    return name ? std::hash<std::string>()(*name) : 0;
}

// Going through init makes the copy connected even when this record is finished, and turns a
// friendly name that read left missing into UNNAMED.
platform::ObjectPtr ClientDescriptor::copy() {
    std::lock_guard<std::mutex> lock(mLock);
    return std::make_shared<ClientDescriptor>(mUniversalName, mFriendlyName, mPlayerNumber);
}

bool ClientDescriptor::copy(const io::Copyable& source) {
    try {
        const auto* record = dynamic_cast<const ClientDescriptor*>(&source);
        // Caught below, before anything was stored.
        if (!record) throw platform::ClassCastException("the source is no vrk.ge.net.ClientDescriptor");
        if (record == this) {
            mStatus.store(STATUS_INPROGRESS);
            return true;
        }
        init(record->getUniversalName(), record->getName(), record->getPlayerNumber());
        return true;
    } catch (const std::exception& e) {
        printFailure(e);
        return false;
    }
}

void ClientDescriptor::read(io::VRKDataInputStream& in) {
    // Reads into locals before locking, so a stream that blocks does not hold up other threads and
    // one that throws midway leaves the old fields whole. The order must match write.
    std::optional<std::string> universalName = in.readUTF();
    std::optional<std::string> friendlyName = in.readUTF();
    const int32_t number = in.readInt();
    std::lock_guard<std::mutex> lock(mLock);
    mUniversalName = std::move(universalName);
    mFriendlyName = std::move(friendlyName);
    mPlayerNumber = number;
}

void ClientDescriptor::write(io::VRKDataOutputStream& out) {
    std::lock_guard<std::mutex> lock(mLock);
    out.writeUTF(mUniversalName);
    out.writeUTF(mFriendlyName);
    out.writeInt(mPlayerNumber);
}

int32_t ClientDescriptor::getSerialType() const { return io::VRKSerialTypes::CLIENTDESCRIPTOR; }

std::string ClientDescriptor::toString() const {
    // The fields are used directly below because the getters would lock the non-recursive mLock a
    // second time.
    std::lock_guard<std::mutex> lock(mLock);
    std::string text;
    text.reserve(200);
    text += "\nClientDescriptor:";
    text += "\n\t UniversalName:      " + textOf(mUniversalName);
    text += "\n\t FriendlyName:       " + textOf(mFriendlyName);
    text += "\n\t PlayerNumber:       " + std::to_string(mPlayerNumber);
    text += "\n";
    return text;
}

}  // namespace vrk::ge::net
