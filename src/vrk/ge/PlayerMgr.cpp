#include "vrk/ge/PlayerMgr.h"

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

namespace {
// Saved games and the host's state refill the registry's PlayerMgr.
const bool kSerial = io::SerialMgr::registerRunningObject(io::VRKSerialTypes::PLAYERMGR, PlayerMgr::CLASS_NAME,
                                                          [] { return Mgr::share(Mgr::getPlayerMgr()); });

constexpr const char* PLAYERS = "PLAYERS";
}  // namespace

PlayerMgr::PlayerMgr() = default;

void PlayerMgr::init() {
    GameObjectImpl::init();
    mPlayers.fill(nullptr);
    mNumPlayers = 0;
    mMyPlayer = nullptr;
    mMyPlayerIndex.store(NO_PLAYER);
    mIsMyPlayerActive = false;
}

Player* PlayerMgr::seat(int32_t index) const {
    return index >= 0 && index < MAX_PLAYERS ? mPlayers[static_cast<size_t>(index)].get() : nullptr;
}

bool PlayerMgr::isStillInGame(int32_t index) const {
    try {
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

Player* PlayerMgr::getPlayer(int32_t index) const { return index < mNumPlayers ? seat(index) : nullptr; }

bool PlayerMgr::isAI(int32_t index) const {
    const Player* player = getPlayer(index);
    return player && player->mIsAI;
}

void PlayerMgr::reset() {
    for (auto it = mPlayers.rbegin(); it != mPlayers.rend(); ++it) it->reset();
    mNumPlayers = 0;
    mMyPlayer = nullptr;
    mMyPlayerIndex.store(NO_PLAYER);
    mIsMyPlayerActive = false;
}

void PlayerMgr::saveObjectLinks() {
    newObjectLinkTable();
    putLinks(PLAYERS, mPlayers);
}

void PlayerMgr::restoreObjectLinks() {
    restoreLinks(CNAME, DB, [&] {
        const std::vector<int32_t> ids = getLinkIDs(PLAYERS, MAX_PLAYERS);
        for (int32_t i = MAX_PLAYERS - 1; i >= 0; --i) {
            Player* player = lookUp<Player>(ids[static_cast<size_t>(i)]);
            mPlayers[static_cast<size_t>(i)] =
                player ? std::static_pointer_cast<Player>(player->shared_from_this()) : nullptr;
        }
        mMyPlayer = seat(getMyPlayerIndex());
    });
}

void PlayerMgr::read(io::VRKDataInputStream& in) {
    reset();
    SerialGuard::read(in, CNAME, DB, DEBUG_LEVEL, "read() Exception: ", [&] {
        GameObjectImpl::read(in);
        std::array<std::shared_ptr<Player>, MAX_PLAYERS> seats;
        const bool linked = readLinkBlock(in);
        if (!linked) {
            const platform::Value v = io::SerialMgr::of(in).readFromStream(in);
            if (in.hasFailed()) throw platform::IOException("the seats were not read whole");
            const auto array = v.tryAs<platform::ObjectArray>();
            if (!array || array->length() != MAX_PLAYERS)
                throw platform::IOException("the seats are <" + v.typeName() + ">, not an array of six players");
            for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
                const platform::ObjectPtr& element = (*array)[i];
                auto player = std::dynamic_pointer_cast<Player>(element);
                if (element && !player) throw platform::IOException("seat " + std::to_string(i) + " holds a " + element->className());
                seats[static_cast<size_t>(i)] = std::move(player);
            }
            mPlayers = seats;
        }
        const int32_t numPlayers = in.readInt();
        if (numPlayers < 0 || numPlayers > MAX_PLAYERS)
            throw platform::IOException("player count " + std::to_string(numPlayers) + " outside 0.." + std::to_string(MAX_PLAYERS));
        mNumPlayers = numPlayers;
        const int32_t myIndex = in.readInt();
        if (myIndex < NO_PLAYER || myIndex >= MAX_PLAYERS)
            throw platform::IOException("local seat " + std::to_string(myIndex) + " outside -1.." + std::to_string(MAX_PLAYERS - 1));
        mMyPlayerIndex.store(myIndex);
        mIsMyPlayerActive = in.readBoolean();
        if (!linked) mMyPlayer = seat(myIndex);
    });
}

void PlayerMgr::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, DB, DEBUG_LEVEL, "write() Exception: ", [&] {
        GameObjectImpl::write(out);
        const bool linked = hasObjectLinks();
        writeLinkBlock(out);
        if (!linked) {
            auto array = std::make_shared<platform::ObjectArray>(Player::CLASS_NAME, MAX_PLAYERS);
            for (int32_t i = 0; i < MAX_PLAYERS; ++i) (*array)[i] = mPlayers[static_cast<size_t>(i)];
            io::SerialMgr::of(out).writeToStream(out, platform::Value(array), io::VRKSerialTypes::PLAYER_ARRAY);
        }
        out.writeInt(mNumPlayers);
        out.writeInt(getMyPlayerIndex());
        out.writeBoolean(mIsMyPlayerActive);
    });
}

int32_t PlayerMgr::getSerialType() const { return io::VRKSerialTypes::PLAYERMGR; }

}  // namespace vrk::ge
