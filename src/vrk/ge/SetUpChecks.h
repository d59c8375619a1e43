#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrk::ge {

class Company;
class Corporation;
class GameObjectImpl;

// What another machine sends during the set-up must pass these checks before it enters
// this machine's world. The objects it brings were made on the sender's machine (so their
// ids lie in that machine's block of ids, GameObjMgr::PLYR_RANGE_SIZE x its seat) and are
// new here (no registered object holds their ids). Each check answers false and names the
// first fault in why.
class SetUpChecks {
public:
    // A company's game objects: the company, the department objects of its six slots and
    // its executive.
    static void objectsOf(const Company& company, std::vector<const GameObjectImpl*>& out);
    // The ids of the objects are distinct, lie in the block of seat's machine and name no
    // other registered object (an object read on this machine itself may hold its own id).
    static bool newObjectsOf(int32_t seat, const std::vector<const GameObjectImpl*>& objects, std::string& why);
    // A corporation as the set-up founds it, to take the place of local (the corporation of
    // its seat here, which has no company yet): local's id, a skin 0..7, no deals, at most
    // MAX_COMPANIES companies of its seat with at most MAX_DEPTS departments each, whose
    // objects are new ones from the sender's machine. Deals with seats out of the game are
    // dropped on the way (Corporation::getProposals).
    static bool foundedCorporation(Corporation& corp, const Corporation& local, int32_t sender, std::string& why);
};

}  // namespace vrk::ge
