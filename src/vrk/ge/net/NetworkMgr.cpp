#include "vrk/ge/net/NetworkMgr.h"

namespace vrk::ge::net {

NetworkMgr::NetworkMgr() = default;

bool NetworkMgr::init() { return true; }

void NetworkMgr::reset() {}

void NetworkMgr::doClientQuit() { reset(); }

void NetworkMgr::update(platform::Observable<std::string>& /*source*/, const std::string& /*key*/) {}

}  // namespace vrk::ge::net
