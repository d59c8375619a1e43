/*
 * Streams the five starting values and prints them as text. Saving and loading loop over the
 * fields in one fixed order, which both lists must keep alike because the stream holds nothing but
 * the bare integers.
 */
#include "vrk/ge/PlayerSetupInfo.h"

#include "platform/Exceptions.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

void PlayerSetupInfo::saveGameState(io::VRKDataOutputStream& out) {
    try {
        for (const int32_t value : {mNumDepts, mNumCompanies, mCashBase, mCEOLevel, mStockValue}) out.writeInt(value);
    } catch (const platform::IOException& e) {
        logFailure(CLASS_NAME, "saveGameState", e);
    }
}

void PlayerSetupInfo::loadGameState(io::VRKDataInputStream& in) {
    std::string read;
    try {
        // Each field is stored as soon as it is read: a stream that breaks off after two values
        // leaves departments and companies new and the other three as they were.
        for (int32_t* field : {&mNumDepts, &mNumCompanies, &mCashBase, &mCEOLevel, &mStockValue}) {
            *field = in.readInt();
            read += std::to_string(*field) + ",";
        }
        VRK_DEBUG(CNAME, 1, read);
    } catch (const platform::IOException& e) {
        // The exception stops here, so the mark on the stream is what tells the caller that the
        // load was cut short.
        in.markFailed();
        logFailure(CLASS_NAME, "loadGameState", e);
    }
}

std::string PlayerSetupInfo::toString() const {
    const std::string stars = "\n*********************";
    return stars + "\n*** PlayerSetupInfo" + stars +                          //
           "\n mNumDepts         = " + std::to_string(mNumDepts) +          //
           "\n mNumCompanies     = " + std::to_string(mNumCompanies) +      //
           "\n mCashBase         = " + std::to_string(mCashBase) +          //
           "\n mCEOLevel         = " + std::to_string(mCEOLevel) +          //
           "\n mStockValue       = " + std::to_string(mStockValue);
}

}  // namespace vrk::ge
