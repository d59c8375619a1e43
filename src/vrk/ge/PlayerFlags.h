#pragma once

#include <array>
#include <cstdint>

namespace vrk::ge {

namespace io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace io

// One flag per player seat (0 to 5): who may see a trait, a piece of evidence and the like.
// In a record the flags travel as one typed value, a boolean array of six entries; an
// array of another length, or a value of another kind, fails the record.
class PlayerFlags {
public:
    static constexpr int32_t SIZE = 6;

    // The seat's flag; IndexOutOfBoundsException outside 0..5.
    bool get(int32_t player) const;
    void set(int32_t player, bool value);
    void fill(bool value) { mFlags.fill(value); }
    static bool isSeat(int32_t player) { return player >= 0 && player < SIZE; }

    void write(io::VRKDataOutputStream& out) const;
    // Replaces the flags with the array read; on failure they stay as they were (IOException,
    // the stream marked failed by the serializer where it failed there).
    void read(io::VRKDataInputStream& in);

    bool operator==(const PlayerFlags& other) const = default;

private:
    static void check(int32_t player);
    std::array<bool, SIZE> mFlags{};
};

}  // namespace vrk::ge
