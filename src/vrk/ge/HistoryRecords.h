#pragma once

#include <memory>
#include <string>

namespace vrk::ge {

namespace io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace io

class HistorySet;

// The counted history records that close the records of a company, a corporation and an
// executive: a count, then each record by its own write, without a type code. The history
// set also travels as a value earlier in those records; this second copy is the one kept.
class HistoryRecords {
public:
    HistoryRecords() = delete;

    // The count of the set's records and the records, oldest first. IOException when a
    // record was not written whole.
    static void write(io::VRKDataOutputStream& out, const HistorySet& set);
    // A new set of the records read. A count that is negative or larger than the bytes left,
    // or a record that was not read whole, fails the read (IOException naming field).
    static std::shared_ptr<HistorySet> read(io::VRKDataInputStream& in, const std::string& field);
};

}  // namespace vrk::ge
