/*
 * Checks a deal between two players: the terms it holds, its states, its texts and colours, and
 * its way through the byte stream. A deal has two slots, FROM and TO, and each term names the
 * seats of both players. States and texts are worked out from these terms together with the stage,
 * the round and the local seat. A deal can be written bare or with its type in front; the typed
 * form lets the reader build the object by itself. Reading also registers the deal under its id,
 * and there a clash with an unrelated holder is refused.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TextFixture.h"
#include "support/Bytes.h"
#include "support/SerialFixture.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/WorldText.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"

using vrk::ge::DiplomacyObject;
using vrk::ge::Proposal;
using vrk::ge::io::VRKDataInputStream;
using vrk::ge::io::VRKDataOutputStream;

namespace {

class DiplomacyObjectTest : public worldtest::TextFixture {
protected:
    // The outside forces stand in for players where a text needs a corporation that the game
    // state can name without its seats: 8 "JUS", 9 "MAF", 10 "HAK".
    static constexpr int32_t J = 8, M = 9, H = 10;
    // A term is worth 500 in cash for 2 rounds unless a test changes it. Seats are narrowed to 8
    // bits, so they must stay within -128 to 127.
    static std::shared_ptr<Proposal> term(int32_t src, int32_t dest, bool accepted = false) {
        auto p = std::make_shared<Proposal>();
        p->mSrcPlayerIdx = static_cast<int8_t>(src);
        p->mDestPlayerIdx = static_cast<int8_t>(dest);
        p->mAction = Proposal::TRANSFER_CASH;
        p->mValue = 500;
        p->mRounds = 2;
        p->mAccept = accepted;
        return p;
    }
    // A registered deal between the two players.
    static std::shared_ptr<DiplomacyObject> deal(int32_t from, int32_t to) {
        auto d = std::make_shared<DiplomacyObject>();
        d->init();
        // Each side is the source of its own term, so the TO term has the seats the other way
        // round. Texts that begin with the answering side rely on this.
        d->setProposal(term(from, to), DiplomacyObject::FROM);
        d->setProposal(term(to, from), DiplomacyObject::TO);
        return d;
    }
    // Writes the type ahead of the fields, unlike a direct call of write(), so that received() can
    // build the object without being told what to expect.
    worldtest::Bytes recordOf(DiplomacyObject& d) {
        return bytesOf([&](VRKDataOutputStream& out) { serial().writeToStream(out, d); });
    }
    // The deal read from its typed bytes, or null when the read failed.
    std::shared_ptr<DiplomacyObject> received(const worldtest::Bytes& bytes) {
        std::shared_ptr<DiplomacyObject> d;
        const bool whole =
            readFrom(bytes, [&](VRKDataInputStream& in) { d = serial().readFromStream(in).tryAs<DiplomacyObject>(); });
        // A failed read hides whatever object was built on the way, so that a null result stands
        // for a refused deal as well as for broken bytes.
        return whole ? d : nullptr;
    }
};

TEST_F(DiplomacyObjectTest, RecordSizesEmptyAndFull) {
    auto empty = std::make_shared<DiplomacyObject>();
    empty->init();
    EXPECT_FALSE(empty->isActive() || empty->inEffect() || empty->isStale());
    // A deal without terms counts as a threat, while it is neither active nor in effect nor stale.
    EXPECT_TRUE(empty->isThreat());
    const auto bytes = bytesOf([&](VRKDataOutputStream& out) { empty->write(out); });
    ASSERT_EQ(bytes.size(), 11u);
    EXPECT_EQ(test::hexOf(worldtest::Bytes(bytes.begin(), bytes.begin() + 7)), "00 00 00 FF FF FF FF");

    auto full = deal(0, 1);
    // An empty deal takes 11 bytes and a full one 37, so the two terms add 26 bytes, 13 each. A
    // field widened on the writing side alone would shift everything that follows it for the
    // reader.
    EXPECT_EQ(bytesOf([&](VRKDataOutputStream& out) { full->write(out); }).size(), 37u);
    // Pins the first 16 bytes as well, since two fields that change places would leave the total
    // length as it was.
    const auto typed = recordOf(*full);
    EXPECT_EQ(test::hexOf(worldtest::Bytes(typed.begin(), typed.begin() + 16)),
              "04 6A 01 04 74 00 01 00 04 01 F4 01 00 02 00 00");
}

TEST_F(DiplomacyObjectTest, SlotsOutsideTheDealAreRefusedAndLogged) {
    auto d = deal(0, 1);
    // Kept to show at the end that the refused calls left both slots untouched.
    auto from = d->getProposal(DiplomacyObject::FROM), to = d->getProposal(DiplomacyObject::TO);
    iotest::LogCapture log;
    EXPECT_FALSE(d->setProposal(term(2, 3), 2));
    EXPECT_EQ(d->getProposal(-1), nullptr);
    // mConsidering names the slot whose owner has to answer. 5 is no slot, so the answer is false
    // with one log line, and nothing is thrown at the caller.
    d->mConsidering = 5;
    EXPECT_FALSE(d->needToRespond());
    EXPECT_EQ(log.count("DiplomacyObject:setProposal() Exception: "), 1) << log.text();
    EXPECT_EQ(log.count("DiplomacyObject:getProposal() Exception: "), 1);
    EXPECT_EQ(log.count("DiplomacyObject:needToRespond() Exception: "), 1);
    EXPECT_EQ(d->getProposal(DiplomacyObject::FROM), from);
    EXPECT_EQ(d->getProposal(DiplomacyObject::TO), to);
}

TEST_F(DiplomacyObjectTest, ActiveInEffectStaleAndWhoMustAnswer) {
    // The local player sits on the TO side of the deal made below, so the deal waits for that
    // player while mConsidering is TO and not while it is FROM.
    setLocalSeat(1);
    auto d = deal(0, 1);
    d->mRound = 3;
    EXPECT_TRUE(d->isActive());
    EXPECT_FALSE(d->inEffect());
    d->mConsidering = DiplomacyObject::TO;
    EXPECT_TRUE(d->needToRespond());
    d->mConsidering = DiplomacyObject::FROM;
    EXPECT_FALSE(d->needToRespond());

    d->getProposal(DiplomacyObject::FROM)->mAccept = true;
    // One accepted term is not enough; the deal takes effect once both sides have accepted.
    EXPECT_FALSE(d->inEffect());
    d->getProposal(DiplomacyObject::TO)->mAccept = true;
    EXPECT_TRUE(d->inEffect());
    EXPECT_FALSE(d->needToRespond());
    iotest::LogCapture quiet;
    // mRound is the last round in which the deal holds: with 3 it still stands in round 3 and is
    // stale in round 4.
    vrk::ge::Mgr::getPhaseMgr()->setRound(3);
    EXPECT_FALSE(d->isStale());
    vrk::ge::Mgr::getPhaseMgr()->setRound(4);
    EXPECT_TRUE(d->isStale());
}

TEST_F(DiplomacyObjectTest, TickersColoursAndTextsByStage) {
    auto d = deal(J, M);
    const auto red = vrk::ge::id::GameColor::get(J), blue = vrk::ge::id::GameColor::get(M);
    // The first three stages speak for the FROM side. NOT_NOW and NEVER turn the tickers round and
    // take the colour of the other seat. CONTRACT has dots in place of an offer text, and an
    // unknown stage such as 7 gives stars and dots but keeps the FROM colour.
    struct Case {
        int32_t stage;
        std::string tickers;
        platform::Color colour;
        std::string offer;
    } cases[] = {{DiplomacyObject::INITIAL_OFFER, "JUS/MAF", red, "S119:JUS/MAF:null"},
                 {DiplomacyObject::CONTRACT, "JUS/MAF", red, ".............."},
                 {DiplomacyObject::COUNTER, "JUS/MAF", red, "S120:JUS/MAF:null"},
                 {DiplomacyObject::NOT_NOW, "MAF/JUS", blue, "S121:MAF/JUS:null"},
                 {DiplomacyObject::NEVER, "MAF/JUS", blue, "S122:MAF/JUS:null"},
                 {7, "***/***", red, ".............."}};
    for (const auto& c : cases) {
        d->mAgreeValue = static_cast<int16_t>(c.stage);
        EXPECT_EQ(d->getTickers(), c.tickers) << c.stage;
        EXPECT_EQ(d->getColor(), c.colour) << c.stage;
        EXPECT_EQ(d->offerToString(), c.offer) << c.stage;
    }
    // A missing term shows a stand-in, never a failure.
    d->setProposal(nullptr, DiplomacyObject::FROM);
    // The loop left the stage at 7, which shows stars whatever the terms hold, so a known stage is
    // needed to see the effect of the missing term.
    d->mAgreeValue = DiplomacyObject::INITIAL_OFFER;
    // The backslashes prevent trigraphs: before C++17, two question marks followed by a slash
    // stand for a backslash. The ticker of the missing side is replaced, while MAF still comes
    // from the TO term.
    EXPECT_EQ(d->getTickers(), "?\?\?/MAF");
    EXPECT_EQ(d->getColor(), vrk::ge::id::GameColor::get(vrk::ge::id::GameColorID::WHITE));
    EXPECT_EQ(d->offerToString(), "S119:?\?\?/MAF:null");
}

TEST_F(DiplomacyObjectTest, TermsAndDealsInWords) {
    Proposal blank;
    EXPECT_EQ(blank.toString(), " ?\?\??\?\? within 1 rounds.");
    // A term names seats only; their tickers are the game state's.
    const std::string a = vrk::ge::WorldText::corpTickerOrPlaceholder(0);
    const std::string b = vrk::ge::WorldText::corpTickerOrPlaceholder(1);
    auto p = term(0, 1);
    p->mAgreesTo = false;
    EXPECT_EQ(p->toString(), " " + a + " agrees not to action: Act4 " + b + " with value: 500  within 2 rounds.");
    // An action and a seat without a name each turn into three question marks; value and rounds
    // are still printed.
    p->mAction = 9;
    p->mDestPlayerIdx = 6;
    EXPECT_EQ(p->toString(), " " + a + " agrees not to action: ?\?\? ?\?\? with value: 500  within 2 rounds.");

    auto d = deal(0, 1);
    d->mRound = 4;
    EXPECT_EQ(d->toString(), "\nDiplomacy: [Pending agreement]... within 4 rounds\n\t" +
                                 d->getProposal(0)->toString() + "\n\t" + d->getProposal(1)->toString() +
                                 "\nmIsContract = false\n");
    d->getProposal(0)->mAccept = d->getProposal(1)->mAccept = true;
    d->mIsContract = true;
    // With slot 1 emptied the text leaves out its line and still reads pending, although the
    // remaining term is accepted.
    d->setProposal(nullptr, 1);
    EXPECT_EQ(d->toString(), "\nDiplomacy: [Pending contract]... within 4 rounds\n\t" + d->getProposal(0)->toString() +
                                 "\nmIsContract = true\n");
}

TEST_F(DiplomacyObjectTest, AReceivedDealTakesThePlaceOnlyOfTheSameDeal) {
    auto original = deal(0, 1);
    const int32_t id = original->getID();
    original->mAgreeValue = DiplomacyObject::COUNTER;
    const auto bytes = recordOf(*original);

    auto answer = received(bytes);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->getID(), id);
    // Same id and same two players: the deal just read takes the original's place in the registry.
    EXPECT_EQ(registry().getObject(id), answer.get());
    EXPECT_EQ(answer->mAgreeValue, DiplomacyObject::COUNTER);
    EXPECT_EQ(answer->mMyPlayerIndex, -1);
    EXPECT_EQ(recordOf(*answer), bytes);

    // The same id for a deal between other players, and the id of a company.
    auto intruder = std::make_shared<DiplomacyObject>();
    // setID() by itself does not register the deal, so the answer read above keeps its place while
    // the intruder is built.
    intruder->setID(id);
    intruder->setProposal(term(2, 1), DiplomacyObject::FROM);
    intruder->setProposal(term(1, 2), DiplomacyObject::TO);
    auto acme = company("Acme", 0);
    auto squatter = std::make_shared<DiplomacyObject>();
    squatter->setID(acme->getID());
    iotest::LogCapture log;
    // The refusal fails the whole read and the holder of the id stays. Otherwise a lookup by that
    // id would find a deal that has nothing to do with it.
    EXPECT_EQ(received(recordOf(*intruder)), nullptr);
    EXPECT_EQ(received(recordOf(*squatter)), nullptr);
    EXPECT_EQ(log.count("DiplomacyObject:read() refused deal"), 2) << log.text();
    EXPECT_EQ(registry().getObject(id), answer.get());
    EXPECT_EQ(registry().getObject(acme->getID()), acme.get());

    // A deal under an id that nothing holds registers there.
    auto newcomer = std::make_shared<DiplomacyObject>();
    newcomer->setID(4321);
    // This deal carries no terms and still gets through, as there is no holder to compare it with.
    auto arrived = received(recordOf(*newcomer));
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(registry().getObject(4321), arrived.get());
}

}  // namespace
