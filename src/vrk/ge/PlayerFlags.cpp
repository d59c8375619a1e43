/*
 * Keeps the seat flags behind a range check and carries them through a record as one boolean
 * array, handed to the stream's serializer. read tests the value fully before copying, so a
 * refused one changes no flag.
 */
#include "vrk/ge/PlayerFlags.h"

#include <memory>
#include <string>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKSerialTypes.h"

namespace vrk::ge {

// Must run before the cast to size_t, which would turn -1 into a huge index.
void PlayerFlags::check(int32_t player) {
    if (!isSeat(player))
        throw platform::IndexOutOfBoundsException("player " + std::to_string(player) + " outside 0.." + std::to_string(SIZE - 1));
}

bool PlayerFlags::get(int32_t player) const {
    check(player);
    return mFlags[static_cast<size_t>(player)];
}

void PlayerFlags::set(int32_t player, bool value) {
    check(player);
    mFlags[static_cast<size_t>(player)] = value;
}

void PlayerFlags::write(io::VRKDataOutputStream& out) const {
    auto array = std::make_shared<platform::BooleanArray>(SIZE);
    for (int32_t i = 0; i < SIZE; ++i) (*array)[i] = mFlags[static_cast<size_t>(i)];
    io::SerialMgr::of(out).writeToStream(out, platform::Value(array), io::VRKSerialTypes::BOOLEAN_ARRAY);
}

void PlayerFlags::read(io::VRKDataInputStream& in) {
    const platform::Value v = io::SerialMgr::of(in).readFromStream(in);
    if (in.hasFailed()) throw platform::IOException("the player flags were not read whole");
    const auto array = v.tryAs<platform::BooleanArray>();
    // The serializer was content with this value, so the stream is not yet failed; marking it
    // before either throw lets later readers of the stream see the refusal.
    if (!array || array->length() != SIZE) in.markFailed();
    if (!array) throw platform::IOException("the player flags are <" + v.typeName() + ">, not a boolean array");
    if (array->length() != SIZE)
        throw platform::IOException("the player flags hold " + std::to_string(array->length()) + " entries; " +
                                    std::to_string(SIZE) + " expected");
    for (int32_t i = 0; i < SIZE; ++i) mFlags[static_cast<size_t>(i)] = (*array)[i];
}

}  // namespace vrk::ge
