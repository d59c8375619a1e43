#include "vrk/ge/ai/AIPlayer.h"

#include "vrk/ge/ai/AIPData.h"
#include "vrk/ge/io/VRKSerialTypes.h"

namespace vrk::ge::ai {

AIPlayer::AIPlayer() = default;
AIPlayer::AIPlayer(Player& p) {
    init();
    mName = p.mName;
    mScore = p.mScore;
}
AIPlayer::~AIPlayer() = default;

void AIPlayer::init() {
    Player::init();
    mIsAI = true;
    mRoundStarted = 0;
    mLevel = BEGINNER;
}

void AIPlayer::read(io::VRKDataInputStream& in) { Player::read(in); }
void AIPlayer::write(io::VRKDataOutputStream& out) { Player::write(out); }
int32_t AIPlayer::getSerialType() const { return io::VRKSerialTypes::AIPLAYER; }
std::string AIPlayer::toString() const { return {}; }

}  // namespace vrk::ge::ai
