#pragma once

#include <cstdint>

namespace vrk::ge::io {

class VRKDataInputStream;
class VRKDataOutputStream;

// A self-serializing object: an event, a map, a point, a lobby or player record, a
// manager or a game record. Its class also derives from platform::Object, whose
// className() the serializer uses to find its code.
//
// write puts the object's body on the stream, without any type code; read fills the
// object from exactly the bytes that write produced. Nested values go through the
// serializer (SerialMgr::writeToStream / readFromStream).
//
// Failure: read and write raise the stream's failure (IOException and its kinds) or one
// of their own. A class that catches and logs its own failures instead must not hide
// them: the stream remembers every failed read or write (VRKDataInputStream::hasFailed,
// VRKDataOutputStream::hasFailed), and the serializer refuses the object when its stream
// has failed, so a half-read record is never taken for a good one.
class VRKSerial {
public:
    virtual ~VRKSerial() = default;
    virtual void read(VRKDataInputStream& in) = 0;
    virtual void write(VRKDataOutputStream& out) = 0;
    virtual int32_t getSerialType() const = 0;
};

}  // namespace vrk::ge::io
