#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "platform/Object.h"
#include "platform/Observable.h"
#include "platform/Value.h"
#include "vrk/ge/GameObject.h"
#include "vrk/ge/GameObjectLinker.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

// Base of every game object: the id that names it on every machine (-1 until the registry
// assigns one), the observers of its changes, and the table of object links that stands in
// for its references while it is saved and loaded.
//
// Game objects are always made with std::make_shared: the registry keeps a share of every
// object it registers, so the plain pointers that link game objects stay valid for the
// whole game. Construction never registers; init() does.
//
// Object links. A class with references to other game objects
//   - in saveObjectLinks() starts a table with newObjectLinkTable() and puts one entry per
//     reference with putLink / putLinks (the id, -1 for none);
//   - in write() writes the link block with writeLinkBlock(out) where its record has it;
//   - in read() reads it back with readLinkBlock(in), leaving the references empty;
//   - in restoreObjectLinks() calls restoreLinks(CNAME, DB, [&] { ... }) and inside it
//     sets each reference from resolveLink<T>(key) / resolveLinks<T>(key).
// restoreLinks drops the table once every reference is set; a failure (a missing key, an
// id of an object of another class) ends the restoring there, keeps the references set so
// far and the table, and is logged when the class's debug switch is on.
class GameObjectImpl : public platform::Object,
                       public platform::Observable<platform::Value>,
                       public GameObject,
                       public GameObjectLinker,
                       public io::VRKSerial {
public:
    static constexpr const char* CNAME = "GameObjectImpl";
    // The id of an object that is not registered, and of an empty reference.
    static constexpr int32_t NO_ID = -1;

    GameObjectImpl();
    ~GameObjectImpl() override;
    GameObjectImpl(const GameObjectImpl&) = delete;
    GameObjectImpl& operator=(const GameObjectImpl&) = delete;

    // Registers the object with the registry (Mgr::getGameObjMgr), which gives it its id.
    // Subclasses that override it call it first. IllegalStateException when there is no
    // registry.
    virtual void init();

    int32_t getID() const override { return mObjID.load(std::memory_order_relaxed); }
    void setID(int32_t id) override { mObjID.store(id, std::memory_order_relaxed); }

    // The base holds no references: nothing to save or restore.
    void saveObjectLinks() override {}
    void restoreObjectLinks() override {}
    // Drops the link table.
    void clearObjectLinks() override;

    // The base record: the id as an int32. read does not register the object.
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    // Every concrete class returns its own code.
    int32_t getSerialType() const override = 0;

    // Whether the object keeps its place in the registry through a reset (the board, its
    // spokes, the game state, the player manager and the corporations say so).
    virtual bool survivesReset() const { return false; }

    // The id of obj, or -1 when there is none.
    static int32_t getRefID(const GameObject* obj) { return obj ? obj->getID() : NO_ID; }
    template <class T>
    static int32_t getRefID(const std::shared_ptr<T>& obj) {
        return getRefID(static_cast<const GameObject*>(obj.get()));
    }

    // Marks the object changed and tells its observers, the newest first.
    void notifyChange(const platform::Value& arg = platform::Value()) {
        setChanged();
        notifyObservers(arg);
    }

    // The link table, present only during a save and between reading a record and
    // restoring its links.
    bool hasObjectLinks() const { return mObjectLinkTable != nullptr; }
    const std::shared_ptr<platform::Hashtable>& getObjectLinkTable() const { return mObjectLinkTable; }

    // The registered object of that id as a T: null for -1 and for an id that is not
    // registered; ClassCastException when the object is of another class.
    template <class T>
    static T* lookUp(int32_t id) {
        static_assert(std::is_base_of_v<GameObjectImpl, T>);
        if (id == NO_ID) return nullptr;
        GameObjectImpl* object = findRegistered(id);
        if (!object) return nullptr;
        T* typed = dynamic_cast<T*>(object);
        if (!typed) throw platform::ClassCastException("id " + std::to_string(id) + " names a " + object->className());
        return typed;
    }

protected:
    // ---- Saving links -------------------------------------------------------------------
    // Replaces the link table with a new, empty one.
    platform::Hashtable& newObjectLinkTable();
    // One reference: the object's id, -1 for none.
    void putLink(const std::string& key, const GameObject* obj);
    template <class T>
    void putLink(const std::string& key, const std::shared_ptr<T>& obj) {
        putLink(key, static_cast<const GameObject*>(obj.get()));
    }
    // A list of references, in list order, -1 for an empty slot. Elements are plain or
    // shared pointers to game objects.
    template <class Range>
    void putLinks(const std::string& key, const Range& objects) {
        std::vector<int32_t> ids;
        for (const auto& o : objects) ids.push_back(getRefID(o));
        putLinkIDs(key, ids);
    }
    void putLinkIDs(const std::string& key, const std::vector<int32_t>& ids);

    // ---- Restoring links ------------------------------------------------------------------
    // The saved id under the key; NoSuchElementException when the key is missing,
    // ClassCastException when it holds a list.
    int32_t getLinkID(const std::string& key) const;
    // The saved ids under the key; expectedLength >= 0 demands that many
    // (IndexOutOfBoundsException otherwise).
    std::vector<int32_t> getLinkIDs(const std::string& key, int32_t expectedLength = -1) const;
    template <class T>
    T* resolveLink(const std::string& key) const {
        return lookUp<T>(getLinkID(key));
    }
    template <class T>
    std::vector<T*> resolveLinks(const std::string& key, int32_t expectedLength = -1) const {
        std::vector<T*> out;
        for (int32_t id : getLinkIDs(key, expectedLength)) out.push_back(lookUp<T>(id));
        return out;
    }
    // Runs restore when a link table is present and drops the table when it finished; a
    // failure keeps the table and is logged ("restoreObjectLinks() Exception: ", level 0,
    // under cname) when db is on.
    template <class F>
    void restoreLinks(const char* cname, bool db, F&& restore) {
        if (!mObjectLinkTable) return;
        try {
            restore();
            mObjectLinkTable.reset();
        } catch (const std::exception& e) {
            linkRestoreFailed(cname, db, e);
        }
    }

    // ---- The link block of a record --------------------------------------------------------
    // A bool that tells whether a link table follows, then the table as a typed value.
    void writeLinkBlock(io::VRKDataOutputStream& out);
    // Reads the link block: true when a table was read (it becomes the link table); false
    // when none follows (the link table is dropped). A table whose keys are not texts or
    // whose entries are not ids or lists of ids fails the record (IOException).
    bool readLinkBlock(io::VRKDataInputStream& in);

private:
    static GameObjectImpl* findRegistered(int32_t id);
    static void linkRestoreFailed(const char* cname, bool db, const std::exception& e);

    std::atomic<int32_t> mObjID{NO_ID};
    std::shared_ptr<platform::Hashtable> mObjectLinkTable;
};

}  // namespace vrk::ge
