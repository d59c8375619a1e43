/*
 * Seats the participants of a game in a table of six, fills it from the session, and saves and
 * loads it. newGame makes a player for each seat, then finds the local one. setAI may swap a
 * seat's object for a computer player, so a Player pointer kept across that call can go stale.
 * mMyPlayer is such a bare pointer into the table, and code that replaces seats must refresh or
 * clear it. A load fills the table directly in read, or through object links that
 * restoreObjectLinks resolves after read.
 */
#include "vrk/ge/PlayerMgr.h"

#include <algorithm>
#include <mutex>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/net/ClientDescriptor.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/Group.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge {

namespace {
// Saved games and the host's state refill the registry's PlayerMgr.
const bool kPlayerMgrRegistered = io::SerialMgr::registerRunningObject(io::VRKSerialTypes::PLAYERMGR, PlayerMgr::CLASS_NAME,
                                                                       [] { return Mgr::share(Mgr::getPlayerMgr()); }, 448);

constexpr const char* PLAYERS = "PLAYERS";

std::string seatName(int32_t seat) { return "Player " + std::to_string(seat); }

// Filled by a static initialiser of the computer players before main; read afterwards.
struct MakerSlot {
    std::mutex lock;
    PlayerMgr::AIPlayerMaker maker;
};
// A static inside a function is built on first use, so a static initialiser in another source file
// can register its maker whatever order the files are initialised in.
MakerSlot& makerSlot() {
    static MakerSlot slot;
    return slot;
}

// Returns a copy, so the maker itself runs after the lock is released.
PlayerMgr::AIPlayerMaker aiPlayerMaker() {
    MakerSlot& slot = makerSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    return slot.maker;
}

SessionMgr& session() {
    SessionMgr* s = Mgr::getSessionMgr();
    if (!s) throw platform::IllegalStateException("no session manager");
    return *s;
}
}  // namespace

// The first maker stays: an empty function or a second registration returns false and changes
// nothing.
bool PlayerMgr::registerAIPlayerMaker(AIPlayerMaker maker) {
    MakerSlot& slot = makerSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    if (!maker || slot.maker) return false;
    slot.maker = std::move(maker);
    return true;
}

PlayerMgr::PlayerMgr() = default;
PlayerMgr::~PlayerMgr() = default;

void PlayerMgr::init() {
    GameObjectImpl::init();
    mPlayers.fill(nullptr);
    mNumPlayers = 0;
    mMyPlayer = nullptr;
    mMyPlayerIndex.store(NO_PLAYER);
    mIsMyPlayerActive = false;
}

// Covers the whole table, not just the seats counted by mNumPlayers; getPlayer adds that limit. An
// index outside 0..5, NO_PLAYER included, gives null.
Player* PlayerMgr::seat(int32_t index) const {
    return index >= 0 && index < MAX_PLAYERS ? mPlayers[static_cast<size_t>(index)].get() : nullptr;
}

// Replaces whoever holds the seat with a new, initialised player. The index must be within the
// table: at() throws otherwise, also for a negative value, which the cast makes huge.
Player& PlayerMgr::freshPlayer(int32_t index) {
    auto& slot = mPlayers.at(static_cast<size_t>(index));
    if (slot && slot->getID() != NO_ID) {
        // The entry is removed only if it still leads to this very object; a different object
        // found under the same id stays registered.
        if (GameObjMgr* registry = Mgr::getGameObjMgr(); registry && registry->getObject(slot->getID()) == slot.get())
            registry->removeObject(slot->getID());
    }
    // Must come before the slot is overwritten, which can destroy the old player and leave
    // mMyPlayer dangling.
    if (mMyPlayer == slot.get()) mMyPlayer = nullptr;
    auto player = std::make_shared<Player>();
    player->init();
    player->mIndex = index;
    slot = player;
    return *player;
}

void PlayerMgr::newGame() {
    // Fetched first, so a missing session throws before any seat is changed.
    SessionMgr& s = session();
    // More seats than the table holds, or none, make no game: the count is kept in 1..6.
    const int32_t n = std::clamp(s.getParameterInt("number_of_players"), MIN_PLAYERS, MAX_PLAYERS);
    const bool restAreAI = s.getParameterBoolean("rest_are_ai");
    const bool singlePlayer = s.getParameterBoolean("single_player");
    const std::shared_ptr<util::HashVector> clients = s.getClientTable();
    // A missing client table counts as no humans. Clients beyond n get no seat, because the loop
    // below ends at n.
    const int32_t humans = singlePlayer ? 1 : (clients ? clients->size() : 0);

    // With number_of_players 4 and two clients, rest_are_ai gives a count of 4 and zombies in
    // seats 4 and 5; without it the count is 2 and seats 2 to 5 become zombies.
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        Player& player = freshPlayer(i);
        if (i < humans) {
            ++count;
            if (singlePlayer) {
                player.mName = seatName(i);
                player.mUniversalName = s.getMyUniversalName();
            } else {
                // The client table is keyed by the clients' universal names.
                const platform::Value key = clients->getKeyAt(i);
                player.mUniversalName = key.asString();
                player.mName = net::ClientDescriptor::of(clients->elementAt(i))->getName().value_or("");
            }
        } else if (restAreAI) {
            ++count;
            player.mName = seatName(i);
            player.mUniversalName = player.mName;
            // Comes last in the branch because setAI may replace the object that the reference
            // player names. Only the creator runs the computer players; on other machines the seat
            // is just flagged.
            setAI(i, s.isCreator());
        }
    }
    // With neither a client nor a computer player the count would be 0; one seat is kept in play
    // all the same.
    mNumPlayers = std::max(count, MIN_PLAYERS);

    // Starts at the final count, not at n, so a seat the first loop left unnamed is made again as
    // a zombie. raiseDead can open these seats later.
    for (int32_t i = mNumPlayers; i < MAX_PLAYERS; ++i) {
        Player& zombie = freshPlayer(i);
        zombie.mIsZombie = true;
        zombie.mName = seatName(i);
        zombie.mUniversalName = zombie.mName;
    }

    const std::string me = s.getMyUniversalName();
    // Runs once the seats are settled, since setAI above can swap objects. The search does not
    // stop at a match, so the highest matching seat wins.
    for (int32_t i = 0; i < mNumPlayers; ++i) {
        Player* player = seat(i);
        if (player && player->mUniversalName == me) {
            mMyPlayerIndex.store(i);
            mMyPlayer = player;
        }
    }
}

// Accepted only while the phase is GAME_SETUP. A computer seat is merely flagged here (control is
// false); takeControlOfAIs can later give it a computer player.
bool PlayerMgr::addPlayer(bool human, const std::string& name, int32_t index) {
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    if (!phases || phases->getCurrentPhase() != PhaseMgr::GAME_SETUP) return false;
    if (index < 0 || index >= MAX_PLAYERS) return false;
    Player& player = freshPlayer(index);
    player.mName = name;
    if (!human) setAI(index, false);
    // The count never passes the table: a record with more players would not load.
    if (mNumPlayers < MAX_PLAYERS) ++mNumPlayers;
    return true;
}

bool PlayerMgr::isStillInGame(int32_t index) const {
    try {
        // An index outside the count is an ordinary no and is not logged. An empty seat inside the
        // count throws instead, and the handler below logs it and answers false.
        if (index < 0 || index >= mNumPlayers) return false;
        if (index >= MAX_PLAYERS)
            throw platform::IndexOutOfBoundsException("seat " + std::to_string(index) + " of " + std::to_string(MAX_PLAYERS));
        const Player* player = seat(index);
        if (!player) throw platform::NullPointerException("seat " + std::to_string(index) + " has no player");
        return !player->mIsZombie;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "isStillInGame(" + std::to_string(index) + ") Exception: " + platform::describe(e));
        return false;
    }
}

bool PlayerMgr::amAlive() const { return isStillInGame(getMyPlayerIndex()); }

// Goes by the object's type code, not by mIsAI: the flag says that a computer plays the seat, the
// object that this machine runs it.
bool PlayerMgr::isAIPlayer(const Player* player) {
    return player && player->getSerialType() == io::VRKSerialTypes::AIPLAYER;
}

void PlayerMgr::setAI(int32_t index, bool control) {
    Player* player = seat(index);
    if (!player) return;
    // Set before the early returns, so the seat counts as computer-played even when no computer
    // player is made here.
    player->mIsAI = true;
    if (!control || isAIPlayer(player)) return;
    AIPlayerMaker maker = aiPlayerMaker();
    std::shared_ptr<Player> ai = maker ? maker(*player) : nullptr;
    if (!ai) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "setAI(" + std::to_string(index) + ") no computer player could be made; the seat is driven elsewhere");
        return;
    }
    // Index and flag are set here, so the seat does not depend on the maker having copied them.
    ai->mIndex = index;
    ai->mIsAI = true;
    // The old player may be destroyed when the slot is replaced on the next line, so the local
    // pointer moves over first.
    if (mMyPlayer == player) mMyPlayer = ai.get();
    mPlayers[static_cast<size_t>(index)] = std::move(ai);
}

// Matches mName, not the universal name, and changes each seat that bears it rather than stopping
// at the first.
void PlayerMgr::setAI(const std::string& name, bool control) {
    for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
        const Player* player = seat(i);
        if (player && player->mName == name) setAI(i, control);
    }
}

// Converts seats that are flagged as computer-played but still hold a plain Player, the state
// newGame leaves on a machine that is not the creator. Seats already converted are skipped, so a
// repeated call makes no second computer player for them.
void PlayerMgr::takeControlOfAIs() {
    if (!session().isCreator()) return;
    for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
        const Player* player = seat(i);
        if (player && player->mIsAI && !isAIPlayer(player)) setAI(i, true);
    }
}

// Needs both the computer player object and the flag. A negative index yields a null seat, which
// isAIPlayer rejects before the flag is read.
bool PlayerMgr::IControlAI(int32_t index) const {
    if (index >= mNumPlayers) return false;
    const Player* player = seat(index);
    return isAIPlayer(player) && player->mIsAI;
}

// Looks at all six seats whatever the count; the spare seats from newGame drop out because they
// are zombies.
bool PlayerMgr::anyHumansLeft() const {
    return std::any_of(mPlayers.begin(), mPlayers.end(),
                       [](const std::shared_ptr<Player>& p) { return p && !p->mIsAI && !p->mIsZombie; });
}

int32_t PlayerMgr::findDead() const {
    for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
        const Player* player = seat(i);
        if (player && player->mIsZombie) return i;
    }
    return NO_PLAYER;
}

// Reopens the lowest zombie seat. With four players and zombies in 4 and 5, seat 4 returns and the
// count becomes 5; a zombie in seat 1 returns without a change, as the count already covers it.
int32_t PlayerMgr::raiseDead(bool control) {
    const int32_t i = findDead();
    if (i == NO_PLAYER) return NO_PLAYER;
    seat(i)->mIsZombie = false;
    // The zombie flag is cleared first, so the maker called by setAI receives a player that is
    // back in the game.
    if (control) setAI(i, true);
    if (i >= mNumPlayers) ++mNumPlayers;
    return i;
}

Player* PlayerMgr::getPlayer(int32_t index) const { return index < mNumPlayers ? seat(index) : nullptr; }

bool PlayerMgr::isAI(int32_t index) const {
    const Player* player = getPlayer(index);
    return player && player->mIsAI;
}

// ---- Groups ---------------------------------------------------------------------------------

void PlayerMgr::initGroups(int32_t n, const platform::Vector& names) {
    // Built aside and moved in at the end, so an exception on the way keeps the old groups. names
    // must supply an entry for each index below n.
    std::vector<std::shared_ptr<util::Group>> groups;
    for (int32_t i = 0; i < n; ++i) {
        auto group = std::make_shared<util::Group>();
        group->mName = names.get(i).asString();
        groups.push_back(std::move(group));
    }
    mGroupList = std::move(groups);
}

bool PlayerMgr::isValidGroup(const std::string& name) const { return getGroup(name) != nullptr; }

util::Group* PlayerMgr::getGroup(const std::string& name) const {
    for (const auto& group : mGroupList)
        if (group->mName == name) return group.get();
    return nullptr;
}

bool PlayerMgr::addPlayerToGroup(int32_t index, const std::string& name) {
    util::Group* group = getGroup(name);
    if (!group) return false;
    const platform::Value member = platform::Value::integer(index);
    // Adding a seat twice leaves one entry, and the call still returns true.
    if (!group->contains(member)) group->add(member);
    return true;
}

bool PlayerMgr::removePlayerFromGroup(int32_t index, const std::string& name) {
    util::Group* group = getGroup(name);
    if (!group) return false;
    // The true that follows means that the group exists, not that the seat was in it.
    group->remove(platform::Value::integer(index));
    return true;
}

// There is no early exit: a seat in several groups gets the name of the last one in list order,
// and a seat in none gets an empty optional.
std::optional<std::string> PlayerMgr::getPlayerGroup(int32_t index) const {
    std::optional<std::string> found;
    for (const auto& group : mGroupList)
        if (group->contains(platform::Value::integer(index))) found = group->mName;
    return found;
}

bool PlayerMgr::isPlayerInGroup(int32_t index, const std::string& name) const {
    const util::Group* group = getGroup(name);
    return group && group->contains(platform::Value::integer(index));
}

void PlayerMgr::reset() {
    // This reset is the shared pointer's own: it empties the seat and gives up this table's
    // ownership, from seat 5 down to 0. It does not call a reset method on the player.
    for (auto it = mPlayers.rbegin(); it != mPlayers.rend(); ++it) it->reset();
    mNumPlayers = 0;
    mMyPlayer = nullptr;
    mMyPlayerIndex.store(NO_PLAYER);
    mIsMyPlayerActive = false;
}

// ---- Record ---------------------------------------------------------------------------------

void PlayerMgr::saveObjectLinks() {
    // The links are filed under PLAYERS, the same key restoreObjectLinks asks for, and in seat
    // order, so entry i belongs to seat i.
    newObjectLinkTable();
    putLinks(PLAYERS, mPlayers);
}

void PlayerMgr::restoreObjectLinks() {
    restoreLinks(CNAME, DB, [&] {
        const std::vector<int32_t> ids = getLinkIDs(PLAYERS, MAX_PLAYERS);
        // Collected aside, so an exception during the look-ups leaves mPlayers as it was. An id
        // that finds no player gives an empty seat.
        Seats seats;
        for (int32_t i = MAX_PLAYERS - 1; i >= 0; --i) {
            Player* player = lookUp<Player>(ids[static_cast<size_t>(i)]);
            seats[static_cast<size_t>(i)] =
                player ? std::static_pointer_cast<Player>(player->shared_from_this()) : nullptr;
        }
        mPlayers = seats;
        // Uses the index that read stored, so the links must be restored after read.
        mMyPlayer = seat(getMyPlayerIndex());
    });
}

// Accepts both forms writeSeats produces: an array of exactly six players, or a table from seat
// index to player. The result is returned rather than stored, so a refused record does not touch
// mPlayers.
PlayerMgr::Seats PlayerMgr::readSeats(io::VRKDataInputStream& in) {
    const platform::Value v = io::SerialMgr::of(in).readFromStream(in);
    if (in.hasFailed()) throw platform::IOException("the seats were not read whole");
    Seats seats;
    auto take = [&](int32_t index, const platform::Value& value) {
        // A null entry is a valid empty seat. The cast below also lets classes derived from Player
        // through, which computer players need.
        if (value.isNull()) return;
        auto player = value.kind() == platform::Value::Kind::Object ? std::dynamic_pointer_cast<Player>(value.asObject())
                                                                     : nullptr;
        if (!player) throw platform::IOException("seat " + std::to_string(index) + " holds <" + value.typeName() + ">");
        seats[static_cast<size_t>(index)] = std::move(player);
    };
    if (const auto array = v.tryAs<platform::ObjectArray>()) {
        if (array->length() != MAX_PLAYERS)
            throw platform::IOException("the record holds " + std::to_string(array->length()) + " seats, not " +
                                        std::to_string(MAX_PLAYERS));
        for (int32_t i = 0; i < MAX_PLAYERS; ++i) take(i, platform::Value((*array)[i]));
    } else if (const auto table = v.tryAs<platform::Hashtable>()) {
        for (const auto& [key, value] : table->entries()) {
            if (!key.is(platform::Value::Kind::Int) || key.asInt() < 0 || key.asInt() >= MAX_PLAYERS)
                throw platform::IOException("a seat index of <" + key.typeName() + "> " + key.toString());
            take(key.asInt(), value);
        }
    } else {
        throw platform::IOException("the seats are <" + v.typeName() + ">, not the six seats");
    }
    return seats;
}

void PlayerMgr::writeSeats(io::VRKDataOutputStream& out) const {
    io::SerialMgr& serial = io::SerialMgr::of(out);
    // The class name must match exactly, so one computer player or one empty seat is enough to
    // choose the table form.
    const bool plain = std::all_of(mPlayers.begin(), mPlayers.end(), [](const std::shared_ptr<Player>& p) {
        return p && p->className() == Player::CLASS_NAME;
    });
    if (plain) {
        auto array = std::make_shared<platform::ObjectArray>(Player::CLASS_NAME, MAX_PLAYERS);
        for (int32_t i = 0; i < MAX_PLAYERS; ++i) (*array)[i] = mPlayers[static_cast<size_t>(i)];
        serial.writeToStream(out, platform::Value(array), io::VRKSerialTypes::PLAYER_ARRAY);
        return;
    }
    // An empty seat or a computer player's record: each seat carries its own type code.
    auto seats = std::make_shared<platform::Hashtable>();
    // Empty seats are left out: with seat 2 empty the table has the keys 0, 1, 3, 4 and 5, and
    // readSeats leaves seat 2 null.
    for (int32_t i = 0; i < MAX_PLAYERS; ++i)
        if (const auto& player = mPlayers[static_cast<size_t>(i)]) seats->put(platform::Value::integer(i), platform::Value(player));
    serial.writeToStream(out, platform::Value(seats), io::VRKSerialTypes::HASHTABLE);
}

void PlayerMgr::read(io::VRKDataInputStream& in) {
    // Remembered because the base read and the link block act on the manager itself before the
    // rest of the record has been checked.
    const int32_t oldID = getID();
    const bool hadLinks = hasObjectLinks();
    bool whole = false;
    SerialGuard::read(in, CNAME, DB, DEBUG_LEVEL, "read() Exception: ", [&] {
        GameObjectImpl::read(in);
        const bool linked = readLinkBlock(in);
        Seats seats;
        // A linked record has no seats of its own at this point; reading them anyway would consume
        // the player count and what follows.
        if (!linked) seats = readSeats(in);
        const int32_t numPlayers = in.readInt();
        if (numPlayers < 0 || numPlayers > MAX_PLAYERS)
            throw platform::IOException("player count " + std::to_string(numPlayers) + " outside 0.." + std::to_string(MAX_PLAYERS));
        const int32_t myIndex = in.readInt();
        if (myIndex < NO_PLAYER || myIndex >= MAX_PLAYERS)
            throw platform::IOException("local seat " + std::to_string(myIndex) + " outside -1.." + std::to_string(MAX_PLAYERS - 1));
        const bool active = in.readBoolean();

        // Read whole: the record replaces the manager's seats.
        reset();
        // For a linked record the seats stay empty and mMyPlayer null after the reset, until
        // restoreObjectLinks fills them.
        if (!linked) mPlayers = seats;
        mNumPlayers = numPlayers;
        mMyPlayerIndex.store(myIndex);
        mIsMyPlayerActive = active;
        if (!linked) mMyPlayer = seat(myIndex);
        whole = true;
    });
    // Reached with whole still false when the read broke off before the swap. Seats, count and
    // local seat are then unchanged, so only the id and any newly read links need undoing.
    if (!whole) {
        setID(oldID);
        if (!hadLinks) clearObjectLinks();
    }
}

void PlayerMgr::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, DB, DEBUG_LEVEL, "write() Exception: ", [&] {
        GameObjectImpl::write(out);
        // Asked before the link block is written, so the choice between links and seats rests on
        // the state at the start. It must agree with what readLinkBlock reports on loading.
        const bool linked = hasObjectLinks();
        writeLinkBlock(out);
        if (!linked) writeSeats(out);
        out.writeInt(mNumPlayers);
        out.writeInt(getMyPlayerIndex());
        out.writeBoolean(mIsMyPlayerActive);
    });
}

int32_t PlayerMgr::getSerialType() const { return io::VRKSerialTypes::PLAYERMGR; }

}  // namespace vrk::ge
