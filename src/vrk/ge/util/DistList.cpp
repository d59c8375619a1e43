/*
 * Picks an index at random by weight, with optional forced picks and a cap per index. Weight
 * changes end in calcSum, because selectIndex rolls against mSum and then walks the same weights.
 * A pick feeds back into the list: it uses up a pending minimum, lowers the maximum and shifts the
 * weight by mDelta.
 */
#include "vrk/ge/util/DistList.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/util/Dice.h"

namespace vrk::ge::util {

DistList::DistList(int32_t length) : DistList(length, 0) {}

DistList::DistList(int32_t length, int32_t delta) : mDelta(delta) {
    if (length < 0) throw platform::IllegalArgumentException("DistList length " + std::to_string(length));
    mElements.assign(static_cast<size_t>(length), 0);
    mMaxs.assign(static_cast<size_t>(length), NO_MAX);
    mMins.assign(static_cast<size_t>(length), 0);
}

// A negative index throws, while one past the end only yields false, so the setters change no
// entry and getWeight gives 0.
bool DistList::inRange(int32_t index) const {
    if (index < 0) throw platform::IndexOutOfBoundsException("DistList index " + std::to_string(index));
    return static_cast<size_t>(index) < mElements.size();
}

int32_t DistList::getSum() const { return mSum; }

void DistList::setWeight(int32_t index, int32_t weight) {
    if (inRange(index)) mElements[index] = std::max(weight, 0);
    calcSum();
}

int32_t DistList::getWeight(int32_t index) const { return inRange(index) ? mElements[index] : 0; }

void DistList::setWeight(int32_t index, int32_t weight, int32_t minimum, int32_t maximum) {
    if (inRange(index)) {
        mElements[index] = std::max(weight, 0);
        mMins[index] = minimum;
        mMaxs[index] = maximum;
    }
    calcSum();
}

void DistList::addToWeight(int32_t index, int32_t amount) {
    if (inRange(index)) mElements[index] = std::max(platform::num::wrapAdd(mElements[index], amount), 0);
    calcSum();
}

// Weight and maximum must both be positive at the same index; a pending minimum alone does not
// make the list active.
bool DistList::isActive() const {
    for (size_t i = 0; i < mElements.size(); ++i)
        if (mElements[i] > 0 && mMaxs[i] > 0) return true;
    return false;
}

void DistList::calcSum() {
    // Summed at full width and held at the int range, so that huge weights cannot wrap the
    // sum negative and make an active list undrawable.
    int64_t sum = 0;
    for (int32_t w : mElements) sum += w;
    mSum = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

void DistList::lowerMax(int32_t index) {
    if (--mMaxs[index] == 0) {
        mElements[index] = 0;
        calcSum();
    }
}

int32_t DistList::selectIndex() {
    if (!isActive()) return NO_INDEX;
    const GameMgr* game = Mgr::getGameMgr();
    Dice* dice = game ? game->getDice() : nullptr;
    if (!dice) throw platform::IllegalStateException("DistList.selectIndex(): the game has no dice");
    return selectIndex(*dice);
}

int32_t DistList::selectIndex(Dice& dice) {
    if (!isActive()) return NO_INDEX;
    int32_t picked = NO_INDEX;
    // Pending minimums are served first, lowest index first, without a roll and whatever the
    // weight.
    auto forced = std::find_if(mMins.begin(), mMins.end(), [](int32_t m) { return m > 0; });
    if (forced != mMins.end()) {
        --*forced;
        picked = static_cast<int32_t>(forced - mMins.begin());
    } else {
        // An active list has an mSum of at least 1, so the roll has a side to land on. With
        // weights 2, 0 and 3, a roll of 1 or 2 picks index 0 and 3 to 5 picks index 2.
        const int64_t r = dice.roll(1, mSum);
        int64_t running = 0;
        for (size_t i = 0; i < mElements.size(); ++i) {
            if (r <= running + mElements[i]) {
                picked = static_cast<int32_t>(i);
                break;
            }
            running += mElements[i];
        }
        if (picked == NO_INDEX) return NO_INDEX;  // unreachable while the weights add up to mSum
    }
    // The maximum is lowered first: once that has zeroed the weight, a delta of zero or less keeps
    // it at 0.
    lowerMax(picked);
    addToWeight(picked, mDelta);
    return picked;
}

}  // namespace vrk::ge::util
