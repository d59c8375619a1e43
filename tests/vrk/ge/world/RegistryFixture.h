#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "support/SerialFixture.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace worldtest {

using Bytes = std::vector<uint8_t>;

// A game object with references to others: a partner and a list of friends. It travels
// under the code and class name of the board's connection record, which it stands in for.
class Linked : public vrk::ge::GameObjectImpl {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Connection")
    static constexpr const char* CNAME = "Linked";
    static constexpr bool DB = true;

    bool survivesReset() const override { return mSurvives; }
    void saveObjectLinks() override {
        newObjectLinkTable();
        putLink("PARTNER", mPartner);
        putLinks("FRIENDS", mFriends);
    }
    void restoreObjectLinks() override {
        restoreLinks(CNAME, DB, [&] {
            mPartner = resolveLink<Linked>("PARTNER");
            mFriends = resolveLinks<Linked>("FRIENDS");
        });
    }
    // The link block first, then a value, then the id.
    void write(vrk::ge::io::VRKDataOutputStream& out) override {
        writeLinkBlock(out);
        out.writeInt(mValue);
        GameObjectImpl::write(out);
    }
    void read(vrk::ge::io::VRKDataInputStream& in) override {
        readLinkBlock(in);
        mValue = in.readInt();
        GameObjectImpl::read(in);
    }
    int32_t getSerialType() const override { return vrk::ge::io::QLZSerialTypes::CONNECTION; }

    Linked* mPartner = nullptr;
    std::vector<Linked*> mFriends;
    int32_t mValue = 0;
    bool mSurvives = false;
};

// The registry's managers (made, not initialised: this machine's seat is 0) with the
// game's serializer plug-in installed.
class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        iotest::LogCapture quiet;  // the managers' start-up lines
        vrk::ge::Mgr::create();
        auto plugin = std::make_shared<vrk::ge::io::QLZSerial>();
        plugin->init();
        vrk::ge::Mgr::getSerialMgr()->addSerialMgr(plugin);
    }
    void TearDown() override { vrk::ge::Mgr::destroy(); }

    static vrk::ge::GameObjMgr& registry() { return *vrk::ge::Mgr::getGameObjMgr(); }
    static vrk::ge::io::SerialMgr& serial() { return *vrk::ge::Mgr::getSerialMgr(); }

    // The bytes that write puts on a data stream; failed tells whether the stream failed.
    static Bytes bytesOf(const std::function<void(vrk::ge::io::VRKDataOutputStream&)>& write, bool* failed = nullptr) {
        vrk::ge::io::UnsyncByteArrayOutputStream sink;
        vrk::ge::io::VRKDataOutputStream out(sink);
        write(out);
        if (failed) *failed = out.hasFailed();
        return sink.toByteArray();
    }
    // Runs read over the bytes; true when the stream did not fail (and read did not raise).
    static bool readFrom(const Bytes& bytes, const std::function<void(vrk::ge::io::VRKDataInputStream&)>& read) {
        vrk::ge::io::UnsyncByteArrayInputStream source(bytes);
        vrk::ge::io::VRKDataInputStream in(source);
        try {
            read(in);
        } catch (const std::exception&) {
            return false;
        }
        return !in.hasFailed();
    }

    // Makes this machine's seat the given one, as loading a player manager's record does.
    static void setLocalSeat(int32_t seat) {
        const Bytes record = bytesOf([&](vrk::ge::io::VRKDataOutputStream& out) {
            out.writeInt(-1);      // the manager's id
            out.writeBoolean(true);  // a link table follows: an empty one
            out.writeShort(51);
            out.writeShort(0);
            out.writeInt(6);  // players
            out.writeInt(seat);
            out.writeBoolean(true);
        });
        ASSERT_TRUE(readFrom(record, [](auto& in) { vrk::ge::Mgr::getPlayerMgr()->read(in); }));
    }
};

// The same, with Linked reading the records of the connection's code while it lives.
class LinkedRegistryFixture : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        mStandIn = std::make_unique<vrk::ge::io::QLZSerial::StandIn>(
            vrk::ge::io::QLZSerialTypes::CONNECTION, Linked::CLASS_NAME, [] { return std::make_shared<Linked>(); });
    }
    void TearDown() override {
        mStandIn.reset();
        RegistryFixture::TearDown();
    }

    std::unique_ptr<vrk::ge::io::QLZSerial::StandIn> mStandIn;
};

}  // namespace worldtest
