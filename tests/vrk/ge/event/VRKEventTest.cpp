/*
 * Checks how events behave in memory: default route and sender, pooling, reference counts, payload
 * and content bits, receiver masks, copying and text form. Events are built through each kind's
 * create() and read back, with the registry supplying the session and the local player. The
 * reference count links several tests: above one the guarded setters throw, and at zero the
 * guarded accessors throw, while a few unguarded operations still act.
 */
#include <gtest/gtest.h>

#include <set>

#include "EventTestSupport.h"
#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/PlayerMgr.h"

using namespace eventtest;
using platform::Value;

namespace {

struct Widget : platform::Object {
    PLATFORM_CLASS_NAME("test.Widget")
};

class VRKEventTest : public RegistryTest {};

}  // namespace

TEST_F(VRKEventTest, EachKindHasItsDefaultRouteAndLocalSender) {
    Widget w;
    // The chat mask 0xC8000000 is 0x80000000 plus 0x40000000 and 0x08000000, the last two being
    // the bits that setBroadcast() leaves in ReceiverMaskOperations. No other kind here has them
    // by default.
    struct Case {
        std::shared_ptr<VRKEvent> e;
        int32_t mask;
        uint8_t content;
    } cases[] = {
        {GameEvent::create(100), static_cast<int32_t>(0xA0000000u), 0},
        {SystemEvent::create(SystemEvent::GAME_INFO), static_cast<int32_t>(0x80000000u), 0},
        {UIEvent::create(&w, UIEvent::REDRAW), static_cast<int32_t>(0x80000000u), 0},
        {ChatEvent::create(ChatEvent::NO_OP, "hello"), static_cast<int32_t>(0xC8000000u),
         VRKEvent::PAYLOAD_STRING_MASK},
    };
    int32_t local = Mgr::getPlayerMgr()->getMyPlayerIndex();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.e->className());
        EXPECT_EQ(c.e->getReceiverPlayerMask(), c.mask);
        EXPECT_EQ(c.e->getContentMask(), c.content);
        EXPECT_EQ(c.e->getSenderPlayerNum(), local);
        EXPECT_EQ(c.e->getReferenceCount(), 1);
    }
    EXPECT_EQ(cases[0].e->getID(), 100);
    EXPECT_EQ(std::static_pointer_cast<GameEvent>(cases[0].e)->getPhaseId(), 0);
    EXPECT_EQ(cases[2].e->getSource(), &w);
    EXPECT_EQ(cases[3].e->getPayloadString(), "hello");
}

TEST_F(VRKEventTest, DefaultRouteIsSetBeforeThePlayerManagerExists) {
    // Without a player manager there is no local index to ask for, so the sender is expected to be
    // 0.
    Mgr::destroy();
    ASSERT_EQ(Mgr::getPlayerMgr(), nullptr);
    auto s = SystemEvent::create(SystemEvent::CONNECT_START);
    auto u = UIEvent::create(nullptr, UIEvent::NOTIFY_READ, 0);
    EXPECT_EQ(s->getReceiverPlayerMask(), static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(u->getReceiverPlayerMask(), static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(s->getSenderPlayerNum(), 0);
    EXPECT_EQ(u->getPayloadInt(), 0);
    // Built again so that TearDown finds a registry to destroy, as after the other tests.
    Mgr::create();
}

TEST_F(VRKEventTest, PoolHandsOutItsSparesThenNewEventsAndNeverTakesReleasedOnesBack) {
    static_assert(ChatEvent::PRIME_POOL_SIZE == 10);
    // The pool is static and other tests in the process may have drawn on it, so the test starts
    // from what is left instead of assuming ten.
    int32_t spare = ChatEvent::poolSize();
    ASSERT_LE(spare, 10);
    std::vector<std::shared_ptr<ChatEvent>> taken;
    // Three past the spares covers both sources. With 10 spares, i = 0 leaves 9 and i = 9 leaves
    // 0; i = 10 to 12 get new events while max() holds the expected size at 0.
    for (int32_t i = 0; i < spare + 3; ++i) {
        auto e = ChatEvent::create(0, "m" + std::to_string(i));
        EXPECT_EQ(ChatEvent::poolSize(), std::max(0, spare - i - 1));
        e->destroy();
        // Holding the pointer keeps the address in use, so a repeat in the set below can only mean
        // the same event came out twice, not that freed memory was reused.
        taken.push_back(e);
    }
    std::set<VRKEvent*> distinct;
    for (auto& e : taken) distinct.insert(e.get());
    EXPECT_EQ(distinct.size(), taken.size()) << "a released event was handed out again";
    // A pooled event comes out reset, whatever it held.
    auto fresh = ChatEvent::create();
    EXPECT_EQ(fresh->getID(), -1);
    EXPECT_EQ(fresh->getPayloadInt(), INT32_MIN);
    EXPECT_FALSE(fresh->hasPayloadString());
}

TEST_F(VRKEventTest, SharedEventRefusesGuardedSettersUntilTheOtherHolderReleases) {
    auto e = GameEvent::create(3);
    // share() hands back the same object with its count raised, not a copy. A change through one
    // handle would show through the other, which is why the guarded setters refuse.
    auto other = e->share();
    ASSERT_EQ(other.get(), e.get());
    EXPECT_EQ(e->getReferenceCount(), 2);
    try {
        e->setID(4);
        FAIL() << "setter on a shared event";
    } catch (const platform::IllegalStateException& ex) {
        EXPECT_STREQ(ex.what(), "VRKEvent:can't alter a field if there's more than one copy in the world");
    }
    EXPECT_THROW(e->setPayload(5), platform::IllegalStateException);
    EXPECT_THROW(e->addPayload(Value("x")), platform::IllegalStateException);
    // The mask setters are not guarded.
    e->setImmediateSend();
    EXPECT_TRUE(e->isReceiver(VRKEvent::IMMEDIATE_SEND));
    // The count belongs to the event, not to the handle: releasing through other takes it from 2
    // to 1, and setters through e work again.
    other->destroy();
    e->setID(4);
    EXPECT_EQ(e->getID(), 4);
}

TEST_F(VRKEventTest, ReleasedEventFailsCleanlyOnEveryGuardedAccess) {
    auto e = SystemEvent::create(SystemEvent::GAME_INFO, "payload");
    // This takes the count from 1 to 0, but the shared_ptr still owns the object, so the accesses
    // below reach live memory that refuses them.
    e->destroy();
    EXPECT_EQ(e->getReferenceCount(), 0);
    try {
        e->getID();
        FAIL() << "read of a released event";
    } catch (const platform::NullPointerException& ex) {
        EXPECT_STREQ(ex.what(), "VRKEvent: can't read this if it's in the recycle stack");
    }
    EXPECT_THROW(e->getPayloadString(), platform::NullPointerException);
    EXPECT_THROW(e->copy(), platform::NullPointerException);
    // A second release throws instead of taking the count to -1, as the next check confirms.
    EXPECT_THROW(e->destroy(), platform::NullPointerException);
    EXPECT_EQ(e->getReferenceCount(), 0);
    // The unguarded operations still act; the text form ends early instead of raising.
    EXPECT_TRUE(e->hasPayloadString());
    EXPECT_EQ(e->getType(), 71);
    std::string text = e->toString();
    // The class name is already written when a guarded read throws, so the text holds only that
    // and the closing notice.
    EXPECT_EQ(text, "\nSystemEvent:  //--- event.toString() terminated by exception //\n");
}

TEST_F(VRKEventTest, PayloadsAndContentBits) {
    auto e = GameEvent::create(7);
    EXPECT_TRUE(e->getPayload().isNull());
    e->setPayload(Value("first"));
    // setPayload(Value) appends rather than replaces: two calls give size 2, and getPayload()
    // without an index still returns the first.
    e->setPayload(Value("second"));
    EXPECT_EQ(e->getPayloadVector()->size(), 2);
    EXPECT_EQ(e->getPayload(), Value("first"));
    // Index 2 is one past the two values; it gives a null value, not an exception.
    EXPECT_TRUE(e->getPayload(2).isNull());
    e->setTimestamp(1234);
    // A null string still sets the string bit, so the bit tells that a string was set, not that
    // there is text.
    e->setPayload(std::optional<std::string>());
    EXPECT_EQ(e->getContentMask(),
              VRKEvent::PAYLOAD_OBJECT_MASK | VRKEvent::TIMESTAMP_MASK | VRKEvent::PAYLOAD_STRING_MASK);
    EXPECT_EQ(e->getPayloadString(), std::nullopt);
    // An empty vector shared in leaves the payload bit as it was; a filled one sets it.
    auto f = GameEvent::create(8);
    f->setPayloadVector(std::make_shared<platform::Vector>());
    EXPECT_EQ(f->getContentMask(), 0);
    f->setPayloadVector(e->getPayloadVector());
    EXPECT_EQ(f->getContentMask(), VRKEvent::PAYLOAD_OBJECT_MASK);
}

TEST_F(VRKEventTest, ReceiverMaskOperations) {
    auto e = GameEvent::create(1);
    // 0x7 names players 0 to 2. setCreator() drops them and leaves 0x10000000 plus a direction:
    // 0x80000000 when this side is the creator, 0x40000000 when it is elsewhere.
    e->setReceiverMask(0x7);
    e->setCreator();
    EXPECT_EQ(e->getReceiverPlayerMask(), static_cast<int32_t>(0x90000000u));  // single-player is the creator
    setNetworked(false);
    e->setReceiverMask(0x7);
    e->setCreator();
    EXPECT_EQ(e->getReceiverPlayerMask(), 0x50000000);
    e->setReceiverMask(0);
    e->setBroadcast();
    EXPECT_EQ(e->getReceiverPlayerMask(), 0x48000000);
    // An external address that names no player counts as broadcast even without 0x08000000.
    EXPECT_TRUE(VRKEvent::isBroadcastAddress(0x40000000));
    // Both directions are set first so that the next calls can show each setter clearing the
    // other's bit.
    e->setInternalExternal();
    e->setInternal();
    EXPECT_FALSE(e->isReceiver(VRKEvent::EXTERNAL));
    e->setExternal();
    EXPECT_FALSE(e->isReceiver(VRKEvent::INTERNAL));
    e->addReceiver(3);
    e->removeReceiver(3);
    EXPECT_FALSE(e->isReceiver(3));
    // 33 and -1 name no bit of the 32-bit mask. They must be refused, since a shift by 33 taken
    // modulo 32 would hit player 1.
    EXPECT_THROW(e->addReceiver(33), platform::IndexOutOfBoundsException);
    EXPECT_THROW(e->isReceiver(-1), platform::IndexOutOfBoundsException);
}

TEST_F(VRKEventTest, CopyFromAnotherEventSharesThePayloadVector) {
    auto src = GameEvent::create(202, Value("obj"));
    src->setPayload(9);
    src->setReceiverMask(0x5);
    auto dst = GameEvent::create();
    ASSERT_TRUE(dst->copy(*src));
    EXPECT_EQ(dst->getID(), 202);
    EXPECT_EQ(dst->getPayloadInt(), 9);
    EXPECT_EQ(dst->getReceiverPlayerMask(), 0x5);
    EXPECT_EQ(dst->getReferenceCount(), 1);
    // The reference count does not guard against this: each event has a single holder, yet both
    // point to one vector, so src now has "obj" and "more".
    dst->addPayload(Value("more"));
    EXPECT_EQ(src->getPayloadVector()->size(), 2);
    // A released source cannot be copied: logged and refused.
    src->destroy();
    EXPECT_FALSE(dst->copy(*src));
    // A game event takes a game event's phase id only.
    auto sys = SystemEvent::create(1);
    // A wrong kind throws, whereas a released source only returns false, so callers of copy() have
    // two refusals to handle.
    EXPECT_THROW(dst->copy(*sys), platform::ClassCastException);
}

TEST_F(VRKEventTest, NamesAndText) {
    struct Case {
        std::string name;
        std::string expected;
    } cases[] = {
        {GameEvent::idName(427), "JUSTICE_ON"},         {GameEvent::idName(429), "NEW_COMPANY_ON"},
        {GameEvent::idName(431), "SET_BASE_COST_TEXT"}, {GameEvent::idName(301), "UNKNOWN"},
        {GameEvent::idName(15), "CREATE_GAME"},         {SystemEvent::idName(221), "GAME_INFO"},
        {SystemEvent::idName(666), "SEND_UI_EVENT"},    {SystemEvent::idName(1), "UNKNOWN"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.name, c.expected);

    auto ui = UIEvent::create(nullptr, 5);
    // rfind() with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(ui->toString().rfind("\nUIEvent: <unknown> [5] from: < 0 local", 0), 0u) << ui->toString();

    auto g = GameEvent::create(427, 12);
    // Bits 0 and 1 come out as the receiver list "< 0 1 >" in the text.
    g->setReceiverMask(0x3 | static_cast<int32_t>(0x80000000u));
    std::string text = g->toString();
    EXPECT_NE(text.find("JUSTICE_ON [427] "), std::string::npos);
    EXPECT_NE(text.find(" > to: < 0 1 > route: <int><output>< 12 >"), std::string::npos) << text;
    // The expected ending is 12 characters long, hence the 12 taken from the end.
    EXPECT_EQ(text.substr(text.size() - 12), "<phaseID: 0>");
    g->setBroadcast();
    // The broadcast replaces the player list with <bcast> and adds <ext>; <int> stays from the
    // mask set above.
    EXPECT_NE(g->toString().find("to: <bcast>route: <int><ext><output>"), std::string::npos) << g->toString();
}
