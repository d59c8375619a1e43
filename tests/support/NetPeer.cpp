#include "support/NetPeer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/InetAddress.h"
#include "platform/Time.h"
#include "support/Bytes.h"
#include "support/QLZStateProbe.h"
#include "support/ScriptedSeat.h"
#include "support/TestResolver.h"
#include "support/WatchedGame.h"
#include "support/WorldDigest.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/ai/AISetup.h"
#include "vrk/ge/ai/AISetupSource.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/net/NetworkConstants.h"
#include "vrk/ge/net/NetworkMgr.h"
#include "vrk/ge/screens/ChatLine.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/ReplayedDice.h"

namespace test {

namespace {

using vrk::ge::Mgr;
using vrk::ge::QLZState;
using vrk::ge::event::GameEvent;
using vrk::ge::event::SystemEvent;
using vrk::ge::net::NetworkConstants;

constexpr int32_t SEATS = 6;
// How long the host lets the players settle in after the last one joined, and waits for them
// to leave at the end.
constexpr int64_t SETTLE_MILLIS = 1500;
constexpr int64_t LEAVE_MILLIS = 20000;

QLZState& state() { return dynamic_cast<QLZState&>(*Mgr::getGameState()); }
vrk::ge::PhaseMgr& phases() { return *Mgr::getPhaseMgr(); }

void post(const std::shared_ptr<SystemEvent>& e) {
    Mgr::getEventMgr()->processSystemEvent(e);
    e->destroy();
}

// The machine's world as the registry makes it at start-up, its clock stopped (the peer runs
// the passes) and its computer players' driver off the clock (the host runs it).
bool buildWorld(const NetPeerConfig& config) {
    vrk::ge::Executive::initPhotos();
    addCorpNames();
    std::ifstream templates(config.templatesFile);
    if (!templates) return false;
    vrk::ge::ai::AISetup::setSetupList(vrk::ge::ai::AISetupSource::parse(templates, config.templatesFile));
    vrk::ge::ClockMgr::setGameTick(config.gameTickMillis);
    createStoppedWorld();
    vrk::ge::SessionMgr& session = *Mgr::getSessionMgr();
    // The log, on standard output only (the test keeps it).
    session.putParameter("debug_to_file", false);
    session.putParameter("debug_level", std::getenv("TARVEL_PEER_DEBUG") ? 0 : config.debugLevel);
    vrk::ge::util::Debug::create().init(session);
    session.addObserver(&vrk::ge::util::Debug::create());
    session.putParameter("single_player", false);
    session.notifyAllObservers("single_player");
    session.putParameter("local_port", config.port);
    session.putParameter("name", config.host ? "Host" : "Player " + config.address);
    session.putParameter("ai_setting", config.aiSetting);
    session.putParameter("scenario", 4);
    session.notifyAllObservers("scenario");
    if (config.heartbeatSeconds > 0) session.putParameter("heartbeat_secs", config.heartbeatSeconds);
    if (config.heartbeatTimeoutSeconds > 0) session.putParameter("heartbeat_timeout_secs", config.heartbeatTimeoutSeconds);
    if (config.connectSeconds > 0) session.putParameter("connect_time", config.connectSeconds);
    Mgr::getClockMgr()->unregister(state().getAIMgr());
    return true;
}

// The UDP ports this process has open, from the system's socket table.
std::vector<int32_t> ownUdpPorts() {
    std::set<std::string> inodes;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (!error && target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
    }
    std::vector<int32_t> ports;
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        const size_t colon = local.find(':');
        if (colon == std::string::npos || inodes.count(inode) == 0) continue;
        ports.push_back(static_cast<int32_t>(std::stoi(local.substr(colon + 1), nullptr, 16)));
    }
    return ports;
}

// Records the players' departures that this machine's network layer posts, as the root
// screen would see them, the players that its rules drop, as the game screen would, and the
// chat lines that reach it, as its chat panel would show them. Tells the caller when the
// host's end of a round goes out to the other machines.
class EventWatch : public vrk::ge::event::EventProcessor {
public:
    EventWatch(std::ofstream& out, std::function<void()> roundSent) : mOut(out), mRoundSent(std::move(roundSent)) {}
    bool processSystemEvent(const std::shared_ptr<SystemEvent>& e) override {
        if (e->getID() == SystemEvent::CLIENT_CONNECT)
            mOut << "connect " << e->getPayloadString().value_or("") << "\n" << std::flush;
        if (e->getID() != SystemEvent::CLIENT_DISCONNECT) return false;
        const int32_t reason = e->getPayloadInt();
        mOut << "disconnect " << reason << " " << e->getPayloadString().value_or("") << "\n" << std::flush;
        if (reason == SystemEvent::CREATOR_VOLUNTARY || reason == SystemEvent::CREATOR_ERROR) mCreatorLost = true;
        return true;
    }
    // The rules' word to the screens that a player left the game.
    bool processGameEvent(const std::shared_ptr<GameEvent>& e) override {
        if (e->getID() == GameEvent::PLAYER_DISCONNECT)
            mOut << "dropped " << e->getPayloadString().value_or("") << "\n" << std::flush;
        if (e->getID() == vrk::ge::QLZRules::TURN_RESULTS) mRoundSent();
        return false;
    }
    bool processChatEvent(const std::shared_ptr<vrk::ge::event::ChatEvent>& e) override {
        mOut << "chat " << vrk::ge::screens::ChatLine::text(*e) << "\n" << std::flush;
        return false;
    }
    bool processUIEvent(const std::shared_ptr<vrk::ge::event::UIEvent>&) override { return false; }
    bool flushEvents() override { return true; }
    bool creatorLost() const { return mCreatorLost; }

private:
    std::ofstream& mOut;
    const std::function<void()> mRoundSent;
    bool mCreatorLost = false;
};

// A machine's run: the passes, its seats and its digests.
class Peer {
public:
    explicit Peer(const NetPeerConfig& config)
        : mConfig(config),
          mDigests(config.digestFile, std::ios::trunc),
          mParts(config.digestFile + ".parts", std::ios::trunc),
          mEvents(config.digestFile + ".events", std::ios::trunc) {
        Mgr::getEventMgr()->addSystemEventProcessor(&mWatch);
        Mgr::getEventMgr()->addOutputGameEventProcessor(&mWatch);
        Mgr::getEventMgr()->addChatEventProcessor(&mWatch);
    }
    ~Peer() {
        if (auto* events = Mgr::getEventMgr()) {
            events->removeSystemEventProcessor(&mWatch);
            events->removeOutputGameEventProcessor(&mWatch);
            events->removeChatEventProcessor(&mWatch);
        }
    }

    int run() {
        const int64_t end = platform::currentTimeMillis() + mConfig.timeLimitMillis;
        if (mConfig.host) {
            Mgr::getSessionMgr()->putParameter("server", NetworkConstants::SERVER_LAUNCH);
            Mgr::getSessionMgr()->notifyAllObservers("server");
        } else {
            Mgr::getGameMgr()->getDice()->setSeed(mConfig.seed ^ 0x5eed);
            post(SystemEvent::create(SystemEvent::CONNECT_START, "127.0.0.1:" + std::to_string(mConfig.port)));
        }
        int64_t allIn = 0;
        while (platform::currentTimeMillis() < end) {
            const int64_t now = pass();
            noteConnected();
            if (mWatch.creatorLost()) {
                // As the root screen does: the game is cancelled, this machine leaves and
                // returns to the main screen.
                mEvents << "main\n" << std::flush;
                Mgr::getNetworkMgr()->doClientQuit();
                Mgr::getNetworkMgr()->reset();
                return 0;
            }
            if (mConfig.host && !mStarted) {
                if (Mgr::getNetworkMgr()->activeClients() < mConfig.players) {
                    allIn = 0;
                } else if (allIn == 0) {
                    allIn = now;
                } else if (now - allIn >= SETTLE_MILLIS) {
                    startHostedGame(mConfig.seed, mConfig.rounds);
                    mStarted = true;
                }
                continue;
            }
            if (phases().getCurrentPhase() == vrk::ge::PhaseMgr::NO_PHASE && mRound == 0) continue;
            play(now);
            if (finished()) return leave(end);
        }
        return 1;
    }

private:
    int64_t pass() {
        const int64_t now = platform::currentTimeMillis();
        if (std::getenv("TARVEL_PEER_DEBUG") && now - mLastStatus >= 1000) {
            mLastStatus = now;
            std::printf("PEER %lld phase %d round %d digests %d active %d\n", static_cast<long long>(now % 1000000),
                        phases().getCurrentPhase(), phases().getCurrentRound(), mDigestCount,
                        Mgr::getNetworkMgr()->activeClients());
        }
        Mgr::getClockMgr()->runPass(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return now;
    }

    // Once connected, the UDP ports of this machine's sessions, for the rogue of the test.
    void noteConnected() {
        if (mPortsNoted || Mgr::getNetworkMgr()->getClientState() != NetworkConstants::CLIENT_CONNECTED) return;
        mPortsNoted = true;
        mEvents << "udp";
        for (int32_t port : ownUdpPorts()) mEvents << " " << port;
        mEvents << "\n" << std::flush;
    }

    void play(int64_t now) {
        noteRound();
        if (mConfig.host) {
            watchedDriverTick(now);
            return;
        }
        vrk::ge::PlayerMgr& players = *Mgr::getPlayerMgr();
        const int32_t me = players.getMyPlayerIndex();
        if (!mSeat && me > 0 && players.getPlayer(me)) mSeat = std::make_unique<ScriptedSeat>(me, SEATS);
        if (mSeat) mSeat->turn();
    }

    void noteRound() {
        const int32_t round = phases().getCurrentRound();
        if (round == mRound || phases().getCurrentPhase() != vrk::ge::QLZPhases::ORDER_SUBMISSION) return;
        if (mRound > 0) writeDigest();
        // A player says hello to the others once the game is under way, as its chat panel
        // would send it.
        if (mRound == 0 && !mConfig.host) vrk::ge::screens::ChatLine::send("hello from " + mConfig.address, 0);
        mRound = round;
    }

    // The world's digest as one line, and its parts, one line each ("<round> <label>: <hex>").
    void writeDigest() {
        Bytes digest;
        for (const WorldPart& part : worldParts()) {
            mParts << mRound << " " << part.label << ": " << hexOf(part.bytes) << "\n";
            digest.insert(digest.end(), part.bytes.begin(), part.bytes.end());
        }
        mParts << std::flush;
        mDigests << hexOf(digest) << "\n" << std::flush;
        ++mDigestCount;
    }

    bool finished() const {
        const bool over = mRound > 0 && (phases().getCurrentPhase() == vrk::ge::PhaseMgr::NO_PHASE || phases().isGameOver());
        return over || mDigestCount >= mConfig.rounds;
    }

    // A client leaves at once; the host goes on serving until its players have left. Each
    // notes its replayed and drawn rolls first.
    int leave(int64_t end) {
        const vrk::ge::util::ReplayedDice::Counts rolls = vrk::ge::util::ReplayedDice::counts();
        mEvents << "rolls " << rolls.replayed << " " << rolls.drawn << "\n" << std::flush;
        if (mConfig.host) {
            const int64_t until = std::min(end, platform::currentTimeMillis() + LEAVE_MILLIS);
            while (platform::currentTimeMillis() < until && Mgr::getNetworkMgr()->activeClients() > 1) pass();
        }
        Mgr::getNetworkMgr()->reset();
        return 0;
    }

    const NetPeerConfig mConfig;
    std::ofstream mDigests;
    std::ofstream mParts;
    std::ofstream mEvents;
    // The host's digest of a round is taken as the round's end goes out: the players take
    // theirs as they carry it out (one event of the host's a pass), and a step that the host
    // carries out later in the same pass reaches them after it.
    EventWatch mWatch{mEvents, [this] {
                          if (mConfig.host) noteRound();
                      }};
    bool mPortsNoted = false;
    std::unique_ptr<ScriptedSeat> mSeat;
    bool mStarted = false;
    int64_t mLastStatus = 0;
    int32_t mRound = 0;
    int32_t mDigestCount = 0;
};

}  // namespace

std::string NetPeerConfig::toText() const {
    std::ostringstream out;
    out << (host ? 1 : 0) << ' ' << address << ' ' << port << ' ' << players << ' ' << rounds << ' ' << seed << ' '
        << aiSetting << ' ' << timeLimitMillis << ' ' << gameTickMillis << ' ' << heartbeatSeconds << ' ' << heartbeatTimeoutSeconds << ' '
        << connectSeconds << ' ' << debugLevel << ' ' << digestFile << ' ' << templatesFile;
    return out.str();
}

std::optional<NetPeerConfig> NetPeerConfig::fromText(const std::string& text) {
    std::istringstream in(text);
    NetPeerConfig c;
    int hostFlag = 0;
    if (!(in >> hostFlag >> c.address >> c.port >> c.players >> c.rounds >> c.seed >> c.aiSetting >> c.timeLimitMillis >>
          c.gameTickMillis >> c.heartbeatSeconds >> c.heartbeatTimeoutSeconds >> c.connectSeconds >> c.debugLevel >> c.digestFile >> c.templatesFile))
        return std::nullopt;
    c.host = hostFlag != 0;
    return c;
}

int runNetPeer(const NetPeerConfig& config) {
    auto resolver = std::make_shared<TestResolver>();
    const std::optional<platform::InetAddress> address = platform::InetAddress::parse(config.address);
    if (!address) return 2;
    resolver->setLocalHost(platform::LocalHost{"peer", *address});
    ScopedResolver scoped(resolver);
    if (!buildWorld(config)) return 2;
    int result = 1;
    {
        Peer peer(config);
        result = peer.run();
    }
    Mgr::getSessionMgr()->deleteObserver(&vrk::ge::util::Debug::create());
    Mgr::destroy();
    vrk::ge::ai::AISetup::purgeSetupInfo();
    return result;
}

}  // namespace test
