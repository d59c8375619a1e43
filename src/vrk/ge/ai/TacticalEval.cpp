#include "vrk/ge/ai/TacticalEval.h"

#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge::ai {

namespace {
// The product tiles of a company whose products lose nothing by standing where they are.
constexpr int32_t FULL_PRODUCT_TILES = 13;
constexpr int32_t HQ_PROXIMITY = 10;
constexpr int32_t QUALITY_MARGIN = 100;

int32_t products(const Company& c) { return c.getNumDepts(Company::PRODUCT); }
}  // namespace

// ---- Shared rules -----------------------------------------------------------------------------

Company* TacticalEval::companyById(int32_t id) {
    const GameObjMgr* objects = Mgr::getGameObjMgr();
    return objects ? dynamic_cast<Company*>(objects->getObject(id)) : nullptr;
}

QLZState& TacticalEval::state() {
    auto* s = dynamic_cast<QLZState*>(Mgr::getGameState());
    if (!s) throw platform::IllegalStateException("the game state is not a QLZState");
    return *s;
}

Market& TacticalEval::market() {
    Market* m = state().getMarket();
    if (!m) throw platform::IllegalStateException("the game has no board");
    return *m;
}

template <class Visit>
void TacticalEval::forEachMove(const Corporation& corp, Visit&& visit) {
    Market* board = nullptr;
    for (Company* c : corp.getCompVector()) {
        if (!c || products(*c) == 0) continue;
        if (!board) board = &market();
        for (int32_t dx = -1; dx <= 1; ++dx)
            for (int32_t dy = -1; dy <= 1; ++dy) {
                const int32_t gain = dx == 0 && dy == 0
                                         ? 0
                                         : board->getExpectedTiles(c, c->getX() + dx, c->getY() + dy) -
                                               c->getProductTiles();
                if (visit(*c, dx, dy, gain)) return;
            }
    }
}

// ---- General operations -------------------------------------------------------------------------

int32_t TacticalEval::highest(std::span<const int32_t> values) {
    int32_t best = 0;
    int32_t index = 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] > best) {
            best = values[i];
            index = static_cast<int32_t>(i);
        }
    return index;
}

int32_t TacticalEval::maxTiles(int32_t n) {
    int32_t tiles = 5;
    for (int32_t k = 2; k <= n; ++k) tiles += 4 * k;
    return tiles;
}

int32_t TacticalEval::applyPersMatrix(const QLZAIPData& data, const AIConstants::PersWeights& weights) {
    const QLZAIPData::Personality traits = data.getTraits();
    int32_t sum = 0;
    for (size_t i = 0; i < traits.size(); ++i) sum += weights[i] * traits[i];
    return sum;
}

int32_t TacticalEval::proxToHQ(const Company& company) {
    const Node* node = company.getNode();
    int32_t steps = 0;
    while (node && node->parent) {
        if (steps == Corporation::MAX_TREE_DEPTH) {
            VRK_DEBUG(CNAME, DEBUG_LEVEL,
                      "proxToHQ(): the network tree is deeper than " + std::to_string(Corporation::MAX_TREE_DEPTH));
            break;
        }
        node = node->parent;
        ++steps;
    }
    return HQ_PROXIMITY - steps;
}

int32_t TacticalEval::tilesAvailAround(const Company& company) {
    const Market& board = market();
    const int32_t r = products(company) + 1;
    const int32_t limit = company.getProductQuality() + QUALITY_MARGIN;
    int32_t count = 0;
    for (int32_t dx = -r; dx <= r; ++dx)
        for (int32_t dy = -r; dy <= r; ++dy) {
            const int32_t x = company.getX() + dx;
            const int32_t y = company.getY() + dy;
            if (!board.coordsInBounds(x, y)) continue;
            const Tile* t = board.getTile(x, y);
            if (t && t->getOwner() != company.getOwner() && t->getQuality() < limit) ++count;
        }
    return count;
}

bool TacticalEval::canAddDept(const Corporation& corp) {
    for (const Company* c : corp.getCompVector())
        if (c && c->canExpand()) return true;
    return false;
}

int32_t TacticalEval::numFreeAdmins(const Corporation& corp) {
    int32_t n = 0;
    for (const Company* c : corp.getCompVector())
        if (c && c->canPlaceExec()) ++n;
    return n;
}

// ---- Where a department is added ------------------------------------------------------------------

int32_t TacticalEval::addProductTo(const Corporation& corp) {
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        if (!c.canExpand()) return -1;
        return products(c) == 0 ? 0 : tilesAvailAround(c);
    });
}

int32_t TacticalEval::addRnDTo(const Corporation& corp) {
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        if (!c.canExpand()) return -1;
        return products(c) == 0 || c.getNumDepts(Company::RES_AND_DEV) > 0 ? 0 : products(c);
    });
}

int32_t TacticalEval::addMarketingTo(const Corporation& corp) {
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        if (!c.canExpand()) return -1;
        int32_t childProducts = 0;
        if (const Node* node = c.getNode())
            for (const Node* child : node->next)
                if (child && child->comp) childProducts += products(*child->comp);
        return childProducts - 1;
    });
}

int32_t TacticalEval::addQALabTo(const Corporation& corp) {
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        if (products(c) == 0 || c.getNumDepts(Company::RES_AND_DEV) == 0) return std::nullopt;
        return maxTiles(products(c)) - c.getProductTiles();
    });
}

int32_t TacticalEval::addHRTo(const Corporation& corp) {
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        if (!c.canExpand()) return -1;
        return products(c) > 0 ? 0 : proxToHQ(c);
    });
}

int32_t TacticalEval::addAdminTo(const Corporation& corp) {
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        if (!c.canExpand()) return -1;
        return products(c) > 0 || c.hasAdmin() ? 0 : proxToHQ(c);
    });
}

int32_t TacticalEval::addLegalTo(const Corporation& corp) {
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        if (!c.canExpand()) return std::nullopt;
        return proxToHQ(c) + c.getNumDepts(Company::LEGAL) - products(c);
    });
}

int32_t TacticalEval::addCCTo(const Corporation& corp) {
    return bestCompany(corp, -1, [](const Company& c) -> Score {
        if (!c.canExpand()) return std::nullopt;
        return proxToHQ(c) + c.getNumDepts(Company::COMPUTER_CORE) - products(c);
    });
}

// ---- What is given up -------------------------------------------------------------------------------

int32_t TacticalEval::takeProductFrom(const Corporation& corp) {
    return bestCompany(corp, 0, [](const Company& c) -> Score {
        if (products(c) == 0) return std::nullopt;
        return (FULL_PRODUCT_TILES - c.getProductTiles()) * (products(c) - 2);
    });
}

int32_t TacticalEval::selectDeptLocToRemove(const Corporation& corp, int32_t deptType) {
    return bestCompany(corp, 0, [deptType](const Company& c) -> Score {
        if (deptType != Company::NO_DEPT && c.getNumDepts(deptType) == 0) return 0;
        const int32_t loss = -c.getCashFlow();
        return c.isHQ() ? loss / 2 : loss;
    });
}

int32_t TacticalEval::selectDeptIdToRemove(int32_t companyId, int32_t deptType) {
    const Company* company = companyById(companyId);
    if (!company) return -1;
    const bool hasExec = company->getExecutive() != nullptr;
    return bestDept(*company, 0, [deptType, hasExec](const Dept& d) -> Score {
        if (d.mType == Company::ADMIN && hasExec) return -1;
        return deptType == Company::NO_DEPT || deptType == d.mType ? d.mUpkeep : 0;
    });
}

int32_t TacticalEval::selectSecCompToRemove(const Corporation& corp) {
    return bestCompany(corp, 0, [](const Company& c) -> Score {
        return c.getTotalHushMoney() + c.getNumDepts(Company::SECURITY);
    });
}

int32_t TacticalEval::selectSecDeptToRemove(int32_t companyId) {
    const Company* company = companyById(companyId);
    if (!company) return -1;
    return bestDept(*company, -1, [](const Dept& d) -> Score {
        if (d.mType != Company::SECURITY) return std::nullopt;
        return d.mHushMoney;
    });
}

// ---- Where a company moves --------------------------------------------------------------------------

int32_t TacticalEval::selectCompToMove(const Corporation& corp, util::VRKPoint& dest) {
    Best best(-1);
    forEachMove(corp, [&](const Company& c, int32_t dx, int32_t dy, int32_t gain) {
        if (best.offer(gain, c.getID())) {
            dest.x = c.getX() + dx;
            dest.y = c.getY() + dy;
        }
        return false;
    });
    return best.id();
}

bool TacticalEval::worthRepositioning(const Corporation& corp) {
    bool worth = false;
    forEachMove(corp, [&worth](const Company&, int32_t dx, int32_t dy, int32_t gain) {
        worth = (dx != 0 || dy != 0) && gain > 0;
        return worth;
    });
    return worth;
}

}  // namespace vrk::ge::ai
