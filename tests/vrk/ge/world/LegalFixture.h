#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CorporationFixture.h"
#include "platform/Collections.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/VRKPoint.h"

namespace worldtest {

// A corporation whose market share in percent the test sets.
class ShareCorp : public vrk::ge::Corporation {
public:
    int32_t getMarketSharePct() const override { return sharePct; }
    int32_t sharePct = 0;
};

// ALF (seat 0): a headquarters at (10, 10) with four legal departments and a product,
// run by its chief, and a branch with one legal department. BET (seat 1) has a
// headquarters at (14, 10) with a legal department; CAT (seat 2) has no company. The three
// corporations report the market shares the test gives them (0 %).
class LegalFixture : public CorporationGameFixture {
protected:
    using CC = vrk::ge::CompanyConstants;

    void SetUp() override {
        CorporationGameFixture::SetUp();
        alf = install(0, "ALF");
        bet = install(1, "BET");
        cat = install(2, "CAT");
        alf->setCash(20000);
        hq = place(*alf, 10, 10, {CC::ADMIN, CC::LEGAL, CC::LEGAL, CC::LEGAL, CC::LEGAL, CC::PRODUCT});
        branch = join(*alf, {CC::ADMIN, CC::LEGAL}, hq);
        rival = place(*bet, 14, 10, {CC::LEGAL});
        auto e = makeExec(1);
        hq->addExecutive(e.get());
        execs.push_back(e);
        boss = e.get();
        boss->setLevel(vrk::ge::Executive::MAX_LEVEL);  // the experience stays to be seen
    }
    void TearDown() override {
        execs.clear();
        CorporationGameFixture::TearDown();
    }

    ShareCorp* install(int32_t s, const std::string& ticker) {
        auto corp = std::make_shared<ShareCorp>();
        corp->init();
        state->setCorp(s, corp);
        seat(s, ticker);
        return corp.get();
    }

    std::shared_ptr<vrk::ge::Order> order(int32_t id, const vrk::ge::Company* target,
                                          std::initializer_list<std::pair<const char*, int32_t>> params = {}) const {
        auto o = std::make_shared<vrk::ge::Order>(id);
        o->mExecId = boss->getID();
        o->mTargetCompId = target->getID();
        for (const auto& [key, value] : params) o->mParams->addWithKey(platform::Value(key), value);
        return o;
    }
    static void withTiles(const std::shared_ptr<vrk::ge::Order>& o,
                          std::initializer_list<std::pair<int32_t, int32_t>> tiles) {
        auto list = std::make_shared<platform::Vector>();
        for (const auto& [x, y] : tiles) list->add(platform::Value(vrk::ge::util::VRKPoint::create(x, y)));
        o->mParams->addWithKey(platform::Value("tiles"), platform::Value(list));
    }
    static void withDepts(const std::shared_ptr<vrk::ge::Order>& o, const std::vector<int32_t>& ids) {
        auto arr = std::make_shared<platform::IntArray>(static_cast<int32_t>(ids.size()));
        std::copy(ids.begin(), ids.end(), arr->data().begin());
        o->mParams->addWithKey(platform::Value("depts"), platform::Value(arr));
    }
    static vrk::ge::Dept* legal(const vrk::ge::Company* c, int32_t n = 0) {
        for (int32_t i = 0; i < c->getNumDepts(); ++i)
            if (c->getDeptAt(i)->mType == CC::LEGAL && n-- == 0) return c->getDeptAt(i);
        return nullptr;
    }
    static std::shared_ptr<vrk::ge::HistoryObject> newest(const vrk::ge::Executive& e) {
        return e.getHistory()->getVector()->back();
    }
    // The tile is held by the owner, for the headquarters when it is ALF's.
    void own(int32_t x, int32_t y, int32_t owner, bool patented) {
        if (owner == 0)
            market->getTile(x, y)->setOwner(owner, hq->getX(), hq->getY());
        else
            market->getTile(x, y)->setOwner(owner, x, y);
        market->setPatent(x, y, patented);
    }

    ShareCorp* alf = nullptr;
    ShareCorp* bet = nullptr;
    ShareCorp* cat = nullptr;
    vrk::ge::Company* hq = nullptr;
    vrk::ge::Company* branch = nullptr;
    vrk::ge::Company* rival = nullptr;
    vrk::ge::Executive* boss = nullptr;
    std::vector<std::shared_ptr<vrk::ge::Executive>> execs;
};

}  // namespace worldtest
