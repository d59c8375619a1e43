/*
 * Records a sequence of rolls in a HashVector and replays it from there, numbering the rolls and
 * looking each number up before drawing. Replaying matches recording only if both sides make the
 * same rolls in the same order with the same prefix. The two counters are shared by every instance
 * in the process.
 */
#include "vrk/ge/util/ReplayedDice.h"

#include <utility>

#include "platform/Value.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge::util {

namespace {
std::atomic<int64_t> gReplayed{0};
std::atomic<int64_t> gDrawn{0};
}  // namespace

ReplayedDice::Counts ReplayedDice::counts() { return {gReplayed.load(), gDrawn.load()}; }

ReplayedDice::ReplayedDice(Dice& source, HashVector& results, std::string prefix)
    : Dice(0), mSource(source), mResults(results), mPrefix(std::move(prefix)) {}

int32_t ReplayedDice::roll(int32_t count, int32_t sides) {
    if (count <= 0) return 0;
    if (sides <= 0) return mSource.roll(count, sides);  // refused there, nothing recorded
    // Only rolls that get this far use up a number: with prefix "d", roll(0, 6) followed by
    // roll(2, 6) leaves "d0" to the second.
    const platform::Value key(mPrefix + std::to_string(mRolls++));
    if (mResults.containsKey(key)) {
        const platform::Value recorded = mResults.getWithKey(key);
        if (recorded.is(platform::Value::Kind::Int)) {
            const int64_t v = recorded.asInt();
            // For 2 dice of 6 sides, 2 to 12 is accepted and 13 is drawn again; the 64-bit product
            // cannot overflow.
            if (v >= count && v <= static_cast<int64_t>(count) * sides) {
                gReplayed.fetch_add(1);
                return static_cast<int32_t>(v);
            }
        }
        VRK_DEBUG(CNAME, 0, "roll(): the recorded \"" + key.asString() + "\" cannot come from " +
                                std::to_string(count) + " dice of " + std::to_string(sides) + " sides; drawn here");
        mResults.removeWithKey(key);
    }
    const int32_t value = mSource.roll(count, sides);
    gDrawn.fetch_add(1);
    mResults.addWithKey(key, value);
    return value;
}

}  // namespace vrk::ge::util
