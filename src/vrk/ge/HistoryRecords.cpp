/*
 * Writes a history set as a count followed by the bare records and reads it back into a new set.
 * Both directions test the stream after each record, so a failure ends in an exception and not in
 * a half-filled set.
 */
#include "vrk/ge/HistoryRecords.h"

#include <algorithm>
#include <cstdint>

#include "platform/Exceptions.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge {

void HistoryRecords::write(io::VRKDataOutputStream& out, const HistorySet& set) {
    const HistorySet::List& records = *set.getVector();
    // Null entries are skipped below, so they must not be counted either, or the reader would
    // expect records that were never written.
    const auto count = std::count_if(records.begin(), records.end(), [](const auto& h) { return h != nullptr; });
    out.writeInt(static_cast<int32_t>(count));
    for (const auto& h : records) {
        if (!h) continue;
        h->write(out);
        if (out.hasFailed()) throw platform::IOException("a history record was not written whole");
    }
}

std::shared_ptr<HistorySet> HistoryRecords::read(io::VRKDataInputStream& in, const std::string& field) {
    const int32_t count = in.readInt();
    // A negative result switches the size check off; the test after each record still catches a
    // failed read.
    const int64_t left = in.remaining();
    // Every record takes at least one byte.
    if (count < 0 || (left >= 0 && count > left))
        RecordReader::fail(in, field + " counts " + std::to_string(count) + " records");
    in.chargeDecoded(io::QLZSerial::decodeBytesOf(io::QLZSerialTypes::HISTORYSET), "a history set");
    auto set = std::make_shared<HistorySet>();
    const int64_t recordBytes = io::QLZSerial::decodeBytesOf(io::QLZSerialTypes::HISTORYOBJECT);
    for (int32_t i = 0; i < count; ++i) {
        // The charge comes before the allocation, so if it raises, nothing has been created for
        // this record.
        in.chargeDecoded(recordBytes, "a history record");
        auto h = std::make_shared<HistoryObject>();
        h->read(in);
        if (in.hasFailed())
            throw platform::IOException("record " + std::to_string(i) + " of " + field + " was not read whole");
        set->addHistory(h);
    }
    return set;
}

}  // namespace vrk::ge
