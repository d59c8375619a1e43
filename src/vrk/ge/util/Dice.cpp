/*
 * Draws one generator value per die and adds up the faces.
 */
#include "vrk/ge/util/Dice.h"

#include <string>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "platform/Time.h"

namespace vrk::ge::util {

Dice::Dice() : platform::Random(platform::currentTimeMillis()) {}

Dice::Dice(int64_t seed) : platform::Random(seed) {}

int32_t Dice::roll(int32_t count, int32_t sides) {
    if (count <= 0) return 0;
    if (sides <= 0) throw platform::IllegalArgumentException("Dice.roll(): " + std::to_string(sides) + " sides");
    int32_t sum = 0;
    // The unsigned shift keeps the remainder from going negative: a draw of -1 becomes 65535,
    // which on six sides gives 3 + 1 = 4.
    for (int32_t i = 0; i < count; ++i)
        sum = platform::num::wrapAdd(sum, platform::num::ushr(nextInt(), 16) % sides + 1);
    return sum;
}

}  // namespace vrk::ge::util
