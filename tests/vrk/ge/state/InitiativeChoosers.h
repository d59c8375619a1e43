#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Initiative.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/WorldText.h"
#include "vrk/ge/util/Dice.h"

namespace statetest {

// Dice that show the scripted faces in turn (the top face once the script is spent) and
// remember the sides of every draw; lent to the game while the loan lives.
class ScriptedInitiativeDice : public vrk::ge::util::Dice {
public:
    // The loan is the last member, so it starts once the script and the record exist and ends
    // before they are destroyed.
    ScriptedInitiativeDice() : Dice(1), mLoan(*vrk::ge::Mgr::getGameMgr(), *this) {}
    // A scripted face is the result of the whole roll, whatever the count, and is not checked
    // against the sides. With the script spent, one die of 100 shows 100.
    int32_t roll(int32_t count, int32_t sides) override {
        draws.push_back(sides);
        if (faces.empty()) return count * sides;
        const int32_t face = faces.front();
        faces.pop_front();
        return face;
    }
    std::deque<int32_t> faces;
    std::vector<int32_t> draws;

private:
    vrk::ge::GameMgr::DiceLoan mLoan;
};

// Choosers that answer from the world plainly and draw nothing: the corporation's
// headquarters for its own choices, the headquarters of the next seat that has one for an
// attack, and that company's executive and departments. Lent while the object lives.
class PlainChoosers : public vrk::ge::Initiative::Choosers {
public:
    using Corporation = vrk::ge::Corporation;
    PlainChoosers() : mLoan(*this) {}

    int32_t addProductTo(const Corporation& corp) override { return hqOf(corp); }
    int32_t addMarketingTo(const Corporation& corp) override { return hqOf(corp); }
    int32_t addRnDTo(const Corporation& corp) override { return hqOf(corp); }
    int32_t addAdminTo(const Corporation& corp) override { return hqOf(corp); }
    int32_t addHRTo(const Corporation& corp) override { return hqOf(corp); }
    int32_t addLegalTo(const Corporation& corp) override { return hqOf(corp); }
    int32_t addCCTo(const Corporation& corp) override { return hqOf(corp); }
    int32_t addQALabTo(const Corporation& corp) override { return hqOf(corp); }
    int32_t mostNeedsSecComp(const Corporation& corp, int32_t) override { return hqOf(corp); }
    int32_t selectPRPct(const Corporation&) override { return 1; }
    // Answers with the owner of the rival headquarters, not with a company id as the neighbouring
    // choosers do; -1 if there is no rival.
    int32_t corpToDefendAgainst(const Data&, const Corporation& corp) override {
        const vrk::ge::Company* t = rivalOf(corp);
        return t ? t->getOwner() : -1;
    }
    int32_t selectCompToCase(const Data&, const Corporation& corp) override { return idOf(rivalOf(corp)); }
    int32_t selectBuyBackMult(const Corporation&) override { return 1; }
    int32_t selectCompIdToSue(const Data&, const Corporation& corp) override { return idOf(rivalOf(corp)); }
    int32_t LPsToConvert(int32_t) override { return 0; }
    int32_t getCompWithLPs(const Corporation& corp) override { return hqOf(corp); }
    Tiles getTilesToPatent(const Corporation&, int32_t, const Data&) override { return {}; }
    int32_t compToProtect(const Corporation& corp) override { return hqOf(corp); }
    int32_t mostVulnerableExec(const Corporation& corp, int32_t) override { return execOf(corp.getHQ()); }
    int32_t crimeCashToSpend(const Corporation&, int32_t) override { return 500; }
    int32_t selectTheftDept(int32_t companyId) override { return firstDept(companyId); }
    // Gets its own corporation by index, which must belong to an existing one because the pointer
    // is followed at once.
    int32_t selectExecToNullify(const Data&, int32_t ownIndex) override {
        return execOf(rivalOf(*state().getCorp(ownIndex)));
    }
    int32_t selectFlawToFrame(const Corporation&, int32_t) override { return vrk::ge::TraitConstants::NAUGHTY; }
    int32_t investigateWho(const Data&, const Corporation& corp) override { return execOf(rivalOf(corp)); }
    int32_t mostNeedsFirewall(const Corporation& corp) override { return hqOf(corp); }
    int32_t selectCCComp(const Corporation& corp, int32_t) override { return hqOf(corp); }
    // Fills in only the rival's and the own headquarters and leaves -1 for the rest, the executive
    // included; InitiativeTest relies on this to see such an order dropped.
    OrderPtr createDataRun(const Data&, const Corporation& corp) override {
        return vrk::ge::OrderMaker::dataRun(-1, idOf(rivalOf(corp)), -1, hqOf(corp), -1);
    }
    vrk::ge::Company* selectAttackTarget(const Data&, const Corporation& corp, bool, int32_t) override {
        return rivalOf(corp);
    }
    int32_t selectTargetDept(int32_t companyId) override { return firstDept(companyId); }

protected:
    static vrk::ge::QLZState& state() { return *dynamic_cast<vrk::ge::QLZState*>(vrk::ge::Mgr::getGameState()); }
    static int32_t idOf(const vrk::ge::Company* c) { return c ? c->getID() : -1; }
    static int32_t hqOf(const Corporation& corp) { return idOf(corp.getHQ()); }
    static int32_t execOf(const vrk::ge::Company* c) {
        return c && c->getExecutive() ? c->getExecutive()->getID() : -1;
    }
    // Starts at the seat after the corporation's own and wraps round: from seat 1 it tries 2, 3
    // and so on, and seat 0 last. The step stays below MAX_PLAYERS, so it does not come back to
    // its own seat. Null means that no other seat has a headquarters.
    static vrk::ge::Company* rivalOf(const Corporation& corp) {
        for (int32_t step = 1; step < vrk::ge::QLZState::MAX_PLAYERS; ++step) {
            const Corporation* other = state().getCorp((corp.getIndex() + step) % vrk::ge::QLZState::MAX_PLAYERS);
            if (other && other->getHQ()) return other->getHQ();
        }
        return nullptr;
    }
    // Both an id that finds no company and a company without departments give -1.
    static int32_t firstDept(int32_t companyId) {
        const auto* c = vrk::ge::WorldText::find<vrk::ge::Company>(companyId);
        return c && c->getNumDepts() > 0 ? c->getDeptAt(0)->getID() : -1;
    }

private:
    vrk::ge::Initiative::ChoosersLoan mLoan;
};

}  // namespace statetest
