/*
 * Takes the mafia, the justice department and the pirates through single rounds and checks when
 * each arrives, whom it hits and when it leaves. corporations() sets up the seats, then run()
 * passes a record of rolls to processCalamities(). A roll already in the record is used, and a
 * missing one is drawn and stored there, so a test can either dictate a roll or look for its key
 * to learn whether a die was thrown. The calamity state lasts between calls, so repeated runs act
 * as successive rounds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "StateFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/TraitConstants.h"

using platform::Value;
using statetest::Bytes;
using vrk::ge::Calamities;
using vrk::ge::Company;
using vrk::ge::CompanyConstants;
using vrk::ge::Lawsuit;
using vrk::ge::util::HashVector;

namespace {

class CalamitiesTest : public statetest::StateFixture {
protected:
    // A headquarters for each of the first n seats, with a security department holding the
    // hush money, a computer core with the hacking points, and two product departments.
    void corporations(int32_t n, int32_t hushEach = 0, int32_t hackingEach = 0) {
        seatPlayers(n);
        for (int32_t seat = 0; seat < n; ++seat) {
            // The order matters: tests reach the hush money through department index 1, the
            // security department.
            Company* hq = join(corp(seat), {CompanyConstants::PRODUCT, CompanyConstants::SECURITY,
                                            CompanyConstants::COMPUTER_CORE, CompanyConstants::PRODUCT});
            hq->getDeptAt(1)->mHushMoney = hushEach;
            hq->setHackingPts(hackingEach);
            hqs.push_back(hq);
        }
    }
    // The step with the given rolls already recorded ("calam" + k).
    std::shared_ptr<HashVector> run(int32_t active, std::initializer_list<int32_t> rolls = {}) {
        auto results = std::make_shared<HashVector>();
        int32_t k = 0;
        // Keys are numbered by position, so {26} becomes "calam0", the first die of the round.
        for (int32_t r : rolls) results->addWithKey(Value("calam" + std::to_string(k++)), r);
        calamities().processCalamities(active, *results);
        return results;
    }
    // A roll supplied by the test is found too, so the answer means a draw only for keys that were
    // not filled in beforehand.
    static bool drew(const HashVector& results, const std::string& key) { return results.containsKey(Value(key)); }
    static std::shared_ptr<Lawsuit> suitInTrial(int32_t target) {
        auto s = std::make_shared<Lawsuit>();
        s->mTargetCompany = target;
        // The suit is marked as in progress, and the justice department tests count on such suits
        // to reach their threshold.
        s->mInProgress = true;
        return s;
    }

    std::vector<Company*> hqs;
};

TEST_F(CalamitiesTest, TheMafiaComesAboveTwoThousandHushMoneyPerPlayer) {
    corporations(3, 2000);  // 6000 in all: not above 3 x 2000
    auto results = run(3);
    EXPECT_FALSE(drew(*results, "calam0"));
    EXPECT_FALSE(calamities().mMafia);

    hqs[0]->getDeptAt(1)->mHushMoney = 2001;  // 6001
    run(3, {26});
    EXPECT_FALSE(calamities().mMafia);  // a roll above the chance of 25
    // The failed roll left the mafia away, so the same hush money gives it another chance in the
    // next round.
    results = run(3, {25});
    EXPECT_TRUE(calamities().mMafia);  // a roll equal to the chance
    // A target is chosen in the very round in which the mafia arrives.
    EXPECT_TRUE(drew(*results, "mafTarget"));
}

TEST_F(CalamitiesTest, ConnectedExecutivesRaiseTheMafiasChance) {
    // 3 x 2500 = 7500 is above the limit of 6000, so the die is thrown. With one connected
    // executive the chance is 35, against 25 in the test before.
    corporations(3, 2500);
    hqs[1]->addExecutive(makeExec(2, {vrk::ge::TraitConstants::CONNECTED}).get());
    run(3, {36});
    EXPECT_FALSE(calamities().mMafia);
    run(3, {35});
    EXPECT_TRUE(calamities().mMafia);
}

TEST_F(CalamitiesTest, TheMafiaLeavesAfterFourCleanRounds) {
    corporations(3);
    calamities().mMafia = true;
    // Without hush money these rounds are clean, but three of them are not enough.
    for (int32_t round = 1; round <= 3; ++round) run(3);
    EXPECT_TRUE(calamities().mMafia);
    hqs[2]->getDeptAt(1)->mHushMoney = 10;  // hush money again: the count restarts
    run(3);
    EXPECT_EQ(calamities().mTurnsClean, 0);
    // Clean again from here: the count starts at 0, so three more rounds still leave the mafia in
    // place and the fourth ends it.
    hqs[2]->getDeptAt(1)->mHushMoney = 0;
    for (int32_t round = 1; round <= 3; ++round) run(3);
    EXPECT_TRUE(calamities().mMafia);
    run(3);
    EXPECT_FALSE(calamities().mMafia);
}

TEST_F(CalamitiesTest, AMafiaTargetWithoutPositiveCashFlowIsNotCharged) {
    corporations(3, 100);
    calamities().mMafia = true;
    for (Company* c : hqs) c->setCashFlow();
    // The test rests on this: with a positive cash flow the target could be charged.
    ASSERT_LE(hqs[0]->getCashFlow(), 0);
    corp(0).setCash(5000);
    auto results = run(3);
    EXPECT_TRUE(drew(*results, "mafTarget"));
    // The target is drawn and may be any seat, so all three are checked for unchanged cash.
    for (int32_t seat = 0; seat < 3; ++seat) EXPECT_EQ(corp(seat).getCash(), seat == 0 ? 5000 : 0);
}

TEST_F(CalamitiesTest, TheJusticeDepartmentComesWithAsManySuitsAsPlayers) {
    corporations(2);
    corp(0).addLawsuit(suitInTrial(hqs[1]->getID()));
    auto results = run(2);
    EXPECT_FALSE(drew(*results, "calam0"));  // one suit for two players
    corp(1).addLawsuit(suitInTrial(hqs[0]->getID()));
    // Two suits for two players reach the threshold. The chance is 50, so 51 just misses and 50
    // succeeds.
    run(2, {51});
    EXPECT_FALSE(calamities().mJusticeDept);
    run(2, {50});
    EXPECT_TRUE(calamities().mJusticeDept);
}

TEST_F(CalamitiesTest, OnlyFiveThousandCounterSuitPointsInOneRoundEndTheJusticeDepartment) {
    corporations(2);
    calamities().mJusticeDept = true;
    calamities().addCounterSuitPts(4999);
    run(2);
    // The two rounds add up to 9998, well above 5000, but points do not carry over, so the
    // department stays.
    calamities().addCounterSuitPts(4999);
    run(2);
    EXPECT_TRUE(calamities().mJusticeDept);
    EXPECT_EQ(calamities().mJDCountersuitPts, 0);
    calamities().addCounterSuitPts(5000);
    run(2);
    EXPECT_FALSE(calamities().mJusticeDept);
}

TEST_F(CalamitiesTest, TheJusticeDepartmentSuesACompanyOfTheSeatWithTheCase) {
    corporations(3);
    calamities().mJusticeDept = true;
    // The other seats have no case points, so whatever is rolled picks seat 1, which owns a single
    // company.
    calamities().mJDLegalPts[1] = 1200;
    auto results = run(3);
    ASSERT_EQ(calamities().mJDActiveSuits.size(), 1u);
    const Lawsuit& suit = *calamities().mJDActiveSuits[0];
    EXPECT_EQ(suit.mTargetCompany, hqs[1]->getID());
    // The case points move into the suit as its research and are then taken from the seat, so the
    // same points cannot pay for a second suit.
    EXPECT_EQ(suit.mResearchPts, 1200);
    EXPECT_TRUE(suit.mInProgress);
    EXPECT_EQ(calamities().mJDLegalPts[1], 0);
    const int32_t roll = results->getIntWithKey(Value("jdTarget"));  // seat 1 holds every point
    EXPECT_TRUE(roll >= 1 && roll <= 1200) << roll;
    // The question is put by seat, although the suit stores the id of a company.
    EXPECT_TRUE(calamities().isSuing(1));
    EXPECT_FALSE(calamities().isSuing(0));
    calamities().removeSuitsAgainst(1);
    EXPECT_TRUE(calamities().mJDActiveSuits.empty());
}

TEST_F(CalamitiesTest, AJusticeTargetWithoutCompaniesFilesNoSuit) {
    corporations(2);
    // This has to follow corporations(), which seats only as many players as it gives companies.
    seatPlayers(3);  // seat 2 plays without a company
    calamities().mJusticeDept = true;
    // Seat 2 holds all the case points, so it is certain to be the target.
    calamities().mJDLegalPts[2] = 1500;
    iotest::LogCapture log;
    auto results = run(3);
    EXPECT_TRUE(calamities().mJDActiveSuits.empty());
    EXPECT_FALSE(drew(*results, "calam0"));  // no die of no sides
    EXPECT_EQ(log.count("Exception"), 0);
    EXPECT_EQ(log.count("has no company to sue"), 1);
}

TEST_F(CalamitiesTest, PiratesComeAboveTwoHundredFiftyHackingPointsPerPlayer) {
    corporations(4);
    calamities().mCPsSpent = 1000;
    // 4 x 250 = 1000 is the limit itself, and the points have to exceed it before a die is thrown.
    auto results = run(4);
    EXPECT_FALSE(drew(*results, "calam0"));
    EXPECT_EQ(calamities().mCPsSpent, 0);  // cleared every round
    calamities().mCPsSpent = 1001;
    EXPECT_TRUE(drew(*run(4), "calam0"));

    calamities().mCPsSpent = 1251;  // chance (1251 - 251) / 100 + 1 = 11
    run(4, {12});
    EXPECT_FALSE(calamities().mPiracy);
    // Set again because the round before cleared the points.
    calamities().mCPsSpent = 1251;
    run(4, {11});
    EXPECT_TRUE(calamities().mPiracy);
}

TEST_F(CalamitiesTest, PiratesDestroyAProductOfTheSeatThatHacksMost) {
    corporations(3, 0, 0);
    // The other seats have no hacking points, so seat 2 carries all the weight and the drawn
    // target is certain.
    hqs[2]->setHackingPts(500);
    calamities().mPiracy = true;
    const int32_t before = hqs[2]->getNumDepts(CompanyConstants::PRODUCT);
    auto results = run(3);
    EXPECT_TRUE(drew(*results, "pirTarget"));
    EXPECT_EQ(hqs[2]->getNumDepts(CompanyConstants::PRODUCT), before - 1);
    EXPECT_TRUE(calamities().mPiracy);  // computer cores remain
}

TEST_F(CalamitiesTest, RecordedTargetsAreTakenWithoutDrawing) {
    corporations(3, 100, 100);
    calamities().mMafia = true;
    calamities().mPiracy = true;
    // Rolls over the weights (100 a seat): 150 picks seat 1, 50 seat 0.
    auto results = std::make_shared<HashVector>();
    results->addWithKey(Value("mafTarget"), 150);
    results->addWithKey(Value("pirTarget"), 50);
    const int32_t products = hqs[0]->getNumDepts(CompanyConstants::PRODUCT);
    vrk::ge::Mgr::getGameMgr()->getDice()->setSeed(1);
    // A second die with the same seed shows which number the game's dice would give first. If the
    // step had drawn anything, the comparison at the end would meet a later number.
    const int32_t next = vrk::ge::util::Dice(1).roll(1, 1000);
    calamities().processCalamities(3, *results);
    // The weights run seat by seat, 1 to 100 being seat 0, so the roll of 50 costs that seat a
    // product.
    EXPECT_EQ(hqs[0]->getNumDepts(CompanyConstants::PRODUCT), products - 1);
    EXPECT_EQ(vrk::ge::Mgr::getGameMgr()->getDice()->roll(1, 1000), next);  // the dice were not touched
}

TEST_F(CalamitiesTest, AClientWarnsOfAMissingTargetAndRefusesARollOutsideTheWeights) {
    corporations(3, 0, 100);
    networked(false);
    calamities().mPiracy = true;
    {
        iotest::LogCapture log;
        // The client reports the missing roll but still draws one, so the round can go on.
        auto results = run(3);
        EXPECT_EQ(log.count("lack \"pirTarget\""), 1);
        EXPECT_TRUE(drew(*results, "pirTarget"));
    }
    auto results = std::make_shared<HashVector>();
    results->addWithKey(Value("pirTarget"), 301);  // the weights add up to 300
    // Counted after the first round, which may already have cost a product. The sum covers all
    // seats because the refused roll must not hit any of them.
    const int32_t left = hqs[0]->getNumDepts(CompanyConstants::PRODUCT) + hqs[1]->getNumDepts(CompanyConstants::PRODUCT) +
                         hqs[2]->getNumDepts(CompanyConstants::PRODUCT);
    iotest::LogCapture log;
    calamities().processCalamities(3, *results);
    EXPECT_GE(log.count("is no roll of 1 to 300"), 1);
    EXPECT_EQ(hqs[0]->getNumDepts(CompanyConstants::PRODUCT) + hqs[1]->getNumDepts(CompanyConstants::PRODUCT) +
                  hqs[2]->getNumDepts(CompanyConstants::PRODUCT),
              left);
}

TEST_F(CalamitiesTest, TheRecordRoundTripsAndRefusesAWrongShape) {
    Calamities c;
    c.init();
    c.mMafia = true;
    c.mCPsSpent = 77;
    // Index 5 is the last of six seats, so a record that lost the end of the array would show up.
    c.mJDLegalPts[5] = 600;
    c.mJDActiveSuits.push_back(suitInTrial(12));
    c.mJDCountersuitPts = 9;
    const Bytes bytes = bytesOf([&](auto& out) { c.write(out); });
    Calamities back;
    ASSERT_TRUE(readFrom(bytes, [&](auto& in) { back.read(in); }));
    // Writing the copy again and comparing bytes covers all that the record stores without naming
    // the fields.
    EXPECT_EQ(bytesOf([&](auto& out) { back.write(out); }), bytes);
    EXPECT_EQ(back.mJDActiveSuits.size(), 1u);

    // The case points as five ints.
    Bytes bad = bytesOf([&](auto& out) {
        for (int i = 0; i < 3; ++i) out.writeBoolean(false);
        for (int i = 0; i < 3; ++i) out.writeInt(0);
        // An array of five has no entry for seat 5, so the reader has to reject the record rather
        // than accept a shorter one.
        serial().writeToStream(out, Value(std::make_shared<platform::IntArray>(5)));
        serial().writeToStream(out, Value(std::make_shared<platform::Vector>()));
        out.writeInt(0);
    });
    Calamities refused;
    iotest::LogCapture quiet;
    // The refusal comes back as false from readFrom(), and the capture keeps its log lines out of
    // the test output.
    EXPECT_FALSE(readFrom(bad, [&](auto& in) { refused.read(in); }));
}

}  // namespace
