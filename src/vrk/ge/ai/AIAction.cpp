/*
 * Stores one plan step as its order followed by its turn, restores it in that sequence, and
 * renders it as one line of text.
 */
#include "vrk/ge/ai/AIAction.h"

#include "platform/Value.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge::ai {

namespace {
const bool kAIActionRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::AIACTION, AIAction::CLASS_NAME,
                                                               [] { return std::make_shared<AIAction>(); }, 96);
}  // namespace

AIAction::AIAction() = default;
AIAction::~AIAction() = default;

std::string AIAction::toString() const {
    // An action without an order at turn 3 reads "3: No Order".
    const std::string name = mOrder ? Order::getOrderName(mOrder->mOrderNum) : NO_ORDER_TEXT;
    return std::to_string(mTurn) + ": " + name + "\n";
}

// Both values are read into locals before either member changes, so a stream failure or a value of
// the wrong class leaves the action as it was.
void AIAction::read(io::VRKDataInputStream& in) {
    auto order = RecordReader::readObject<Order>(in, "AIAction.mOrder", true);
    const int32_t turn = in.readInt();
    mOrder = std::move(order);
    mTurn = turn;
}

void AIAction::write(io::VRKDataOutputStream& out) {
    io::SerialMgr::of(out).writeToStream(out, platform::Value(mOrder));
    out.writeInt(mTurn);
}

}  // namespace vrk::ge::ai
