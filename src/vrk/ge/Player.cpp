/*
 * Holds a participant's plain fields and moves them to and from a typed record. The registration
 * lets the serializer make a bare player that read fills from the stream, while init prepares a
 * player created in play. read and write must keep the same field order, because the record
 * carries no field names.
 */
#include "vrk/ge/Player.h"

#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKSerialTypes.h"

namespace vrk::ge {

namespace {
// The maker does not call init, so a player being loaded gets its fields from the record alone.
const bool kPlayerRegistered = io::SerialMgr::registerRecord(io::VRKSerialTypes::PLAYER, io::VRKSerialTypes::PLAYER_ARRAY,
                                                             Player::CLASS_NAME, [] { return std::make_shared<Player>(); }, 320);
}  // namespace

Player::Player() = default;

void Player::init() {
    GameObjectImpl::init();
    mName.clear();
    mUniversalName.clear();
    mIndex = -1;
    mScore = 0;
    mIsAI = false;
    mIsZombie = false;
    mIsDisconnected = false;
}

void Player::read(io::VRKDataInputStream& in) {
    SerialGuard::read(in, CNAME, DB, DEBUG_LEVEL, "read() Exception: ", [&] {
        GameObjectImpl::read(in);
        // An absent string becomes an empty name, so mName is usable without a check.
        mName = in.readUTF().value_or("");
        mUniversalName = in.readUTF().value_or("");
        mIndex = in.readInt();
        mScore = in.readInt();
        mIsAI = in.readBoolean();
        mIsZombie = in.readBoolean();
    });
}

void Player::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, DB, DEBUG_LEVEL, "write() Exception: ", [&] {
        GameObjectImpl::write(out);
        out.writeUTF(mName);
        out.writeUTF(mUniversalName);
        out.writeInt(mIndex);
        out.writeInt(mScore);
        out.writeBoolean(mIsAI);
        out.writeBoolean(mIsZombie);
    });
}

int32_t Player::getSerialType() const { return io::VRKSerialTypes::PLAYER; }

std::string Player::toString() const { return mName + " : " + std::to_string(mScore); }

}  // namespace vrk::ge
