#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/AllocationMeter.h"
#include "support/SerialFixture.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/GlobalHistoryItem.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"

using namespace vrk::ge;
using io::QLZSerial;
using io::SerialMgr;
using platform::ObjectPtr;
using platform::Value;

namespace {

// The registry's managers with the game's serializer plug-in.
class RecordCharges : public ::testing::Test {
protected:
    void SetUp() override {
        iotest::LogCapture quiet;
        Mgr::create();
        auto plugin = std::make_shared<QLZSerial>();
        plugin->init();
        Mgr::getSerialMgr()->addSerialMgr(plugin);
    }
    void TearDown() override { Mgr::destroy(); }

    // Every record kind of both tables, running or not, with the object its reader makes.
    struct Kind {
        int32_t code;
        std::string name;
        std::function<ObjectPtr()> obtain;
        bool running;
        int64_t decodeBytes;
    };
    static std::vector<Kind> kinds() {
        std::vector<Kind> all;
        for (int32_t code = 0; code < 1000; ++code) {
            const SerialMgr::RecordType* t = SerialMgr::findRecordType(code);
            if (t && t->code == code) all.push_back({code, t->typeName, t->obtain, t->runningObject, t->decodeBytes});
        }
        for (int32_t code = QLZSerial::QLZ_FIRST_SERIAL; code <= QLZSerial::QLZ_LAST_SERIAL; ++code) {
            const auto t = QLZSerial::findRecordType(code);
            if (t && t->code == code && t->obtain) all.push_back({code, t->typeName, t->obtain, t->running, t->decodeBytes});
        }
        return all;
    }
};

}  // namespace

// Each kind's reader charges the decode budget at least what it makes: a record read from
// its smallest form takes no more memory than the read charged in all (the record and the
// values nested in it), and the object that a running kind is read into no more than its
// kind's charge. A class that grows past its charge fails here.
TEST_F(RecordCharges, EveryKindTakesNoMoreMemoryThanItsReadCharges) {
    // Kinds whose fresh object has no written form.
    const std::map<int32_t, std::function<ObjectPtr()>> samples = {
        {QLZSerial::COMP_BID, [] { auto b = std::make_shared<CompBid>(); b->init(); return b; }},
        {QLZSerial::TILE, [] { auto t = std::make_shared<Tile>(); t->init(); return t; }},
        {QLZSerial::GLOBAL_HISTORY, [] { return std::make_shared<GlobalHistoryItem>(6); }},
        {QLZSerial::QLZAIPDATA, [] { auto d = std::make_shared<ai::QLZAIPData>(); d->init(); return d; }},
    };
    // What a staged load reads the running managers into, as the registry makes them.
    static QLZPhases table;
    const std::map<int32_t, std::function<ObjectPtr()>> standIns = {
        {SerialMgr::GAMEOBJMGR, [] { return std::make_shared<GameObjMgr>(); }},
        {SerialMgr::PLAYERMGR, [] { return std::make_shared<PlayerMgr>(); }},
        {SerialMgr::PHASEMGR, [] { return std::make_shared<PhaseMgr>(table); }},
        {SerialMgr::GAMEPHASES, [] { return std::make_shared<QLZPhases>(); }},
    };
    SerialMgr& serial = *Mgr::getSerialMgr();
    const std::vector<Kind> all = kinds();
    ASSERT_GE(all.size(), 40u);
    for (const Kind& kind : all) {
        SCOPED_TRACE(kind.name + ", type code " + std::to_string(kind.code));
        if (kind.running) {
            const auto standIn = standIns.find(kind.code);
            const std::function<ObjectPtr()> make = standIn != standIns.end() ? standIn->second : kind.obtain;
            const test::AllocationMeter meter;
            const ObjectPtr fresh = make();
            EXPECT_LE(meter.peak(), kind.decodeBytes);
            continue;
        }
        // Pools (events, points) are emptied first, so that the read makes new objects.
        std::vector<ObjectPtr> held;
        for (int i = 0; i < 64; ++i) held.push_back(kind.obtain());
        const auto sample = samples.find(kind.code);
        const ObjectPtr record = sample != samples.end() ? sample->second() : held.front();
        std::optional<std::vector<uint8_t>> bytes;
        Value read;
        int64_t peak = 0, charged = 0;
        std::string log;
        {
            iotest::LogCapture capture;
            bytes = serial.writeToByteArray(Value(record), kind.code);
            if (bytes) {
                io::UnsyncByteArrayInputStream source(*bytes);
                io::VRKDataInputStream in(source);
                const test::AllocationMeter meter;
                read = serial.readFromStream(in);
                peak = meter.peak();
                charged = in.getDecodedBytes();
            }
            log = capture.text();
        }
        ASSERT_TRUE(bytes) << log;
        ASSERT_FALSE(read.isNull()) << log;
        EXPECT_LE(peak, charged) << "its smallest form takes " << bytes->size() << " bytes";
    }
}
