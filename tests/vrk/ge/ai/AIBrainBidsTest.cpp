/*
 * Checks the bidding decisions of computer seats and the conversion of a startup company into a
 * computer-run corporation. The bidding half goes from pure bounds on an amount, through the
 * choice of a bidder, to the input events a seat sends. The conversion half builds one startup and
 * follows it into the corporation, the board, the skins and the headlines. Draws made during a
 * startups' round are kept in a results table, which lets a second machine replay them. Tests that
 * need several worlds tear the fixture down and set it up again themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AIFixture.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

using vrk::ge::CompBid;
using vrk::ge::Company;
using vrk::ge::CompanyConstants;
using vrk::ge::QLZRules;
using vrk::ge::QLZState;
using vrk::ge::QLZStateProbe;
using vrk::ge::ai::AIBrain;

namespace {

class AIBrainBidsTest : public statetest::StateFixture, public aitest::AISeats {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        computerSeats({0, 1, 2});
        for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat) {
            join(corp(seat), {CompanyConstants::ADMIN, CompanyConstants::PRODUCT});
            corp(seat).setCash(20000);
        }
        // With every seat active and two ideas on sale there are fewer ideas than players, so the
        // bids start outside the case of an idea for everyone, where the amount is fixed.
        QLZStateProbe::activePlayers(state()) = QLZState::MAX_PLAYERS;
        QLZStateProbe::ideasForSale(state()) = 2;
    }
    // What the seat's corporation can spend becomes amount.
    static void canSpend(int32_t seat, int32_t amount) { corp(seat).setCash(amount - corp(seat).getMaxDebt()); }
};

TEST_F(AIBrainBidsTest, IdeaBidsAreBoundedByWhatCanBeSpentAndByAnIdeaForEveryone) {
    const struct {
        int32_t computed, spend;
        bool forEveryone;
        int32_t bid;
    } bounds[] = {{300, 150, false, 100}, {2000, 1250, false, 1200}, {700, 5000, false, 700},
                  {700, 5000, true, 100},  {-400, 5000, false, 100},  {2000, 1250, true, 100}};
    // A bid is held to what can be spent, in whole hundreds: 2000 computed with 1250 to spend
    // gives 1200, and 300 with 150 gives 100. A computed -400 is raised to 100, and when there is
    // an idea for everyone the result is 100 whatever was computed.
    for (const auto& b : bounds)
        EXPECT_EQ(AIBrain::boundIdeaBid(b.computed, b.spend, b.forEveryone), b.bid) << b.computed << " of " << b.spend;

    // Spending power is cash plus the debt limit, so canSpend() sets the cash to the amount less
    // that limit. Exactly 100 gives no bid; 101 is the first amount that does.
    canSpend(0, 100);
    EXPECT_EQ(AIBrain::ideaBidAmount(0), 0);
    canSpend(0, 101);
    EXPECT_GE(AIBrain::ideaBidAmount(0), 100);
    // No idea on sale: no bid, and no division by zero.
    QLZStateProbe::ideasForSale(state()) = 0;
    EXPECT_EQ(AIBrain::ideaBidAmount(1), 0);
    // An idea for every active player: every seat that can spend more bids exactly 100.
    QLZStateProbe::ideasForSale(state()) = QLZState::MAX_PLAYERS;
    // A history of 90000 over 3 wins, or 30000 each, must not raise the bid while there is an idea
    // for everyone.
    QLZStateProbe::winsSum(state()) = 90000;
    QLZStateProbe::numWins(state()) = 3;
    for (int32_t seat = 0; seat < 3; ++seat) EXPECT_EQ(AIBrain::ideaBidAmount(seat), 100) << seat;
}

TEST_F(AIBrainBidsTest, TheFirstHighestBidOfAMandatoryAuctionIsChosen) {
    const struct {
        bool mandatory;
        std::array<int32_t, CompBid::NUM_SEATS> bids;
        int32_t chosen;
    } cases[] = {{true, {0, 300, 300, 0, 0, 0}, 1},
                 {true, {0, 100, 300, 0, 500, 500}, 4},
                 {true, {0, 0, 0, 0, 0, 0}, -1},
                 {true, {-5, 0, 0, 0, 0, 0}, -1},
                 {false, {0, 300, 300, 0, 0, 0}, -1}};
    // Among equal highest bids the lowest index wins: 300 at 1 and 2 gives 1, and 500 at 4 and 5
    // gives 4. Bids of zero or less do not count, so such an auction gives -1, as does one that is
    // not mandatory.
    for (const auto& c : cases) {
        CompBid auction;
        auction.mMandatory = c.mandatory;
        auction.mBids = c.bids;
        EXPECT_EQ(AIBrain::chooseBidder(auction), c.chosen) << c.mandatory << " " << c.bids[1];
    }
}

TEST_F(AIBrainBidsTest, TheSeatsAnswersComeFromTheSeat) {
    auto auction = std::make_shared<CompBid>();
    auction->mMandatory = true;
    auction->mBids = {0, 0, 700, 0, 0, 0};
    QLZStateProbe::currentBid(state()) = auction;
    // An idea for every player fixes the idea bid at 100, so the expected event does not depend on
    // how an amount is computed.
    QLZStateProbe::ideasForSale(state()) = QLZState::MAX_PLAYERS;
    statetest::EventLog events;
    {
        iotest::LogCapture quiet;
        AIBrain::ideaBid(1);
        AIBrain::companyBid(2);
        AIBrain::ideaProceed(0);
        QLZStateProbe::currentBid(state()).reset();
        AIBrain::companyBid(2);  // no auction: logged, nothing sent
    }
    struct Sent {
        int32_t id, sender;
        std::optional<int32_t> value;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> sent;
    // Kept are the events marked as input, which is how a seat's answers are sent, just as a
    // player's would be.
    for (const auto& e : events.local())
        if (e.input) sent.push_back({e.id, e.sender, e.payloadInt});
    // Three events for four calls: the company bid without an auction added none. The company bid
    // carries 2, the slot holding the 700, which is also the sending seat here. Going ahead with
    // an idea carries no number.
    EXPECT_EQ(sent, (std::vector<Sent>{{QLZRules::SUBMIT_IDEA_BID, 1, 100},
                                       {QLZRules::SUBMIT_COMP_BID, 2, 2},
                                       {QLZRules::IDEA_PROCEED, 0, std::nullopt}}));
}

// A startup company becomes the first company of seat 2's new computer corporation.
class StartupConversionTest : public statetest::StateFixture, public aitest::AISeats {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        auto names = std::make_shared<vrk::ge::util::StrTbl>("Corp");
        // Each name ends in its own index, so a test can tell from a corporation's name which
        // entry was drawn.
        for (int32_t i = 0; i < 90; ++i) names->add("corp" + std::to_string(i));
        vrk::ge::util::StrMgr::addTable("Corp", names);
        computerSeats({2});
        mStartup = makeCompany({CompanyConstants::PRODUCT, CompanyConstants::RES_AND_DEV});
        state().changeToStartup(mStartup.get());
    }
    void TearDown() override {
        // The startup is released while the world it was made in still stands; the base class
        // takes that world down afterwards.
        mStartup.reset();
        StateFixture::TearDown();
    }
    // The startup on a tile of the board.
    void onTile(int32_t x, int32_t y) {
        // The board and the company each hold the position, so both are set. A failed assertion
        // leaves this helper only, not the test that called it.
        ASSERT_TRUE(state().getMarket()->addCompany(x, y, mStartup.get(), false));
        mStartup->setX(x);
        mStartup->setY(y);
    }
    std::string convert() {
        iotest::LogCapture log;
        // An empty table, so no draw is prescribed and the conversion makes its own.
        vrk::ge::util::HashVector results;
        AIBrain::convertFromStartup(2, *mStartup, results);
        return log.text();
    }

    std::shared_ptr<Company> mStartup;
};

TEST_F(StartupConversionTest, TheStartupBecomesTheHeadquartersOfANamedComputerCorporation) {
    onTile(10, 10);
    session().putParameter("ai_setting", 1);
    statetest::EventLog events;
    convert();

    EXPECT_EQ(ai(2).mUniversalName, "Player2");
    EXPECT_EQ(data(2).mPlanningStatus, AIBrain::SET_CONCERNS);
    const std::string name = corp(2).getName();
    ASSERT_GT(name.size(), 4u);
    // Skips the four letters of "corp" and reads the index. Seat 2 draws from the 15 entries 30 to
    // 44, both ends included, so the test accepts the range rather than one name.
    const int32_t entry = std::stoi(name.substr(4));
    EXPECT_GE(entry, 30);
    EXPECT_LE(entry, 44);
    // Each name in the table starts with "corp", so the ticker is the same whichever entry was
    // drawn.
    EXPECT_EQ(corp(2).getTicker(), "COR");
    EXPECT_EQ(corp(2).getStockPrice(), 5);
    EXPECT_EQ(corp(2).getCash(), 5000);

    // Ownership is recorded on both sides, and the sides must agree: company and corporation,
    // executive and chief executive id, network node and company, and the owner of the tile's
    // network.
    EXPECT_EQ(mStartup->getOwner(), 2);
    EXPECT_EQ(mStartup->getCorp(), &corp(2));
    EXPECT_TRUE(mStartup->isHQ());
    ASSERT_NE(mStartup->getExecutive(), nullptr);
    EXPECT_EQ(corp(2).getCeoId(), mStartup->getExecutive()->getID());
    ASSERT_NE(corp(2).getNetwork(), nullptr);
    EXPECT_EQ(corp(2).getNetwork()->comp, mStartup.get());
    EXPECT_EQ(mStartup->getNode(), corp(2).getNetwork());
    EXPECT_EQ(state().getMarket()->getTile(10, 10)->getNetworkOwner(), 2);

    const int32_t skin = corp(2).getSkin();
    ASSERT_GE(skin, 0);
    ASSERT_LT(skin, 6);
    // The skin is recorded as taken and also under the seat. Without the first a later corporation
    // could get the same one.
    EXPECT_TRUE(state().isSkinTaken(skin));
    EXPECT_EQ(state().getSkin(2), skin);

    int headlines = 0;
    for (const auto& e : events.local()) {
        // Other events may be sent along the way; of the headlines there must be exactly one, and
        // it must name the new chief executive and seat 2.
        if (e.id != QLZRules::HEADLINE) continue;
        const auto h = e.payload.as<vrk::ge::Headline>();
        ASSERT_TRUE(h);
        EXPECT_EQ(h->mEventId, vrk::ge::Headline::NEW_CORP);
        EXPECT_EQ(h->mExecId, corp(2).getCeoId());
        EXPECT_EQ(h->mSrcCorpIdx, 2);
        ++headlines;
    }
    EXPECT_EQ(headlines, 1);
}

TEST_F(StartupConversionTest, TheStartupsRoundConvertsAStartupThatOpensAnAdministration) {
    // A campaign with a seat left empty; the round's draws pick the startup and an
    // administration for it.
    QLZStateProbe::campaign(state()) = true;
    QLZStateProbe::activePlayers(state()) = 5;
    players().getPlayer(4)->mIsZombie = true;
    onTile(10, 10);
    mStartup->addCash(100000);
    vrk::ge::util::HashVector results;
    // These two entries prescribe the draws of the round, so the outcome does not hang on the
    // dice.
    results.addWithKey(platform::Value("opS0"), 1);
    results.addWithKey(platform::Value("opS1"), 20);
    {
        iotest::LogCapture quiet;
        state().operateStartups(results);
    }
    // The conversion fills the empty seat: it stops being a zombie and becomes a computer seat
    // that this machine drives.
    EXPECT_FALSE(players().getPlayer(4)->mIsZombie);
    ASSERT_TRUE(players().IControlAI(4));
    EXPECT_EQ(mStartup->getCorp(), &corp(4));
    EXPECT_TRUE(mStartup->isHQ());
    EXPECT_EQ(ai(4).mUniversalName, "Player4");
    const std::vector<Company*> startups = state().getStartups();
    // A converted company must leave the list of startups, or a later round would operate it
    // again.
    EXPECT_EQ(std::find(startups.begin(), startups.end(), mStartup.get()), startups.end());
}

TEST_F(StartupConversionTest, AClientReplayingTheHostsResultsMakesTheSameCorporation) {
    // The defaulted comparison covers each field, so host and client must agree on the executive's
    // id and photo as well as on the names.
    struct Made {
        std::string name, ceo;
        int32_t culture, skin, ceoType, ceoPhoto, ceoId;
        bool operator==(const Made&) const = default;
    };
    // The startups' round of a campaign with seat 4 empty, on dice of the given seed.
    auto convertOn = [&](int64_t seed, vrk::ge::util::HashVector& results) {
        QLZStateProbe::campaign(state()) = true;
        QLZStateProbe::activePlayers(state()) = 5;
        players().getPlayer(4)->mIsZombie = true;
        onTile(10, 10);
        mStartup->addCash(100000);
        vrk::ge::Mgr::getGameMgr()->getDice()->setSeed(seed);
        {
            iotest::LogCapture quiet;
            state().operateStartups(results);
        }
        const vrk::ge::Executive* ceo = mStartup->getExecutive();
        // Without an executive the result is an empty Made. The check on host.name below keeps two
        // failed runs from passing as equal.
        return ceo ? Made{corp(4).getName(), ceo->getName(), corp(4).getCultureId(), corp(4).getSkin(),
                          ceo->getType(), ceo->getPhotoIdx(), ceo->getID()}
                   : Made{};
    };
    vrk::ge::util::HashVector results;
    results.addWithKey(platform::Value("opS0"), 1);
    results.addWithKey(platform::Value("opS1"), 20);
    const Made host = convertOn(1, results);
    ASSERT_FALSE(host.name.empty());
    // The test never put this key in, so the host's run must have recorded its conversion draws
    // there.
    ASSERT_TRUE(results.containsKey(platform::Value("cvt0")));

    // A fresh world whose own dice would draw otherwise, and whose machine has handed out
    // ids of its own that the host did not.
    TearDown();
    SetUp();
    for (int i = 0; i < 3; ++i) vrk::ge::Mgr::getGameObjMgr()->newID();
    // Seed 2 instead of 1 and three ids already used up must make no difference: what the host
    // recorded decides, the executive's id included.
    EXPECT_EQ(convertOn(2, results), host);
}

TEST_F(StartupConversionTest, CashFollowsTheComputerSettingClampedToItsTable) {
    const struct {
        int32_t setting, cash;
    } cases[] = {{0, 2500}, {1, 5000}, {2, 10000}, {3, 10000}, {-1, 2500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // Each row needs an unconverted startup and an untouched seat 2. Ending the current world
        // before building the next keeps the calls paired, since the framework adds one SetUp
        // before the test and one TearDown after it.
        TearDown();
        SetUp();
        session().putParameter("ai_setting", c.setting);
        convert();
        // Settings outside the table use its nearest end: 3 pays the 10000 of setting 2, and -1
        // the 2500 of setting 0.
        EXPECT_EQ(corp(2).getCash(), c.cash);
    }
}

TEST_F(StartupConversionTest, WithEverySkinTakenAndNoTileTheConversionStillEnds) {
    // All six skins are taken and onTile() is not called. A search that kept drawing until it
    // found a free skin would never return here.
    for (int32_t s = 0; s < 6; ++s) state().setSkinTaken(s, "someone");
    const int32_t before = corp(2).getSkin();
    const std::string log = convert();
    EXPECT_NE(log.find("every skin is taken"), std::string::npos) << log;
    EXPECT_NE(log.find("stands on no tile"), std::string::npos) << log;
    // With no skin to give, the seat keeps the one it had. The rest of the conversion is still
    // carried out: headquarters and network are in place.
    EXPECT_EQ(corp(2).getSkin(), before);
    EXPECT_TRUE(mStartup->isHQ());
    EXPECT_EQ(corp(2).getNetwork()->comp, mStartup.get());
}

}  // namespace
