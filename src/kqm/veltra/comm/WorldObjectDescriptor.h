#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kqm::veltra::comm {

// What a framework session knows of a world object, anything a client places into the shared
// world: a universal name unique in the session, a friendly name, an object type (USER_TYPE
// for the one user object of each client), free-form object information, a position and an
// orientation (an axis and an angle about it). The units are the application's. A string is
// none only where the implementation says so.
class WorldObjectDescriptor {
public:
    static constexpr std::string_view USER_TYPE = "XXX";

    virtual ~WorldObjectDescriptor() = default;

    virtual std::optional<std::string> universalName() const = 0;
    virtual std::optional<std::string> friendlyName() const = 0;
    virtual std::optional<std::string> objectType() const = 0;
    virtual std::optional<std::string> objectInfo() const = 0;
    virtual float x() const = 0;
    virtual float y() const = 0;
    virtual float z() const = 0;
    virtual void setPosition(float x, float y, float z) = 0;
    virtual float rx() const = 0;
    virtual float ry() const = 0;
    virtual float rz() const = 0;
    virtual float theta() const = 0;
    virtual void setOrientation(float rx, float ry, float rz, float theta) = 0;

    // The descriptor as the server announces it to clients (the new-world-object command,
    // after the command code), to any framework data stream: the four strings, then x, y, z,
    // rx, ry, rz and theta as IEEE single floats. A string that is none goes out as the empty
    // string. The stream's failures pass out.
    template <class DataOutput>
    void write(DataOutput& out) const {
        out.writeUTF(universalName().value_or(""));
        out.writeUTF(friendlyName().value_or(""));
        out.writeUTF(objectType().value_or(""));
        out.writeUTF(objectInfo().value_or(""));
        for (const float f : {x(), y(), z(), rx(), ry(), rz(), theta()}) out.writeFloat(f);
    }
};

}  // namespace kqm::veltra::comm
