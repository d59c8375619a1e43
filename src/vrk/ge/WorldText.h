#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/GameObjectImpl.h"
#include "vrk/ge/Mgr.h"

namespace vrk::ge {

class QLZState;

// What the texts of the world's records (history sentences, headlines, deals) share: the
// string-table look-ups with a readable stand-in for a missing table or entry, the names
// of the game state's corporations, look-ups of game objects by id, and the escaping of
// names that go into marked-up text. Static only.
class WorldText {
public:
    WorldText() = delete;

    // Entry id of the named table with %0.. filled from args in one pass (an argument is
    // never scanned for placeholders). A missing table or entry gives
    // "NULL string >>> StrTbl: <table> index: <id>".
    static std::string entry(const std::string& table, int32_t id, const std::vector<std::string>& args = {});
    // The same from the default table ("string").
    static std::string defaultEntry(int32_t id, const std::vector<std::string>& args = {});

    // Ticker, name and skin of a corporation index (0..5 seats, 6 start-ups, 8..10 the
    // justice department, the mafia and the hackers), as the game state gives them.
    static std::string corpTicker(int32_t index);
    static std::string corpName(int32_t index);
    static int32_t corpSkin(int32_t index);
    // The same, with PLACEHOLDER for a corporation that the game state cannot name (an
    // index outside its tables, an empty seat, no game state).
    static constexpr const char* PLACEHOLDER = "???";
    static std::string corpTickerOrPlaceholder(int32_t index);
    static std::string corpNameOrPlaceholder(int32_t index);

    // The round now running; -1 without a phase manager.
    static int32_t currentRound();
    // This machine's player index; -1 without a player manager.
    static int32_t myPlayerIndex();

    // The registered game object with that id as a T; null when the registry holds nothing
    // under the id or something of another class.
    template <class T>
    static T* find(int32_t id) {
        GameObjMgr* registry = Mgr::getGameObjMgr();
        if (!registry) return nullptr;
        return dynamic_cast<T*>(registry->getObject(id));
    }
    // The same, but a missing object or one of another class raises (NullPointerException,
    // ClassCastException), for the texts whose failure handling expects that.
    template <class T>
    static T& require(int32_t id, const char* what) {
        GameObjMgr* registry = Mgr::getGameObjMgr();
        GameObjectImpl* object = registry ? registry->getObject(id) : nullptr;
        if (!object) throw platform::NullPointerException(std::string("no ") + what + " with id " + std::to_string(id));
        T* t = dynamic_cast<T*>(object);
        if (!t)
            throw platform::ClassCastException("id " + std::to_string(id) + " names a " + object->className() + ", not the " +
                                               what + " expected");
        return *t;
    }

    // A name chosen by a player, made safe to stand inside marked-up text: the characters
    // that open and close a tag are replaced by look-alikes that the text widget draws as
    // they are.
    static std::string escapeMarkup(const std::string& name);
};

}  // namespace vrk::ge
