#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "CompanyFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/Proposal.h"

namespace worldtest {

// The registry's managers with the game's dice seeded and six seats in play, and
// corporations, companies, network trees, executives and deals made the way the game makes
// them.
class CorporationFixture : public CompanyFixture {
protected:
    void SetUp() override {
        CompanyFixture::SetUp();
        vrk::ge::Executive::initPhotos();
        seatPlayers(6);
    }
    void TearDown() override {
        vrk::ge::Corporation::setNewProposalHook(nullptr);
        vrk::ge::Executive::initPhotos();
        CompanyFixture::TearDown();
    }

    // n seats in play (this machine's is 0), their players inline in the manager's record.
    static void seatPlayers(int32_t n) {
        const Bytes record = bytesOf([&](auto& out) {
            out.writeInt(-1);
            out.writeBoolean(false);
            out.writeShort(111);  // an array of six players
            out.writeShort(6);
            for (int32_t i = 0; i < 6; ++i) {
                vrk::ge::Player p;
                p.mIndex = i;
                p.write(out);
            }
            out.writeInt(n);
            out.writeInt(0);
            out.writeBoolean(true);
        });
        ASSERT_TRUE(readFrom(record, [](auto& in) { vrk::ge::Mgr::getPlayerMgr()->read(in); }));
    }
    static void leave(int32_t seat) { vrk::ge::Mgr::getPlayerMgr()->getPlayer(seat)->mIsZombie = true; }

    // A registered corporation of the seat.
    std::shared_ptr<vrk::ge::Corporation> makeCorp(int32_t seat = 0, const std::string& ticker = "ABC") {
        auto corp = std::make_shared<vrk::ge::Corporation>();
        corp->init();
        corp->setIndex(seat);
        corp->setTicker(ticker);
        corp->setStockPrice(20);
        return corp;
    }

    // A company of the corporation with departments of the given types, its node made; with
    // a parent it hangs under the parent's node (no route laid), without one it becomes the
    // headquarters and the network root.
    vrk::ge::Company* join(vrk::ge::Corporation& corp, std::initializer_list<int32_t> types,
                           vrk::ge::Company* parent = nullptr) {
        auto c = makeCompany(types);
        c->setOwner(corp.getIndex());
        corp.gainOwnershipOf(c.get());
        auto node = vrk::ge::Node::create();
        node->comp = c.get();
        c->setNode(node.get());
        if (parent) {
            EXPECT_TRUE(parent->getNode()->addChild(node.get(), nullptr));
        } else {
            c->setHQ(true);
            corp.setNetwork(node.get());
        }
        return c.get();
    }

    // A registered executive of the level, with the traits.
    static std::shared_ptr<vrk::ge::Executive> makeExec(int32_t level, std::initializer_list<int32_t> traits = {}) {
        auto e = std::make_shared<vrk::ge::Executive>();
        e->init();
        vrk::ge::Mgr::getGameObjMgr()->addObject(e.get());
        e->setLevel(level);
        for (int32_t t : traits) e->addTrait(t);
        return e;
    }

    // A registered deal between two seats.
    static vrk::ge::DiplomacyObject* makeDeal(int8_t a, int8_t b) {
        auto d = std::make_shared<vrk::ge::DiplomacyObject>();
        d->init();
        auto from = std::make_shared<vrk::ge::Proposal>();
        from->mSrcPlayerIdx = a;
        from->mDestPlayerIdx = b;
        auto to = std::make_shared<vrk::ge::Proposal>();
        to->mSrcPlayerIdx = b;
        to->mDestPlayerIdx = a;
        d->mProposal = {from, to};
        return d.get();
    }
};

}  // namespace worldtest
