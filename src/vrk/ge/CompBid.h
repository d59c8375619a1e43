#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Object.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

class Order;

// The acquisition auction for one company: the company (by id), its owner when the record
// was made, and per seat the amount bid and the acquisition order that made the bid. The
// acquisition order creates and fills it; the game state settles it. A plain value.
//
// Record (type COMP_BID): company id, owner, number of bidders, mandatory flag, the bids
// as an int-array value and the orders as an order-array value, both of exactly NUM_SEATS
// entries. A stream failure ends a read or write at that field (the fields read so far
// stay) and marks the stream failed.
class CompBid : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.CompBid")
    static constexpr const char* CNAME = "CompBid";
    static constexpr bool DB = false;
    static constexpr int32_t NUM_SEATS = 6;

    int32_t mCompId = 0;
    int32_t mOwner = 0;
    // Seats that have bid; a seat counts once, on its first bid.
    int32_t mNumBidders = 0;
    // Set when a bid reaches twice the company's acquisition price.
    bool mMandatory = false;
    std::array<int32_t, NUM_SEATS> mBids{};
    // Empty until init; writing needs an order in every slot.
    std::array<std::shared_ptr<Order>, NUM_SEATS> mOrders{};

    CompBid();
    ~CompBid() override;

    // No bidders, every bid 0, a new empty order in every slot, not mandatory; the company
    // and its owner stay.
    void init();

    // "CompBid:" and one line per field, then one line per seat's bid.
    std::string toString() const override;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override { return io::QLZSerialTypes::COMP_BID; }
};

}  // namespace vrk::ge
