#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge::util {
class VRKPoint;
}

namespace vrk::ge::ai {

// A placement template of the computer players: under a key ("3x10x5": companies,
// departments, position number) the department codes of every company (six slots each),
// the company each one is placed relative to (-1: the centre of the seat's area) and its
// offset in tiles from there. The template-based set-up picks a template by its key; the
// placement of that style follows its offsets.
//
// The templates of the game live in the file SETUP_FILENAME in the program folder and are
// shared by every seat. The computer players' driver asks for them when it starts
// (requestLoad); the file is read when the list is first used after that, so a game without
// computer players never reads it.
// File: a 32-bit count, then each template as a typed value (its code, then its record).
// Record (type AISETUP): the key as text (or no text), companies and departments as 32-bit
// ints, then three typed values: the codes as a two-dimensional byte array (rows are the
// companies, written column by column), the parents as a byte array, the offsets as an
// array of points.
//
// Reading the file checks every count against the bytes left and keeps only the templates
// that hold together (isValid); the others are skipped and logged. A record that cannot be
// read whole ends the reading: the templates read before it stay. The list is swapped in
// whole under a lock, so a seat never sees half a list.
class AISetup : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.ai.AISetup")
    static constexpr const char* CNAME = "AISetup";
    static constexpr int32_t DEBUG_LEVEL = 1;
    static constexpr bool DB = false;

    static constexpr const char* SETUP_FILENAME = "plcmnt.dat";
    // Department codes beyond the department types 0..8.
    static constexpr int8_t NO_DEPT = -1;
    static constexpr int8_t SPECIAL = 9;
    static constexpr int8_t RANDOM = 10;
    static constexpr int8_t SCEN_BASED = 11;
    static constexpr int32_t RANDOM_OFFSET = -1;
    static constexpr const char* S3x10x5 = "3x10x5";
    // Department slots of a company.
    static constexpr int32_t NUM_SLOTS = 6;
    // The largest placement file read.
    static constexpr size_t MAX_FILE_BYTES = size_t{1} << 20;

    // An empty template (no companies), the form a record is read into.
    AISetup();
    // A template for n companies: every code NO_DEPT, every parent -1, every offset (0, 0).
    explicit AISetup(int32_t n);

    // The key, the counts, then per company its six codes, its parent and its offset.
    std::string toString() const override;
    void read(io::VRKDataInputStream& in) override;
    // Refused (IllegalArgumentException, nothing written) when an offset is missing or the
    // rows are not all of one length.
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override { return io::QLZSerialTypes::AISETUP; }

    // The template holds together: a key "companies x departments x position" in plain
    // decimal that matches mNumCompanies (at least 1) and mNumDepts, one row of NUM_SLOTS
    // codes NO_DEPT..SCEN_BASED, one parent (-1 or an earlier company) and one offset per
    // company. why names the first fault.
    bool isValid(std::string& why) const;

    // ---- The templates of the game ---------------------------------------------------------
    // Reads SETUP_FILENAME from the program folder (the parameter "path") into the list,
    // replacing it. Failures are logged; the templates read before a failure are kept.
    static void loadSetupInfo();
    // The file is read (loadSetupInfo) when the list is next used, unless a list is set
    // (setSetupList, purgeSetupInfo) first.
    static void requestLoad();
    // Every template of the list whose key is exactly key, in list order.
    static std::vector<std::shared_ptr<AISetup>> getSetupByType(const std::string& key);
    // Writes the list to SETUP_FILENAME in the program folder: a temporary file renamed
    // over the old one once it is whole. False (logged, the old file kept) on failure.
    static bool writeSetupInfo();
    static void purgeSetupInfo();
    // Appends the built-in "3x10x5" template and writes the file.
    static bool addOption();
    static std::vector<std::shared_ptr<AISetup>> getSetupList();
    static void setSetupList(std::vector<std::shared_ptr<AISetup>> list);

    // The file's templates from in: the valid ones, in file order, up to the first that
    // cannot be read (logged, in marked failed).
    static std::vector<std::shared_ptr<AISetup>> readSetups(io::VRKDataInputStream& in);
    // The file form of the templates; IllegalArgumentException when one cannot be written.
    static std::vector<uint8_t> setupBytes(const std::vector<std::shared_ptr<AISetup>>& list);

    std::optional<std::string> mTypeKey;
    int32_t mNumCompanies = 0;
    int32_t mNumDepts = 0;
    std::vector<std::vector<int8_t>> mDeptDistribution;
    std::vector<int8_t> mParentIndexes;
    std::vector<std::shared_ptr<util::VRKPoint>> mOffsets;
};

}  // namespace vrk::ge::ai
