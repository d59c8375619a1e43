/*
 * Holds the game's objects in an id-ordered table of shared pointers and hands out plain pointers
 * to them. Objects that leave the table move to mRetired, so those plain pointers stay usable
 * until worldReplaced empties that list. Saving has the objects store their links as ids and then
 * writes the table. Loading builds a separate table, installs it once it is complete, and only
 * then turns ids back into links, because the lookups go through the installed table. One
 * recursive mutex guards the table, the counters and mRetired, and calls that walk the objects
 * work on a copy outside it.
 */
#include "vrk/ge/GameObjMgr.h"

#include <utility>

#include "platform/Exceptions.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/io/LoadStage.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

using platform::Value;

namespace {
// Saved games and the host's state refill the registry's GameObjMgr.
const bool kGameObjMgrRegistered = io::SerialMgr::registerRunningObject(io::VRKSerialTypes::GAMEOBJMGR, GameObjMgr::CLASS_NAME,
                                                                        [] { return Mgr::share(Mgr::getGameObjMgr()); }, 320);

// Level 0 is used here for spent id ranges and for failed saves, loads and resets, level 1 for
// refused calls.
void log(int level, const std::string& message) { VRK_DEBUG(GameObjMgr::CNAME, level, message); }

// Calls op on every object, passing over the ones that fail.
template <class Objects, class Op>
void walk(const Objects& objects, Op op) {
    for (const auto& object : objects) {
        try {
            op(*object);
        } catch (const std::exception&) {
            // One object failing does not stop the others.
        }
    }
}
}  // namespace

GameObjMgr::GameObjMgr() = default;
GameObjMgr::~GameObjMgr() = default;

// Without a player manager the index is 0, so ids then come from the first block.
int32_t GameObjMgr::localPlayerIndex() {
    const PlayerMgr* players = Mgr::getPlayerMgr();
    return players ? players->getMyPlayerIndex() : 0;
}

GameObjectImpl* GameObjMgr::getObject(int32_t id) const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    auto it = mObjectTable.find(id);
    return it == mObjectTable.end() ? nullptr : it->second.get();
}

// The int overload does the lookup; the try is there for asInt, whose exception on an unsuitable
// key ends as a log line and null.
GameObjectImpl* GameObjMgr::getObject(const Value& key) const {
    try {
        return getObject(key.asInt());
    } catch (const std::exception& e) {
        log(1, "Exception in getObject(): " + platform::describe(e));
        return nullptr;
    }
}

// The mutex is recursive because newID and the three-argument addObject lock it again. Holding it
// across both keeps another thread from registering under the new id in between. The id is drawn
// before obj is checked, so a null obj still uses one up.
int32_t GameObjMgr::addObject(GameObjectImpl* obj) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return addObject(obj, newID(), REDUNDANCY_CHECK);
}

int32_t GameObjMgr::newID() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // With player index 2 the block starts at 10000; a counter of 7 then gives id 10007 and moves
    // on to 8.
    const int32_t block = PLYR_RANGE_SIZE * localPlayerIndex();
    int32_t id;
    // Ids that registered objects hold (survivors of a reset, objects loaded or received
    // from other machines) and -1 (no id) are passed over. The table is finite, so this ends.
    do {
        id = mObjIDCounter + block;
        // The counter advances for skipped ids too, so a taken id is not tried again on the next
        // call.
        ++mObjIDCounter;
    } while (id == GameObjectImpl::NO_ID || mObjectTable.count(id) != 0);
    // Player 0 receives id 5000, the first of player 1's block, when the counter goes from 5000 to
    // 5001, and that is when this first holds. Ids are still handed out afterwards; the flag keeps
    // the message to one per registry.
    if (mObjIDCounter > PLYR_RANGE_SIZE && !mBlockWarningLogged) {
        mBlockWarningLogged = true;
        log(0, "addObject: more than " + std::to_string(PLYR_RANGE_SIZE) +
                   " ids handed out; new ids reach into the next player's block");
    }
    return id;
}

// Taken ids are skipped here as in newID, but the sequence has a hard end and no player block.
// Machines agree on the result only if their counters and the shared ids in their tables agree, so
// calls must come in the same order everywhere.
int32_t GameObjMgr::addSharedObject(GameObjectImpl* obj) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    int32_t id = GameObjectImpl::NO_ID;
    // The bound keeps the sum inside an int32: the ids run from 1610612736 to 2147483646, as the
    // last counter used is MAX_SHARED_COUNTER - 1.
    while (id == GameObjectImpl::NO_ID && mSharedIDCounter < MAX_SHARED_COUNTER) {
        const int32_t next = SHARED_ID_BASE + mSharedIDCounter++;
        if (mObjectTable.count(next) == 0) id = next;
    }
    if (id == GameObjectImpl::NO_ID) {
        log(0, "addSharedObject: the shared ids are spent; a " + (obj ? obj->className() : std::string("null")) +
                   " is not registered");
        return ERROR_CODE;
    }
    return addObject(obj, id, REDUNDANCY_CHECK);
}

int32_t GameObjMgr::addObject(GameObjectImpl* obj, int32_t id) { return addObject(obj, id, REDUNDANCY_CHECK); }

// The other ways of registering an object end here. Every refusal returns before setID, so a
// refused object keeps its old id and the table stays as it was.
int32_t GameObjMgr::addObject(GameObjectImpl* obj, int32_t id, bool check) {
    if (!obj) {
        log(1, "Error in addObject: object is NULL");
        return ERROR_CODE;
    }
    if (id == GameObjectImpl::NO_ID) {
        log(1, "Error in addObject: " + std::to_string(id) + " is not an id (" + obj->className() + ")");
        return ERROR_CODE;
    }
    std::shared_ptr<GameObjectImpl> share;
    try {
        // The table must share ownership with whoever made the object. shared_from_this throws
        // bad_weak_ptr when no shared_ptr owns it, for example when it lives on the stack.
        share = std::static_pointer_cast<GameObjectImpl>(obj->shared_from_this());
    } catch (const std::bad_weak_ptr&) {
        log(1, "Error in addObject: a " + obj->className() + " not made with make_shared cannot be registered");
        return ERROR_CODE;
    }
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    auto it = mObjectTable.find(id);
    if (it != mObjectTable.end()) {
        if (check) {
            log(1, "Error in addObject: id " + std::to_string(id) + " already exists");
            return ERROR_CODE;
        }
        // Storing the same object again under its id passes this test and leaves the entry alone
        // further down.
        if (it->second.get() != obj && it->second->className() != obj->className()) {
            log(1, "Error in addObject: id " + std::to_string(id) + " holds a " + it->second->className() +
                       ", which a " + obj->className() + " cannot replace");
            return ERROR_CODE;
        }
    }
    obj->setID(id);
    // Three cases: a free id gets a new entry, an id held by another object gets its entry
    // swapped, and an id already holding obj needs nothing.
    if (it == mObjectTable.end()) {
        mObjectTable.emplace(id, std::move(share));
    } else if (it->second.get() != obj) {
        // The old share goes to mRetired before the slot is overwritten; otherwise the assignment
        // could free an object that others still point to.
        mRetired.push_back(std::move(it->second));
        it->second = std::move(share);
    }
    return id;
}

int32_t GameObjMgr::removeObject(int32_t id) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    auto it = mObjectTable.find(id);
    if (it == mObjectTable.end()) return ERROR_CODE;
    // Retiring comes before erase, which would otherwise drop the table's share. As the object
    // keeps its id, replaceObject can later put it back in the same place.
    mRetired.push_back(std::move(it->second));
    mObjectTable.erase(it);
    return SUCCESS_CODE;
}

int32_t GameObjMgr::replaceObject(GameObjectImpl* obj) {
    if (!obj) {
        log(1, "replaceObject() Exception: NullPointerException: no object");
        return ERROR_CODE;
    }
    // An id that is set but not in the table is no error: the object is simply added under it.
    const int32_t id = obj->getID();
    return id == GameObjectImpl::NO_ID ? addObject(obj) : addObject(obj, id, false);
}

int32_t GameObjMgr::replaceObject(GameObjectImpl* obj, int32_t id) { return addObject(obj, id, false); }

void GameObjMgr::reset() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    Table kept;
    int32_t survivors = 0;
    try {
        for (auto& [key, object] : mObjectTable) {
            if (object->survivesReset()) {
                ++survivors;
                // Survivors are filed under the id they report themselves, not under their old
                // key.
                kept.emplace(object->getID(), object);
            } else {
                // This copies the share, so the object outlives the old table, which is
                // overwritten below.
                mRetired.push_back(object);
            }
        }
    } catch (const std::exception& e) {
        log(0, "reset() Exception: " + platform::describe(e));
    }
    // Survivors may hold ids above this number, which is why newID checks the table. With
    // survivors 3 and 5001 the counter becomes 2, and player 0 next gets 2, then 4, because 3 is
    // taken.
    mObjIDCounter = survivors;
    mSharedIDCounter = 0;
    mObjectTable = std::move(kept);
    endWorld();
}

void GameObjMgr::worldReplaced() {
    std::vector<std::shared_ptr<GameObjectImpl>> released;  // freed after the lock is let go
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Locals are destroyed in reverse order, so released must stay declared ahead of the lock.
    // Object destructors then run without the mutex and cannot hold up or re-enter a half-changed
    // registry.
    released.swap(mRetired);
}

// The copied shares keep each object alive during a walk, and a callback may add or remove objects
// without invalidating the caller's loop.
std::vector<std::shared_ptr<GameObjectImpl>> GameObjMgr::snapshot() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    std::vector<std::shared_ptr<GameObjectImpl>> objects;
    objects.reserve(mObjectTable.size());
    for (const auto& entry : mObjectTable) objects.push_back(entry.second);
    return objects;
}

void GameObjMgr::saveObjectLinks() {
    walk(snapshot(), [](GameObjectImpl& o) { o.saveObjectLinks(); });
}

// Needs the complete table installed first, since a link may name an object with a higher id than
// the one being restored. Failures are swallowed by walk, so relinkAndReplaceWorld looks for
// leftover links afterwards.
void GameObjMgr::restoreObjectLinks() {
    walk(snapshot(), [](GameObjectImpl& o) { o.restoreObjectLinks(); });
}

void GameObjMgr::clearObjectLinks() {
    walk(snapshot(), [](GameObjectImpl& o) { o.clearObjectLinks(); });
}

void GameObjMgr::write(io::VRKDataOutputStream& out) {
    std::vector<std::pair<int32_t, std::shared_ptr<GameObjectImpl>>> entries;
    int32_t counter;
    int32_t sharedCounter;
    {
        // Table and counters are copied under one lock so that they belong to the same moment; the
        // slow stream work then runs without it.
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        entries.assign(mObjectTable.begin(), mObjectTable.end());
        counter = mObjIDCounter;
        sharedCounter = mSharedIDCounter;
    }
    std::vector<std::shared_ptr<GameObjectImpl>> objects;
    for (const auto& entry : entries) objects.push_back(entry.second);
    // Every object's link table lives only for the length of the save, whatever happens.
    struct ClearLinks {
        const std::vector<std::shared_ptr<GameObjectImpl>>& objects;
        ~ClearLinks() { walk(objects, [](GameObjectImpl& o) { o.clearObjectLinks(); }); }
    };
    try {
        // Checked before any byte is written and before any link table is built, because the count
        // goes out as a short.
        if (entries.size() > static_cast<size_t>(MAX_OBJECTS))
            throw platform::IllegalStateException("the registry holds " + std::to_string(entries.size()) +
                                                  " objects; its record counts at most " + std::to_string(MAX_OBJECTS));
        ClearLinks clear{objects};
        // All links are saved before the first object is written, so that each object's link table
        // is filled by the time its record goes out.
        walk(objects, [](GameObjectImpl& o) { o.saveObjectLinks(); });
        io::SerialMgr& serial = io::SerialMgr::of(out);
        // read takes the fields in exactly this order: counter, table code, count, key and object
        // pairs, shared counter.
        out.writeInt(counter);
        out.writeShort(io::VRKSerialTypes::HASHTABLE);
        out.writeShort(static_cast<int32_t>(entries.size()));
        for (const auto& [id, object] : entries) {
            serial.writeToStream(out, Value::integer(id), io::VRKSerialTypes::INT);
            serial.writeToStream(out, *object);
        }
        out.writeInt(sharedCounter);
    } catch (const std::exception& e) {
        // The ClearLinks destructor has already run when control gets here. The exception stops at
        // this point, so a caller learns of the failure from the stream's mark.
        log(0, "write() Exception" + platform::describe(e));
        out.markFailed();
    }
}

void GameObjMgr::read(io::VRKDataInputStream& in) {
    const int32_t counter = in.readInt();
    // At the limit, 2147458647, player index 5 adds 25000 and lands exactly on INT32_MAX; anything
    // higher would overflow in newID.
    if (counter < 0 || counter > MAX_ID_COUNTER)
        throw platform::IOException("id counter " + std::to_string(counter) + " outside 0.." + std::to_string(MAX_ID_COUNTER));
    const int32_t code = in.readShort();
    if (code != io::VRKSerialTypes::HASHTABLE)
        throw platform::IOException("type code " + std::to_string(code) + " in place of the registry's table");
    const int32_t count = in.readShort();
    // An entry takes at least a typed int key (6 bytes) and a type code (2 bytes).
    constexpr int64_t kMinEntryBytes = 8;
    const int64_t left = in.remaining();
    if (count < 0) throw platform::IOException("negative object count " + std::to_string(count));
    // Stops a corrupt count before the loop starts: 1000 entries need at least 8000 bytes, so 7999
    // left is refused. A negative left skips the test. The product is computed in 64 bits.
    if (left >= 0 && count * kMinEntryBytes > left)
        throw platform::EOFException("the registry counts " + std::to_string(count) + " objects; " +
                                     std::to_string(left) + " bytes left");
    io::SerialMgr& serial = io::SerialMgr::of(in);
    // Entries collect in a local table, so an exception in the loop leaves the running registry
    // untouched.
    Table table;
    for (int32_t i = 0; i < count; ++i) {
        const Value key = serial.readFromStream(in);
        // The stream's failure mark is tested before the value is used, as a broken read need not
        // show in the value itself.
        if (in.hasFailed()) throw platform::IOException("the key of registry entry " + std::to_string(i) + " was not read whole");
        if (!key.is(Value::Kind::Int))
            throw platform::IOException("registry entry " + std::to_string(i) + " has a key of type <" + key.typeName() + ">");
        const Value value = serial.readFromStream(in);
        if (in.hasFailed()) throw platform::IOException("the object under id " + std::to_string(key.asInt()) + " was not read whole");
        auto object = value.tryAs<GameObjectImpl>();
        if (!object)
            throw platform::IOException("id " + std::to_string(key.asInt()) + " holds <" + value.typeName() + ">, not a game object");
        // emplace does not overwrite, so a repeated id shows up as false here instead of silently
        // losing an object.
        if (!table.emplace(key.asInt(), object).second)
            throw platform::IOException("id " + std::to_string(key.asInt()) + " appears twice");
    }
    const int32_t sharedCounter = in.readInt();
    if (sharedCounter < 0 || sharedCounter > MAX_SHARED_COUNTER)
        throw platform::IOException("shared id counter " + std::to_string(sharedCounter) + " outside 0.." +
                                    std::to_string(MAX_SHARED_COUNTER));
    for (auto& [id, object] : table) {
        // The table key wins over the id stored in the object, because links are looked up by key.
        if (object->getID() != id) {
            log(0, " read() *** WHOOPS *** did not save game obj id in type: " + object->className());
            log(0, " read()... here it is: " + object->toString());
            object->setID(id);
        }
    }
    install(std::move(table), counter, sharedCounter);
    // Links resolve through the running registry; a staged load restores them when its
    // registry is installed (takeLoadedContents).
    if (!io::LoadStage::current()) relinkAndReplaceWorld();
}

void GameObjMgr::install(Table table, int32_t counter, int32_t sharedCounter) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Each share is moved out first, so overwriting the old table below frees nothing. The retired
    // objects wait for worldReplaced.
    for (auto& entry : mObjectTable) mRetired.push_back(std::move(entry.second));
    mObjectTable = std::move(table);
    mObjIDCounter = counter;
    mSharedIDCounter = sharedCounter;
}

void GameObjMgr::takeLoadedContents(GameObjMgr& loaded) {
    // Taking over its own contents would needlessly end the world and relink everything.
    if (&loaded == this) return;
    Table table;
    int32_t counter;
    int32_t sharedCounter;
    {
        // Only loaded's mutex is held in this block, and it is released before install takes this
        // registry's own. The two are not nested, so no lock order between registries has to be
        // kept.
        std::lock_guard<std::recursive_mutex> lock(loaded.mMutex);
        table = std::move(loaded.mObjectTable);
        // A moved-from map is valid but its contents are unspecified; clear makes it empty for
        // certain.
        loaded.mObjectTable.clear();
        counter = loaded.mObjIDCounter;
        loaded.mObjIDCounter = 0;
        sharedCounter = loaded.mSharedIDCounter;
        loaded.mSharedIDCounter = 0;
    }
    install(std::move(table), counter, sharedCounter);
    relinkAndReplaceWorld();
}

void GameObjMgr::relinkAndReplaceWorld() {
    // The number moves on first, so links kept outside the world already read as null before any
    // old object can be freed.
    endWorld();
    restoreObjectLinks();
    int32_t unresolved = 0;
    // An object that still has its link table was not fully restored. One such object among 300 is
    // enough to keep the whole retired list.
    for (const auto& object : snapshot())
        if (object->hasObjectLinks()) ++unresolved;
    if (unresolved == 0) {
        worldReplaced();
    } else {
        log(0, "restoreObjectLinks(): " + std::to_string(unresolved) +
                   " objects kept links they could not restore; the replaced objects stay until the next game");
    }
}

int32_t GameObjMgr::getSerialType() const { return io::VRKSerialTypes::GAMEOBJMGR; }

std::string GameObjMgr::toString() const {
    const std::string stars = "\n***********************************************";
    std::string text;
    try {
        // Names are copied under the lock and formatted after it. If something throws, the text
        // built so far is returned.
        std::vector<std::pair<int32_t, std::string>> lines;
        int32_t counter;
        {
            std::lock_guard<std::recursive_mutex> lock(mMutex);
            counter = mObjIDCounter;
            for (const auto& [id, object] : mObjectTable) lines.emplace_back(id, object->className());
        }
        text += stars + "\n*** GameObjMgr   IN" + stars + "\nmObjIDCounter = " + std::to_string(counter);
        for (const auto& [id, name] : lines) text += "\n" + std::to_string(id) + "\t\t" + name;
        text += stars + "\n*** GameObjMgr   OUT" + stars;
    } catch (const std::exception& e) {
        log(0, "dumpState(BuferedWriter) Exception: " + platform::describe(e));
    }
    return text;
}

int32_t GameObjMgr::getObjIDCounter() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mObjIDCounter;
}

int32_t GameObjMgr::getSharedIDCounter() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mSharedIDCounter;
}

// Counts entries, so an object registered under two ids counts twice.
int32_t GameObjMgr::size() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return static_cast<int32_t>(mObjectTable.size());
}

std::vector<int32_t> GameObjMgr::getIDs() const {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    std::vector<int32_t> ids;
    ids.reserve(mObjectTable.size());
    for (const auto& entry : mObjectTable) ids.push_back(entry.first);
    return ids;
}

}  // namespace vrk::ge
