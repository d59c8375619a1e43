#pragma once

#include <exception>

namespace vrk::ge {

namespace io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace io

// A save and load pair on plain data streams, without type codes: the object's fields in
// the order its class gives, each in the stream's own form (big-endian ints, one-byte
// booleans, length-prefixed strings).
class Savable {
public:
    virtual ~Savable() = default;
    virtual void saveGameState(io::VRKDataOutputStream& out) = 0;
    virtual void loadGameState(io::VRKDataInputStream& in) = 0;

protected:
    // What a Savable does with a stream failure of the pair: logs, without a class tag and
    // at level 1, "IOException in " + the class's qualified name + "." + operation + "()",
    // then the failure's trace. The call then returns normally.
    static void logFailure(const char* className, const char* operation, const std::exception& e);
};

}  // namespace vrk::ge
