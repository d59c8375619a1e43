/*
 * Reads, checks and writes placement templates and keeps the one list that the seats share.
 * requestLoad just sets a flag; the next getSetupList or addOption runs loadIfRequested, which
 * reads the file and swaps the result in. Bytes become templates through readSetups, read and
 * isValid, and go back through setupBytes and write. loadLock is taken before listLock, never
 * while listLock is held, so the two cannot deadlock. Callers get a copy of the list, but its
 * pointers lead to the shared templates.
 */
#include "vrk/ge/ai/AISetup.h"

#include <charconv>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge::ai {

namespace {

const bool kAISetupRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::AISETUP, AISetup::CLASS_NAME,
                                                              [] { return std::make_shared<AISetup>(); }, 192);

// The fewest bytes a template takes in the file: its code, an empty key, the two counts and
// the three typed arrays without elements.
constexpr int64_t MIN_TEMPLATE_BYTES = 2 + 2 + 4 + 4 + (2 + 4) + (2 + 2) + (2 + 2);
// The element type of a two-dimensional byte array ("[[B"): rows of bytes.
constexpr const char* BYTE_ROW_TYPE = "[B";

void log(const std::string& message) { VRK_DEBUG(AISetup::CNAME, AISetup::DEBUG_LEVEL, message); }

// Guards setupList and loadRequested together, so that storing a list and dropping a pending
// request look like one step to other threads. As a function-local static it is built on the first
// call, which makes it usable during static initialization too.
std::mutex& listLock() {
    static std::mutex lock;
    return lock;
}

std::vector<std::shared_ptr<AISetup>>& setupList() {
    static std::vector<std::shared_ptr<AISetup>> list;
    return list;
}

// Whether the file is to be read before the list is next used (requestLoad); under listLock.
bool& loadRequested() {
    static bool requested = false;
    return requested;
}

// Held while a requested reading runs, so that two first uses read the file once.
std::mutex& loadLock() {
    static std::mutex lock;
    return lock;
}

// Without a session manager, or with an empty path, the file is looked for in the current
// directory of the process.
std::string setupPath() {
    const SessionMgr* session = Mgr::getSessionMgr();
    const std::string folder = session ? session->getPath() : std::string();
    return (std::filesystem::path(folder.empty() ? "." : folder) / AISetup::SETUP_FILENAME).string();
}

// The templates of the file in the program folder; none (logged) when it cannot be read.
std::vector<std::shared_ptr<AISetup>> readSetupFile() {
    std::vector<std::shared_ptr<AISetup>> list;
    try {
        const std::string path = setupPath();
        std::error_code ec;
        // The overload with an error code reports a failed check as false instead of throwing, so
        // an unreachable file is logged the same way as a missing one.
        if (!std::filesystem::is_regular_file(path, ec)) {
            log("FileNotFound in loadSetupInfo(): " + path);
        } else {
            const std::vector<uint8_t> data = platform::readFile(path, AISetup::MAX_FILE_BYTES);
            io::UnsyncByteArrayInputStream bytes(data);
            io::VRKDataInputStream in(bytes);
            list = AISetup::readSetups(in);
        }
    } catch (const std::exception& e) {
        // Failures before the templates are parsed end here and give an empty list. readSetups
        // catches its own exceptions and returns what it had, so a broken record does not cost the
        // templates before it.
        log("Exception in loadSetupInfo():" + platform::describe(e));
    }
    return list;
}

// Reads the file when a reading was requested and no list was set since; a list set while the
// file was being read stands.
void loadIfRequested() {
    // Held for the whole reading: a second caller waits here, then finds the request cleared and
    // returns with the list in place. listLock is released while the file is read, so setSetupList
    // does not have to wait for the disk.
    std::lock_guard<std::mutex> loading(loadLock());
    {
        std::lock_guard<std::mutex> guard(listLock());
        if (!loadRequested()) return;
    }
    std::vector<std::shared_ptr<AISetup>> list = readSetupFile();
    std::lock_guard<std::mutex> guard(listLock());
    // Asked again because setSetupList clears the flag; if it ran during the reading, its list
    // stays and the one from the file is dropped.
    if (!loadRequested()) return;
    setupList() = std::move(list);
    // Cleared even when the reading gave nothing, so a missing file is not tried again until the
    // next requestLoad.
    loadRequested() = false;
}

// A number of the key in plain decimal: digits only, no leading zero.
bool keyNumber(const std::string& text, int32_t& value) {
    // Templates are looked up by the exact text of the key, so "03" must not pass for "3"; a
    // single "0" is allowed.
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    // A trailing character leaves end short of the text and a number too large sets ec, so "3a"
    // and "99999999999" are both refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

// Returns false so that isValid can store the reason and leave in one statement.
bool fail(std::string& why, const std::string& text) {
    why = text;
    return false;
}

}  // namespace

AISetup::AISetup() = default;

AISetup::AISetup(int32_t n) {
    // Tested before the casts to size_t below, which would turn a negative n into a huge size.
    if (n < 0) throw platform::IllegalArgumentException("a template for " + std::to_string(n) + " companies");
    mNumCompanies = n;
    mDeptDistribution.assign(static_cast<size_t>(n), std::vector<int8_t>(NUM_SLOTS, NO_DEPT));
    mParentIndexes.assign(static_cast<size_t>(n), -1);
    // Every company gets a point of its own; with one shared point, moving one company's offset
    // would move them all.
    for (int32_t i = 0; i < n; ++i) mOffsets.push_back(std::make_shared<util::VRKPoint>(0, 0));
}

std::string AISetup::toString() const {
    std::string s = mTypeKey.value_or("null") + "\n" + std::to_string(mNumCompanies) + "," + std::to_string(mNumDepts) + "\n";
    // The rows lead and the other two arrays are tested for length, so a template that fails
    // isValid can still be printed, with blanks for what it lacks.
    for (size_t i = 0; i < mDeptDistribution.size(); ++i) {
        for (const int8_t code : mDeptDistribution[i]) s += std::to_string(code) + ",";
        s += "\n";
        if (i < mParentIndexes.size()) s += std::to_string(mParentIndexes[i]);
        s += ",   (";
        if (i < mOffsets.size() && mOffsets[i]) s += std::to_string(mOffsets[i]->x) + "," + std::to_string(mOffsets[i]->y);
        s += ")\n";
    }
    return s;
}

void AISetup::read(io::VRKDataInputStream& in) {
    std::optional<std::string> key = in.readUTF();
    const int32_t companies = in.readInt();
    const int32_t depts = in.readInt();
    const auto codes = RecordReader::readObject<platform::ObjectArray>(in, "AISetup.mDeptDistribution", false);
    // The declared element type is tested apart from the rows, so an empty array of another type
    // is refused as well.
    if (codes->elementType() != BYTE_ROW_TYPE)
        RecordReader::fail(in, "AISetup.mDeptDistribution holds <" + codes->className() + ">");
    const auto parents = RecordReader::readObject<platform::ByteArray>(in, "AISetup.mParentIndexes", false);
    const auto offsets = RecordReader::readObject<platform::ObjectArray>(in, "AISetup.mOffsets", false);

    // The arrays were read for this record alone: their contents are moved, not copied.
    std::vector<std::vector<int8_t>> rows;
    rows.reserve(codes->data().size());
    for (const platform::ObjectPtr& row : codes->data()) {
        // A null row also casts to null, so the test below refuses it together with rows of
        // another type.
        const auto bytes = std::dynamic_pointer_cast<platform::ByteArray>(row);
        if (!bytes) RecordReader::fail(in, "AISetup.mDeptDistribution holds a row that is not bytes");
        rows.push_back(std::move(bytes->data()));
    }
    std::vector<std::shared_ptr<util::VRKPoint>> points;
    points.reserve(offsets->data().size());
    for (const platform::ObjectPtr& element : offsets->data()) {
        auto point = std::dynamic_pointer_cast<util::VRKPoint>(element);
        if (!point) RecordReader::fail(in, "AISetup.mOffsets holds an element that is not a point");
        points.push_back(std::move(point));
    }
    // The fields change after every part has been read and converted, so an exception above leaves
    // the template as it was. The counts are not compared with the array sizes here; isValid does
    // that.
    mTypeKey = std::move(key);
    mNumCompanies = companies;
    mNumDepts = depts;
    mDeptDistribution = std::move(rows);
    mParentIndexes = std::move(parents->data());
    mOffsets = std::move(points);
}

void AISetup::write(io::VRKDataOutputStream& out) {
    const size_t rows = mDeptDistribution.size();
    for (const auto& point : mOffsets)
        if (!point) throw platform::IllegalArgumentException("a template offset is missing");
    auto codes = std::make_shared<platform::ObjectArray>(BYTE_ROW_TYPE, static_cast<int32_t>(rows));
    for (size_t i = 0; i < rows; ++i) {
        // The row is copied, so writing takes nothing out of the template, whereas read moves the
        // bytes out of arrays it alone uses.
        auto row = std::make_shared<platform::ByteArray>(
            platform::ByteArray::Storage(mDeptDistribution[i].begin(), mDeptDistribution[i].end()));
        (*codes)[static_cast<int32_t>(i)] = row;
    }
    auto parents = std::make_shared<platform::ByteArray>(static_cast<int32_t>(mParentIndexes.size()));
    for (size_t i = 0; i < mParentIndexes.size(); ++i) (*parents)[static_cast<int32_t>(i)] = mParentIndexes[i];
    auto offsets = std::make_shared<platform::ObjectArray>(util::VRKPoint::CLASS_NAME, static_cast<int32_t>(mOffsets.size()));
    for (size_t i = 0; i < mOffsets.size(); ++i) (*offsets)[static_cast<int32_t>(i)] = mOffsets[i];

    io::SerialMgr& serial = io::SerialMgr::of(out);
    // The key, the two counts and the three arrays must go out in the order in which read takes
    // them, as nothing in the record names its fields.
    out.writeUTF(mTypeKey);
    out.writeInt(mNumCompanies);
    out.writeInt(mNumDepts);
    serial.writeToStream(out, platform::Value(codes));
    serial.writeToStream(out, platform::Value(parents));
    serial.writeToStream(out, platform::Value(offsets));
}

bool AISetup::isValid(std::string& why) const {
    if (!mTypeKey) return fail(why, "no key");
    const std::string& key = *mTypeKey;
    const size_t first = key.find('x');
    // For "3x10x5" first is 1 and second is 4, giving "3", "10" and "5". With fewer than two
    // separators second is npos, and the test below stops before any substr uses it. A third "x"
    // ends up in the last part, where keyNumber refuses it.
    const size_t second = first == std::string::npos ? first : key.find('x', first + 1);
    int32_t companies = 0, depts = 0, position = 0;
    if (second == std::string::npos || !keyNumber(key.substr(0, first), companies) ||
        !keyNumber(key.substr(first + 1, second - first - 1), depts) || !keyNumber(key.substr(second + 1), position))
        return fail(why, "key \"" + key + "\" is not companies x departments x position");
    if (companies != mNumCompanies || depts != mNumDepts)
        return fail(why, "key \"" + key + "\" does not match " + std::to_string(mNumCompanies) + " companies and " +
                             std::to_string(mNumDepts) + " departments");
    // A key such as "0x0x1" agrees with counts of zero and gets past the tests above, so the lower
    // bound needs a test of its own.
    if (mNumCompanies < 1) return fail(why, "no company");
    const auto n = static_cast<size_t>(mNumCompanies);
    if (mDeptDistribution.size() != n || mParentIndexes.size() != n || mOffsets.size() != n)
        return fail(why, std::to_string(mDeptDistribution.size()) + " rows, " + std::to_string(mParentIndexes.size()) +
                             " parents and " + std::to_string(mOffsets.size()) + " offsets for " +
                             std::to_string(mNumCompanies) + " companies");
    for (size_t i = 0; i < n; ++i) {
        const auto company = [i] { return "company " + std::to_string(i); };
        if (mDeptDistribution[i].size() != static_cast<size_t>(NUM_SLOTS))
            return fail(why, company() + " has " + std::to_string(mDeptDistribution[i].size()) + " slots");
        for (const int8_t code : mDeptDistribution[i])
            if (code < NO_DEPT || code > SCEN_BASED) return fail(why, company() + " has code " + std::to_string(code));
        const int32_t parent = mParentIndexes[i];
        // Company 0 can have only -1 and company 2 can have -1, 0 or 1. Since a parent comes
        // earlier in the list, there are no cycles, and a pass in index order meets each parent
        // before the companies that hang on it.
        if (parent < -1 || parent >= static_cast<int32_t>(i))
            return fail(why, company() + " is placed relative to company " + std::to_string(parent));
        if (!mOffsets[i]) return fail(why, company() + " has no offset");
    }
    return true;
}

// ---- The templates of the game ---------------------------------------------------------------

std::vector<std::shared_ptr<AISetup>> AISetup::readSetups(io::VRKDataInputStream& in) {
    std::vector<std::shared_ptr<AISetup>> list;
    try {
        const int32_t count = in.readInt();
        // MIN_TEMPLATE_BYTES is 26, so a count of 5 calls for at least 130 bytes. The constant is
        // 64 bits wide, so the product cannot overflow for any 32-bit count.
        in.checkCount(count, count * MIN_TEMPLATE_BYTES, "placement templates");
        io::SerialMgr& serial = io::SerialMgr::of(in);
        for (int32_t i = 0; i < count; ++i) {
            const platform::Value value = serial.readFromStream(in);
            // After a failed read the start of the next entry is unknown, so the loop must end. An
            // entry of the wrong type or an invalid template was read whole, so the loop can skip
            // it and go on.
            if (in.hasFailed()) throw platform::IOException("template " + std::to_string(i) + " was not read whole");
            auto setup = value.tryAs<AISetup>();
            std::string why;
            if (!setup) {
                log("loadSetupInfo(): entry " + std::to_string(i) + " is <" + value.typeName() + ">, not a template; skipped");
            } else if (!setup->isValid(why)) {
                log("loadSetupInfo(): template " + std::to_string(i) + " is skipped: " + why);
            } else {
                list.push_back(std::move(setup));
            }
        }
    } catch (const std::exception& e) {
        // Tells the caller that the list was cut short; entries that are merely skipped do not
        // mark the stream.
        in.markFailed();
        log("IOException in loadSetupInfo() " + platform::describe(e));
    }
    return list;
}

std::vector<uint8_t> AISetup::setupBytes(const std::vector<std::shared_ptr<AISetup>>& list) {
    io::UnsyncByteArrayOutputStream bytes;
    io::VRKDataOutputStream out(bytes);
    out.writeInt(static_cast<int32_t>(list.size()));
    io::SerialMgr& serial = io::SerialMgr::of(out);
    for (const auto& setup : list) {
        // The count written above includes every slot, so a null one cannot be left out without
        // making the count wrong.
        if (!setup) throw platform::IllegalArgumentException("an empty template slot");
        serial.writeToStream(out, *setup);
    }
    // Tested before the bytes are handed out, so writeSetupInfo never replaces the file with a
    // partial one.
    if (out.hasFailed()) throw platform::IOException("the templates could not be written whole");
    return bytes.toByteArray();
}

// Reads at once, without waiting for a first use. The list is replaced even when the reading gives
// nothing, and a pending request is dropped.
void AISetup::loadSetupInfo() { setSetupList(readSetupFile()); }

std::vector<std::shared_ptr<AISetup>> AISetup::getSetupByType(const std::string& key) {
    std::vector<std::shared_ptr<AISetup>> found;
    // Entries are dereferenced untested, so the list must hold no null pointers. A template
    // without a key equals no text and is passed over.
    for (const auto& setup : getSetupList())
        if (setup->mTypeKey == key) found.push_back(setup);
    return found;
}

bool AISetup::writeSetupInfo() {
    try {
        // getSetupList carries out a pending load first, so the templates in the file are not
        // overwritten by a list that was never filled. The bytes are complete before the file is
        // touched.
        const std::vector<uint8_t> bytes = setupBytes(getSetupList());
        platform::writeFileReplacing(setupPath(), bytes.data(), bytes.size());
        return true;
    } catch (const platform::IOException& e) {
        log("IOException in writeSetupInfo() " + platform::describe(e));
    } catch (const std::exception& e) {
        log("Exception in writeSetupInfo():" + platform::describe(e));
    }
    return false;
}

// Empties the list in memory and leaves the file alone. Dropping the pending request keeps the
// list empty, but a writeSetupInfo after this stores a file with a count of 0.
void AISetup::purgeSetupInfo() { setSetupList({}); }

bool AISetup::addOption() {
    using C = CompanyConstants;
    auto setup = std::make_shared<AISetup>(3);
    setup->mTypeKey = S3x10x5;
    setup->mNumDepts = 10;
    // The rows use 4, 5 and 1 slots, which makes the 10 departments of the key. Companies 1 and 2
    // both hang on company 0, one tile off on each axis in opposite directions.
    setup->mDeptDistribution = {{C::ADMIN, C::MARKETING, C::MARKETING, C::RES_AND_DEV, NO_DEPT, NO_DEPT},
                                {C::RES_AND_DEV, C::PRODUCT, C::PRODUCT, C::PRODUCT, C::PRODUCT, NO_DEPT},
                                {C::LEGAL, NO_DEPT, NO_DEPT, NO_DEPT, NO_DEPT, NO_DEPT}};
    setup->mParentIndexes = {-1, 0, 0};
    setup->mOffsets = {std::make_shared<util::VRKPoint>(0, 0), std::make_shared<util::VRKPoint>(1, 1),
                       std::make_shared<util::VRKPoint>(-1, -1)};
    // A pending load has to finish before the append; if it ran later, it would replace the list
    // and lose the new template.
    loadIfRequested();
    {
        std::lock_guard<std::mutex> guard(listLock());
        setupList().push_back(std::move(setup));
    }
    // On false the template is still in the list. There is no test for duplicates, so a second
    // call adds a second template under the same key.
    return writeSetupInfo();
}

void AISetup::requestLoad() {
    std::lock_guard<std::mutex> guard(listLock());
    // Several requests before the next use cost one reading; a request after a reading makes the
    // file replace the list again.
    loadRequested() = true;
}

std::vector<std::shared_ptr<AISetup>> AISetup::getSetupList() {
    loadIfRequested();
    std::lock_guard<std::mutex> guard(listLock());
    // The copy is made under the lock, so the caller can walk it while another thread sets a new
    // list.
    return setupList();
}

void AISetup::setSetupList(std::vector<std::shared_ptr<AISetup>> list) {
    std::lock_guard<std::mutex> guard(listLock());
    setupList() = std::move(list);
    // Cleared under the same lock that stores the list; this is how loadIfRequested learns that
    // its own reading is out of date.
    loadRequested() = false;
}

}  // namespace vrk::ge::ai
