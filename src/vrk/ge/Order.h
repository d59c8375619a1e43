#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

namespace util {
class HashVector;
}
class Company;
class Dept;
class Executive;
class HistoryObject;
class PreconditionLost;

// One order that an executive gives for the round: its kind (an id of OrderConstants),
// the ordering executive, the company it acts on, and named parameters. The parameter map
// also keeps every die that the order's resolver rolls (getRandom), so a phase replayed on
// another machine rolls the same numbers. The factory, the resolvers, the order builders
// and the computer players read and write the fields directly.
//
// Record (type ORDER): mOrderNum, mExecId, mTargetCompId as 32-bit ints, then mParams as
// one typed value (the map's code, then its body). The history link is neither written
// nor read.
class Order : public platform::Object, public io::VRKSerial, public OrderConstants {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Order")
    static constexpr const char* CNAME = "Order";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 1;
    // The display name of order id n is entry n + ORDER_NAME_OFFSET of the "Order" table.
    static constexpr const char* ORDER_TABLE = "Order";
    static constexpr int32_t ORDER_NAME_OFFSET = 9;

    int32_t mOrderNum = NO_ORDER;
    int32_t mExecId = -1;
    int32_t mTargetCompId = -1;
    // Never null: reading replaces it by the map read.
    std::shared_ptr<util::HashVector> mParams;
    // The history record of the order's latest resolution (HistoryObject::init links the
    // two); the histories that show the record own it.
    std::weak_ptr<HistoryObject> mHistoryObject;

    Order();
    explicit Order(int32_t orderNum);
    ~Order() override;

    // The category of an order id: CORPORATE for every id below MARKETING_IDX (negative
    // ids too), ..., HACKING up to 67, -1 from 68 on.
    static int32_t getCategory(int32_t orderNum);
    // LEGAL, CRIMINAL and HACKING: resolved in two passes, defensive orders first.
    static bool isSplitCategory(int32_t category);
    static bool isDefensive(int32_t orderNum);
    static bool isOffensive(int32_t orderNum);
    // The intelligence orders DUE_DILIGENCE, CASE and SCOPE, resolved after everything else.
    static bool isIntel(int32_t orderNum);
    // The display name of an order id from the "Order" table; a placeholder naming the
    // table and entry when the table or the entry is missing.
    static std::string getOrderName(int32_t orderNum);

    int32_t getCategory() const { return getCategory(mOrderNum); }
    bool isDefensive() const { return isDefensive(mOrderNum); }
    bool isOffensive() const { return isOffensive(mOrderNum); }

    // The die stored under key; when there is none, one die of that many sides is rolled on
    // the game's dice, stored under key and returned.
    int32_t getRandom(const std::string& key, int32_t sides);

    // The history record linked to this order, or null.
    std::shared_ptr<HistoryObject> getHistoryObject() const { return mHistoryObject.lock(); }

    // Called by every resolver before it applies the order. The trace line it stands for is
    // never shown or logged, so nothing is formed.
    void description(const Executive* exec) const;

    // The debug dump: name, id, executive, company, classifications and the parameters.
    std::string toString() const override;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override { return io::QLZSerialTypes::ORDER; }

    // ---- Resolution (the resolver contract is in OrderResolvers.h) -------------------------
    // Resolves the order through the resolver of its id (OrderResolvers): with execute false
    // it only tests, with true it also carries the order out when every precondition
    // holds. False, and nothing changed, for a null order and an id outside 0..67. Before
    // the resolver runs, an "errCode" left by an earlier test is removed.
    static bool testAndExecuteOrder(const std::shared_ptr<Order>& order, bool execute);
    static bool testOrder(const std::shared_ptr<Order>& order) { return testAndExecuteOrder(order, false); }
    // An order whose precondition an earlier order of the round took away: the failed-
    // condition report and, when executing, the record of the failure. Answers false.
    static bool refuseLost(const std::shared_ptr<Order>& order, bool execute, const PreconditionLost& lost);

    // The failed-condition report: "  --->" + names[i] for each false conds[i], in order,
    // handed to out. Answers the lines. IndexOutOfBoundsException when names is shorter.
    static std::vector<std::string> failedConds(std::span<const bool> conds, std::span<const char* const> names);
    // The hook a resolver calls after carrying an order out; it does nothing.
    static void success() {}
    // The order trace; switched off, so the text goes nowhere.
    static void out(const std::string& text);

    // A history record of the order's resolution (step 7 of the contract): linked to the
    // order, success 0 when it took effect and -1 when not, the cost, added to the ordering
    // executive's resume (when the registry holds him) and to the affected company's
    // history (when given). The resolver fills the destination fields on the answer.
    static std::shared_ptr<HistoryObject> recordHistory(const std::shared_ptr<Order>& order, bool tookEffect,
                                                        int32_t cost, Company* affected);

    // The department marks of orders that work with several departments. Every entry must
    // name a department (and a legal department or computer core its company), -1 too, which
    // names none; otherwise the call throws PreconditionLost before anything is marked,
    // charged or cleared, and the order fails there like one whose precondition does not hold.
    //
    // Marks every department used; a legal department costs its company 100 legal points
    // and loses its legal duties, a computer core 100 hacking points and its secure
    // passwords duty, each time it is listed. True when none was used before.
    static bool markUsed(std::span<const int32_t> deptIds);
    // Clears the legal duties of every department.
    static void clearAllFlags(std::span<const int32_t> deptIds);
    // How many of the departments are of the type and not used.
    static int32_t testUsed(std::span<const int32_t> deptIds, int32_t deptType);

private:
    // The departments that the ids name, all looked up before any is touched.
    static std::vector<Dept*> departmentsOf(std::span<const int32_t> deptIds, bool needCompany);
};

}  // namespace vrk::ge
