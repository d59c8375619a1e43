/*
 * Checks that two corporations end up the same when a second run takes its chances from tables the
 * first run filled. corporation() builds a seat's small network with viruses, hush money and a
 * kidnapped executive, so that the rounds have something to draw for; playRound() runs one round
 * over the given ids, and world() saves the registry as bytes. The test plays six rounds, restores
 * the saved start, replays the tables and compares the bytes, then plays once more with empty
 * tables as a control.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CompanyFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Virus.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::Executive;
using vrk::ge::Mgr;
using vrk::ge::Node;
using vrk::ge::Virus;
using vrk::ge::util::HashVector;
using worldtest::Bytes;

namespace {

// A corporation's rounds run on the host (world A), which records every draw, and are
// replayed on a client (world B, the same saved world with dice of its own) from the
// host's tables.
class CompanyLockstepTest : public worldtest::CompanyFixture {
protected:
    // A corporation of the seat with its headquarters and one more company under it.
    std::vector<int32_t> corporation(int32_t seat, const std::string& ticker) {
        auto corp = std::make_shared<Corporation>();
        corp->init();
        corp->setIndex(seat);
        corp->setName(ticker + " Inc");
        corp->setTicker(ticker);
        corp->setCash(50000);
        Company* hq = place(*corp, nullptr, {Company::ADMIN, Company::SECURITY, Company::PRODUCT, Company::COMPUTER_CORE});
        hq->setHQ(true);
        // The branch hangs under the headquarters' node, so the headquarters has to be placed
        // first.
        Company* branch = place(*corp, hq->getNode(), {Company::LEGAL, Company::LEGAL, Company::ADMIN, Company::HR});
        hq->getDeptAt(1)->mHushMoney = 1400;  // blackmail becomes possible
        hq->addVirus(virus(Virus::REPLICATING, 60, 30), 2);
        branch->addVirus(virus(Virus::COMPLEX, 45, 45), 0);
        auto exec = std::make_shared<Executive>();
        exec->init();
        registry().addObject(exec.get());
        exec->setSalary(200);
        branch->addExecutive(exec.get());
        exec->setKidnapped(true);
        // A held count of 0 means that the first round only raises it to 1; draws for the release
        // begin with the second round.
        exec->setInactiveFor(0);
        return {corp->getID(), hq->getID(), branch->getID()};
    }

    // Adds a company to the corporation and ties it to a new network node in both directions.
    // Without a parent the node becomes the root of the corporation's network.
    static Company* place(Corporation& corp, Node* parent, std::initializer_list<int32_t> types) {
        auto* c = dynamic_cast<Company*>(registry().getObject(corp.addCompany()));
        c->setCorp(&corp);
        c->setOwner(corp.getIndex());
        auto node = Node::create();
        node->comp = c;
        c->setNode(node.get());
        if (parent) {
            parent->addChild(node.get(), nullptr);
        } else {
            corp.setNetwork(node.get());
        }
        for (int32_t t : types) EXPECT_TRUE(c->addDept(t));
        c->incrProductTiles();
        return c;
    }

    // Takes ids, not pointers, because reading a saved world puts new objects in the registry
    // under the old ids.
    static void playRound(const std::vector<int32_t>& corps, HashVector& results) {
        for (int32_t id : corps) {
            auto* corp = dynamic_cast<Corporation*>(registry().getObject(id));
            ASSERT_NE(corp, nullptr);
            corp->accruePts(corp->getNetwork());
            corp->corpOperations(results);
        }
    }

    static Bytes world() {
        return bytesOf([](auto& out) { registry().write(out); });
    }
};

TEST_F(CompanyLockstepTest, TheClientReplaysTheHostsRoundsToTheSameBytes) {
    const auto a = corporation(0, "ALP");
    const auto b = corporation(1, "BET");
    const std::vector<int32_t> corps{a[0], b[0]};
    const Bytes start = world();

    // One table for each round: the kidnapping key holds only the company's id, so a shared table
    // would hand a later round the draw of an earlier one.
    std::vector<HashVector> tables(6);
    {
        iotest::LogCapture quiet;
        for (HashVector& t : tables) playRound(corps, t);
    }
    const Bytes host = world();
    // The rounds drew for viruses, the kidnapping and the corporations' own chances.
    bool corpDraw = false, virusDraw = false, kidnapDraw = false;
    const std::string hqVirusKey = registry().getObjectAs<Company>(a[1])->virusDrawKey(":Vir2");
    for (const HashVector& t : tables) {
        corpDraw = corpDraw || t.containsKey(Value("corp0:0")) || t.containsKey(Value("corp1:0"));
        virusDraw = virusDraw || t.containsKey(Value(hqVirusKey));
        kidnapDraw = kidnapDraw || t.containsKey(Value("kidnap1" + std::to_string(a[2])));
    }
    EXPECT_TRUE(corpDraw);
    EXPECT_TRUE(virusDraw);
    EXPECT_TRUE(kidnapDraw);

    ASSERT_TRUE(readFrom(start, [](auto& in) { registry().read(in); }));
    Mgr::getGameMgr()->getDice()->setSeed(12345);
    {
        iotest::LogCapture quiet;
        for (HashVector& t : tables) {
            // A chance missing from the table would be drawn and added to it, so an unchanged size
            // shows that the recorded draws were enough.
            const int32_t recorded = t.size();
            playRound(corps, t);
            EXPECT_EQ(t.size(), recorded);  // nothing of its own was drawn
        }
    }
    EXPECT_EQ(world(), host);

    // Drawing for itself, the client would have gone elsewhere.
    ASSERT_TRUE(readFrom(start, [](auto& in) { registry().read(in); }));
    // Empty tables leave the rounds to the client's own dice. A different outcome here shows that
    // the equality above came from the tables.
    std::vector<HashVector> own(6);
    {
        iotest::LogCapture quiet;
        for (HashVector& t : own) playRound(corps, t);
    }
    EXPECT_NE(world(), host);
}

}  // namespace
