#include "vrk/ge/QLZState.h"

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

PLATFORM_REGISTER_CLASS(QLZState);

QLZState::QLZState() { VRK_DEBUG(CNAME, 1, "Creating an instance of QLZState"); }

int32_t QLZState::getSkin(int32_t index) const {
    if (index < 0) throw platform::IndexOutOfBoundsException("skin index " + std::to_string(index));
    return index < NUM_SKINS ? mSkins[static_cast<size_t>(index)] : index;
}


void QLZState::addExecToPool(Executive* exec) {
    if (!exec) throw platform::NullPointerException("no executive for the pool");
    mExecutivePool.push_back(std::static_pointer_cast<Executive>(exec->shared_from_this()));
}

int32_t QLZState::getNumVisibleExecs(int32_t player) const {
    int32_t n = 0;
    for (const auto& exec : mExecutivePool)
        if (exec->isVisibleTo(player)) ++n;
    return n;
}

void QLZState::sendHeadline(const std::shared_ptr<Headline>& headline) {
    try {
        event::EventMgr* events = Mgr::getEventMgr();
        if (!events) throw platform::NullPointerException("no event manager");
        std::shared_ptr<event::GameEvent> e = event::GameEvent::create(QLZRules::HEADLINE);
        e->setOutput();
        e->setInternal();
        e->setPayload(platform::Value(headline));
        events->processGameEvent(e);
        e->destroy();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 1, "sendHeadline() Exception: " + platform::describe(e));
    }
}

bool QLZState::isContractLegal(const DiplomacyObject* deal) {
    if (!deal) return true;
    try {
        const PlayerMgr* players = Mgr::getPlayerMgr();
        if (!players) throw platform::NullPointerException("no player manager");
        for (int32_t seat = players->getNumPlayers() - 1; seat >= 0; --seat)
            if (!players->isStillInGame(seat) && dealInvolvesPlayer(deal, seat)) return false;
        return true;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 1, "isContractLegal() Exception: " + platform::describe(e));
        return false;
    }
}

bool QLZState::dealInvolvesPlayer(const DiplomacyObject* deal, int32_t player) {
    try {
        if (!deal) throw platform::NullPointerException("no deal");
        return proposalInvolvesPlayer(deal->getProposal(0).get(), player) ||
               proposalInvolvesPlayer(deal->getProposal(1).get(), player);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 1, "dealInvolvesPlayer() Exception: " + platform::describe(e));
        return false;
    }
}

bool QLZState::proposalInvolvesPlayer(const Proposal* proposal, int32_t player) {
    if (!proposal) {
        VRK_DEBUG(CNAME, 1, "proposalInvolvesPlayer() Exception: NullPointerException: no proposal");
        return false;
    }
    return player == proposal->mSrcPlayerIdx || player == proposal->mDestPlayerIdx;
}

}  // namespace vrk::ge
