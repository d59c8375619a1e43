/*
 * Checks the game's serializer plug-in by comparing exact bytes and by reading them back. Small
 * record classes are registered under the game's type codes together with factories, the plug-in
 * is initialised and added to the fixture's serial manager, and the tests then work largely
 * through enc and dec, which turn a value into spaced hex and hex into a value. Input that is cut
 * short, mismatched or out of range has to end in a null value or an exception, with earlier bytes
 * on the stream and the running state left as they were.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "support/SerialFixture.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"

using namespace vrk::ge::io;
using iotest::LogCapture;
using platform::ObjectArray;
using platform::ObjectPtr;
using platform::Value;
using test::bytesOf;

namespace {

// Stand-ins for the game's records: the class name that the code expects and a body of
// one 16-bit value.
template <const char* Name, int32_t Code>
class Rec : public platform::Object, public VRKSerial {
public:
    // The same name answers className() and, through CLASS_NAME, names the element type of an
    // array, which is how a record and an array of it each find their own code.
    static constexpr const char* CLASS_NAME = Name;
    std::string className() const override { return Name; }
    explicit Rec(int16_t v = 0) : mValue(v) {}
    void read(VRKDataInputStream& in) override { mValue = in.readShort(); }
    void write(VRKDataOutputStream& out) override { out.writeShort(mValue); }
    int32_t getSerialType() const override { return Code; }
    int16_t mValue;
};

// These are named arrays because a string literal cannot be a template argument for a const char*
// parameter.
constexpr char kOrder[] = "vrk.ge.Order";
constexpr char kProposal[] = "vrk.ge.Proposal";
constexpr char kNode[] = "vrk.ge.Node";
constexpr char kDept[] = "vrk.ge.Dept";
constexpr char kMarket[] = "vrk.ge.Market";
constexpr char kState[] = "vrk.ge.QLZState";
constexpr char kCompany[] = "vrk.ge.Company";

using Order = Rec<kOrder, QLZSerialTypes::ORDER>;
using Proposal = Rec<kProposal, QLZSerialTypes::PROPOSAL>;
using Node = Rec<kNode, QLZSerialTypes::NODE>;
using Dept = Rec<kDept, QLZSerialTypes::DEPT>;
using State = Rec<kState, QLZSerialTypes::QLZSTATE>;

// The market's game-object id follows its body.
class Market : public Rec<kMarket, QLZSerialTypes::MARKET>, public QLZSerial::Trailer {
public:
    using Rec::Rec;
    // The inherited read() and write() handle just the 16-bit body, so the id travels through
    // these two hooks alone.
    void writeTrailer(VRKDataOutputStream& out) override { out.writeInt(mID); }
    void readTrailer(VRKDataInputStream& in) override { mID = in.readInt(); }
    // The default differs from the id used in the test, so a trailer that was not read would show.
    int32_t mID = -1;
};

// A record that catches and logs its own failures and returns normally.
class Company : public Rec<kCompany, QLZSerialTypes::COMPANY> {
public:
    // After a short read the caller sees a normal return: from the body 00 01 00, mValue becomes 1
    // and mOther stays 0. The failure can then be told only from the stream's failed flag.
    void read(VRKDataInputStream& in) override {
        try {
            mValue = in.readShort();
            mOther = in.readShort();
        } catch (const platform::Exception&) {
        }
    }
    void write(VRKDataOutputStream& out) override {
        out.writeShort(mValue);
        out.writeShort(mOther);
    }
    int16_t mOther = 0;
};

template <class T>
QLZSerial::RecordFactory make() {
    // Each call makes a new record with a zero value, so nothing carries over from one read to the
    // next.
    return [] { return std::make_shared<T>(); };
}

template <class T>
std::shared_ptr<ObjectArray> arrayOf(std::initializer_list<std::shared_ptr<T>> items) {
    // The element type name is given even for an empty array, since there may be no element to
    // take it from. Null items leave their slots empty.
    auto a = std::make_shared<ObjectArray>(T::CLASS_NAME, static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (const auto& item : items) (*a)[i++] = item;
    return a;
}

class QLZSerialTest : public iotest::SerialTest {
protected:
    void SetUp() override {
        SerialTest::SetUp();
        // init() comes before the plug-in is put to use: an instance that was not initialised
        // answers 0 for each type asked of it, as a later test shows. The member is kept so that
        // tests can also call the plug-in directly.
        plugIn = std::make_shared<QLZSerial>();
        ASSERT_TRUE(plugIn->init());
        mgr.addSerialMgr(plugIn);
    }

    std::shared_ptr<QLZSerial> plugIn;
    // The registrations are fixture members, so they are in place before SetUp() runs and last
    // through the test body.
    QLZSerial::StandIn order{QLZSerialTypes::ORDER, kOrder, make<Order>()};
    QLZSerial::StandIn proposal{QLZSerialTypes::PROPOSAL, kProposal, make<Proposal>()};
    QLZSerial::StandIn node{QLZSerialTypes::NODE, kNode, make<Node>()};
    QLZSerial::StandIn dept{QLZSerialTypes::DEPT, kDept, make<Dept>()};
    QLZSerial::StandIn market{QLZSerialTypes::MARKET, kMarket, make<Market>()};
    QLZSerial::StandIn company{QLZSerialTypes::COMPANY, kCompany, make<Company>()};
};

// A value starts with its 16-bit code, high byte first: 03 E8 is 1000, followed by the body 01 02.
// Arrays add a 16-bit count, and their elements carry no code of their own.
TEST_F(QLZSerialTest, RecordsAndArraysInTheirWireForm) {
    auto p = [](int16_t v) { return std::make_shared<Proposal>(v); };
    struct Case {
        Value value;
        int32_t code;
        std::string hex;
    } cases[] = {
        {Value(std::make_shared<Order>(0x0102)), QLZSerialTypes::ORDER, "03 E8 01 02"},
        // Masked: one mask byte per group of eight, bodies of the present slots only.
        {Value(arrayOf<Proposal>({p(1), nullptr, p(3)})), QLZSerialTypes::PROPOSAL_ARRAY, "04 75 00 03 A0 00 01 00 03"},
        {Value(arrayOf<Node>({std::make_shared<Node>(1), std::make_shared<Node>(2), std::make_shared<Node>(3),
                              std::make_shared<Node>(4), std::make_shared<Node>(5), std::make_shared<Node>(6),
                              std::make_shared<Node>(7), std::make_shared<Node>(8), std::make_shared<Node>(9)})),
         QLZSerialTypes::NODE_ARRAY, "04 C5 00 09 FF 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 80 00 09"},
        {Value(arrayOf<Node>({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              std::make_shared<Node>(7)})),
         QLZSerialTypes::NODE_ARRAY, "04 C5 00 0A 00 40 00 07"},
        {Value(arrayOf<Node>({})), QLZSerialTypes::NODE_ARRAY, "04 C5 00 00"},
        {Value(arrayOf<Dept>({std::make_shared<Dept>(5), std::make_shared<Dept>(6)})), QLZSerialTypes::DEPT_ARRAY,
         "03 FD 00 02 00 05 00 06"},
        {Value(arrayOf<Dept>({})), QLZSerialTypes::DEPT_ARRAY, "03 FD 00 00"},
    };
    // In the masked form the highest bit stands for the first slot of a group, and each mask byte
    // comes just before the bodies of its group. Ten nodes with only slot 9 filled give count 00
    // 0A, mask 00 with no bodies, then mask 40 (slot 9 is the second of its group) and the body 00
    // 07.
    for (const auto& c : cases) {
        EXPECT_EQ(enc(c.value), c.hex) << c.code;  // the code comes from the type name
        Value back = dec(c.hex);
        ASSERT_FALSE(back.isNull()) << c.hex;
        EXPECT_EQ(enc(back), c.hex);
    }
    // Writing the same bytes again does not show where the elements landed, so the slots are
    // checked one by one. Mask A0 is 1010 0000: slots 0 and 2 are filled and slot 1 is null.
    auto back = dec("04 75 00 03 A0 00 01 00 03").as<ObjectArray>();
    ASSERT_EQ(back->length(), 3);
    EXPECT_EQ(std::static_pointer_cast<Proposal>((*back)[0])->mValue, 1);
    EXPECT_EQ((*back)[1], nullptr);
    EXPECT_EQ(std::static_pointer_cast<Proposal>((*back)[2])->mValue, 3);
}

TEST_F(QLZSerialTest, MarketCarriesItsIdAfterItsBody) {
    auto m = std::make_shared<Market>(0x0A0B);
    m->mID = 0x01020304;
    EXPECT_EQ(enc(Value(m)), "04 92 0A 0B 01 02 03 04");
    auto back = dec("04 92 0A 0B 01 02 03 04").as<Market>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mValue, 0x0A0B);
    EXPECT_EQ(back->mID, 0x01020304);
    // Three of the id's four bytes are there. The body was complete, yet the market as a whole is
    // dropped.
    EXPECT_TRUE(dec("04 92 0A 0B 01 02 03").isNull());  // the id cut short
}

TEST_F(QLZSerialTest, CodesWithoutARecordTravelAlone) {
    for (int32_t code : {QLZSerialTypes::ORDERSUMMARY, QLZSerialTypes::ORDERSUMMARY_ARRAY, QLZSerialTypes::AIMGR, 1002, 1999}) {
        auto bytes = mgr.writeToByteArray(Value::integer(7), code);
        ASSERT_TRUE(bytes) << code;
        // The integer 7 passed as the value leaves no trace. Code 1002, for example, gives just 03
        // EA.
        EXPECT_EQ(*bytes, std::vector<uint8_t>({static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)}));
        std::vector<uint8_t> more = *bytes;
        // This extra byte shows how far the reader went: it must still be the next one after the
        // code has been read.
        more.push_back(0x5A);
        UnsyncByteArrayInputStream source(more);
        VRKDataInputStream in(source);
        EXPECT_TRUE(mgr.readFromStream(in).isNull()) << code;
        EXPECT_FALSE(in.hasFailed()) << code;
        EXPECT_EQ(in.read(), 0x5A) << code;  // only the code was consumed
    }
    EXPECT_FALSE(plugIn->validType(999));
    EXPECT_TRUE(plugIn->validType(1000));
    EXPECT_TRUE(plugIn->validType(1999));
    EXPECT_FALSE(plugIn->validType(2000));
    UnsyncByteArrayOutputStream bytes;
    VRKDataOutputStream out(bytes);
    // A code just past the plug-in's range is passed over without an exception and without a byte,
    // not even the code.
    plugIn->writeToStream(out, Value(std::make_shared<Order>()), 2000);
    EXPECT_EQ(bytes.size(), 0);
}

TEST_F(QLZSerialTest, ValuesThatCannotBeWrittenWholeAreRefusedUpFront) {
    // A plain array has no mask and so no way to mark an empty slot. The count is a signed 16-bit
    // number, so 32767 is the largest that fits and 32768 is refused.
    struct Case {
        const char* what;
        Value value;
        int32_t code;
    } cases[] = {
        {"an empty slot in a plain array", Value(arrayOf<Dept>({std::make_shared<Dept>(1), nullptr})), QLZSerialTypes::DEPT_ARRAY},
        {"a record of another class", Value(std::make_shared<Dept>()), QLZSerialTypes::ORDER},
        {"an element of another class", Value(arrayOf<Proposal>({std::make_shared<Proposal>()})), QLZSerialTypes::NODE_ARRAY},
        {"a primitive under a record code", Value::integer(3), QLZSerialTypes::ORDER},
        {"too many elements", Value(std::make_shared<ObjectArray>(kProposal, 32768)), QLZSerialTypes::PROPOSAL_ARRAY},
    };
    // The check has to finish before the first byte goes out. The direct call throws, while the
    // byte-array path reports the same refusal as no result, which enc shows as "none".
    for (const auto& c : cases) {
        UnsyncByteArrayOutputStream bytes;
        VRKDataOutputStream out(bytes);
        out.writeInt(0x11223344);  // what was on the stream before stays, nothing is added
        EXPECT_THROW(mgr.writeToStream(out, c.value, c.code), platform::IllegalArgumentException) << c.what;
        EXPECT_EQ(test::hexOf(bytes.toByteArray()), "11 22 33 44") << c.what;
        EXPECT_EQ(enc(c.value, c.code), "none") << c.what;
    }
}

TEST_F(QLZSerialTest, AFailedReadIsNeverHandedBackAsAValue) {
    const char* broken[] = {
        "03 E8 01",                    // a record cut short
        "04 75 00 03 A0 00 01",        // a masked array cut short in its second body
        "04 75 00 09 FF",              // its second mask byte missing
        "03 FD FF FF",                 // a negative count
        "03 FD 7F FF 00 01",           // a count far beyond the bytes left
        "04 10 00 01 00",              // a record that swallows its own failure (Company)
    };
    // Both signs are checked because a null result alone may also come from a code without a body,
    // which is no failure. The single log line shows that a failure is reported once, also for
    // Company, whose read() returned normally.
    for (const char* hex : broken) {
        const auto bytes = test::bytesOf(hex);
        UnsyncByteArrayInputStream source(bytes);
        VRKDataInputStream in(source);
        LogCapture log;
        EXPECT_TRUE(mgr.readFromStream(in).isNull()) << hex;
        EXPECT_TRUE(in.hasFailed()) << hex;
        EXPECT_EQ(log.count("Exception in readFromStream("), 1) << hex << "\n" << log.text();
    }
    // A record kind whose class is not part of the program cannot be read.
    if (!QLZSerial::findRecordType(QLZSerialTypes::TILE)->obtain) {
        EXPECT_TRUE(dec("04 9C 00 01").isNull());
    }
}

TEST_F(QLZSerialTest, GameRecordsNestInsideEngineCollections) {
    auto vector = std::make_shared<platform::Vector>();
    vector->add(Value(std::make_shared<Order>(1)));
    vector->add(Value(arrayOf<Proposal>({nullptr, std::make_shared<Proposal>(2)})));
    vector->add(Value::integer(3));
    // Each vector element brings its own code. After 00 2E and the count 3 come the order 03 E8 00
    // 01, the proposals 04 75 00 02 with mask 40 for slot 1 and body 00 02, and the integer 00 15
    // 00 00 00 03.
    const std::string hex = "00 2E 00 03 03 E8 00 01 04 75 00 02 40 00 02 00 15 00 00 00 03";
    EXPECT_EQ(enc(Value(vector)), hex);
    auto back = dec(hex).as<platform::Vector>();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->size(), 3);
    EXPECT_EQ(back->get(0).as<Order>()->mValue, 1);
    EXPECT_EQ(enc(Value(back)), hex);
}

TEST_F(QLZSerialTest, TypeNamesAndMaskBytes) {
    EXPECT_EQ(plugIn->getType(Value(std::make_shared<Proposal>())), QLZSerialTypes::PROPOSAL);
    EXPECT_EQ(plugIn->getType(Value(arrayOf<Proposal>({}))), QLZSerialTypes::PROPOSAL_ARRAY);
    // The array has no elements, so its code can come only from the element type name.
    EXPECT_EQ(plugIn->getType(Value(std::make_shared<ObjectArray>("vrk.ge.ai.AISetup", 0))), QLZSerialTypes::AISETUP_ARRAY);
    {
        LogCapture log;
        EXPECT_EQ(plugIn->getType(Value(std::make_shared<platform::Vector>())), 0);
        EXPECT_NE(log.text().find("QLZSerial:ERROR: getType() could not find type: <vector>"), std::string::npos);
        EXPECT_NE(log.text().find("QLZSerial:getType() returning type UNKNOWN"), std::string::npos);
    }
    QLZSerial fresh;
    EXPECT_EQ(fresh.getType(Value(std::make_shared<Proposal>())), 0);  // before init
    plugIn->registerType(kProposal, 1500);                              // the first code stays
    EXPECT_EQ(plugIn->getType(Value(std::make_shared<Proposal>())), QLZSerialTypes::PROPOSAL);

    // The table fixes which class, under which name, a code takes.
    testing::internal::CaptureStderr();
    // These registrations are refused in turn for a name that is not the code's own, for an array
    // code, for a code without a record, and for the game state given without a commit function.
    // Standard error is captured meanwhile to keep it out of the test output.
    EXPECT_FALSE(QLZSerial::registerRecord(QLZSerialTypes::PROPOSAL, kNode, make<Node>(), 64));
    EXPECT_FALSE(QLZSerial::registerRecord(QLZSerialTypes::PROPOSAL_ARRAY, kProposal, make<Proposal>(), 64));
    EXPECT_FALSE(QLZSerial::registerRecord(QLZSerialTypes::ORDERSUMMARY, kOrder, make<Order>(), 64));
    EXPECT_FALSE(QLZSerial::registerRecord(QLZSerialTypes::QLZSTATE, kState, make<State>(), 64));  // needs a commit
    testing::internal::GetCapturedStderr();

    // Slots 0 and 7 are the two ends of the first group, giving 80 + 01 = 81. Slot 9 is the second
    // of the group that starts at 8, giving 40.
    ObjectArray slots(kProposal, 10);
    slots[0] = std::make_shared<Proposal>();
    slots[7] = std::make_shared<Proposal>();
    slots[9] = std::make_shared<Proposal>();
    EXPECT_EQ(static_cast<uint8_t>(plugIn->makeMaskByte(slots, 0)), 0x81);
    EXPECT_EQ(static_cast<uint8_t>(plugIn->makeMaskByte(slots, 8)), 0x40);
}

// The game state is read into a fresh object and replaces the running one's contents only
// when read whole, and only inside a trusted load.
TEST_F(QLZSerialTest, GameStateIsReplacedOnlyWhenReadWhole) {
    auto running = std::make_shared<State>(5);
    // The last argument is the commit step: it gets the freshly read object, copies its value into
    // the running one and returns the running one as the result of the read. It captures running
    // by reference, so running is declared first and outlives the registration.
    QLZSerial::StandIn state(QLZSerialTypes::QLZSTATE, kState, make<State>(), [&](const ObjectPtr& fresh) -> ObjectPtr {
        running->mValue = std::static_pointer_cast<State>(fresh)->mValue;
        return running;
    });
    // Writing the state needs no trusted load; the restriction is on reading.
    EXPECT_EQ(enc(Value(running)), "04 88 00 05");
    EXPECT_TRUE(dec("04 88 00 09").isNull());  // from a peer's message: refused
    EXPECT_EQ(running->mValue, 5);

    // The guard works by scope, so reads from here to the end of the test count as trusted.
    SerialMgr::TrustedLoad trusted;
    // One of the two body bytes is missing, so the commit step must not run, and the value stays 5
    // even though the load is trusted.
    EXPECT_TRUE(dec("04 88 00").isNull());
    EXPECT_EQ(running->mValue, 5);
    Value back = dec("04 88 00 09");
    // This compares pointers: the caller gets the running object itself, not the fresh one that
    // was read.
    EXPECT_EQ(back.as<State>(), running);
    EXPECT_EQ(running->mValue, 9);
}

}  // namespace
