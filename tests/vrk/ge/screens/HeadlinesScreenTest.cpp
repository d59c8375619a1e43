// The headlines screen: its list and first headline, the sounds of the chosen ones, the
// ranking by the scenario's measure, the round line, and CLOSE after an automatic opening.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "support/DialogRails.h"
#include "support/NameFit.h"
#include "support/QLZStateProbe.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/gui/VRKSound.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VStaticText.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/SoundID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/ExecutiveSummary.h"
#include "vrk/ge/screens/HeadlinesScreen.h"
#include "vrk/ge/util/StrMgr.h"

using namespace screenstest;
using vrk::ge::QLZPhases;
using vrk::ge::QLZState;
using vrk::ge::event::GameEvent;
using vrk::ge::screens::ExecutiveSummary;
using vrk::ge::screens::HeadlinesScreen;

namespace {

class Headlines : public SixSeatGameScreen {
protected:
    void SetUp() override {
        SixSeatGameScreen::SetUp();
        news = std::dynamic_pointer_cast<HeadlinesScreen>(h.widget("HEADLINES"));
        ASSERT_NE(news, nullptr);
        for (int32_t seat = 0; seat < 6; ++seat) {
            state().getCorp(seat)->setName("Corporation " + std::to_string(seat));
        }
    }
    // A headline from the seat's corporation, as the rules announce it.
    void announce(int32_t kind, int32_t seat) {
        auto hl = std::make_shared<Headline>(kind);
        hl->mSrcCorpIdx = seat;
        auto e = GameEvent::create(vrk::ge::QLZRules::HEADLINE, platform::Value(hl));
        game->processEventFromParent(*e);
        e->destroy();
    }
    void startRound(int32_t round) {
        openRound(round);
        h.frame();
    }
    bool shown(const std::shared_ptr<VComponent>& c) { return c->getAttribute(VComponent::VISIBLE); }
    std::string text(const std::string& id) {
        return std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(inTree(*news, id))->getText().value_or("");
    }
    std::string columnTitle() {
        return std::dynamic_pointer_cast<vrk::ge::gui::VStaticText>(inTree(*news, "CASH TITLE"))->getText().value_or("");
    }
    std::vector<int32_t> rankedSeats() {
        std::vector<int32_t> seats;
        for (auto* c : news->getRankedCorps()) seats.push_back(c->getIndex());
        return seats;
    }
    // The page's own CLOSE (other screens have a CLOSE too).
    void closeNews() {
        auto c = inTree(*news, "CLOSE");
        h.click(c->getX() + c->getWidth() / 2, c->getY() + c->getHeight() / 2);
        h.frame();
    }
    vrk::ge::gui::Audible* sound(int32_t id) { return Mgr::getSoundMgr()->getSound(id); }
    // The plain columns between the round line and the round plate's two markers, as drawn.
    // On the blue-grey plate the markers at its ends and the line are the orange pixels (red
    // well above blue): the first and last runs of orange columns are the markers.
    struct Margins {
        int32_t left, right;
    };
    Margins plateMargins() {
        vrk::ge::gui::VRKImage* plate = Mgr::getImageMgr()->getImage(vrk::ge::id::ImageID::HEADLINE_SLOT);
        const platform::Picture p = h.frameOf(HeadlinesScreen::ROUND_PLATE_X, HeadlinesScreen::ROUND_PLATE_Y,
                                              plate->getWidth(), plate->getHeight());
        std::vector<std::pair<int32_t, int32_t>> runs;  // [first, end) of each run of orange columns
        for (int32_t x = 0; x < p.getWidth(); ++x) {
            bool orange = false;
            for (int32_t y = 0; y < p.getHeight() && !orange; ++y) {
                const uint32_t c = p.getPixel(x, y);
                orange = static_cast<int32_t>((c >> 16) & 0xff) > static_cast<int32_t>(c & 0xff) + 32;
            }
            if (!orange) continue;
            if (!runs.empty() && runs.back().second == x)
                ++runs.back().second;
            else
                runs.push_back({x, x + 1});
        }
        if (runs.size() < 3) {
            ADD_FAILURE() << "the plate shows " << runs.size() << " runs of orange, not two markers and a line";
            return {-1, -1};
        }
        return {runs[1].first - runs[0].second, runs.back().first - runs[runs.size() - 2].second};
    }

    std::shared_ptr<HeadlinesScreen> news;
};

}  // namespace

// Opened with no headlines of the round: an empty list, no title or body, no sound; the
// ranking is there all the same.
TEST_F(Headlines, NoHeadlines) {
    show();
    VContainer::sendVisible(*news, nullptr, true);
    h.frame();
    EXPECT_TRUE(shown(news));
    EXPECT_EQ(inTree(*news, "HL0"), nullptr);
    EXPECT_EQ(text("HEADLINE TITLE"), "");
    EXPECT_EQ(news->getCurrentHeadline(), nullptr);
    EXPECT_EQ(news->getCurrentSound(), nullptr);
    EXPECT_EQ(rankedSeats().size(), 6u);
}

// From the second round the page opens by itself on the first headline, silent; choosing an
// entry shows it with its sound, another entry changes the sound.
TEST_F(Headlines, OpensOnTheFirstHeadlineAndPlaysTheChosenOnes) {
    show();
    announce(Headline::STOCK_UP, 2);
    announce(Headline::MAFIA_IN, 8);
    announce(Headline::SCANDAL, 3);
    startRound(2);
    ASSERT_TRUE(shown(news));
    EXPECT_TRUE(news->isAutomatic());
    const auto& list = *game->getHeadlines();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(news->getCurrentHeadline(), list[0]);
    EXPECT_EQ(text("HEADLINE TITLE"), list[0]->titleToString());
    EXPECT_EQ(news->getCurrentSound(), nullptr);
    for (size_t i : {size_t{2}, size_t{1}}) {
        ASSERT_TRUE(h.click("HL" + std::to_string(i)));
        EXPECT_EQ(news->getCurrentHeadline(), list[i]);
        EXPECT_EQ(news->getCurrentSound(),
                  sound(HeadlinesScreen::soundFor(list[i]->mEventId, state().getSkin(list[i]->mSrcCorpIdx))));
    }
}

// The sound of each kind of headline: the skin's sting for good news, the forces' own for
// their coming and going, the skin's bad sting for everything else.
TEST_F(Headlines, SoundOfEachKind) {
    using vrk::ge::id::IdIndex;
    using vrk::ge::id::SoundID;
    for (int32_t skin : {0, 5}) {
        for (int32_t kind : {Headline::EXEC_PROMOTED, Headline::STOCK_UP, Headline::NEW_CORP}) {
            EXPECT_EQ(HeadlinesScreen::soundFor(kind, skin), IdIndex::skinSound(skin, 4)) << kind;
        }
        for (int32_t kind : {Headline::EXEC_DEAD, Headline::STOCK_DOWN, Headline::SCANDAL}) {
            EXPECT_EQ(HeadlinesScreen::soundFor(kind, skin), IdIndex::skinSound(skin, 7)) << kind;
        }
    }
    EXPECT_EQ(HeadlinesScreen::soundFor(Headline::JUSTICE_IN, 0), SoundID::GLOBAL_JUSTICE);
    EXPECT_EQ(HeadlinesScreen::soundFor(Headline::MAFIA_OUT, 0), SoundID::GLOBAL_MAFIA_LEAVING);
    EXPECT_EQ(HeadlinesScreen::soundFor(Headline::PIRACY_OUT, 7), SoundID::GLOBAL_HACKERS_LEAVING);
}

// The ranking: a zombie's corporation left out, highest measure first, equal measures in
// seat order; the column title by the scenario, "WRONG!" outside 0..6 with seat order.
TEST_F(Headlines, RankingByTheScenariosMeasure) {
    const int32_t cash[] = {100, 300, 50, 300, 1000, 200};
    for (int32_t seat = 0; seat < 6; ++seat) state().getCorp(seat)->setCash(cash[seat]);
    Mgr::getPlayerMgr()->getPlayer(4)->mIsZombie = true;
    show();
    struct Case {
        int32_t scenario;
        std::string title;
        std::vector<int32_t> seats;
    };
    const auto entry = [](int32_t id) { return vrk::ge::util::StrMgr::get(id).value_or("?"); };
    for (const Case& c : {Case{QLZState::STRIKE_RICH, entry(vrk::ge::id::StringID::CR_CASH), {1, 3, 5, 0, 2}},
                          Case{9, "WRONG!", {0, 1, 2, 3, 5}}}) {
        SCOPED_TRACE(c.scenario);
        Mgr::getSessionMgr()->putParameter("scenario", c.scenario);
        VContainer::sendVisible(*news, nullptr, true);
        h.frame();
        EXPECT_EQ(columnTitle(), c.title);
        EXPECT_EQ(rankedSeats(), c.seats);
        VContainer::sendVisible(*news, nullptr, false);
    }
    EXPECT_EQ(HeadlinesScreen::columnTitle(QLZState::CAMPAIGN), vrk::ge::id::StringID::CR_MARKET);
    EXPECT_EQ(HeadlinesScreen::columnTitle(QLZState::DUEL), vrk::ge::id::StringID::CR_DEPTS);
    EXPECT_EQ(HeadlinesScreen::columnTitle(-1), -1);
}

// The round line: the round alone in a game without a turn limit.
TEST_F(Headlines, RoundLine) {
    using vrk::ge::id::StringID;
    const auto entry = [](int32_t id, std::string a, std::string b = "") {
        return b.empty() ? vrk::ge::util::StrMgr::get(id, a).value_or("?")
                         : vrk::ge::util::StrMgr::get(id, a, b).value_or("?");
    };
    EXPECT_EQ(HeadlinesScreen::roundLine(3, -1), entry(StringID::TURN_BLAH, "3"));
    EXPECT_EQ(HeadlinesScreen::roundLine(3, QLZState::INFINITE), entry(StringID::TURN_BLAH, "3"));
    EXPECT_EQ(HeadlinesScreen::roundLine(3, 0), entry(StringID::TURN_BLAH, "3")) << "a game that set no limit";
    EXPECT_EQ(HeadlinesScreen::roundLine(3, 40), entry(StringID::TURN_BLAH_OF_BLAH, "3", "40"));
}

// A two-digit round of the limit keeps the margin that a one-digit round leaves before the
// plate's right marker, and keeps at least as much before its left one.
TEST_F(Headlines, TwoDigitRoundsKeepTheMarginOfOneDigitRounds) {
    show();
    vrk::ge::QLZStateProbe::turnLimit(state()) = 20;
    const auto marginsIn = [&](int32_t round) {
        Mgr::getPhaseMgr()->setRound(round);
        VContainer::sendVisible(*news, nullptr, true);
        h.frame();
        h.snapshot("round_" + std::to_string(round));
        const Margins m = plateMargins();
        VContainer::sendVisible(*news, nullptr, false);
        return m;
    };
    const Margins oneDigit = marginsIn(2);
    EXPECT_GT(oneDigit.right, 0);
    for (int32_t round : {12, 20}) {
        const Margins twoDigits = marginsIn(round);
        EXPECT_EQ(twoDigits.right, oneDigit.right) << "round " << round;
        EXPECT_GE(twoDigits.left, oneDigit.right) << "round " << round;
    }
}

// CLOSE after the automatic opening shows the turn summary as last round's results on the
// corporate layer; the summary's HEADLINES opens the page again, whose CLOSE then only
// brings the board back.
TEST_F(Headlines, CloseLeadsToTheResults) {
    hire(0, 2, true);
    show();
    announce(Headline::NEW_CORP, 1);
    startRound(2);
    ASSERT_TRUE(shown(news));
    Mgr::getPhaseMgr()->setPhase(QLZPhases::ORDER_SUBMISSION);
    closeNews();
    auto summary = std::dynamic_pointer_cast<ExecutiveSummary>(h.widget("EXEC SUMMARY"));
    EXPECT_FALSE(shown(news));
    ASSERT_TRUE(shown(summary));
    EXPECT_TRUE(summary->isResultsMode());
    EXPECT_TRUE(summary->isLastTurn());
    EXPECT_EQ(game->getLayer(), vrk::ge::gui::GameScreenLink::LAYER_CORP);
    EXPECT_EQ(h.visibleScreen(), "GAME");

    ASSERT_TRUE(h.click("EXEC SUMMARY:HEADLINES"));
    h.frame();
    EXPECT_FALSE(shown(summary));
    ASSERT_TRUE(shown(news));
    EXPECT_FALSE(news->isAutomatic());
    closeNews();
    EXPECT_FALSE(shown(news));
    EXPECT_FALSE(shown(summary));
    EXPECT_EQ(h.visibleScreen(), "GAME");
}

// The page in the second round with three headlines, what its controls draw clear of the
// skin's frame.
TEST_F(Headlines, Picture) {
    show();
    announce(Headline::STOCK_UP, 0);
    announce(Headline::JUSTICE_IN, 8);
    announce(Headline::NEW_CORP, 3);
    startRound(2);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/headlines.png"));
    EXPECT_TRUE(test::clearOfTheFrame(*news));
}

// The ranking's names of the widest letters end short of the figures' column.
TEST_F(Headlines, WidestNamesStayInTheRanking) {
    show();
    startRound(2);
    const platform::Picture plain = h.frame();
    {
        auto lock = h.root()->lockTree();
        for (int32_t seat = 0; seat < 6; ++seat)
            state().getCorp(seat)->setName(
                test::widestName(vrk::ge::gui::MFD::font(vrk::ge::id::FontID::ARIAL_12), 32));
        news->addUpdateRegion();
    }
    h.snapshot("widest_names");
    EXPECT_TRUE(test::changesOnlyInside(plain, h.frame(), {{427, 380, 636 - 427, 397 + 5 * 14 + 5 - 380}}));
}
