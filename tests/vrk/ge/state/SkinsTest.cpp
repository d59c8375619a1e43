/*
 * Checks the skin bookkeeping of the game state: which skin an index uses, which skins are claimed
 * and under what name, and which one this machine prefers. These are separate records, so the
 * tests set one and then read back the others that should follow or stay put. Skin set-up joins
 * them by carrying the local preference into seat 0 and its corporation when the game is not
 * single-player.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "StateFixture.h"

using platform::Value;
using vrk::ge::QLZState;
using vrk::ge::QLZStateProbe;

namespace {

class SkinsTest : public statetest::StateFixture {
protected:
    // Reads the eight flags at once, so a comparison also catches a change to a slot the step did
    // not mean to touch.
    static std::array<bool, 8> taken() {
        std::array<bool, 8> out{};
        for (int32_t s = 0; s < 8; ++s) out[static_cast<size_t>(s)] = state().isSkinTaken(s);
        return out;
    }
};

TEST_F(SkinsTest, SeatsAndTheStartupsTakeSkinsZeroToSeven) {
    QLZState& s = state();
    struct Case {
        int32_t index;
        int32_t skin;
        bool taken;
    };
    for (const Case c : {Case{2, 3, true}, Case{0, 7, true}, Case{6, 5, true}, Case{7, 1, false}, Case{-1, 1, false},
                         Case{0, 8, false}, Case{1, -1, false}}) {
        iotest::LogCapture quiet;
        // Puts the corporations back to skin = seat; otherwise seat 2 would still wear 3 from the
        // first case and fail the last check of the second.
        for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat) corp(seat).setSkin(seat);
        std::array<int32_t, QLZState::NUM_SKINS> expected{};
        for (int32_t i = 0; i < QLZState::NUM_SKINS; ++i) expected[static_cast<size_t>(i)] = s.getSkin(i);
        // A refused call leaves this snapshot as it was, so {0, 8} must change no entry, not
        // merely report false.
        if (c.taken) expected[static_cast<size_t>(c.index)] = c.skin;
        EXPECT_EQ(s.setSkin(c.index, c.skin), c.taken) << c.index << "/" << c.skin;
        for (int32_t i = 0; i < QLZState::NUM_SKINS; ++i) EXPECT_EQ(s.getSkin(i), expected[static_cast<size_t>(i)]);
        for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat)
            EXPECT_EQ(corp(seat).getSkin(), c.taken && seat == c.index ? c.skin : seat) << c.index << "/" << c.skin;
    }
    // Left by the case {6, 5}: the reset between cases goes through corporations, and the later
    // cases are refused.
    EXPECT_EQ(s.getSkin(6), 5);  // the startups' entry, no corporation's
    EXPECT_EQ(s.getSkin(9), 9);  // a calamity uses its own index

    iotest::LogCapture log;
    s.setMySkin(8);
    s.setMySkin(-1);
    EXPECT_EQ(s.getMySkin(), 0);
    EXPECT_EQ(log.count("setMySkin(): skin "), 2);
    s.setMySkin(7);
    EXPECT_EQ(s.getMySkin(), 7);
}

TEST_F(SkinsTest, TheTableOfTakenSkins) {
    QLZState& s = state();
    // Fresh, every skin of a player is free; skins 6 and 7 and others are never to be had.
    EXPECT_EQ(taken(), (std::array<bool, 8>{false, false, false, false, false, false, true, true}));
    EXPECT_TRUE(s.isSkinTaken(-1));
    EXPECT_EQ(s.getSkinsTaken()[0], "");

    // One name may hold several slots; 2 and 4 share it here so that freeing by name has a choice
    // to make.
    s.setSkinTaken(2, "10.0.0.1:2346");
    s.setSkinTaken(4, "10.0.0.1:2346");
    s.setSkinTaken(1);  // this machine's name
    EXPECT_EQ(s.getSkinsTaken()[1], session().getMyUniversalName());
    {
        iotest::LogCapture log;
        s.setSkinTaken(6, "x");
        s.setSkinTaken(-1, "x");
        EXPECT_EQ(log.count("is not a player's; refused"), 2);
    }
    // A slot an old record left without a text is free.
    QLZStateProbe::skinsTaken(s)[5] = std::nullopt;
    EXPECT_EQ(taken(), (std::array<bool, 8>{false, true, true, false, true, false, true, true}));

    {
        iotest::LogCapture log;
        s.freeSkin("10.0.0.1:2346");  // the higher of its two slots
        EXPECT_EQ(log.count("freeSkin(): removed 10.0.0.1:2346 and returned skin 4 to pool"), 1);
    }
    // An unknown name and a missing one free nothing: slot 2 stays claimed, although its holder
    // has just lost slot 4.
    s.freeSkin("10.0.0.9:2346");
    s.freeSkin(std::nullopt);
    EXPECT_EQ(taken(), (std::array<bool, 8>{false, true, true, false, false, false, true, true}));

    {
        iotest::LogCapture log;
        s.dumpSkins();
        // Free slots are listed too: six lines, while just 1 and 2 are claimed.
        EXPECT_EQ(log.count("dumpSkins()  mSkinsTaken["), 6);
        EXPECT_EQ(log.count("mSkinsTaken[2] = 10.0.0.1:2346"), 1);
    }
    s.freeAllSkins();
    EXPECT_EQ(taken(), (std::array<bool, 8>{false, false, false, false, false, false, true, true}));
}

TEST_F(SkinsTest, TheLocalSeatTakesTheLocalSkinInANetworkedGame) {
    QLZState& s = state();
    iotest::LogCapture quiet;
    s.setMySkin(3);
    QLZStateProbe::singlePlayer(s) = true;
    s.skinSetup();
    EXPECT_EQ(s.getSkin(0), 0);
    EXPECT_EQ(corp(0).getSkin(), 0);
    // The second set-up must overwrite the 0 of the first with the preferred 3.
    QLZStateProbe::singlePlayer(s) = false;
    s.skinSetup();
    EXPECT_EQ(s.getSkin(0), 3);
    EXPECT_EQ(corp(0).getSkin(), 3);
}

TEST_F(SkinsTest, TheConnectionPreferencesAreTheSessionsSkinList) {
    session().putParameter("skin_pref0", 4);
    platform::Vector prefs;
    // An entry already present must survive at index 0, so preference i lands at i + 1 and the
    // size is 1 + 6 = 7.
    prefs.add(Value("rules' own"));
    state().getConnectionPrefs(prefs);
    ASSERT_EQ(prefs.size(), 7);
    const auto expected = session().getSkinPreferences();
    EXPECT_EQ(prefs.get(1).asInt(), 4);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(prefs.get(i + 1).asInt(), expected[static_cast<size_t>(i)]);
}

}  // namespace
