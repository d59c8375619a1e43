/*
 * Holds the bids and orders of the seats for one company and carries them through the record
 * streams. write puts out the company id, owner, bidder count and mandatory flag, then the bids
 * and the orders as typed arrays; read takes them in that same order, so a change to one needs the
 * same change in the other. Both run their steps inside SerialGuard.
 */
#include "vrk/ge/CompBid.h"

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge {

using platform::Value;

namespace {
// The initializer does the registering while the program's statics are set up; the constant itself
// is not read here.
const bool kCompBidRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::COMP_BID, CompBid::CLASS_NAME,
                                                              [] { return std::make_shared<CompBid>(); }, 256);

}  // namespace

CompBid::CompBid() = default;
CompBid::~CompBid() = default;

// Leaves the company id and owner as they are. Each seat gets an Order of its own, since read
// refuses a record in which a seat has none.
void CompBid::init() {
    mNumBidders = 0;
    for (int32_t i = 0; i < NUM_SEATS; ++i) {
        mBids[static_cast<size_t>(i)] = 0;
        mOrders[static_cast<size_t>(i)] = std::make_shared<Order>();
    }
    mMandatory = false;
}

std::string CompBid::toString() const {
    std::string s = "CompBid:\n";
    s += "\n mCompId: " + std::to_string(mCompId);
    s += "\n mOwner: " + std::to_string(mOwner);
    s += "\n mNumBidders: " + std::to_string(mNumBidders);
    s += std::string("\n mMandatory: ") + (mMandatory ? "true" : "false");
    s += "\n mBids: ";
    // Lists the bids by seat; the orders are left out of the text.
    for (int32_t i = 0; i < NUM_SEATS; ++i)
        s += "\n" + std::to_string(i) + ": " + std::to_string(mBids[static_cast<size_t>(i)]);
    return s + "\n";
}

void CompBid::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, DB, 0, "Exception in write() ", [&] {
        io::SerialMgr& serial = io::SerialMgr::of(out);
        out.writeInt(mCompId);
        out.writeInt(mOwner);
        out.writeInt(mNumBidders);
        out.writeBoolean(mMandatory);
        auto bids = std::make_shared<platform::IntArray>(NUM_SEATS);
        for (int32_t i = 0; i < NUM_SEATS; ++i) (*bids)[i] = mBids[static_cast<size_t>(i)];
        serial.writeToStream(out, Value(bids));
        auto orders = std::make_shared<platform::ObjectArray>(Order::CLASS_NAME, NUM_SEATS);
        // The array shares the seats' orders rather than copying them, so what is written is their
        // state at this moment.
        for (int32_t i = 0; i < NUM_SEATS; ++i) (*orders)[i] = mOrders[static_cast<size_t>(i)];
        serial.writeToStream(out, Value(orders));
    });
}

void CompBid::read(io::VRKDataInputStream& in) {
    SerialGuard::read(in, CNAME, DB, 0, "Exception in read() ", [&] {
        mCompId = in.readInt();
        mOwner = in.readInt();
        mNumBidders = in.readInt();
        mMandatory = in.readBoolean();
        auto bids = RecordReader::readArray<platform::IntArray>(in, "CompBid.mBids", NUM_SEATS);
        auto orders = RecordReader::readArray<platform::ObjectArray>(in, "CompBid.mOrders", NUM_SEATS);
        // Orders are gathered here first, so a bad seat throws before mBids or mOrders is touched
        // and the two never come from different records.
        std::array<std::shared_ptr<Order>, NUM_SEATS> read{};
        for (int32_t i = 0; i < NUM_SEATS; ++i) {
            // The cast gives null both for an empty element and for an object of another class, so
            // the check below refuses either.
            read[static_cast<size_t>(i)] = std::dynamic_pointer_cast<Order>((*orders)[i]);
            if (!read[static_cast<size_t>(i)]) throw platform::IOException("CompBid: seat " + std::to_string(i) + " has no order");
        }
        for (int32_t i = 0; i < NUM_SEATS; ++i) mBids[static_cast<size_t>(i)] = (*bids)[i];
        mOrders = std::move(read);
    });
}

}  // namespace vrk::ge
