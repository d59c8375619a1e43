#pragma once

#include <cstdint>
#include <vector>

#include "platform/Object.h"

namespace vrk::ge::util {

class Dice;

// Chooses an index at random by weight. Each index has a weight (never negative), a number
// of forced picks (taken first, lowest index first) and a number of picks left after which
// its weight drops to 0; after each pick the picked index's weight changes by the delta.
// An index at or beyond the length is ignored by the setters and reads as weight 0; a
// negative index raises IndexOutOfBoundsException.
class DistList : public platform::Object {
public:
    PLATFORM_CLASS_NAME("vrk.ge.util.DistList")
    static constexpr int32_t NO_MAX = 1000;
    static constexpr int32_t NO_INDEX = -1;

    explicit DistList(int32_t length);
    DistList(int32_t length, int32_t delta);

    virtual int32_t getSum() const;
    virtual void setWeight(int32_t index, int32_t weight);
    virtual int32_t getWeight(int32_t index) const;
    virtual void setWeight(int32_t index, int32_t weight, int32_t minimum, int32_t maximum);
    virtual void addToWeight(int32_t index, int32_t amount);
    // Picks an index drawing on the given dice (the game's dice for every game draw);
    // NO_INDEX, with nothing changed, when the list is not active.
    virtual int32_t selectIndex(Dice& dice);
    // The same on the game's dice (GameMgr::getDice); IllegalStateException when the list is
    // active and there is no game manager or it has no dice yet.
    virtual int32_t selectIndex();
    // Whether some index has a weight above 0 and picks left.
    virtual bool isActive() const;

private:
    // Whether the index is inside the list; throws for a negative one.
    bool inRange(int32_t index) const;
    void calcSum();
    void lowerMax(int32_t index);

    std::vector<int32_t> mElements;
    std::vector<int32_t> mMaxs;
    std::vector<int32_t> mMins;
    int32_t mSum = 0;
    int32_t mDelta = 0;
};

}  // namespace vrk::ge::util
