#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "EventTestSupport.h"
#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "support/AllocationMeter.h"
#include "support/SerialFixture.h"
#include "support/Threads.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKSerialTypes.h"

using namespace eventtest;
using iotest::LogCapture;
using platform::Value;
using Bytes = std::vector<uint8_t>;

namespace {

class EventWireTest : public RegistryTest {
protected:
    // Everything that the record carries, compared field by field.
    static void expectSameRecord(const VRKEvent& a, const VRKEvent& b) {
        EXPECT_EQ(a.getType(), b.getType());
        EXPECT_EQ(a.getReceiverPlayerMask(), b.getReceiverPlayerMask());
        EXPECT_EQ(a.getSenderPlayerNum(), b.getSenderPlayerNum());
        EXPECT_EQ(a.getID(), b.getID());
        EXPECT_EQ(a.getContentMask(), b.getContentMask());
        EXPECT_EQ(a.getTimestamp(), b.getTimestamp());
        EXPECT_EQ(a.getPayloadInt(), b.getPayloadInt());
        EXPECT_EQ(a.getPayloadString(), b.getPayloadString());
        ASSERT_EQ(a.getPayloadVector()->size(), b.getPayloadVector()->size());
        for (int32_t i = 0; i < a.getPayloadVector()->size(); ++i) {
            const Value& x = a.getPayloadVector()->get(i);
            const Value& y = b.getPayloadVector()->get(i);
            if (x.kind() == Value::Kind::Object) {
                EXPECT_EQ(x.asObject()->className(), y.asObject()->className());
            } else {
                EXPECT_EQ(x, y) << i;
            }
        }
    }
    static Bytes serialize(VRKEvent& e) {
        auto bytes = e.serialize();
        EXPECT_TRUE(bytes.has_value());
        return bytes.value_or(Bytes{});
    }
};

}  // namespace

TEST_F(EventWireTest, EveryKindRoundTripsFieldForField) {
    auto vector = std::make_shared<platform::Vector>();
    vector->add(Value::integer(5));
    vector->add(Value("inner"));

    auto game = GameEvent::create(GameEvent::START_PHASE, Value::longValue(1234567890123LL));
    game->addPayload(Value(vector));
    game->addPayload(Value(SystemEvent::create(SystemEvent::ADD_PLAYER, 4)));
    game->setPayload(-7);
    game->setPayload("text \xC3\xA9");
    game->setTimestamp(987654321);
    game->setSenderPlayerNum(3);
    auto system = SystemEvent::create(SystemEvent::GAME_INFO_REQUEST, std::string());
    auto chat = ChatEvent::create(0, "hi all");
    auto ui = UIEvent::create(nullptr, UIEvent::SET_VALUE, INT32_MAX);
    ui->setPayload(std::optional<std::string>());  // the null string is not the empty one

    std::shared_ptr<VRKEvent> events[] = {game, system, chat, ui};
    for (auto& e : events) {
        SCOPED_TRACE(e->className());
        Bytes bytes = serialize(*e);
        ASSERT_GE(bytes.size(), 12u);
        EXPECT_EQ((bytes[0] << 8) | bytes[1], e->getType());
        EXPECT_EQ(VRKEvent::getAddressInt(bytes), e->getReceiverPlayerMask());
        Value back = Mgr::getSerialMgr()->readFromByteArray(bytes);
        auto read = back.as<VRKEvent>();
        ASSERT_TRUE(read);
        // Written on the creator (single-player), the record gains the creator bit.
        EXPECT_TRUE(e->getContentMask() & VRKEvent::CREATOR_EVENT_MASK);
        expectSameRecord(*e, *read);
    }
    auto readGame = GameEvent::create(serialize(*game));
    auto nested = readGame->getPayload(2).as<SystemEvent>();
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->getID(), SystemEvent::ADD_PLAYER);
    EXPECT_EQ(nested->getPayloadInt(), 4);
    EXPECT_EQ(readGame->getPayload(1).as<platform::Vector>()->get(1), Value("inner"));
    EXPECT_EQ(readGame->getPhaseId(), 0);
    EXPECT_EQ(ChatEvent::create(serialize(*chat))->getPayloadString(), "hi all");
}

TEST_F(EventWireTest, ExactBytesOfAMinimalGameEvent) {
    setNetworked(false);  // not the creator: no creator number on the wire
    auto e = GameEvent::create(5);
    e->setSenderPlayerNum(200);
    Bytes bytes = serialize(*e);
    Bytes expected = {0x00, 76, 0xA0, 0x00, 0x00, 0x00, 0xC8, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(bytes, expected);
    auto back = GameEvent::create(bytes);
    EXPECT_EQ(back->getSenderPlayerNum(), -56);
}

TEST_F(EventWireTest, KindIsCheckedWhenRebuildingFromBytes) {
    Bytes gameBytes = serialize(*GameEvent::create(1));
    EXPECT_THROW(SystemEvent::create(gameBytes), platform::ClassCastException);
    EventConduitImpl conduit;
    conduit.init();
    EXPECT_FALSE(conduit.processSystemEvent(gameBytes, VRKEvent::Origin{}));
    EXPECT_TRUE(conduit.processGameEvent(gameBytes, VRKEvent::Origin{}));
}

TEST_F(EventWireTest, MalformedBytesAreRefusedWithoutQueueingAnything) {
    auto e = GameEvent::create(100, Value("x"));
    e->setPayload("tail");
    Bytes good = serialize(*e);
    Bytes hugeCount = good;
    // The payload count follows the 12-byte head (type code, mask, sender, id, content).
    hugeCount[12] = 0x7F;
    Bytes negativeCount = good;
    negativeCount[12] = 0xFF;
    Bytes managerInPayload = good;
    // The one payload value becomes the code of the running player manager (140).
    managerInPayload[16] = 0x00;
    managerInPayload[17] = 140;
    std::vector<Bytes> bad = {Bytes{},
                              Bytes{0x00, 76, 0x01},
                              Bytes(good.begin(), good.end() - 3),
                              hugeCount,
                              negativeCount,
                              managerInPayload,
                              Bytes{0x00, 76, 0xA0, 0, 0, 0, 0, 0, 0, 0, 1, 0x40, 0, 0}};
    EventConduitImpl conduit;
    conduit.init();
    for (size_t i = 0; i < bad.size(); ++i) {
        EXPECT_FALSE(conduit.processGameEvent(bad[i], VRKEvent::Origin{})) << i;
    }
    EXPECT_TRUE(conduit.processGameEvent(good, VRKEvent::Origin{}));
}

// About 16 KB of deflate stream expand to an event of 16 MiB whose payload counts eight
// million null values. No receiver expands that much; decoded all the same, it is refused
// from its count, before any memory is taken for them.
TEST_F(EventWireTest, APayloadOfMillionsOfNullsIsRefusedBeforeItsMemoryIsTaken) {
    auto e = GameEvent::create(100, Value("x"));
    e->setPayload("tail");
    const Bytes good = serialize(*e);
    // Head (12 bytes), payload count, one value of 5 bytes, then the tail.
    const Bytes tail(good.begin() + 21, good.end());
    constexpr size_t size = 16 << 20;
    const int32_t n = static_cast<int32_t>((size - 16 - tail.size()) / 2);
    Bytes bytes(good.begin(), good.begin() + 12);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(n >> shift));
    bytes.resize(bytes.size() + 2 * static_cast<size_t>(n), 0);
    bytes.insert(bytes.end(), tail.begin(), tail.end());

    vrk::ge::io::SerialMgr& serial = *Mgr::getSerialMgr();
    const std::optional<Bytes> deflated = serial.compress(bytes, size);
    ASSERT_TRUE(deflated.has_value());
    EXPECT_LT(deflated->size(), 17u * 1024);
    const std::optional<Bytes> expanded = serial.expand(deflated, size);
    ASSERT_TRUE(expanded.has_value());
    ASSERT_EQ(*expanded, bytes);

    EventConduitImpl conduit;
    conduit.init();
    const test::AllocationMeter meter;
    EXPECT_FALSE(conduit.processGameEvent(*expanded, VRKEvent::Origin{}));
    EXPECT_LT(meter.peak(), int64_t{1} << 20);
}

// Each kind's payloads travel up to its cap in both directions; one byte more is refused by
// the sender and by the receiver, with one line each.
TEST_F(EventWireTest, EachKindCarriesPayloadsUpToItsCap) {
    using Codec = std::optional<Bytes> (*)(const Bytes&);
    const struct {
        const char* kind;
        size_t cap;
        Codec compress, expand;
    } kinds[] = {
        {"system", 32000, &SystemEvent::compressPayload, &SystemEvent::expandPayload},
        {"game", 65536, &GameEvent::compressPayload, &GameEvent::expandPayload},
        {"chat", 32000, &ChatEvent::compressPayload, &ChatEvent::expandPayload},
    };
    vrk::ge::io::SerialMgr& serial = *Mgr::getSerialMgr();
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const Bytes full(k.cap, 0x5A);
        const std::optional<Bytes> packed = k.compress(full);
        ASSERT_TRUE(packed);
        EXPECT_EQ(k.expand(*packed), full);
        const Bytes over(k.cap + 1, 0x5A);
        LogCapture log;
        EXPECT_FALSE(k.compress(over));
        EXPECT_FALSE(k.expand(*serial.compress(over, k.cap + 1)));
        EXPECT_EQ(log.count("compress() Exception: "), 1) << log.text();
        EXPECT_EQ(log.count("expand() Exception: "), 1) << log.text();
    }
}

namespace {

// A serialized game event whose payload is arrays of copies of one record: each array its
// type code, its count and then the record's body (its serialized form after its type
// code) count times.
Bytes floodOf(int32_t arrayCode, const Bytes& record, int32_t arrays, int32_t count) {
    auto e = GameEvent::create(100, Value("x"));
    const Bytes one = *e->serialize();
    // Head (12 bytes), payload count, one value of 5 bytes, then the tail.
    Bytes bytes(one.begin(), one.begin() + 12);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(arrays >> shift));
    // Every array is the same: made once, then copied whole (a flood is megabytes).
    Bytes array = {static_cast<uint8_t>(arrayCode >> 8), static_cast<uint8_t>(arrayCode),
                   static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
    array.reserve(array.size() + static_cast<size_t>(count) * (record.size() - 2));
    for (int32_t i = 0; i < count; ++i) array.insert(array.end(), record.begin() + 2, record.end());
    bytes.reserve(bytes.size() + static_cast<size_t>(arrays) * array.size() + one.size());
    for (int32_t a = 0; a < arrays; ++a) bytes.insert(bytes.end(), array.begin(), array.end());
    bytes.insert(bytes.end(), one.begin() + 21, one.end());
    return bytes;
}

}  // namespace

// Deflate turns a few tens of kilobytes into megabytes of records that take far more memory
// than their bytes: 28 arrays of 32767 game events (16.5 MB, once 376 MB in memory), and as
// many player or corporation records. A receiver refuses each as soon as it expands past the
// cap, in milliseconds; what fits the cap decodes within the decode budget of its bytes.
TEST_F(EventWireTest, RecordFloodsAreRefusedQuicklyAndWhatFitsTheCapStaysInTheBudget) {
    namespace io = vrk::ge::io;
    auto plugin = std::make_shared<io::QLZSerial>();
    plugin->init();
    io::SerialMgr& serial = *Mgr::getSerialMgr();
    serial.addSerialMgr(plugin);
    const Bytes event = serialize(*GameEvent::create());
    const Bytes player = *serial.writeToByteArray(Value(std::make_shared<vrk::ge::Player>()));
    const Bytes corporation = *serial.writeToByteArray(Value(std::make_shared<vrk::ge::Corporation>()));
    const struct {
        const char* what;
        int32_t arrayCode;
        const Bytes& record;
        int32_t arrays;
    } floods[] = {
        {"game events", io::VRKSerialTypes::GAMEEVENT_ARRAY, event, 28},
        {"players", io::VRKSerialTypes::PLAYER_ARRAY, player, 28},
        {"corporations", io::QLZSerialTypes::CORPORATION_ARRAY, corporation, 2},
    };
    constexpr int64_t MiB = int64_t{1} << 20;
    for (const auto& f : floods) {
        SCOPED_TRACE(f.what);
        const Bytes whole = floodOf(f.arrayCode, f.record, f.arrays, 32767);
        ASSERT_GT(whole.size(), 14 * size_t{MiB});
        const std::optional<Bytes> deflated = serial.compress(whole, whole.size());
        ASSERT_TRUE(deflated);
        ASSERT_LT(deflated->size(), 100 * size_t{1024});
        {
            LogCapture log;
            const test::AllocationMeter meter;
            const double start = test::threadCpuSeconds();
            EXPECT_FALSE(GameEvent::expandPayload(*deflated));
            // The thread's CPU time: a loaded machine may hold the thread up for longer.
            EXPECT_LT(test::threadCpuSeconds() - start, 0.1);
            // Refused at the cap, it holds little more than the cap's 64 KiB; expanded whole,
            // the flood's 14 MiB and more.
            EXPECT_LT(meter.peak(), MiB);
            EXPECT_EQ(log.count("expand() Exception: "), 1) << log.text();
        }
        // As many records in one array as the cap holds.
        const auto fit = static_cast<int32_t>((GameEvent::MAX_PAYLOAD_SIZE - 64) / (f.record.size() - 2));
        const Bytes capped = floodOf(f.arrayCode, f.record, 1, fit);
        ASSERT_LE(capped.size(), GameEvent::MAX_PAYLOAD_SIZE);
        const std::optional<Bytes> expanded = GameEvent::expandPayload(*GameEvent::compressPayload(capped));
        ASSERT_EQ(expanded, capped);
        EventConduitImpl conduit;
        conduit.init();
        LogCapture quiet;
        const test::AllocationMeter meter;
        EXPECT_TRUE(conduit.processGameEvent(*expanded, VRKEvent::Origin{}));
        EXPECT_LE(meter.peak(), io::VRKDataInputStream::DECODE_BASE_BYTES +
                                    io::VRKDataInputStream::DECODE_BYTES_PER_BYTE * static_cast<int64_t>(capped.size()));
    }
}

TEST_F(EventWireTest, ReceivedEventCarriesTheSenderItsConnectionProves) {
    auto e = ChatEvent::create(0, "spoofed");
    e->setSenderPlayerNum(0);  // claims to come from the host's seat
    Bytes bytes = serialize(*e);
    auto received = ChatEvent::create(bytes, VRKEvent::Origin{4, false});
    EXPECT_EQ(received->getSenderPlayerNum(), 4);
    EXPECT_EQ(received->getPayloadString(), "spoofed");
}

TEST_F(EventWireTest, ClientAdoptsTheCreatorEventNumberFromTheCreatorOnly) {
    // Written on the host with its count at 41.
    VRKEvent::setCreatorEventNumber(41);
    Bytes fromHost = serialize(*GameEvent::create(GameEvent::START_ROUND));
    ASSERT_TRUE(fromHost[11] & VRKEvent::CREATOR_EVENT_MASK);

    setNetworked(false);  // now a client; its count starts at 0
    ASSERT_EQ(VRKEvent::getCreatorEventNumber(), 0);

    GameEvent::create(fromHost);  // decoding alone adopts nothing
    EXPECT_EQ(VRKEvent::getCreatorEventNumber(), 0);
    GameEvent::create(fromHost, VRKEvent::Origin{2, false});  // a peer that is not the creator
    EXPECT_EQ(VRKEvent::getCreatorEventNumber(), 0);
    EventMgr mgr;
    mgr.init();
    EXPECT_TRUE(mgr.processGameEvent(fromHost, VRKEvent::Origin{0, true}));
    EXPECT_EQ(VRKEvent::getCreatorEventNumber(), 41);

    // The creator keeps its own count whatever it reads.
    session().setIsCreator(true);
    VRKEvent::setCreatorEventNumber(7);
    GameEvent::create(fromHost, VRKEvent::Origin{1, true});
    EXPECT_EQ(VRKEvent::getCreatorEventNumber(), 7);
}
