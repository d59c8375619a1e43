#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/comm/WorldObjectDescriptor.h"

namespace kqm::veltra::comm {

// A world object's descriptor. Made without arguments its four strings are none; made from
// four strings or from a registration table they are never none, unless setObjectInfo stores
// none later. Position (0, 0, 0), orientation axis (1, 0, 0) and angle 0 until set.
//
// Any thread may read and set it: each operation holds the descriptor's lock for itself
// alone (a position is set whole, but read coordinate by coordinate).
class WorldObjectDescriptorImpl : public WorldObjectDescriptor {
public:
    WorldObjectDescriptorImpl() = default;
    // Each none stored as the empty string (a missing type too: no user then).
    WorldObjectDescriptorImpl(std::optional<std::string> universalName, std::optional<std::string> friendlyName,
                              std::optional<std::string> objectType, std::optional<std::string> objectInfo);
    // From a registration table: "UniversalName", "FriendlyName", "ObjectType" and
    // "ObjectInfo" (the empty string when missing; a missing "ObjectType" makes a user,
    // USER_TYPE), then each of "PositionX", "PositionY", "PositionZ", "OrientationRX",
    // "OrientationRY", "OrientationRZ", "OrientationTheta" that is present, parsed as a float
    // text (platform::num::parseFloat, the same in every locale). NumberFormatException for a
    // number text that does not parse.
    explicit WorldObjectDescriptorImpl(const RegistrationTable& table);

    std::optional<std::string> universalName() const override;
    std::optional<std::string> friendlyName() const override;
    std::optional<std::string> objectType() const override;
    std::optional<std::string> objectInfo() const override;
    float x() const override;
    float y() const override;
    float z() const override;
    void setPosition(float x, float y, float z) override;
    float rx() const override;
    float ry() const override;
    float rz() const override;
    float theta() const override;
    void setOrientation(float rx, float ry, float rz, float theta) override;

    // None stored as the empty string.
    void setUniversalName(const std::optional<std::string>& name);
    void setFriendlyName(const std::optional<std::string>& name);
    // None stored as USER_TYPE: none makes a user.
    void setObjectType(const std::optional<std::string>& type);
    // Stored as it is, none too (the descriptor then goes out with the empty string).
    void setObjectInfo(const std::optional<std::string>& info);

private:
    // A field's value, read under the lock.
    template <class T>
    T read(const T& field) const {
        const std::lock_guard<std::mutex> held(lock_);
        return field;
    }

    mutable std::mutex lock_;
    std::optional<std::string> universalName_;
    std::optional<std::string> friendlyName_;
    std::optional<std::string> objectType_;
    std::optional<std::string> objectInfo_;
    float x_ = 0.0f, y_ = 0.0f, z_ = 0.0f;
    float rx_ = 1.0f, ry_ = 0.0f, rz_ = 0.0f;
    float theta_ = 0.0f;
};

}  // namespace kqm::veltra::comm
