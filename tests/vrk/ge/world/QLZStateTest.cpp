/*
 * Checks which deals count as legal for the players still in the game, and how skins are looked up
 * by index. Legality depends on the player manager, so a record with the wanted seats is loaded
 * into it first.
 */
#include <gtest/gtest.h>

#include <memory>

#include "RegistryFixture.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZState.h"

using vrk::ge::DiplomacyObject;
using vrk::ge::Mgr;
using vrk::ge::Proposal;
using vrk::ge::QLZState;
using worldtest::Bytes;

namespace {

class QLZStateTest : public worldtest::RegistryFixture {};

std::shared_ptr<Proposal> term(int8_t src, int8_t dest) {
    auto p = std::make_shared<Proposal>();
    p->mSrcPlayerIdx = src;
    p->mDestPlayerIdx = dest;
    return p;
}

TEST_F(QLZStateTest, ADealWithASeatThatLeftIsNotLegal) {
    // Three players, seat 1 a zombie.
    const Bytes record = bytesOf([](auto& out) {
        out.writeInt(-1);
        out.writeBoolean(false);
        out.writeShort(111);
        out.writeShort(6);
        for (int32_t i = 0; i < 6; ++i) {
            vrk::ge::Player p;
            // Only the zombie flag matters here; the players keep their default ids and indexes.
            p.mIsZombie = i == 1;
            p.write(out);
        }
        out.writeInt(3);
        out.writeInt(0);
        out.writeBoolean(true);
    });
    ASSERT_TRUE(readFrom(record, [](auto& in) { Mgr::getPlayerMgr()->read(in); }));

    DiplomacyObject deal;
    // Both terms name only seats 0 and 2, which are still in the game.
    deal.mProposal = {term(0, 2), term(2, 0)};
    EXPECT_TRUE(QLZState::isContractLegal(&deal));
    EXPECT_TRUE(QLZState::dealInvolvesPlayer(&deal, 2));
    EXPECT_FALSE(QLZState::dealInvolvesPlayer(&deal, 1));
    // The empty term comes first so that the search meets it before the term naming seat 1. The
    // single log line shows that the active seats are not searched for.
    deal.mProposal = {nullptr, term(1, 0)};
    {
        iotest::LogCapture log;
        EXPECT_FALSE(QLZState::isContractLegal(&deal));
        EXPECT_EQ(log.count("proposalInvolvesPlayer() Exception: "), 1);  // seat 1's test meets the empty term
    }
    // No deal at all counts as legal.
    EXPECT_TRUE(QLZState::isContractLegal(nullptr));
}

TEST_F(QLZStateTest, SkinsByIndex) {
    iotest::LogCapture quiet;
    QLZState state;
    // Index 6 yields skin 0 while 9 yields 9, so a result need not equal its index; a negative
    // index raises instead of falling back to a default.
    EXPECT_EQ(state.getSkin(6), 0);
    EXPECT_EQ(state.getSkin(9), 9);
    EXPECT_THROW(state.getSkin(-1), platform::IndexOutOfBoundsException);
}

}  // namespace
