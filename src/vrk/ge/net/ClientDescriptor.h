#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Object.h"
#include "platform/Value.h"
#include "vrk/ge/io/Copyable.h"
#include "vrk/ge/io/VRKSerial.h"
#include "vrk/ge/net/NetworkConstants.h"

namespace kqm::veltra::comm {
class WorldObjectDescriptor;
}

namespace vrk::ge::net {

// The record of one player of a network session: universal name (its identity), friendly
// name, player number, status (STATUS_INPROGRESS connected, STATUS_FINISHED disconnected, 0
// in an empty record) and a timestamp kept for the network manager. The session's client
// table holds these records keyed by universal name.
//
// Serial form (type code CLIENTDESCRIPTOR, arrays CLIENTDESCRIPTOR_ARRAY): the universal
// name and the friendly name as strings of the data streams (either may be the null
// marker), then the player number as a 32-bit int. Status and timestamp do not travel: a
// record read from a stream keeps those of the empty record it was read into.
//
// Threads: the network manager changes a record on the clock thread while the client reads
// it on its own; every field is read and written under the record's lock or atomically.
class ClientDescriptor : public platform::Object, public io::VRKSerial, public io::Copyable, public NetworkConstants {
public:
    PLATFORM_CLASS_NAME("vrk.ge.net.ClientDescriptor")
    static constexpr const char* CNAME = "ClientDescriptor";
    static constexpr bool DB = false;
    // The friendly name of a record made without one.
    static constexpr const char* UNNAMED = "<unnamed>";

    // An empty record: no names, number 0, status 0, timestamp 0 (the serializer reads into
    // these).
    ClientDescriptor();
    // init with the names and the number -1.
    ClientDescriptor(const std::optional<std::string>& universalName, const std::optional<std::string>& friendlyName);
    ClientDescriptor(const std::optional<std::string>& universalName, const std::optional<std::string>& friendlyName,
                     int32_t playerNumber);
    // init with the descriptor's universal and friendly names and -1; a failure while
    // reading the descriptor is printed and leaves an empty record.
    explicit ClientDescriptor(const kqm::veltra::comm::WorldObjectDescriptor& descriptor);

    // The record held by an entry of a client table: ClassCastException for a value of
    // another kind, NullPointerException for no value.
    static std::shared_ptr<ClientDescriptor> of(const platform::Value& entry);

    // Sets the names and the number (a missing friendly name becomes UNNAMED) and marks the
    // record connected.
    void init(const std::optional<std::string>& universalName, const std::optional<std::string>& friendlyName,
              int32_t playerNumber);

    void setTimestamp(int64_t t) { mTimestamp.store(t); }
    int64_t getTimestamp() const { return mTimestamp.load(); }
    void setPlayerNumber(int32_t n);
    int32_t getPlayerNumber() const;
    void setStatus(int32_t status) { mStatus.store(status); }
    int32_t getStatus() const { return mStatus.load(); }
    void disconnect() { mStatus.store(STATUS_FINISHED); }
    bool isConnected() const { return mStatus.load() == STATUS_INPROGRESS; }
    std::optional<std::string> getUniversalName() const;
    // The friendly name.
    std::optional<std::string> getName() const;

    // Equal exactly when the universal names are equal texts (both missing counts as equal).
    bool equals(const Object& other) const override;
    size_t hashCode() const override;

    // A new connected record with this one's names and number (timestamp 0).
    platform::ObjectPtr copy() override;
    // Takes over another record's names and number (and becomes connected); for a source of
    // another kind the failure is printed, the answer is false and nothing changes.
    bool copy(const io::Copyable& source) override;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

    // "\nClientDescriptor:" and a line each for the universal name, the friendly name and
    // the player number.
    std::string toString() const override;

private:
    mutable std::mutex mLock;  // the names and the number
    std::optional<std::string> mUniversalName;
    std::optional<std::string> mFriendlyName;
    int32_t mPlayerNumber = 0;
    std::atomic<int32_t> mStatus{0};
    std::atomic<int64_t> mTimestamp{0};
};

}  // namespace vrk::ge::net
