/*
 * Gives game objects their id, their registration and a table that stands in for pointers while a
 * game is saved or loaded. Each link is stored under a text key as the id of its target, or as an
 * array of ids. The table travels with the object's record, and after loading the ids are turned
 * back into pointers through the registry. A missing table, a missing key or a wrong length
 * throws, so a damaged link is not mistaken for an empty one.
 */
#include "vrk/ge/GameObjectImpl.h"

#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

using platform::Value;

GameObjectImpl::GameObjectImpl() = default;
GameObjectImpl::~GameObjectImpl() = default;

// Must run after construction, on an object already owned by a shared_ptr: addObject calls
// shared_from_this, which cannot succeed inside a constructor.
void GameObjectImpl::init() {
    GameObjMgr* registry = Mgr::getGameObjMgr();
    if (!registry) throw platform::IllegalStateException("no game-object registry to register a " + className());
    registry->addObject(this);
}

void GameObjectImpl::clearObjectLinks() { mObjectLinkTable.reset(); }

// Only the id is restored, and the registry is not touched. Relaxed order is enough for the atomic
// id as it publishes no other data.
void GameObjectImpl::read(io::VRKDataInputStream& in) { mObjID.store(in.readInt(), std::memory_order_relaxed); }

void GameObjectImpl::write(io::VRKDataOutputStream& out) { out.writeInt(getID()); }

// Starts an empty table and lets go of any earlier one, so links from a previous save do not mix
// with new ones.
platform::Hashtable& GameObjectImpl::newObjectLinkTable() {
    mObjectLinkTable = std::make_shared<platform::Hashtable>();
    return *mObjectLinkTable;
}

// The first link creates the table, so an object that stores none writes just a false flag in
// writeLinkBlock.
void GameObjectImpl::putLink(const std::string& key, const GameObject* obj) {
    if (!mObjectLinkTable) newObjectLinkTable();
    mObjectLinkTable->put(Value(key), Value::integer(getRefID(obj)));
}

// An empty list is stored as an array of length 0, which getLinkIDs can tell apart from a missing
// key.
void GameObjectImpl::putLinkIDs(const std::string& key, const std::vector<int32_t>& ids) {
    if (!mObjectLinkTable) newObjectLinkTable();
    auto array = std::make_shared<platform::IntArray>(static_cast<int32_t>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) (*array)[static_cast<int32_t>(i)] = ids[i];
    mObjectLinkTable->put(Value(key), Value(array));
}

namespace {
// Shared by both getters, so that they fail alike: one exception for no table at all, another for
// a key that is not in it.
Value savedLink(const std::shared_ptr<platform::Hashtable>& table, const std::string& key) {
    if (!table) throw platform::IllegalStateException("no link table");
    Value v = table->get(Value(key));
    if (v.isNull()) throw platform::NoSuchElementException("no link \"" + key + "\"");
    return v;
}
}  // namespace

int32_t GameObjectImpl::getLinkID(const std::string& key) const { return savedLink(mObjectLinkTable, key).asInt(); }

std::vector<int32_t> GameObjectImpl::getLinkIDs(const std::string& key, int32_t expectedLength) const {
    const Value v = savedLink(mObjectLinkTable, key);
    const auto array = v.as<platform::IntArray>();
    // A negative expectedLength accepts any length. With 6 expected and 5 stored this throws,
    // which spares callers from indexing past the end.
    if (expectedLength >= 0 && array->length() != expectedLength)
        throw platform::IndexOutOfBoundsException("link \"" + key + "\" holds " + std::to_string(array->length()) +
                                                  " ids; " + std::to_string(expectedLength) + " expected");
    return std::vector<int32_t>(array->data().begin(), array->data().end());
}

void GameObjectImpl::writeLinkBlock(io::VRKDataOutputStream& out) {
    // The local share makes the flag and the table written after it come from the same pointer,
    // even if the member is reset meanwhile.
    const std::shared_ptr<platform::Hashtable> table = mObjectLinkTable;
    out.writeBoolean(table != nullptr);
    if (table) io::SerialMgr::of(out).writeToStream(out, Value(table), io::VRKSerialTypes::HASHTABLE);
}

bool GameObjectImpl::readLinkBlock(io::VRKDataInputStream& in) {
    if (!in.readBoolean()) {
        // Without this, links left from before the read would pass for loaded ones.
        mObjectLinkTable.reset();
        return false;
    }
    const Value v = io::SerialMgr::of(in).readFromStream(in);
    if (in.hasFailed()) throw platform::IOException("the link table of a " + className() + " was not read whole");
    auto table = v.tryAs<platform::Hashtable>();
    if (!table) throw platform::IOException("the link block of a " + className() + " holds <" + v.typeName() + ">, not a table");
    // Every entry is checked before the table is adopted, so a bad block throws here and the
    // object keeps the table it had. The types allowed are those putLink and putLinkIDs store.
    for (const auto& [key, link] : table->entries()) {
        if (!key.is(Value::Kind::String))
            throw platform::IOException("a link key of a " + className() + " is <" + key.typeName() + ">, not a text");
        if (!link.is(Value::Kind::Int) && !link.tryAs<platform::IntArray>())
            throw platform::IOException("link \"" + key.asString() + "\" of a " + className() + " holds <" +
                                        link.typeName() + ">, not an id or a list of ids");
    }
    mObjectLinkTable = std::move(table);
    return true;
}

// An unknown id gives null, while a missing registry throws, so callers can tell a dangling link
// from a program that is not set up.
GameObjectImpl* GameObjectImpl::findRegistered(int32_t id) {
    GameObjMgr* registry = Mgr::getGameObjMgr();
    if (!registry) throw platform::IllegalStateException("no game-object registry to look up id " + std::to_string(id));
    return registry->getObject(id);
}

// Does not rethrow: the failure is logged when db is set and otherwise passes silently.
void GameObjectImpl::linkRestoreFailed(const char* cname, bool db, const std::exception& e) {
    if (db) VRK_DEBUG(cname, 0, "restoreObjectLinks() Exception: " + platform::describe(e));
}

}  // namespace vrk::ge
