#pragma once

#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

// The form shared by the records that catch their own stream failures: the failure ends
// the read or write at the field where it happened (the fields read so far stay), it is
// logged as prefix + its text under cname at level when log is on, and the stream is
// marked failed, so that no caller takes the record for a whole one.
class SerialGuard {
public:
    SerialGuard() = delete;

    template <class Body>
    static void read(io::VRKDataInputStream& in, const char* cname, bool log, int level, const char* prefix, Body&& body) {
        try {
            body();
        } catch (const std::exception& e) {
            in.markFailed();
            if (log) VRK_DEBUG(cname, level, std::string(prefix) + platform::describe(e));
        }
    }

    template <class Body>
    static void write(io::VRKDataOutputStream& out, const char* cname, bool log, int level, const char* prefix, Body&& body) {
        try {
            body();
        } catch (const std::exception& e) {
            out.markFailed();
            if (log) VRK_DEBUG(cname, level, std::string(prefix) + platform::describe(e));
        }
    }
};

}  // namespace vrk::ge
