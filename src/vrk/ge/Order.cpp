/*
 * Classifies order ids, keeps an order's rolled dice with its parameters, moves the order to and
 * from a stream, and carries it through resolution. testAndExecuteOrder finds the resolver for the
 * order's id and runs it; a PreconditionLost thrown on the way is turned by refuseLost into an
 * ordinary false answer. The department helpers share departmentsOf, which finishes its lookups
 * before a caller changes anything, so a missing department cannot leave a half-applied order.
 * Resolver results reach the executive's and company's histories through recordHistory.
 */
#include "vrk/ge/Order.h"

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/OrderResolution.h"
#include "vrk/ge/Preconditions.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge {

using platform::Value;

namespace {
// What a legal department or computer core costs its company each time it is marked used.
constexpr int32_t POINTS_PER_MARK = 100;

// The initializer matters for its side effect: it registers a factory that makes a blank Order,
// whose fields read() can then fill.
const bool kOrderRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::ORDER, Order::CLASS_NAME,
                                                            [] { return std::make_shared<Order>(); }, 320);
}  // namespace

// Starts with an empty map because getRandom, write and toString use mParams without a null check.
Order::Order() : mParams(std::make_shared<util::HashVector>()) {}

Order::Order(int32_t orderNum) : Order() { mOrderNum = orderNum; }

Order::~Order() = default;

// The tests must stay in ascending order, since each one relies on the earlier ones having ruled
// out lower ids. Id 29 fails the tests up to 27 (ACQ_IDX), then is below 31 (LEGAL_IDX), so it is
// ACQUISITIONS.
int32_t Order::getCategory(int32_t orderNum) {
    if (orderNum < MARKETING_IDX) return CORPORATE;
    if (orderNum < RnD_IDX) return MARKETING;
    if (orderNum < ADMIN_IDX) return RnD;
    if (orderNum < HR_IDX) return ADMIN;
    if (orderNum < ACQ_IDX) return HR;
    if (orderNum < LEGAL_IDX) return ACQUISITIONS;
    if (orderNum < CRIMINAL_IDX) return LEGAL;
    if (orderNum < HACKING_IDX) return CRIMINAL;
    if (orderNum < NUM_ORDERS) return HACKING;
    return -1;
}

bool Order::isSplitCategory(int32_t category) { return category == LEGAL || category == CRIMINAL || category == HACKING; }

// The ranges depend on the numeric order of the ids, so renumbering an order can change its side.
// 38 (DISPUTE_PATENT) is left out between 37 and 39 because it counts as offensive.
bool Order::isDefensive(int32_t n) {
    return n == HIRE_OUTSIDE_FIRM || (n >= LEGAL_DEFENSE && n <= ESTABLISH_PATENT) || n == PATENT_RULING ||
           (n >= SECURITY_FORCE && n <= PURGE) || (n >= FIREWALL && n <= VIRUS_SCAN);
}

// Within the three split categories an id is either defensive, offensive or intelligence. That is
// why 46 (CASE) and 62 (SCOPE) fall between the ranges here and in isDefensive.
bool Order::isOffensive(int32_t n) {
    return n == RESEARCH_LAWSUIT || n == SUE || n == DISPUTE_PATENT || n == SABOTAGE || n == FIREBOMB ||
           (n >= THEFT && n <= LEAK_EVIDENCE) || (n >= DATA_RUN && n <= DESTROY_FIREWALL);
}

bool Order::isIntel(int32_t n) { return n == DUE_DILIGENCE || n == CASE || n == SCOPE; }

std::string Order::getOrderName(int32_t orderNum) {
    // The offset keeps small negative ids inside the non-negative entries: NO_ORDER (-1) asks for
    // entry 8 and id 0 for entry 9.
    const int32_t index = orderNum + ORDER_NAME_OFFSET;
    auto table = util::StrMgr::getTable(ORDER_TABLE);
    std::optional<std::string> name = table ? table->get(index) : std::nullopt;
    if (name) return *name;
    return "NULL string >>> StrTbl: " + std::string(ORDER_TABLE) + " index: " + std::to_string(index);
}

int32_t Order::getRandom(const std::string& key, int32_t sides) {
    const Value k(key);
    // A stored roll wins whatever sides says, so two different dice of one order need different
    // keys. It also needs no game object, which lets a replay run from the map alone.
    if (mParams->containsKey(k)) return mParams->getIntWithKey(k);
    GameMgr* game = Mgr::getGameMgr();
    util::Dice* dice = game ? game->getDice() : nullptr;
    if (!dice) throw platform::IllegalStateException("Order.getRandom(): no dice to roll with");
    const int32_t roll = dice->roll(1, sides);
    // Stored before it is returned, so a test pass and the later execution of the same order see
    // the same number.
    mParams->addWithKey(k, roll);
    return roll;
}

void Order::description(const Executive*) const {}

std::string Order::toString() const {
    std::string s;
    try {
        s += "\nOrder:" + getOrderName(mOrderNum);
        s += "\n mOrderNum: " + std::to_string(mOrderNum);
        s += "\n mExecId: " + std::to_string(mExecId);
        s += "\n mTargetCompId: " + std::to_string(mTargetCompId);
        s += std::string("\n is defensive: ") + (isDefensive() ? "true" : "false");
        s += std::string("\n is offensive: ") + (isOffensive() ? "true" : "false");
        s += "\n" + mParams->toString();
    } catch (const std::exception& e) {
        // The text gathered before the failure is kept, so a dump that breaks in the parameters
        // still shows the ids.
        util::Debug::out(CNAME, "toString() Exception: " + platform::describe(e), 0);
    }
    return s;
}

// Reads into locals first and assigns only once the whole record has been read; an exception
// midway leaves the order as it was.
void Order::read(io::VRKDataInputStream& in) {
    const int32_t orderNum = in.readInt();
    const int32_t execId = in.readInt();
    const int32_t targetCompId = in.readInt();
    auto map = RecordReader::readObject<util::HashVector>(in, "Order.mParams", false);
    mOrderNum = orderNum;
    mExecId = execId;
    mTargetCompId = targetCompId;
    mParams = std::move(map);
}

// The sequence of fields must match read() exactly, because the ints carry no names or tags in the
// stream.
void Order::write(io::VRKDataOutputStream& out) {
    out.writeInt(mOrderNum);
    out.writeInt(mExecId);
    out.writeInt(mTargetCompId);
    io::SerialMgr::of(out).writeToStream(out, Value(mParams));
}

// ---- Resolution ------------------------------------------------------------------------------

bool Order::testAndExecuteOrder(const std::shared_ptr<Order>& order, bool execute) {
    if (!order) return false;
    const OrderResolution::Resolve resolver = OrderResolution::installed().find(order->mOrderNum);
    if (!resolver) return false;
    // Happens after the resolver lookup, so an order with an unknown id keeps its parameters
    // untouched.
    order->mParams->removeWithKey(Value(Preconditions::ERR_CODE_KEY));
    try {
        return resolver(order, execute);
    } catch (const PreconditionLost& lost) {
        return refuseLost(order, execute, lost);
    }
}

bool Order::refuseLost(const std::shared_ptr<Order>& order, bool execute, const PreconditionLost& lost) {
    // Earlier orders of the round took the executive's company or the company's
    // corporation: the order fails like any other whose precondition does not hold.
    util::Debug::out(CNAME, "Order #" + std::to_string(order->mOrderNum) + ": " + lost.what(), DEBUG_LEVEL);
    lost.report();
    // Only execution leaves a trace in the histories; a mere test does not. The failure costs 0
    // and goes to no company's history, as no affected company is passed.
    if (execute) recordHistory(order, false, 0, nullptr);
    return false;
}

std::vector<std::string> Order::failedConds(std::span<const bool> conds, std::span<const char* const> names) {
    // Surplus names are ignored, but too few would make the loop read past the end of names.
    if (names.size() < conds.size())
        throw platform::IndexOutOfBoundsException("failedConds(): " + std::to_string(conds.size()) + " conditions, " +
                                                  std::to_string(names.size()) + " names");
    std::vector<std::string> lines;
    // With conds {true, false, false} and names A, B, C the report holds two lines, for B and C. A
    // null name leaves just the arrow.
    for (size_t i = 0; i < conds.size(); ++i) {
        if (conds[i]) continue;
        lines.push_back(std::string("  --->") + (names[i] ? names[i] : ""));
        out(lines.back());
    }
    return lines;
}

void Order::out(const std::string& /*text*/) {}

std::shared_ptr<HistoryObject> Order::recordHistory(const std::shared_ptr<Order>& order, bool tookEffect, int32_t cost,
                                                    Company* affected) {
    auto record = std::make_shared<HistoryObject>();
    record->init(order);
    record->setSuccess(tookEffect ? 0 : -1);
    record->mCost = cost;
    if (auto* exec = Mgr::gameObjects().getObjectAs<Executive>(order->mExecId)) exec->addHistory(record);
    if (affected) affected->addHistory(record);
    // The order holds only a weak link, so the record must be kept by a history or by the caller,
    // or getHistoryObject() answers null.
    return record;
}

std::vector<Dept*> Order::departmentsOf(std::span<const int32_t> deptIds, bool needCompany) {
    std::vector<Dept*> depts;
    depts.reserve(deptIds.size());
    for (int32_t id : deptIds) {
        Dept* dept = Mgr::gameObjects().getObjectAs<Dept>(id);
        // An entry of -1 (a list filled up past the departments at hand) or a department gone
        // since the order was given fails the order like any other precondition.
        if (!dept) throw PreconditionLost("Department exists", "no department with id " + std::to_string(id));
        // Only these two types are charged by markUsed, so a department of another type may lack a
        // company even when needCompany is set.
        if (needCompany && !dept->mCompany &&
            (dept->mType == CompanyConstants::LEGAL || dept->mType == CompanyConstants::COMPUTER_CORE))
            throw PreconditionLost("Department has a company",
                                   "department " + std::to_string(id) + " has no company to charge");
        depts.push_back(dept);
    }
    return depts;
}

bool Order::markUsed(std::span<const int32_t> deptIds) {
    bool noneUsed = true;
    for (Dept* dept : departmentsOf(deptIds, true)) {
        // Tested before the mark is set. An id listed twice finds its own mark the second time, so
        // {5, 5} answers false even if department 5 was unused.
        if (dept->mUsed) noneUsed = false;
        dept->mUsed = true;
        if (dept->mType == CompanyConstants::LEGAL) {
            dept->mCompany->addLegalPts(-POINTS_PER_MARK);
            dept->clearLegalFlags();
        } else if (dept->mType == CompanyConstants::COMPUTER_CORE) {
            dept->mCompany->addHackingPts(-POINTS_PER_MARK);
            dept->setSecurePwds(false);
        }
    }
    return noneUsed;
}

// Passes false for needCompany because nothing is charged here, so a legal department without a
// company is accepted.
void Order::clearAllFlags(std::span<const int32_t> deptIds) {
    for (Dept* dept : departmentsOf(deptIds, false)) dept->clearLegalFlags();
}

// Counts the departments still free, not the used ones; an id listed twice counts twice. An
// unknown id throws PreconditionLost instead of being skipped.
int32_t Order::testUsed(std::span<const int32_t> deptIds, int32_t deptType) {
    int32_t n = 0;
    for (const Dept* dept : departmentsOf(deptIds, false))
        if (dept->mType == deptType && !dept->mUsed) ++n;
    return n;
}

}  // namespace vrk::ge
