/*
 * Holds the state of one player's corporation and runs its part of a round. Its companies are
 * reached in two ways: through the flat list mCompanies, used for sums and searches, and through
 * the tree of nodes under mNetwork, over which cash flow, resets, point accrual and product
 * quality are worked out. corpOperations() runs the round in a fixed order, from cash flow to
 * bankruptcy, blackmail and lawyer bloat. Companies, nodes and deals are held as plain pointers;
 * for objects that arrive inside a record, mReceived holds the owning pointers. The table of deals
 * has a recursive lock of its own.
 */
#include "vrk/ge/Corporation.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "platform/Strings.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Evidence.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistoryRecords.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Path.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/Severance.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/net/ClientDescriptor.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge {

using platform::Value;

namespace {

const bool kCorporationRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::CORPORATION, Corporation::CLASS_NAME,
                                                                  [] { return std::make_shared<Corporation>(); }, 256);

constexpr const char* NETWORK = "NETWORK";
constexpr const char* COMPANIES = "COMPANIES";
constexpr const char* PROPOSALS = "PROPOSALS";

// The computer players' hook for new deals, shared by the six corporations.
struct ProposalHookHolder {
    // Guards the hook against being replaced by setNewProposalHook() while setProposalWith()
    // copies it.
    std::mutex mutex;
    Corporation::NewProposalHook hook;
};
ProposalHookHolder& proposalHook() {
    // Built on first use, so a hook can be set even while other static objects are still being
    // constructed.
    static ProposalHookHolder holder;
    return holder;
}

// The form of the key is part of the saved record: readBody() refuses a suit table whose keys are
// not integers.
Value suitKey(int32_t companyId) { return Value::integer(companyId); }

// The registered object of a saved link id as a T, or null (logged) when the id names no
// registered object or one of another class.
template <class T>
T* linkedObject(int32_t id, const std::string& link) {
    try {
        if (T* object = GameObjectImpl::lookUp<T>(id)) return object;
        VRK_DEBUG(Corporation::CNAME, 0, "restoreObjectLinks(): link " + link + " names id " + std::to_string(id) +
                                             ", which is not registered; the link is skipped");
    } catch (const platform::ClassCastException& e) {
        VRK_DEBUG(Corporation::CNAME, 0, "restoreObjectLinks(): link " + link + " names id " + std::to_string(id) +
                                             " of the wrong class (" + e.what() + "); the link is skipped");
    }
    return nullptr;
}

template <size_t N>
std::shared_ptr<platform::IntArray> toIntArray(const std::array<int32_t, N>& a) {
    auto array = std::make_shared<platform::IntArray>(static_cast<int32_t>(N));
    std::copy(a.begin(), a.end(), array->data().begin());
    return array;
}

template <size_t N>
std::shared_ptr<platform::BooleanArray> toBooleanArray(const std::array<bool, N>& a) {
    auto array = std::make_shared<platform::BooleanArray>(static_cast<int32_t>(N));
    for (size_t i = 0; i < N; ++i) (*array)[static_cast<int32_t>(i)] = a[i];
    return array;
}

template <class A, class T, size_t N>
void readFixedArray(io::VRKDataInputStream& in, const std::string& field, std::array<T, N>& target) {
    // The array is read before the first element is stored, so if that read throws, the target
    // keeps its old values.
    const std::shared_ptr<A> array = RecordReader::readArray<A>(in, field, static_cast<int32_t>(N));
    for (size_t i = 0; i < N; ++i) target[i] = static_cast<T>((*array)[static_cast<int32_t>(i)]);
}

// readUTF() can yield no value, a state the text fields do not have; it becomes the empty string.
std::string readText(io::VRKDataInputStream& in) { return in.readUTF().value_or(""); }

// The friendly name of a client of the session's client table.
std::string clientName(const Value& entry) { return net::ClientDescriptor::of(entry)->getName().value_or(""); }

}  // namespace

// ---- Life cycle ---------------------------------------------------------------------------------

void Corporation::setNewProposalHook(NewProposalHook hook) {
    ProposalHookHolder& holder = proposalHook();
    std::lock_guard<std::mutex> lock(holder.mutex);
    holder.hook = std::move(hook);
}

// The containers must exist from the start, because reset() and the suit and history methods use
// them without a null test.
Corporation::Corporation()
    : mPendingSuits(std::make_shared<util::HashVector>()),
      mExecutiveSummary(std::make_shared<HistorySet>()),
      mCorporateHistory(std::make_shared<HistorySet>()) {}

Corporation::~Corporation() = default;

// Puts new containers in place before calling reset(), so whoever holds the former suit table or
// histories keeps them untouched. reset() on its own clears the present ones in place, which such
// holders would see.
void Corporation::init() {
    GameObjectImpl::init();
    mCompanies.clear();
    mPendingSuits = std::make_shared<util::HashVector>();
    mLegalDefense.fill(0);
    mSuitsAgainst.fill(false);
    mStolenPasswords.fill(0);
    mNextCrimeAgainst.fill(0);
    {
        std::lock_guard<std::recursive_mutex> lock(mProposalMutex);
        mProposals.fill(nullptr);
    }
    mExecutiveSummary = std::make_shared<HistorySet>();
    mCorporateHistory = std::make_shared<HistorySet>();
    mSlots.fill(false);
    reset();
}

void Corporation::reset() {
    mName = "";
    mTicker = "ABC";
    mIndex = -1;
    mCash = 0;
    mStockPrice = 0;
    mMarketShare = 0;
    mDifficulty = 1;
    mIdeas = 0;
    mPosition = -1;
    mIsEvilSoft = false;
    {
        std::lock_guard<std::recursive_mutex> lock(mProposalMutex);
        for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
            mLegalDefense[static_cast<size_t>(i)] = 0;
            mSuitsAgainst[static_cast<size_t>(i)] = false;
            mStolenPasswords[static_cast<size_t>(i)] = 0;
            mNextCrimeAgainst[static_cast<size_t>(i)] = 0;
            mProposals[static_cast<size_t>(i)] = nullptr;
        }
    }
    mJDDefense = 0;
    mCompanies.clear();
    // Cleared only after mCompanies and mProposals are empty: both hold plain pointers to objects
    // that mReceived may be the last to own.
    mReceived.clear();
    mPendingSuits->clear();
    mNetwork = nullptr;
    // Starts at 1 while the slots for stolen passwords start at 0, so a slot that was never filled
    // does not match a new corporation's password.
    mPassword = 1;
    mBlackmail = false;
    mLawyerBloat = false;
    mBoredHackers = false;
    mHackedThisTurn = false;
    mPwdChangeRound = 0;
    mSlots.fill(false);
    mExecutiveSummary->init();
    mCorporateHistory->init();
    mCultureID = 0;
    mCultureName = "";
    mInstalledReplacements.clear();
}

Market& Corporation::market() {
    Market* m = Market::getGameMarket();
    if (!m) throw platform::IllegalStateException("the game state has no market");
    return *m;
}

// ---- Object links ---------------------------------------------------------------------------------

void Corporation::saveObjectLinks() {
    // checkLinkTable() demands these three keys and restoreObjectLinks() looks them up, so a link
    // added here needs its place in both.
    newObjectLinkTable();
    putLink(NETWORK, mNetwork);
    putLinks(COMPANIES, mCompanies);
    std::lock_guard<std::recursive_mutex> lock(mProposalMutex);
    putLinks(PROPOSALS, mProposals);
}

void Corporation::restoreObjectLinks() {
    restoreLinks(CNAME, DB, [&] {
        // There are three outcomes: NO_ID clears the root, the id of a registered node sets it,
        // and an id that cannot be resolved leaves the present root as it is.
        const int32_t networkId = getLinkID(NETWORK);
        if (networkId == NO_ID) {
            mNetwork = nullptr;
        } else if (Node* root = linkedObject<Node>(networkId, NETWORK)) {
            mNetwork = root;
        }

        // The companies keep their saved order.
        CompanyList companies;
        for (int32_t id : getLinkIDs(COMPANIES)) {
            if (Company* c = linkedObject<Company>(id, COMPANIES)) companies.push_back(c);
        }
        mCompanies = std::move(companies);

        const std::vector<int32_t> ids = getLinkIDs(PROPOSALS, NUM_PLAYERS);
        // The deals are looked up into a local table and copied under the lock in one step, so
        // another thread that takes the lock sees the old table or the new one, not a mixture.
        DealTable deals{};
        for (int32_t i = NUM_PLAYERS - 1; i >= 0; --i) {
            const int32_t id = ids[static_cast<size_t>(i)];
            if (id == NO_ID) continue;
            DiplomacyObject* deal = linkedObject<DiplomacyObject>(id, PROPOSALS);
            if (DB && deal)
                VRK_DEBUG(CNAME, DEBUG_LEVEL, "restoreObjectLinks() is this a Diplomacy object? id = " +
                                                  std::to_string(id) + " class = " + deal->className());
            deals[static_cast<size_t>(i)] = deal;
        }
        std::lock_guard<std::recursive_mutex> lock(mProposalMutex);
        mProposals = deals;
    });
}

// ---- Record ----------------------------------------------------------------------------------------

int32_t Corporation::getSerialType() const { return io::QLZSerialTypes::CORPORATION; }

void Corporation::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, DB, DEBUG_LEVEL, "Exception in write() ", [&] { writeBody(out); });
}

// The order of the writes is the record format: readBody() takes the same fields in the same
// order, so a new field must go to the same place in both. With a link table the network,
// companies and deals travel as ids; without one the companies and deals travel as whole objects,
// and the network root is not written.
void Corporation::writeBody(io::VRKDataOutputStream& out) {
    io::SerialMgr& serial = io::SerialMgr::of(out);
    const bool linked = hasObjectLinks();
    writeLinkBlock(out);
    if (!linked) {
        auto companies = std::make_shared<platform::Vector>();
        // shared_from_this() works only for a company that a shared_ptr already owns; the list
        // itself holds plain pointers and does not provide that.
        for (Company* c : mCompanies) companies->add(Value(std::static_pointer_cast<Company>(c->shared_from_this())));
        serial.writeToStream(out, Value(companies));
        auto deals = std::make_shared<platform::ObjectArray>(DiplomacyObject::CLASS_NAME, NUM_PLAYERS);
        {
            std::lock_guard<std::recursive_mutex> lock(mProposalMutex);
            for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
                // A slot without a deal stays null in the array, so the position still names the
                // player when the table is read back.
                if (DiplomacyObject* deal = mProposals[static_cast<size_t>(i)]) (*deals)[i] = deal->shared_from_this();
            }
        }
        serial.writeToStream(out, Value(deals), io::QLZSerialTypes::DIPLOMACYOBJECT_ARRAY);
    }
    out.writeUTF(mName);
    out.writeUTF(mTicker);
    out.writeInt(mIndex);
    out.writeInt(mSkin);
    out.writeInt(mColor);
    out.writeInt(mCash);
    out.writeInt(mStockPrice);
    out.writeInt(mMarketShare);
    out.writeBoolean(mCashFlow);
    out.writeInt(mDifficulty);
    out.writeInt(mIdeas);
    out.writeInt(mPosition);
    out.writeBoolean(mIsEvilSoft);
    serial.writeToStream(out, Value(mPendingSuits));
    serial.writeToStream(out, Value(toIntArray(mLegalDefense)));
    out.writeInt(mJDDefense);
    serial.writeToStream(out, Value(toBooleanArray(mSuitsAgainst)));
    out.writeInt(mPassword);
    serial.writeToStream(out, Value(toIntArray(mStolenPasswords)));
    out.writeInt(mOutlay);
    out.writeBoolean(mBlackmail);
    out.writeBoolean(mLawyerBloat);
    out.writeBoolean(mHackedThisTurn);
    serial.writeToStream(out, Value(toIntArray(mNextCrimeAgainst)));
    serial.writeToStream(out, *mExecutiveSummary);
    serial.writeToStream(out, *mCorporateHistory);
    out.writeInt(mIncome);
    out.writeInt(mExpenses);
    out.writeInt(mPwdChangeRound);
    serial.writeToStream(out, Value(toBooleanArray(mSlots)));
    out.writeInt(mCeoId);
    out.writeInt(mCultureID);
    out.writeUTF(mCultureName);
    out.writeInt(getID());
    HistoryRecords::write(out, *mExecutiveSummary);
    HistoryRecords::write(out, *mCorporateHistory);
}

void Corporation::read(io::VRKDataInputStream& in) {
    SerialGuard::read(in, CNAME, DB, DEBUG_LEVEL, "Exception in read() ", [&] { readBody(in); });
}

// Checks the shape of the table only. Whether the ids name registered objects of the right class
// shows later, when restoreObjectLinks() looks them up.
void Corporation::checkLinkTable(io::VRKDataInputStream& in) const {
    const platform::Hashtable& table = *getObjectLinkTable();
    const Value network = table.get(Value(NETWORK));
    if (!network.is(Value::Kind::Int)) RecordReader::fail(in, "the link NETWORK is not an id");
    const auto companies = table.get(Value(COMPANIES)).tryAs<platform::IntArray>();
    if (!companies) RecordReader::fail(in, "the link COMPANIES is not a list of ids");
    const auto deals = table.get(Value(PROPOSALS)).tryAs<platform::IntArray>();
    if (!deals || deals->length() != NUM_PLAYERS)
        RecordReader::fail(in, "the link PROPOSALS is not a list of " + std::to_string(NUM_PLAYERS) + " ids");
}

void Corporation::readBody(io::VRKDataInputStream& in) {
    // With a link block, the network, companies and deals are not set here; they keep their
    // present values until restoreObjectLinks() resolves the ids.
    if (readLinkBlock(in)) {
        checkLinkTable(in);
    } else {
        const auto companies = RecordReader::readObject<platform::Vector>(in, "the company list", false);
        CompanyList list;
        // Collects a shared pointer to each company and deal from the record. The list and the
        // table take only plain pointers, so without these the objects could vanish when the
        // containers read here go out of scope.
        std::vector<platform::ObjectPtr> received;
        for (const Value& v : companies->items()) {
            const auto c = v.tryAs<Company>();
            if (!c) RecordReader::fail(in, "the company list holds <" + v.typeName() + ">");
            list.push_back(c.get());
            received.push_back(c);
        }
        const auto deals = RecordReader::readObject<platform::ObjectArray>(in, "the deal table", false);
        if (deals->length() != NUM_PLAYERS)
            RecordReader::fail(in, "the deal table holds " + std::to_string(deals->length()) + " slots");
        DealTable table{};
        for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
            const platform::ObjectPtr& element = (*deals)[i];
            if (!element) continue;
            auto deal = std::dynamic_pointer_cast<DiplomacyObject>(element);
            if (!deal) RecordReader::fail(in, "deal slot " + std::to_string(i) + " holds a " + element->className());
            table[static_cast<size_t>(i)] = deal.get();
            received.push_back(deal);
        }
        mNetwork = nullptr;
        mCompanies = std::move(list);
        {
            std::lock_guard<std::recursive_mutex> lock(mProposalMutex);
            mProposals = table;
        }
        // Comes after the new list and table are in place, because this assignment lets go of the
        // previous objects, to which the old plain pointers may have led.
        mReceived = std::move(received);
    }
    mName = readText(in);
    mTicker = readText(in);
    mIndex = in.readInt();
    mSkin = in.readInt();
    mColor = in.readInt();
    mCash = in.readInt();
    mStockPrice = in.readInt();
    mMarketShare = in.readInt();
    mCashFlow = in.readBoolean();
    mDifficulty = in.readInt();
    mIdeas = in.readInt();
    mPosition = in.readInt();
    mIsEvilSoft = in.readBoolean();
    const auto suits = RecordReader::readObject<util::HashVector>(in, "mPendingSuits", false);
    for (int32_t i = 0; i < suits->size(); ++i) {
        if (!suits->getKeyAt(i).is(Value::Kind::Int) || !suits->elementAt(i).tryAs<Lawsuit>())
            RecordReader::fail(in, "mPendingSuits holds an entry that is not a company id and a lawsuit");
    }
    mPendingSuits = suits;
    readFixedArray<platform::IntArray>(in, "mLegalDefense", mLegalDefense);
    mJDDefense = in.readInt();
    readFixedArray<platform::BooleanArray>(in, "mSuitsAgainst", mSuitsAgainst);
    mPassword = in.readInt();
    readFixedArray<platform::IntArray>(in, "mStolenPasswords", mStolenPasswords);
    mOutlay = in.readInt();
    mBlackmail = in.readBoolean();
    mLawyerBloat = in.readBoolean();
    mHackedThisTurn = in.readBoolean();
    readFixedArray<platform::IntArray>(in, "mNextCrimeAgainst", mNextCrimeAgainst);
    // The sets travel again as counted records below; those are the ones kept.
    RecordReader::readObject<HistorySet>(in, "mExecutiveSummary", true);
    RecordReader::readObject<HistorySet>(in, "mCorporateHistory", true);
    mIncome = in.readInt();
    mExpenses = in.readInt();
    mPwdChangeRound = in.readInt();
    readFixedArray<platform::BooleanArray>(in, "mSlots", mSlots);
    mCeoId = in.readInt();
    mCultureID = in.readInt();
    mCultureName = readText(in);
    setID(in.readInt());
    mExecutiveSummary = std::make_shared<HistorySet>();
    mCorporateHistory = std::make_shared<HistorySet>();
    mExecutiveSummary = HistoryRecords::read(in, "the executive summary");
    mCorporateHistory = HistoryRecords::read(in, "the corporate history");
}

// ---- Accessors with a rule -------------------------------------------------------------------------

void Corporation::setTicker(const std::string& t) {
    // Counts UTF-16 units, not bytes. A ticker that is too long is dropped without a message and
    // the old one stays. Short or blank tickers pass here; checkTicker() is the method that tells
    // them apart.
    if (platform::str::utf16Length(t) <= MAX_TICKER_LENGTH) mTicker = t;
}

namespace {

// A unit that shows as nothing or as a gap: the blanks and control characters up to U+0020,
// DEL and the C1 controls, and Unicode's other spaces, separators and invisible marks.
bool isBlankUnit(char16_t c) {
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           c == 0x3000 || c == 0xFEFF;
}

}  // namespace

Corporation::TickerFault Corporation::checkTicker(std::string_view t) {
    int32_t units = 0;
    bool shown = true;
    platform::str::forEachUtf16Unit(t, [&](char16_t c) {
        ++units;
        // The '#' is refused because nextReplacement() uses it to number its keys: a ticker ABC#1
        // would give the key repABC#1, which is also the first numbered key of the ticker ABC.
        if (isBlankUnit(c) || c == u'#') shown = false;
    });
    // A blank or '#' is reported before a wrong length. Empty text contains no such unit and so
    // goes on to the length test.
    if (!shown) return TickerFault::BLANK;
    return units >= TICKER_LENGTH && units <= MAX_TICKER_LENGTH ? TickerFault::NONE : TickerFault::LENGTH;
}

std::string Corporation::tickerFromName(std::string_view name) {
    // Takes usable characters from the front of the name and raises only a to z to capitals. With
    // a length of 3, "a b#cd" gives ABC. A name with too few usable characters gives a short or
    // even empty ticker, so the result can still fail checkTicker().
    std::u16string ticker;
    const std::u16string units = platform::str::toUtf16(name);
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        if (isBlankUnit(c) || c == u'#') continue;
        // A character of two units goes whole or not at all.
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size();
        // Stops instead of skipping: a pair that no longer fits ends the ticker one unit short,
        // and no later character is pulled forward into the gap.
        if (ticker.size() + (pair ? 2 : 1) > static_cast<size_t>(TICKER_LENGTH)) break;
        ticker += (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
        if (pair) ticker += units[++i];
    }
    return platform::str::fromUtf16(ticker);
}

bool Corporation::isStillInGame() const {
    PlayerMgr* players = Mgr::getPlayerMgr();
    return players && players->isStillInGame(mIndex);
}

// A value out of range becomes 1, not the nearest bound. readBody() stores the field without this
// check; getMaxDebt() clamps it for that case.
void Corporation::setDifficulty(int32_t d) { mDifficulty = (d >= 0 && d < static_cast<int32_t>(QLZState::DEBT_LEVELS.size())) ? d : 1; }

// Makes no check of its own, so cash can fall below zero. A caller that has to respect the debt
// limit asks canAfford() first.
void Corporation::spendCash(int32_t n) {
    mCash -= n;
    mExpenses += n;
}

void Corporation::setStockPrice(int32_t p) {
    mStockPrice = p;
    if (mStockPrice > MAX_STOCK_PRICE) mStockPrice = MAX_STOCK_PRICE;
    if (mStockPrice < MIN_STOCK_PRICE) mStockPrice = MIN_STOCK_PRICE;
}

int32_t Corporation::getMarketSharePct() const {
    // Zero has to leave early, because the formula below would turn it into 1.
    if (mMarketShare == 0) return 0;
    const int32_t tiles = market().getNumActiveTiles();
    if (tiles == 0) throw platform::ArithmeticException("/ by zero: the market has no active tile");
    // Rounds upwards, so the smallest share shows as 1 percent. With 300 active tiles, a share of
    // 1 gives 0 / 300 + 1 = 1, 150 gives 14900 / 300 + 1 = 50, 151 gives 51 and 300 gives 29900 /
    // 300 + 1 = 100.
    return (mMarketShare * 100 - 100) / tiles + 1;
}

Node* Corporation::getNetwork(const Company*) const { return nullptr; }

template <class F>
int32_t Corporation::sumOverCompanies(F&& f) const {
    // Goes over the list, so a company outside the network tree counts as well; walks such as
    // totalUpkeep() miss it.
    int32_t n = 0;
    for (const Company* c : mCompanies) n += f(*c);
    return n;
}

int32_t Corporation::getNumDepts() const {
    return sumOverCompanies([](const Company& c) { return c.getNumDepts(); });
}

int32_t Corporation::getNumDepts(int32_t type) const {
    return sumOverCompanies([&](const Company& c) { return c.getNumDepts(type); });
}

int32_t Corporation::getNextCrimeMod(int32_t player) const {
    return mNextCrimeAgainst.at(static_cast<size_t>(player));
}

void Corporation::setNextCrimeMod(int32_t player, int32_t value) {
    mNextCrimeAgainst.at(static_cast<size_t>(player)) = value;
}

// ---- Companies ---------------------------------------------------------------------------------------

void Corporation::freeSlot(int32_t slot) {
    // Numbers outside the table are ignored, among them the -1 that setCompName() gives when no
    // slot was free.
    if (slot >= 0 && slot < MAX_COMPANIES) mSlots[static_cast<size_t>(slot)] = false;
}

void Corporation::setCompName(Company* c) {
    // The lowest free slot is used, so numbers of lost companies come back: with slots 0 and 2
    // taken, ticker ABC gives "ABC 1". If no slot is free, the number stays -1.
    int32_t slot = -1;
    for (int32_t i = 0; i < MAX_COMPANIES; ++i) {
        if (!mSlots[static_cast<size_t>(i)]) {
            mSlots[static_cast<size_t>(i)] = true;
            slot = i;
            break;
        }
    }
    c->setName(mTicker + " " + std::to_string(slot), slot);
}

int32_t Corporation::addCompany() {
    if (getNumCompanies() >= MAX_COMPANIES) return -1;
    const std::shared_ptr<Company> c = Company::generateCompany();
    // The list keeps a plain pointer, so the company needs another owner by the time the local
    // shared pointer ends. The company joins the list only; it is not linked into the network tree
    // here.
    mCompanies.push_back(c.get());
    setCompName(c.get());
    return c->getID();
}

Company* Corporation::getCompany(int32_t i) const {
    if (i < 0 || i >= getNumCompanies())
        throw platform::IndexOutOfBoundsException("company " + std::to_string(i) + " of " + std::to_string(getNumCompanies()));
    return mCompanies[static_cast<size_t>(i)];
}

Company* Corporation::getHQ() const {
    // Ends with the flagged headquarters or, when no company carries the flag, with the last one
    // of the list. The result is null only for an empty list.
    Company* hq = nullptr;
    for (Company* c : mCompanies) {
        hq = c;
        if (c->isHQ()) break;
    }
    return hq;
}

std::vector<Executive*> Corporation::getExecs() const {
    std::vector<Executive*> execs;
    for (const Company* c : mCompanies) {
        if (Executive* e = c->getExecutive()) execs.push_back(e);
    }
    return execs;
}

int32_t Corporation::getNumExecs() const { return static_cast<int32_t>(getExecs().size()); }

std::vector<Dept*> Corporation::getDepts(int32_t type) const {
    std::vector<Dept*> depts;
    for (const Company* c : mCompanies) {
        for (int32_t i = 0; i < c->getNumDepts(); ++i) {
            Dept* d = c->getDeptAt(i);
            if (d && d->mType == type) depts.push_back(d);
        }
    }
    return depts;
}

bool Corporation::hasViruses() const {
    return std::any_of(mCompanies.begin(), mCompanies.end(), [](const Company* c) { return c->hasVirus(); });
}

// The former owner has to call loseOwnershipOf() first: that method frees the slot by the
// company's present number, which setCompName() overwrites here.
void Corporation::gainOwnershipOf(Company* c) {
    mCompanies.push_back(c);
    c->setCorp(this);
    setCompName(c);
    // The company is the corporation's own from now on, so a pending suit against it is dropped.
    if (hasSuitAgainst(c->getID())) mPendingSuits->removeWithKey(suitKey(c->getID()));
}

// Works on the list, the owner and the slot only. The company's node in the network tree is left
// as it is.
void Corporation::loseOwnershipOf(Company* c) {
    const auto it = std::find(mCompanies.begin(), mCompanies.end(), c);
    if (it != mCompanies.end()) mCompanies.erase(it);
    c->setCorp(nullptr);
    freeSlot(c->getSlotNum());
}

void Corporation::clearCompanies() {
    mCompanies.clear();
    mPendingSuits->clear();
    mNetwork = nullptr;
    mPassword = -1;
}

Corporation::CompanyList Corporation::shatter() {
    CompanyList former;
    // Takes the front company again and again instead of iterating, because changeToStartup() may
    // change the list during the pass. Each pass ends with that company off the list, so the loop
    // comes to an end.
    while (!mCompanies.empty()) {
        Company* c = mCompanies.front();
        freeSlot(c->getSlotNum());
        c->setHQ(false);
        if (Executive* e = c->getExecutive()) {
            c->removeExecutive();
            // The executive has already left the company here. It returns to the pool of
            // executives unless mIsEvilSoft is set.
            if (!mIsEvilSoft) QLZState::get().addExecToPool(e);
        }
        QLZState::get().changeToStartup(c);
        c->resetVisibility();
        // changeToStartup may already have taken the company off the list.
        const auto it = std::find(mCompanies.begin(), mCompanies.end(), c);
        if (it != mCompanies.end()) mCompanies.erase(it);
        former.push_back(c);
    }
    // Nothing of the lost tree stays reachable from the corporation.
    mNetwork = nullptr;
    return former;
}

Company& Corporation::companyOf(const Node* n) {
    if (!n->comp) throw platform::NullPointerException("a node of the network tree has no company");
    return *n->comp;
}

std::vector<Node*> Corporation::children(const Node* n) {
    std::vector<Node*> out;
    // Returns a copy without the empty slots. That lets removeCompany() detach and move children
    // of a node while it loops over them.
    for (Node* k : n->next) {
        if (k) out.push_back(k);
    }
    return out;
}

void Corporation::checkDepth(int32_t depth) {
    // A cycle in the links would keep the walks running without end; this limit turns it into an
    // exception.
    if (depth > MAX_TREE_DEPTH)
        throw platform::IllegalStateException("the network tree is deeper than " + std::to_string(MAX_TREE_DEPTH) +
                                              " nodes (a cycle?)");
}

template <class Visit>
void Corporation::visitTree(Node* n, Visit&& visit, int32_t depth) const {
    if (!n) return;
    checkDepth(depth);
    // The parent is visited before its children, and the children are listed only afterwards, so
    // links that the visit changes are followed in their new form.
    visit(n);
    for (Node* k : children(n)) visitTree(k, visit, depth + 1);
}

int32_t Corporation::depthOf(const Node* n) {
    // Counts links, not nodes: the root has depth 0 and its direct children have depth 1.
    int32_t steps = 0;
    for (const Node* p = n->parent; p; p = p->parent) {
        checkDepth(++steps);
    }
    return steps;
}

void Corporation::relink(Node* from, Node* newParent, Node* k, Path* route) {
    // Expects k to be still a child of from. Without a route, or with the new parent already at
    // MAX_SPOKES children, k is severed from that old place together with its branch, and nothing
    // has been moved before.
    if (!route || newParent->getNumChildren() >= Connection::MAX_SPOKES) {
        if (route)
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "removeCompany(): no free slot under " + newParent->comp->getName() +
                                              " for " + k->comp->getName() + "; its branch is severed");
        Severance::severBranch(from, k);
        return;
    }
    from->removeChild(k);
    // At this point k has left its old parent, so a failure cannot use severBranch(), which takes
    // the parent; the loose node is severed from the corporation instead.
    if (!newParent->addChild(k, route)) {
        VRK_DEBUG(CNAME, 0, "removeCompany(): " + k->comp->getName() + " could not be linked again; its branch is severed");
        Severance::severNodeFromCorp(k);
    }
}

void Corporation::removeCompany(int32_t compId) {
    Company* c = lookUp<Company>(compId);
    if (!c) throw platform::NoSuchElementException("removeCompany(): no company has id " + std::to_string(compId));
    // Fetched before anything is changed, so a missing market throws while the corporation is
    // still whole.
    Market& board = market();

    const auto it = std::find(mCompanies.begin(), mCompanies.end(), c);
    if (it != mCompanies.end()) mCompanies.erase(it);
    freeSlot(c->getSlotNum());
    board.removeCompany(c->getX(), c->getY());
    QLZState::get().removeSuitsAgainst(compId);
    c->updateObservers(Value("remove"));

    Node* node = c->getNode();
    // A company outside the tree has no children to link again, so the work ends here.
    if (!node) return;
    const auto position = [](const Company* x) { return util::VRKPoint(x->getX(), x->getY()); };

    // When the root goes, its first child becomes root and headquarters, and the other children
    // are linked under it. Without children mNetwork stays null.
    if (!node->parent) {
        mNetwork = nullptr;
        Node* root = nullptr;
        Company* hq = nullptr;
        for (Node* k : children(node)) {
            if (!root) {
                root = k;
                hq = root->comp;
                Executive* oldCeo = c->getExecutive();
                // The promoted company gives up its own slot and takes slot 0: a child in slot 3
                // leaves 3 free for the next new company.
                freeSlot(hq->getSlotNum());
                hq->setHQ(true);
                mSlots[0] = true;
                mNetwork = root;
                // The old executive moves only into an empty office. If the new headquarters has
                // an executive, that one stays and the old one remains with the removed company.
                if (!hq->getExecutive() && oldCeo) {
                    // The executive moves: the removed company lets go of it first.
                    c->removeExecutive();
                    hq->addExecutive(oldCeo);
                }
                // A headquarters needs an administration department. If there is no room for one,
                // the department with the highest upkeep makes way.
                if (hq->getNumDepts(CompanyConstants::ADMIN) == 0) {
                    if (!hq->canAddDept(CompanyConstants::ADMIN)) hq->removeDept(hq->getHighestUpkeepIdx());
                    hq->addDept(CompanyConstants::ADMIN);
                }
                // Cuts the new root loose from the removed node before its siblings are placed
                // under it. The loop runs over a copy of the child list, so the removal does not
                // disturb it.
                node->removeChild(root);
            } else {
                const std::shared_ptr<Path> route =
                    board.getShortestPath(position(hq), position(k->comp), mIndex);
                relink(node, root, k, route.get());
            }
        }
        if (root) root->redrawConnections();
        return;
    }

    Node* p = node->parent;
    // Detaching the node first frees one place under its parent. If the parent had four children
    // and the node two, the first of the two can take the free place, and relink() severs the
    // second for lack of room.
    p->removeChild(node);
    for (Node* k : children(node)) {
        const std::shared_ptr<Path> route = board.getShortestPath(position(p->comp), position(k->comp), mIndex);
        relink(node, p, k, route.get());
    }
    // Redrawn once, after the last child has been linked or severed.
    p->redrawConnections();
}

Company* Corporation::lowestLeaf(int32_t& score) const {
    // A leaf without a parent (a root that stands alone while other companies are outside
    // the tree) cannot be severed.
    Company* best = nullptr;
    for (Company* c : mCompanies) {
        const Node* n = c->getNode();
        if (!n || !n->parent || n->getNumChildren() != 0) continue;
        // A low score means sold first. A leaf three links below the root with a cash flow of -200
        // scores -200 plus three times STEP_SCORE. On equal scores the company earlier in the list
        // wins. The caller's score is written only when a company is found.
        const int32_t s = c->getCashFlow() + STEP_SCORE * depthOf(n);
        if (!best || s < score) {
            best = c;
            score = s;
        }
    }
    return best;
}

void Corporation::cutDepartment() {
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-->downsize a dept IN");
    Company* hq = getHQ();
    if (!hq) return;
    int32_t chosen = 0;
    int32_t best = 0;
    for (int32_t i = 0; i < hq->getNumDepts(); ++i) {
        const Dept* d = hq->getDeptAt(i);
        if (!d) continue;
        // A product department counts as 1, but best then takes its real upkeep. With the base
        // upkeeps of 0 for product and 150 for marketing, a product department found first is
        // replaced by the marketing one, whereas one found later, with 1 against 150, is not
        // chosen.
        const int32_t test = d->mType == CompanyConstants::PRODUCT ? 1 : d->mUpkeep;
        if (test > best && d->mType != CompanyConstants::ADMIN) {
            chosen = i;
            best = d->mUpkeep;
        }
    }
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-->about to remove it");
    hq->removeDept(chosen, false);
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-->downsize a dept OUT");
}

void Corporation::handleBankruptcy() {
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "handleBankruptcy() IN");
    // One call sells at most one company or cuts at most one department, so a deep debt can take
    // several rounds to work off. With no company left, nothing happens.
    if (getNumCompanies() >= 2) {
        int32_t score = 0;
        Company* sold = lowestLeaf(score);
        // A leaf that scores at or above the limit is kept, and in that case no department is cut
        // either.
        if (sold && score >= SALE_SCORE_LIMIT) {
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "handleBankruptcy(): no company of " + mName + " scores below " +
                                              std::to_string(SALE_SCORE_LIMIT) + "; none is sold");
        } else if (sold) {
            if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-->sell off comp IN");
            // At a stock price of 12, a company with 3 departments brings 12 * 3 * 100 = 3600. The
            // price is worked out while the company is still whole, before its branch is severed.
            const int32_t price = mStockPrice * sold->getNumDepts() * 100;
            mCash += price;
            Node* n = sold->getNode();
            // The parent is not null here, because lowestLeaf() passes over nodes without one.
            Severance::severBranch(n->parent, n);
            const Company* hq = getHQ();
            const Executive* ceo = hq ? hq->getExecutive() : nullptr;
            sendHeadline(Headline::BANKRUPTCY, ceo ? ceo->getID() : NO_ID, price);
            if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-->sell off comp OUT");
        } else {
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "handleBankruptcy(): no company of " + mName +
                                              " can be sold; a department of the headquarters is cut");
            cutDepartment();
        }
    } else if (getNumCompanies() == 1) {
        cutDepartment();
    }
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "handleBankruptcy() OUT");
}

void Corporation::sendHeadline(int32_t kind, int32_t execId, int32_t intParam1) {
    auto h = std::make_shared<Headline>(kind);
    h->mSrcCorpIdx = mIndex;
    h->mExecId = execId;
    h->mIntParam1 = intParam1;
    QLZState::get().sendHeadline(h);
}

std::shared_ptr<Executive> Corporation::nextReplacement(const util::HashVector& results, std::string& key) {
    // Host and clients make the same calls in the same order, and each installs the
    // executive of each key it passes, so both walk the keys alike: the host finds a key
    // absent and records its new executive there, a client finds the host's executive.
    std::erase_if(mInstalledReplacements, [](const auto& w) { return w.expired(); });
    const std::string base = "rep" + mTicker;
    // On a null return, key holds the first free key, under which the caller records its new
    // executive. With ticker ABC and the executive of repABC already installed, the walk goes on
    // to repABC#1; if that is absent, it is the key handed back.
    for (int32_t n = 0; n <= results.size(); ++n) {
        key = n == 0 ? base : base + "#" + std::to_string(n);
        if (!results.containsKey(Value(key))) return nullptr;
        std::shared_ptr<Executive> recorded = results.getWithKey(Value(key)).as<Executive>();
        if (!recorded) throw platform::NullPointerException("no executive under " + key);
        // By id: the host keeps the executive it installed, its results a copy.
        const bool installed =
            std::any_of(mInstalledReplacements.begin(), mInstalledReplacements.end(), [&](const auto& w) {
                const auto e = w.lock();
                return e && e->getID() == recorded->getID();
            });
        if (!installed) return recorded;
    }
    // Each key passed above is in the table, so the walk ends at an absent key first.
    throw platform::IllegalStateException("replaceCEO(): no free key for " + base);
}

void Corporation::replaceCEO(util::HashVector& results, int32_t level) {
    Company* hq = getHQ();
    if (!hq) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "replaceCEO(): " + mName + " has no headquarters");
        return;
    }
    // An occupied headquarters is left alone, so calling this without need changes nothing.
    if (hq->getExecutive()) return;

    Executive* chief = nullptr;
    Company* holder = nullptr;
    for (Company* c : mCompanies) {
        Executive* e = c->getExecutive();
        // Only an executive above level 0 can be promoted, and a later one must have a strictly
        // higher level, so the first in list order wins a tie. The headquarters itself cannot be
        // the holder, since it has no executive here.
        if (e && e->getLevel() > 0 && (!chief || e->getLevel() > chief->getLevel())) {
            chief = e;
            holder = c;
        }
    }
    if (chief) {
        // The executive leaves its company before it joins the headquarters, so it does not serve
        // in two places. The company it came from is left without one.
        holder->removeExecutive();
    } else {
        std::string key;
        if (const std::shared_ptr<Executive> recorded = nextReplacement(results, key)) {
            Executive::setPhotoTaken(recorded->getType(), recorded->getPhotoIdx());
            if (GameObjMgr* registry = Mgr::getGameObjMgr()) registry->replaceObject(recorded.get());
            // Remembered so that the next call in the same phase passes this key and does not
            // install the same executive twice.
            mInstalledReplacements.push_back(recorded);
            chief = recorded.get();
        } else {
            const std::shared_ptr<Executive> made = Executive::generateExec();
            if (!made) {
                VRK_DEBUG(CNAME, 0, "replaceCEO(): no executive could be made for " + mName);
                return;
            }
            PhaseMgr* phases = Mgr::getPhaseMgr();
            made->setHireDate(phases ? phases->getCurrentRound() : 0);
            // One level below the one asked for. A single addLevel may fall short of a level
            // (the experience it gives is capped), so it is repeated until the level is
            // reached or the executive's own cap stops it.
            const int32_t target = std::min(std::max(level - 1, 1), Executive::MAX_LEVEL);
            // A request for level 5 aims at 4; requests for 2, 1 or less aim at 1; the aim does
            // not go above Executive::MAX_LEVEL. MAX_LEVEL_TRIES ends the loop when addLevel()
            // stops having an effect.
            for (int32_t tries = 0; made->getLevel() < target && tries < MAX_LEVEL_TRIES; ++tries) made->addLevel();
            if (made->getLevel() < target)
                VRK_DEBUG(CNAME, DEBUG_LEVEL, "replaceCEO(): the new executive of " + mName + " stays at level " +
                                                  std::to_string(made->getLevel()));
            // As made: the rest of the phase changes it (it is installed below).
            results.addWithKey(Value(key), Value(made->asRecorded()));
            mInstalledReplacements.push_back(made);
            chief = made.get();
        }
    }
    hq->addExecutive(chief);
    mCeoId = chief->getID();
    chief->setInactiveFor(1);
    sendHeadline(Headline::EXEC_REPLACED, mCeoId, 0);
}

void Corporation::setCultureId(int32_t id) {
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "setCultureId IN");
    // Set outside the try block, so the id stands even when the name cannot be found; mCultureName
    // then keeps its former text.
    mCultureID = id;
    try {
        // A human in a game with several players is named after the client at position mIndex of
        // the client table, so mIndex must be set before this call. A human playing alone is named
        // from the string table like the computer players.
        if (id == HUMAN && !QLZState::get().isSinglePlayer()) {
            if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "Human path: I am #" + std::to_string(mIndex));
            SessionMgr* session = Mgr::getSessionMgr();
            if (!session) throw platform::IllegalStateException("no session manager");
            const std::shared_ptr<util::HashVector>& clients = session->getClientTable();
            if (!clients) throw platform::NullPointerException("no client table");
            if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "client table size = " + std::to_string(clients->size()));
            if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "Contents: " + clients->toString());
            mCultureName = clientName(clients->elementAt(mIndex));
        } else {
            if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "AI/Single Player path (" + std::to_string(id) + ")");
            // The culture names are looked up by offset, culture 3 as CULTURE_0 + 3, so their
            // string ids have to stay consecutive and in the order of the culture ids.
            mCultureName = util::StrMgr::get(id::StringID::CULTURE_0 + id).value_or("");
        }
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "Exception in setCultureId(): " + platform::describe(e));
    }
}

// ---- History --------------------------------------------------------------------------------------------

void Corporation::addToExecSummary(const std::shared_ptr<HistoryObject>& h) { mExecutiveSummary->addHistory(h); }

void Corporation::removeFromExecSummary(const std::shared_ptr<HistoryObject>& h) { mExecutiveSummary->removeHistory(h); }

void Corporation::clearExecSummary() {
    // The summary has to be appended to the lasting history before it is cleared; the other way
    // round its records would be lost.
    mCorporateHistory->addHistory(*mExecutiveSummary);
    mExecutiveSummary->clearHistory();
}

void Corporation::addHistory(const std::shared_ptr<HistoryObject>&) {}

// ---- Table of deals ---------------------------------------------------------------------------------------

bool Corporation::isLegal(DiplomacyObject* deal) { return QLZState::isContractLegal(deal); }

DiplomacyObject* Corporation::getProposalWith(int32_t player) {
    std::lock_guard<std::recursive_mutex> lock(mProposalMutex);
    PlayerMgr* players = Mgr::getPlayerMgr();
    if (players && players->isStillInGame(player)) {
        DiplomacyObject*& slot = mProposals.at(static_cast<size_t>(player));
        // Reading also tidies up: a deal that is no longer legal is taken out of the table the
        // first time somebody asks for it.
        if (isLegal(slot)) return slot;
        slot = nullptr;
        return nullptr;
    }
    VRK_DEBUG(CNAME, 0, "getProposalWith() can't get proposal with zombie: " + std::to_string(player));
    return nullptr;
}

void Corporation::setProposalWith(int32_t player, DiplomacyObject* deal, bool ownSide) {
    std::lock_guard<std::recursive_mutex> lock(mProposalMutex);
    try {
        PlayerMgr* players = Mgr::getPlayerMgr();
        if (!players) throw platform::NullPointerException("no player manager");
        // A deal with a player who has left the game, or one that is not legal, is dropped without
        // a message, and the slot keeps what it had.
        if (!players->isStillInGame(player) || !isLegal(deal)) return;
        mProposals.at(static_cast<size_t>(player)) = deal;
        if (!ownSide && deal) {
            // The hook is copied so that its own lock is free again before the call; a hook may
            // therefore replace itself through setNewProposalHook().
            NewProposalHook hook;
            {
                ProposalHookHolder& holder = proposalHook();
                std::lock_guard<std::mutex> hookLock(holder.mutex);
                hook = holder.hook;
            }
            // mProposalMutex is still held during this call. It is recursive, so the hook may use
            // this corporation's deal methods on the same thread, but it must not wait for another
            // thread that needs the table.
            if (hook) hook(mIndex, player);
        }
    } catch (const platform::NullPointerException& e) {
        VRK_DEBUG(CNAME, 0, std::string("setProposalWith() NullPointerException: ") + e.what());
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "setProposalWith() Exception: " + platform::describe(e));
    }
}

void Corporation::removeProposalWith(int32_t player) {
    std::lock_guard<std::recursive_mutex> lock(mProposalMutex);
    try {
        // Goes over the whole table, not just the one slot, so deals with other players that have
        // become illegal are cleared on the same occasion.
        for (int32_t i = NUM_PLAYERS - 1; i >= 0; --i) {
            DiplomacyObject*& slot = mProposals[static_cast<size_t>(i)];
            if (i == player || !isLegal(slot)) {
                if (DB && slot)
                    VRK_DEBUG(CNAME, DEBUG_LEVEL, "removeProposalWith() removing zombie proposals: " + std::to_string(player));
                slot = nullptr;
            }
        }
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "removeProposalWith() Exception: " + platform::describe(e));
    }
}

Corporation::DealTable Corporation::getProposals() {
    std::lock_guard<std::recursive_mutex> lock(mProposalMutex);
    PlayerMgr* players = Mgr::getPlayerMgr();
    for (int32_t i = NUM_PLAYERS - 1; i >= 0; --i) {
        // Slots of players outside the game are emptied for good, and without a player manager
        // this applies to the whole table. Legality is not tested here, unlike in
        // getProposalWith(). The caller gets a copy of the table.
        if (!players || !players->isStillInGame(i)) mProposals[static_cast<size_t>(i)] = nullptr;
    }
    return mProposals;
}

// ---- Round operations ---------------------------------------------------------------------------------------

void Corporation::corpOperations(util::HashVector& results) {
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "corpOperations() IN for " + mName);
    // Has to be zero before cashFlow() runs, which adds the product tiles of each company in the
    // tree.
    mMarketShare = 0;
    // Numbers the draws that are really made: for index 2 the first has the key corp2:0, the
    // second corp2:1. Without a blackmail draw the bloat draw becomes corp2:0, so two runs use the
    // same keys only if they take the same branches.
    int32_t drawNum = 0;
    const auto draw = [&](int32_t sides) {
        return QLZRules::getRandom(results, "corp" + std::to_string(mIndex) + ":" + std::to_string(drawNum++), sides);
    };
    // Without a tree the round ends here: the market share stays 0, while cash, outlay and the
    // executives' order counts keep their values.
    if (!mNetwork) {
        if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "Corp operations OUT for " + mName);
        return;
    }
    flagReset(mNetwork);
    mIncome = 0;
    const int32_t cf = cashFlow(mNetwork);
    mCash += cf;
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-->past cash flow");
    // A cash flow of exactly zero counts as good.
    mCashFlow = cf >= 0;
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-->about to do companyReset");
    companyReset(mNetwork, results);
    // Done after the companies' turn reset, and before the bankruptcy and bloat checks. The bloat
    // check divides by this outlay.
    resetOutlay();
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-->about to check bankruptcy");
    // The limit itself is still allowed: with a debt limit of 4000, cash of -4000 passes and -4001
    // leads to bankruptcy.
    if (mCash + getMaxDebt() < 0) handleBankruptcy();

    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-->about to check for blackmail");
    const int32_t hush = getTotalHushMoney();
    if (!mBlackmail && hush > 1000) {
        if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-----> more than 1000 hush money");
        // The chance grows by one for each full 10 above 1000: 1005 gives 0, 1500 gives 50, and
        // 2000 or more gives at least 100.
        const int32_t chance = (hush - 1000) / 10;
        if (draw(100) <= chance) {
            if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "Turning blackmail ON");
            mBlackmail = true;
        }
    }
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-->past blackmail check");
    if (mBlackmail) {
        // Once begun, blackmail does not stop when the hush money falls below 1000 again; it takes
        // a sum of zero to end it.
        if (hush == 0) {
            if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "----> Turning blackmail OFF");
            mBlackmail = false;
        } else {
            if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-->handling blackmail");
            for (Company* c : getCompanies()) c->processBlackmail();
        }
    }

    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-->about to check for bloat");
    // Without an outlay there is no ratio of legal budget to outlay, and no draw.
    if (!mLawyerBloat && mOutlay > 0) {
        const int32_t budget = getLegalBudget();
        const float ratio = static_cast<float>(budget) / static_cast<float>(mOutlay);
        // The chance starts from the percentage above 25. A budget of 500 on an outlay of 1000
        // gives 50 - 25 = 25; one company under scrutiny and two suits in progress raise it to 25
        // + 10 + 20 = 55.
        if (ratio > 0.25f) {
            const int32_t chance =
                platform::num::f2i(100.0f * ratio) - 25 + 10 * getNumScrutiny() + 10 * getNumSuitsInTrial();
            if (draw(100) <= chance) mLawyerBloat = true;
        }
    }
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-->past bloat check");
    if (mLawyerBloat) {
        // Bloat lasts until the last legal department is gone; a better ratio of budget to outlay
        // does not end it.
        if (getNumDepts(CompanyConstants::LEGAL) == 0) {
            mLawyerBloat = false;
        } else {
            if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-->handling bloat");
            for (Company* c : getCompanies()) c->processBloat();
        }
    }

    mHackedThisTurn = false;
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-->about to reset orders");
    for (Executive* e : getExecs()) e->resetNumOrders();
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "-->done");
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "Corp operations OUT for " + mName);
}

int32_t Corporation::cashFlow(Node* n) { return n ? cashFlow(n, 0) : 0; }

int32_t Corporation::cashFlow(Node* n, int32_t depth) {
    checkDepth(depth);
    int32_t total = 0;
    // Children are settled before their parent. This is not a mere query: it runs each company's
    // round operations and adds to mMarketShare, so a second call in the same round would do both
    // again.
    for (Node* k : children(n)) total += cashFlow(k, depth + 1);
    Company& c = companyOf(n);
    total += c.corpOperations();
    mMarketShare += c.getProductTiles();
    return total;
}

void Corporation::updateProducts() {
    if (mNetwork) enhanceQuality(mNetwork, 0.0f, 0);
}

void Corporation::enhanceQuality(Node* n, float mult, int32_t boost) {
    // What a node passes to its children depends on its own company, so the walk carries
    // each child's inheritance down one level only.
    struct Walk {
        static void run(Node* node, float inherited, int32_t inheritedBoost, int32_t depth) {
            checkDepth(depth);
            Company* c = &companyOf(node);
            // Two unused R&D departments and one QA lab give 10 * 2 + 5 * 1 = 25 points.
            const int32_t b = CompanyConstants::RnD_QUAL_BOOST * c->getUnusedRnD() + 5 * c->getNumQALabs();
            float m = 0.0f;
            // Each unused marketing department doubles the multiplier: one gives 2, two give 4,
            // three give 8. With none it stays 0, so that it adds nothing to what is inherited.
            for (int32_t i = 0; i < c->getUnusedMarketing(); ++i)
                m = (m == 0.0f) ? CompanyConstants::QUALITY_MULT : m * CompanyConstants::QUALITY_MULT;
            // Added after the doubling: two unused marketing departments and a released source
            // give 4 + 10 = 14.
            if (c->isSourceReleased()) m = m + 10.0f;
            // Own and inherited multipliers are added, not multiplied: 2 of its own and 4 from the
            // parent make 6. The floor of 1 below keeps a company without either at its plain
            // quality.
            float factor = m + inherited;
            if (factor < 1.0f) factor = 1.0f;
            if (c->getEffectiveQuality() > 0) {
                // Boost and decrement come before the quality is read, so both enter the effective
                // value.
                c->boostProductQuality(b + inheritedBoost);
                c->decrementQuality();
                const int32_t p = c->getProductQuality();
                const int32_t e = platform::num::f2i(factor * static_cast<float>(p));
                // Passes on the difference, not the product: at quality 120 and factor 2 the
                // target is 240 and the adjustment 120.
                c->adjustEffectiveQuality(e - p);
            }
            // Only a company without products hands its boosts down; one with products uses them
            // itself. It hands on m and b, its own share, and not what it inherited.
            const bool passOn = c->getNumProducts() == 0;
            for (Node* k : children(node)) {
                float childMult = passOn ? m : 0.0f;
                int32_t childBoost = passOn ? b : 0;
                if (childMult < 0.0f) childMult = 0.0f;
                if (childBoost < 0) childBoost = 0;
                run(k, childMult, childBoost, depth + 1);
            }
        }
    };
    if (n) Walk::run(n, mult, boost, 0);
}

void Corporation::setMarketShare() {
    // Recounts from the list and so includes companies outside the tree, which the count made by
    // cashFlow() leaves out.
    mMarketShare = 0;
    for (const Company* c : mCompanies) mMarketShare += c->getProductTiles();
}

void Corporation::setCashFlows() {
    for (Company* c : getCompanies()) {
        // Caught for each company separately, so one failure does not keep the rest from being
        // updated.
        try {
            c->setCashFlow();
        } catch (const std::exception& e) {
            if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "setCashFlows() Exception: " + platform::describe(e));
        }
    }
}

void Corporation::resetOutlay() { mOutlay = getTotalUpkeep(); }

void Corporation::resetDepts() {
    for (Company* c : getCompanies()) c->resetDepts();
}

void Corporation::eventReset() {
    for (Company* c : getCompanies()) c->eventReset();
}

void Corporation::preOrderPhase() {
    if (mNetwork) accruePts(mNetwork);
}

void Corporation::orderModPhase() {
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "orderModPhase() IN for " + mName);
    for (Company* c : getCompanies()) {
        try {
            c->setAdCampaign(false);
        } catch (const std::exception& e) {
            if (DB) VRK_DEBUG(CNAME, 0, "orderModPhase() Exception: " + platform::describe(e));
        }
    }
}

void Corporation::accruePts(Node* n) {
    visitTree(n, [](Node* node) { companyOf(node).accruePts(); });
}

void Corporation::companyReset(Node* n, util::HashVector& results) {
    visitTree(n, [&](Node* node) { companyOf(node).turnReset(results); });
}

void Corporation::flagReset(Node* n) {
    visitTree(n, [](Node* node) { companyOf(node).flagReset(); });
}

int32_t Corporation::totalUpkeep(Node* n) const {
    int32_t total = 0;
    visitTree(n, [&](Node* node) { total += companyOf(node).getUpkeep(); });
    return total;
}

// ---- Money --------------------------------------------------------------------------------------------------

int32_t Corporation::howMuchCanISpend() const { return mCash + getMaxDebt() - mOutlay; }

bool Corporation::canAfford(int32_t cost) const {
    // A cost of zero passes even when the corporation is over its limit. With cash 500, a debt
    // limit of 2000 and an outlay of 800, a cost of 1700 is the highest that passes, the same sum
    // that howMuchCanISpend() gives.
    return cost == 0 || mCash + getMaxDebt() - cost - mOutlay >= 0;
}

int32_t Corporation::getMaxDebt() const {
    if (DB) VRK_DEBUG(CNAME, -1, "getMaxDebt() IN");
    const int32_t last = static_cast<int32_t>(QLZState::DEBT_LEVELS.size()) - 1;
    int32_t limit = QLZState::DEBT_LEVELS[static_cast<size_t>(std::clamp(mDifficulty, 0, last))];
    for (const Company* c : mCompanies) {
        const Executive* e = c->getExecutive();
        // Each banker doubles the limit again: a base of 1000 becomes 2000 with one and 4000 with
        // two.
        if (e && e->hasTrait(Executive::BANKER)) limit *= 2;
    }
    if (DB) VRK_DEBUG(CNAME, -1, "getMaxDebt() OUT");
    return limit;
}

int32_t Corporation::getScandalPct() const {
    int32_t pct = 100;
    for (const Company* c : mCompanies) {
        const Executive* e = c->getExecutive();
        // Halves once per charming executive, rounding down: 100, 50, 25, 12.
        if (e && e->hasTrait(TraitConstants::CHARMING)) pct /= 2;
    }
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "Returning " + std::to_string(pct) + " scandal pct for " + mName);
    return pct;
}

int32_t Corporation::getTotalHushMoney() const {
    return sumOverCompanies([](const Company& c) { return c.getTotalHushMoney(); });
}

int32_t Corporation::getTotalHackingPts() const {
    return sumOverCompanies([](const Company& c) { return c.getHackingPts(); });
}

int32_t Corporation::getTotalLegalPts() const {
    return sumOverCompanies([](const Company& c) { return c.getLegalPts(); });
}

int32_t Corporation::getLegalBudget() const {
    return sumOverCompanies([](const Company& c) { return c.getLegalBudget(); });
}

int32_t Corporation::getNumScrutiny() const {
    return static_cast<int32_t>(
        std::count_if(mCompanies.begin(), mCompanies.end(), [](const Company* c) { return c->isUnderScrutiny(); }));
}

void Corporation::subtractLegalPts(int32_t n) {
    // Drains the companies in list order. Taking 150 from companies with 100 and 80 points leaves
    // 0 and 30. If they hold less than n together, the rest is dropped without a report, so the
    // total has to be checked beforehand where it matters.
    int32_t remaining = n;
    for (Company* c : mCompanies) {
        if (remaining <= 0) break;
        const int32_t p = c->getLegalPts();
        if (p <= 0) continue;
        if (p >= remaining) {
            c->addLegalPts(-remaining);
            remaining = 0;
        } else {
            remaining -= p;
            c->setLegalPts(0);
        }
    }
}

bool Corporation::removeIdea() {
    if (mIdeas <= 0) return false;
    mIdeas -= 1;
    return true;
}

// ---- Lawsuits and defence --------------------------------------------------------------------------------------

void Corporation::addLawsuit(const std::shared_ptr<Lawsuit>& s) {
    if (!s) throw platform::NullPointerException("addLawsuit(): no lawsuit");
    mPendingSuits->addWithKey(suitKey(s->mTargetCompany), Value(s));
}

void Corporation::removeLawsuit(const Lawsuit& s) {
    // Copied first, because s may refer to the very lawsuit that the table owns and that the
    // removal can destroy; s is not used after that.
    const int32_t target = s.mTargetCompany;
    mPendingSuits->removeWithKey(suitKey(target));
    for (const Company* c : mCompanies) {
        for (int32_t i = 0; i < c->getNumDepts(); ++i) {
            Dept* d = c->getDeptAt(i);
            // Departments still researching this suit are released, or they would go on working
            // for a suit that is no longer in the table.
            if (d && d->mResearchingSuit && d->mTargetId == target) d->clearLegalFlags();
        }
    }
}

bool Corporation::hasSuitAgainst(int32_t companyId) const { return mPendingSuits->containsKey(suitKey(companyId)); }

std::shared_ptr<Lawsuit> Corporation::getSuitAgainst(int32_t companyId) const {
    return mPendingSuits->getWithKey(suitKey(companyId)).tryAs<Lawsuit>();
}

bool Corporation::hasReadySuit() const {
    for (const Value& v : mPendingSuits->getValueVector()) {
        const auto s = v.tryAs<Lawsuit>();
        // A suit already in progress does not count, however many points it has.
        if (s && !s->mInProgress && s->mResearchPts >= SUIT_READY_PTS) return true;
    }
    return false;
}

bool Corporation::addPtsToSuit(int32_t companyId, int32_t pts) {
    const std::shared_ptr<Lawsuit> s = getSuitAgainst(companyId);
    if (!s) return false;
    s->mResearchPts += pts;
    return true;
}

int32_t Corporation::getPtsInSuit(int32_t companyId) const {
    const std::shared_ptr<Lawsuit> s = getSuitAgainst(companyId);
    return s ? s->mResearchPts : 0;
}

std::vector<std::shared_ptr<Lawsuit>> Corporation::getSuitsInTrial() const {
    std::vector<std::shared_ptr<Lawsuit>> out;
    for (const Value& v : mPendingSuits->getValueVector()) {
        auto s = v.tryAs<Lawsuit>();
        // Wants at least one full step of incrSuitsInProgress(), so a suit just begun is left out
        // here, although getNumSuitsInTrial() counts it.
        if (s && s->mInProgress && s->mTurnsInProgress >= 1) out.push_back(std::move(s));
    }
    return out;
}

int32_t Corporation::getNumSuitsInTrial() const {
    int32_t n = 0;
    for (const Value& v : mPendingSuits->getValueVector()) {
        const auto s = v.tryAs<Lawsuit>();
        if (s && s->mInProgress) ++n;
    }
    return n;
}

void Corporation::incrSuitsInProgress() {
    for (const Value& v : mPendingSuits->getValueVector()) {
        const auto s = v.tryAs<Lawsuit>();
        if (!s || !s->mInProgress) continue;
        s->mTurnsInProgress += 1;
        Company* target = nullptr;
        // An id that now belongs to an object of another class is treated like a missing company:
        // it is logged below, and the remaining suits still advance.
        try {
            target = lookUp<Company>(s->mTargetCompany);
        } catch (const platform::ClassCastException&) {
        }
        if (target) {
            target->setBeingSued(true);
        } else {
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "incrSuitsInProgress(): the suit of " + mName + " against id " +
                                              std::to_string(s->mTargetCompany) + " names no registered company");
        }
    }
}

bool Corporation::justiceIsSuing() const {
    const Calamities* calamities = QLZState::get().getCalamities();
    if (!calamities) throw platform::NullPointerException("the game state has no calamities");
    return calamities->isSuing(mIndex);
}

bool Corporation::isBeingSuedBy(int32_t party) const {
    // The justice department has no slot in mSuitsAgainst; its suits are recorded with the
    // calamities. That is also why setBeingSuedBy() ignores it.
    if (party == QLZState::JUSTICE_DEPT) return justiceIsSuing();
    return mSuitsAgainst.at(static_cast<size_t>(party));
}

bool Corporation::isBeingSued() const {
    if (std::any_of(mSuitsAgainst.begin(), mSuitsAgainst.end(), [](bool b) { return b; })) return true;
    return justiceIsSuing();
}

void Corporation::setBeingSuedBy(int32_t party, bool b) {
    if (party == QLZState::JUSTICE_DEPT) return;
    mSuitsAgainst.at(static_cast<size_t>(party)) = b;
}

void Corporation::addPtsToDefense(int32_t party, int32_t pts) {
    // The justice department is no index into the table of players, so its points have a field of
    // their own. The other two defence methods make the same split.
    if (party == QLZState::JUSTICE_DEPT)
        mJDDefense += pts;
    else
        mLegalDefense.at(static_cast<size_t>(party)) += pts;
}

int32_t Corporation::getDefensePts(int32_t party) const {
    return party == QLZState::JUSTICE_DEPT ? mJDDefense : mLegalDefense.at(static_cast<size_t>(party));
}

void Corporation::setDefensePts(int32_t party, int32_t pts) {
    if (party == QLZState::JUSTICE_DEPT)
        mJDDefense = pts;
    else
        mLegalDefense.at(static_cast<size_t>(party)) = pts;
}

// ---- Passwords ----------------------------------------------------------------------------------------------------

void Corporation::changePassword() {
    // A number that another corporation stored earlier no longer equals the new one, so the change
    // makes stolen copies stale.
    mPassword += 1;
    PhaseMgr* phases = Mgr::getPhaseMgr();
    mPwdChangeRound = phases ? phases->getCurrentRound() : 0;
}

int32_t Corporation::getStolenPassword(int32_t player) const { return mStolenPasswords.at(static_cast<size_t>(player)); }

void Corporation::setStolenPassword(int32_t player, int32_t pwd) { mStolenPasswords.at(static_cast<size_t>(player)) = pwd; }

// ---- Evidence and other questions ------------------------------------------------------------------------------------

std::vector<std::shared_ptr<Evidence>> Corporation::getVisibleEvidence(int32_t player, bool remove) {
    auto summary = std::make_shared<Evidence>();
    // The evidence record keeps the perpetrator in a signed byte, so the index is held within its
    // range; a changed value is logged.
    const int32_t perpetrator = std::clamp(mIndex, -128, 127);
    if (perpetrator != mIndex)
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "getVisibleEvidence(): index " + std::to_string(mIndex) + " kept as " +
                                          std::to_string(perpetrator) + " in the evidence record");
    summary->mPerpetrator = static_cast<int8_t>(perpetrator);
    for (const Company* c : mCompanies) {
        for (int32_t i = 0; i < c->getNumDepts(); ++i) {
            Dept* d = c->getDeptAt(i);
            if (!d) continue;
            // Every visible record is counted once and, with remove, taken out once.
            auto& list = d->mEvidence;
            for (auto it = list.begin(); it != list.end();) {
                if (*it && (*it)->isVisibleTo(player)) {
                    summary->mHushMoney += (*it)->mHushMoney;
                    if (remove) {
                        it = list.erase(it);
                        // erase() has already returned the next record, so the increment at the
                        // end of the loop must be passed over.
                        continue;
                    }
                }
                ++it;
            }
        }
        const Executive* e = c->getExecutive();
        if (!e) continue;
        for (const std::shared_ptr<Trait>& t : e->getTraits()) {
            // Only flaws that this player can see add to the sum. With remove they are marked as
            // leaked and stay with the executive, whereas evidence records are erased.
            if (!t || !t->isFlaw() || !t->isVisibleTo(player)) continue;
            switch (t->getTraitNum()) {
                case TraitConstants::NAUGHTY: summary->mHushMoney += 100; break;
                case TraitConstants::DEBAUCHED: summary->mHushMoney += 200; break;
                case TraitConstants::FELONIOUS: summary->mHushMoney += 300; break;
                default: break;  // FRAUD weighs nothing
            }
            if (remove) t->setLeaked();
        }
    }
    std::vector<std::shared_ptr<Evidence>> out;
    // The findings are merged into a single record: 250 in a department and a NAUGHTY executive
    // give one of 350. A sum of zero gives an empty list, on which hasVisibleEvidence() relies.
    if (summary->mHushMoney > 0) out.push_back(std::move(summary));
    return out;
}

int32_t Corporation::getMyEvidencePct(int32_t player) {
    int32_t pct = 0;
    // Hush money of 350 gives 35. The result is not capped at 100, and asking does not use up the
    // evidence.
    for (const auto& e : getVisibleEvidence(player, false)) pct += e->mHushMoney / 10;
    return pct;
}

int32_t Corporation::getEvidencePct(int32_t player) {
    Corporation* other = QLZState::get().getCorp(player);
    // Turns the question round: the other corporation is asked what can be seen of its own
    // misdeeds by this one.
    return other ? other->getMyEvidencePct(mIndex) : 0;
}

bool Corporation::hasVisibleEvidence(int32_t player) { return !getVisibleEvidence(player, false).empty(); }

bool Corporation::hasProductInRange(int32_t x, int32_t y) const {
    for (const Company* c : mCompanies) {
        const float distance = Market::getDistance(x, y, c->getX(), c->getY());
        // The edge belongs to the range: a radius of 5 reaches a point at distance 5.
        if (static_cast<float>(c->getProductRadius()) >= distance) return true;
    }
    return false;
}

bool Corporation::hasEmptyAdmin() const {
    return std::any_of(mCompanies.begin(), mCompanies.end(), [](const Company* c) { return c->canPlaceExec(); });
}

int32_t Corporation::getNumOrders() const {
    int32_t n = 0;
    for (const Executive* e : getExecs()) n += e->getNumOrders();
    return n;
}

}  // namespace vrk::ge
