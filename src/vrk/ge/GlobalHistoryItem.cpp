/*
 * Takes a snapshot of the corporations' figures into six parallel arrays and moves it through the
 * record streams. The private fields() hands out the six members in one fixed order, and
 * allocation, reading and writing all loop over it. A record that is to be read starts without
 * arrays and receives them from the stream; one that is to be filled gets them from the int
 * constructor or, where they are missing, from fillValues.
 */
#include "vrk/ge/GlobalHistoryItem.h"

#include <algorithm>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

namespace {
// The constant exists for its initialiser, which registers the factory under the type code. The
// factory can use the default constructor because read supplies the arrays.
const bool kGlobalHistoryItemRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::GLOBAL_HISTORY, GlobalHistoryItem::CLASS_NAME,
                                                                        [] { return std::make_shared<GlobalHistoryItem>(); }, 256);

// Must keep the order of fields(): the loops use one index for both, so a swap would put the wrong
// name into a log line or exception.
constexpr std::array<const char*, 6> FIELD_NAMES = {"mCashFlow", "mCashReserves", "mExpenses",
                                                    "mMarketShare", "mNumDepts", "mStockPrices"};

std::shared_ptr<platform::IntArray> newEntries() {
    return std::make_shared<platform::IntArray>(GlobalHistoryItem::NUM_ENTRIES);
}
}  // namespace

GlobalHistoryItem::GlobalHistoryItem() = default;

GlobalHistoryItem::GlobalHistoryItem(int32_t) {
    for (auto* field : fields()) *field = newEntries();
}

// Gives pointers to the members, not copies, so that callers can replace the arrays. The order is
// also the record's layout; changing it would load existing records into the wrong fields.
std::array<std::shared_ptr<platform::IntArray>*, 6> GlobalHistoryItem::fields() {
    return {&mCashFlow, &mCashReserves, &mExpenses, &mMarketShare, &mNumDepts, &mStockPrices};
}

void GlobalHistoryItem::fillValues(int32_t n) {
    // With n = 8 the count becomes 6; with n = -1 it becomes 0 and no seat is visited.
    const int32_t count = std::clamp(n, 0, NUM_ENTRIES);
    if (count != n)
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "fillValues(): " + std::to_string(n) + " players; the record holds " +
                                          std::to_string(NUM_ENTRIES));
    for (auto* field : fields()) {
        // Replaces an array that is missing or too short, so that the writes below stay in bounds.
        // A long enough array is kept along with its old values.
        if (!*field || (*field)->length() < NUM_ENTRIES) *field = newEntries();
    }
    const QLZState& state = QLZState::get();
    for (int32_t i = 0; i < count; ++i) {
        const Corporation* corp = state.getCorp(i);
        if (!corp) {
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "fillValues(): seat " + std::to_string(i) + " has no corporation");
            // The entries of this seat stay as they were: zeros in a new record, earlier figures
            // in a reused one.
            continue;
        }
        (*mStockPrices)[i] = corp->getStockPrice();
        (*mCashFlow)[i] = corp->getIncome();
        (*mMarketShare)[i] = corp->getMarketSharePct();
        (*mCashReserves)[i] = corp->getCash();
        (*mExpenses)[i] = corp->getExpenses();
        (*mNumDepts)[i] = corp->getNumDepts();
    }
}

void GlobalHistoryItem::read(io::VRKDataInputStream& in) {
    SerialGuard::read(in, CNAME, true, DEBUG_LEVEL, "read() Exception: ", [&] {
        const auto targets = fields();
        for (size_t f = 0; f < targets.size(); ++f) {
            const auto array = RecordReader::readObject<platform::IntArray>(in, FIELD_NAMES[f], false);
            if (array->length() != NUM_ENTRIES) {
                VRK_DEBUG(CNAME, DEBUG_LEVEL, std::string("read(): ") + FIELD_NAMES[f] + " holds " +
                                                  std::to_string(array->length()) + " entries; " +
                                                  std::to_string(NUM_ENTRIES) + " kept");
                // Copies the overlap into six zeros: 4 entries read give those four and two zeros,
                // 9 give the first six.
                auto entries = newEntries();
                for (int32_t i = 0; i < std::min(NUM_ENTRIES, array->length()); ++i) (*entries)[i] = (*array)[i];
                *targets[f] = entries;
            } else {
                *targets[f] = array;
            }
        }
    });
}

void GlobalHistoryItem::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, true, DEBUG_LEVEL, "write() Exception: ", [&] {
        io::SerialMgr& serial = io::SerialMgr::of(out);
        const auto sources = fields();
        for (size_t f = 0; f < sources.size(); ++f) {
            // A default-constructed record that was neither read nor filled fails here on
            // mCashFlow, before any array is written.
            if (!*sources[f]) throw platform::NullPointerException(std::string(FIELD_NAMES[f]) + " has no array");
            serial.writeToStream(out, platform::Value(*sources[f]), io::VRKSerialTypes::INT_ARRAY);
        }
    });
}

int32_t GlobalHistoryItem::getSerialType() const { return io::QLZSerialTypes::GLOBAL_HISTORY; }

}  // namespace vrk::ge
