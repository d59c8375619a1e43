#include "vrk/ge/SetUpChecks.h"

#include <set>

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"

namespace vrk::ge {

void SetUpChecks::objectsOf(const Company& company, std::vector<const GameObjectImpl*>& out) {
    out.push_back(&company);
    for (int32_t i = 0; i < Company::MAX_DEPTS; ++i) out.push_back(&company.getDeptSlot(i));
    if (const Executive* exec = company.getExecutive()) out.push_back(exec);
}

bool SetUpChecks::newObjectsOf(int32_t seat, const std::vector<const GameObjectImpl*>& objects, std::string& why) {
    const GameObjMgr* registry = Mgr::getGameObjMgr();
    if (!registry) {
        why = "no game-object registry";
        return false;
    }
    const int64_t first = static_cast<int64_t>(GameObjMgr::PLYR_RANGE_SIZE) * seat;
    std::set<int32_t> seen;
    for (const GameObjectImpl* object : objects) {
        const int32_t id = object->getID();
        const std::string what = object->className() + " " + std::to_string(id);
        if (id < first || id >= first + GameObjMgr::PLYR_RANGE_SIZE) {
            why = what + " was not made by seat " + std::to_string(seat) + "'s machine";
            return false;
        }
        if (!seen.insert(id).second) {
            why = what + " comes twice";
            return false;
        }
        const GameObjectImpl* held = registry->getObject(id);
        if (held && held != object) {
            why = what + " is held by another object";
            return false;
        }
    }
    return true;
}

bool SetUpChecks::foundedCorporation(Corporation& corp, const Corporation& local, int32_t sender, std::string& why) {
    const auto fail = [&](const std::string& text) {
        why = text;
        return false;
    };
    if (corp.getID() != local.getID())
        return fail("corporation " + std::to_string(corp.getID()) + " is not seat " + std::to_string(local.getIndex()) + "'s");
    if (corp.getSkin() < 0 || corp.getSkin() >= static_cast<int32_t>(QLZState::COLORS.size()))
        return fail("skin " + std::to_string(corp.getSkin()));
    for (const DiplomacyObject* deal : corp.getProposals())
        if (deal) return fail("a deal made before the game");
    if (corp.getNumCompanies() > Corporation::MAX_COMPANIES)
        return fail(std::to_string(corp.getNumCompanies()) + " companies");
    std::vector<const GameObjectImpl*> objects;
    for (const Company* c : corp.getCompVector()) {
        if (c->getOwner() != local.getIndex()) return fail("company " + std::to_string(c->getID()) + " of another seat");
        if (c->getNumDepts() > Company::MAX_DEPTS) return fail("company " + std::to_string(c->getID()) + " of too many departments");
        objectsOf(*c, objects);
    }
    return newObjectsOf(sender, objects, why);
}

}  // namespace vrk::ge
