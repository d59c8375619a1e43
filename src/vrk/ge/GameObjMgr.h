#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Value.h"
#include "vrk/ge/GameObjectImpl.h"
#include "vrk/ge/GameObjectLinker.h"
#include "vrk/ge/ResetListener.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

// The id registry of the game objects: one per program (Mgr::getGameObjMgr). It hands out
// new ids, maps ids to objects, and writes and reads the whole set of game objects as one
// record of a saved game (type code 130, read into the running registry).
//
// Ids. A new id is the counter plus PLYR_RANGE_SIZE times the local player's index, so
// every machine hands out ids in its own block of 5000 and an object made on one machine
// keeps its id on every other. An id that a registered object already holds (or -1) is
// passed over, so a new object always registers, also after a reset has left survivors
// with scattered ids.
//
// Objects that the rules make alike on every machine of a game while they replay a phase
// (a route that a relinking searches) take their ids from a sequence of their own instead,
// from SHARED_ID_BASE on (addSharedObject): every machine advances it in the same order,
// so they get the same id everywhere. Its counter is part of the registry record.
//
// Ownership. The world owns every game object of a game until the world is replaced, and
// the registry holds the world: a share of every object it registers, also after the
// object has left the table (removeObject, a replacement under its id, a reset, a table
// read in place of this one). Leaving the table never frees an object: the survivors of
// a reset (the corporations, the board, the game state) and the records of the game keep
// plain links to objects that are no longer registered until the game state itself drops
// the game. The objects out of the table are freed only when the world is replaced: a new
// game (worldReplaced, called by the game manager once the state has dropped the previous
// game), and a saved game or the host's state read into the registry (read,
// takeLoadedContents), once every object read has restored its links. Lookups hand out
// plain pointers.
//
// Worlds. Each game's world has a number, which moves on when the game ends: at a reset
// for a new game, and when a table read (a saved game) takes the place of the running one.
// Links kept outside the world (WorldLink) read as null once their world's number has
// passed, so nothing outside keeps an object of an ended game.
//
// The table is ordered by ascending id, so the saved record is the same on every machine
// and a save written, read and written again is byte-identical.
//
// Every single operation on the table is atomic (one lock). The link walks and the
// registry record call the objects over a snapshot of the table, outside the lock.
class GameObjMgr : public platform::Object, public ResetListener, public GameObjectLinker, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.GameObjMgr")
    static constexpr const char* CNAME = "GameObjMgr";
    static constexpr bool DB = false;
    static constexpr int DEBUG_LEVEL = 1;
    static constexpr bool REDUNDANCY_CHECK = true;
    static constexpr int32_t INITIAL_SIZE = 10;
    static constexpr int32_t ERROR_CODE = -1;
    static constexpr int32_t SUCCESS_CODE = 0;
    static constexpr int32_t PLYR_RANGE_SIZE = 5000;
    // The most objects that one registry record can count (its count is an int16).
    static constexpr int32_t MAX_OBJECTS = 32767;
    // The highest counter a record may hold: the next id of every seat (0..5), the counter
    // plus the seat's block, is then still a positive int.
    static constexpr int32_t MAX_ID_COUNTER = INT32_MAX - PLYR_RANGE_SIZE * 5;
    // The first id of the shared sequence: above the players' blocks and the placement ids
    // of the game state, with room for INT32_MAX - SHARED_ID_BASE ids.
    static constexpr int32_t SHARED_ID_BASE = 3 << 29;
    static constexpr int32_t MAX_SHARED_COUNTER = INT32_MAX - SHARED_ID_BASE;

    GameObjMgr();
    ~GameObjMgr() override;
    GameObjMgr(const GameObjMgr&) = delete;
    GameObjMgr& operator=(const GameObjMgr&) = delete;

    // The registered object, or null. The key form takes an int value; any other key is
    // logged ("Exception in getObject(): ...") and gives null.
    GameObjectImpl* getObject(int32_t id) const;
    GameObjectImpl* getObject(const platform::Value& key) const;
    // The registered object as a T: null when the id is not registered (or -1);
    // ClassCastException when the object is of another class.
    template <class T>
    T* getObjectAs(int32_t id) const {
        static_assert(std::is_base_of_v<GameObjectImpl, T>);
        GameObjectImpl* object = id == GameObjectImpl::NO_ID ? nullptr : getObject(id);
        if (!object) return nullptr;
        T* typed = dynamic_cast<T*>(object);
        if (!typed) throw platform::ClassCastException("id " + std::to_string(id) + " names a " + object->className());
        return typed;
    }

    // Gives the object a new id and registers it under that id; the id, or -1.
    int32_t addObject(GameObjectImpl* obj);
    // Hands out a new id of this machine's block, as addObject would, and registers nothing
    // under it: for an object that enters the world only later, under that id.
    int32_t newID();
    // As addObject, with the next id of the shared sequence (see Ids above); -1 (logged)
    // when the sequence is spent.
    int32_t addSharedObject(GameObjectImpl* obj);
    // Registers under the given id, refusing an id that is taken.
    int32_t addObject(GameObjectImpl* obj, int32_t id);
    // Registers under the given id: obj gets that id (setID) and is stored under it. With
    // check, a taken id is refused (-1, logged). Without, an entry under the id is replaced,
    // but only by an object of the same class (another class is refused: -1, logged).
    int32_t addObject(GameObjectImpl* obj, int32_t id, bool check);
    // SUCCESS_CODE when an entry was removed, else ERROR_CODE. The object keeps its id.
    int32_t removeObject(int32_t id);
    // Registers the object under its own id, replacing the entry there (an object without
    // id gets a new one); the id, or -1.
    int32_t replaceObject(GameObjectImpl* obj);
    // addObject(obj, id, false).
    int32_t replaceObject(GameObjectImpl* obj, int32_t id);

    // Keeps only the objects that survive a reset, under their ids; the counter becomes
    // their number and the shared sequence starts again. The objects dropped from the table
    // stay alive (see the class comment). The game's world ends (see Worlds above).
    void reset() override;
    // The world was replaced: nothing that survives links to the objects out of the table
    // any more, and they are freed. The objects in the table stay.
    void worldReplaced();
    // The number of the running world (see Worlds above); any thread.
    static uint64_t getWorldNumber() { return sWorldNumber.load(std::memory_order_acquire); }

    // The same operation on every registered object, in ascending id order; an object
    // whose operation fails is passed over.
    void saveObjectLinks() override;
    void restoreObjectLinks() override;
    void clearObjectLinks() override;

    // The registry record: the counter, then the table as a hash-table value (int keys,
    // each object as its typed record), then the shared sequence's counter. write refuses
    // a table larger than MAX_OBJECTS and logs any failure ("write() Exception..."),
    // marking the stream failed. read replaces the table only once the whole table was
    // read, then restores every object's links and frees the world it replaced; its
    // failures go to the caller and leave the registry as it was.
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;
    // Commits a staged load (a saved game): this registry takes over the table and the
    // counter that loaded (a registry made for the load) read, leaving loaded empty; the
    // objects it held leave its table as by a replacement. Then every object's links are
    // restored and the world that the load replaced is freed. Read inside a LoadStage, a
    // registry leaves its links and the freeing to this operation.
    void takeLoadedContents(GameObjMgr& loaded);

    // The counter and one line per object (id and class name).
    std::string toString() const override;

    // How many ids this machine has counted (the counter), how many the shared sequence has,
    // and how many entries the table holds.
    int32_t getObjIDCounter() const;
    int32_t getSharedIDCounter() const;
    int32_t size() const;
    // The ids of the table, ascending.
    std::vector<int32_t> getIDs() const;

private:
    using Table = std::map<int32_t, std::shared_ptr<GameObjectImpl>>;
    // The registered objects, ascending by id (an object under two ids appears twice).
    std::vector<std::shared_ptr<GameObjectImpl>> snapshot() const;
    static int32_t localPlayerIndex();
    // Puts table in place of the registry's own, whose objects retire.
    void install(Table table, int32_t counter, int32_t sharedCounter);
    // After a table was read in place of the old one: ends the old world (see Worlds),
    // restores every object's links and frees the old world, unless an object kept links it
    // could not restore (then some survivor may still link to the old world, which stays
    // until the next replacement).
    void relinkAndReplaceWorld();

    // The running world has ended: its number moves on.
    static void endWorld() { sWorldNumber.fetch_add(1, std::memory_order_acq_rel); }
    static inline std::atomic<uint64_t> sWorldNumber{0};

    mutable std::recursive_mutex mMutex;
    int32_t mObjIDCounter = 0;
    int32_t mSharedIDCounter = 0;
    Table mObjectTable;
    // The objects of the world that left the table: held alive until it is replaced.
    std::vector<std::shared_ptr<GameObjectImpl>> mRetired;
    bool mBlockWarningLogged = false;
};

}  // namespace vrk::ge
