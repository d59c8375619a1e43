/*
 * Holds the running game as one object: the market board, a corporation for each seat, startups,
 * executives in the pool and in jail, order sets, auctions, contracts and scenario settings. The
 * round passes work on it in turn: orders are walked, operations change the board and the money,
 * stock prices move and a winner is looked for. Machines in a networked game stay alike by drawing
 * random values through a results table under numbered keys, so the order and number of draws
 * matter. A saved record is read into a separate object, whose values the running state then takes
 * over.
 */
#include "vrk/ge/QLZState.h"

#include <algorithm>
#include <bit>
#include <iostream>
#include <sstream>

#include "platform/ClassRegistry.h"
#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/GameSetupTable.h"
#include "vrk/ge/GlobalHistoryItem.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Initiative.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Path.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderResolution.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AIMgr.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/ReplayedDice.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge {

using platform::Value;

namespace {

// The running game state takes over a record 1160 only once it was read whole.
const bool kQLZStateRegistered = io::QLZSerial::registerRunningRecord(
    io::QLZSerialTypes::QLZSTATE, QLZState::CLASS_NAME, [] { return std::make_shared<QLZState>(); },
    [](const platform::ObjectPtr& fresh) -> platform::ObjectPtr {
        // The object just read serves as a carrier of values. The state already running keeps its
        // identity and is what gets returned, so pointers held to it stay good after a load.
        // Without a running state, or with an object of another class, the load ends in an
        // exception before anything is adopted.
        auto* running = QLZState::current();
        auto read = std::dynamic_pointer_cast<QLZState>(fresh);
        if (!running || !read) throw platform::IOException("no running game state to take the state read");
        running->adopt(*read);
        return running->shared_from_this();
    }, 3584);

// The phase in which the host places the scenario's startups.
constexpr int32_t STARTUP_PLACEMENT_PHASE = QLZPhases::STARTUP_PLACEMENT;

// The most draws with which a startup deep in debt looks for a department to close.
constexpr int32_t MAX_CLOSING_DRAWS = 1000;

void log(int level, const std::string& message) { VRK_DEBUG(QLZState::CNAME, level, message); }

// This decimal text is also the key under which mStartups files a company, so adding, finding and
// removing a startup must all use the same form.
std::string idText(int32_t id) { return std::to_string(id); }

// Makes an owning pointer from a raw one through the object's own control block, so no second
// owner count arises. The object must already be held by a shared_ptr, since shared_from_this()
// throws otherwise. A null pointer stays null.
template <class T>
std::shared_ptr<T> shareOf(T* object) {
    return object ? std::static_pointer_cast<T>(object->shared_from_this()) : nullptr;
}

// Wraps a typed list for the serial manager, which is handed platform values. The elements are
// shared and not copied, and they keep their order, which read() gets back through readElements().
template <class T>
std::shared_ptr<platform::Vector> vectorOf(const std::vector<std::shared_ptr<T>>& items) {
    auto v = std::make_shared<platform::Vector>();
    for (const auto& item : items) v->add(Value(item));
    return v;
}

// Hands a game event to the event manager and releases it.
void send(const std::shared_ptr<event::GameEvent>& e) {
    event::EventMgr* events = Mgr::getEventMgr();
    if (!events) throw platform::NullPointerException("no event manager");
    events->processGameEvent(e);
    e->destroy();
}

// The placement regions of the built-in scenario, one text per x, one character per y: a
// region number, or '.' for none.
constexpr std::array<const char*, QLZState::GRID_SIZE> kBuiltInPlacement = {
    "....................",
    "........1...........",
    ".......111..........",
    "......11111.........",
    ".......1111.........",
    "....333111155.......",
    "...33337115555......",
    "..3333777.55555.....",
    ".33337777755555.....",
    ".3337777777555222...",
    "..3777777777.22222..",
    "...7777777777222222.",
    "....77777777772222..",
    ".....7777777744.2...",
    "......777777444.....",
    ".......77774444.....",
    "........774444......",
    ".........4444.......",
    "..........44........",
    "....................",
};

// Bounds a skin number in setSkin() and setMySkin(). It is not the bound of the two skin tables:
// mSkins has NUM_SKINS entries, and mSkinsTaken has one per player.
constexpr int32_t NUM_COLORS = static_cast<int32_t>(QLZState::COLORS.size());

// Turns missing dice into an exception at the point of use, so setPositions() fails with a clear
// message before it has changed a position.
util::Dice& requiredDice() {
    const GameMgr* game = Mgr::getGameMgr();
    util::Dice* dice = game ? game->getDice() : nullptr;
    if (!dice) throw platform::IllegalStateException("the game has no dice");
    return *dice;
}

// Registers the object under that id (and no longer under the one it had), in place of an
// object of its class held there.
void registerAs(GameObjectImpl& object, int32_t id) {
    GameObjMgr& r = Mgr::gameObjects();
    const int32_t old = object.getID();
    // The old id is given up only while the registry still maps it to this very object. If another
    // object has taken that id since, its entry must stay.
    if (old != id && r.getObject(old) == &object) r.removeObject(old);
    // addObject() answers with the id the object really got. Any other number means that the
    // wanted id was refused, and the exception lets putOnBoard() take the whole placement back.
    if (r.addObject(&object, id, false) != id)
        throw platform::IllegalStateException("id " + std::to_string(id) + " cannot take the " + object.className());
}

// An object registered for a placement that did not happen (a route that the search
// registered and that is not used, a node taken back) leaves the registry.
void unregister(const GameObjectImpl& object) {
    // The pointer is compared before the removal, so an object that was not registered, or whose
    // id has passed to another one, changes nothing in the registry.
    GameObjMgr* r = Mgr::getGameObjMgr();
    if (r && r->getObject(object.getID()) == &object) r->removeObject(object.getID());
}

}  // namespace

PLATFORM_REGISTER_CLASS(QLZState);

QLZState::QLZState() { VRK_DEBUG(CNAME, 1, "Creating an instance of QLZState"); }

QLZState::~QLZState() = default;

int32_t QLZState::getSerialType() const { return io::QLZSerialTypes::QLZSTATE; }

// ---- Life cycle ------------------------------------------------------------------------------------

void QLZState::init() {
    // Builds the parts one after the other and ends in reset(), which gives them their values for
    // the start of a game. An exception is logged and goes no further, so parts after the failing
    // step may be missing. For that reason reset() tests the market, the startups, the calamities
    // and the AI manager for null.
    VRK_DEBUG(CNAME, 1, "init() IN");
    std::cout << "QLZState.init() IN" << std::endl;
    try {
        GameState::init();
        for (auto& column : mPlacement) column.fill(0);
        std::cout << "Creating an instance of Market" << std::endl;
        mMarket = std::make_shared<Market>(this);
        mMarket->init();
        std::cout << "Creating an instance of Corporation[]" << std::endl;
        for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
            auto corp = std::make_shared<Corporation>();
            corp->init();
            corp->setIndex(i);
            mCorps[static_cast<size_t>(i)] = corp;
            mIdeaBids[static_cast<size_t>(i)] = 0;
            mOrdersList[static_cast<size_t>(i)] = std::make_shared<OrderSet>();
        }
        mStartups = std::make_shared<util::HashVector>();
        mSkins.fill(0);
        mSkinsTaken.fill(std::string());
        mPlayerSetup = PlayerSetupInfo();
        mEvilSetup = PlayerSetupInfo();
        mExecutivePool.clear();
        mJail.clear();
        mCompsBidOn.clear();
        mHistoryInfo.clear();
        // This only spares reallocations: generateHistory() appends an item per call, and a game
        // with more rounds simply lets the vector grow.
        mHistoryInfo.reserve(20);
        mContracts.clear();
        mCalamities = std::make_shared<Calamities>();
        mCalamities->init();
        mPlayerMgr = Mgr::getPlayerMgr();
        mAIMgr = std::make_unique<ai::AIMgr>();
        mAIMgr->init();
        reset();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 1, "init() " + platform::describe(e));
    }
    VRK_DEBUG(CNAME, 1, "init() OUT");
    std::cout << "QLZState.init() OUT" << std::endl;
}

// Takes the state back to the start of a game without rebuilding its parts: the market, the
// corporations and the calamities stay the same objects and are reset themselves. Skins, turn
// limit, win rules and the placement grid are left alone. However, mNumStartups and
// mEvilSoftExists, which a scenario also sets, are cleared, so a scenario has to be loaded after
// this call.
void QLZState::reset() {
    for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
        if (const auto& corp = mCorps[static_cast<size_t>(i)]) {
            corp->reset();
            // The index is set again so that it equals the seat whatever the corporation's own
            // reset did. getNumEnemyComps() and getNumCompsVisibleTo() compare it with a player's
            // seat to tell own companies from foreign ones.
            corp->setIndex(i);
        }
        // A new set takes the slot instead of the old one being emptied. Whoever still shares the
        // old set keeps its orders, whereas clearOrderSets() empties the shared set itself.
        mOrdersList[static_cast<size_t>(i)] = std::make_shared<OrderSet>();
        mIdeaBids[static_cast<size_t>(i)] = 0;
    }
    if (!mStartups) mStartups = std::make_shared<util::HashVector>();
    mStartups->clear();
    // The number for the next startup. Besides naming it, the number is part of the keys for its
    // draws in placeStartup(), so machines whose counters differ would look up different draws.
    mSUCounter = 1;
    mExecutivePool.clear();
    mJail.clear();
    mContracts.clear();
    // A request still open from the last game must not hold back the first placement of the new
    // one.
    mPlacementAwaited = GameObjectImpl::NO_ID;
    mNumStartups = 0;
    mEvilSoftExists = false;
    mGameInProgress = false;
    mEvilCEOGone = false;
    mTurnsDominant = 0;
    if (mCalamities) mCalamities->reset();
    mIdeasForSale = 0;
    mCriminalMod = 0;
    mHistoryInfo.clear();
    mCurrentBid.reset();
    // Ids are handed out again after the registry's reset: an auction kept from the last
    // game would name companies of this one.
    mCompsBidOn.clear();
    if (mMarket) mMarket->reset();
    mWinsSum = 0;
    mNumWins = 0;
    if (mAIMgr) mAIMgr->reset();
}

// ---- Object links ------------------------------------------------------------------------------------

void QLZState::saveObjectLinks() {
    // Records the parts as registry ids in place of their contents. Once this table exists,
    // write() chooses the short link form. The five keys used here must match those that
    // restoreObjectLinks() asks for.
    newObjectLinkTable();
    putLink("MARKET", mMarket);
    putLinks("CORP", mCorps);
    putLinks("STARTUP", getStartups());
    putLinks("EXEC", mExecutivePool);
    putLinks("JAIL", mJail);
}

void QLZState::restoreObjectLinks() {
    restoreLinks(CNAME, DB, [&] {
        // Everything is looked up first, so that a failure changes nothing.
        Market* market = RecordReader::resolveLink<Market>(getLinkID("MARKET"), mMarket.get(), CNAME, "MARKET");
        // This list goes by position: entry i belongs to seat i. An entry therefore cannot just be
        // left out, as is done for startups and executives below, without moving the later
        // corporations to wrong seats.
        const std::vector<int32_t> corpIds = getLinkIDs("CORP", MAX_PLAYERS);
        std::array<Corporation*, MAX_PLAYERS> corps{};
        for (int32_t i = 0; i < MAX_PLAYERS; ++i)
            corps[static_cast<size_t>(i)] = RecordReader::resolveLink<Corporation>(
                corpIds[static_cast<size_t>(i)], mCorps[static_cast<size_t>(i)].get(), CNAME, "CORP");
        // Collects the registered objects of one link list in saved order. The tag argument only
        // carries the type and is not dereferenced. An id that finds nothing is logged and left
        // out, so a restored list may be shorter than the saved one.
        auto listed = [&](const std::string& key, auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            std::vector<T*> out;
            for (int32_t id : getLinkIDs(key)) {
                T* object = lookUp<T>(id);
                if (object) {
                    out.push_back(object);
                } else {
                    log(0, "restoreObjectLinks(): link " + key + " names id " + std::to_string(id) +
                               ", which is not registered; the link is skipped");
                }
            }
            return out;
        };
        const std::vector<Company*> startups = listed("STARTUP", static_cast<Company*>(nullptr));
        const std::vector<Executive*> pool = listed("EXEC", static_cast<Executive*>(nullptr));
        const std::vector<Executive*> jail = listed("JAIL", static_cast<Executive*>(nullptr));

        mMarket = shareOf(market);
        if (!mStartups) mStartups = std::make_shared<util::HashVector>();
        for (int32_t i = 0; i < MAX_PLAYERS; ++i) mCorps[static_cast<size_t>(i)] = shareOf(corps[static_cast<size_t>(i)]);
        // In their saved order, after what the lists hold.
        for (Company* c : startups) mStartups->addWithKey(Value(idText(c->getID())), Value(shareOf(c)));
        for (Executive* e : pool) mExecutivePool.push_back(shareOf(e));
        for (Executive* e : jail) mJail.push_back(shareOf(e));
        // A new company carried by its order ("newComp") is the registered one, not a copy.
        for (const auto& set : mOrdersList)
            if (set) set->restoreParamLinks();
    });
}

// ---- Record ------------------------------------------------------------------------------------------

void QLZState::write(io::VRKDataOutputStream& out) {
    // The order of the fields is the format: read() takes them one by one in the same order, so a
    // field that is added or moved here must be added or moved there too. Parts that may be
    // missing, the order sets and the current bid, carry a boolean in front. The calamities carry
    // none, hence the exception when they are absent.
    io::SerialMgr& serial = io::SerialMgr::of(out);
    if (hasObjectLinks()) {
        log(0, "write() mObjectLinkTable");
        writeLinkBlock(out);
    } else {
        // This false stands where the link block would begin. read() asks readLinkBlock() first
        // and goes on to the inline form when that finds no links.
        out.writeBoolean(false);
        writeInline(out);
    }
    out.writeInt(mSUCounter);
    out.writeBoolean(mSinglePlayer);
    out.writeBoolean(mGameInProgress);
    out.writeUTF(mScenarioName);
    out.writeBoolean(mCampaign);
    log(0, "write() mOrdersList");
    for (const auto& set : mOrdersList) {
        out.writeBoolean(set != nullptr);
        if (set) serial.writeToStream(out, Value(set));
    }
    serial.writeToStream(out, Value(vectorOf(mHistoryInfo)));
    out.writeInt(mMaxPlayers);
    out.writeInt(mTurnLimit);
    out.writeInt(mMarketBehavior);
    out.writeInt(mNumStartups);
    out.writeBoolean(mEvilSoftExists);
    log(0, "write() mSkins");
    // Fixed arrays are copied into platform arrays because the serial manager writes objects. The
    // same is done for the taken skins and the idea bids.
    auto skins = std::make_shared<platform::IntArray>(NUM_SKINS);
    std::copy(mSkins.begin(), mSkins.end(), skins->data().begin());
    serial.writeToStream(out, Value(skins));
    out.writeInt(mMySkin);
    out.writeInt(mActivePlyrCount);
    out.writeInt(mScenario);
    log(0, "write() mCalamities");
    if (!mCalamities) throw platform::IllegalStateException("the state has no calamities to write");
    serial.writeToStream(out, Value(mCalamities));
    log(0, "write() mSkinsTaken");
    auto taken = std::make_shared<platform::StringArray>(MAX_PLAYERS);
    std::copy(mSkinsTaken.begin(), mSkinsTaken.end(), taken->data().begin());
    serial.writeToStream(out, Value(taken));
    out.writeInt(mIdeasForSale);
    log(0, "write() mIdeaBids");
    auto bids = std::make_shared<platform::IntArray>(MAX_PLAYERS);
    std::copy(mIdeaBids.begin(), mIdeaBids.end(), bids->data().begin());
    serial.writeToStream(out, Value(bids));
    log(0, "write() mCompsBidOn");
    serial.writeToStream(out, Value(vectorOf(mCompsBidOn)));
    log(0, "write() mCurrentBid");
    out.writeBoolean(mCurrentBid != nullptr);
    if (mCurrentBid) serial.writeToStream(out, Value(mCurrentBid));
    log(0, "write() mContracts");
    serial.writeToStream(out, Value(vectorOf(mContracts)));
    out.writeInt(mInstantWin);
    out.writeInt(mGameOverWin);
    out.writeBoolean(mEvilCEOGone);
    out.writeInt(mTurnsDominant);
    out.writeInt(mWinsSum);
    out.writeInt(mNumWins);
}

void QLZState::writeInline(io::VRKDataOutputStream& out) {
    io::SerialMgr& serial = io::SerialMgr::of(out);
    // Writes the objects themselves, in the order in which readInline() takes them: market,
    // corporations, startups, pool, jail. The market and the startup table must exist, and this is
    // tested before any of the five is written.
    if (!mMarket || !mStartups) throw platform::IllegalStateException("the state has no board to write");
    log(0, "write() mMarket");
    serial.writeToStream(out, Value(mMarket));
    log(0, "write() mCorps");
    auto corps = std::make_shared<platform::ObjectArray>(Corporation::CLASS_NAME, MAX_PLAYERS);
    for (int32_t i = 0; i < MAX_PLAYERS; ++i) (*corps)[i] = mCorps[static_cast<size_t>(i)];
    serial.writeToStream(out, Value(corps));
    log(0, "write() mStartups");
    serial.writeToStream(out, Value(mStartups));
    log(0, "write() mExecutivePool");
    serial.writeToStream(out, Value(vectorOf(mExecutivePool)));
    log(0, "write() mJail");
    serial.writeToStream(out, Value(vectorOf(mJail)));
}

void QLZState::read(io::VRKDataInputStream& in) {
    // Fills the object field by field in the order of write(). An exception halfway leaves it
    // partly filled, which does no harm to the running game as long as it is the separate object
    // that adopt() is given later.
    if (!readLinkBlock(in)) readInline(in);
    mSUCounter = in.readInt();
    mSinglePlayer = in.readBoolean();
    mGameInProgress = in.readBoolean();
    mScenarioName = in.readUTF();
    mCampaign = in.readBoolean();
    // A seat whose flag is false is left as it was, which in a newly made object means null.
    // adopt() uses that null to tell that the record had no set for the seat.
    for (auto& slot : mOrdersList)
        if (in.readBoolean()) slot = RecordReader::readObject<OrderSet>(in, "mOrdersList", false);
    mHistoryInfo = RecordReader::readElements<GlobalHistoryItem>(in, "mHistoryInfo");
    mMaxPlayers = in.readInt();
    mTurnLimit = in.readInt();
    mMarketBehavior = in.readInt();
    mNumStartups = in.readInt();
    mEvilSoftExists = in.readBoolean();
    // The expected length is passed along because the copy below writes into an array of fixed
    // size and has no check of its own. The taken skins and the idea bids depend on the same
    // agreement.
    const auto skins = RecordReader::readArray<platform::IntArray>(in, "mSkins", NUM_SKINS);
    std::copy(skins->data().begin(), skins->data().end(), mSkins.begin());
    mMySkin = in.readInt();
    mActivePlyrCount = in.readInt();
    mScenario = in.readInt();
    mCalamities = RecordReader::readObject<Calamities>(in, "mCalamities", false);
    const auto taken = RecordReader::readArray<platform::StringArray>(in, "mSkinsTaken", MAX_PLAYERS);
    std::copy(taken->data().begin(), taken->data().end(), mSkinsTaken.begin());
    mIdeasForSale = in.readInt();
    const auto bids = RecordReader::readArray<platform::IntArray>(in, "mIdeaBids", MAX_PLAYERS);
    std::copy(bids->data().begin(), bids->data().end(), mIdeaBids.begin());
    mCompsBidOn = RecordReader::readElements<CompBid>(in, "mCompsBidOn");
    if (in.readBoolean()) mCurrentBid = RecordReader::readObject<CompBid>(in, "mCurrentBid", false);
    mContracts = RecordReader::readElements<DiplomacyObject>(in, "mContracts");
    mInstantWin = in.readInt();
    mGameOverWin = in.readInt();
    mEvilCEOGone = in.readBoolean();
    mTurnsDominant = in.readInt();
    mWinsSum = in.readInt();
    mNumWins = in.readInt();
}

void QLZState::readInline(io::VRKDataInputStream& in) {
    // Everything is read and checked in local variables, and the members are assigned at the end
    // in one go. A record that is refused on the way leaves the board, the corporations and the
    // lists of this object untouched.
    auto market = RecordReader::readObject<Market>(in, "mMarket", false);
    const auto corps = RecordReader::readObject<platform::ObjectArray>(in, "mCorps", false);
    // Seats are found by position, so the array must have exactly one entry per seat, and the loop
    // below also refuses an entry that is not a corporation. Later passes call corp() for each
    // seat and would throw on a gap.
    if (corps->length() != MAX_PLAYERS)
        RecordReader::fail(in, "mCorps holds " + std::to_string(corps->length()) + " corporations");
    std::array<std::shared_ptr<Corporation>, MAX_PLAYERS> readCorps;
    for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
        readCorps[static_cast<size_t>(i)] = std::dynamic_pointer_cast<Corporation>((*corps)[i]);
        if (!readCorps[static_cast<size_t>(i)]) RecordReader::fail(in, "mCorps has no corporation in seat " + std::to_string(i));
    }
    auto startups = RecordReader::readObject<util::HashVector>(in, "mStartups", false);
    // Startups are looked up by text keys, and getStartups() takes the values as companies without
    // asking again. An entry of any other kind is therefore refused here, with its two types named
    // in the message.
    for (int32_t i = 0; i < startups->size(); ++i) {
        if (!startups->getKeyAt(i).is(Value::Kind::String) || !startups->elementAt(i).tryAs<Company>())
            RecordReader::fail(in, "mStartups holds an entry <" + startups->getKeyAt(i).typeName() + ", " +
                                       startups->elementAt(i).typeName() + ">");
    }
    auto pool = RecordReader::readElements<Executive>(in, "mExecutivePool");
    auto jail = RecordReader::readElements<Executive>(in, "mJail");
    mMarket = std::move(market);
    mCorps = std::move(readCorps);
    mStartups = std::move(startups);
    mExecutivePool = std::move(pool);
    mJail = std::move(jail);
}

// Takes the values of a record into the running state. Parts are shared with the object read, not
// copied, so that object should not live on as a state of its own. If the record has links, the
// table alone is taken here, and restoreObjectLinks() fills in the board and the lists later. A
// field added to write() and read() must be added here too, or loading loses it.
void QLZState::adopt(QLZState& fresh) {
    // Without this test the reset below would wipe the very values that are about to be copied.
    if (&fresh == this) return;
    reset();
    if (fresh.hasObjectLinks()) {
        // The board, the corporations and the lists come with the links.
        platform::Hashtable& table = newObjectLinkTable();
        for (const auto& [key, link] : fresh.getObjectLinkTable()->entries()) table.put(key, link);
    } else {
        // A table left from an earlier save would describe the former board, and hasObjectLinks()
        // would go on sending write() down the link path.
        clearObjectLinks();
        mMarket = fresh.mMarket;
        mCorps = fresh.mCorps;
        mStartups = fresh.mStartups;
        mExecutivePool = fresh.mExecutivePool;
        mJail = fresh.mJail;
    }
    mSUCounter = fresh.mSUCounter;
    mSinglePlayer = fresh.mSinglePlayer;
    mGameInProgress = fresh.mGameInProgress;
    mScenarioName = fresh.mScenarioName;
    mCampaign = fresh.mCampaign;
    // A seat that the record leaves without a set keeps the empty set of the reset.
    for (size_t i = 0; i < mOrdersList.size(); ++i)
        if (fresh.mOrdersList[i]) mOrdersList[i] = fresh.mOrdersList[i];
    mHistoryInfo = fresh.mHistoryInfo;
    mMaxPlayers = fresh.mMaxPlayers;
    mTurnLimit = fresh.mTurnLimit;
    mMarketBehavior = fresh.mMarketBehavior;
    mNumStartups = fresh.mNumStartups;
    mEvilSoftExists = fresh.mEvilSoftExists;
    mSkins = fresh.mSkins;
    mMySkin = fresh.mMySkin;
    mActivePlyrCount = fresh.mActivePlyrCount;
    mScenario = fresh.mScenario;
    if (fresh.mCalamities) mCalamities = fresh.mCalamities;
    mSkinsTaken = fresh.mSkinsTaken;
    mIdeasForSale = fresh.mIdeasForSale;
    mIdeaBids = fresh.mIdeaBids;
    mCompsBidOn = fresh.mCompsBidOn;
    // The reset above has already dropped the former bid, so a record without a current bid leaves
    // none here.
    if (fresh.mCurrentBid) mCurrentBid = fresh.mCurrentBid;
    mContracts = fresh.mContracts;
    mInstantWin = fresh.mInstantWin;
    mGameOverWin = fresh.mGameOverWin;
    mEvilCEOGone = fresh.mEvilCEOGone;
    mTurnsDominant = fresh.mTurnsDominant;
    mWinsSum = fresh.mWinsSum;
    mNumWins = fresh.mNumWins;
}

// Builds a readable dump for debugging, in which large parts appear as counts. An exception while
// formatting is added to the text and not passed on, so the dump of a half-built state still gets
// its closing banner.
std::string QLZState::toString() const {
    const std::string stars47(47, '*');
    const std::string stars21(21, '*');
    auto b = [](bool v) { return v ? std::string("true") : std::string("false"); };
    // The text argument is evaluated by the caller before the pointer is tested here. That is why
    // the calls below guard their own dereferences with a condition.
    auto obj = [](const void* p, const std::string& text) { return p ? text : std::string("NULL"); };
    std::ostringstream s;
    s << stars47 << "\n*** QLZState   IN\n" << stars47 << "\n";
    try {
        auto section = [&](const char* title) { s << stars21 << "\n*** " << title << " \n" << stars21 << "\n"; };
        auto line = [&](const char* name, const std::string& value) {
            std::string label = std::string(" ") + name;
            // Pads labels so that the values line up: " mScenario" has 10 characters and gets 10
            // spaces. A label of 20 or more stays whole and pushes its value to the right.
            if (label.size() < 20) label.resize(20, ' ');
            s << label << "= " << value << "\n";
        };
        section("Vars");
        line("mScenario", std::to_string(mScenario));
        line("mScenarioName", mScenarioName.value_or("NULL"));
        line("mSinglePlayer", b(mSinglePlayer));
        line("mGameInProgress", b(mGameInProgress));
        line("mCampaign", b(mCampaign));
        line("mMarket", obj(mMarket.get(), mMarket ? "Market #" + std::to_string(mMarket->getID()) : ""));
        line("mSUCounter", std::to_string(mSUCounter));
        line("mStartups", obj(mStartups.get(), mStartups ? std::to_string(mStartups->size()) + " startups" : ""));
        line("mExecutivePool", std::to_string(mExecutivePool.size()) + " executives");
        line("mJail", std::to_string(mJail.size()) + " executives");
        line("mActivePlyrCount", std::to_string(mActivePlyrCount));
        line("mMySkin", std::to_string(mMySkin));
        section("Setup");
        line("mMaxPlayers", std::to_string(mMaxPlayers));
        line("mTurnLimit", std::to_string(mTurnLimit));
        line("mMarketBehavior", std::to_string(mMarketBehavior));
        line("mNumStartups", std::to_string(mNumStartups));
        line("mEvilSoftExists", b(mEvilSoftExists));
        line("mInstantWin", std::to_string(mInstantWin));
        line("mGameOverWin", std::to_string(mGameOverWin));
        line("mPlacement[][]", "NOT INCLUDED");
        section("History");
        line("mHistoryInfo", std::to_string(mHistoryInfo.size()) + " rounds");
        line("mEvilCEOGone", b(mEvilCEOGone));
        line("mTurnsDominant", std::to_string(mTurnsDominant));
        line("mWinsSum", std::to_string(mWinsSum));
        line("mNumWins", std::to_string(mNumWins));
        section("Bidding");
        line("mIdeasForSale", std::to_string(mIdeasForSale));
        std::string bids;
        for (size_t i = 0; i < mIdeaBids.size(); ++i) bids += (i ? "," : "") + std::to_string(mIdeaBids[i]);
        line("mIdeaBids", bids);
        line("mCompsBidOn", std::to_string(mCompsBidOn.size()) + " auctions");
        line("mCurrentBid", obj(mCurrentBid.get(), "CompBid"));
        line("mContracts", std::to_string(mContracts.size()) + " contracts");
        section("Calamities");
        line("mCalamities", obj(mCalamities.get(), mCalamities ? mCalamities->toString() : ""));
    } catch (const std::exception& e) {
        s << "toString() Exception: " << platform::describe(e) << "\n";
    }
    s << stars47 << "\n*** QLZState   OUT\n" << stars47 << "\n";
    return s.str();
}

// ---- Settings and parts ------------------------------------------------------------------------------

Corporation* QLZState::getCorp(int32_t seat) const {
    // Null stands both for a seat number out of range and for a seat without a corporation.
    // Callers that must tell the two apart have to check the number themselves.
    return seat >= 0 && seat < MAX_PLAYERS ? mCorps[static_cast<size_t>(seat)].get() : nullptr;
}

// The throwing form of getCorp(), for passes that cannot go on without the corporation. A seat out
// of range raises the same NullPointerException as an empty one.
Corporation& QLZState::corp(int32_t seat) const {
    Corporation* c = getCorp(seat);
    if (!c) throw platform::NullPointerException("no corporation in seat " + std::to_string(seat));
    return *c;
}

// Null when no state is set, and also when the state set is of another class, because of the
// dynamic cast. get() turns both cases into an exception.
QLZState* QLZState::current() { return dynamic_cast<QLZState*>(Mgr::getGameState()); }

QLZState& QLZState::get() {
    QLZState* state = current();
    if (!state) throw platform::IllegalStateException("no game state");
    return *state;
}

PlayerMgr& QLZState::players() {
    PlayerMgr* p = Mgr::getPlayerMgr();
    if (!p) throw platform::IllegalStateException("no player manager");
    return *p;
}

// Without a session manager this machine counts as the host, so a game outside a session makes its
// own draws and does the host's share of the work. isNetworked() answers false in that same case.
bool QLZState::isHost() {
    const SessionMgr* session = Mgr::getSessionMgr();
    return !session || session->isCreator();
}

bool QLZState::isNetworked() {
    const SessionMgr* session = Mgr::getSessionMgr();
    return session && !session->isSinglePlayer();
}

// An index past the table is handed back unchanged as the skin number, so getSkin(NUM_SKINS) gives
// NUM_SKINS. A negative index is an error of the caller and throws.
int32_t QLZState::getSkin(int32_t index) const {
    if (index < 0) throw platform::IndexOutOfBoundsException("skin index " + std::to_string(index));
    return index < NUM_SKINS ? mSkins[static_cast<size_t>(index)] : index;
}

// One lookup serves tickers and names. For a player's seat, the member pointer picks which of the
// two the corporation is asked for. The startup index has a text of its own, and any other index i
// is looked up as string i plus the offset, which is 150 + i for a ticker and 153 + i for a name.
// A string that is not found gives an empty text.
std::string QLZState::corpText(int32_t index, const std::string& (Corporation::*seatText)() const,
                               int32_t tableOffset) const {
    if (index < 0) throw platform::IndexOutOfBoundsException("corporation index " + std::to_string(index));
    if (index < MAX_PLAYERS) return (corp(index).*seatText)();
    if (index == Corporation::STARTUP) return util::StrMgr::get(id::StringID::START_UP).value_or("");
    return util::StrMgr::get(index + tableOffset).value_or("");
}

std::string QLZState::getCorpTicker(int32_t index) const { return corpText(index, &Corporation::getTicker, 150); }

std::string QLZState::getCorpName(int32_t index) const { return corpText(index, &Corporation::getName, 153); }

// An empty ticker and one containing '#' are refused at once. Only a corporation that has a name
// can block a ticker, so the leftovers of an unnamed seat do not count. The asking seat is
// skipped, which lets a corporation keep the ticker it has.
bool QLZState::isTickerFree(const std::string& ticker, int32_t seat) const {
    if (ticker.empty() || ticker.find('#') != std::string::npos) return false;
    for (int32_t other = 0; other < MAX_PLAYERS; ++other) {
        const Corporation* c = mCorps[static_cast<size_t>(other)].get();
        if (other != seat && c && !c->getName().empty() && c->getTicker() == ticker) return false;
    }
    return true;
}

// ---- Scenario and set-up ----------------------------------------------------------------------------

void QLZState::gameInit() {
    // The steps depend on their order. reset() clears settings that the scenario fills in, so the
    // scenario comes after it, and the starting stock price is taken from mPlayerSetup, so it is
    // set after both. A machine that is not the host loads no scenario here and keeps its settings
    // until gameSetup() applies an event.
    log(1, "gameInit() IN");
    SessionMgr* session = Mgr::getSessionMgr();
    reset();
    if (isHost()) loadScenario(session ? session->getParameterInt("scenario") : 0);
    mMarket->reset();
    mSinglePlayer = session && session->getParameterBoolean("single_player");
    // The flag becomes false in one case: ai_setting is 3 and the game is not single-player. With
    // a setting of 3 in a single-player game, or with any other setting, it is true.
    if (session) session->putParameter("rest_are_ai", !(session->getParameterInt("ai_setting") == 3 && !mSinglePlayer));
    for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat) corp(seat).setStockPrice(mPlayerSetup.mStockValue);
    if (!mSinglePlayer && session) setSkinTaken(mMySkin, session->getMyUniversalName());
    log(1, "gameInit() OUT");
}

void QLZState::loadScenario(int32_t /*scenario*/) {
    try {
        hardCodeScenario();
    } catch (const std::exception&) {
        // A scenario that cannot be applied leaves the settings as they were.
    }
}

void QLZState::hardCodeScenario() {
    for (int32_t x = 0; x < GRID_SIZE; ++x) {
        for (int32_t y = 0; y < GRID_SIZE; ++y) {
            // The first index picks the text for x, the second the character for y. '3' becomes 3,
            // since the digits follow one another in the character set, and '.' becomes -1 to keep
            // it apart from the region numbers. Each text must have GRID_SIZE characters, because
            // its length is not checked.
            const char cell = kBuiltInPlacement[static_cast<size_t>(x)][static_cast<size_t>(y)];
            mPlacement[static_cast<size_t>(x)][static_cast<size_t>(y)] = cell == '.' ? -1 : cell - '0';
        }
    }
    mMaxPlayers = 6;
    mEvilSoftExists = true;
    mTurnLimit = 20;
    mScenario = SWEEP_UP;
    mInstantWin = TARGET_LVLS;
    mGameOverWin = MKT_SHARE;
    mNumStartups = 0;
    mMarketBehavior = STABLE;
    const auto fill = [](PlayerSetupInfo& s, int32_t companies, int32_t depts, int32_t ceoLevel, int32_t stock) {
        s.mNumCompanies = companies;
        s.mNumDepts = depts;
        s.mCashBase = 0;
        s.mCEOLevel = ceoLevel;
        s.mStockValue = stock;
    };
    // In order: companies, departments, chief executive's level and stock value, with a cash base
    // of 0 for both sides. The rival's 40 departments and 10 companies equal TARGET_DEPTS and
    // TARGET_COMPANIES, so for a corporation of that size only the level at its headquarters is
    // still missing in targetLevelsHit().
    fill(mPlayerSetup, 3, 10, 3, 30);
    fill(mEvilSetup, 10, 40, 0, 100);
    // The session keeps a second copy of these settings. Some methods here read that copy, such as
    // setPositions() and getScores() for "scenario", so a setting changed in one place has to be
    // changed in the other.
    if (SessionMgr* session = Mgr::getSessionMgr()) {
        session->putParameter("number_of_players", mMaxPlayers);
        session->putParameter("start_depts", mPlayerSetup.mNumDepts);
        session->putParameter("scenario", mScenario);
        session->putParameter("start_companies", mPlayerSetup.mNumCompanies);
        session->putParameter("start_stock", mPlayerSetup.mStockValue);
        session->putParameter("rounds", mTurnLimit);
        session->putParameter("ceo_level", mPlayerSetup.mCEOLevel);
    }
}

// Applies a set-up that arrives as an event. The table is read and checked as a whole before the
// first assignment, so a refused event returns false with nothing changed. The number of players,
// the startups to place and the rival's settings are not part of it and stay as they are.
bool QLZState::gameSetup(const std::shared_ptr<event::GameEvent>& e) {
    VRK_DEBUG(CNAME, 1, "Entering gameSetup()");
    if (!e) return false;
    std::string why;
    const std::optional<GameSetupTable> setup = GameSetupTable::read(e->getPayload(0), e->getPayload(1), why);
    if (!setup) {
        VRK_DEBUG(CNAME, 1, "gameSetup() refused: " + why + "; nothing was changed");
        return false;
    }
    SessionMgr* session = Mgr::getSessionMgr();
    // The members are set with or without a session; only their copies in the session parameters
    // are dropped when there is none.
    const auto put = [&](const char* key, int32_t value) {
        if (session) session->putParameter(key, value);
    };
    put("scenario", setup->scenario);
    mScenarioName = setup->scnName;
    mScenario = setup->scenario;
    VRK_DEBUG(CNAME, 1, "Scenario name = " + mScenarioName.value_or("null"));
    mMarketBehavior = setup->mktBehavior;
    VRK_DEBUG(CNAME, 1, "Mkt Behavior = " + std::to_string(mMarketBehavior));
    mTurnLimit = setup->numTurns;
    mInstantWin = setup->instantWin;
    mGameOverWin = setup->gameOverWin;
    mPlayerSetup.mNumDepts = setup->numDepts;
    put("start_depts", mPlayerSetup.mNumDepts);
    mPlayerSetup.mNumCompanies = setup->numCompanies;
    put("start_companies", mPlayerSetup.mNumCompanies);
    mPlayerSetup.mCashBase = setup->cashBase;
    mPlayerSetup.mCEOLevel = setup->ceoLevel;
    mPlayerSetup.mStockValue = setup->stockValue;
    VRK_DEBUG(CNAME, 1, "-->gameSetup(): about to set SessionMgr parameters");
    put("start_stock", mPlayerSetup.mStockValue);
    put("rounds", mTurnLimit);
    put("ceo_level", mPlayerSetup.mCEOLevel);
    put("difficulty", setup->difficulty);
    put("ai_setting", setup->aiSetting);
    put("game_length", setup->gameLength);
    VRK_DEBUG(CNAME, 1, "-->gameSetup(): finished setting SessionMgr parameters");
    setFullPlacementInfo(setup->grid);
    VRK_DEBUG(CNAME, 1, "Exiting gameSetup()");
    return true;
}

void QLZState::getConnectionPrefs(platform::Vector& prefs) {
    const SessionMgr* session = Mgr::getSessionMgr();
    if (!session) return;
    for (const int32_t skin : session->getSkinPreferences()) prefs.add(Value::integer(skin));
}

// ---- Skins ------------------------------------------------------------------------------------------------

bool QLZState::setSkin(int32_t index, int32_t skin) {
    // Two different ranges are tested: the index goes into the table of skins in use, the skin
    // number into the table of colours. A pair that fails either test is logged and changes
    // nothing.
    if (index < 0 || index >= NUM_SKINS || skin < 0 || skin >= NUM_COLORS) {
        log(DEBUG_LEVEL, "setSkin(): skin " + std::to_string(skin) + " for " + std::to_string(index) + " refused");
        return false;
    }
    mSkins[static_cast<size_t>(index)] = skin;
    // The startups' entry has no corporation behind it, so the table is all there is to change.
    // For other entries the corporation holds the skin as well, and both copies must agree.
    if (index != Corporation::STARTUP) corp(index).setSkin(skin);
    return true;
}

void QLZState::setMySkin(int32_t skin) {
    if (skin < 0 || skin >= NUM_COLORS) {
        log(DEBUG_LEVEL, "setMySkin(): skin " + std::to_string(skin) + " refused");
        return;
    }
    mMySkin = skin;
    log(DEBUG_LEVEL, "Setting my skin to " + std::to_string(skin));
}

void QLZState::skinSetup() {
    if (!mSinglePlayer) setSkin(players().getMyPlayerIndex(), mMySkin);
}

void QLZState::setSkinTaken(int32_t skin) {
    SessionMgr* session = Mgr::getSessionMgr();
    if (!session) throw platform::IllegalStateException("no session to name this machine");
    setSkinTaken(skin, session->getMyUniversalName());
}

// Notes which machine holds a player skin. The range is narrower than in setMySkin(), because
// there is one slot per player and not one per colour. The new name replaces any former holder
// without a question, so a caller that cares asks isSkinTaken() first.
void QLZState::setSkinTaken(int32_t skin, const std::string& name) {
    if (skin < 0 || skin >= MAX_PLAYERS) {
        log(DEBUG_LEVEL, "setSkinTaken(): skin " + std::to_string(skin) + " is not a player's; refused");
        return;
    }
    mSkinsTaken[static_cast<size_t>(skin)] = name;
}

// A number out of range counts as taken, so that it is not offered to anybody. Null and the empty
// text both mean free: freeSkin() leaves an empty text behind.
bool QLZState::isSkinTaken(int32_t skin) const {
    if (skin < 0 || skin >= MAX_PLAYERS) return true;
    const std::optional<std::string>& holder = mSkinsTaken[static_cast<size_t>(skin)];
    return holder && !holder->empty();
}

// Frees a single slot, the highest one held under that name: if a name held skins 1 and 4, skin 4
// would be returned and 1 would stay taken. An empty slot is passed over, so an empty name frees
// nothing.
void QLZState::freeSkin(const std::optional<std::string>& name) {
    if (!name) return;
    for (int32_t s = MAX_PLAYERS - 1; s >= 0; --s) {
        std::optional<std::string>& holder = mSkinsTaken[static_cast<size_t>(s)];
        if (holder && !holder->empty() && *holder == *name) {
            log(0, "freeSkin(): removed " + *name + " and returned skin " + std::to_string(s) + " to pool");
            holder = "";
            return;
        }
    }
}

void QLZState::freeAllSkins() { mSkinsTaken.fill(std::string()); }

void QLZState::dumpSkins() const {
    if (!DB) return;
    for (int32_t s = 0; s < MAX_PLAYERS; ++s)
        log(0, "dumpSkins()  mSkinsTaken[" + std::to_string(s) + "] = " + mSkinsTaken[static_cast<size_t>(s)].value_or("null"));
}

// ---- Companies and placement --------------------------------------------------------------------------

int32_t QLZState::createCompany(int32_t seat) {
    // The corporation answers with an id, from which the company is looked up to set its owner and
    // its corporation. An exception is logged and becomes -1 too, so callers have one value to
    // test for failure.
    try {
        Corporation& owner = corp(seat);
        const int32_t id = owner.addCompany();
        if (id == -1) return -1;
        Company* company = lookUp<Company>(id);
        if (!company) throw platform::NullPointerException("company " + idText(id) + " is not registered");
        company->setOwner(seat);
        company->setCorp(&owner);
        return id;
    } catch (const std::exception& e) {
        log(DEBUG_LEVEL, "Exception in createCompany():" + platform::describe(e));
        return -1;
    }
}

// Places a company on this board or asks the host to do it. In a single-player game, or with
// broadcast false, only this board is concerned. The host changes its own board and tells the
// others. A client changes nothing, sends a request and returns false, so for a client false does
// not mean that the placement was refused.
bool QLZState::placeCompany(int32_t seat, int32_t x, int32_t y, Company* company, bool broadcast) {
    log(DEBUG_LEVEL, "Entering placeCompany()");
    const bool viaHost = broadcast && placesThroughHost();
    // One request may be open at a time. A second would overwrite mPlacementAwaited, and the
    // answer to the first would no longer be recognised. placementAwaited() looks the company up,
    // so one that has left the registry does not block further placements.
    if (viaHost && placementAwaited()) {
        log(DEBUG_LEVEL, "placeCompany(): company " + idText(mPlacementAwaited) +
                             " still awaits the host's word; nothing sent");
        return false;
    }
    const bool result = viaHost ? false : placeCompanyInMarket(seat, x, y, company);
    if (!mSinglePlayer && broadcast) {
        try {
            const int32_t id = company ? company->getID() : GameObjectImpl::NO_ID;
            auto entries = std::make_shared<platform::ShortArray>(4);
            // The four numbers travel as 16-bit values. An id of 40000 would arrive as -25536, so
            // a number out of range throws instead; the handler below logs it and no event is
            // sent.
            const int32_t values[] = {seat, x, y, id};
            for (int32_t i = 0; i < 4; ++i) {
                if (values[i] < INT16_MIN || values[i] > INT16_MAX)
                    throw platform::IllegalArgumentException(std::to_string(values[i]) + " does not fit the placement's 16 bits");
                (*entries)[i] = static_cast<int16_t>(values[i]);
            }
            std::shared_ptr<event::GameEvent> e = event::GameEvent::create(QLZRules::PLACE_COMPANY);
            if (viaHost) {
                e->setCreator();
                e->setExternal();
            } else {
                e->setBroadcast();
            }
            e->setOutput();
            e->setPayload(players().getMyPlayerIndex());
            e->addPayload(Value(entries));
            log(DEBUG_LEVEL, "placeCompany() array = {" + std::to_string(seat) + ", " + std::to_string(x) + ", " +
                                 std::to_string(y) + ", " + std::to_string(id) + "}");
            send(e);
            // Noted only after the event has gone out, so a failed send leaves the player free to
            // try again.
            if (viaHost) mPlacementAwaited = id;
        } catch (const std::exception& e) {
            log(DEBUG_LEVEL, "Exception sending placeCompany: " + platform::describe(e));
        }
    }
    return result;
}

bool QLZState::placesThroughHost() const { return !mSinglePlayer && !isHost(); }

Company* QLZState::placementAwaited() const {
    return mPlacementAwaited == GameObjectImpl::NO_ID ? nullptr : lookUp<Company>(mPlacementAwaited);
}

// Only word about the awaited company ends the wait. Answers for the companies of other players
// pass through here without effect.
void QLZState::placementAnswered(int32_t companyId) {
    if (companyId == mPlacementAwaited) mPlacementAwaited = GameObjectImpl::NO_ID;
}

// Runs the checks first and leaves the changes to putOnBoard(), so a refusal here leaves the
// company as it was. An exception counts as a refusal too. The caller learns only true or false;
// the reason is in the log for the checks that give one.
bool QLZState::placeCompanyInMarket(int32_t seat, int32_t x, int32_t y, Company* company) {
    const auto refuse = [&](const std::string& why) {
        log(DEBUG_LEVEL, "placeCompanyInMarket(): " + why + "; nothing placed");
        return false;
    };
    try {
        Corporation* owner = getCorp(seat);
        if (!owner) return refuse("seat " + std::to_string(seat) + " has no corporation");
        if (!company) return refuse("no company");
        // takePlacementIds() derives the registry ids of the node and the route from the company's
        // id, and this works only from 0 to MAX_PLACED_ID. Refusing here avoids starting a
        // placement that would have to be undone.
        if (company->getID() < 0 || company->getID() > MAX_PLACED_ID)
            return refuse("company id " + idText(company->getID()) + " cannot be placed");
        if (company->getNode()) return refuse("company " + idText(company->getID()) + " is in a network already");
        // A company can stand on the board without belonging to a network, so having no node is
        // not proof enough. The tile at its own coordinates counts only if it holds this very
        // company, because a new company's coordinates may point at somebody else's tile.
        const Tile* standing = mMarket->getTile(company->getX(), company->getY());
        if (standing && standing->getCompany() == company)
            return refuse("company " + idText(company->getID()) + " stands on the board already");
        if (!mMarket->getTile(x, y) || !mMarket->canAddCompany(seat, x, y)) return false;
        Node* parent = nullptr;
        std::shared_ptr<Path> route;
        if (!findParent(*owner, seat, x, y, *company, parent, route)) return false;
        return putOnBoard(*owner, seat, x, y, *company, parent, route);
    } catch (const std::exception& e) {
        log(DEBUG_LEVEL, "Exception in placeCompanyInMarket:" + platform::describe(e) + " in Start");
        return false;
    }
}

// Has three outcomes: true without a parent, when the seat has no network yet; true with a parent
// and a route; and false, when there is a network but no way to it. The nearest company is tried
// first, and the full comparison follows only if no route leads there. The route used is therefore
// not bound to be the shortest one the seat could have.
bool QLZState::findParent(Corporation& owner, int32_t seat, int32_t x, int32_t y, const Company& company, Node*& parent,
                          std::shared_ptr<Path>& route) {
    Node* nearest = mMarket->findNearestCompany(seat, x, y);
    if (!nearest) return true;  // no network yet: the company becomes its root
    // Not registered here: the route takes the company's placement id when it is laid.
    route = mMarket->findRoute(nearest->comp->getX(), nearest->comp->getY(), x, y);
    if (route) {
        parent = nearest;
        return true;
    }
    // The nearest node has no route: the node with the shortest route wins.
    return bestLink(seat, x, y, &company, parent, route);
}

// Compares the routes from the seat's companies to the tile and keeps the shortest. Companies
// outside the network, the one to skip and nodes that take no further child are left out. The
// comparison is strict, so among routes of length 5, 3 and 3 the second wins. Both results are
// cleared first and stay null when the answer is false.
bool QLZState::bestLink(int32_t seat, int32_t x, int32_t y, const Company* skip, Node*& parent,
                        std::shared_ptr<Path>& route) {
    parent = nullptr;
    route = nullptr;
    const Corporation* owner = getCorp(seat);
    if (!owner) return false;
    for (Company* c : owner->getCompanies()) {
        Node* n = c->getNode();
        if ((skip && c->getID() == skip->getID()) || !n) continue;
        // Searched without registering: only the route the caller keeps takes an id, so a
        // test of an order that asks leaves the registry's id counter as it was.
        std::shared_ptr<Path> r = mMarket->findRoute(c->getX(), c->getY(), x, y);
        if (!r) continue;
        if (n->canAddChild() && (!route || r->getLength() < route->getLength())) {
            parent = n;
            route = std::move(r);
        }
    }
    return route != nullptr;
}

void QLZState::dropRoute(const Path& route) { unregister(route); }

// Derives two ids from the company's own: company 7 gives its node PLACEMENT_ID_BASE + 14 and its
// route PLACEMENT_ID_BASE + 15. Two companies cannot collide, since each has its own even and odd
// number. Machines that know the company under the same id arrive at the same numbers without
// exchanging them.
void QLZState::takePlacementIds(const Company& company, Node* node, Path* route) {
    const int32_t id = company.getID();
    if (id < 0 || id > MAX_PLACED_ID) throw platform::IllegalStateException("company id " + idText(id) + " has no placement ids");
    if (node) registerAs(*node, PLACEMENT_ID_BASE + 2 * id);
    if (route) registerAs(*route, PLACEMENT_ID_BASE + 2 * id + 1);
}

// Carries out a placement that has passed its checks: the node is registered, the tile taken, then
// the node is linked to its parent or becomes the root of the seat's network. The two flags record
// how far this got, so the handler takes back just those steps. The former position and
// corporation are saved at the start for the same purpose.
bool QLZState::putOnBoard(Corporation& owner, int32_t seat, int32_t x, int32_t y, Company& company, Node* parent,
                          const std::shared_ptr<Path>& route) {
    std::string step = "Past conditions";
    const int32_t oldX = company.getX();
    const int32_t oldY = company.getY();
    Corporation* oldCorp = company.getCorp();
    std::shared_ptr<Node> node;
    bool onBoard = false;
    bool laying = false;
    try {
        node = std::make_shared<Node>();
        takePlacementIds(company, node.get(), parent ? route.get() : nullptr);
        onBoard = mMarket->addCompany(x, y, &company, true);
        if (!onBoard) throw platform::IllegalStateException("the tile did not take the company");
        company.setY(y);
        company.setX(x);
        company.setCorp(&owner);
        node->comp = &company;
        company.setNode(node.get());
        step = "created node";
        if (parent) {
            // Set before the route is laid, not after, so that connections laid by a call that
            // then fails are removed as well.
            laying = true;
            if (!mMarket->connectTiles(route.get(), seat)) throw platform::IllegalStateException("the route could not be laid");
            if (!parent->addChild(node.get(), route.get())) throw platform::IllegalStateException("the parent takes no child");
            step = "updated network";
        } else {
            owner.setNetwork(node.get());
            log(DEBUG_LEVEL, "-->Done");
        }
        company.setVisibleTo(seat);
        return true;
    } catch (const std::exception& e) {
        log(DEBUG_LEVEL, "Exception in placeCompanyInMarket:" + platform::describe(e) + " in " + step);
        // Taken off the board again: no half-placed company is left behind.
        if (laying) mMarket->removeConnections(route.get());
        if (route) unregister(*route);
        if (node) unregister(*node);
        // The node may go away with this function's share of it, so the company must not go on
        // pointing to it.
        company.setNode(nullptr);
        if (onBoard) mMarket->removeCompany(x, y);
        company.setX(oldX);
        company.setY(oldY);
        company.setCorp(oldCorp);
        return false;
    }
}

// Asks only whether the tile can be linked to a network that exists. A seat without a company in a
// network gets false, although placeCompanyInMarket() would accept its first company as the root.
bool QLZState::canPlaceCompany(int32_t seat, int32_t x, int32_t y) {
    const Corporation* owner = getCorp(seat);
    if (!owner) return false;
    // Only asked: no route is made, so a test leaves even the registry's ids as they were.
    for (Company* c : owner->getCompanies()) {
        const Node* n = c->getNode();
        if (n && n->canAddChild() && mMarket->hasShortPath(c->getX(), c->getY(), x, y)) return true;
    }
    return false;
}

// Gives each seat the position whose region it may build in. In a single-player game the seats
// other than the rival are rotated by a roll: with n = 5 and a roll of 3 the offset is 2, and
// seats 0 to 4 get positions 3, 4, 5, 1 and 2. In other games the offset is 0 and seat s gets s +
// 1. The rival has a fixed position outside the rotation.
void QLZState::setPositions() {
    const int32_t numPlayers = players().getNumPlayers();
    int32_t offset = 0;
    int32_t n = MAX_PLAYERS;
    if (mSinglePlayer) {
        n = numPlayers - (mEvilSoftExists ? 1 : 0);
        // One seat (or none) besides the rival: nothing to shift.
        if (n > 1) offset = requiredDice().roll(1, n) - 1;
        // Keeps the modulus in the loop below from being 0 or negative when there is no seat
        // besides the rival.
        n = std::max(n, 1);
    }
    for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat) {
        Corporation& c = corp(seat);
        c.setPositionNum(c.isEvilSoft() ? RIVAL_POSITION : (offset + seat) % n + 1);
    }
    SessionMgr* session = Mgr::getSessionMgr();
    const bool sweepUp = session && session->getParameterInt("scenario") == SWEEP_UP;
    mActivePlyrCount = numPlayers - (sweepUp ? 1 : 0);
}

// Marks the cells whose region number equals the position that setPositions() gave the seat. The
// answer is thus only useful once the positions are set, and it is a copy that the caller may
// keep.
QLZState::PlacementMask QLZState::getPlacementInfo(int32_t seat) const {
    if (seat < 0 || seat >= MAX_PLAYERS) throw platform::IndexOutOfBoundsException("placement of seat " + std::to_string(seat));
    const int32_t position = corp(seat).getPositionNum();
    PlacementMask mask{};
    for (int32_t x = 0; x < GRID_SIZE; ++x)
        for (int32_t y = 0; y < GRID_SIZE; ++y)
            mask[static_cast<size_t>(x)][static_cast<size_t>(y)] = mPlacement[static_cast<size_t>(x)][static_cast<size_t>(y)] == position;
    return mask;
}

// The narrowing loses nothing: the grid is filled with 0 by init(), with -1 and single digits by
// the built-in scenario, or from a grid of bytes by setFullPlacementInfo().
QLZState::PlacementBytes QLZState::getFullPlacementInfo() const {
    PlacementBytes grid{};
    for (int32_t x = 0; x < GRID_SIZE; ++x)
        for (int32_t y = 0; y < GRID_SIZE; ++y)
            grid[static_cast<size_t>(x)][static_cast<size_t>(y)] =
                static_cast<int8_t>(mPlacement[static_cast<size_t>(x)][static_cast<size_t>(y)]);
    return grid;
}

void QLZState::setFullPlacementInfo(const PlacementBytes& grid) {
    for (int32_t x = 0; x < GRID_SIZE; ++x)
        for (int32_t y = 0; y < GRID_SIZE; ++y)
            mPlacement[static_cast<size_t>(x)][static_cast<size_t>(y)] = grid[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

std::vector<Company*> QLZState::getAllCompanies() const {
    std::vector<Company*> all;
    for (const auto& c : mCorps)
        if (c) for (Company* company : c->getCompanies()) all.push_back(company);
    for (Company* su : getStartups()) all.push_back(su);
    log(DEBUG_LEVEL, "Returning list of " + std::to_string(all.size()) + " companies");
    return all;
}

void QLZState::setCorp(int32_t seat, const std::shared_ptr<Corporation>& corp) {
    if (seat < 0 || seat >= MAX_PLAYERS) throw platform::IndexOutOfBoundsException("corporation of seat " + std::to_string(seat));
    mCorps[static_cast<size_t>(seat)] = corp;
}

// ---- Startups ------------------------------------------------------------------------------------------

int32_t QLZState::getNumActiveStartups() const { return mStartups ? mStartups->size() : 0; }

std::vector<Company*> QLZState::getStartups() const {
    std::vector<Company*> out;
    if (!mStartups) return out;
    for (const Value& v : mStartups->getValueVector()) out.push_back(v.as<Company>().get());
    return out;
}

// The argument is a position in the table, not an id. Positions shift when a startup is removed or
// the table is sorted, so an index must not be kept across such a step.
Company* QLZState::getStartup(int32_t i) const {
    if (!mStartups) throw platform::IndexOutOfBoundsException("no startups");
    return mStartups->elementAt(i).as<Company>().get();
}

// The counter moves on with each call, so a number is not given out twice until the next reset,
// even when its startup finds no tile.
void QLZState::numberStartup(Company& company) {
    const int32_t n = mSUCounter++;
    company.setName("S " + std::to_string(n), n);
}

// Turns a company that has left its corporation into a startup. Its corporation, owner and node
// are changed first, so the upkeep and the cash flow are worked out for a startup. The board is
// not touched, and the company keeps its tile. It also gets a new number, because startups are
// named by the counter.
void QLZState::changeToStartup(Company* company) {
    if (!company) throw platform::NullPointerException("no company to make a startup");
    company->setCorp(nullptr);
    company->setOwner(Corporation::STARTUP);
    company->setNode(nullptr);
    company->updateObservers(Value());
    company->resetVisibility();
    company->calcUpkeep();
    company->setCashFlow();
    numberStartup(*company);
    mStartups->addWithKey(Value(idText(company->getID())), Value(shareOf(company)));
}

// Takes the company out of the startup list and nothing more; its tile on the board and its entry
// in the registry are not dealt with here.
void QLZState::removeStartup(Company* company) {
    if (!company) return;
    log(DEBUG_LEVEL, "Removing startup #" + idText(company->getID()));
    mStartups->removeWithKey(Value(idText(company->getID())));
}

void QLZState::broadcast(int32_t id, Company* company) {
    std::shared_ptr<event::GameEvent> e = event::GameEvent::create(id);
    e->setBroadcast();
    e->setOutput();
    e->setExternal();
    if (company) e->addPayload(Value(shareOf(company)));
    send(e);
}

// Creates one startup and looks for a tile for it. In the placement phase the startup is made here
// and, in a networked game, sent out in an event. During a round the host makes it and puts it
// into the results under "SUID". A client takes it from there and repeats the draws for its tile,
// so the boards agree without an extra event.
void QLZState::placeStartup(util::HashVector& results) {
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    const bool placementPhase = phases && phases->getCurrentPhase() == STARTUP_PLACEMENT_PHASE;
    const bool host = isHost();
    std::shared_ptr<Company> company;
    if (placementPhase || host) {
        company = Company::generateCompany();
        if (!placementPhase) results.addWithKey(Value("SUID"), Value(company));
    } else {
        company = results.getWithKey(Value("SUID")).as<Company>();
        if (!company) throw platform::IllegalStateException("the host's results hold no new startup (\"SUID\")");
        // Its departments too, so that later orders can name them here as on the host.
        company->reregister();
    }
    const int32_t n = mSUCounter;
    numberStartup(*company);
    log(DEBUG_LEVEL, "Created a startup with id #" + idText(company->getID()));
    // The key carries the startup's number, read before numberStartup() moved the counter. Startup
    // 4 draws its department under "newSU40", its first x and y under "newSU41" and "newSU42", and
    // its second pair under "newSU43" and "newSU44".
    const std::string key = "newSU" + std::to_string(n);
    company->setOwner(Corporation::STARTUP);
    // One draw in four gives a research department, the others a product department. A client
    // leaves this out, because the company it took from the results was recorded after the
    // department was added.
    if (host) {
        const bool research = QLZRules::getRandom(results, key + "0", 4) == 1;
        company->addDept(research ? CompanyConstants::RES_AND_DEV : CompanyConstants::PRODUCT);
    }
    int32_t i = 1;
    // Each try uses up two keys whether or not its tile is free, so all machines are at the same
    // key when a tile is found. The draws count from 1, hence the subtraction to get a coordinate.
    for (int32_t t = 0; t < STARTUP_PLACEMENT_TRIES; ++t) {
        const int32_t x = QLZRules::getRandom(results, key + std::to_string(i++), Market::MARKET_WIDTH) - 1;
        const int32_t y = QLZRules::getRandom(results, key + std::to_string(i++), Market::MARKET_HEIGHT) - 1;
        if (!mMarket->getTile(x, y) || !mMarket->canAddStartup(x, y)) continue;
        company->setX(x);
        company->setY(y);
        mMarket->addCompany(x, y, company.get(), true);
        mStartups->addWithKey(Value(idText(company->getID())), Value(company));
        // Up to here the entry in the results is the live company. Putting a copy in its place
        // keeps later changes on this machine out of what the clients receive, so they start from
        // the company as it was placed.
        if (host && !placementPhase) recordAsPlaced(results, *company);
        if (placementPhase && isNetworked()) {
            try {
                broadcast(QLZRules::NEW_STARTUP, company.get());
            } catch (const std::exception& e) {
                log(DEBUG_LEVEL, "Exception in placeStartup():" + platform::describe(e));
            }
        }
        return;
    }
    // Every machine gives up alike; the number stays used.
    log(DEBUG_LEVEL, "placeStartup(): no free tile for startup #" + idText(company->getID()));
    company->unregister();
}

// Makes the copy by writing the company to bytes and reading these back. Both steps are checked
// before the old entry is removed, so a failure leaves the results as they were.
void QLZState::recordAsPlaced(util::HashVector& results, Company& company) {
    const Value key("SUID");
    // The position is remembered because taking the entry out and adding it again could move it
    // within the table. It is put back where it was.
    const int32_t at = results.indexOfKey(key);
    const auto bytes = Mgr::getSerialMgr()->writeToByteArray(Value(company.shared_from_this()));
    if (!bytes) throw platform::IllegalStateException("the new startup could not be written");
    Value copy;
    {
        // A copy for the clients only: it takes no place in this machine's registry.
        io::SerialMgr::PeerRead unregistered;
        copy = Mgr::getSerialMgr()->readFromByteArray(*bytes);
    }
    if (!copy.tryAs<Company>()) throw platform::IllegalStateException("the new startup could not be read back");
    results.removeWithKey(key);
    results.addWithKey(key, copy);
    if (at >= 0) results.setKeyIndex(key, at);
}

void QLZState::newStartup(Company* company) {
    if (!company) throw platform::NullPointerException("no startup");
    mMarket->addCompany(company->getX(), company->getY(), company, true);
    mStartups->addWithKey(Value(idText(company->getID())), Value(shareOf(company)));
    // Moves the counter past the number of the startup received: with the counter at 5, a startup
    // in slot 7 sets it to 8. A smaller number leaves it alone, so startups that arrive out of
    // order cannot turn it back.
    if (company->getSlotNum() >= mSUCounter) mSUCounter = company->getSlotNum() + 1;
    // Its departments too, so that later orders can name them here as on the host.
    if (Mgr::getGameObjMgr()) company->reregister();
}

// Places the startups that the scenario asks for. The results table lives only for this call,
// since in this phase a startup is sent in an event of its own. The number wanted is set to 0
// afterwards, so a second call places none. In a networked game the end of the phase is announced
// even if some startups found no tile.
void QLZState::initialStartups() {
    log(DEBUG_LEVEL, "Placing " + std::to_string(mNumStartups) + " startups");
    util::HashVector results;
    for (int32_t i = 0; i < mNumStartups; ++i) placeStartup(results);
    mNumStartups = 0;
    if (!isNetworked()) return;
    try {
        broadcast(QLZRules::END_STARTUP_PHASE, nullptr);
    } catch (const std::exception& e) {
        log(DEBUG_LEVEL, "Exception in initialStartups():" + platform::describe(e));
    }
}

void QLZState::updateProducts() {
    for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat) corp(seat).updateProducts();
}

// Startup actions are kept in the company's own history. With costZero the entry shows a cost of 0
// in place of what init() set, and the department type is filled in only when one is given, as for
// a closed department.
void QLZState::startupHistory(Company& company, int32_t orderId, bool costZero, int32_t srcDeptType) {
    auto h = std::make_shared<HistoryObject>();
    h->init(orderId, -1, company.getID(), false, true, 0);
    if (costZero) h->mCost = 0;
    if (srcDeptType != CompanyConstants::NO_DEPT) h->setSrcDeptType(srcDeptType);
    company.addHistory(h);
}

// Gives one startup another department, whose kind comes from a single draw. In a campaign with a
// seat to fill, 25 sides are used: 1 to 11 product, 12 to 14 research, 15 marketing, 16 to 25
// administration. Otherwise 10 sides are used: 1 to 7 product, 8 and 9 research, 10 marketing. An
// administration department makes the startup a corporation. The draw is made before any refusal,
// so the key moves on alike.
void QLZState::improveStartup(Company& su, util::HashVector& results, int32_t& key) {
    using C = CompanyConstants;
    int32_t kind;
    if (mCampaign && mActivePlyrCount < MAX_PLAYERS) {
        const int32_t r = QLZRules::getRandom(results, "opS" + std::to_string(key++), 25);
        kind = r <= 11 ? C::PRODUCT : r <= 14 ? C::RES_AND_DEV : r == 15 ? C::MARKETING : C::ADMIN;
    } else {
        const int32_t r = QLZRules::getRandom(results, "opS" + std::to_string(key++), 10);
        kind = r <= 7 ? C::PRODUCT : r <= 9 ? C::RES_AND_DEV : C::MARKETING;
    }
    if (!su.canAddDept(kind)) return;
    if (kind == C::ADMIN) {
        // Only a seat left empty can take the new corporation.
        if (players().findDead() == PlayerMgr::NO_PLAYER) {
            log(DEBUG_LEVEL, "improveStartup(): no empty seat for a new corporation; startup #" +
                                 idText(su.getID()) + " stays as it is");
            return;
        }
    }
    su.addDept(kind);
    su.updateObservers(Value());
    su.addCash(-su.costOfNewDept(kind));
    if (kind == C::ADMIN) {
        log(DEBUG_LEVEL, "Converting a startup to a corp");
        const int32_t seat = players().raiseDead(true);
        {
            // Clients convert the startup too: every draw of the conversion (name, culture,
            // chief executive, skin) comes from the host's results.
            GameMgr* game = Mgr::getGameMgr();
            if (!game || !game->getDice()) throw platform::IllegalStateException("the game has no dice");
            util::ReplayedDice draws(*game->getDice(), results, "cvt");
            // The loan is declared after the dice it lends and so ends before them, at the closing
            // brace. The game must not keep the replayed dice beyond this block, for they live on
            // this stack frame.
            GameMgr::DiceLoan loan(*game, draws);
            ai::AIBrain::convertFromStartup(seat, su, results);
        }
        // operateStartups() asks for the size of the list again after this, so the new corporation
        // is not also run as a startup in the same pass.
        mStartups->removeWithKey(Value(idText(su.getID())));
        log(DEBUG_LEVEL, "Done with conversion for #" + std::to_string(seat));
        startupHistory(su, OrderConstants::CORP_FOUNDED, false);
    }
    startupHistory(su, kind, true);
}

// Runs one startup's turn: old ideas become products, research brings new ideas, and marketing
// works with what it has. The numbers of ideas and research departments are read once before the
// loops, so an idea created here is not turned into a product before a later turn. The draw key
// and the step text are passed by reference, since the next startup and the error message go on
// from them.
void QLZState::startupOps(int32_t j, Company& su, util::HashVector& results, int32_t& key, std::string& step) {
    using C = CompanyConstants;
    const std::string number = std::to_string(j);
    step = "ops for #" + number;
    log(DEBUG_LEVEL, step + " IN");
    const int32_t products = su.getNumProducts();
    su.turnReset(results);
    const int32_t research = su.getNumDepts(C::RES_AND_DEV);
    const int32_t cash = su.getCash();
    const int32_t ideas = su.getNumIdeas();
    // The lowest cash at which the startup still spends. The level is negated to compare it with
    // cash, and both loops below compare it with the figure read above, not with the balance as it
    // falls.
    const int32_t debtLimit = -DEBT_LEVELS[1];
    log(DEBUG_LEVEL, "Startup #" + number + " has " + std::to_string(ideas) + " ideas to make into products");

    for (int32_t k = 0; k < ideas; ++k) {
        step = "converting ideas for #" + number;
        // An idea meets one of three ends. Without room for another product department it is
        // dropped; if the price keeps the startup above the debt limit it becomes one; otherwise
        // it stays for a later turn.
        if (!su.canAddDept(C::PRODUCT)) {
            su.removeIdea(true);
        } else if (cash - su.costOfNewDept(C::PRODUCT) > debtLimit) {
            su.addDept(C::PRODUCT);
            su.removeIdea(true);
            su.updateObservers(Value());
            su.addCash(-su.costOfNewDept(C::PRODUCT));
            startupHistory(su, OrderConstants::BUILD_PRODUCT, true);
        }
    }

    for (int32_t r = 0; r < research; ++r) {
        step = "generating prods for #" + number;
        // The draw of a quality boost, which a four-sided die never gives.
        if (products != 0) QLZRules::getRandom(results, "opS" + std::to_string(key++), 4);
        if (cash > debtLimit) {
            su.addIdea(true);
            su.addCash(-STARTUP_IDEA_COST);
            log(DEBUG_LEVEL, "Startup #" + number + " generating product for auction");
            startupHistory(su, OrderConstants::CREATE_IDEA, true);
        }
    }

    int32_t m = su.getUnusedMarketing();
    if (m > 0) {
        log(DEBUG_LEVEL, "--> marketing for #" + number);
        step = "marketing for #" + number;
        const int32_t x = su.getX();
        const int32_t y = su.getY();
        // Looks for the best of the nine tiles around and including the present one. The
        // comparison is strict, so the first of several equal tiles is kept, scanning from the
        // lower x and y, and a tile from which nothing is expected cannot win against the 0 at the
        // start.
        int32_t bestX = x, bestY = y, best = 0;
        for (int32_t dx = -1; dx <= 1; ++dx) {
            for (int32_t dy = -1; dy <= 1; ++dy) {
                const int32_t e = mMarket->getExpectedTiles(&su, x + dx, y + dy);
                if (e > best) {
                    best = e;
                    bestX = x + dx;
                    bestY = y + dy;
                }
            }
        }
        if (bestX != x && bestY != y) {
            --m;
            mMarket->removeCompany(x, y);
            mMarket->addCompany(bestX, bestY, &su, false);
            mMarket->companyMoved(x, y, bestX, bestY);
            su.updateObservers(Value());
            startupHistory(su, OrderConstants::REPOSITION_COMP, true);
        }
        if (m > 0) {
            const int32_t q = su.getProductQuality();
            // The boosted quality is worked out whole and handed on as a difference from the
            // present one: if the product comes to 12 for a quality of 8, the call gets 4.
            const int32_t v = platform::num::f2i(static_cast<float>(q) * C::QUALITY_MULT * static_cast<float>(m));
            su.adjustEffectiveQuality(v - q);
        }
    }
    log(DEBUG_LEVEL, "ops for #" + number + " OUT");
}

void QLZState::operateStartups(util::HashVector& results) {
    // Names the part that is running, so the log tells where an exception arose. Such an exception
    // ends the whole pass: startups that were not reached yet do nothing this round.
    std::string step = "Start";
    int32_t key = 0;
    try {
        // A draw picks a startup by its position, so the machines must agree on the order of the
        // list. Sorting by key makes the order independent of when each startup was added.
        mStartups->sortOnKey();
        const int32_t count = mStartups->size();
        log(DEBUG_LEVEL, "-->Improve one startup IN");
        step = "improve";
        if (count > 0) {
            // "opS0" is taken by the choice of the startup, so the draws that follow start at
            // "opS1". The same counter then runs on through the improvement and the operations of
            // all the startups.
            key = 1;
            const int32_t pos = QLZRules::getRandom(results, "opS0", count) - 1;
            improveStartup(*getStartup(pos), results, key);
        }
        log(DEBUG_LEVEL, "-->Improve one startup OUT");

        log(DEBUG_LEVEL, "-->Startup ops IN");
        for (int32_t j = 0; j < mStartups->size(); ++j) startupOps(j, *getStartup(j), results, key, step);

        log(DEBUG_LEVEL, "Check for new startup IN");
        step = "new startup";
        const int32_t open = mMarket->getNumOpenTiles();
        const int32_t zoned = mMarket->getNumZonedTiles();
        if (zoned == 0) throw platform::ArithmeticException("/ by zero: the market has no zoned tile");
        // The emptier the market and the fewer the startups, the likelier a new one. With 60 open
        // of 200 zoned tiles and 4 startups this gives 30 / 4 = 7 in whole numbers, and draws of 1
        // to 6 out of 100 succeed. The count is the one from before the improvement, and it is
        // raised to at least 1 to avoid a division by zero.
        const int32_t chance = (open * 100 / zoned) / std::max(count, 1);
        if (QLZRules::getRandom(results, "opS" + std::to_string(key), 100) < chance) {
            placeStartup(results);
            mMarket->updateMarket(std::nullopt);
        }
        log(DEBUG_LEVEL, "Check for new startup OUT");
        log(DEBUG_LEVEL, "Startup operations OUT");
    } catch (const std::exception& e) {
        log(DEBUG_LEVEL, "Exception in operateStartups():" + platform::describe(e) + " - " + step);
    }
}

// Adds the result of each startup's operations to its cash and makes one that is deep in debt
// close a department. One department at most is closed per startup and call. The keys "pay0",
// "pay1" and so on run across all startups, and the sorting first makes the machines pay them in
// the same order.
void QLZState::payStartups(util::HashVector& results) {
    using C = CompanyConstants;
    log(DEBUG_LEVEL, "payStartups() IN");
    mStartups->sortOnKey();
    int32_t key = 0;
    for (int32_t j = 0; j < mStartups->size(); ++j) {
        Company& su = *getStartup(j);
        su.addCash(su.corpOperations());
        log(DEBUG_LEVEL, "Startup #" + std::to_string(j) + " has " + std::to_string(su.getCash()));
        if (su.getCash() >= STARTUP_DEBT_LIMIT) continue;
        log(DEBUG_LEVEL, "Removing a dept from startup #" + std::to_string(j) + " (id:" + idText(su.getID()) + ")");
        std::string step = "start remove";
        bool removed = false;
        try {
            // There must be a department other than a product department, for only such a one can
            // be closed. A startup in debt with nothing but products keeps them all.
            if (su.getNumDepts() > su.getNumDepts(C::PRODUCT)) {
                step = "can remove";
                bool closed = false;
                // Draws a position until it is not a product department. The test above made sure
                // that there is one, and the bound ends the loop if the draws keep missing it.
                // Misses use up keys too.
                for (int32_t tries = 0; tries < MAX_CLOSING_DRAWS && !closed; ++tries) {
                    const int32_t pos =
                        QLZRules::getRandom(results, "pay" + std::to_string(key++), su.getNumDepts()) - 1;
                    const int32_t type = su.getDeptTypeAt(pos);
                    if (type == C::PRODUCT) continue;
                    step = "picked dept";
                    su.removeDept(pos);
                    // A startup without departments no longer exists as a company, so the lawsuits
                    // against it are dropped and it leaves the list.
                    if (su.getNumDepts() == 0) {
                        removeSuitsAgainst(su.getID());
                        removeStartup(&su);
                        removed = true;
                    }
                    startupHistory(su, OrderConstants::DOWNSIZE_DEPT, true, type);
                    su.setCashFlow();
                    closed = true;
                }
                if (!closed) log(DEBUG_LEVEL, "payStartups(): no department to close found for startup #" + std::to_string(j));
            }
        } catch (const std::exception& e) {
            log(DEBUG_LEVEL, "payStartups() section <" + step + "> Exception: " + platform::describe(e));
        }
        // The next startup has moved up into this position: it is paid too.
        if (removed) --j;
    }
    log(DEBUG_LEVEL, "payStartups() OUT");
}

// ---- Executive pool and jail ---------------------------------------------------------------------

std::vector<Executive*> QLZState::getExecsInPool() const {
    std::vector<Executive*> out;
    for (const auto& e : mExecutivePool) out.push_back(e.get());
    return out;
}

std::vector<Executive*> QLZState::getVisibleExecs(int32_t player) const {
    std::vector<Executive*> out;
    for (const auto& e : mExecutivePool)
        if (e->isVisibleTo(player)) out.push_back(e.get());
    return out;
}

int32_t QLZState::getNumVisibleExecs(int32_t player) const {
    return static_cast<int32_t>(getVisibleExecs(player).size());
}

Executive* QLZState::getExecFromPool(int32_t id) const {
    for (const auto& e : mExecutivePool)
        if (e->getID() == id) return e.get();
    return nullptr;
}

// The pool takes a share of the executive, who therefore stays alive after the former company lets
// go.
void QLZState::addExecToPool(Executive* exec) {
    if (!exec) throw platform::NullPointerException("no executive for the pool");
    mExecutivePool.push_back(shareOf(exec));
}

void QLZState::removeExecFromPool(Executive* exec) {
    auto it = std::find_if(mExecutivePool.begin(), mExecutivePool.end(),
                           [&](const std::shared_ptr<Executive>& e) { return e.get() == exec; });
    if (it != mExecutivePool.end()) mExecutivePool.erase(it);
}

void QLZState::jailExec(Executive* exec) {
    if (!exec) throw platform::NullPointerException("no executive for the jail");
    mJail.push_back(shareOf(exec));
}

void QLZState::checkJail() {
    log(DEBUG_LEVEL, "checkJail() IN");
    // A released executive is erased from mJail inside the loop, which would break a walk over the
    // list itself. The copy also keeps each executive alive during the move to the pool.
    const std::vector<std::shared_ptr<Executive>> inJail = mJail;
    for (const auto& e : inJail) {
        // Serves one term per call: an executive with 1 left goes to 0 and is freed at once, one
        // with 3 left is freed in the third call.
        e->setInactiveFor(e->getInactiveFor() - 1);
        // A sentence that a record or a scandal left at 0 or below is over too.
        if (e->getInactiveFor() > 0) continue;
        mJail.erase(std::find(mJail.begin(), mJail.end(), e));
        mExecutivePool.push_back(e);
        auto h = std::make_shared<Headline>(Headline::RELEASED_PRISON);
        // The headline names the corporation involved, so this is read before the field is set
        // back to -1 below.
        h->mSrcCorpIdx = e->getCoOptedTo();
        h->mExecId = e->getID();
        e->setCoOptedTo(-1);
        sendHeadline(h);
    }
    log(DEBUG_LEVEL, "checkJail() OUT");
}

// ---- Orders -------------------------------------------------------------------------------------------

void QLZState::submitOrders(const std::shared_ptr<OrderSet>& set, int32_t player) {
    if (player < 0 || player >= MAX_PLAYERS) throw platform::IndexOutOfBoundsException("order set of seat " + std::to_string(player));
    log(DEBUG_LEVEL, "Storing orders for plyr #" + std::to_string(player));
    // The set is shared with the caller, not copied, so orders added to it later count as well. A
    // null set is accepted, and the walks skip such a seat.
    mOrdersList[static_cast<size_t>(player)] = set;
}

std::shared_ptr<OrderSet> QLZState::getOrderSet(int32_t player) const {
    return player >= 0 && player < MAX_PLAYERS ? mOrdersList[static_cast<size_t>(player)] : nullptr;
}

void QLZState::setAllOrders(const std::vector<std::shared_ptr<OrderSet>>& sets) {
    if (static_cast<int32_t>(sets.size()) != MAX_PLAYERS)
        throw platform::IllegalArgumentException(std::to_string(sets.size()) + " order sets for " +
                                                 std::to_string(MAX_PLAYERS) + " seats");
    std::copy(sets.begin(), sets.end(), mOrdersList.begin());
}

void QLZState::clearOrderSets() {
    for (const auto& set : mOrdersList)
        if (set) set->clear();
}

// ---- Order processing ---------------------------------------------------------------------------------

void QLZState::walkOrders(const std::function<bool(const Order&)>& select, bool logEach) {
    for (const auto& slot : mOrdersList) {
        const std::shared_ptr<OrderSet> set = slot;  // held through the walk
        if (!set) continue;
        // Goes through the seats in rising order and through each set in its stored order. The
        // number of orders is asked for anew at each step, so an order added to the set during the
        // walk is reached too.
        for (int32_t i = 0; i < set->getNumOrders(); ++i) {
            const std::shared_ptr<Order> order = set->getOrderAt(i);
            if (!order || !select(*order)) continue;
            if (logEach) log(DEBUG_LEVEL, "Processing order #" + std::to_string(order->mOrderNum));
            processOrder(order);
        }
    }
}

// Carries out the orders of one category for all seats. A split category is handed on, to be done
// in two walks. An exception in the walk itself is caught here, while one raised by a single order
// already ends in processOrder().
void QLZState::processOrderCategory(int32_t category) {
    log(DEBUG_LEVEL, "Processing order category #" + std::to_string(category));
    if (Order::isSplitCategory(category)) {
        processSplitOrderCategory(category);
        return;
    }
    try {
        // Intelligence orders are left to processIntelOrders(), whatever their category; without
        // this test they would be carried out twice.
        walkOrders([category](const Order& o) { return o.getCategory() == category && !Order::isIntel(o.mOrderNum); },
                   true);
    } catch (const std::exception& e) {
        log(DEBUG_LEVEL, "Exception in processOrderCategory():" + platform::describe(e) +
                             ", category = " + std::to_string(category));
    }
}

// Two full walks, so the defensive orders of all the seats take effect before the first offensive
// order of any seat. In a single walk, seat 0 would attack before seat 1 had defended itself.
void QLZState::processSplitOrderCategory(int32_t category) {
    log(DEBUG_LEVEL, "processSplitOrderCategory() IN:" + std::to_string(category));
    walkOrders([category](const Order& o) { return o.getCategory() == category && o.isDefensive(); }, false);
    walkOrders([category](const Order& o) { return o.getCategory() == category && o.isOffensive(); }, false);
    log(DEBUG_LEVEL, "processSplitOrderCategory() OUT");
}

void QLZState::processIntelOrders() {
    log(DEBUG_LEVEL, "processIntelOrders() IN:");
    try {
        walkOrders([](const Order& o) { return Order::isIntel(o.mOrderNum); }, false);
    } catch (const std::exception& e) {
        log(DEBUG_LEVEL, "Exception in processIntelOrders(): " + platform::describe(e));
    }
}

// Catches the exceptions of one order, so the walk goes on with the next. An order that fails
// halfway is not taken back here.
void QLZState::processOrder(const std::shared_ptr<Order>& order) {
    try {
        resolveOrder(order);
    } catch (const std::exception& e) {
        log(DEBUG_LEVEL, "Exception in processOrder(): " + platform::describe(e));
    }
}

void QLZState::resolveOrder(const std::shared_ptr<Order>& order) { Order::testAndExecuteOrder(order, true); }

// ---- Round passes ---------------------------------------------------------------------------------------

void QLZState::resetOutlays() {
    for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat) {
        corp(seat).resetOutlay();
        corp(seat).resetExpenses();
    }
}

void QLZState::orderModPhase(util::HashVector& results) {
    // Only the host gives its executives their chance: the orders they give reach the
    // other machines with the order sets, their records with the phase's results.
    if (isHost()) {
        for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat) {
            try {
                Initiative::corpInitiative(getCorp(seat), mOrdersList[static_cast<size_t>(seat)].get(), &results);
            } catch (const std::exception& e) {
                log(DEBUG_LEVEL, "Exception in corpInitiative(): " + platform::describe(e) + ", corp #" +
                                     std::to_string(seat));
            }
        }
    } else {
        Initiative::takeSummaries(results);
    }
    for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat) {
        log(DEBUG_LEVEL, "Order mod phase for #" + std::to_string(seat));
        Corporation* c = getCorp(seat);
        if (!c) {
            log(DEBUG_LEVEL, "Uh-oh. Corp #" + std::to_string(seat) + " = null!!!");
            continue;
        }
        c->orderModPhase();
    }
}

void QLZState::preOrderPhase() {
    for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat) corp(seat).preOrderPhase();
    for (Company* su : getStartups()) su->accruePts();
}

// The order of the steps matters. Products and startups come first, and tile ownership is worked
// out again before the corporations operate on it. The startups are paid next, and since this may
// remove one, ownership is worked out once more. The jail is last. An exception skips the steps
// that are left, and the log names the one that failed.
void QLZState::corpOperations(util::HashVector& results) {
    std::string step;
    try {
        step = "prodUpdate";
        updateProducts();
        step = "startups";
        operateStartups(results);
        step = "calcOwners";
        mMarket->calcOwners();
        step = "corpOps";
        log(DEBUG_LEVEL, "Ops for corps IN");
        for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat) {
            log(DEBUG_LEVEL, "Ops for corp#" + std::to_string(seat) + " IN");
            corp(seat).corpOperations(results);
            log(DEBUG_LEVEL, "Ops for corp#" + std::to_string(seat) + " OUT");
        }
        log(DEBUG_LEVEL, "Ops for corps OUT");
        step = "payStartups";
        payStartups(results);
        step = "calcOwners";
        mMarket->calcOwners();
        step = "checkJail";
        checkJail();
    } catch (const std::exception& e) {
        log(DEBUG_LEVEL, "Exception in corpOps(): " + platform::describe(e) + " - " + step);
    }
}

void QLZState::processLawsuits() {
    const auto judge = OrderResolution::installed().processLawsuit;
    for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat)
        for (const auto& suit : corp(seat).getSuitsInTrial()) judge(seat, suit);
    if (mCalamities) {
        // A judged suit may leave the list while it is walked.
        const std::vector<std::shared_ptr<Lawsuit>> suits = mCalamities->mJDActiveSuits;
        for (const auto& suit : suits) {
            if (!suit) continue;
            // The age of a Justice Department suit is counted here, before the test: a suit at 0
            // becomes 1 and waits, and the next call makes it 2 and has it judged. For the
            // corporations' suits the count rises only at the end, after judging.
            if (++suit->mTurnsInProgress > 1) judge(JUSTICE_DEPT, suit);
        }
    }
    for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat) corp(seat).incrSuitsInProgress();
}

// Removes at most one suit per corporation and call, the one that getSuitAgainst() finds.
void QLZState::removeSuitsAgainst(int32_t companyId) {
    for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat) {
        Corporation& c = corp(seat);
        if (const auto suit = c.getSuitAgainst(companyId)) c.removeLawsuit(*suit);
    }
}

void QLZState::setCashFlows() {
    for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat) {
        corp(seat).setCashFlows();
        corp(seat).setMarketShare();
    }
    for (Company* su : getStartups()) su->setCashFlow();
}

void QLZState::eventReset() {
    for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat) corp(seat).eventReset();
}

void QLZState::resetDepts() {
    for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat) corp(seat).resetDepts();
}

// Must run once per round: corporateReport() takes entry r - 1 for round r, so a missing or
// doubled entry would shift all the later rounds.
void QLZState::generateHistory() {
    const int32_t n = players().getNumPlayers();
    auto item = std::make_shared<GlobalHistoryItem>(n);
    item->fillValues(n);
    mHistoryInfo.push_back(item);
}

// ---- Calamities ------------------------------------------------------------------------------------------

bool QLZState::isMafia() const { return mCalamities && mCalamities->mMafia; }
bool QLZState::isJusticeDept() const { return mCalamities && mCalamities->mJusticeDept; }
bool QLZState::isPiracy() const { return mCalamities && mCalamities->mPiracy; }

void QLZState::spendCPs(int32_t n) {
    if (mCalamities) mCalamities->mCPsSpent += n;
}

void QLZState::deadCC() {
    if (mCalamities) mCalamities->mCCsDestroyed += 1;
}

void QLZState::processCalamities(util::HashVector& results) {
    if (!mCalamities) throw platform::IllegalStateException("the state has no calamities");
    mCalamities->processCalamities(mActivePlyrCount, results);
}

// ---- News and deals ----------------------------------------------------------------------------------------

void QLZState::sendHeadline(const std::shared_ptr<Headline>& headline) {
    // A failure is logged and goes no further, so a headline that cannot be delivered does not
    // interrupt the pass that reports it.
    try {
        std::shared_ptr<event::GameEvent> e = event::GameEvent::create(QLZRules::HEADLINE);
        e->setOutput();
        e->setInternal();
        e->setPayload(Value(headline));
        send(e);
    } catch (const std::exception& e) {
        log(DEBUG_LEVEL, "Exception in sendHeadline():" + platform::describe(e));
    }
}

// A deal stays legal while both of its terms name only seats that are still in the game. No deal
// at all counts as legal, and an exception counts as not legal, so a doubtful deal is dropped by
// the callers that filter with this.
bool QLZState::isContractLegal(const DiplomacyObject* deal) {
    if (!deal) return true;
    try {
        const PlayerMgr& who = players();
        for (int32_t seat = who.getNumPlayers() - 1; seat >= 0; --seat)
            if (!who.isStillInGame(seat) && dealInvolvesPlayer(deal, seat)) return false;
        return true;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 1, "isContractLegal() Exception: " + platform::describe(e));
        return false;
    }
}

bool QLZState::dealInvolvesPlayer(const DiplomacyObject* deal, int32_t player) {
    try {
        if (!deal) throw platform::NullPointerException("no deal");
        return proposalInvolvesPlayer(deal->getProposal(0).get(), player) ||
               proposalInvolvesPlayer(deal->getProposal(1).get(), player);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 1, "dealInvolvesPlayer() Exception: " + platform::describe(e));
        return false;
    }
}

bool QLZState::proposalInvolvesPlayer(const Proposal* proposal, int32_t player) {
    if (!proposal) {
        VRK_DEBUG(CNAME, 1, "proposalInvolvesPlayer() Exception: NullPointerException: no proposal");
        return false;
    }
    return player == proposal->mSrcPlayerIdx || player == proposal->mDestPlayerIdx;
}

// ---- Market changes ----------------------------------------------------------------------------------

namespace {

// Tries of the market passes, counted as the key counter runs (three steps a try).
constexpr int32_t RING_COUNTER_BOUND = 200;
// As the counter rises by three per try, 200 allows 67 tries, 250 allows 84 and 300 allows 100.
// The bounds stop a search on a board where few cells qualify.
constexpr int32_t EROSION_COUNTER_BOUND = 250;
constexpr int32_t GROWTH_COUNTER_BOUND = 300;
// The board diamond's cells by diagonal (0..22) and place along it (0..8).
constexpr int32_t DIAGONALS = 23;
constexpr int32_t PLACES = 9;

// The ring is two diagonals deep at either end and one cell wide along the sides: diagonals 0, 1,
// 21 and 22, or places 0 and 8.
bool onOuterRing(int32_t a, int32_t b) { return a < 2 || a > DIAGONALS - 3 || b == 0 || b == PLACES - 1; }

// One try's pair of draws: the counter rises before the try and after each draw.
std::pair<int32_t, int32_t> drawPair(util::HashVector& results, int32_t& c, int32_t sidesA, int32_t sidesB) {
    // The first try draws under "m1" and "m2" and leaves the counter at 3, the second under "m4"
    // and "m5" and leaves it at 6. The multiples of three are not used as keys, and closing the
    // gap would change which draws belong to which try.
    ++c;
    const int32_t a = QLZRules::getRandom(results, "m" + std::to_string(c), sidesA) - 1;
    ++c;
    const int32_t b = QLZRules::getRandom(results, "m" + std::to_string(c), sidesB) - 1;
    ++c;
    return {a, b};
}

}  // namespace

// Removes up to count tiles chosen by draws. In ring mode a tile must lie on the outer ring;
// otherwise it must touch an inactive cell, which wears the board away from its edges. A draw that
// does not qualify costs a try, so fewer tiles than asked for may go.
void QLZState::shrinkMarket(util::HashVector& results, int32_t count, bool ringMode) {
    int32_t remaining = count;
    int32_t c = 0;
    const int32_t bound = ringMode ? RING_COUNTER_BOUND : EROSION_COUNTER_BOUND;
    while (remaining > 0 && c < bound) {
        const auto [a, b] = drawPair(results, c, DIAGONALS, PLACES);
        const std::shared_ptr<util::VRKPoint> cell = mMarket->getAltPoint(a, b);
        if (!cell || !mMarket->isActive(cell->x, cell->y)) continue;
        if (ringMode ? !onOuterRing(a, b) : !mMarket->hasInactiveNeighbor(cell->x, cell->y)) continue;
        --remaining;
        mMarket->removeTile(cell->x, cell->y);
    }
    if (c >= bound) log(DEBUG_LEVEL, std::string("Loop counter problem in shrinkMarket()") + (ringMode ? "[A]" : "[B]"));
    mMarket->updateMarket("shrinkMarket");
}

void QLZState::growMarket(util::HashVector& results, int32_t count) {
    log(DEBUG_LEVEL, "Entering growMarket()");
    int32_t remaining = count;
    int32_t c = 0;
    while (remaining > 0 && c < GROWTH_COUNTER_BOUND) {
        const auto [x, y] = drawPair(results, c, Market::MARKET_WIDTH, Market::MARKET_HEIGHT);
        // Only an empty cell beside an active one qualifies, so new tiles always join the board
        // and form no islands. A tile added here counts as a neighbour for the next draw.
        if (mMarket->isActive(x, y) || !mMarket->hasActiveNeighbor(x, y)) continue;
        --remaining;
        mMarket->addTile(x, y);
    }
    mMarket->calcOwners();
    mMarket->updateMarket("shrinkMarket");
    log(DEBUG_LEVEL, "Leaving growMarket()");
}

void QLZState::shatterCorp(int32_t seat) {
    Corporation* c = getCorp(seat);
    if (!c) {
        log(DEBUG_LEVEL, "shatterCorp(): no corporation in seat " + std::to_string(seat) + "; refused");
        return;
    }
    // The routes are found through the network tree, so they must be taken off the board before
    // the corporation gives up its companies.
    if (Node* root = c->getNetwork()) eraseConnections(root);
    for (Company* company : c->shatter())
        mStartups->addWithKey(Value(idText(company->getID())), Value(shareOf(company)));
    // The mark has to come before the contracts are cleaned up: removeContractsFor() drops the
    // deals of seats that are no longer in the game, and this mark is what takes the seat out.
    if (Player* player = players().getPlayer(seat)) player->mIsZombie = true;
    removeContractsFor(seat);
    c->reset();
}

void QLZState::eraseConnections(Node* node) {
    // A damaged tree may hold a node twice; each one is walked once.
    std::vector<Node*> seen;
    // A named std::function and not a plain lambda, because it calls itself through the captured
    // reference. The route to a child is removed before the walk goes down to it, and an unused
    // spoke is passed over.
    std::function<void(Node*)> erase = [&](Node* n) {
        if (!n || std::find(seen.begin(), seen.end(), n) != seen.end()) return;
        seen.push_back(n);
        for (int32_t s = 0; s < Connection::MAX_SPOKES; ++s) {
            Node* child = n->next[static_cast<size_t>(s)];
            if (!child) continue;
            mMarket->removeConnections(n->routes[static_cast<size_t>(s)]);
            erase(child);
        }
    };
    erase(node);
}

// ---- Contracts ----------------------------------------------------------------------------------------------

void QLZState::addContract(const std::shared_ptr<DiplomacyObject>& deal) {
    try {
        if (!deal) throw platform::NullPointerException("no deal");
        if (!isContractLegal(deal.get())) return;
        const std::shared_ptr<Proposal> from = deal->getProposal(DiplomacyObject::FROM);
        const std::shared_ptr<Proposal> to = deal->getProposal(DiplomacyObject::TO);
        if (!from || !to) throw platform::NullPointerException("a deal without both terms");
        // Keeps the list in rising order of id, whatever the order in which deals arrive: with 3,
        // 7 and 9 held, deal 8 goes in front of 9. A deal whose id is already held goes behind
        // that one.
        const auto later = std::find_if(mContracts.begin(), mContracts.end(),
                                        [&](const auto& held) { return held && held->getID() > deal->getID(); });
        mContracts.insert(later, deal);
        auto h = std::make_shared<Headline>(Headline::MAKE_DEAL);
        // Each party is the source of its own term, so the headline's two corporations come from
        // the sources of the two terms.
        h->mSrcCorpIdx = from->mSrcPlayerIdx;
        h->mDestCorpIdx = to->mSrcPlayerIdx;
        sendHeadline(h);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 1, "addContract() Exception: " + platform::describe(e));
    }
}

// This is more than a query: deals that are no longer legal are dropped from mContracts on the
// way. A deal is listed once even if the player is the source of both terms. For a player who has
// left the game the list is empty, and nothing is dropped.
std::vector<std::shared_ptr<DiplomacyObject>> QLZState::getContractsFor(int32_t player) {
    std::vector<std::shared_ptr<DiplomacyObject>> found;
    if (!players().isStillInGame(player)) return found;
    std::vector<std::shared_ptr<DiplomacyObject>> kept;
    for (const auto& deal : mContracts) {
        if (!isContractLegal(deal.get())) continue;
        kept.push_back(deal);
        for (int32_t term : {DiplomacyObject::FROM, DiplomacyObject::TO}) {
            const std::shared_ptr<Proposal> p = deal->getProposal(term);
            if (p && p->mSrcPlayerIdx == player) {
                found.push_back(deal);
                break;
            }
        }
    }
    mContracts = std::move(kept);
    return found;
}

// The contracts go by the legality test and not by the seat given, so the seat must already be out
// of the game when this is called; dropOut() and shatterCorp() set the mark first. The seat number
// itself serves to withdraw the open proposals in the other corporations.
void QLZState::removeContractsFor(int32_t player) {
    log(DEBUG_LEVEL, "removeContractsFor() IN: player " + std::to_string(player));
    try {
        std::erase_if(mContracts, [](const auto& deal) { return !isContractLegal(deal.get()); });
        for (int32_t seat = MAX_PLAYERS - 1; seat >= 0; --seat)
            if (const auto& c = mCorps[static_cast<size_t>(seat)]) c->removeProposalWith(player);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 1, "removeContractsFor() " + platform::describe(e));
    }
}

// Looks for a term that src has given towards dest, with the same action and the same answer. The
// direction counts: a term from dest to src does not match. Both must still be in the game, and
// the first match in the list is returned.
std::shared_ptr<DiplomacyObject> QLZState::getDealTo(int32_t src, int32_t dest, int32_t action, bool agreesTo) const {
    const PlayerMgr& who = players();
    if (!who.isStillInGame(src) || !who.isStillInGame(dest)) return nullptr;
    for (const auto& deal : mContracts) {
        for (int32_t term : {DiplomacyObject::FROM, DiplomacyObject::TO}) {
            const std::shared_ptr<Proposal> p = deal ? deal->getProposal(term) : nullptr;
            if (p && p->mSrcPlayerIdx == src && p->mDestPlayerIdx == dest && p->mAction == action &&
                p->mAgreesTo == agreesTo)
                return deal;
        }
    }
    return nullptr;
}

bool QLZState::isContractTo(int32_t src, int32_t dest, int32_t action, bool agreesTo) const {
    return getDealTo(src, dest, action, agreesTo) != nullptr;
}

// ---- Bidding ------------------------------------------------------------------------------------------

void QLZState::setIdeasForSale() {
    // Comes before the counting, because auctions settled in it can change which startups are left
    // and what ideas they have to sell.
    preAcquisitions();
    int32_t sum = 0;
    for (Company* su : getStartups()) sum += su->getNumIdeasForSale();
    mIdeaBids.fill(0);
    mIdeasForSale = sum;
    log(DEBUG_LEVEL, "...There are " + std::to_string(sum) + " ideas for sale this turn");
}

void QLZState::setIdeaBid(int32_t player, int32_t bid) {
    if (player < 0 || player >= MAX_PLAYERS) {
        log(DEBUG_LEVEL, "setIdeaBid(): no seat " + std::to_string(player));
        return;
    }
    mIdeaBids[static_cast<size_t>(player)] = bid;
}

const std::array<int32_t, QLZState::MAX_PLAYERS>& QLZState::getIdeaBidResults() const {
    log(DEBUG_LEVEL, "getIdeaBidResults() IN");
    return mIdeaBids;
}

// Sells the ideas one at a time, each to the highest bid still open, and a seat can win at most
// once. The host sends the bids out before the sale, as the sale itself overwrites them. With two
// ideas and bids of 50, 70 and 70, both bids of 70 win, and the order between them is settled by
// departments and then cash.
void QLZState::awardIdeas() {
    log(DEBUG_LEVEL, "Award ideas IN");
    if (isHost()) {
        try {
            auto e = event::GameEvent::create(QLZRules::IDEA_BIDS);
            auto bids = std::make_shared<platform::IntArray>(MAX_PLAYERS);
            std::copy(mIdeaBids.begin(), mIdeaBids.end(), bids->data().begin());
            e->addPayload(Value(bids));
            e->setExternal();
            e->setOutput();
            e->setBroadcast();
            e->setImmediateSend();
            send(e);
        } catch (const std::exception& e) {
            log(DEBUG_LEVEL, "Exception in awardIdeas():" + platform::describe(e));
        }
    }
    int32_t bidders = static_cast<int32_t>(std::count_if(mIdeaBids.begin(), mIdeaBids.end(), [](int32_t b) { return b > 0; }));
    while (mIdeasForSale > 0 && bidders > 0) {
        int32_t best = 0;
        int32_t winner = -1;
        for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat) {
            const int32_t bid = mIdeaBids[static_cast<size_t>(seat)];
            const Corporation* c = mCorps[static_cast<size_t>(seat)].get();
            if (bid <= 0 || !c) continue;
            if (bid > best) {
                best = bid;
                winner = seat;
            } else if (bid == best && winner >= 0) {
                const Corporation& w = corp(winner);
                if (c->getNumDepts() > w.getNumDepts() ||
                    (c->getNumDepts() == w.getNumDepts() && c->getCash() > w.getCash()))
                    winner = seat;
            }
        }
        // A positive bid of a seat without a corporation can't win: it stops the sale.
        if (winner < 0) break;
        Corporation& w = corp(winner);
        w.addIdea();
        w.spendCash(best);
        mNumWins += 1;
        mWinsSum += best;
        // The price goes to the first startup in the list that has an idea for sale, and that
        // startup gives up the idea. One sale is made per round of the loop, hence the break.
        for (Company* su : getStartups()) {
            if (su->getNumIdeasForSale() <= 0) continue;
            su->addCash(best);
            su->removeIdea(true);
            break;
        }
        log(DEBUG_LEVEL, "-->Idea awarded to " + w.getName());
        // The negative sign takes the seat out of the following rounds and at the same time marks
        // it as a winner, with its price, in what getIdeaBidResults() returns.
        mIdeaBids[static_cast<size_t>(winner)] = -best;
        mIdeasForSale -= 1;
        bidders -= 1;
    }
}

void QLZState::addCompBid(const std::shared_ptr<CompBid>& bid) {
    if (!bid) throw platform::NullPointerException("addCompBid(): no auction");
    mCompsBidOn.push_back(bid);
}

// Searched from the back, so if a company has been put up twice, the later auction is found.
std::shared_ptr<CompBid> QLZState::getBidOn(int32_t companyId) const {
    for (auto it = mCompsBidOn.rbegin(); it != mCompsBidOn.rend(); ++it)
        if ((*it)->mCompId == companyId) return *it;
    return nullptr;
}

// Moves the front auction out of the list and makes it the current one, so repeated calls work
// through the auctions in order. When none is left, the current bid is cleared, which tells
// callers that the bidding is over.
void QLZState::setNextBid() {
    if (mCompsBidOn.empty()) {
        mCurrentBid.reset();
        return;
    }
    mCurrentBid = mCompsBidOn.front();
    log(DEBUG_LEVEL, mCurrentBid->toString());
    mCompsBidOn.erase(mCompsBidOn.begin());
}

// Sorts the auctions before the bidding phase. Those on a company that is gone or has no
// departments are dropped. Those that need no bidding, a mandatory one with a single bidder or one
// on a startup, are settled at once. Only the rest stay in the list for setNextBid().
void QLZState::preAcquisitions() {
    log(DEBUG_LEVEL, "preAcquisitions() IN");
    std::vector<std::shared_ptr<CompBid>> waiting;
    const bool host = isHost();
    for (const std::shared_ptr<CompBid>& bid : mCompsBidOn) {
        try {
            log(DEBUG_LEVEL, bid->toString());
            const GameObjMgr* registry = Mgr::getGameObjMgr();
            Company* company = registry ? registry->getObjectAs<Company>(bid->mCompId) : nullptr;
            if (!company) continue;
            if (company->getNumDepts() == 0) {
                log(DEBUG_LEVEL, "-->this company is dissolved");
                bid->mCompId = 0;
                continue;
            }
            if ((bid->mMandatory && bid->mNumBidders == 1) || bid->mOwner == Corporation::STARTUP) {
                log(DEBUG_LEVEL, "-->resolving this bid now");
                settleNow(*bid);
                continue;
            }
            waiting.push_back(bid);
            // Only the host adds the draws, and it stores them in the orders themselves, so the
            // values are fixed before the bidding begins.
            if (host)
                for (const std::shared_ptr<Order>& o : bid->mOrders)
                    if (o && o->mOrderNum == Order::ACQUIRE_COMPANY) addAcqRandoms(*o);
            log(DEBUG_LEVEL, "-->need bidding phase");
        } catch (const std::exception& e) {
            log(DEBUG_LEVEL, "Exception in preAcquisitions(): " + platform::describe(e));
        }
    }
    mCompsBidOn = std::move(waiting);
}

// The highest positive bid wins, and the strict comparison leaves a tie to the lower seat. Without
// a positive bid nothing happens. The winner's order is carried out, and the other acquisition
// orders are recorded as failed.
void QLZState::settleNow(CompBid& bid) {
    int32_t winner = -1;
    for (int32_t seat = 0; seat < CompBid::NUM_SEATS; ++seat) {
        const int32_t b = bid.mBids[static_cast<size_t>(seat)];
        if (b > 0 && (winner < 0 || b > bid.mBids[static_cast<size_t>(winner)])) winner = seat;
    }
    if (winner < 0) return;
    OrderResolution::installed().acquireExecute(bid.mOrders[static_cast<size_t>(winner)], true);
    // The order has been carried out, so an empty one takes its place and later walks over this
    // auction do not meet it again.
    bid.mOrders[static_cast<size_t>(winner)] = std::make_shared<Order>();
    for (int32_t seat = 0; seat < CompBid::NUM_SEATS; ++seat) {
        const std::shared_ptr<Order>& o = bid.mOrders[static_cast<size_t>(seat)];
        if (seat != winner && o && o->mOrderNum == Order::ACQUIRE_COMPANY) failedBidHistory(o);
    }
}

// Records a lost bid in the history of the executive who made it, with -1 as the mark of failure.
// If the executive or the target company is no longer registered, nothing is recorded.
void QLZState::failedBidHistory(const std::shared_ptr<Order>& order) {
    const GameObjMgr* registry = Mgr::getGameObjMgr();
    Executive* exec = registry && order ? registry->getObjectAs<Executive>(order->mExecId) : nullptr;
    Company* target = registry && order && order->mParams->containsKey(Value("enemyCompId"))
                          ? registry->getObjectAs<Company>(order->mParams->getIntWithKey(Value("enemyCompId")))
                          : nullptr;
    if (!exec || !target) {
        log(DEBUG_LEVEL, "failedBidHistory(): no executive or target company, nothing recorded");
        return;
    }
    auto h = std::make_shared<HistoryObject>();
    h->init(order);
    h->setSuccess(-1);
    h->mDestPlayer = static_cast<int16_t>(target->getOwner());
    exec->addHistory(h);
}

// Stores the random values an acquisition may need: a number from 1 to 100 under "trait", and the
// numbers 0 to 19 in random order under "tr0" to "tr19". The order is made by 40 swaps of two
// drawn places. As numbers are only swapped, each of the 20 occurs exactly once.
void QLZState::addAcqRandoms(Order& order) {
    GameMgr* game = Mgr::getGameMgr();
    if (!game) throw platform::IllegalStateException("addAcqRandoms(): no game manager");
    order.mParams->addWithKey(Value("trait"), game->getRandom(1, 100));
    constexpr int32_t N = 20;
    std::array<int32_t, N> table{};
    for (int32_t i = 0; i < N; ++i) table[static_cast<size_t>(i)] = i;
    for (int32_t i = 0; i < 2 * N; ++i) {
        const int32_t a = game->getRandom(1, N) - 1;
        const int32_t b = game->getRandom(1, N) - 1;
        std::swap(table[static_cast<size_t>(a)], table[static_cast<size_t>(b)]);
    }
    for (int32_t i = 0; i < N; ++i) order.mParams->addWithKey(Value("tr" + std::to_string(i)), table[static_cast<size_t>(i)]);
}

void QLZState::gameOver() {
    for (const auto& c : mCorps) {
        if (!c) continue;
        for (Company* company : c->getCompanies()) company->setVisibleToAll();
    }
}

// ---- Stock prices, the win check and rankings ----------------------------------------------------

namespace {

// The stock constants are the single-precision values just below 0.1, 0.05 and 0.2: a
// capped rise on 50 moves it by 9, not 10.
constexpr float STOCK_STEP = std::bit_cast<float>(0x3DCCCCCCu);
constexpr float CASH_FLOW_BONUS = std::bit_cast<float>(0x3D4CCCCCu);
constexpr float STOCK_CAP = std::bit_cast<float>(0x3E4CCCCCu);
// The capped move, in percent, that the stock headlines report.
constexpr int32_t CAPPED_PCT = 20;
// Domination: the market share percent to hold, the round after which it counts, and the
// consecutive checks that win.
constexpr int32_t DOMINANT_PCT = 75;
constexpr int32_t DOMINATION_FROM_ROUND = 20;
constexpr int32_t DOMINANT_TURNS = 4;
// The targets of TARGET_LVLS, which also cap its score.
constexpr int32_t TARGET_DEPTS = 40;
constexpr int32_t TARGET_COMPANIES = 10;
constexpr int32_t TARGET_LEVEL = 10;

// Sorts values (largest first) and seats along by exchange: a later entry moves forward
// only when strictly greater, so among equal leaders the earlier seat stays in front. The
// first pass also brings the entry at position winner to the front when it reaches it.
template <class Values, class Seats>
void exchangeSort(Values& values, Seats& seats, size_t n, int32_t winner = -1) {
    for (size_t p = 0; p + 1 < n; ++p) {
        for (size_t q = p + 1; q < n; ++q) {
            // With values 5, 9, 7 and winner 2, the first pass brings 9 to the front and then
            // swaps in the winner's 7, and the second pass puts 9 before 5. The seats come out as
            // 2, 1, 0. The default of -1 matches no position, which leaves a plain sort.
            if (values[q] > values[p] || (p == 0 && static_cast<int32_t>(q) == winner)) {
                std::swap(values[p], values[q]);
                std::swap(seats[p], seats[q]);
            }
        }
    }
}

// The leader scan over the seats that take part: a value above the best so far leads, one
// equal to it makes a tie (-1). best carries over from one scan to the next.
int32_t scanLeader(const std::array<int32_t, QLZState::MAX_PLAYERS>& values,
                   const std::array<bool, QLZState::MAX_PLAYERS>& counted, int32_t& best) {
    // With values 10, 30, 30 and best at 0, seat 1 leads until seat 2 equals it, and the answer is
    // -1 with best at 30. A later value of 40 would lead again. Starting from 0, a value of 0
    // counts as a tie and a negative one is ignored, so a winner needs more than 0.
    int32_t winner = -1;
    for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat) {
        const int32_t v = values[static_cast<size_t>(seat)];
        if (!counted[static_cast<size_t>(seat)]) continue;
        if (v > best) {
            winner = seat;
            best = v;
        } else if (v == best) {
            winner = -1;
        }
    }
    return winner;
}

PhaseMgr& phaseMgr() {
    PhaseMgr* p = Mgr::getPhaseMgr();
    if (!p) throw platform::IllegalStateException("no phase manager");
    return *p;
}

std::shared_ptr<Headline> headlineOf(int32_t kind, int32_t seat) {
    auto h = std::make_shared<Headline>(kind);
    h->mSrcCorpIdx = seat;
    return h;
}

}  // namespace

// SWEEP_UP counts one seat less. Because the seats are counted from 0, the seat left out is the
// last one. The clamp keeps the number usable as an array size when there are no players.
int32_t QLZState::countedSeats(int32_t scenario) {
    const int32_t n = players().getNumPlayers() - (scenario == SWEEP_UP ? 1 : 0);
    return std::clamp(n, 0, static_cast<int32_t>(MAX_PLAYERS));
}

bool QLZState::isZombie(int32_t seat) { return !players().isStillInGame(seat); }

// Ranks the seats by market share, cash and departments. Each first place adds about 0.1 to a
// seat's factor and each last place takes as much away; the cash flow then adds 0.05 or takes 0.1.
// A seat first in all three with a cash flow reaches 0.35 and is capped at 0.2. With one seat in
// play, first and last place cancel out.
void QLZState::stockPhase() {
    const int32_t n = std::min(players().getNumPlayers(), static_cast<int32_t>(MAX_PLAYERS));
    if (n <= 0) {
        log(DEBUG_LEVEL, "stockPhase(): no seat in play");
        return;
    }
    const auto count = static_cast<size_t>(n);
    std::array<float, MAX_PLAYERS> mult{};
    using Figure = int32_t (Corporation::*)() const;
    for (const Figure figure : {Figure(&Corporation::getMarketShare), Figure(&Corporation::getCash),
                                Figure(static_cast<int32_t (Corporation::*)() const>(&Corporation::getNumDepts))}) {
        std::array<int32_t, MAX_PLAYERS> values{};
        std::array<int32_t, MAX_PLAYERS> seats{};
        for (int32_t seat = 0; seat < n; ++seat) {
            values[static_cast<size_t>(seat)] = (corp(seat).*figure)();
            seats[static_cast<size_t>(seat)] = seat;
        }
        exchangeSort(values, seats, count);
        mult[static_cast<size_t>(seats[0])] += STOCK_STEP;
        mult[static_cast<size_t>(seats[count - 1])] -= STOCK_STEP;
    }
    for (int32_t seat = 0; seat < n; ++seat)
        mult[static_cast<size_t>(seat)] += corp(seat).getCashFlow() ? CASH_FLOW_BONUS : -STOCK_STEP;

    std::array<bool, MAX_PLAYERS> zombie{};
    for (int32_t seat = 0; seat < n; ++seat) {
        float& m = mult[static_cast<size_t>(seat)];
        const int32_t price = corp(seat).getStockPrice();
        zombie[static_cast<size_t>(seat)] = isZombie(seat);
        if (zombie[static_cast<size_t>(seat)]) continue;
        int32_t kind = -1;
        // The cap has the same digits as STOCK_STEP and is exactly twice as large. Three first
        // places without a cash flow leave three steps less one, which therefore just reaches the
        // cap; rounding does not get in the way.
        if (m >= STOCK_CAP && price < Corporation::MAX_STOCK_PRICE) {
            m = STOCK_CAP;
            kind = Headline::STOCK_UP;
        } else if (m <= -STOCK_CAP && price > Corporation::MIN_STOCK_PRICE) {
            m = -STOCK_CAP;
            kind = Headline::STOCK_DOWN;
        }
        if (kind < 0) continue;
        auto h = headlineOf(kind, seat);
        h->mStockPct = CAPPED_PCT;
        sendHeadline(h);
    }
    for (int32_t seat = 0; seat < n; ++seat) {
        if (zombie[static_cast<size_t>(seat)]) continue;
        const float m = mult[static_cast<size_t>(seat)];
        Corporation& c = corp(seat);
        const int32_t price = c.getStockPrice();
        // The product is cut to a whole number: 30 at the capped rise gives just under 6 and moves
        // the price by 5.
        int32_t change = platform::num::f2i(m * static_cast<float>(price));
        // Without this a low price would stand still: 3 at the capped rise gives 0.6, which is cut
        // to 0. Any factor other than 0 thus moves the price by at least 1.
        if (change == 0 && m > 0.0f) change = 1;
        if (change == 0 && m < 0.0f) change = -1;
        c.setStockPrice(platform::num::wrapAdd(price, change));
    }
}

// Takes a seat without companies out of the game. checkWinConditions() calls this again in later
// rounds for the same seat, so the headline depends on the player not being marked yet. The mark
// is set before the contracts are removed, since their legality is judged by it. The other
// corporations also lose their defence points against the seat.
void QLZState::dropOut(int32_t seat) {
    log(DEBUG_LEVEL, "---->out of game");
    log(DEBUG_LEVEL, "---->removing them");
    Corporation& c = corp(seat);
    Player* player = players().getPlayer(seat);
    if (player && !player->mIsZombie) {
        auto h = headlineOf(Headline::CORP_DISSOLVED, seat);
        h->mExecId = c.getCeoId();
        sendHeadline(h);
    }
    if (player) player->mIsZombie = true;
    removeContractsFor(seat);
    if (player) freeSkin(player->mUniversalName);
    c.forceStockPrice(0);
    c.setCash(0);
    c.setIncome(0);
    c.setExpenses(0);
    c.clearCompanies();
    for (int32_t other = 0; other < MAX_PLAYERS; ++other) corp(other).setDefensePts(seat, 0);
}

// First drops the seats without companies and counts the others. Outside a campaign the game ends
// when one or none is left. Otherwise it ends now in the last round, when the local player of a
// single-player game is out, or when no human is left, and the end-of-game rule picks the winner.
// In all other cases only the instant-win rule can end it.
void QLZState::checkWinConditions(bool lastRound) {
    const int32_t n = countedSeats(mScenario);
    std::array<bool, MAX_PLAYERS> active{};
    std::vector<int32_t> score(static_cast<size_t>(n), 0);
    std::vector<int32_t> order(static_cast<size_t>(n), 0);
    const int32_t me = players().getMyPlayerIndex();
    mActivePlyrCount = 0;
    log(DEBUG_LEVEL, "Win conditions");
    for (int32_t seat = 0; seat < n; ++seat) {
        log(DEBUG_LEVEL, "-->Checking player #" + std::to_string(seat));
        if (corp(seat).getNumCompanies() == 0) {
            dropOut(seat);
            continue;
        }
        ++mActivePlyrCount;
        active[static_cast<size_t>(seat)] = true;
        // Used only when the last survivor wins: the 1 ranks the active seats before those that
        // have dropped out. The other endings replace these scores.
        score[static_cast<size_t>(seat)] = 1;
    }
    log(DEBUG_LEVEL, "Active players = " + std::to_string(mActivePlyrCount));

    if (mActivePlyrCount <= 1 && !mCampaign) {
        int32_t winner = -1;
        for (int32_t seat = 0; seat < n; ++seat)
            if (active[static_cast<size_t>(seat)]) winner = seat;
        sortByScore(score, order, winner);
        generateGameOver(winner, order);
        return;
    }

    const bool meActive = me >= 0 && me < n && active[static_cast<size_t>(me)];
    const bool endsNow = lastRound || (mSinglePlayer && !meActive) || !players().anyHumansLeft();
    int32_t winner = -1;
    if (!endsNow) {
        if (!instantWin(active, n, winner, score)) return;
    } else if (mGameOverWin == MOST_CASH) {
        winner = getRichestCorp();
        score = getScores(MOST_CASH, active);
    } else {
        // Any end-of-game rule other than MOST_CASH and MKT_SHARE is decided by the number of
        // departments.
        const int32_t type = mGameOverWin == MKT_SHARE ? MKT_SHARE : LARGEST;
        winner = getLargestCorp(type);
        score = getScores(type, active);
    }
    sortByScore(score, order, winner);
    generateGameOver(winner, order);
}

// Tests the instant-win rule of the scenario. True needs both a rule that is met and a clear
// winner: if getLargestCorp() finds a tie that it cannot break, the winner is -1 and the game goes
// on to the next check.
bool QLZState::instantWin(const std::array<bool, MAX_PLAYERS>& active, int32_t n, int32_t& winner,
                          std::vector<int32_t>& scores) {
    winner = -1;
    switch (mInstantWin) {
        case TARGET_LVLS:
            if (!targetLevelsHit()) return false;
            winner = getLargestCorp(LARGEST);
            scores = getScores(TARGET_LVLS, active);
            break;
        case DOMINATION: {
            // The local player, or in a networked game every human seat on every machine, so
            // that all machines agree (no two seats can hold 75 %).
            const PlayerMgr& p = players();
            int32_t dominant = -1;
            for (int32_t seat = 0; seat < n && dominant < 0; ++seat) {
                const bool tested = mSinglePlayer ? seat == p.getMyPlayerIndex() : !p.isAI(seat);
                if (tested && active[static_cast<size_t>(seat)] && corp(seat).getMarketSharePct() >= DOMINANT_PCT)
                    dominant = seat;
            }
            // Rounds up to 20 do not count, and a check without a dominant seat starts the count
            // again. With one check per round, round 21 is the first that counts and round 24 the
            // earliest win.
            if (dominant < 0 || phaseMgr().getCurrentRound() <= DOMINATION_FROM_ROUND) {
                mTurnsDominant = 0;
                return false;
            }
            if (++mTurnsDominant < DOMINANT_TURNS) return false;
            winner = dominant;
            scores = getScores(DOMINATION, active);
            break;
        }
        case EVIL_CEO:
            if (!mEvilCEOGone) return false;
            winner = getLargestCorp(LARGEST);
            scores = getScores(EVIL_CEO, active);
            break;
        default: return false;
    }
    return winner >= 0;
}

void QLZState::generateGameOver(int32_t winner, const std::vector<int32_t>& order) {
    // Outside the try block, so the game is ended even if the event about it cannot be sent.
    phaseMgr().endGame();
    try {
        // The game-over phase is entered without its set-up, so it is done here, on every
        // machine that reaches the end.
        gameOver();
        auto seats = std::make_shared<platform::IntArray>(platform::IntArray::Storage(order.begin(), order.end()));
        std::shared_ptr<event::GameEvent> e = event::GameEvent::create(event::GameEvent::GAME_OVER);
        e->setPayload(winner);
        e->setPayload(Value(seats));
        e->addReceiver(31);
        e->setOutput();
        send(e);
    } catch (const std::exception& e) {
        log(DEBUG_LEVEL, "Exception in generateGameOver()[GAME_OVER]: " + platform::describe(e));
    }
}

// Finds the seat with the most departments or the largest market share. Ties are broken by adding
// a second figure to the tied values: two seats at 30 departments with 8 and 5 companies become 38
// and 35, and the first wins. If they are still equal, the stock price is added in the same way.
// The answer is -1 when nothing separates them.
int32_t QLZState::getLargestCorp(int32_t winType) const {
    const int32_t n = std::min(players().getNumPlayers(), static_cast<int32_t>(MAX_PLAYERS));
    std::array<int32_t, MAX_PLAYERS> values{};
    std::array<bool, MAX_PLAYERS> counted{};
    for (int32_t seat = 0; seat < n; ++seat) {
        counted[static_cast<size_t>(seat)] = true;
        if (isZombie(seat)) continue;
        if (winType == LARGEST) values[static_cast<size_t>(seat)] = corp(seat).getNumDepts();
        if (winType == MKT_SHARE) values[static_cast<size_t>(seat)] = corp(seat).getMarketSharePct();
    }
    int32_t best = 0;
    int32_t winner = scanLeader(values, counted, best);
    // Ties at the top go to more companies, then to the higher stock price.
    for (const auto tieBreak : {&Corporation::getNumCompanies, &Corporation::getStockPrice}) {
        if (winner >= 0) break;
        const int32_t tied = best;
        for (int32_t seat = 0; seat < n; ++seat) {
            int32_t& v = values[static_cast<size_t>(seat)];
            if (v == tied) v = platform::num::wrapAdd(v, (corp(seat).*tieBreak)());
        }
        winner = scanLeader(values, counted, best);
    }
    return winner;
}

// There is no second figure here: equal leaders give -1, and so does a game in which no seat has
// more than 0 in cash. Seats out of the game are left out.
int32_t QLZState::getRichestCorp() const {
    const int32_t n = std::min(players().getNumPlayers(), static_cast<int32_t>(MAX_PLAYERS));
    std::array<int32_t, MAX_PLAYERS> values{};
    std::array<bool, MAX_PLAYERS> counted{};
    for (int32_t seat = 0; seat < n; ++seat) {
        counted[static_cast<size_t>(seat)] = !isZombie(seat);
        values[static_cast<size_t>(seat)] = corp(seat).getCash();
    }
    int32_t best = 0;
    return scanLeader(values, counted, best);
}

namespace {

// The level of the executive who runs the corporation's headquarters; 0 without one.
int32_t hqLevel(const Corporation& c) {
    const Company* hq = c.getHQ();
    const Executive* exec = hq ? hq->getExecutive() : nullptr;
    return exec ? exec->getLevel() : 0;
}

}  // namespace

// One corporation must meet all three targets at once: departments, companies and the level at its
// headquarters. Targets met by different seats do not add up.
bool QLZState::targetLevelsHit() const {
    const int32_t n = std::min(players().getNumPlayers(), static_cast<int32_t>(MAX_PLAYERS));
    for (int32_t seat = 0; seat < n; ++seat) {
        const Corporation& c = corp(seat);
        if (c.getNumCompanies() > 0 && c.getNumDepts() >= TARGET_DEPTS && c.getNumCompanies() >= TARGET_COMPANIES &&
            hqLevel(c) >= TARGET_LEVEL)
            return true;
    }
    return false;
}

// Gives the scores shown with the final order; an inactive seat keeps 0. For TARGET_LVLS each
// figure is capped at its target, so 55 departments, 8 companies and a level of 12 give 40 + 8 +
// 10 = 58 of at most 60. The number of entries follows the scenario in the session if there is
// one.
std::vector<int32_t> QLZState::getScores(int32_t winType, const std::array<bool, MAX_PLAYERS>& active) const {
    SessionMgr* session = Mgr::getSessionMgr();
    const int32_t scenario = session ? session->getParameterInt("scenario") : mScenario;
    const int32_t n = countedSeats(scenario);
    std::vector<int32_t> scores(static_cast<size_t>(n), 0);
    for (int32_t seat = 0; seat < n; ++seat) {
        if (!active[static_cast<size_t>(seat)]) continue;
        const Corporation& c = corp(seat);
        int32_t& s = scores[static_cast<size_t>(seat)];
        switch (winType) {
            case LARGEST: s = c.getNumDepts(); break;
            case MOST_CASH: s = c.getCash(); break;
            case TARGET_LVLS:
                s = std::min(c.getNumDepts(), TARGET_DEPTS) + std::min(c.getNumCompanies(), TARGET_COMPANIES) +
                    std::min(hqLevel(c), TARGET_LEVEL);
                break;
            case DOMINATION:
            case EVIL_CEO:
            case MKT_SHARE: s = c.getMarketSharePct(); break;
            default: break;
        }
    }
    return scores;
}

// Afterwards order[i] is the seat in place i and scores[i] is its score, because the two lists are
// swapped together. The order list is made as long as the scores, whatever it held before.
void QLZState::sortByScore(std::vector<int32_t>& scores, std::vector<int32_t>& order, int32_t winner) {
    order.resize(scores.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    exchangeSort(scores, order, scores.size(), winner);
}

// The rank is one more than the number of strictly larger values: in 50, 70, 70, 20 both values of
// 70 rank first and 50 ranks third. The result is capped at the number of active players, so with
// three of them the 20 also ranks third.
int32_t QLZState::rankings(const std::vector<int32_t>& values, int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= values.size())
        throw platform::IndexOutOfBoundsException("rank of entry " + std::to_string(index) + " of " +
                                                  std::to_string(values.size()));
    const int32_t own = values[static_cast<size_t>(index)];
    const auto above = std::count_if(values.begin(), values.end(), [own](int32_t v) { return v > own; });
    return std::min(1 + static_cast<int32_t>(above), mActivePlyrCount);
}

// Returns three rows for one player: the previous round, the current round and the ranks in the
// current one. A round without a history item, or a column that does not reach the player's seat,
// leaves zeros.
QLZState::CorporateReport QLZState::corporateReport(int32_t player) const {
    CorporateReport report{};
    const int32_t round = phaseMgr().getCurrentRound();
    const auto itemAt = [this](int32_t index) -> const GlobalHistoryItem* {
        if (index < 0 || static_cast<size_t>(index) >= mHistoryInfo.size()) return nullptr;
        return mHistoryInfo[static_cast<size_t>(index)].get();
    };
    const GlobalHistoryItem* current = itemAt(round - 1);
    // Round 5 compares items 4 and 3. In round 1 there is no earlier item, so the current one
    // stands in for it and the report shows no change.
    const GlobalHistoryItem* previous = itemAt(round < 2 ? 0 : round - 2);
    const auto columns = [](const GlobalHistoryItem& item) {
        return std::array<const platform::IntArray*, REPORT_COLUMNS>{item.mCashFlow.get(),    item.mCashReserves.get(),
                                                                      item.mExpenses.get(),    item.mMarketShare.get(),
                                                                      item.mNumDepts.get(),    item.mStockPrices.get()};
    };
    const auto inColumn = [player](const platform::IntArray* column) {
        return column && player >= 0 && player < column->length();
    };
    for (const auto& [row, item] : {std::pair{0, previous}, std::pair{1, current}}) {
        if (!item) continue;
        const auto cols = columns(*item);
        for (size_t i = 0; i < cols.size(); ++i)
            if (inColumn(cols[i])) report[static_cast<size_t>(row)][i] = (*cols[i])[player];
    }
    if (current) {
        const auto cols = columns(*current);
        for (size_t i = 0; i < cols.size(); ++i)
            if (inColumn(cols[i])) report[2][i] = rankings(cols[i]->data(), player);
    }
    return report;
}

void QLZState::setDifficulty() {
    SessionMgr* session = Mgr::getSessionMgr();
    if (!session) throw platform::IllegalStateException("no session manager");
    // The setting runs the other way round from the difficulty: 0 becomes 2 and 2 becomes 0. Human
    // seats take their value from "difficulty" as it is.
    const int32_t computer = 2 - session->getParameterInt("ai_setting");
    const int32_t human = session->getParameterInt("difficulty");
    for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat) corp(seat).setDifficulty(players().isAI(seat) ? computer : human);
}

int32_t QLZState::getNumCompsVisibleTo(int32_t player) const {
    int32_t n = 0;
    for (const auto& c : mCorps) {
        if (!c || c->getIndex() == player) continue;
        for (const Company* company : c->getCompVector()) n += company->isVisibleTo(player) ? 1 : 0;
    }
    return n;
}

// Startups count as foreign companies for every player and are added whether or not the player can
// see them, unlike in getNumCompsVisibleTo(), which leaves startups out and asks each company.
int32_t QLZState::getNumEnemyComps(int32_t player) const {
    int32_t n = getNumActiveStartups();
    for (const auto& c : mCorps)
        if (c && c->getIndex() != player) n += c->getNumCompanies();
    return n;
}

}  // namespace vrk::ge
