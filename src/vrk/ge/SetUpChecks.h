#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrk::ge {

class Company;
class Corporation;
class GameObjectImpl;
class QLZState;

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
    // A corporation that a player founded on a machine that is not the creator's holds no
    // more than the set-up can give it there from this game's scenario (state's player
    // set-up), every field that the rules read checked against that:
    // - a name and a ticker of at most MAX_TICKER_LENGTH units without a blank that it
    //   may take (QLZState::isTickerFree); a culture 0..RANDOM; not the rival;
    // - cash, stock price, market share, ideas, difficulty, position, password and its
    //   round as local holds them (the values the set-up starts from); no defence points,
    //   suits (all eight parties), stolen passwords, crime modifiers, pending suits,
    //   calamity flags, network or history;
    // - the scenario's number of companies, the first the headquarters (name slot 0, the
    //   others in slots of their own that the corporation marks taken), with the
    //   scenario's number of departments between them, one to six each and at most one
    //   administration (the headquarters has its own); no company on the board or with
    //   cash, points, ideas, product tiles, defences, flags, a firewall, infiltration,
    //   visibility to another seat or history; quality, upkeep and type as its
    //   departments and executive give them; every department slot as the set-up leaves
    //   it (a built one unused, an empty one as new);
    // - one executive, the chief at the headquarters (the corporation's chief id), as a
    //   starter set makes him: the scenario's chief level and its salary, no experience,
    //   his main trait and a second one from SECOND_TRAIT_LEVEL on, no flaw, none of the
    //   marks of crimes, no rounds of inactivity left, no hire date or résumé.
    // Recomputing the upkeep writes it into the companies, which leaves an accepted
    // corporation as it came.
    static bool asSetUpFounds(Corporation& corp, const Corporation& local, const QLZState& state, std::string& why);
};

}  // namespace vrk::ge
