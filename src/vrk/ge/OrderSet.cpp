/*
 * Keeps a bounded list of orders and mirrors it onto departments: addOrder sets mUsed on the
 * departments an order names and removeOrder clears it, while clear, removeOrdersIf and read
 * change only the list. The set is written as one vector of orders. After a read,
 * restoreParamLinks exchanges objects held as parameters for the registered ones, so the registry
 * must be filled before it is called.
 */
#include "vrk/ge/OrderSet.h"

#include <algorithm>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge {

using platform::Value;

namespace {
// Initialising this constant is what registers the class, together with a factory that makes an
// empty set.
const bool kOrderSetRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::ORDERSET, OrderSet::CLASS_NAME,
                                                               [] { return std::make_shared<OrderSet>(); }, 320);

const char* kStars = "\n*********************";

// A missing registry throws; whether an id without an object is an error is left to the callers,
// which test for null.
GameObjectImpl* registered(int32_t id) {
    GameObjMgr* registry = Mgr::getGameObjMgr();
    if (!registry) throw platform::IllegalStateException("no game-object registry");
    return registry->getObject(id);
}
}  // namespace

OrderSet::OrderSet() { mOrders.reserve(10); }
OrderSet::~OrderSet() = default;

bool OrderSet::addOrder(const std::shared_ptr<Order>& order) {
    // The size is tested before the insertion, so a set takes MAX_ORDERS + 1 orders; read applies
    // the same limit.
    if (!order || getNumOrders() > MAX_ORDERS) return false;
    markDeptsUsed(*order);
    mOrders.push_back(order);
    return true;
}

bool OrderSet::removeOrder(const std::shared_ptr<Order>& order) {
    if (!order || mOrders.empty()) return false;
    markDeptsUnused(*order);
    // Matches by pointer, so an equal copy is not found, and of a repeated order only the first
    // entry goes.
    auto it = std::find(mOrders.begin(), mOrders.end(), order);
    if (it != mOrders.end()) mOrders.erase(it);
    return true;
}

std::shared_ptr<Order> OrderSet::getOrderAt(int32_t index) const {
    if (index < 0 || index >= getNumOrders()) return nullptr;
    return mOrders[static_cast<size_t>(index)];
}

void OrderSet::clear() { mOrders.clear(); }

// Null entries are dropped without calling drop, and the remaining orders keep their sequence.
int32_t OrderSet::removeOrdersIf(const std::function<bool(Order&)>& drop) {
    const auto kept = std::remove_if(mOrders.begin(), mOrders.end(), [&](const auto& o) { return !o || drop(*o); });
    // Counted before the erase, which invalidates kept.
    const auto removed = static_cast<int32_t>(mOrders.end() - kept);
    mOrders.erase(kept, mOrders.end());
    return removed;
}

void OrderSet::restoreParamLinks() {
    const auto isReference = [](const Value& v) {
        const auto object = v.tryAs<GameObjectImpl>();
        return object && object->hasObjectLinks();
    };
    for (const auto& order : mOrders) {
        const util::HashVector& params = *order->mParams;
        const auto& values = params.getValueVector();
        // Orders without such objects keep their existing map.
        if (std::none_of(values.begin(), values.end(), isReference)) continue;
        // addWithKey keeps the first value under a key, so it could not replace one in the old
        // map. A new map is filled in the same key order.
        auto relinked = std::make_shared<util::HashVector>();
        for (int32_t i = 0; i < params.size(); ++i) {
            Value value = params.elementAt(i);
            if (isReference(value)) {
                const auto read = value.as<GameObjectImpl>();
                GameObjectImpl* live = registered(read->getID());
                // The class name must match too, so an id now held by another kind of object is
                // not linked.
                if (live && live->className() == read->className()) {
                    value = Value(live->shared_from_this());
                } else {
                    util::Debug::out(CNAME, "restoreParamLinks(): \"" + params.getKeyAt(i).toString() + "\" names id " +
                                                std::to_string(read->getID()) + ", no registered " + read->className() +
                                                "; it stays as read",
                                     0);
                }
            }
            relinked->addWithKey(params.getKeyAt(i), value);
        }
        // Comes last because params refers to the old map, which this assignment may destroy.
        order->mParams = std::move(relinked);
    }
}

// Failures in markDept are swallowed, so an order with an unknown department id is still added.
void OrderSet::markDeptsUsed(const Order& order) {
    try {
        markDept(order, true);
    } catch (const std::exception&) {
    }
}

void OrderSet::markDeptsUnused(const Order& order) {
    try {
        markDept(order, false);
    } catch (const std::exception&) {
    }
}

// "deptId" takes precedence: when it is present, "depts" is not looked at. Orders with neither key
// change nothing.
void OrderSet::markDept(const Order& order, bool used) {
    const util::HashVector& params = *order.mParams;
    if (params.containsKey(Value("deptId"))) {
        const int32_t id = params.getIntWithKey(Value("deptId"));
        if (id == -1) return;
        GameObjectImpl* object = registered(id);
        if (!object) throw platform::NullPointerException("no object with id " + std::to_string(id));
        // Anything but a department is passed over without a word.
        if (auto* dept = dynamic_cast<Dept*>(object)) dept->mUsed = used;
        return;
    }
    if (!params.containsKey(Value("depts"))) return;
    auto ids = params.getWithKey(Value("depts")).as<platform::IntArray>();
    if (!ids) return;
    // For ids 4, -1, 9 the departments 4 and 9 are set and -1 is skipped. If 9 is missing or no
    // department, the walk ends there and 4 keeps its new flag.
    for (int32_t id : ids->data()) {
        if (id == -1) continue;
        GameObjectImpl* object = registered(id);
        if (!object) throw platform::NullPointerException("no object with id " + std::to_string(id));
        auto* dept = dynamic_cast<Dept*>(object);
        if (!dept) {
            const platform::ClassCastException failure(object->className());
            // Built only for its text in the log; it is not thrown.
            util::Debug::out(CNAME, "ClassCastException in markDept(B): " + platform::describe(failure), DEBUG_LEVEL);
            util::Debug::out(CNAME, "--> Order num = " + std::to_string(order.mOrderNum), DEBUG_LEVEL);
            util::Debug::out(CNAME, "--> Dept id : " + std::to_string(id), DEBUG_LEVEL);
            util::Debug::out(CNAME, "--> Actual type : " + object->className(), DEBUG_LEVEL);
            return;
        }
        dept->mUsed = used;
    }
}

std::string OrderSet::toString() const {
    return std::string(kStars) + "\n*** OrderSet IN" + kStars + kStars + "\n*** OrderSet OUT" + kStars;
}

void OrderSet::write(io::VRKDataOutputStream& out) {
    auto vector = std::make_shared<platform::Vector>();
    for (const auto& order : mOrders) vector->add(Value(order));
    io::SerialMgr::of(out).writeToStream(out, Value(vector));
}

void OrderSet::read(io::VRKDataInputStream& in) {
    auto vector = RecordReader::readObject<platform::Vector>(in, "OrderSet.mOrders", false);
    // The code after each call relies on fail not returning.
    auto fail = [&](const std::string& why) { RecordReader::fail(in, "OrderSet.mOrders holds " + why); };
    if (vector->size() > MAX_ORDERS + 1)
        fail(std::to_string(vector->size()) + " orders, more than a set takes (" + std::to_string(MAX_ORDERS + 1) + ")");
    // Collected apart, so mOrders is replaced only once every element has proved to be an order.
    std::vector<std::shared_ptr<Order>> orders;
    orders.reserve(static_cast<size_t>(vector->size()));
    for (const Value& element : vector->items()) {
        auto order = element.tryAs<Order>();
        if (!order) fail("<" + element.typeName() + ">");
        orders.push_back(std::move(order));
    }
    mOrders = std::move(orders);
}

}  // namespace vrk::ge
