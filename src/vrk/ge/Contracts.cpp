/*
 * Settles the promises that players made to each other, once per pass over the register of
 * contracts. processContracts() hands each open term to checkProp(), which looks for the promised
 * action in the current round's history through actionTaken() and then marks the term fulfilled,
 * calls it broken or lets it run on. A broken term goes to brokenDeal(), which makes the headline
 * and the suit points. The class keeps no state: progress lives in the mRounds and mFulfilled
 * fields of the terms, so a second pass in one round would count the terms down twice.
 */
#include "vrk/ge/Contracts.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/WorldText.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

namespace {

bool offensiveOf(int32_t orderId, int32_t category) {
    return Order::isOffensive(orderId) && Order::getCategory(orderId) == category;
}

// Whether a history record's order is the promised action.
bool isPromisedAction(int32_t action, int32_t orderId) {
    switch (action) {
        case Proposal::LEGAL_ATTACK: return offensiveOf(orderId, Order::LEGAL);
        case Proposal::CRIMINAL_ATTACK: return offensiveOf(orderId, Order::CRIMINAL);
        case Proposal::HACKER_ATTACK: return offensiveOf(orderId, Order::HACKING);
        case Proposal::ACQUIRE_BUILDING: return orderId == Order::ACQUIRE_COMPANY;
        case Proposal::VIRUS_SCAN: return orderId == Order::VIRUS_SCAN;
        default: return false;  // transfers are settled when the contract is made
    }
}

}  // namespace

void Contracts::processContracts() {
    try {
        std::vector<std::shared_ptr<DiplomacyObject>>& contracts = QLZState::get().getAllContracts();
        size_t i = 0;
        while (i < contracts.size()) {
            // A copy of the shared pointer, not a reference into the vector, so the contract and
            // its terms outlive the erase below.
            const std::shared_ptr<DiplomacyObject> deal = contracts[i];
            // An illegal contract stays; the register drops it on its own.
            if (!QLZState::isContractLegal(deal.get())) {
                ++i;
                continue;
            }
            const std::shared_ptr<Proposal> from = deal->getProposal(DiplomacyObject::FROM);
            const std::shared_ptr<Proposal> to = deal->getProposal(DiplomacyObject::TO);
            if (!from || !to) throw platform::NullPointerException("contract " + std::to_string(deal->getID()) + " lacks a term");
            bool broken = false;
            // A term settled in an earlier round is skipped, since its action may be missing from
            // this round's history. If the first term breaks now, the second is neither checked
            // nor counted down.
            if (!from->mFulfilled) broken = checkProp(*from, to->mSrcPlayerIdx);
            bool done = from->mFulfilled;
            if (!broken) {
                if (!to->mFulfilled) broken = checkProp(*to, from->mSrcPlayerIdx);
                done = done && to->mFulfilled;
            }
            if (done || broken) {
                // The next contract slides into position i, so the index must not advance here.
                contracts.erase(contracts.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "processContracts() Exception: " + platform::describe(e));
    }
}

bool Contracts::actionTaken(const Proposal& p) {
    Corporation* corp = QLZState::get().getCorp(p.mSrcPlayerIdx);
    if (!corp) return false;
    const int32_t round = WorldText::currentRound();
    for (const Executive* exec : corp->getExecs()) {
        if (!exec || !exec->getHistory()) continue;
        // The record must match both the promised action and the term's destination player; the
        // same action against another player does not count.
        for (const auto& h : exec->getHistory()->getRound(round))
            if (h && h->mDestPlayer == p.mDestPlayerIdx && isPromisedAction(p.mAction, h->mOrderID)) return true;
    }
    return false;
}

bool Contracts::checkProp(Proposal& p, int32_t wronged) {
    const bool found = actionTaken(p);
    const bool lastRound = p.mRounds <= 0;
    bool broken = false;
    // Four cases settle a term. Action seen: a promise to act is kept, a promise to refrain is
    // broken. Action not seen and no rounds left: a promise to refrain is kept, a promise to act
    // is broken. Otherwise the term stays open.
    if (found && p.mAgreesTo) {
        p.mFulfilled = true;
    } else if (found) {
        broken = true;
    } else if (lastRound && !p.mAgreesTo) {
        p.mFulfilled = true;
    } else if (lastRound && !p.mFulfilled) {
        broken = true;
    }
    // Counts down after the decision. A term with 1 round left is not at its end in this check,
    // becomes 0, is settled by the next check and then stands at -1. A start value of -5 is
    // treated as 0 and also becomes -1.
    p.mRounds = static_cast<int16_t>(std::max<int32_t>(p.mRounds, 0) - 1);
    if (broken) brokenDeal(p, wronged);
    return broken;
}

void Contracts::brokenDeal(const Proposal& p, int32_t wronged) {
    VRK_DEBUG(BROKEN_DEAL_TAG, 1, "Entering brokenDeal()");
    try {
        QLZState& state = QLZState::get();
        auto h = std::make_shared<Headline>(Headline::BREAK_DEAL);
        h->mSrcCorpIdx = wronged;
        h->mDestCorpIdx = p.mSrcPlayerIdx;
        state.sendHeadline(h);
        if (p.mAction == Proposal::CRIMINAL_ATTACK) return;
        const Corporation* breaker = state.getCorp(p.mSrcPlayerIdx);
        // getHQ() falls back to the last company when none is flagged as headquarters, so hq is
        // null only when the breaker is unknown or has no company.
        const Company* hq = breaker ? breaker->getHQ() : nullptr;
        Corporation* plaintiff = state.getCorp(wronged);
        if (!hq || !plaintiff) {
            VRK_DEBUG(CNAME, DEBUG_LEVEL,
                      "brokenDeal(): no suit of player " + std::to_string(wronged) + " against player " +
                          std::to_string(p.mSrcPlayerIdx) + (hq ? "" : ", who has no headquarters"));
            return;
        }
        const int32_t target = hq->getID();
        if (plaintiff->addPtsToSuit(target, BROKEN_DEAL_PTS)) return;
        auto suit = std::make_shared<Lawsuit>();
        suit->mTargetCompany = target;
        suit->mResearchPts = BROKEN_DEAL_PTS;
        plaintiff->addLawsuit(suit);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "brokenDeal() Exception: " + platform::describe(e));
    }
}

}  // namespace vrk::ge
