#pragma once

#include <cstdint>
#include <string>

#include "platform/Object.h"
#include "platform/Value.h"

namespace vrk::ge::io {

class VRKDataInputStream;
class VRKDataOutputStream;

// The contract of a serializer of type codes. SerialMgr implements it for the engine's
// codes 0-999 and hands every other code to one installed plug-in of this contract.
//
// A plug-in's writeToStream writes the code itself (signed 16-bit) and then the body;
// its readFromStream is called after the code was read. A plug-in reports a failed read
// by returning no value or by raising; either way the stream must then be marked failed
// (VRKDataInputStream::markFailed) unless the stream itself raised. A failed write
// raises.
class VRKSerialMgr {
public:
    virtual ~VRKSerialMgr() = default;
    virtual bool init() = 0;
    // Registers the exact type name of the object (platform::Object::className()).
    virtual void registerType(const platform::Object& value, int32_t code) = 0;
    // Registers a type name; a name already registered keeps its first code.
    virtual void registerType(const std::string& name, int32_t code) = 0;
    virtual bool validType(int32_t code) const = 0;
    // The code of the value's exact type, or 0 (UNKNOWN).
    virtual int32_t getType(const platform::Value& value) const = 0;
    virtual platform::Value readFromStream(VRKDataInputStream& in, int32_t code) = 0;
    virtual void writeToStream(VRKDataOutputStream& out, const platform::Value& value, int32_t code) = 0;
};

}  // namespace vrk::ge::io
