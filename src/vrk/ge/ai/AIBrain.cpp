/*
 * Plays the computer seats: it sets up a corporation, places its companies, plans and submits its
 * orders, bids in auctions and turns a start-up into a new corporation. Helpers at the top find
 * the seat's player, planning data and corporation or throw; set-up and placement log what fails
 * and then still send the event that reports the seat as done. ordersPhase runs one planning stage
 * per call, picked by a status that it then raises by one, and resetPlanning starts the cycle
 * again. init must come first, because the work reads the game state kept in mState.
 */
#include "vrk/ge/ai/AIBrain.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/Exceptions.h"
#include "vrk/ge/AIOrderMaker.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/PlayerSetupInfo.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/ai/AIDiplomacy.h"
#include "vrk/ge/ai/AIGoal.h"
#include "vrk/ge/ai/AIPlan.h"
#include "vrk/ge/ai/AIPlayer.h"
#include "vrk/ge/ai/BestFit.h"
#include "vrk/ge/ai/PlanMaker.h"
#include "vrk/ge/ai/AISetup.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/ai/Recon.h"
#include "vrk/ge/ai/TacticalEval.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/DistList.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge::ai {

// Maps a corporation's culture number to a trait table, so the same number restores the same
// traits in takeOver; 9 is the exception and draws new traits on each call. Numbers without a
// case, such as 0 and 8, get NONE_ARR.
void AIBrain::setPersonality(QLZAIPData& data, int32_t index) {
    switch (index) {
        case 1: data.setTraits(QLZAIPData::AGGRESSIVE_ARR); break;
        case 2: data.setTraits(QLZAIPData::PASSIVE_ARR); break;
        case 3: data.setTraits(QLZAIPData::VINDICTIVE_ARR); break;
        case 4: data.setTraits(QLZAIPData::DIPLOMAT_ARR); break;
        case 5: data.setTraits(QLZAIPData::CONQUEROR_ARR); break;
        case 6: data.setTraits(QLZAIPData::DEFENDER_ARR); break;
        case 7: data.setTraits(QLZAIPData::BULLY_ARR); break;
        case 9: data.setTraits(generatePersArray()); break;
        default: data.setTraits(QLZAIPData::NONE_ARR); break;
    }
}

// One die gives 1 to PERS_RANGE_SZ, so the - 1 puts a trait in 0 to PERS_RANGE_SZ - 1. Without
// dice it throws before anything is drawn.
std::array<int32_t, AIConstants::NUM_PERS_TRAITS> AIBrain::generatePersArray() {
    const GameMgr* game = Mgr::getGameMgr();
    util::Dice* dice = game ? game->getDice() : nullptr;
    if (!dice) throw platform::IllegalStateException("the game has no dice");
    std::array<int32_t, AIConstants::NUM_PERS_TRAITS> traits{};
    for (int32_t& trait : traits) trait = dice->roll(1, QLZAIPData::PERS_RANGE_SZ) - 1;
    return traits;
}

// ---- Shared helpers of the seat operations --------------------------------------------------

namespace {

using event::GameEvent;

constexpr int32_t NUM_PLAYER_RECEIVERS = 5;  // receiver bits 0..4: every player's screens
// Chief-executive levels of a set-up that add a trait, and the rival's evil one.
constexpr int32_t TRAIT_CEO_LEVEL = 4;
constexpr int32_t EVIL_CEO_LEVEL = 10;
// Re-draws of one company for a spread department, and picks for one filled department.
constexpr int32_t MAX_SPREAD_DRAWS = 200;
constexpr int32_t MAX_FILL_PICKS = 100;
constexpr int32_t CEO_TRAIT_SIDES = 16;

void log(const std::string& message) { VRK_DEBUG(AIBrain::CNAME, AIBrain::DEBUG_LEVEL, message); }

// This helper and the next ones turn a missing manager or record into an exception, so the callers
// can work with references and leave failures to their own catch blocks.
PlayerMgr& players() {
    PlayerMgr* p = Mgr::getPlayerMgr();
    if (!p) throw platform::IllegalStateException("no player manager");
    return *p;
}

util::Dice& dice() {
    GameMgr* g = Mgr::getGameMgr();
    util::Dice* d = g ? g->getDice() : nullptr;
    if (!d) throw platform::IllegalStateException("the game has no dice");
    return *d;
}

// The seat's player as the computer player it must be.
AIPlayer& aiPlayer(int32_t seat) {
    auto* ai = dynamic_cast<AIPlayer*>(players().getPlayer(seat));
    if (!ai) throw platform::ClassCastException("seat " + std::to_string(seat) + " holds no computer player");
    return *ai;
}

// The data is missing until startSetup, takeOver or convertFromStartup has stored it. Data of
// another class is refused in the same way, since the cast gives null for both.
QLZAIPData& seatData(const AIPlayer& player) {
    auto* data = dynamic_cast<QLZAIPData*>(player.mData.get());
    if (!data) throw platform::NullPointerException("seat " + std::to_string(player.mIndex) + " has no planning data");
    return *data;
}

Corporation& seatCorp(int32_t seat) {
    Corporation* corp = AIBrain::mState ? AIBrain::mState->getCorp(seat) : nullptr;
    if (!corp) throw platform::NullPointerException("no corporation for seat " + std::to_string(seat));
    return *corp;
}

// The seat may plan: a computer seat that has not yet completed the current phase.
bool mayPlan(const AIPlayer& player, int32_t seat) {
    // Without a phase manager no seat may plan. setConcernPriorities tests this itself, because it
    // is also reached from the set-up and from convertFromStartup, not only from ordersPhase.
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    return player.mIsAI && phases && phases->isPlayerActive(seat);
}

void addPlayerReceivers(GameEvent& e) {
    for (int32_t i = 0; i < NUM_PLAYER_RECEIVERS; ++i) e.addReceiver(i);
}

// Hands the event to the event manager, which keeps its own reference, and lets go of it.
void send(const std::shared_ptr<GameEvent>& e) {
    event::EventMgr* events = Mgr::getEventMgr();
    if (!events) throw platform::IllegalStateException("no event manager");
    events->processGameEvent(e);
    e->destroy();
}

int32_t scenarioParameter() {
    // Without a session the scenario counts as CAMPAIGN, which acquisitionsScenario turns down.
    SessionMgr* s = Mgr::getSessionMgr();
    return s ? s->getParameterInt("scenario") : QLZState::CAMPAIGN;
}

bool acquisitionsScenario(int32_t scenario) { return scenario == QLZState::SWEEP_UP || scenario == QLZState::EMPIRE; }

// ---- Placement templates ------------------------------------------------------------------------

// The department codes of a template drawn among those of the key, company by company; the
// seat keeps the template for its placement. None (logged) when the key has no template.
std::optional<std::vector<std::array<int32_t, Company::MAX_DEPTS>>> drawTemplate(const std::string& key,
                                                                                 QLZAIPData& data) {
    const std::vector<std::shared_ptr<AISetup>> candidates = AISetup::getSetupByType(key);
    if (candidates.empty()) {
        log("setup2(): no placement template for \"" + key + "\"; the departments are drawn");
        return std::nullopt;
    }
    // With four candidates the roll gives 1 to 4 and the pick 0 to 3. The empty list was turned
    // away above because it has no valid index to draw.
    const int32_t pick = dice().roll(1, static_cast<int32_t>(candidates.size())) - 1;
    // placement2 later reads this same template, so that the departments and the positions come
    // from one layout.
    data.mSetup = candidates[static_cast<size_t>(pick)];
    std::vector<std::array<int32_t, Company::MAX_DEPTS>> codes;
    for (const std::vector<int8_t>& row : data.mSetup->mDeptDistribution) {
        // Short rows keep NO_DEPT in the slots they do not cover, and codes beyond MAX_DEPTS are
        // ignored.
        std::array<int32_t, Company::MAX_DEPTS> slots{};
        slots.fill(Company::NO_DEPT);
        for (size_t j = 0; j < row.size() && j < slots.size(); ++j) slots[j] = row[j];
        codes.push_back(slots);
    }
    return codes;
}

// ---- Corporation set-up ------------------------------------------------------------------------

// Draws an index of a fresh weighted list of the given weights.
int32_t drawWeighted(const std::vector<int32_t>& weights) {
    // The list is made anew for each draw, so one seat's result does not change the odds of the
    // next.
    util::DistList list(static_cast<int32_t>(weights.size()));
    for (size_t i = 0; i < weights.size(); ++i) list.setWeight(static_cast<int32_t>(i), weights[i]);
    return list.selectIndex(dice());
}

// The culture of a new computer corporation: the index of a personality preset.
int32_t drawCulture(bool templateStyle) {
    // The position in the list is the preset number of setPersonality. These weights add up to 20,
    // so preset 0 has 5 chances in 20 and preset 3, with weight 0, has none.
    if (!templateStyle) return drawWeighted({5, 1, 5, 0, 2, 1, 3, 3});
    if (AIBrain::mState && AIBrain::mState->getScenario() == QLZState::SWEEP_UP)
        return drawWeighted({0, 5, 0, 5, 0, 5, 0, 0, 0});
    // Here the weights add up to 25: presets 1, 3, 4 and 5 have 5 chances each, 6 has 3 and 7 has
    // 2.
    return drawWeighted({0, 5, 0, 5, 5, 5, 3, 2, 0});
}

// Adds a trait the executive does not have yet, drawn among the sixteen; logged and
// skipped when the draws find none.
void addNewTrait(Executive& exec) {
    // The roll covers numbers 0 to 15, which are the plain traits, so a chief gains no flaw (16 to
    // 19) here. The bound on the draws keeps an executive who already has nearly all of them from
    // holding up the set-up.
    for (int32_t draws = 0; draws < Executive::MAX_TRAIT_DRAWS; ++draws) {
        const int32_t t = dice().roll(1, CEO_TRAIT_SIDES) - 1;
        if (!exec.hasTrait(t)) {
            exec.addTrait(t);
            return;
        }
    }
    log("The chief executive takes no further trait: " + std::to_string(Executive::MAX_TRAIT_DRAWS) +
        " draws found none he lacks");
}

// The seat's chief executive at the set-up's level; null (logged) when none can be made.
std::shared_ptr<Executive> makeCEO(const PlayerSetupInfo& setup) {
    std::shared_ptr<Executive> ceo = Executive::generateExec();
    if (!ceo) {
        log("No chief executive could be generated; the corporation starts without one");
        return nullptr;
    }
    // Level 1 or less keeps the executive as generated. Levels from 4 up add one trait, and level
    // 10 passes both tests, so it adds two and marks the executive as evil.
    if (setup.mCEOLevel > 1) {
        ceo->setLevel(setup.mCEOLevel);
        if (setup.mCEOLevel >= TRAIT_CEO_LEVEL) addNewTrait(*ceo);
        if (setup.mCEOLevel == EVIL_CEO_LEVEL) {
            addNewTrait(*ceo);
            ceo->setEvil();
        }
    }
    ceo->setExperience(0);
    return ceo;
}

void announceNewCompany(int32_t id) {
    try {
        std::shared_ptr<GameEvent> e = GameEvent::create(QLZRules::NEW_COMPANY);
        e->setOutput();
        addPlayerReceivers(*e);
        e->setPayload(id);
        send(e);
    } catch (const std::exception&) {
        // Only the screens hear of a new company; the set-up goes on without them.
    }
}

// The common start of both styles: planning data and personality, the chief executive and
// the companies (the first the headquarters). step names the work in progress for the log.
std::vector<Company*> startSetup(const PlayerSetupInfo& setup, int32_t seat, AIPlayer& player, bool templateStyle,
                                 std::string& step) {
    step = "start";
    auto data = std::make_shared<QLZAIPData>();
    data->init();
    // The player must hold the data before setConcernPriorities runs, because that method finds it
    // through the seat.
    player.mData = data;
    AIBrain::setConcernPriorities(seat);
    Corporation& corp = seatCorp(seat);
    // The culture is kept on the corporation as well as applied to the data, so takeOver can later
    // build a personality from the corporation alone.
    const int32_t culture = drawCulture(templateStyle);
    corp.setCultureId(culture);
    AIBrain::setPersonality(*data, culture);
    std::shared_ptr<Executive> ceo = makeCEO(setup);

    step = "generate companies";
    std::vector<Company*> companies;
    for (int32_t i = 0; i < setup.mNumCompanies; ++i) {
        // Only an id comes back, so the company is looked up in the registry. A failed look-up
        // ends the whole set-up, but the companies made before it are not removed.
        const int32_t id = AIBrain::mState->createCompany(seat);
        auto* company = Mgr::gameObjects().getObjectAs<Company>(id);
        if (!company) throw platform::IllegalStateException("company " + std::to_string(i) + " could not be made");
        company->setOwner(seat);
        companies.push_back(company);
        announceNewCompany(id);
    }
    // The chief sits in the headquarters, so a seat without companies places none. Company,
    // executive and corporation each store their own side of the link, and the three calls belong
    // together.
    if (!companies.empty()) {
        Company& hq = *companies.front();
        hq.setHQ(true);
        if (ceo) {
            hq.addExecutive(ceo.get());
            ceo->setCorp(&corp);
            corp.setCeoId(ceo->getID());
        }
    }
    return companies;
}

// The common end of both styles: the rules hear that the seat's corporation is set up.
void sendSetupComplete(int32_t seat) {
    // Both set-up styles reach this after their own catch, so the rules hear of the seat even when
    // its set-up failed part way. The payload is null if no corporation is found.
    try {
        std::shared_ptr<GameEvent> e = GameEvent::create(QLZRules::CORP_SETUP_COMPLETE);
        e->setSenderPlayerNum(seat);
        e->setInput();
        Corporation* corp = AIBrain::mState ? AIBrain::mState->getCorp(seat) : nullptr;
        e->setPayload(platform::Value(corp ? corp->shared_from_this() : nullptr));
        addPlayerReceivers(*e);
        send(e);
    } catch (const std::exception& ex) {
        log("Exception sending CORP_SETUP_COMPLETE event:" + platform::describe(ex));
    }
}

// Which of the support-department list's entries the "other" entry of a fill gives, as a
// department type; NO_DEPT when the list has nothing left or gives nothing for this company.
int32_t otherDept(const Company& company, util::DistList& supportList) {
    // The support list is shared by all companies of a set-up, so a draw counts for the whole
    // corporation. An administration draw for a company that already has one is spent without
    // result, and fillBuilding then picks again.
    if (!supportList.isActive()) return Company::NO_DEPT;
    switch (supportList.selectIndex(dice())) {
        case AIBrain::ADMIN: return company.hasAdmin() ? Company::NO_DEPT : Company::ADMIN;
        case AIBrain::HR: return Company::HR;
        case AIBrain::ACQ: return Company::ACQUISITIONS;
        default: return Company::NO_DEPT;
    }
}

// The fill family's common work: count departments, each picked from the building's own
// list (entries 0..2 give the types of firstThree, entry 3 one of the support list) until
// the company takes it.
void fillBuilding(Company& company, int32_t count, util::DistList& own, const std::array<int32_t, 3>& firstThree,
                  util::DistList& supportList, const char* kind) {
    // A department gets up to 100 picks, since the list may keep naming types that the company
    // refuses. The first one that finds no place ends the fill, and the log gives the shortfall: 4
    // wanted and 1 added reports 3. A count of 0 or less adds nothing.
    for (int32_t added = 0; added < count; ++added) {
        bool taken = false;
        for (int32_t pick = 0; pick < MAX_FILL_PICKS && !taken; ++pick) {
            if (!company.canExpand() || !own.isActive()) break;
            const int32_t entry = own.selectIndex(dice());
            int32_t type = Company::NO_DEPT;
            if (entry >= 0 && entry < 3) type = firstThree[static_cast<size_t>(entry)];
            if (entry == AIBrain::OTHER) type = otherDept(company, supportList);
            taken = type != Company::NO_DEPT && company.addDept(type);
        }
        if (!taken) {
            log(std::string(kind) + ": company " + std::to_string(company.getID()) + " takes " +
                std::to_string(count - added) + " department(s) less than drawn; nothing fits it any more");
            return;
        }
    }
}

// setupPlayer's departments: a building kind per company, the counts spread up to the
// set-up's number of departments, and each company filled by its kind.
void drawDepartments(const PlayerSetupInfo& setup, const std::vector<Company*>& companies, int32_t scenario) {
    const auto n = static_cast<int32_t>(companies.size());
    // An empty company list would make front() undefined and give the die below no sides.
    if (n == 0) return;
    companies.front()->addDept(Company::ADMIN);

    // The list's second argument shrinks in size as companies are added: 4 companies give -20 and
    // 9 give -10. The third value of the production entry is 1 for up to 4 companies and 4 for 10.
    util::DistList kinds(3, -(100 / (n + 1)));
    kinds.setWeight(AIBrain::SUPPORT, 20, 1, util::DistList::NO_MAX);
    kinds.setWeight(AIBrain::PRODUCTION, 50, std::max(1, n * 4 / 10), util::DistList::NO_MAX);
    kinds.setWeight(AIBrain::SPECIAL, 30, 0, util::DistList::NO_MAX);
    std::vector<int32_t> kind(static_cast<size_t>(n));
    std::vector<int32_t> counts(static_cast<size_t>(n));
    int32_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        kind[static_cast<size_t>(i)] = kinds.selectIndex(dice());
        // The headquarters starts at 2 whatever its kind, production at 3 and the others at 1. A
        // headquarters, two production companies and one other start at 2 + 3 + 3 + 1 = 9, so a
        // set-up of 12 departments leaves 3 to spread.
        const int32_t c = i == 0 ? 2 : kind[static_cast<size_t>(i)] == AIBrain::PRODUCTION ? 3 : 1;
        counts[static_cast<size_t>(i)] = c;
        total += c;
    }

    // If the starting counts already reach the set-up's number, left is 0 or less and nothing is
    // added. The test for a company with room comes before the draws, which would otherwise be
    // made in vain when all are full.
    for (int32_t left = setup.mNumDepts - total; left > 0; --left) {
        if (std::none_of(counts.begin(), counts.end(), [](int32_t c) { return c < Company::MAX_DEPTS; })) {
            log("drawDepartments: " + std::to_string(left) + " department(s) beyond " +
                std::to_string(Company::MAX_DEPTS) + " a company are not spread");
            break;
        }
        int32_t j = -1;
        for (int32_t draw = 0; draw < MAX_SPREAD_DRAWS && j < 0; ++draw) {
            // Companies are drawn evenly and full ones drawn again, so those with room share the
            // same chance. The limit on draws makes the loop end even on a long run of misses.
            const int32_t k = dice().roll(1, n) - 1;
            if (counts[static_cast<size_t>(k)] < Company::MAX_DEPTS) j = k;
        }
        if (j < 0) {
            log("drawDepartments: no company with room was drawn; " + std::to_string(left) +
                " department(s) are not spread");
            break;
        }
        ++counts[static_cast<size_t>(j)];
    }

    // One list serves all companies, so its limits count for the corporation: HR and acquisitions
    // have a maximum of 1 each. For 10 companies the weights are 4 for administration, 2 for HR
    // and 1 for acquisitions; below 3 companies the administration weight is 0.
    util::DistList support(3, -1);
    support.setWeight(AIBrain::ADMIN, n * 4 / 10, 0, util::DistList::NO_MAX);
    support.setWeight(AIBrain::HR, n / 6 + 1, 0, 1);
    support.setWeight(AIBrain::ACQ, 1, acquisitionsScenario(scenario) ? 1 : 0, 1);
    for (int32_t i = 0; i < n; ++i) {
        Company& company = *companies[static_cast<size_t>(i)];
        // The headquarters already got its ADMIN department at the top, so a count of 5 leaves 4
        // to fill.
        const int32_t c = counts[static_cast<size_t>(i)] - (i == 0 ? 1 : 0);
        switch (kind[static_cast<size_t>(i)]) {
            case AIBrain::SUPPORT: AIBrain::fillSupportBuilding(company, c, support); break;
            case AIBrain::PRODUCTION: AIBrain::fillProdBuilding(company, c, support); break;
            default: AIBrain::fillSpecialBuilding(company, c, support); break;
        }
    }
}

// A free department scores higher; 0 for a type that is not chosen this way.
int32_t freedom(const Dept& d) {
    switch (d.mType) {
        // The tests run from busiest to freest: a department researching a suit scores 0 and
        // cannot be chosen, one researching a defence 1, one scrutinizing 2 and an idle one 3.
        case Company::LEGAL: return d.mResearchingSuit ? 0 : d.mResearchingDefense ? 1 : d.mScrutinizing ? 2 : 3;
        case Company::SECURITY: return d.mLockdown ? 1 : 2;
        case Company::COMPUTER_CORE: return d.mSecurePwds ? 1 : 2;
        default: return 0;
    }
}

}  // namespace

// Set by init; while it is null, seatCorp and board throw instead of reading through it.
QLZState* AIBrain::mState = nullptr;
Market* AIBrain::mMarket = nullptr;

QLZAIPData& AIBrain::dataOf(int32_t seat) { return seatData(aiPlayer(seat)); }

Corporation& AIBrain::corpOf(int32_t seat) { return seatCorp(seat); }

void AIBrain::init() {
    QLZState& state = QLZState::get();
    mState = &state;
    mMarket = state.getMarket();
}

void AIBrain::setupPlayer(const PlayerSetupInfo& setup, int32_t seat) {
    AIPlayer& player = aiPlayer(seat);
    // A seat that the computer does not run is left alone, without a completion event.
    if (!player.mIsAI) return;
    // Declared outside the try so that the catch can still tell which part failed; startSetup
    // changes it as it goes on.
    std::string step;
    try {
        const std::vector<Company*> companies = startSetup(setup, seat, player, false, step);
        step = "depts";
        drawDepartments(setup, companies, scenarioParameter());
    } catch (const std::exception& ex) {
        log("Exception in setupPlayer():" + platform::describe(ex) + " in " + step);
    }
    sendSetupComplete(seat);
}

void AIBrain::setup2(const PlayerSetupInfo& setup, int32_t seat) {
    AIPlayer& player = aiPlayer(seat);
    if (!player.mIsAI) return;
    std::string step;
    try {
        const std::vector<Company*> companies = startSetup(setup, seat, player, true, step);
        const int32_t scenario = scenarioParameter();
        // The key needs the corporation and the draw needs the planning data, so this follows
        // startSetup. Without a template the departments are drawn as in setupPlayer, and mSetup
        // is not set here, so placement2 falls back on draws as well.
        const auto codes = drawTemplate(templateKey(setup, seatCorp(seat)), seatData(player));
        if (!codes) {
            drawDepartments(setup, companies, scenario);
        } else {
            // Stops at the shorter list: a template with fewer rows than companies leaves the last
            // companies without departments, and extra rows go unused.
            for (size_t i = 0; i < companies.size() && i < codes->size(); ++i)
                for (int32_t code : (*codes)[i]) {
                    const int32_t type = templateDept(code, scenario);
                    if (type != Company::NO_DEPT) companies[i]->addDept(type);
                }
        }
    } catch (const std::exception& ex) {
        log("Exception in setup2(): " + platform::describe(ex));
    }
    sendSetupComplete(seat);
}

// The entries of the own list must line up with the types handed to fillBuilding: the first three
// indexes stand for product, research and security, and OTHER leads to the shared support list. By
// weight alone, product has 85 chances in 130 on the first pick.
void AIBrain::fillProdBuilding(Company& company, int32_t count, util::DistList& supportList) {
    util::DistList own(4, -5);
    own.setWeight(PRODUCT, 85, 1, util::DistList::NO_MAX);
    own.setWeight(RnD, 25, 0, 1);
    own.setWeight(SECURITY, 10, 0, 1);
    own.setWeight(OTHER, 10, 0, 1);
    fillBuilding(company, count, own, {Company::PRODUCT, Company::RES_AND_DEV, Company::SECURITY}, supportList,
                 "fillProdBuilding");
}

// Works like fillProdBuilding with marketing in the lead: the weights 60, 15, 10 and 15 add up to
// 100. Only marketing has no limit; research and security are capped at 1 and the other kinds at
// 2.
void AIBrain::fillSupportBuilding(Company& company, int32_t count, util::DistList& supportList) {
    util::DistList own(4, -10);
    own.setWeight(MARKETING, 60, 1, util::DistList::NO_MAX);
    own.setWeight(1, 15, 0, 1);
    own.setWeight(2, 10, 0, 1);
    own.setWeight(OTHER, 15, 0, 2);
    fillBuilding(company, count, own, {Company::MARKETING, Company::RES_AND_DEV, Company::SECURITY}, supportList,
                 "fillSupportBuilding");
}

// All four entries have a limit here, 4, 4, 2 and 2, so the list can be used up after 12 picks;
// fillBuilding tests isActive before a pick for that reason.
void AIBrain::fillSpecialBuilding(Company& company, int32_t count, util::DistList& supportList) {
    util::DistList own(4, -10);
    own.setWeight(LEGAL, 30, 0, 4);
    own.setWeight(COMP_CORE, 30, 0, 4);
    own.setWeight(2, 25, 0, 2);
    own.setWeight(OTHER, 15, 0, 2);
    fillBuilding(company, count, own, {Company::LEGAL, Company::COMPUTER_CORE, Company::SECURITY}, supportList,
                 "fillSpecialBuilding");
}

// Five companies with 20 departments at position 2 give "5x20x2". The evil corporation has one
// fixed key whatever its size.
std::string AIBrain::templateKey(const PlayerSetupInfo& setup, const Corporation& corp) {
    if (corp.isEvilSoft()) return EVIL_TEMPLATE_KEY;
    return std::to_string(setup.mNumCompanies) + "x" + std::to_string(setup.mNumDepts) + "x" +
           std::to_string(corp.getPositionNum());
}

int32_t AIBrain::templateDept(int32_t code, int32_t scenario) {
    // The order of these tests matters: a scenario-based code may turn into SPECIAL_DEPT, which
    // the next line then resolves. SPECIAL_DEPT draws type 6, 7 or 8 and RANDOM_DEPT one of 0 to
    // 8; other codes outside the known types give NO_DEPT.
    if (code == SCEN_BASED_DEPT) code = acquisitionsScenario(scenario) ? Company::ACQUISITIONS : SPECIAL_DEPT;
    if (code == SPECIAL_DEPT) return dice().roll(1, 3) + 5;
    if (code == RANDOM_DEPT) return dice().roll(1, 9) - 1;
    return code >= Company::PRODUCT && code <= Company::COMPUTER_CORE ? code : Company::NO_DEPT;
}

// No choice is made here: the set-up has already made the chief, so the seat only reports that it
// is done.
void AIBrain::selectCEO(int32_t seat) {
    try {
        std::shared_ptr<GameEvent> e = GameEvent::create(QLZRules::SELECT_CEO_COMPLETE);
        e->setSenderPlayerNum(seat);
        e->setInput();
        addPlayerReceivers(*e);
        send(e);
    } catch (const std::exception& ex) {
        log("Exception in selectCEO:" + platform::describe(ex));
    }
}

// Only a higher score replaces the best, so among equals the first department wins and a score of
// 0 is not taken. Scores of 1, 3 and 3 give the second department; with no usable one the result
// is -1, which pickDepts treats as a refusal.
int32_t AIBrain::selectSpecialDept(int32_t seat, int32_t deptType) {
    int32_t best = -1;
    int32_t bestScore = 0;
    for (const Dept* d : seatCorp(seat).getDepts(deptType)) {
        const int32_t score = d ? freedom(*d) : 0;
        if (score > bestScore) {
            bestScore = score;
            best = d->getID();
        }
    }
    return best;
}

// ---- Orders phase -------------------------------------------------------------------------------

void AIBrain::ordersPhase(int32_t seat) {
    AIPlayer& player = aiPlayer(seat);
    if (!mayPlan(player, seat)) return;
    // A seat without planning data gets it here, before its first stage, with a personality taken
    // from the corporation's culture.
    if (!player.mData) takeOver(seat);
    QLZAIPData& data = seatData(player);
    std::string stage = "None";
    try {
        switch (data.mPlanningStatus) {
            case SET_CONCERNS: stage = "Set Concerns"; setConcernValues(seat); break;
            case SET_GOALS: stage = "Set goals"; setGoalPriorities(seat); break;
            case MAKE_PLANS: stage = "Make plans"; PlanMaker::setPlans(seat); break;
            case SET_ORDERS: stage = "Set orders"; setOrders(seat); break;
            default: return;
        }
    } catch (const std::exception& ex) {
        log("Exception caught in ordersPhase(): " + platform::describe(ex) + " - in " + stage + " for player " +
            std::to_string(seat));
    }
    // Raised even after a failure, so a stage that throws is not repeated and the seat moves on
    // toward submitting its orders. A status outside the four stages has returned above and is
    // left alone.
    ++data.mPlanningStatus;
}

void AIBrain::takeOver(int32_t seat) {
    AIPlayer& player = aiPlayer(seat);
    // The corporation is fetched before the data is made, so a seat without one throws with mData
    // still empty.
    const Corporation& corp = seatCorp(seat);
    auto data = std::make_shared<QLZAIPData>();
    data->init();
    setPersonality(*data, corp.getCultureId());
    // Stored before setConcernPriorities, which reads the traits just set through the seat.
    player.mData = data;
    setConcernPriorities(seat);
    log("Seat " + std::to_string(seat) + " taken over by the computer: planning data made for its corporation");
}

void AIBrain::setConcernValues(int32_t seat) {
    QLZAIPData& data = seatData(aiPlayer(seat));
    if (!data.mRecon) throw platform::NullPointerException("seat " + std::to_string(seat) + " has no assessment");
    data.mRecon->setConcernValues(seatCorp(seat), data);
}

// Turns a bad goal number or an empty slot into an exception, so callers can write to the goal
// directly.
AIGoal& AIBrain::goalOf(const QLZAIPData& data, int32_t goalType) {
    if (goalType < 0 || goalType >= AIGoal::NUM_GOALS)
        throw platform::IndexOutOfBoundsException("goal type " + std::to_string(goalType));
    const std::shared_ptr<AIGoal>& goal = data.mGoals[static_cast<size_t>(goalType)];
    if (!goal) throw platform::NullPointerException("no record for goal " + std::to_string(goalType));
    return *goal;
}

void AIBrain::clearPlannedGoals(const QLZAIPData& data, int32_t seat) {
    // A goal that a plan already serves, or that overBooked reports for the seat, drops to
    // priority 0.
    for (int32_t g = 0; g < AIGoal::NUM_GOALS; ++g)
        if (data.hasPlanFor(g) || data.overBooked(g, seat)) goalOf(data, g).setPriority(0);
}

void AIBrain::setGoalPriorities(int32_t seat) {
    AIPlayer& player = aiPlayer(seat);
    Corporation& corp = seatCorp(seat);
    // The win condition is one of the two or neither, so at most one bonus applies. A game won by
    // size lifts EXPAND_CORP and ADD_SPECIAL; one won by cash lifts the goals whose sums contain
    // wCash.
    const int32_t win = mState->getGameOverWin();
    const int32_t wLargest = win == QLZState::LARGEST ? WIN_COND_BONUS : 0;
    const int32_t wCash = win == QLZState::MOST_CASH ? WIN_COND_BONUS : 0;
    const int32_t cash = corp.getCash();
    if (!mayPlan(player, seat)) return;
    QLZAIPData& data = seatData(player);
    if (!data.mRecon) throw platform::NullPointerException("seat " + std::to_string(seat) + " has no assessment");
    const Recon& recon = *data.mRecon;
    // These values come from the assessment that the SET_CONCERNS stage works out, so that stage
    // has to run before this one.
    auto adj = [&recon](int32_t concern) { return recon.getAdjustedValue(concern); };
    auto set = [&data](int32_t goal, int32_t priority) { goalOf(data, goal).setPriority(priority); };
    // A defence or attack that needs a department of the type is not pursued without one
    // while the corporation is in debt.
    auto lacking = [&corp, cash](int32_t deptType) { return corp.getNumDepts(deptType) == 0 && cash < 0; };
    // This value and the next enter many of the sums below. The market-share term of
    // INCREASE_QUALITY grows with size: 5 companies earn the extra 20 while the share is below 20
    // per cent.
    const int32_t income = adj(Recon::ENOUGH_INCOME);
    const int32_t winning = adj(Recon::WIN_CONDITIONS);

    set(AIGoal::DEFENSE_EXEC,
        lacking(Company::SECURITY) ? 0 : 4 * adj(Recon::CRIME_DEFENSE) - winning);
    set(AIGoal::INCREASE_RADIUS,
        corp.howMuchCanISpend() < 1000 ? 0 : 4 * income + adj(Recon::HIGH_QUALITY) + wCash);
    set(AIGoal::INCREASE_QUALITY, 2 * income + adj(Recon::CAN_SUSTAIN_PRODS) + 2 * adj(Recon::HIGH_QUALITY) + wCash +
                                      (corp.getMarketSharePct() < 4 * corp.getNumCompanies() ? 20 : 0));
    set(AIGoal::RECRUIT_EXEC, 4 * adj(Recon::GOOD_EXEC_RATIO));
    set(AIGoal::SECURE_TILES, 3 * income - 2 * adj(Recon::LEGAL_OFFENSE) + 3 + wCash);
    set(AIGoal::NEUTRALIZE_EXEC,
        lacking(Company::SECURITY) ? 0 : 4 * adj(Recon::CRIME_OFFENSE) + winning - income);
    set(AIGoal::DEFENSE_LEGAL, lacking(Company::LEGAL) ? 0 : 4 * adj(Recon::LEGAL_DEFENSE));
    set(AIGoal::DEFENSE_HACKING, lacking(Company::COMPUTER_CORE) ? 0 : 5 * adj(Recon::HACK_DEFENSE));
    set(AIGoal::DEFENSE_SECURITY, lacking(Company::SECURITY) ? 0 : 5 * adj(Recon::CRIME_DEFENSE));
    set(AIGoal::DEFENSE_TAKEOVER, cash > 0 ? (100 - corp.getStockPrice()) / 3 : 0);
    // Cash counts in steps of 5000 worth 2 points each, so 12000 adds 4. The division drops the
    // rest, and debt takes points away in the same way.
    int32_t expand = 4 * adj(Recon::NEARBY_STARTUP) + 2 * winning - income + wLargest + 2 * (cash / 5000);
    // The term 3 * mHonor - 15 is 0 at 5, so the bonus rises without a jump: 6 adds 3 and 8 adds
    // 9.
    if (data.mHonor > 5) expand += 3 * data.mHonor - 15;
    if (data.obligatedTo(Proposal::ACQUIRE_BUILDING)) expand += AIConstants::OBLIGATION_BOOST;
    // A small corporation is pushed to grow: 1 company adds 15, 2 add 10 and 3 add 5. From 4 on
    // the term would be 0 or negative, so it is left out.
    if (corp.getNumCompanies() <= 3) expand += 20 - 5 * corp.getNumCompanies();
    set(AIGoal::EXPAND_CORP, expand);
    set(AIGoal::REPOSITION_PRODS,
        TacticalEval::worthRepositioning(corp)
            ? 3 * adj(Recon::PRODS_ON_ACTIVE) + 2 * adj(Recon::NO_PROD_OVERLAP) + income + wCash
            : 0);
    set(AIGoal::REDUCE_PAYOUTS, income + 2 * adj(Recon::NO_BLACKMAIL) - 10 +
                                    (mState->isMafia() ? corp.getTotalHushMoney() / 100 : 0));
    set(AIGoal::GATHER_INTEL, 2 * adj(Recon::KNOWLEDGE_LEVEL) + adj(Recon::HACK_OFFENSE) + adj(Recon::CRIME_OFFENSE) +
                                  adj(Recon::LEGAL_OFFENSE) + 10);
    set(AIGoal::REDUCE_OVERHEAD, cash <= 0 ? 2 * income - 10 : 0);
    set(AIGoal::REDUCE_LEGAL_FEES, income + 2 * adj(Recon::NO_LAWYER_BLOAT) - 10);
    set(AIGoal::REDUCE_GEEKS, income + 2 * adj(Recon::NO_BORED_HACKERS) - 10 +
                                  (mState->isPiracy() ? 10 * corp.getNumDepts(Company::COMPUTER_CORE) : 0));
    set(AIGoal::MOVE_EXECS, 5 * adj(Recon::GOOD_EXEC_LOCS));
    set(AIGoal::OFFENSE_LEGAL, 4 * adj(Recon::LEGAL_OFFENSE) + winning + 10 + (corp.hasReadySuit() ? 10 : 0));
    set(AIGoal::ADD_SPECIAL, cash < 0 ? 0
                                      : wLargest - income - adj(Recon::LEGAL_OFFENSE) - adj(Recon::HACK_OFFENSE) -
                                            adj(Recon::CRIME_OFFENSE));
    set(AIGoal::OFFENSE_HACKING, 4 * adj(Recon::HACK_OFFENSE) + winning + 10);
    set(AIGoal::OFFENSE_SECURITY, 4 * adj(Recon::CRIME_OFFENSE) + winning + 10);
    AIDiplomacy::overtures(seat);
    // Must stay after the calls of set, which would overwrite its zeros.
    clearPlannedGoals(data, seat);
}

std::vector<std::shared_ptr<Order>> AIBrain::takeDueOrders(std::vector<std::shared_ptr<AIPlan>>& plans) {
    std::vector<std::shared_ptr<Order>> due;
    // A plan gives at most one order a round. The result keeps the sequence of the plans, and its
    // index later serves as the column number in the fit.
    for (const std::shared_ptr<AIPlan>& plan : plans) {
        if (!plan || !plan->hasActionThisTurn()) continue;
        std::shared_ptr<Order> order = plan->getThisTurnsOrder();
        // A null order would make getOrderData throw and cost the seat all orders of the round, so
        // a bad step is dropped alone.
        if (!order) {
            log("setOrders(): a due step of a plan holds no order; it is skipped");
        } else if (order->mOrderNum < 0 || order->mOrderNum >= Order::NUM_ORDERS) {
            log("setOrders(): a due step holds order id " + std::to_string(order->mOrderNum) + "; it is skipped");
        } else {
            due.push_back(std::move(order));
        }
    }
    return due;
}

void AIBrain::setOrders(int32_t seat) {
    AIPlayer& player = aiPlayer(seat);
    if (!mayPlan(player, seat)) return;
    QLZAIPData& data = seatData(player);
    try {
        Corporation& corp = seatCorp(seat);
        // A corporation that may give no order skips planTuneup too, so this method leaves its
        // plans as they are and only makes the submission below.
        if (corp.getNumOrders() > 0) {
            const std::vector<std::shared_ptr<Order>> due = takeDueOrders(data.mPlans);
            if (!due.empty()) {
                const std::vector<FeatureRow> orderRows = getOrderData(due);
                const std::vector<FeatureRow> execRows = getExecData(corp.getExecs());
                // Rows are executives and columns are orders, the same way round as the answer of
                // getBestFit: given[e] is the order for row e, or negative for none.
                BestFit::Matrix scores(execRows.size(), std::vector<int32_t>(orderRows.size(), 0));
                for (size_t e = 0; e < execRows.size(); ++e)
                    for (size_t o = 0; o < orderRows.size(); ++o) scores[e][o] = calcFitness(execRows[e], orderRows[o]);
                BestFit fit(std::move(scores));
                fit.calcBestFit();
                const std::vector<int32_t> given = fit.getBestFit();
                // The old set is emptied before the new orders go in, because the same object is
                // sent as the payload round after round.
                data.mOrders->clear();
                for (size_t e = 0; e < given.size(); ++e) {
                    if (given[e] < 0) continue;
                    const std::shared_ptr<Order>& order = due[static_cast<size_t>(given[e])];
                    // The executive must be set first, since pickDepts and pickAdditionalParams
                    // find the corporation through mExecId. An order for which either of them
                    // finds nothing is left out of the set.
                    order->mExecId = execRows[e][ID];
                    if (pickDepts(*order) && pickAdditionalParams(*order)) data.mOrders->addOrder(order);
                }
            }
            // Called even when nothing was due, so the plans are kept up in a round that allows an
            // order but has none ready.
            PlanMaker::planTuneup(data.mPlans);
        }
    } catch (const std::exception& ex) {
        log("Exception in setOrders(): " + platform::describe(ex));
    }
    // A try of its own, so that the rules get a submission from the seat even when the planning
    // above failed; they then get whatever mOrders holds.
    try {
        std::shared_ptr<GameEvent> e = GameEvent::create(QLZRules::SUBMIT_ORDERS);
        e->setSenderPlayerNum(seat);
        e->setInput();
        e->addReceiver(event::VRKEventConstants::INTERNAL);
        e->setPayload(platform::Value(data.mOrders));
        send(e);
    } catch (const std::exception& ex) {
        log("Exception in setOrders():" + platform::describe(ex));
    }
}

// ---- Executives fitted to the round's orders ----------------------------------------------------

std::vector<AIBrain::FeatureRow> AIBrain::getOrderData(const std::vector<std::shared_ptr<Order>>& orders) {
    // All columns start at 0, which calcFitness reads as not asked for. A department column holds
    // the number of departments that the executive's network must reach.
    std::vector<FeatureRow> rows(orders.size(), FeatureRow{});
    for (size_t i = 0; i < orders.size(); ++i) {
        if (!orders[i]) throw platform::NullPointerException("no order at " + std::to_string(i));
        const Order& order = *orders[i];
        const int32_t id = order.mOrderNum;
        FeatureRow& row = rows[i];
        // In hundreds: a base cost of 1500 becomes 15, which a frugal executive's 5 turns into 75
        // points of fitness.
        row[COST] = OrderCosts::getBaseCost(id) / 100;
        switch (order.getCategory()) {
            case Order::CORPORATE: row[CORP_DPT] = 1; break;
            // A campaign asks for 4, the number that the "depts" kind of pickDepts names, so a
            // network with 3 marketing departments does not match.
            case Order::MARKETING: row[MARKET_DPT] = id == Order::AD_CAMPAIGN ? 4 : 1; break;
            case Order::RnD: row[RnD_DPT] = 1; break;
            case Order::ADMIN: row[ADMIN_DPT] = 1; break;
            case Order::HR: row[HR_DPT] = 1; break;
            case Order::ACQUISITIONS:
                row[ACQ_DPT] = 1;
                if (id == Order::ACQUIRE_COMPANY) row[TAKEOVER] = 1;
                break;
            case Order::LEGAL:
                // A patent ruling asks for four legal departments. A suit asks only for the
                // corporate column, which getExecData sets to 1 in all its rows, so no executive
                // is ruled out for it.
                if (id == Order::PATENT_RULING) row[LEGAL_DPT] = 4;
                else if (id == Order::SUE) row[CORP_DPT] = 1;
                else row[LEGAL_DPT] = 1;
                break;
            case Order::CRIMINAL:
                row[SECURITY_DPT] = 1;
                row[CRIME_CAT] = 1;
                // Copied so that a connected executive, whose CRIME_COST is twice his level, gains
                // more on dearer crimes: level 3 and a base cost of 1000 add 6 * 10 = 60.
                row[CRIME_COST] = row[COST];
                if (order.isOffensive()) row[CRIME_OFF] = 5;
                break;
            case Order::HACKING:
                row[COMPUTER_DPT] = id == Order::NETWORK_FIREWALL ? 4 : 1;
                // An executive's CPS value is his network's number of computer cores, so 3 cores
                // add 15 points to an attack.
                if (order.isOffensive()) row[CPS] = 5;
                break;
            default: break;
        }
    }
    return rows;
}

std::vector<AIBrain::FeatureRow> AIBrain::getExecData(const std::vector<Executive*>& execs) {
    // The extra row below needs an executive to repeat, so an empty list is refused.
    if (execs.empty()) throw platform::NoSuchElementException("the corporation has no executives");
    // Department type of each department column, ADMIN_DPT to COMPUTER_DPT.
    static constexpr std::array<int32_t, COMPUTER_DPT - ADMIN_DPT + 1> COLUMN_TYPES = {
        Company::ADMIN, Company::MARKETING, Company::RES_AND_DEV, Company::HR,
        Company::ACQUISITIONS, Company::LEGAL, Company::SECURITY, Company::COMPUTER_CORE};
    // One row more than there are executives. The last repeats the executive found at the
    // headquarters, or the last in the list when none is there, and carries the same id, so he can
    // be given two orders.
    std::vector<FeatureRow> rows(execs.size() + 1, FeatureRow{});
    const Executive* headquarters = nullptr;
    for (size_t r = 0; r < rows.size(); ++r) {
        const Executive* exec = r < execs.size() ? execs[r] : headquarters ? headquarters : execs.back();
        if (!exec) throw platform::NullPointerException("no executive at " + std::to_string(r));
        const Company* company = exec->getCompany();
        if (!company)
            throw platform::NullPointerException("executive " + std::to_string(exec->getID()) + " has no company");
        if (r < execs.size() && company->isHQ()) headquarters = exec;
        FeatureRow& row = rows[r];
        const int32_t level = exec->getLevel();
        if (exec->hasTrait(Executive::FRUGAL)) row[COST] = 5;
        if (exec->hasTrait(Executive::CONNECTED)) {
            row[CRIME_COST] += 2 * level;
            row[CRIME_CAT] += 5;
        }
        if (exec->hasTrait(Executive::SHADY)) {
            row[CRIME_CAT] += 5;
            row[CRIME_OFF] += 2 * level;
        }
        if (exec->hasTrait(Executive::ZORVANE)) row[TAKEOVER] = 5;
        // The array is indexed by department type, so COLUMN_TYPES translates a feature column
        // into the type to read.
        const auto network = company->getNetworkDepts();
        for (size_t c = 0; c < COLUMN_TYPES.size(); ++c)
            row[ADMIN_DPT + c] = network[static_cast<size_t>(COLUMN_TYPES[c])];
        row[CORP_DPT] = 1;
        row[CPS] = network[Company::COMPUTER_CORE];
        row[ID] = exec->getID();
    }
    return rows;
}

int32_t AIBrain::calcFitness(const FeatureRow& exec, const FeatureRow& order) {
    // Multiplying by the matches makes the score 0 when no required department is there in
    // sufficient number, whatever the traits. The + 1 keeps an executive who has the department
    // but no fitting trait above 0. A shady one of level 3 without other traits scores 6 * 5 + 1 =
    // 31 on an offensive crime with one match.
    int32_t matches = 0;
    for (int32_t k = ADMIN_DPT; k <= CORP_DPT; ++k)
        if (order[k] > 0 && exec[k] >= order[k]) ++matches;
    return (exec[COST] * order[COST] + 1 + exec[CRIME_COST] * order[CRIME_COST] + exec[TAKEOVER] * order[TAKEOVER] +
            exec[CRIME_OFF] * order[CRIME_OFF] + exec[CPS] * order[CPS]) *
           matches;
}

namespace {

// The executive who gives the order, and the index of his corporation.
const Executive& issuerOf(const Order& order) {
    const auto* exec = Mgr::gameObjects().getObjectAs<Executive>(order.mExecId);
    if (!exec) throw platform::NullPointerException("no executive " + std::to_string(order.mExecId));
    if (!exec->getCorp())
        throw platform::NullPointerException("executive " + std::to_string(order.mExecId) + " has no corporation");
    return *exec;
}

}  // namespace

bool AIBrain::pickDepts(Order& order) {
    const int32_t owner = issuerOf(order).getCorp()->getIndex();
    util::HashVector& params = *order.mParams;
    // The kind the order's own key gives, and how many departments it names.
    static constexpr std::array<std::pair<const char*, std::pair<int32_t, int32_t>>, 4> KINDS = {{
        {"deptId", {DEPT_ID, 1}}, {"deptIdx", {DEPT_IDX, 1}}, {"depts", {DEPTS, 4}}, {"ccId", {CC_IDX, 1}}}};
    // Without a known key the kind stays DEPT_ID with a count of 0. A corporate order without a
    // key then passes with deptId 0, since single stays 0.
    int32_t kind = DEPT_ID;
    int32_t count = 0;
    for (const auto& [key, what] : KINDS) {
        if (!params.containsKey(platform::Value(key))) continue;
        kind = what.first;
        count = what.second;
        // The builder's entry is removed first, since the chosen department goes in under a key
        // again at the end. The first key found decides, and the others are not looked at.
        params.removeWithKey(platform::Value(key));
        break;
    }
    // A category's departments have the category's number as type (CRIMINAL: security,
    // HACKING: computer cores); legal, security and computer-core orders take the freest.
    const int32_t category = order.getCategory();
    int32_t single = 0;
    std::shared_ptr<platform::IntArray> several;
    switch (category) {
        case Order::CORPORATE: break;
        case Order::RnD:
        case Order::ADMIN:
        case Order::HR:
        case Order::ACQUISITIONS: single = AIOrderMaker::selectUnusedDept(owner, category); break;
        case Order::CRIMINAL: single = selectSpecialDept(owner, category); break;
        case Order::MARKETING:
            if (count == 1) single = AIOrderMaker::selectUnusedDept(owner, category);
            else several = AIOrderMaker::selectUnusedDepts(owner, category, count);
            break;
        case Order::LEGAL:
        case Order::HACKING:
            if (count == 1) single = selectSpecialDept(owner, category);
            else several = AIOrderMaker::selectUnusedDepts(owner, category, count);
            break;
        default: break;
    }
    switch (kind) {
        // A result of -1 means that no department could be chosen, and the false makes setOrders
        // leave the order out this round.
        case DEPT_ID: params.addWithKey(platform::Value("deptId"), single); return single != -1;
        case DEPTS: params.addWithKey(platform::Value("depts"), platform::Value(several)); return true;
        case CC_IDX: params.addWithKey(platform::Value("ccId"), single); return single != -1;
        default: return false;
    }
}

bool AIBrain::pickAdditionalParams(Order& order) {
    const Executive& exec = issuerOf(order);
    // Only a hiring order has something left to choose; without a suitable prospect it is refused
    // and setOrders leaves it out.
    if (order.mOrderNum != Order::HIRE_PROSPECT) return true;
    const int32_t id = TacticalEval::chooseExecToHire(*exec.getCorp());
    if (id == -1) return false;
    replaceParam(order, "newExecId", id);
    return true;
}

void AIBrain::replaceParam(Order& order, const std::string& key, int32_t value) {
    // Removed before it is added, so that the old value does not remain beside the new one.
    order.mParams->removeWithKey(platform::Value(key));
    order.mParams->addWithKey(platform::Value(key), value);
}

void AIBrain::resetPlanning(int32_t seat) {
    // A seat without planning data (not set up, or another kind of computer player) has
    // nothing to re-arm.
    const auto* player = dynamic_cast<const AIPlayer*>(players().getPlayer(seat));
    auto* data = player ? dynamic_cast<QLZAIPData*>(player->mData.get()) : nullptr;
    // A seat still in the middle of its stages is left alone, so a second call before the cycle
    // has finished changes nothing.
    if (!player || !player->mIsAI || !data || data->mPlanningStatus != COMPLETE) return;
    data->mPlanningStatus = SET_CONCERNS;
    // Keeps last round's orders from being submitted again when setOrders finds nothing due, since
    // it empties the set only for new ones.
    if (data->mOrders) data->mOrders->clear();
}

void AIBrain::setConcernPriorities(int32_t seat) {
    AIPlayer& player = aiPlayer(seat);
    if (!mayPlan(player, seat)) return;
    QLZAIPData& data = seatData(player);
    if (!data.mRecon) throw platform::NullPointerException("seat " + std::to_string(seat) + " has no assessment");
    // Aggression counts double. Values of 9, 5 and 4 give 2 * 9 + 5 + 4 = 27, so the defence
    // priority is -2 + 5 = 3 and the plain attack priority 2 + 5 = 7; integer division drops the
    // remainder toward 0.
    const int32_t attack = 2 * data.mAggressive + data.mViolence + data.mBravery;
    const int32_t defence = (-attack) / 10 + 5;
    const int32_t p = data.mPatience;
    // The position in this array is the concern's number, so an entry must not be moved. Patience
    // splits two of them: with an attack of 27 and a patience of 2 they become (27 - 2 + 5) / 10 +
    // 5 = 8 and (27 + 2 - 5) / 10 + 5 = 7.
    const std::array<int32_t, Recon::NUM_CONCERNS> priorities = {
        10, 10, 8, 8, 4, 4, 4, defence, defence, defence, attack / 10 + 5, (attack - p + 5) / 10 + 5,
        (attack + p - 5) / 10 + 5, 10, 7, 5, 10, 5, 5, 10, 7};
    for (size_t i = 0; i < priorities.size(); ++i) data.mRecon->mConcerns[i].mPriority = priorities[i];
}

void AIBrain::newProposal(int32_t seat, int32_t offering) {
    PlayerMgr& p = players();
    // A player who has left the game neither offers nor gets an answer.
    if (!p.isStillInGame(seat) || !p.isStillInGame(offering)) return;
    DiplomacyObject* deal = seatCorp(seat).getProposalWith(offering);
    if (!deal) throw platform::NullPointerException("no deal with player " + std::to_string(offering));
    QLZAIPData& data = seatData(aiPlayer(seat));
    QLZAIPData::opponentData& opponent = data.mOppData.at(static_cast<size_t>(offering));
    // NOT_NOW and CONTRACT leave the opponent's setting as it was and get no answer. NEVER stops
    // proposals to this player until a later deal reaches the default case and allows them again.
    switch (deal->mAgreeValue) {
        case DiplomacyObject::NOT_NOW:
        case DiplomacyObject::CONTRACT: return;
        case DiplomacyObject::NEVER: opponent.mCanSendPropsTo = false; return;
        default: opponent.mCanSendPropsTo = true; break;
    }
    std::shared_ptr<DiplomacyObject> answer = AIDiplomacy::respondToOffer(seat, *deal, offering);
    if (!answer) return;
    try {
        AIDiplomacy::sendDeal(answer, seat);
    } catch (const std::exception&) {
        // The answer is lost; the offering player may ask again.
    }
}

}  // namespace vrk::ge::ai

// ---- Placement and bids ---------------------------------------------------------------------

namespace vrk::ge::ai {

namespace {

constexpr int32_t NO_TILE_CENTRE = 10;
constexpr int32_t OUTER_DISTANCE = 2;
// A corporation poorer than this counts as a poor rival when bidding for ideas.
constexpr int32_t POOR_CASH = 5000;
constexpr int32_t BID_UNIT = 100;
constexpr int32_t STARTUP_STOCK_PRICE = 5;
constexpr int32_t SEAT_SKINS = 6;
constexpr int32_t MAX_SKIN_DRAWS = 200;

// The game state's board as it is now: a load or a new game replaces the board that init
// kept in mMarket.
Market& board() {
    Market* market = AIBrain::mState ? AIBrain::mState->getMarket() : nullptr;
    if (!market) throw platform::IllegalStateException("the game has no board");
    return *market;
}

bool allowed(const AIBrain::Area& area, int32_t x, int32_t y) {
    // The bounds are tested before the area is read, since an anchor near the edge can give
    // coordinates below 0 or past the grid.
    return x >= 0 && x < AIBrain::GRID_SIZE && y >= 0 && y < AIBrain::GRID_SIZE &&
           area[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

// Places the company on (x, y) when the seat's area allows the tile and the board takes it.
bool tryTile(int32_t seat, const AIBrain::Area& area, int32_t x, int32_t y, Company& company) {
    // The plain tests come first and placeCompany last, because it puts the company on the board
    // when it succeeds. The board has bounds of its own, so a tile inside the area's grid is
    // tested against them as well.
    return allowed(area, x, y) && board().coordsInBounds(x, y) &&
           AIBrain::mState->placeCompany(seat, x, y, &company);
}

// The fallback of a company that the draws could not place: the free allowed tiles by their
// distance from the centre, ties in scan order (x, then y), until one takes it.
void placeNearCentre(int32_t seat, const AIBrain::Area& area, const util::VRKPoint& centre, Company& company) {
    struct Candidate {
        int32_t distance, x, y;
    };
    std::vector<Candidate> tiles;
    for (int32_t x = 0; x < AIBrain::GRID_SIZE; ++x)
        for (int32_t y = 0; y < AIBrain::GRID_SIZE; ++y) {
            const Tile* tile = board().getTile(x, y);
            if (!allowed(area, x, y) || !tile || tile->getCompany()) continue;
            // The squared distance gives the same ranking as the distance itself without a root.
            const int32_t dx = x - centre.x, dy = y - centre.y;
            tiles.push_back({dx * dx + dy * dy, x, y});
        }
    // Stable, so that ties keep the scan order: around a centre of (5, 5) the neighbours at
    // distance 1 are tried as (4, 5), (5, 4), (5, 6), (6, 5).
    std::stable_sort(tiles.begin(), tiles.end(), [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    for (const Candidate& c : tiles)
        if (AIBrain::mState->placeCompany(seat, c.x, c.y, &company)) return;
    log("placement: company " + std::to_string(company.getID()) + " of seat " + std::to_string(seat) +
        " finds no free tile in its area and stays off the board");
}

// A list of the eight directions, each to be drawn once.
util::DistList directionList() {
    util::DistList list(AIBrain::NUM_DIRECTIONS, -1);
    for (int32_t d = 0; d < AIBrain::NUM_DIRECTIONS; ++d) list.setWeight(d, 1, 0, 1);
    return list;
}

// The game event of a seat's answer in a phase: from the seat, marked input, to the given
// receiver bits, with an int payload when there is one.
void sendForSeat(int32_t id, int32_t seat, std::optional<int32_t> payload, bool toPlayers) {
    std::shared_ptr<GameEvent> e = GameEvent::create(id);
    e->setSenderPlayerNum(seat);
    e->setInput();
    // Bids and the go-ahead for ideas go to INTERNAL alone; a finished placement goes to the
    // players' receivers 0 to 4 instead.
    if (toPlayers) {
        addPlayerReceivers(*e);
    } else {
        e->addReceiver(event::VRKEventConstants::INTERNAL);
    }
    if (payload) e->setPayload(*payload);
    send(e);
}

void sendPlacementComplete(int32_t seat) {
    try {
        sendForSeat(QLZRules::PLACEMENT_COMPLETE, seat, std::nullopt, true);
    } catch (const std::exception& ex) {
        log("Exception while sending PLACEMENT_COMPLETE event:" + platform::describe(ex));
    }
}

// The first style's work; the caller sends the completion.
void placeByDraws(int32_t seat) {
    Corporation& corp = seatCorp(seat);
    const AIBrain::Area area = AIBrain::mState->getPlacementInfo(seat);
    const util::VRKPoint centre = AIBrain::findCenterPlacement(area);
    const int32_t n = corp.getNumCompanies();
    // A quarter of the companies, rounded down, are inner ones, and the headquarters is counted
    // apart: 9 companies give 2 inner and 6 outer.
    const int32_t innerRoom = n / 4;
    const int32_t outerRoom = n - n / 4 - 1;

    // Direction lists of the anchors: 0 .. innerRoom - 1 the inner companies, innerRoom the
    // headquarters.
    std::vector<util::DistList> directions;
    for (int32_t a = 0; a <= innerRoom; ++a) directions.push_back(directionList());
    // Refers to the last element, so the vector must not grow after this. The inner companies and
    // the outer ones anchored at the headquarters draw from this same list, which keeps a
    // direction used for one from being offered to another.
    util::DistList& hqDirections = directions.back();
    util::DistList anchors(innerRoom + 1, -1);
    // An inner company can be drawn as anchor up to 4 times, and the headquarters less often the
    // more inner companies there are: with 2 of them its weight and limit are 4 - 2 = 2.
    for (int32_t a = 0; a < innerRoom; ++a) anchors.setWeight(a, 4, 0, 4);
    anchors.setWeight(innerRoom, 4 - innerRoom, 0, 4 - innerRoom);

    Company* hq = nullptr;
    std::vector<Company*> inner, outer;
    for (Company* c : corp.getCompanies()) {
        if (!c) continue;
        // Companies without products take the inner places first; one with products gets an inner
        // place only once the outer places are full. A second headquarters is sorted like the
        // other companies.
        if (c->isHQ() && !hq) {
            hq = c;
        } else if (static_cast<int32_t>(inner.size()) < innerRoom &&
                   (c->getNumProducts() == 0 || static_cast<int32_t>(outer.size()) >= outerRoom)) {
            inner.push_back(c);
        } else {
            outer.push_back(c);
        }
    }
    // Placed before the others, because outer companies anchored here read its coordinates. The
    // centre may be a tile that is not allowed or already taken, hence the fallback.
    if (hq && !tryTile(seat, area, centre.x, centre.y, *hq)) placeNearCentre(seat, area, centre, *hq);

    // A larger area puts the inner companies further out. With fewer than TILES_PER_STEP tiles the
    // step is 0 and aims at the centre itself, so the fallback then decides if that tile is taken.
    const int32_t step = AIBrain::getPlacementArea(area) / AIBrain::TILES_PER_STEP;
    int32_t remembered = -1;
    for (size_t i = 0; i < inner.size(); ++i) {
        Company& c = *inner[i];
        int32_t d = -1;
        // The second of a pair goes opposite the first: index 1, which is (1, 0), is answered by
        // (1 + 4) % 8 = 5, which is (-1, 0).
        if (i % 2 == 1 && remembered >= 0) {
            d = remembered;
        } else if ((d = hqDirections.selectIndex(dice())) >= 0) {
            remembered = (d + 4) % AIBrain::NUM_DIRECTIONS;
        }
        bool placed = false;
        // Every refused direction is drawn anew from the headquarters' list, which gives each
        // direction once.
        while (d >= 0 && !placed) {
            // getDirection counts from 1 and the lists count from 0.
            const util::VRKPoint dir = AIBrain::getDirection(d + 1);
            placed = tryTile(seat, area, centre.x + step * dir.x, centre.y + step * dir.y, c);
            if (placed) {
                directions[i].addToWeight(remembered, -1);
            } else if ((d = hqDirections.selectIndex(dice())) >= 0) {
                remembered = (d + 4) % AIBrain::NUM_DIRECTIONS;
            }
        }
        if (!placed) placeNearCentre(seat, area, centre, c);
    }

    for (Company* c : outer) {
        bool placed = false;
        int32_t tries = 0;
        // A negative k means that no anchor is left and ends the loop. After TRIES_PER_ANCHOR
        // misses another anchor is drawn, so a crowded one does not take up all the attempts.
        for (int32_t k = anchors.selectIndex(dice()); k >= 0 && !placed;) {
            // Index innerRoom is the headquarters and the lower ones are the inner companies; an
            // anchor that does not exist makes the try a miss.
            const Company* anchor = k == innerRoom ? hq : static_cast<size_t>(k) < inner.size() ? inner[static_cast<size_t>(k)] : nullptr;
            // A draw of -1 becomes direction 0, which getDirection answers with (0, 0). The target
            // is then the anchor's own tile, which counts as a miss while the anchor stands on it.
            const int32_t d = directions[static_cast<size_t>(k)].selectIndex(dice());
            const util::VRKPoint dir = AIBrain::getDirection(d + 1);
            placed = anchor && tryTile(seat, area, anchor->getX() + OUTER_DISTANCE * dir.x,
                                       anchor->getY() + OUTER_DISTANCE * dir.y, *c);
            if (!placed && ++tries >= AIBrain::TRIES_PER_ANCHOR) {
                tries = 0;
                k = anchors.selectIndex(dice());
            }
        }
        if (!placed) placeNearCentre(seat, area, centre, *c);
    }
}

}  // namespace

void AIBrain::placeCompanies(int32_t seat) {
    try {
        placeByDraws(seat);
    } catch (const std::exception& ex) {
        log("Exception in placeCompanies():" + platform::describe(ex));
    }
    // Sent after a failure too, so the seat still reports its placement; companies not reached by
    // then are left as they were.
    sendPlacementComplete(seat);
}

void AIBrain::placement2(int32_t seat) {
    try {
        Corporation& corp = seatCorp(seat);
        const auto* data = dynamic_cast<const QLZAIPData*>(aiPlayer(seat).mData.get());
        const std::shared_ptr<AISetup> setup = data ? data->mSetup : nullptr;
        const std::vector<Company*> companies = corp.getCompVector();
        const auto n = static_cast<int32_t>(companies.size());
        std::string why;
        if (!setup || !setup->isValid(why) || setup->mNumCompanies < n) {
            log("placement2(): seat " + std::to_string(seat) + " has no template for its " + std::to_string(n) +
                " companies; they are placed by draws");
            // placeCompanies sends the completion itself, so this path returns at once and the
            // event goes out a single time.
            placeCompanies(seat);
            return;
        }
        const Area area = mState->getPlacementInfo(seat);
        const util::VRKPoint centre = findCenterPlacement(area);
        for (int32_t i = 0; i < n; ++i) {
            Company* c = companies[static_cast<size_t>(i)];
            // An empty entry is skipped without closing the gap, since the template matches
            // companies by position.
            if (!c) continue;
            const int32_t parent = setup->mParentIndexes[static_cast<size_t>(i)];
            // A negative parent means the centre. Otherwise the offset counts from where the
            // parent stands now: a parent at (8, 9) and an offset of (2, -1) give (10, 8). A
            // parent has to come earlier in the list to be on the board already, and if the
            // fallback moved it, its children follow.
            const Company* base = parent < 0 ? nullptr : companies[static_cast<size_t>(parent)];
            const util::VRKPoint& offset = *setup->mOffsets[static_cast<size_t>(i)];
            const int32_t x = (base ? base->getX() : centre.x) + offset.x;
            const int32_t y = (base ? base->getY() : centre.y) + offset.y;
            if (!tryTile(seat, area, x, y, *c)) placeNearCentre(seat, area, centre, *c);
        }
    } catch (const std::exception& ex) {
        log("Exception in placement2():" + platform::describe(ex));
    }
    sendPlacementComplete(seat);
}

util::VRKPoint AIBrain::findCenterPlacement(const Area& area) {
    // Start values that the first allowed tile replaces; maxX still at -1 afterwards means that
    // the area is empty.
    int32_t minX = GRID_SIZE, maxX = -1, minY = GRID_SIZE, maxY = -1;
    for (int32_t x = 0; x < GRID_SIZE; ++x)
        for (int32_t y = 0; y < GRID_SIZE; ++y)
            if (area[static_cast<size_t>(x)][static_cast<size_t>(y)]) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0) return util::VRKPoint(NO_TILE_CENTRE, NO_TILE_CENTRE);
    // Columns 3 to 8 and rows 4 to 10 give (5, 7). Only the outermost tiles count, so the centre
    // of an irregular area can lie outside it.
    return util::VRKPoint((minX + maxX) / 2, (minY + maxY) / 2);
}

int32_t AIBrain::getPlacementArea(const Area& area) {
    int32_t n = 0;
    for (const auto& column : area) n += static_cast<int32_t>(std::count(column.begin(), column.end(), true));
    return n;
}

// The steps go round the circle in order, so adding 4 to an index turns it about, which
// placeByDraws relies on: index 0 is (1, -1) and index 4 is (-1, 1). A number outside 1 to 8 gives
// no movement rather than an error.
util::VRKPoint AIBrain::getDirection(int32_t direction) {
    static constexpr std::array<std::array<int32_t, 2>, NUM_DIRECTIONS> STEPS = {
        {{1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}}};
    if (direction < 1 || direction > NUM_DIRECTIONS) return util::VRKPoint(0, 0);
    const auto& s = STEPS[static_cast<size_t>(direction - 1)];
    return util::VRKPoint(s[0], s[1]);
}

// ---- Bids ---------------------------------------------------------------------------------------

void AIBrain::ideaBid(int32_t seat) {
    // Worked out before the try, so an error in the amount reaches the caller and only a failed
    // sending is logged.
    const int32_t bid = ideaBidAmount(seat);
    try {
        sendForSeat(QLZRules::SUBMIT_IDEA_BID, seat, bid, false);
    } catch (const std::exception& ex) {
        log("Exception in ideaBid():" + platform::describe(ex));
    }
}

int32_t AIBrain::ideaBidAmount(int32_t seat) {
    if (!mState) throw platform::IllegalStateException("the computer players have no game state");
    const int64_t avgWin = mState->getAvgWin();
    int32_t poor = 0;
    for (int32_t i = 0; i < QLZState::MAX_PLAYERS; ++i) {
        const Corporation* c = mState->getCorp(i);
        // A rival with at least one company and cash below 5000 adds 100 to the bid before it is
        // bounded; the seat itself does not count.
        if (i != seat && c && c->getNumCompanies() >= 1 && c->getCash() < POOR_CASH) ++poor;
    }
    const Corporation& corp = seatCorp(seat);
    const int32_t spend = corp.howMuchCanISpend();
    const int32_t n = mState->getNumIdeasForSale();
    // Guards the division by n below and makes sure that the smallest bid of 100 can be paid;
    // otherwise the amount is 0.
    if (spend <= BID_UNIT || n <= 0) return 0;
    // With 1 poor rival, 3 ideas, a roll of 4 and 25000 to spend the first part is 100 * (1 - 3 +
    // 4 + 2 - 1) = 300. An average win of 1800 adds 100 * (1800 / 600) = 300, for a bid of 600.
    // The first part can be negative, which boundIdeaBid corrects.
    int32_t bid = BID_UNIT * (poor - n + dice().roll(1, 6) + spend / 10000 - 1) +
                  BID_UNIT * static_cast<int32_t>(avgWin / (int64_t{200} * n));
    // Adds 100 to 400 for a seat with a computer core in a game with piracy.
    if (mState->isPiracy() && corp.getNumDepts(Company::COMPUTER_CORE) >= 1) bid += BID_UNIT * dice().roll(1, 4);
    // With at least as many ideas as active players there is one for everyone, so the smallest bid
    // will do.
    return boundIdeaBid(bid, spend, n >= mState->getActivePlayerCount());
}

int32_t AIBrain::boundIdeaBid(int32_t bid, int32_t spend, bool ideaForEveryone) {
    // Rounded down to whole hundreds: a bid of 900 with 650 to spend becomes 600. The last line
    // raises the result to at least 100, which stays affordable because the caller asks only with
    // more than 100 to spend.
    if (bid > spend) bid = BID_UNIT * (spend / BID_UNIT);
    if (ideaForEveryone) bid = BID_UNIT;
    return std::max(bid, BID_UNIT);
}

void AIBrain::companyBid(int32_t seat) {
    try {
        // The pointer is held for the whole choice, so the auction cannot vanish while its bids
        // are read.
        const std::shared_ptr<CompBid> auction = mState ? mState->getCurrentBid() : nullptr;
        if (!auction) throw platform::NullPointerException("no auction running");
        sendForSeat(QLZRules::SUBMIT_COMP_BID, seat, chooseBidder(*auction), false);
    } catch (const std::exception& ex) {
        log("Exception in companyBid():" + platform::describe(ex));
    }
}

int32_t AIBrain::chooseBidder(const CompBid& auction) {
    // The result -1 stands for no choice. In a mandatory auction the highest bid above 0 is chosen
    // and the first of equal bids stays: 0, 300, 500, 500 give index 2.
    if (!auction.mMandatory) return -1;
    int32_t chosen = -1;
    int32_t highest = 0;
    for (size_t i = 0; i < auction.mBids.size(); ++i)
        if (auction.mBids[i] > highest) {
            highest = auction.mBids[i];
            chosen = static_cast<int32_t>(i);
        }
    return chosen;
}

void AIBrain::ideaProceed(int32_t seat) {
    try {
        sendForSeat(QLZRules::IDEA_PROCEED, seat, std::nullopt, false);
    } catch (const std::exception& ex) {
        log("Exception in ideaProceed():" + platform::describe(ex));
    }
}

// ---- A startup becomes a computer corporation ------------------------------------------------------

namespace {
// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
}  // namespace

void AIBrain::nameCorporation(Corporation& corp, int32_t seat) {
    const std::string name = QLZRules::getCorpName(seat);
    corp.setName(name);
    corp.setTicker(freeTicker(Corporation::tickerFromName(name), name, seat));
}

std::string AIBrain::freeTicker(const std::string& first, const std::string& name, int32_t seat) {
    if (!mState || mState->isTickerFree(first, seat)) return first;
    // Later letters of the name are tried before the alphabet, with the first two letters of the
    // ticker kept. "MEG" from "Mega Media" leads to MEA, MEM, MEE, MED and so on; the space is
    // skipped, and a repeated letter costs only a second test.
    std::string thirds;
    for (size_t i = std::min<size_t>(first.size(), 3); i < name.size(); ++i)
        if (std::isalpha(static_cast<unsigned char>(name[i]))) thirds += upper(name[i]);
    for (char c = 'A'; c <= 'Z'; ++c) thirds += c;
    const std::string stem = first.substr(0, 2);
    for (char third : thirds) {
        const std::string candidate = stem + third;
        if (mState->isTickerFree(candidate, seat)) return candidate;
    }
    log("freeTicker(): no ticker after " + first + " is free; seat " + std::to_string(seat) + " keeps it");
    return first;
}

namespace {

// Every machine makes a new corporation's chief alike from the host's draws, but under an id
// of its own: the host records its chief's id under the key, and a client registers its
// chief under that id.
void takeHostsId(Executive& exec, util::HashVector& results, const std::string& key) {
    const platform::Value k(key);
    if (!results.containsKey(k)) {
        results.addWithKey(k, exec.getID());
        return;
    }
    const int32_t id = results.getIntWithKey(k);
    if (id == exec.getID()) return;
    GameObjMgr& registry = Mgr::gameObjects();
    // Tested before the executive is taken out of the registry, so a refused id leaves him
    // registered under his own.
    if (id == GameObjectImpl::NO_ID || registry.getObject(id))
        throw platform::IllegalStateException("the host's id " + std::to_string(id) + " for the chief executive is taken");
    // He leaves his own id before he takes the host's, so that he does not stand in the registry
    // twice.
    registry.removeObject(exec.getID());
    if (registry.addObject(&exec, id) != id)
        throw platform::IllegalStateException("the chief executive cannot take the host's id " + std::to_string(id));
}

}  // namespace

void AIBrain::convertFromStartup(int32_t seat, Company& company, util::HashVector& results) {
    if (!mState) throw platform::IllegalStateException("the computer players have no game state");
    AIPlayer& player = aiPlayer(seat);
    Corporation& corp = seatCorp(seat);
    // The network's root first: it takes the company's placement id, which may be refused
    // before anything else has changed.
    const std::shared_ptr<Node> root = std::make_shared<Node>();
    QLZState::takePlacementIds(company, root.get(), nullptr);

    player.mUniversalName = "Player" + std::to_string(seat);
    auto data = std::make_shared<QLZAIPData>();
    data->init();
    player.mData = data;
    setConcernPriorities(seat);
    nameCorporation(corp, seat);
    // The draws from here on must keep their sequence, since the machines repeat the host's draws
    // and have to reach the same chief.
    const int32_t culture = drawCulture(true);
    corp.setCultureId(culture);
    setPersonality(*data, culture);
    const std::shared_ptr<Executive> ceo = Executive::generateExec();
    if (!ceo) throw platform::IllegalStateException("no chief executive could be generated");
    // The key carries the seat, for example cvtCEO2 for seat 2, so several conversions can share
    // one results list. The id has to be settled before setCeoId copies it.
    takeHostsId(*ceo, results, "cvtCEO" + std::to_string(seat));
    corp.setCeoId(ceo->getID());

    company.setOwner(seat);
    // A missing tile is logged and does not stop the conversion.
    if (Tile* tile = board().getTile(company.getX(), company.getY())) {
        tile->setNetworkOwner(seat);
    } else {
        log("convertFromStartup(): company " + std::to_string(company.getID()) + " stands on no tile");
    }
    // The node, the company and the corporation each hold their side of the link, so these three
    // lines belong together.
    root->comp = &company;
    company.setNode(root.get());
    corp.setNetwork(root.get());
    corp.gainOwnershipOf(&company);
    corp.setStockPrice(STARTUP_STOCK_PRICE);

    SessionMgr* session = Mgr::getSessionMgr();
    // Held to 0 to 2 so that 2 - setting stays within 0 to 2 as well: setting 0 takes entry 2 and
    // setting 2 takes entry 0. Without a session the setting is 0.
    const int32_t setting = std::clamp(session ? session->getParameterInt("ai_setting") : 0, 0, 2);
    corp.setCash(QLZState::DEBT_LEVELS[static_cast<size_t>(2 - setting)]);

    company.setHQ(true);
    company.addExecutive(ceo.get());
    ceo->setCorp(&corp);
    company.resetVisibility();

    // Drawn among the six while one is free; should the draws keep missing, the first free.
    int32_t skin = -1;
    // Finds the lowest free skin to fall back on. It stays at -1 when all six are taken, and the
    // draws below are then skipped.
    for (int32_t s = 0; s < SEAT_SKINS && skin < 0; ++s)
        if (!mState->isSkinTaken(s)) skin = s;
    for (int32_t draw = 0; skin >= 0 && draw < MAX_SKIN_DRAWS; ++draw) {
        const int32_t s = dice().roll(1, SEAT_SKINS) - 1;
        if (!mState->isSkinTaken(s)) {
            skin = s;
            break;
        }
    }
    if (skin < 0) {
        log("convertFromStartup(): every skin is taken; seat " + std::to_string(seat) + " keeps its skin");
    } else {
        // Three records must agree: the list of taken skins, the corporation and the game state's
        // entry for the seat.
        mState->setSkinTaken(skin, player.mUniversalName);
        corp.setSkin(skin);
        mState->setSkin(seat, skin);
    }

    // The observers and the headline come last, when the corporation has its name, chief, cash and
    // skin, so that whoever reacts does not see it half made.
    company.updateObservers(platform::Value());
    auto headline = std::make_shared<Headline>(Headline::NEW_CORP);
    headline->mExecId = ceo->getID();
    headline->mSrcCorpIdx = seat;
    mState->sendHeadline(headline);
}

}  // namespace vrk::ge::ai
