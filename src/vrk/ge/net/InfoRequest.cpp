/*
 * Renders a request as text for output, adding only the parts that are set; a stale time of -1
 * counts as unset.
 */
#include "vrk/ge/net/InfoRequest.h"

#include "vrk/ge/GameDescriptor.h"

namespace vrk::ge::net {

std::string InfoRequest::toString() const {
    std::string s = "\n InfoRequest";
    if (mAddress) s += "Address: " + *mAddress;
    if (mAddressPort) s += "AddressPort: " + *mAddressPort;
    if (mStaleTime != -1) s += "StaleTime: " + std::to_string(mStaleTime);
    if (mGameDescriptor) s += "mGameDescriptor: " + mGameDescriptor->toString();
    return s;
}

}  // namespace vrk::ge::net
