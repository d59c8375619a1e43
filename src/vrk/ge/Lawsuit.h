#pragma once

#include <cstdint>

#include "platform/Object.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

// One lawsuit that a plaintiff prepares and runs against one company. The legal code reads
// and writes the fields directly; the record enforces no state of the suit. A value record
// owned by the suit table that holds it.
//
// Record (type code 1230): the target company's id, the research points, the in-progress
// flag, the rounds in progress. A stream failure ends the read or write at that field (the
// fields not yet read keep their values) and marks the stream failed.
class Lawsuit : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Lawsuit")
    static constexpr const char* CNAME = "Lawsuit";
    static constexpr int DEBUG_LEVEL = 1;
    static constexpr bool DB = false;

    Lawsuit();

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

    // Id of the company sued (the key of the suit in its plaintiff's table).
    int32_t mTargetCompany = 0;
    // Research points of the plaintiff's legal departments; 1000 make the suit ready.
    int32_t mResearchPts = 0;
    bool mInProgress = false;
    int32_t mTurnsInProgress = 0;
};

}  // namespace vrk::ge
