#include "vrk/ge/ai/Recon.h"

#include <memory>
#include <string>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "platform/Value.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge::ai {

namespace {
const bool kSerialRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::RECON, Recon::CLASS_NAME,
                                                             [] { return std::make_shared<Recon>(); });

// A bounds-checked entry of a concern table or of a row of the per-opponent table.
template <class Array>
const typename Array::value_type& at(const Array& table, int32_t i) {
    if (i < 0 || static_cast<size_t>(i) >= table.size())
        throw platform::IndexOutOfBoundsException("index " + std::to_string(i) + " of " + std::to_string(table.size()));
    return table[static_cast<size_t>(i)];
}

template <size_t N>
void writeConcerns(io::VRKDataOutputStream& out, const std::array<Concern, N>& concerns) {
    auto array = std::make_shared<platform::ObjectArray>(Concern::CLASS_NAME, static_cast<int32_t>(N));
    for (size_t i = 0; i < N; ++i) (*array)[static_cast<int32_t>(i)] = std::make_shared<Concern>(concerns[i]);
    io::SerialMgr::of(out).writeToStream(out, platform::Value(array));
}

// One typed array of exactly N concerns.
template <size_t N>
std::array<Concern, N> readConcerns(io::VRKDataInputStream& in, const std::string& field) {
    const auto array = RecordReader::readArray<platform::ObjectArray>(in, field, static_cast<int32_t>(N));
    std::array<Concern, N> concerns;
    for (size_t i = 0; i < N; ++i) {
        const auto concern = std::dynamic_pointer_cast<Concern>((*array)[static_cast<int32_t>(i)]);
        if (!concern) RecordReader::fail(in, field + " holds no concern in slot " + std::to_string(i));
        concerns[i] = *concern;
    }
    return concerns;
}
}  // namespace

void Recon::init() {
    for (Concern& c : mConcerns) c.init();
    for (PlayerConcerns& row : mPlyrConcerns)
        for (Concern& c : row) c.init();
}

int32_t Recon::getAdjustedValue(int32_t concern) const { return at(mConcerns, concern).getAdjustedValue(); }

int32_t Recon::getAdjustedValue(int32_t player, int32_t concern) const {
    return at(at(mPlyrConcerns, player), concern).getAdjustedValue();
}

void Recon::read(io::VRKDataInputStream& in) {
    const auto concerns = readConcerns<NUM_CONCERNS>(in, "Recon.mConcerns");
    std::array<PlayerConcerns, NUM_PLAYER_SLOTS> rows;
    for (size_t p = 0; p < rows.size(); ++p)
        rows[p] = readConcerns<NUM_PLYR_CONCERNS>(in, "Recon.mPlyrConcerns[" + std::to_string(p) + "]");
    mConcerns = concerns;
    mPlyrConcerns = rows;
}

void Recon::write(io::VRKDataOutputStream& out) {
    writeConcerns(out, mConcerns);
    for (const PlayerConcerns& row : mPlyrConcerns) writeConcerns(out, row);
}

}  // namespace vrk::ge::ai
