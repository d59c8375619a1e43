/*
 * Builds, resets and serializes the computer player of a seat. One registration lets the
 * serializer make a bare seat to read into; the other hands PlayerMgr a maker that goes through
 * create. read and write put the Player record first and go on to the seat's own fields, in one
 * shared order, when the stream has not failed.
 */
#include "vrk/ge/ai/AIPlayer.h"

#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/ai/AIPData.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKSerialTypes.h"

namespace vrk::ge::ai {

namespace {
const bool kSeatSerial = io::SerialMgr::registerRecord(io::VRKSerialTypes::AIPLAYER, io::VRKSerialTypes::AIPLAYER_ARRAY,
                                                   AIPlayer::CLASS_NAME, [] { return std::make_shared<AIPlayer>(); }, 384);
const bool kSeatMaker = PlayerMgr::registerAIPlayerMaker(
    [](Player& seat) -> std::shared_ptr<Player> { return AIPlayer::create(seat); });

// A failure is logged under the player's tag: the seat record is a player record.
constexpr const char* kSeatTag = Player::CNAME;
}  // namespace

AIPlayer::AIPlayer() = default;

std::shared_ptr<AIPlayer> AIPlayer::create(Player& p) {
    if (GameObjMgr* objects = Mgr::getGameObjMgr()) objects->removeObject(p.getID());
    auto ai = std::make_shared<AIPlayer>();
    // Needs the shared owner from make_shared, because init registers the object. It runs before
    // the name and score are copied, so nothing it resets can overwrite them.
    ai->init();
    ai->mName = p.mName;
    ai->mScore = p.mScore;
    ai->mSetup = false;
    ai->mSetup2 = false;
    return ai;
}

AIPlayer::~AIPlayer() = default;

void AIPlayer::init() {
    Player::init();
    // Set after Player::init, so these values stand whatever the base sets.
    mIsAI = true;
    mRoundStarted = 0;
    mLevel = BEGINNER;
}

void AIPlayer::read(io::VRKDataInputStream& in) {
    Player::read(in);
    // After a failed Player record the position in the stream means nothing, so the seat's fields
    // keep their values.
    if (in.hasFailed()) return;
    SerialGuard::read(in, kSeatTag, Player::DB, DEBUG_LEVEL, "Exception in read() ", [&] {
        mRoundStarted = in.readInt();
        mLevel = in.readInt();
        mSetup = in.readBoolean();
        mSetup2 = in.readBoolean();
        // A false flag sets mData to null, which also drops data the object held before the read.
        mData = in.readBoolean() ? RecordReader::readObject<AIPData>(in, "AIPlayer.mData", false) : nullptr;
    });
}

void AIPlayer::write(io::VRKDataOutputStream& out) {
    Player::write(out);
    if (out.hasFailed()) return;
    SerialGuard::write(out, kSeatTag, Player::DB, DEBUG_LEVEL, "Exception in write() ", [&] {
        out.writeInt(mRoundStarted);
        out.writeInt(mLevel);
        out.writeBoolean(mSetup);
        out.writeBoolean(mSetup2);
        out.writeBoolean(mData != nullptr);
        if (mData) io::SerialMgr::of(out).writeToStream(out, platform::Value(mData));
    });
}

int32_t AIPlayer::getSerialType() const { return io::VRKSerialTypes::AIPLAYER; }

std::string AIPlayer::toString() const { return {}; }

}  // namespace vrk::ge::ai
