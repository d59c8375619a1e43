#include "vrk/ge/ai/AIBrain.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/PlayerSetupInfo.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/ai/AIPlan.h"
#include "vrk/ge/ai/AIPlayer.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/ai/Recon.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/DistList.h"

namespace vrk::ge::ai {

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
    SessionMgr* s = Mgr::getSessionMgr();
    return s ? s->getParameterInt("scenario") : QLZState::CAMPAIGN;
}

bool acquisitionsScenario(int32_t scenario) { return scenario == QLZState::SWEEP_UP || scenario == QLZState::EMPIRE; }

// ---- Steps whose part of the computer player is not built yet -------------------------------

// The seat's placement templates for the key: the department codes of the drawn template,
// company by company; none while the templates are not there.
std::optional<std::vector<std::array<int32_t, Company::MAX_DEPTS>>> drawTemplate(const std::string& /*key*/,
                                                                                 QLZAIPData& /*data*/) {
    AIBrain::notAvailable("placement templates");
    return std::nullopt;
}

void makePlans(int32_t /*seat*/) { AIBrain::notAvailable("plan making"); }

void planTuneup(std::vector<std::shared_ptr<AIPlan>>& /*plans*/) { AIBrain::notAvailable("plan tune-up"); }

// For each executive of the corporation (in its order) the index of the due order it is to
// give, or -1.
std::vector<int32_t> fitOrders(int32_t /*seat*/, const Corporation& corp, const std::vector<std::shared_ptr<Order>>& /*due*/) {
    AIBrain::notAvailable("executive-to-order fitting");
    return std::vector<int32_t>(corp.getExecs().size(), -1);
}

// The departments and further parameters of an order given to an executive; false when
// they cannot be had.
bool completeOrder(int32_t /*seat*/, Order& /*order*/) {
    AIBrain::notAvailable("order departments and parameters");
    return false;
}

std::shared_ptr<DiplomacyObject> respondToOffer(int32_t /*seat*/, DiplomacyObject& /*deal*/) {
    AIBrain::notAvailable("deal answers");
    return nullptr;
}

// ---- Corporation set-up ------------------------------------------------------------------------

// Draws an index of a fresh weighted list of the given weights.
int32_t drawWeighted(const std::vector<int32_t>& weights) {
    util::DistList list(static_cast<int32_t>(weights.size()));
    for (size_t i = 0; i < weights.size(); ++i) list.setWeight(static_cast<int32_t>(i), weights[i]);
    return list.selectIndex(dice());
}

// The culture of a new computer corporation: the index of a personality preset.
int32_t drawCulture(bool templateStyle) {
    if (!templateStyle) return drawWeighted({5, 1, 5, 0, 2, 1, 3, 3});
    if (AIBrain::mState && AIBrain::mState->getScenario() == QLZState::SWEEP_UP)
        return drawWeighted({0, 5, 0, 5, 0, 5, 0, 0, 0});
    return drawWeighted({0, 5, 0, 5, 5, 5, 3, 2, 0});
}

// Adds a trait the executive does not have yet, drawn among the sixteen; logged and
// skipped when the draws find none.
void addNewTrait(Executive& exec) {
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
    player.mData = data;
    AIBrain::setConcernPriorities(seat);
    Corporation& corp = seatCorp(seat);
    const int32_t culture = drawCulture(templateStyle);
    corp.setCultureId(culture);
    AIBrain::setPersonality(*data, culture);
    std::shared_ptr<Executive> ceo = makeCEO(setup);

    step = "generate companies";
    std::vector<Company*> companies;
    for (int32_t i = 0; i < setup.mNumCompanies; ++i) {
        const int32_t id = AIBrain::mState->createCompany(seat);
        auto* company = Mgr::gameObjects().getObjectAs<Company>(id);
        if (!company) throw platform::IllegalStateException("company " + std::to_string(i) + " could not be made");
        company->setOwner(seat);
        companies.push_back(company);
        announceNewCompany(id);
    }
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
    if (n == 0) return;
    companies.front()->addDept(Company::ADMIN);

    util::DistList kinds(3, -(100 / (n + 1)));
    kinds.setWeight(AIBrain::SUPPORT, 20, 1, util::DistList::NO_MAX);
    kinds.setWeight(AIBrain::PRODUCTION, 50, std::max(1, n * 4 / 10), util::DistList::NO_MAX);
    kinds.setWeight(AIBrain::SPECIAL, 30, 0, util::DistList::NO_MAX);
    std::vector<int32_t> kind(static_cast<size_t>(n));
    std::vector<int32_t> counts(static_cast<size_t>(n));
    int32_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        kind[static_cast<size_t>(i)] = kinds.selectIndex(dice());
        const int32_t c = i == 0 ? 2 : kind[static_cast<size_t>(i)] == AIBrain::PRODUCTION ? 3 : 1;
        counts[static_cast<size_t>(i)] = c;
        total += c;
    }

    for (int32_t left = setup.mNumDepts - total; left > 0; --left) {
        if (std::none_of(counts.begin(), counts.end(), [](int32_t c) { return c < Company::MAX_DEPTS; })) {
            log("drawDepartments: " + std::to_string(left) + " department(s) beyond " +
                std::to_string(Company::MAX_DEPTS) + " a company are not spread");
            break;
        }
        int32_t j = -1;
        for (int32_t draw = 0; draw < MAX_SPREAD_DRAWS && j < 0; ++draw) {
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

    util::DistList support(3, -1);
    support.setWeight(AIBrain::ADMIN, n * 4 / 10, 0, util::DistList::NO_MAX);
    support.setWeight(AIBrain::HR, n / 6 + 1, 0, 1);
    support.setWeight(AIBrain::ACQ, 1, acquisitionsScenario(scenario) ? 1 : 0, 1);
    for (int32_t i = 0; i < n; ++i) {
        Company& company = *companies[static_cast<size_t>(i)];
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
        case Company::LEGAL: return d.mResearchingSuit ? 0 : d.mResearchingDefense ? 1 : d.mScrutinizing ? 2 : 3;
        case Company::SECURITY: return d.mLockdown ? 1 : 2;
        case Company::COMPUTER_CORE: return d.mSecurePwds ? 1 : 2;
        default: return 0;
    }
}

}  // namespace

QLZState* AIBrain::mState = nullptr;
Market* AIBrain::mMarket = nullptr;

void AIBrain::notAvailable(const std::string& step) {
    static std::mutex lock;
    static std::set<std::string> logged;
    std::lock_guard<std::mutex> guard(lock);
    if (logged.insert(step).second) log(step + ": not available yet");
}

void AIBrain::init() {
    auto* state = dynamic_cast<QLZState*>(Mgr::getGameState());
    if (!state) throw platform::IllegalStateException("the game state is not a QLZState");
    mState = state;
    mMarket = state->getMarket();
}

void AIBrain::setupPlayer(const PlayerSetupInfo& setup, int32_t seat) {
    AIPlayer& player = aiPlayer(seat);
    if (!player.mIsAI) return;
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
        const auto codes = drawTemplate(templateKey(setup, seatCorp(seat)), seatData(player));
        if (!codes) {
            drawDepartments(setup, companies, scenario);
        } else {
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

void AIBrain::fillProdBuilding(Company& company, int32_t count, util::DistList& supportList) {
    util::DistList own(4, -5);
    own.setWeight(PRODUCT, 85, 1, util::DistList::NO_MAX);
    own.setWeight(RnD, 25, 0, 1);
    own.setWeight(SECURITY, 10, 0, 1);
    own.setWeight(OTHER, 10, 0, 1);
    fillBuilding(company, count, own, {Company::PRODUCT, Company::RES_AND_DEV, Company::SECURITY}, supportList,
                 "fillProdBuilding");
}

void AIBrain::fillSupportBuilding(Company& company, int32_t count, util::DistList& supportList) {
    util::DistList own(4, -10);
    own.setWeight(MARKETING, 60, 1, util::DistList::NO_MAX);
    own.setWeight(1, 15, 0, 1);
    own.setWeight(2, 10, 0, 1);
    own.setWeight(OTHER, 15, 0, 2);
    fillBuilding(company, count, own, {Company::MARKETING, Company::RES_AND_DEV, Company::SECURITY}, supportList,
                 "fillSupportBuilding");
}

void AIBrain::fillSpecialBuilding(Company& company, int32_t count, util::DistList& supportList) {
    util::DistList own(4, -10);
    own.setWeight(LEGAL, 30, 0, 4);
    own.setWeight(COMP_CORE, 30, 0, 4);
    own.setWeight(2, 25, 0, 2);
    own.setWeight(OTHER, 15, 0, 2);
    fillBuilding(company, count, own, {Company::LEGAL, Company::COMPUTER_CORE, Company::SECURITY}, supportList,
                 "fillSpecialBuilding");
}

std::string AIBrain::templateKey(const PlayerSetupInfo& setup, const Corporation& corp) {
    if (corp.isEvilSoft()) return EVIL_TEMPLATE_KEY;
    return std::to_string(setup.mNumCompanies) + "x" + std::to_string(setup.mNumDepts) + "x" +
           std::to_string(corp.getPositionNum());
}

int32_t AIBrain::templateDept(int32_t code, int32_t scenario) {
    if (code == SCEN_BASED_DEPT) code = acquisitionsScenario(scenario) ? Company::ACQUISITIONS : SPECIAL_DEPT;
    if (code == SPECIAL_DEPT) return dice().roll(1, 3) + 5;
    if (code == RANDOM_DEPT) return dice().roll(1, 9) - 1;
    return code >= Company::PRODUCT && code <= Company::COMPUTER_CORE ? code : Company::NO_DEPT;
}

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
    QLZAIPData& data = seatData(player);
    std::string stage = "None";
    try {
        switch (data.mPlanningStatus) {
            case SET_CONCERNS: stage = "Set Concerns"; setConcernValues(seat); break;
            case SET_GOALS: stage = "Set goals"; setGoalPriorities(seat); break;
            case MAKE_PLANS: stage = "Make plans"; makePlans(seat); break;
            case SET_ORDERS: stage = "Set orders"; setOrders(seat); break;
            default: return;
        }
    } catch (const std::exception& ex) {
        log("Exception caught in ordersPhase(): " + platform::describe(ex) + " - in " + stage + " for player " +
            std::to_string(seat));
    }
    ++data.mPlanningStatus;
}

void AIBrain::setConcernValues(int32_t seat) {
    QLZAIPData& data = seatData(aiPlayer(seat));
    if (!data.mRecon) throw platform::NullPointerException("seat " + std::to_string(seat) + " has no assessment");
    // A corporation without companies has nothing to assess; its seat still submits.
    if (seatCorp(seat).getNumCompanies() == 0) return;
    notAvailable("situation assessment");
}

void AIBrain::setGoalPriorities(int32_t seat) {
    AIPlayer& player = aiPlayer(seat);
    if (!mayPlan(player, seat) || seatCorp(seat).getNumCompanies() == 0) return;
    notAvailable("goal priorities");
}

std::vector<std::shared_ptr<Order>> AIBrain::takeDueOrders(std::vector<std::shared_ptr<AIPlan>>& plans) {
    std::vector<std::shared_ptr<Order>> due;
    for (const std::shared_ptr<AIPlan>& plan : plans) {
        if (!plan || !plan->hasActionThisTurn()) continue;
        std::shared_ptr<Order> order = plan->getThisTurnsOrder();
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
        if (corp.getNumOrders() > 0) {
            const std::vector<std::shared_ptr<Order>> due = takeDueOrders(data.mPlans);
            if (!due.empty()) {
                const std::vector<int32_t> fit = fitOrders(seat, corp, due);
                const std::vector<Executive*> execs = corp.getExecs();
                data.mOrders->clear();
                for (size_t e = 0; e < fit.size() && e < execs.size(); ++e) {
                    const int32_t o = fit[e];
                    if (o < 0 || o >= static_cast<int32_t>(due.size()) || !execs[e]) continue;
                    Order& order = *due[static_cast<size_t>(o)];
                    order.mExecId = execs[e]->getID();
                    if (completeOrder(seat, order)) data.mOrders->addOrder(due[static_cast<size_t>(o)]);
                }
            }
            planTuneup(data.mPlans);
        }
    } catch (const std::exception& ex) {
        log("Exception in setOrders(): " + platform::describe(ex));
    }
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

void AIBrain::resetPlanning(int32_t seat) {
    // A seat without planning data (not set up, or another kind of computer player) has
    // nothing to re-arm.
    const auto* player = dynamic_cast<const AIPlayer*>(players().getPlayer(seat));
    auto* data = player ? dynamic_cast<QLZAIPData*>(player->mData.get()) : nullptr;
    if (!player || !player->mIsAI || !data || data->mPlanningStatus != COMPLETE) return;
    data->mPlanningStatus = SET_CONCERNS;
    if (data->mOrders) data->mOrders->clear();
}

void AIBrain::setConcernPriorities(int32_t seat) {
    AIPlayer& player = aiPlayer(seat);
    if (!mayPlan(player, seat)) return;
    QLZAIPData& data = seatData(player);
    if (!data.mRecon) throw platform::NullPointerException("seat " + std::to_string(seat) + " has no assessment");
    const int32_t attack = 2 * data.mAggressive + data.mViolence + data.mBravery;
    const int32_t defence = (-attack) / 10 + 5;
    const int32_t p = data.mPatience;
    const std::array<int32_t, Recon::NUM_CONCERNS> priorities = {
        10, 10, 8, 8, 4, 4, 4, defence, defence, defence, attack / 10 + 5, (attack - p + 5) / 10 + 5,
        (attack + p - 5) / 10 + 5, 10, 7, 5, 10, 5, 5, 10, 7};
    for (size_t i = 0; i < priorities.size(); ++i) data.mRecon->mConcerns[i].mPriority = priorities[i];
}

void AIBrain::newProposal(int32_t seat, int32_t offering) {
    PlayerMgr& p = players();
    if (!p.isStillInGame(seat) || !p.isStillInGame(offering)) return;
    DiplomacyObject* deal = seatCorp(seat).getProposalWith(offering);
    if (!deal) throw platform::NullPointerException("no deal with player " + std::to_string(offering));
    QLZAIPData& data = seatData(aiPlayer(seat));
    QLZAIPData::opponentData& opponent = data.mOppData.at(static_cast<size_t>(offering));
    switch (deal->mAgreeValue) {
        case DiplomacyObject::NOT_NOW:
        case DiplomacyObject::CONTRACT: return;
        case DiplomacyObject::NEVER: opponent.mCanSendPropsTo = false; return;
        default: opponent.mCanSendPropsTo = true; break;
    }
    std::shared_ptr<DiplomacyObject> answer = respondToOffer(seat, *deal);
    if (!answer) return;
    try {
        std::shared_ptr<GameEvent> e = GameEvent::create(QLZRules::DIPLOMACY);
        e->setPayload(platform::Value(answer));
        e->setPayload(seat);
        e->setInternal();
        e->setInput();
        e->setSenderPlayerNum(p.getMyPlayerIndex());
        send(e);
    } catch (const std::exception&) {
        // The answer is lost; the offering player may ask again.
    }
}

}  // namespace vrk::ge::ai
