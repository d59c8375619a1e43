/*
 * Values, answers and starts two-sided deals for a computer-run seat. A deal pairs one promise
 * from each side; evaluateProposal scores a single promise from the seat's point of view, and
 * respondToOffer adds both scores to its attitude towards the partner to accept, refuse or
 * counter. In the other direction overtures decides whether to start a deal, buildNewOffer picks a
 * partner and has buildReceive and buildGive draw the two promises, and sendDeal passes the result
 * to the event manager. The paths share the seat's planning data: answers change the opinion of
 * the partner kept there, and buildGive reads the obligation flags there without refreshing them,
 * so setDiplomacyFlags has to run first after contracts change.
 */
#include "vrk/ge/ai/AIDiplomacy.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/ai/AIPlayer.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/ai/Recon.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/DistList.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge::ai {

namespace {

using Opponent = QLZAIPData::opponentData;

constexpr int32_t SEATS = QLZState::MAX_PLAYERS;

void log(const std::string& message) { VRK_DEBUG(AIDiplomacy::CNAME, AIDiplomacy::DEBUG_LEVEL, message); }

PlayerMgr& players() {
    PlayerMgr* p = Mgr::getPlayerMgr();
    if (!p) throw platform::IllegalStateException("no player manager");
    return *p;
}

// One die of the sides, from the game's dice.
int32_t roll(int32_t sides) {
    GameMgr* g = Mgr::getGameMgr();
    if (!g) throw platform::IllegalStateException("no game manager");
    return g->getRandom(1, sides);
}

// Throws instead of returning null, so callers use the reference without a check of their own.
Corporation& corpOf(int32_t seat) {
    Corporation* c = QLZState::get().getCorp(seat);
    if (!c) throw platform::NullPointerException("no corporation for player " + std::to_string(seat));
    return *c;
}

// A null player passes through the cast as null, so an empty seat is reported in the same way as
// one held by a human. Whoever calls a method that goes through here must name a computer seat or
// be ready for the exception.
QLZAIPData& seatData(int32_t seat) {
    auto* ai = dynamic_cast<AIPlayer*>(players().getPlayer(seat));
    if (!ai) throw platform::ClassCastException("seat " + std::to_string(seat) + " holds no computer player");
    auto* data = dynamic_cast<QLZAIPData*>(ai->mData.get());
    if (!data) throw platform::NullPointerException("seat " + std::to_string(seat) + " has no planning data");
    return *data;
}

Opponent& opponent(QLZAIPData& data, int32_t player) {
    // The range test comes before the cast to size_t, where a negative index would turn into a
    // huge one.
    if (player < 0 || player >= QLZAIPData::NUM_OPPONENTS)
        throw platform::IndexOutOfBoundsException("no opponent record for player " + std::to_string(player));
    return data.mOppData[static_cast<size_t>(player)];
}

int32_t enoughIncome(const QLZAIPData& data) {
    if (!data.mRecon) throw platform::NullPointerException("the seat has no assessment");
    return data.mRecon->getAdjustedValue(Recon::ENOUGH_INCOME);
}

bool isSeat(int32_t player) { return player >= 0 && player < SEATS; }
bool isAction(int32_t action) { return action >= 0 && action < Proposal::NUM_ACTIONS; }
bool isTransfer(int32_t action) {
    return action == Proposal::TRANSFER_CASH || action == Proposal::TRANSFER_IDEAS || action == Proposal::TRANSFER_LEGAL_POINTS;
}
// A range test, so it depends on the four attack actions having consecutive numbers from
// LEGAL_ATTACK to ACQUIRE_BUILDING.
bool isAttack(int32_t action) { return action >= Proposal::LEGAL_ATTACK && action <= Proposal::ACQUIRE_BUILDING; }

// An amount or length as its 16-bit field takes it.
int16_t field(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -1, AIDiplomacy::MAX_FIELD)); }

// Walks the department slots of the corporation's companies (list order, slot order) and
// answers whether one of them passes the test.
template <class Test>
bool anyDept(const Corporation& corp, Test test) {
    for (const Company* c : corp.getCompVector()) {
        if (!c) continue;
        for (int32_t i = 0; i < c->getNumDepts(); ++i) {
            const Dept* d = c->getDeptAt(i);
            if (d && test(*d)) return true;
        }
    }
    return false;
}

// ---- Valuation ----------------------------------------------------------------------------------

// What the term is worth to the seat when the seat makes the promise.
int32_t ownTermValue(int32_t seat, const Proposal& p, const QLZAIPData& data) {
    const Corporation& c = corpOf(seat);
    const int32_t r = p.mRounds, a = p.mValue, target = p.mDestPlayerIdx;
    const bool threat = target == data.mBigThreatIdx;
    const int32_t cash = c.getCash();
    // At least 1, because the cash case divides by it. With nothing to spend, the test against
    // budget - 1000 then turns down any positive amount.
    const int32_t budget = std::max(1, c.howMuchCanISpend());
    // Holding back costs the seat more the longer it lasts, and more still if the big threat is
    // the one spared. Promising for 10 rounds not to sue a big threat it is already suing gives
    // -50 - 25 - 18 = -93.
    if (!p.mAgreesTo) {
        switch (p.mAction) {
            case Proposal::LEGAL_ATTACK:
                return (AIDiplomacy::isSuing(c, target) ? -50 : 0) - (threat ? 25 : 0) - 2 * (r - 1);
            case Proposal::CRIMINAL_ATTACK:
            case Proposal::HACKER_ATTACK: return (threat ? -25 : 0) - 3 * (r - 1);
            case Proposal::ACQUIRE_BUILDING: break;  // valued as the promise to do it
            default: return -5;
        }
    }
    // A transfer of nothing or less would have the seat take instead of give.
    if (isTransfer(p.mAction) && a <= 0) return AIDiplomacy::NO_WAY;
    // From here on the seat has to act, so a lack of means gives NO_WAY whatever the length. For
    // the attacks and the scan r is the time allowed to carry out the promise, and more of it
    // raises the value.
    switch (p.mAction) {
        case Proposal::LEGAL_ATTACK:
            // Below 10 rounds the seat refuses outright. At 10 rounds the value is -75, and it
            // reaches 0 at 25.
            return (AIDiplomacy::hasLegalsToUse(c) || AIDiplomacy::isSuing(c, target)) && r >= 10 ? 5 * r - 125
                                                                                                  : AIDiplomacy::NO_WAY;
        case Proposal::CRIMINAL_ATTACK:
            return c.getNumDepts(Company::SECURITY) > 0 && cash > 2000 ? 5 * r - 55 : AIDiplomacy::NO_WAY;
        case Proposal::HACKER_ATTACK:
        case Proposal::VIRUS_SCAN: return AIDiplomacy::hasCCsToUse(c) ? 5 * r - 30 : AIDiplomacy::NO_WAY;
        case Proposal::ACQUIRE_BUILDING:
            // The target's stock price counts against the purchase: 10 rounds and a price of 40
            // give 50 - 5 - 40 = 5.
            return cash > 5000 && c.getNumDepts(Company::ACQUISITIONS) > 0 ? 5 * r - 5 - corpOf(target).getStockPrice()
                                                                           : AIDiplomacy::NO_WAY;
        case Proposal::TRANSFER_CASH:
            // The cost has an absolute part, a part relative to the budget and a part for length.
            // Giving 3000 out of a budget of 10000 for 2 rounds costs 3 + 15 + 10, so the value is
            // -28.
            return a > budget - 1000 ? AIDiplomacy::NO_WAY : -(a / 1000) - (50 * a) / budget - 10 * (r - 1);
        case Proposal::TRANSFER_IDEAS:
            // The number of ideas decides just whether the seat can deliver; the cost does not
            // grow with it.
            return c.getNumIdeas() < a ? AIDiplomacy::NO_WAY : -8 * enoughIncome(data) - 10 * (r - 1);
        case Proposal::TRANSFER_LEGAL_POINTS:
            // Points are given up solely while the seat itself is not being sued and the receiver
            // is.
            return a <= c.getTotalLegalPts() && !c.isBeingSued() && corpOf(target).isBeingSued() ? -(a / 10) - 10 * (r - 1)
                                                                                               : AIDiplomacy::NO_WAY;
        default: return AIDiplomacy::NO_WAY;
    }
}

// What the term is worth to the seat when another player makes the promise.
int32_t partnerTermValue(int32_t seat, const Proposal& p, QLZAIPData& data) {
    const int32_t r = p.mRounds, a = p.mValue, target = p.mDestPlayerIdx;
    const bool threat = target == data.mBigThreatIdx;
    if (isAttack(p.mAction)) {
        const Opponent& o = opponent(data, p.mSrcPlayerIdx);
        const int32_t stronger = o.mStrength > data.mMyStrength ? 5 : 0;
        // An attack aimed at the seat is worth something when the partner swears it off. A partner
        // with legal strength who is stronger overall and has made 2 legal attacks, promising 6
        // rounds of peace, gives 50 + 5 + 10 + 10 = 75.
        if (target == seat) {
            if (p.mAgreesTo) return AIDiplomacy::NO_WAY;
            switch (p.mAction) {
                case Proposal::LEGAL_ATTACK:
                    return (o.mLegalStrength > 0 ? 50 : 25) + stronger + 5 * o.mLegalAttacks + 2 * (r - 1);
                case Proposal::CRIMINAL_ATTACK:
                    return (o.mCrimeStrength > 0 ? 25 : 0) + stronger + 5 * o.mCrimeAttacks + 2 * (r - 1);
                case Proposal::HACKER_ATTACK:
                    return (o.mHackingStrength > 0 ? 25 : 0) + stronger + 5 * o.mHackAttacks + 2 * (r - 1);
                // For ACQUIRE_BUILDING the length matters if the partner is the stronger side;
                // otherwise the promise is worth a flat 25.
                default: return stronger ? 2 * r + 33 : 25;
            }
        }
        // The target is a third player from here on. A promise to spare them is refused, and an
        // attack on anyone but the big threat counts as neutral.
        if (!p.mAgreesTo) return AIDiplomacy::NO_WAY;
        if (!threat) return 0;
        // The sooner the big threat is hit, the better, so value falls with length: a legal attack
        // is worth 75 at 10 rounds and 0 at 25.
        switch (p.mAction) {
            case Proposal::LEGAL_ATTACK: return 125 - 5 * r;
            case Proposal::ACQUIRE_BUILDING: return 53 - 3 * r;
            default: return 28 - 3 * r;
        }
    }
    // Help for a third player is refused, while withholding it has a small value, higher when it
    // hurts the big threat.
    if (target != seat) return p.mAgreesTo ? AIDiplomacy::NO_WAY : (threat ? 15 : 10);
    if (!p.mAgreesTo) return AIDiplomacy::NO_WAY;
    const Corporation& c = corpOf(seat);
    if (isTransfer(p.mAction) && a <= 0) return AIDiplomacy::NO_WAY;
    switch (p.mAction) {
        // Mirrors the cost in ownTermValue, but measured against what this seat can spend: 3000
        // over 5 rounds with 10000 to spend gives 3 + 15 + 5 = 23. The floor of 1 prevents a
        // division by zero.
        case Proposal::TRANSFER_CASH: return a / 1000 + (50 * a) / std::max(1, c.howMuchCanISpend()) + r;
        case Proposal::TRANSFER_IDEAS: return 8 * enoughIncome(data) + 25 + r;
        case Proposal::TRANSFER_LEGAL_POINTS: {
            // Legal points have no use to a seat that nobody is suing.
            if (!c.isBeingSued()) return AIDiplomacy::NO_WAY;
            int32_t sum = 0;
            // Adds up what the defence lacks to 1000 points against each suing player, in tens.
            // 400 points against a single one give 60; more than 1000 points lower the sum.
            for (int32_t s = 0; s < SEATS; ++s)
                if (c.isBeingSuedBy(s)) sum += (1000 - c.getDefensePts(s)) / 10;
            return sum + r;
        }
        default:  // VIRUS_SCAN
            // A scan is wanted when the seat has viruses and no core of its own to clear them
            // with. It loses 20 for each round of waiting: 100 at 1 round, 0 at 6.
            return c.hasViruses() && !AIDiplomacy::hasCCsToUse(c) ? 120 - 20 * r : AIDiplomacy::NO_WAY;
    }
}

// ---- Term building ------------------------------------------------------------------------------

// Fills a drawn option into the term: its action and sense, and the target of everything
// but the transfers and scans promised to the receiving side.
void fillOption(Proposal& p, int32_t option, int32_t receiver, int32_t victim, int32_t promisedTo) {
    // The slot number holds both action and sense: below NOT_TO it is the action itself, from
    // NOT_TO up it is the action that will not be done. Slot NOT_TO + 1 thus becomes action 1 with
    // mAgreesTo false.
    const bool does = option < AIDiplomacy::NOT_TO;
    p.mAgreesTo = does;
    p.mAction = static_cast<int16_t>(does ? option : option - AIDiplomacy::NOT_TO);
    // Clears the amount; the builders set one later for promised transfers.
    p.mValue = 0;
    // A promised attack goes against the victim and a forsworn one spares promisedTo. For help it
    // is the other way round: given to the receiver, withheld from the victim. The victim is
    // written unchecked, so slots that need one must have weight 0 when there is none.
    if (isAttack(p.mAction)) {
        p.mDestPlayerIdx = static_cast<int8_t>(does ? victim : promisedTo);
    } else {
        p.mDestPlayerIdx = static_cast<int8_t>(does ? receiver : victim);
    }
}

int32_t drawOption(util::DistList& options) {
    const int32_t slot = options.selectIndex();
    // The slot just below NOT_TO is turned down even if drawn, like an index outside the table, so
    // the builders have one value to test for.
    return slot >= 0 && slot < AIDiplomacy::NUM_OPTIONS && slot != AIDiplomacy::NOT_TO - 1 ? slot : util::DistList::NO_INDEX;
}

}  // namespace

// ---- Predicates ---------------------------------------------------------------------------------------

bool AIDiplomacy::hasCCsToUse(const Corporation& corp) {
    const int32_t pwd = corp.getPassword();
    // A single core is enough, provided its lockout password differs from the corporation's and it
    // has no virus.
    return anyDept(corp, [pwd](const Dept& d) { return d.mType == Company::COMPUTER_CORE && d.mLockoutPwd != pwd && !d.mVirus; });
}

bool AIDiplomacy::hasLockedCCs(const Corporation& corp) {
    const int32_t pwd = corp.getPassword();
    // Viruses are not looked at here, so this is not the opposite of hasCCsToUse: an infected core
    // that is not locked out passes neither test.
    return anyDept(corp, [pwd](const Dept& d) { return d.mType == Company::COMPUTER_CORE && d.mLockoutPwd == pwd; });
}

bool AIDiplomacy::hasLegalsToUse(const Corporation& corp) {
    return anyDept(corp, [](const Dept& d) {
        // A department counts as free when none of its three kinds of legal work is under way.
        return d.mType == Company::LEGAL && !d.mResearchingSuit && !d.mResearchingDefense && !d.mScrutinizing;
    });
}

bool AIDiplomacy::isSuing(const Corporation& corp, int32_t player) {
    const GameObjMgr* objects = Mgr::getGameObjMgr();
    if (!objects || !corp.getPendingSuits()) return false;
    // A suit names a company, not a player, so the match goes by the owner which that company
    // reports now. Suits whose company can't be found are passed over.
    for (const platform::Value& v : corp.getPendingSuits()->getValueVector()) {
        const auto suit = v.tryAs<Lawsuit>();
        const Company* target = suit ? objects->getObjectAs<Company>(suit->mTargetCompany) : nullptr;
        if (target && target->getOwner() == player) return true;
    }
    return false;
}

// ---- Valuation and answers ----------------------------------------------------------------------------

int32_t AIDiplomacy::evaluateProposal(int32_t seat, const Proposal* term) {
    if (!term) return NO_WAY;
    const PlayerMgr& p = players();
    const int32_t actor = term->mSrcPlayerIdx, target = term->mDestPlayerIdx;
    // These checks come before seatData and the indexing by player, so a term that names an absent
    // player or no action scores NO_WAY instead of throwing there.
    if (!p.isStillInGame(seat) || !p.isStillInGame(actor) || !p.isStillInGame(target) || actor == target ||
        !isAction(term->mAction))
        return NO_WAY;
    QLZAIPData& data = seatData(seat);
    // The source of the term decides the point of view: the seat's own promises are mostly costs,
    // another player's are mostly gains.
    const int32_t value = actor == seat ? ownTermValue(seat, *term, data) : partnerTermValue(seat, *term, data);
    // Besides bounding the score, the clamp turns anything below NO_WAY into exactly NO_WAY, which
    // respondToOffer tests by equality.
    return std::clamp(value, NO_WAY, LOVE_IT);
}

// Catches deals whose separate scores might look fine. Giving 3000 cash for 1000 cash is refused,
// while equal amounts pass this test; so is any deal with a promise that already stands under a
// contract.
bool AIDiplomacy::highLevelStupidityCheck(int32_t /*seat*/, const Proposal& own, const Proposal& partner) {
    if (own.mAction == partner.mAction && isTransfer(own.mAction) && own.mAgreesTo && partner.mAgreesTo &&
        own.mValue > partner.mValue)
        return true;
    const QLZState& s = QLZState::get();
    return s.isContractTo(own.mSrcPlayerIdx, own.mDestPlayerIdx, own.mAction, own.mAgreesTo) ||
           s.isContractTo(partner.mSrcPlayerIdx, partner.mDestPlayerIdx, partner.mAction, partner.mAgreesTo);
}

namespace {

// Why the deal cannot be a deal between the offering player and the seat; empty when it
// can.
std::string malformed(const DiplomacyObject& offer, int32_t seat, int32_t offering) {
    const std::shared_ptr<Proposal> from = offer.getProposal(DiplomacyObject::FROM);
    const std::shared_ptr<Proposal> to = offer.getProposal(DiplomacyObject::TO);
    if (!from || !to) return "a term is missing";
    if (!isSeat(seat) || !isSeat(offering) || seat == offering) return "not between two players";
    // Either side may come first in the deal, so the terms are told apart by their source. The
    // test below then makes sure that both sources fit.
    const bool ownFirst = from->mSrcPlayerIdx == seat;
    const Proposal& own = ownFirst ? *from : *to;
    const Proposal& partner = ownFirst ? *to : *from;
    if (own.mSrcPlayerIdx != seat || partner.mSrcPlayerIdx != offering) return "the terms are not the two players' own";
    if (offer.mRound < 1) return "a length of " + std::to_string(offer.mRound) + " rounds";
    for (const Proposal* p : {&own, &partner}) {
        if (!isSeat(p->mDestPlayerIdx)) return "a target " + std::to_string(p->mDestPlayerIdx);
        if (!isAction(p->mAction)) return "an action " + std::to_string(p->mAction);
        // -1 is let through, being also the lowest amount that field() stores.
        if (p->mValue < -1) return "an amount " + std::to_string(p->mValue);
        // A term may outlast the deal but not fall short of it; respondToOffer later brings both
        // down to the deal's length.
        if (p->mRounds < offer.mRound) return "a term shorter than the deal";
    }
    return {};
}

// The answer works on copies, so stepping or replacing a term in a counter-offer leaves the
// received offer as it was.
std::shared_ptr<Proposal> copyOf(const Proposal& p) {
    auto c = std::make_shared<Proposal>();
    c->copy(p);
    return c;
}

}  // namespace

// Returns null if the deal can't be answered, otherwise a new deal whose mAgreeValue is NEVER,
// NOT_NOW, CONTRACT or COUNTER. Apart from the first NEVER, each answer also changes the seat's
// opinion of the partner, which weighs on later deals.
std::shared_ptr<DiplomacyObject> AIDiplomacy::respondToOffer(int32_t seat, DiplomacyObject& offer, int32_t offering) {
    if (!players().isStillInGame(seat) || !QLZState::isContractLegal(&offer)) return nullptr;
    if (const std::string fault = malformed(offer, seat, offering); !fault.empty()) {
        log("respondToOffer(): no answer to the deal of player " + std::to_string(offering) + " with player " +
            std::to_string(seat) + ": " + fault);
        return nullptr;
    }
    QLZAIPData& data = seatData(seat);
    Opponent& partnerView = opponent(data, offering);
    // Both terms can be dereferenced from here on because malformed() has found them present.
    const bool ownFirst = offer.getProposal(DiplomacyObject::FROM)->mSrcPlayerIdx == seat;
    std::shared_ptr<Proposal> own = copyOf(*offer.getProposal(ownFirst ? DiplomacyObject::FROM : DiplomacyObject::TO));
    std::shared_ptr<Proposal> partner = copyOf(*offer.getProposal(ownFirst ? DiplomacyObject::TO : DiplomacyObject::FROM));

    auto answer = std::make_shared<DiplomacyObject>();
    answer->init();
    answer->mRound = offer.mRound;
    // The offer's terms in their order, at the stage.
    auto reply = [&](int16_t stage) {
        answer->setProposal(ownFirst ? own : partner, DiplomacyObject::FROM);
        answer->setProposal(ownFirst ? partner : own, DiplomacyObject::TO);
        answer->mAgreeValue = stage;
        answer->mIsContract = stage == DiplomacyObject::CONTRACT;
        return answer;
    };
    // A partner shut out earlier is turned away before any scoring, and the opinion stays
    // unchanged.
    if (!partnerView.mWillTakePropsFrom) return reply(DiplomacyObject::NEVER);

    // Has to come before the scoring, since the value of a term depends on its length.
    own->mRounds = partner->mRounds = offer.mRound;
    const int32_t e1 = evaluateProposal(seat, own.get());
    const int32_t e2 = evaluateProposal(seat, partner.get());
    // NO_WAY on the seat's own side replaces the sum, so that a generous partner term can't
    // outweigh a promise the seat is unable to keep. A NO_WAY on the partner's side is just added
    // in.
    const int32_t sum = highLevelStupidityCheck(seat, *own, *partner) || e1 == NO_WAY ? NO_WAY : e1 + e2;
    // With scores of -28 and 40, trustworthiness 2, opinion 1 and diplomacy 3 the total is 12 + 6
    // - 5 = 13. The opinion is read before this answer changes it.
    const int32_t total = sum + partnerView.mTrustworthiness + partnerView.mOpinion + data.mDiplomacy - 5;
    if (total <= AUTO_REFUSE) {
        partnerView.mOpinion -= 1;
        // The lowered opinion decides how final the refusal is. Once it has sunk to AUTO_REFUSE
        // the partner is shut out, and later offers end at the check further up.
        if (partnerView.mOpinion > AUTO_REFUSE) return reply(DiplomacyObject::NOT_NOW);
        partnerView.mWillTakePropsFrom = false;
        return reply(DiplomacyObject::NEVER);
    }
    if (total >= AUTO_ACCEPT) {
        partnerView.mOpinion += 2;
        return reply(DiplomacyObject::CONTRACT);
    }
    // Applies to any offer of middling value, whether the roll below accepts it or it ends in a
    // counter-offer.
    partnerView.mOpinion += 1;
    // Accepted with a chance of (total + 10) / 20.
    if (total >= roll(20) - 10) return reply(DiplomacyObject::CONTRACT);

    // A counter-offer that makes the deal better for the seat: on the side that the seat
    // values less, one step of the term or a new term.
    const bool askMore = e1 - e2 + 100 >= 0;
    // A total close to zero needs just a nudge; further away the term is drawn anew.
    if (std::abs(total) < 5) {
        // askMore holds unless the partner's term scores over 100 more than the seat's own. Scores
        // of -28 and 40 give 32, so more is asked; -70 and 60 give -30, so the seat gives less.
        Proposal& stepped = askMore ? *partner : *own;
        modifyProp(stepped, askMore);
        // The step may have changed the length, which belongs to the deal as a whole, so the deal
        // and the other term have to follow. Otherwise the terms would no longer agree with
        // mRound.
        if (stepped.mRounds != answer->mRound) {
            answer->mRound = stepped.mRounds;
            (askMore ? *own : *partner).mRounds = stepped.mRounds;
        }
    } else {
        // The new term is sized by the score of the side that stays: e1 when asking, e2 when
        // giving. The partner's action is passed along so that the seat doesn't offer the same
        // kind of transfer in return.
        std::shared_ptr<Proposal> rebuilt = askMore ? buildReceive(seat, offering, e1, answer->mRound)
                                                    : buildGive(seat, offering, e2, answer->mRound, partner->mAction);
        // Nothing to offer or ask in its place: the term stays as it was.
        if (rebuilt && isAction(rebuilt->mAction)) (askMore ? partner : own) = rebuilt;
    }
    // The seat is now the one offering, so its own term goes first whatever the order in the
    // received deal.
    answer->setProposal(own, DiplomacyObject::FROM);
    answer->setProposal(partner, DiplomacyObject::TO);
    answer->mAgreeValue = DiplomacyObject::COUNTER;
    return answer;
}

// Moves a term one step in place: heavier means that its maker promises more. A step that would
// leave the allowed range is dropped whole, not cut to fit, so the term can come back unchanged.
void AIDiplomacy::modifyProp(Proposal& term, bool heavier) {
    auto rounds = [&term](int32_t by) {
        const int32_t next = term.mRounds + by;
        // A shortening needs at least one round to remain: 3 rounds less 2 gives 1, but 2 rounds
        // stay 2.
        if (by > 0 ? next <= MAX_FIELD : term.mRounds > -by) term.mRounds = static_cast<int16_t>(next);
    };
    auto amount = [&term](int32_t by, int32_t most) {
        const int32_t next = term.mValue + by;
        // With 4500 offered and 5000 to spend, a step of 1000 leaves the amount at 4500.
        if (next <= most && next <= MAX_FIELD) term.mValue = static_cast<int16_t>(next);
    };
    const int32_t action = term.mAction;
    if (!isAction(action)) return;
    // Asking more of a promise not to act makes it run longer; of an attack, come sooner.
    if (!term.mAgreesTo) {
        rounds(heavier ? 2 : -2);
        return;
    }
    if (isAttack(action)) {
        rounds(heavier ? -2 : 2);
        return;
    }
    // A scan is more valuable the sooner it comes, so it moves like an attack, but by single
    // rounds.
    if (action == Proposal::VIRUS_SCAN) {
        rounds(heavier ? -1 : 1);
        return;
    }
    if (!heavier) {
        const int32_t step = action == Proposal::TRANSFER_CASH ? 1000 : action == Proposal::TRANSFER_IDEAS ? 1 : 200;
        // The amount has to stay above zero, as a transfer of nothing scores NO_WAY. 1000 cash is
        // therefore not reduced further.
        if (term.mValue > step) term.mValue = static_cast<int16_t>(term.mValue - step);
        return;
    }
    // The limit is what the maker of the promise owns, which is the partner when the seat asks for
    // more.
    const Corporation& actor = corpOf(term.mSrcPlayerIdx);
    switch (action) {
        case Proposal::TRANSFER_CASH: amount(1000, actor.howMuchCanISpend()); break;
        case Proposal::TRANSFER_IDEAS: amount(1, actor.getNumIdeas()); break;
        default: amount(200, actor.getTotalLegalPts()); break;
    }
}

// ---- Promises -----------------------------------------------------------------------------------------

void AIDiplomacy::setDiplomacyFlags(int32_t seat) { setDiplomacyFlags(seat, seatData(seat)); }

// Rebuilds the flags from the contracts instead of adding to them, so promises fulfilled or no
// longer under contract drop out.
void AIDiplomacy::setDiplomacyFlags(int32_t seat, QLZAIPData& data) {
    for (Opponent& o : data.mOppData) {
        o.mObligatedTo.fill(false);
        o.mObligatedNotTo.fill(false);
    }
    for (const std::shared_ptr<DiplomacyObject>& deal : QLZState::get().getContractsFor(seat)) {
        for (int32_t slot : {DiplomacyObject::FROM, DiplomacyObject::TO}) {
            const std::shared_ptr<Proposal> p = deal ? deal->getProposal(slot) : nullptr;
            // Skips the other party's promises and those already kept; a deal holds one term from
            // each side and either slot may be the seat's.
            if (!p || p->mSrcPlayerIdx != seat || p->mFulfilled || !isSeat(p->mDestPlayerIdx) || !isAction(p->mAction)) continue;
            // Filed under the player the promise is about, not the one it was made to: a promise
            // to player 2 to sue player 3 marks the record of player 3.
            Opponent& o = opponent(data, p->mDestPlayerIdx);
            (p->mAgreesTo ? o.mObligatedTo : o.mObligatedNotTo)[static_cast<size_t>(p->mAction)] = true;
        }
    }
}

// ---- Terms and new offers -----------------------------------------------------------------------------

std::shared_ptr<Proposal> AIDiplomacy::buildGive(int32_t seat, int32_t partner, int32_t v, int32_t rounds,
                                                 int32_t partnerAction) {
    QLZAIPData& data = seatData(seat);
    const Corporation& c = corpOf(seat);
    const Corporation& partnerCorp = corpOf(partner);
    const Opponent& partnerView = opponent(data, partner);
    const int32_t victim = pickVictim(seat, partner);
    // Null when pickVictim finds nobody; the options that need a victim then get weight 0.
    const Opponent* victimView = isSeat(victim) ? &opponent(data, victim) : nullptr;
    auto term = std::make_shared<Proposal>();
    const int32_t r = rounds;
    const int32_t cash = c.getCash();
    const bool threat = partner == data.mBigThreatIdx;
    // Whether a standing promise to or about the player covers the action.
    auto promised = [](const Opponent* o, int32_t action) {
        return o && (o->mObligatedTo[static_cast<size_t>(action)] || o->mObligatedNotTo[static_cast<size_t>(action)]);
    };
    util::DistList options(NUM_OPTIONS);
    // Names the step being worked on, so that the log shows where an exception arose.
    char section = 'A';
    try {
        // Slots 0..3 aim at the victim: none without one.
        auto atVictim = [&](int32_t slot, int32_t weight) {
            // The weight passed in has already been worked out, even without a victim, and is
            // dropped here. Code that computes one must therefore cope with a victim of -1.
            options.setWeight(slot, victimView && !promised(victimView, slot) ? weight : 0);
        };
        // Carrying on a suit already under way weighs three times as much as starting a new one.
        atVictim(Proposal::LEGAL_ATTACK, isSuing(c, victim) ? 15 : r >= 10 && hasLegalsToUse(c) ? 5 : 0);
        section = 'B';
        // More money makes the attack likelier: 10000 cash gives 5 + 3 = 8.
        atVictim(Proposal::CRIMINAL_ATTACK, c.getNumDepts(Company::SECURITY) > 0 && cash > 2000 ? cash / 2000 + 3 : 0);
        section = 'C';
        const int32_t hacking = c.getTotalHackingPts();
        atVictim(Proposal::HACKER_ATTACK, c.getNumDepts(Company::COMPUTER_CORE) > 0 && hacking > 300 ? hacking / 300 + 3 : 0);
        section = 'D';
        // A victim valued at nothing has no building worth buying.
        const int32_t price = victimView ? corpOf(victim).getStockPrice() : 0;
        // Needs cash for 400 times the price plus 1000. At a price of 10 and 9000 cash the weight
        // is 9000 / 4000 + 2 = 4. The test for a price above 0 also protects the division.
        atVictim(Proposal::ACQUIRE_BUILDING, price > 0 && cash > 400 * price + 1000 ? cash / (400 * price) + 2 : 0);
        section = 'E';
        // The three transfers are left out when the partner already promises the same kind, as the
        // two would merely cancel out.
        options.setWeight(Proposal::TRANSFER_CASH, cash > 2000 && partnerAction != Proposal::TRANSFER_CASH ? cash / 5000 + 1 : 0);
        section = 'F';
        options.setWeight(Proposal::TRANSFER_IDEAS,
                          c.getNumIdeas() > 0 && partnerAction != Proposal::TRANSFER_IDEAS ? c.getNumIdeas() : 0);
        section = 'G';
        const int32_t legal = c.getTotalLegalPts();
        // The first 500 points are kept back: 800 points give a weight of 300 / 100 + 1 = 4.
        options.setWeight(Proposal::TRANSFER_LEGAL_POINTS,
                          legal > 500 && partnerAction != Proposal::TRANSFER_LEGAL_POINTS ? (legal - 500) / 100 + 1 : 0);
        section = 'I';
        options.setWeight(Proposal::VIRUS_SCAN, !promised(&partnerView, Proposal::VIRUS_SCAN) && hasCCsToUse(c) &&
                                                        partnerCorp.hasViruses() && !hasCCsToUse(partnerCorp)
                                                    ? 5
                                                    : 0);
        // Slots 9..12: promises to leave the partner alone.
        const std::array<int32_t, 4> sparing = {!threat && !isSuing(c, partner) && r > 5 ? 3 : 0, !threat && r < 10 ? 10 - r : 0,
                                                !threat && r < 10 ? 10 - r : 0, !threat && r < 10 ? 10 - r : 0};
        // Short deals favour these promises: at 4 rounds the last three weigh 6 apiece, while the
        // legal one needs more than 5 rounds. The big threat is offered none of them.
        for (int32_t k = 0; k < 4; ++k) {
            section = static_cast<char>('J' + k);
            options.setWeight(NOT_TO + k, promised(&partnerView, k) ? 0 : sparing[static_cast<size_t>(k)]);
        }
        section = 'N';
        options.setWeight(NOT_TO + Proposal::TRANSFER_CASH, 0);
        options.setWeight(NOT_TO + Proposal::TRANSFER_IDEAS, 0);
        options.setWeight(NOT_TO + Proposal::TRANSFER_LEGAL_POINTS,
                          victimView && !victimView->mObligatedNotTo[Proposal::TRANSFER_LEGAL_POINTS] ? 1 : 0);
        section = 'O';
        const int32_t option = drawOption(options);
        section = 'P';
        // Source and length are set before the draw is tested, so even a term without an action
        // shows whose it is.
        term->mSrcPlayerIdx = static_cast<int8_t>(seat);
        term->mRounds = field(r);
        if (option == util::DistList::NO_INDEX) {
            // No action; respondToOffer and overtures test for this before they use the term.
            term->mAction = -1;
            return term;
        }
        fillOption(*term, option, partner, victim, partner);
        // A promise to hold back has no amount, so it is complete here.
        if (!term->mAgreesTo) return term;
        const int64_t worth = std::abs(static_cast<int64_t>(v));
        switch (term->mAction) {
            case Proposal::TRANSFER_CASH: {
                // Scales the spendable cash by the worth to be matched, in whole hundreds: 15000
                // to spend and a worth of 40 give 15000 * 30 / 75 = 6000. Sums over 20000 are
                // halved until they fit, so 30000 becomes 15000.
                int64_t cashGiven = 100 * ((static_cast<int64_t>(c.howMuchCanISpend()) * (worth - 10) / 75) / 100);
                while (cashGiven > 20000) cashGiven /= 2;
                // A worth below 10 makes the sum negative; the floor turns it into a small gift.
                term->mValue = field(std::max<int64_t>(cashGiven, 200));
                break;
            }
            case Proposal::TRANSFER_IDEAS: term->mValue = 1; break;
            // A worth of 40 gives 350 points; up to 15 the floor of 100 applies.
            case Proposal::TRANSFER_LEGAL_POINTS: term->mValue = field(std::max<int64_t>(10 * worth - 50, 100)); break;
            default: break;
        }
    } catch (const std::exception& ex) {
        // The exception ends here, and the caller gets the term as far as it was filled in.
        log(std::string("Exception in buildGive(), sec. ") + section + ": " + platform::describe(ex));
    }
    return term;
}

// Draws what the seat asks of the partner. Unlike buildGive it catches nothing, so exceptions
// reach the caller.
std::shared_ptr<Proposal> AIDiplomacy::buildReceive(int32_t seat, int32_t partner, int32_t v, int32_t rounds) {
    QLZAIPData& data = seatData(seat);
    const Corporation& c = corpOf(seat);
    const Corporation& partnerCorp = corpOf(partner);
    const QLZState& s = QLZState::get();
    const int32_t victim = pickVictim(seat, partner);
    const bool hasVictim = isSeat(victim);
    const int32_t r = std::max(rounds, 0);
    const int32_t adj = enoughIncome(data);
    util::DistList options(NUM_OPTIONS);
    // The option's weight unless the partner already stands under that very promise.
    auto weigh = [&](int32_t slot, int32_t target, int32_t weight) {
        const bool does = slot < NOT_TO;
        const int32_t action = does ? slot : slot - NOT_TO;
        const bool aimed = isSeat(target);
        // Asks the game state directly, because the obligation flags cover the seat's own promises
        // and not the partner's. Negative weights, as from 2 * r - 10 in a short deal, become 0.
        options.setWeight(slot, aimed && !s.isContractTo(partner, target, action, does) ? std::max(weight, 0) : 0);
    };
    const int32_t atVictim = hasVictim ? victim : PlayerMgr::NO_PLAYER;
    weigh(Proposal::LEGAL_ATTACK, atVictim, r >= 8 ? 5 : 0);
    for (int32_t k : {Proposal::CRIMINAL_ATTACK, Proposal::HACKER_ATTACK, Proposal::ACQUIRE_BUILDING}) weigh(k, atVictim, 2);
    options.setWeight(Proposal::TRANSFER_CASH, std::max(adj, 0));
    // Ideas are sought while the seat has fewer than two: with none and an adj of 9 the weight is
    // 2 * 3 = 6. The integer division gives 0 for an adj below 3.
    options.setWeight(Proposal::TRANSFER_IDEAS, std::max((2 - c.getNumIdeas()) * (adj / 3), 0));
    options.setWeight(Proposal::TRANSFER_LEGAL_POINTS, c.isBeingSued() ? 10 : 0);
    weigh(Proposal::VIRUS_SCAN, seat, !hasCCsToUse(c) && c.hasViruses() ? 10 : 0);
    // Protection from suits pays off in longer deals: nothing up to 5 rounds, 2 at 6 rounds, 10 at
    // 10.
    weigh(NOT_TO + Proposal::LEGAL_ATTACK, seat, 2 * r - 10);
    weigh(NOT_TO + Proposal::CRIMINAL_ATTACK, seat, r);
    weigh(NOT_TO + Proposal::HACKER_ATTACK, seat, r);
    weigh(NOT_TO + Proposal::ACQUIRE_BUILDING, seat, r / 3);
    options.setWeight(NOT_TO + Proposal::TRANSFER_CASH, 0);
    weigh(NOT_TO + Proposal::TRANSFER_IDEAS, atVictim, 1);
    weigh(NOT_TO + Proposal::TRANSFER_LEGAL_POINTS, atVictim, hasVictim && isSuing(c, victim) ? 5 : 0);

    auto term = std::make_shared<Proposal>();
    term->mSrcPlayerIdx = static_cast<int8_t>(partner);
    term->mRounds = field(rounds);
    const int32_t option = drawOption(options);
    if (option == util::DistList::NO_INDEX) return term;
    fillOption(*term, option, seat, victim, seat);
    if (!term->mAgreesTo) return term;
    const int64_t worth = std::abs(static_cast<int64_t>(v));
    switch (term->mAction) {
        case Proposal::TRANSFER_CASH: {
            // Asks for a share of the partner's cash that grows with the worth, in whole hundreds:
            // a worth of 40 against 10000 cash gives 8000. The next line keeps the demand between
            // 500 and MAX_ASKED_CASH.
            const int64_t asked = 100 * ((worth * partnerCorp.getCash() / 50) / 100);
            term->mValue = static_cast<int16_t>(std::min<int64_t>(asked <= 500 ? 500 : asked, MAX_ASKED_CASH));
            break;
        }
        case Proposal::TRANSFER_IDEAS: term->mValue = 1; break;
        case Proposal::TRANSFER_LEGAL_POINTS: term->mValue = field(std::max<int64_t>(10 * worth, 100)); break;
        default: break;
    }
    return term;
}

// Chooses the third player that promises are aimed at: the big threat if it is in the game and not
// part of the deal, otherwise the player with the headquarters nearest to the partner's. The
// result is -1 when neither exists.
int32_t AIDiplomacy::pickVictim(int32_t seat, int32_t partner) {
    const int32_t threat = seatData(seat).mBigThreatIdx;
    if (threat != -1 && threat != partner && threat != seat && players().isStillInGame(threat)) return threat;
    return nearestHQ(partner, seat);
}

int32_t AIDiplomacy::nearestHQ(int32_t centre, int32_t excluded) {
    const QLZState& s = QLZState::get();
    const PlayerMgr& p = players();
    const Corporation* centreCorp = s.getCorp(centre);
    const Company* home = centreCorp ? centreCorp->getHQ() : nullptr;
    if (!home) return -1;
    int32_t nearest = -1;
    // Doubles as the search radius: a headquarters at this distance or beyond is not considered,
    // so -1 is possible even with other players in the game.
    int32_t best = NEAR_HQ;
    for (int32_t other = 0; other < SEATS; ++other) {
        if (other == centre || other == excluded || !p.isStillInGame(other)) continue;
        const Company* hq = corpOf(other).getHQ();
        if (!hq) continue;
        const int32_t d = platform::num::roundf(Market::getDistance(home, hq));
        // Distances are compared after rounding, and a tie goes to the lower seat number.
        if (d < best) {
            best = d;
            nearest = other;
        }
    }
    return nearest;
}

int32_t AIDiplomacy::pickOfferTarget(int32_t seat, int32_t wanted) {
    const PlayerMgr& p = players();
    QLZAIPData& data = seatData(seat);
    int32_t partner = -1;
    // A candidate has to score 0 or more to be chosen. That is why the -1 below rules out players
    // who can't be sent an offer.
    int32_t best = -1;
    for (int32_t other = 0; other < p.getNumPlayers(); ++other) {
        if (other == seat || !p.isStillInGame(other) || corpOf(other).getNumCompanies() == 0) continue;
        const Opponent& o = opponent(data, other);
        // The roll varies the choice between players of similar standing. Opinion 3,
        // trustworthiness 2 and a roll of 4 give 9; the big threat would get 6, and 3 if it also
        // takes no offers.
        int32_t score = o.mOpinion + o.mTrustworthiness + roll(4);
        if (other == data.mBigThreatIdx) score -= 3;
        if (wanted == Proposal::TRANSFER_LEGAL_POINTS) score += o.mLegalStrength;
        if (wanted == Proposal::VIRUS_SCAN) score += o.mHackingStrength;
        if (!o.mWillTakePropsFrom) score /= 2;
        if (!o.mCanSendPropsTo) score = -1;
        if (score > best) {
            best = score;
            partner = other;
        }
    }
    return partner;
}

// Null means that there is no time or no partner. A deal that is returned may still lack a term or
// an action, after an exception or an empty draw, so the caller has to check it before sending.
std::shared_ptr<DiplomacyObject> AIDiplomacy::buildNewOffer(int32_t seat, int32_t wanted) {
    std::shared_ptr<DiplomacyObject> offer;
    std::string section = "start";
    try {
        const QLZState& s = QLZState::get();
        const PhaseMgr* phases = Mgr::getPhaseMgr();
        const int32_t limit = s.getTurnLimit();
        // Counts when the limit is 0 or more; a negative limit is treated as no limit.
        const int32_t left = limit - (phases ? phases->getCurrentRound() : 0);
        // The game ends before a promise could run.
        if (limit >= 0 && left < 1) return nullptr;
        const int32_t partner = pickOfferTarget(seat, wanted);
        if (partner < 0) return nullptr;
        offer = std::make_shared<DiplomacyObject>();
        offer->init();
        offer->mAgreeValue = DiplomacyObject::INITIAL_OFFER;
        offer->mIsContract = false;
        section = "A";
        std::shared_ptr<Proposal> asked;
        int32_t n = 1;
        if (wanted != NOTHING) {
            section = "B";
            asked = std::make_shared<Proposal>();
            asked->mSrcPlayerIdx = static_cast<int8_t>(partner);
            asked->mDestPlayerIdx = static_cast<int8_t>(seat);
            asked->mAction = static_cast<int16_t>(wanted);
            asked->mAgreesTo = true;
            // Help needed at once is asked for within one round, and n stays 1 so that the seat's
            // own term has the same length.
            asked->mRounds = 1;
            asked->mValue = static_cast<int16_t>(wanted == Proposal::TRANSFER_LEGAL_POINTS ? 100 * roll(6) + 400 : 0);
            section = "C";
        } else {
            section = "D";
            // Adds 0 to 2 rounds six times to the starting 1, so a length lies between 1 and 13
            // with the middle ones likeliest.
            for (int i = 0; i < 6; ++i) n += roll(3) - 1;
            if (limit >= 0) n = std::min(n, left);
            // Nothing is on offer yet, so a random worth sets the size of the demand: a roll of 6
            // gives 60.
            const int32_t w = 5 * roll(12) + 30;
            asked = buildReceive(seat, partner, w, n);
            section = "E";
        }
        const int32_t e = evaluateProposal(seat, asked.get());
        section = "F";
        // The asked term is built first because its score sets how much the seat gives back.
        // buildGive uses the size of that score and ignores the sign.
        const std::shared_ptr<Proposal> offered = buildGive(seat, partner, -e, n, asked->mAction);
        section = "G";
        offer->setProposal(offered, DiplomacyObject::FROM);
        offer->setProposal(asked, DiplomacyObject::TO);
        offer->mRound = static_cast<int16_t>(n);
    } catch (const std::exception& ex) {
        log("Exception caught in buildNewOffer(), section " + section + ": " + platform::describe(ex));
    }
    return offer;
}

void AIDiplomacy::overtures(int32_t seat) {
    QLZState& s = QLZState::get();
    const PlayerMgr& p = players();
    if (s.getActivePlayerCount() <= 2 || p.getNumPlayers() <= 2 || s.getScenario() == QLZState::DUEL || !p.isStillInGame(seat))
        return;
    const Corporation& c = corpOf(seat);
    int32_t wanted = NOTHING;
    // A lawsuit takes precedence over viruses. If the 40 in 100 chance fails, wanted stays NOTHING
    // and the seat may still make a general offer below.
    if (c.isBeingSued()) {
        if (roll(100) <= 40) wanted = Proposal::TRANSFER_LEGAL_POINTS;
    } else if (c.hasViruses() && !hasCCsToUse(c)) {
        if (roll(100) <= 40) wanted = Proposal::VIRUS_SCAN;
    }
    std::shared_ptr<DiplomacyObject> offer;
    if (wanted != NOTHING) {
        offer = buildNewOffer(seat, wanted);
    } else {
        const int32_t standing = static_cast<int32_t>(s.getContractsFor(seat).size());
        // Contracts already standing lower the chance: a diplomacy of 8 with 3 contracts gives 13
        // in 100.
        if (roll(100) <= 2 * seatData(seat).mDiplomacy - standing) offer = buildNewOffer(seat, NOTHING);
    }
    if (!offer) return;
    const std::shared_ptr<Proposal> from = offer->getProposal(DiplomacyObject::FROM);
    const std::shared_ptr<Proposal> to = offer->getProposal(DiplomacyObject::TO);
    if (!from || !to || !isAction(from->mAction) || !isAction(to->mAction)) {
        // Half an offer is no offer; unsent, it never enters the registry.
        log("overtures(): player " + std::to_string(seat) + " has no complete offer this round");
        return;
    }
    sendDeal(offer, seat);
}

// Sends the deal as an internal DIPLOMACY event, carrying first the deal and then the seat as
// payload.
void AIDiplomacy::sendDeal(const std::shared_ptr<DiplomacyObject>& deal, int32_t seat) {
    event::EventMgr* events = Mgr::getEventMgr();
    if (!events) throw platform::IllegalStateException("no event manager");
    std::shared_ptr<event::GameEvent> e = event::GameEvent::create(QLZRules::DIPLOMACY);
    e->setPayload(platform::Value(deal));
    e->setPayload(seat);
    e->setInternal();
    e->setInput();
    // The sender is the index from getMyPlayerIndex() and not the computer seat, which is why the
    // seat travels in the payload.
    e->setSenderPlayerNum(players().getMyPlayerIndex());
    events->processGameEvent(e);
    // Comes after processGameEvent, which still needs the event and its payload.
    e->destroy();
}

}  // namespace vrk::ge::ai
