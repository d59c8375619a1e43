#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/Collections.h"
#include "platform/Object.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

// One round's figures of every player's corporation, for the graphs and the corporate
// report: income, cash, expenses, market share in percent, departments and stock price,
// each an array indexed by player (0..5) that its users read directly.
//
// Record (type code 1330): the six arrays as int-array values, in the order of the fields.
// Every array read is made six entries long (a longer one is cut, a shorter one filled
// with 0; both are logged), since its users index it by player. A failure ends the read or
// write at that field (the fields read so far stay) and marks the stream failed.
class GlobalHistoryItem : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.GlobalHistoryItem")
    static constexpr const char* CNAME = "GlobalHistoryItem";
    static constexpr int DEBUG_LEVEL = 1;
    static constexpr bool DB = false;
    // Entries of every array: one per seat.
    static constexpr int32_t NUM_ENTRIES = 6;

    // No arrays (the form a record is read into).
    GlobalHistoryItem();
    // Six arrays of six zeros, whatever n is.
    explicit GlobalHistoryItem(int32_t n);

    // Entries 0 .. n-1 from the corporations of those seats (n is clamped into 0..6, logged
    // when it is outside); the other entries keep their values.
    virtual void fillValues(int32_t n);

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

    std::shared_ptr<platform::IntArray> mCashFlow;
    std::shared_ptr<platform::IntArray> mCashReserves;
    std::shared_ptr<platform::IntArray> mExpenses;
    std::shared_ptr<platform::IntArray> mMarketShare;
    std::shared_ptr<platform::IntArray> mNumDepts;
    std::shared_ptr<platform::IntArray> mStockPrices;

private:
    // The six fields in record order.
    std::array<std::shared_ptr<platform::IntArray>*, 6> fields();
};

}  // namespace vrk::ge
