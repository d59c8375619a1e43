/*
 * Gives the event tests a registry and two kinds of sink that write to one shared log.
 * RegistryTest creates the global Mgr before each test and destroys it afterwards. Recorder takes
 * event objects, while RecordingConduit takes serialized bytes and decodes them first. Both append
 * short tagged lines to a Log, so comparing its lines() shows which sink got what and in which
 * order. The sinks hold the Log by plain pointer, so it must outlive them.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/EventConduitImpl.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/event/UIEvent.h"

namespace eventtest {

using namespace vrk::ge::event;
using vrk::ge::Mgr;
using vrk::ge::SessionMgr;

// The registry (session, player manager, serializer) that events consult.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Mgr::create();
        // The number is static state of VRKEvent, so zeroing it here keeps a value set by one test
        // out of the next.
        VRKEvent::setCreatorEventNumber(0);
    }
    void TearDown() override { Mgr::destroy(); }

    static SessionMgr& session() { return *Mgr::getSessionMgr(); }
    // A networked session, as host (creator) or as client.
    static void setNetworked(bool creator) {
        // The parameter is stored before the observers are told, so one that reads it on the
        // notice finds the new value.
        session().putParameter("single_player", false);
        session().notifyAllObservers("single_player");
        session().setIsCreator(creator);
        // A failed ASSERT returns from this helper only; the calling test goes on, marked as
        // failed.
        ASSERT_FALSE(session().isSinglePlayer());
        ASSERT_EQ(session().isCreator(), creator);
    }
};

// A thread-safe list of what processors and conduits saw, in order.
class Log {
public:
    void add(std::string s) {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(std::move(s));
    }
    // Returns a copy made under the lock, so a test can compare it while other threads still add
    // lines.
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.clear();
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};

// Records "name:S<id>", "name:G<id>", "name:C<id>" and "name:flush"; may throw on events.
struct Recorder : EventProcessor {
    Recorder(std::string n, Log* l, bool t = false) : name(std::move(n)), log(l), throws(t) {}
    bool record(const char* kind, const VRKEvent& e) {
        log->add(name + ":" + kind + std::to_string(e.getID()));
        // Logged before the throw, so a failing recorder still shows that the event reached it.
        if (throws) throw std::runtime_error(name + " fails");
        return true;
    }
    bool processSystemEvent(const std::shared_ptr<SystemEvent>& e) override { return record("S", *e); }
    bool processGameEvent(const std::shared_ptr<GameEvent>& e) override { return record("G", *e); }
    bool processChatEvent(const std::shared_ptr<ChatEvent>& e) override { return record("C", *e); }
    // Accepted without a line, so the log never shows UI events.
    bool processUIEvent(const std::shared_ptr<UIEvent>&) override { return true; }
    bool flushEvents() override {
        log->add(name + ":flush");
        return true;
    }
    std::string name;
    Log* log;
    bool throws;
};

// A conduit that decodes and records the bytes it is handed ("name:G<id>" or, through the
// immediate operations, "name:G<id>!"), keeping the decoded events.
struct RecordingConduit : EventConduitImpl {
    RecordingConduit(std::string n, Log* l) : name(std::move(n)), log(l) {}
    template <class K>
    bool record(const char* kind, const Bytes& bytes, const Origin& origin, bool immediate) {
        // Decoding comes first: if create() throws, for instance on bytes of another kind, nothing
        // is logged or kept and the exception goes to the caller.
        std::shared_ptr<K> e = K::create(bytes, origin);
        log->add(name + ":" + kind + std::to_string(e->getID()) + (immediate ? "!" : ""));
        // Guards received only. Log locks itself inside add(), so the two locks are never held
        // together.
        std::lock_guard<std::mutex> lock(mutex);
        received.push_back(e);
        return true;
    }
    bool processSystemEvent(const Bytes& b, const Origin& o) override { return record<SystemEvent>("S", b, o, false); }
    bool processSystemEventImmediate(const Bytes& b, const Origin& o) override {
        return record<SystemEvent>("S", b, o, true);
    }
    bool processGameEvent(const Bytes& b, const Origin& o) override { return record<GameEvent>("G", b, o, false); }
    bool processGameEventImmediate(const Bytes& b, const Origin& o) override {
        return record<GameEvent>("G", b, o, true);
    }
    // Chat has no immediate override here, so a "C" line never ends in "!". The using lines below
    // keep the base overloads visible, which overrides of the same name would hide.
    bool processChatEvent(const Bytes& b, const Origin& o) override { return record<ChatEvent>("C", b, o, false); }
    using EventConduitImpl::processChatEvent;
    using EventConduitImpl::processGameEvent;
    using EventConduitImpl::processSystemEvent;
    bool flushEvents() override {
        log->add(name + ":flush");
        return true;
    }

    std::string name;
    Log* log;
    std::mutex mutex;
    std::vector<std::shared_ptr<VRKEvent>> received;
};

}  // namespace eventtest
