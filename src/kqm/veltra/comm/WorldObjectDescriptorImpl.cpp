/*
 * Keeps a world object's strings, position and orientation in fields behind one mutex. The
 * constructors fill them without the lock, since no other thread can have the object yet;
 * afterwards each getter copies one field out and each setter replaces one field or group of
 * fields, under a lock of its own. Nothing stays locked between two calls, so the results of two
 * getters may come from different moments.
 */
#include "kqm/veltra/comm/WorldObjectDescriptorImpl.h"

#include "platform/Exceptions.h"
#include "platform/Numeric.h"

namespace kqm::veltra::comm {

namespace {
// The float of a number text of the table, or the current value when the key is missing.
float number(const RegistrationTable& table, const char* key, float current) {
    const std::optional<std::string> text = table.get(key);
    if (!text) return current;
    const std::optional<float> value = platform::num::parseFloat(*text);
    // Only a missing key falls back to current; a text that parseFloat rejects ends the
    // constructor, with the key and the text in the message.
    if (!value) throw platform::NumberFormatException(std::string(key) + ": \"" + *text + "\"");
    return *value;
}
}  // namespace

WorldObjectDescriptorImpl::WorldObjectDescriptorImpl(std::optional<std::string> universalName,
                                                     std::optional<std::string> friendlyName,
                                                     std::optional<std::string> objectType,
                                                     std::optional<std::string> objectInfo)
    : universalName_(universalName.value_or("")),
      friendlyName_(friendlyName.value_or("")),
      objectType_(objectType.value_or("")),
      objectInfo_(objectInfo.value_or("")) {}

WorldObjectDescriptorImpl::WorldObjectDescriptorImpl(const RegistrationTable& table)
    : WorldObjectDescriptorImpl(table.get("UniversalName"), table.get("FriendlyName"), table.get("ObjectType"),
                                table.get("ObjectInfo")) {
    // The delegated constructor has already turned a missing type into the empty string, so the
    // table is asked for the key itself: an ObjectType that is present but empty stays empty and
    // makes no user.
    if (!table.containsKey("ObjectType")) objectType_ = std::string(USER_TYPE);
    // The values passed as current are still the member defaults: a table with only PositionX
    // "2.5" gives position (2.5, 0, 0), axis (1, 0, 0) and angle 0.
    x_ = number(table, "PositionX", x_);
    y_ = number(table, "PositionY", y_);
    z_ = number(table, "PositionZ", z_);
    rx_ = number(table, "OrientationRX", rx_);
    ry_ = number(table, "OrientationRY", ry_);
    rz_ = number(table, "OrientationRZ", rz_);
    theta_ = number(table, "OrientationTheta", theta_);
}

std::optional<std::string> WorldObjectDescriptorImpl::universalName() const { return read(universalName_); }
std::optional<std::string> WorldObjectDescriptorImpl::friendlyName() const { return read(friendlyName_); }
std::optional<std::string> WorldObjectDescriptorImpl::objectType() const { return read(objectType_); }
std::optional<std::string> WorldObjectDescriptorImpl::objectInfo() const { return read(objectInfo_); }

float WorldObjectDescriptorImpl::x() const { return read(x_); }
float WorldObjectDescriptorImpl::y() const { return read(y_); }
float WorldObjectDescriptorImpl::z() const { return read(z_); }
void WorldObjectDescriptorImpl::setPosition(float x, float y, float z) {
    // One lock spans all three writes, so two setters cannot mix their coordinates; a reader
    // between calls still can see (1, 2, 2) while (1, 1, 1) becomes (2, 2, 2).
    const std::lock_guard<std::mutex> held(lock_);
    x_ = x;
    y_ = y;
    z_ = z;
}

float WorldObjectDescriptorImpl::rx() const { return read(rx_); }
float WorldObjectDescriptorImpl::ry() const { return read(ry_); }
float WorldObjectDescriptorImpl::rz() const { return read(rz_); }
float WorldObjectDescriptorImpl::theta() const { return read(theta_); }
void WorldObjectDescriptorImpl::setOrientation(float rx, float ry, float rz, float theta) {
    const std::lock_guard<std::mutex> held(lock_);
    rx_ = rx;
    ry_ = ry;
    rz_ = rz;
    theta_ = theta;
}

void WorldObjectDescriptorImpl::setUniversalName(const std::optional<std::string>& name) {
    const std::lock_guard<std::mutex> held(lock_);
    universalName_ = name.value_or("");
}
void WorldObjectDescriptorImpl::setFriendlyName(const std::optional<std::string>& name) {
    const std::lock_guard<std::mutex> held(lock_);
    friendlyName_ = name.value_or("");
}
void WorldObjectDescriptorImpl::setObjectType(const std::optional<std::string>& type) {
    const std::lock_guard<std::mutex> held(lock_);
    // Differs from the four-string constructor, which stores a missing type as the empty string.
    objectType_ = type.value_or(std::string(USER_TYPE));
}
void WorldObjectDescriptorImpl::setObjectInfo(const std::optional<std::string>& info) {
    const std::lock_guard<std::mutex> held(lock_);
    objectInfo_ = info;
}

}  // namespace kqm::veltra::comm
