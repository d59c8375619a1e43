/*
 * Turns the game world into scores for one computer seat and keeps them in concern tables that can
 * be written to and read from a stream. setConcernValues drives the work: it stores the static
 * scorers' results by position, counts last round's hostile acts into the seat's opponent records,
 * has setOppData refresh those records, and then picks the biggest threat. The order matters,
 * because setOppData builds its strengths on the attack counters and the threat compares refreshed
 * strengths. The scorers share the seat data: legalDefense reads legal strengths left by an
 * earlier refresh, and winConditions writes each record's mScore.
 */
#include "vrk/ge/ai/Recon.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "platform/Value.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/ai/AIDiplomacy.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge::ai {

namespace {
// Registration happens as a side effect of initializing this constant. The factory needs only the
// default constructor, because read fills both tables afterwards.
const bool kReconRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::RECON, Recon::CLASS_NAME,
                                                            [] { return std::make_shared<Recon>(); }, 256);

// A bounds-checked entry of a concern table or of a row of the per-opponent table.
template <class Array>
const typename Array::value_type& at(const Array& table, int32_t i) {
    // Throws instead of clamping, so a wrong concern or player index surfaces at the lookup and
    // never yields another concern's value.
    if (i < 0 || static_cast<size_t>(i) >= table.size())
        throw platform::IndexOutOfBoundsException("index " + std::to_string(i) + " of " + std::to_string(table.size()));
    return table[static_cast<size_t>(i)];
}

template <size_t N>
void writeConcerns(io::VRKDataOutputStream& out, const std::array<Concern, N>& concerns) {
    // The tables hold concerns by value while the stream takes an array of shared objects, so each
    // concern is copied into an object of its own and the table stays untouched.
    auto array = std::make_shared<platform::ObjectArray>(Concern::CLASS_NAME, static_cast<int32_t>(N));
    for (size_t i = 0; i < N; ++i) (*array)[static_cast<int32_t>(i)] = std::make_shared<Concern>(concerns[i]);
    io::SerialMgr::of(out).writeToStream(out, platform::Value(array));
}

// One typed array of exactly N concerns.
template <size_t N>
std::array<Concern, N> readConcerns(io::VRKDataInputStream& in, const std::string& field) {
    const auto array = RecordReader::readArray<platform::ObjectArray>(in, field, static_cast<int32_t>(N));
    std::array<Concern, N> concerns;
    for (size_t i = 0; i < N; ++i) {
        // The cast gives null both for an empty slot and for an object of another class, so one
        // test refuses both.
        const auto concern = std::dynamic_pointer_cast<Concern>((*array)[static_cast<int32_t>(i)]);
        if (!concern) RecordReader::fail(in, field + " holds no concern in slot " + std::to_string(i));
        concerns[i] = *concern;
    }
    return concerns;
}
}  // namespace

void Recon::init() {
    for (Concern& c : mConcerns) c.init();
    for (PlayerConcerns& row : mPlyrConcerns)
        for (Concern& c : row) c.init();
}

int32_t Recon::getAdjustedValue(int32_t concern) const { return at(mConcerns, concern).getAdjustedValue(); }

int32_t Recon::getAdjustedValue(int32_t player, int32_t concern) const {
    // The inner lookup checks the player slot and the outer one the concern, so either index out
    // of range throws.
    return at(at(mPlyrConcerns, player), concern).getAdjustedValue();
}

void Recon::read(io::VRKDataInputStream& in) {
    // Everything is read into locals and assigned only at the end, so an exception halfway leaves
    // both member tables as they were.
    const auto concerns = readConcerns<NUM_CONCERNS>(in, "Recon.mConcerns");
    std::array<PlayerConcerns, NUM_PLAYER_SLOTS> rows;
    for (size_t p = 0; p < rows.size(); ++p)
        rows[p] = readConcerns<NUM_PLYR_CONCERNS>(in, "Recon.mPlyrConcerns[" + std::to_string(p) + "]");
    mConcerns = concerns;
    mPlyrConcerns = rows;
}

void Recon::write(io::VRKDataOutputStream& out) {
    // The order must mirror read: the own concerns first, then the rows from slot 0 upwards.
    writeConcerns(out, mConcerns);
    for (const PlayerConcerns& row : mPlyrConcerns) writeConcerns(out, row);
}

// ---- The assessment ------------------------------------------------------------------------------

namespace {

const Market& market() {
    const Market* m = QLZState::get().getMarket();
    if (!m) throw platform::IllegalStateException("the game has no board");
    return *m;
}

int32_t currentRound() {
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    if (!phases) throw platform::IllegalStateException("no phase manager");
    return phases->getCurrentRound();
}

// The seat of the corporation, a player slot.
int32_t seatOf(const Corporation& corp) {
    const int32_t me = corp.getIndex();
    if (me < 0 || me >= Recon::NUM_PLAYER_SLOTS)
        throw platform::IndexOutOfBoundsException("corporation of seat " + std::to_string(me));
    return me;
}

// Returns a reference into the seat data, so what callers change through it stays in the record.
QLZAIPData::opponentData& recordOf(QLZAIPData& data, int32_t slot) {
    if (slot < 0 || slot >= QLZAIPData::NUM_OPPONENTS)
        throw platform::IndexOutOfBoundsException("opponent record " + std::to_string(slot));
    return data.mOppData[static_cast<size_t>(slot)];
}

// Added to a defence score of a corporation of two companies or fewer.
int32_t smallCorpBonus(int32_t n) { return n <= 2 ? 15 - 5 * n : 0; }

int32_t deptsOf(const Corporation& corp, int32_t type) {
    int32_t n = 0;
    for (const Company* c : corp.getCompVector())
        if (c) n += c->getNumDepts(type);
    return n;
}

// Calls visit(x, y) for every cell of the company's product diamond (the cells within its
// product radius, counted in straight steps), on the board or not.
template <class Visit>
void forEachDiamondCell(const Company& c, Visit&& visit) {
    // Radius 0 visits just the company's own cell, radius 1 visits 5 cells and radius 2 visits 13.
    // A negative radius visits none.
    const int32_t r = c.getProductRadius();
    for (int32_t dx = -r; dx <= r; ++dx)
        for (int32_t dy = -r; dy <= r; ++dy)
            if (std::abs(dx) + std::abs(dy) <= r) visit(c.getX() + dx, c.getY() + dy);
}

// Accepts null, so callers can pass entries of the company vector unchecked.
bool isProductCompany(const Company* c) { return c && c->getEffectiveQuality() > 0; }

int32_t hqExecLevel(const Corporation& corp) {
    const Company* hq = corp.getHQ();
    const Executive* e = hq ? hq->getExecutive() : nullptr;
    return e ? e->getLevel() : 0;
}

}  // namespace

int32_t Recon::strengthOf(const Corporation& corp) {
    // Integer division drops the remainders: 12 departments, 3 companies, cash 4500 and a 25
    // percent share give 12 + 3 + 4 + 12 = 31. Negative cash lowers the result.
    return corp.getNumDepts() + corp.getNumCompanies() + corp.getCash() / 1000 + corp.getMarketSharePct() / 2;
}

int32_t Recon::enoughIncome(const Corporation& corp) {
    // A loss weighs ten times as much as a gain: a net of -500 scores -5, while +500 scores 0 and
    // +5000 scores 5. Negative cash takes off 3 more.
    const int32_t net = corp.getIncome() - corp.getTotalUpkeep();
    int32_t score = net < 0 ? net / 100 : net / 1000;
    if (corp.getCash() < 0) score -= 3;
    return score;
}

// Scores the percentage of product departments that sit in companies without a RES_AND_DEV
// department, from 0 down to -10. With 3 of 4 unsupported, 75 / 10 gives -7. The divisor of at
// least 1 makes a corporation without product departments score 0.
int32_t Recon::canSustainProds(const Corporation& corp) {
    int32_t all = 0;
    int32_t unsupported = 0;
    for (const Company* c : corp.getCompVector()) {
        if (!c) continue;
        const int32_t p = c->getNumDepts(Company::PRODUCT);
        all += p;
        if (c->getNumDepts(Company::RES_AND_DEV) == 0) unsupported += p;
    }
    return -((100 * unsupported / std::max(all, 1)) / 10);
}

// Adds executives per company and executives per department, both as percentages. With 2
// executives, 4 companies and 10 departments, (50 + 20 - 50) / 5 = 4; with no executives the score
// is -10.
int32_t Recon::goodExecRatio(const Corporation& corp) {
    const int32_t n = corp.getNumCompanies();
    const int32_t d = corp.getNumDepts();
    if (n <= 0 || d <= 0) return 0;
    const int32_t e = corp.getNumExecs();
    return (100 * e / n + 100 * e / d - 50) / 5;
}

// Weighs the seat's market share against rival tiles in reach of its product companies, then
// subtracts for the quality of those rivals. With share 60, 40 rival tiles and two companies whose
// best rival qualities sum to 500, (60 - 50) / 5 - 250 / 200 = 1.
int32_t Recon::highQuality(const Corporation& corp) {
    const Market& board = market();
    const int32_t me = corp.getIndex();
    int32_t q = 0;
    int32_t rivalTiles = 0;
    int32_t maxSum = 0;
    for (const Company* c : corp.getCompVector()) {
        if (!isProductCompany(c)) continue;
        ++q;
        int32_t best = 0;
        forEachDiamondCell(*c, [&](int32_t x, int32_t y) {
            const Tile* t = board.coordsInBounds(x, y) ? board.getTile(x, y) : nullptr;
            // Own tiles and tiles with owner -1 are no competition. A rival tile within reach of
            // two companies is counted once for each of them.
            if (!t || t->getOwner() == me || t->getOwner() == -1) return;
            ++rivalTiles;
            best = std::max(best, t->getQuality());
        });
        if (best > 0) maxSum += best;
    }
    const int32_t share = corp.getMarketShare();
    // Guards both divisions below: by the number of product companies and by the tiles in
    // contention.
    if (q == 0 || share + rivalTiles == 0) return 0;
    return (100 * share / (share + rivalTiles) - 50) / 5 - (maxSum / q) / 200;
}

// The legal budget counts as a percentage of upkeep, and each suit in trial or scrutiny counts
// like 10 more percent. A budget of 200 on an upkeep of 1000 with one suit gives (40 - 30) / 4 =
// 2.
int32_t Recon::noLawyerBloat(const Corporation& corp) {
    const int32_t upkeep = corp.getTotalUpkeep();
    if (upkeep == 0) return 0;
    int32_t score = (40 - (platform::num::div(100 * corp.getLegalBudget(), upkeep) + 10 * corp.getNumSuitsInTrial() +
                           10 * corp.getNumScrutiny())) /
                    4;
    if (corp.isLawyerBloat()) score -= 5;
    return score;
}

// Hush money of 0 scores 10, 300 scores 7 and 1000 scores 0; larger totals go negative. The two
// deductions of 5 add up when both conditions hold.
int32_t Recon::noBlackmail(const Corporation& corp) {
    int32_t score = (1000 - corp.getTotalHushMoney()) / 100;
    if (corp.isBlackmail()) score -= 5;
    if (QLZState::get().isMafia()) score -= 5;
    return score;
}

// Unspent hacking points pull the score down: 0 points score 10, 500 score 0 and 1000 score -10.
// Under piracy the points are not looked at.
int32_t Recon::noBoredHackers(const Corporation& corp) {
    if (QLZState::get().isPiracy()) return -8;
    return (500 - corp.getTotalHackingPts()) / 50;
}

// Combines the number of guarded companies, their mean protection, the age of the passwords and
// the small-corporation bonus. Two companies with secure passwords, changed 4 rounds ago, give 2 +
// (500 - 100) / 100 - 2 - 1 + 5 = 8.
int32_t Recon::hackDefense(const Corporation& corp, const QLZAIPData& data) {
    const int32_t n = corp.getNumCompanies();
    if (n == 0) return 0;
    int32_t guarded = 0;
    int32_t strength = 0;
    for (const Company* c : corp.getCompVector()) {
        if (!c) continue;
        // Secure passwords count as strength 500 and take precedence, so the strength of a
        // firewall in the same company is ignored.
        if (c->isSecurePwds()) {
            ++guarded;
            strength += 500;
        } else if (c->hasFirewall()) {
            ++guarded;
            strength += c->getFirewall()->mStrength;
        }
    }
    // The strength is averaged over the whole company count, so an unguarded company pulls the
    // mean down.
    int32_t score = guarded + (strength / n - 100) / 100 - n - (currentRound() - corp.getPwdChangeRound()) / 3 +
                    smallCorpBonus(n);
    // Viruses replace the score instead of lowering it. The obligation is deducted afterwards, so
    // both together give -20.
    if (corp.hasViruses()) score = -10;
    if (data.obligatedTo(Proposal::VIRUS_SCAN)) score -= 10;
    return score;
}

// Guarded companies weigh twice as much as safe executives. With 3 companies, 2 guarded and 3 with
// safe executives, (400 + 300) / 9 = 77 and (77 - 50) / 5 = 5, with no small-corporation bonus.
int32_t Recon::crimeDefense(const Corporation& corp) {
    const int32_t n = corp.getNumCompanies();
    if (n == 0) return 0;
    int32_t guarded = 0;
    int32_t safeExecs = 0;
    for (const Company* c : corp.getCompVector()) {
        if (!c) continue;
        // A lockdown covers both the company and its executive, so the department and bodyguard
        // checks are skipped to avoid counting the company twice.
        if (c->isLockdown()) {
            ++guarded;
            ++safeExecs;
            continue;
        }
        if (c->getNumDepts(Company::SECURITY) > 0) ++guarded;
        // A company without an executive counts as safe, since there is nobody to guard.
        if (!c->getExecutive() || c->getNumBodyguards() > 0) ++safeExecs;
    }
    return ((200 * guarded + 100 * safeExecs) / (3 * n) - 50) / 5 + smallCorpBonus(n);
}

// Compares each rival's legal strength with the defence points held against that rival. A single
// rival of strength 4 against 1500 points gives 500 * 4 - 1500 = 500, which costs 5 points, or 15
// if that rival is suing. Surplus defence makes the term negative and raises the score.
int32_t Recon::legalDefense(const Corporation& corp, const QLZAIPData& data) {
    const PlayerMgr* players = Mgr::getPlayerMgr();
    if (!players) throw platform::IllegalStateException("no player manager");
    const int32_t me = corp.getIndex();
    const int32_t count = std::min(players->getNumPlayers(), static_cast<int32_t>(NUM_PLAYER_SLOTS));
    int32_t sum = 0;
    for (int32_t p = 0; p < count; ++p) {
        const Player* player = players->getPlayer(p);
        if (p == me || !player || player->mIsZombie) continue;
        // A rival's strength counts as at least 2, so even one with no known legal means calls for
        // 1000 defence points.
        const int32_t t =
            500 * std::max(data.mOppData[static_cast<size_t>(p)].mLegalStrength, 2) - corp.getDefensePts(p);
        sum += t;
        // A suing rival's term counts three times in total, which also triples a surplus.
        if (corp.isBeingSuedBy(p)) sum += 2 * t;
    }
    const int32_t rivals = QLZState::get().getActivePlayerCount() - 1;
    const int32_t score = rivals > 0 ? -sum / (100 * rivals) : 0;
    return score + smallCorpBonus(corp.getNumCompanies());
}

// The three offence scorers add up the means to attack and negate the sum, so better means give a
// lower score. Here 4 computer cores and 700 hacking points give 12 - 9 + 2 = 5, returned as -5;
// an obligation to attack lowers that by 10.
int32_t Recon::hackOffense(const Corporation& corp, const QLZAIPData& data) {
    int32_t means = 3 * deptsOf(corp, Company::COMPUTER_CORE) - 9 + (corp.getTotalHackingPts() - 500) / 100;
    if (data.obligatedTo(Proposal::HACKER_ATTACK)) means += 10;
    return -means;
}

// With 3 security departments and cash 4500, the means are 6 - 4 + 3 = 5, returned as -5.
int32_t Recon::crimeOffense(const Corporation& corp, const QLZAIPData& data) {
    int32_t means = 2 * deptsOf(corp, Company::SECURITY) - 4 + corp.getCash() / 1500;
    if (data.obligatedTo(Proposal::CRIMINAL_ATTACK)) means += 10;
    return -means;
}

int32_t Recon::legalOffense(const Corporation& corp, const QLZAIPData& data) {
    const int32_t legal = corp.getNumDepts(Company::LEGAL);
    int32_t means = 5 * legal - 10;
    if (data.obligatedTo(Proposal::LEGAL_ATTACK)) means += 10;
    // With at most one legal department, a ready suit replaces the whole sum by 10, including an
    // obligation's share. With more departments it adds 6: three departments give 5 + 6, returned
    // as -11.
    if (corp.hasReadySuit()) means = legal <= 1 ? 10 : means + 6;
    return -means;
}

// Adds the percentage of product companies whose diamond leaves the tiles to the percentage of
// cells that miss them. With 1 of 2 companies spilling and 6 of 26 cells off, (50 + 23) / 20 gives
// -3; the worst result is -10.
int32_t Recon::prodsOnActive(const Corporation& corp) {
    const Market& board = market();
    int32_t q = 0;
    int32_t spilling = 0;
    int32_t off = 0;
    int32_t on = 0;
    for (const Company* c : corp.getCompVector()) {
        if (!isProductCompany(c)) continue;
        ++q;
        const int32_t offBefore = off;
        forEachDiamondCell(*c, [&](int32_t x, int32_t y) {
            // A cell inside the bounds can still have no tile, and it then counts as off the
            // market too.
            if (board.coordsInBounds(x, y) && board.getTile(x, y)) {
                ++on;
            } else {
                ++off;
            }
        });
        if (off > offBefore) ++spilling;
    }
    if (q == 0 || off + on == 0) return 0;
    return -((100 * spilling / q) + (100 * off / (off + on))) / 20;
}

// Compares touched cells with surplus coverage, where a cell covered by three companies adds 2 to
// the overlap. With 40 touched cells and an overlap of 10, (80 - 70) / 3 = 3; no overlap scores
// 10.
int32_t Recon::noProdOverlap(const Corporation& corp) {
    const Market& board = market();
    const int32_t me = corp.getIndex();
    int32_t touched = 0;
    int32_t overlap = 0;
    for (int32_t x = 0; x < Market::MARKET_WIDTH; ++x)
        for (int32_t y = 0; y < Market::MARKET_HEIGHT; ++y) {
            if (!board.isTouchedBy(x, y, me)) continue;
            ++touched;
            int32_t k = 0;
            for (const Company* c : corp.getCompVector())
                if (c && std::abs(x - c->getX()) + std::abs(y - c->getY()) <= c->getProductRadius()) ++k;
            if (k > 1) overlap += k - 1;
        }
    return touched > 0 ? (100 * touched / (touched + overlap) - 70) / 3 : 0;
}

// The constant result still fills its place in the scoring sequence, which assigns concerns by
// position.
int32_t Recon::noGapsInMkt(const Corporation& /*corp*/) { return Concern::NEUTRAL; }

// A startup closer than 5 adds 5 minus its rounded distance, and a farther one adds 1, so one at
// distance 2 adds 3. The total scores 10 at 0, falls by 2 per point to 0 at 5, and then by 1 per
// point.
int32_t Recon::nearbyStartup(const Corporation& corp) {
    QLZState& game = QLZState::get();
    const Market& board = market();
    int32_t s = 0;
    for (const Company* startup : game.getStartups()) {
        if (!startup) continue;
        // A startup that no node of the seat's network can reach is passed over.
        const Node* nearest = board.findNearestCompany(corp.getIndex(), startup->getX(), startup->getY());
        if (!nearest || !nearest->comp) continue;
        const int32_t d = platform::num::roundf(Market::getDistance(nearest->comp, startup));
        s += d < 5 ? 5 - d : 1;
    }
    // Overwrites the sum, so a CAMPAIGN seat without an ACQUISITIONS department scores -10
    // whatever startups are near.
    if (game.getScenario() == QLZState::CAMPAIGN && corp.getNumDepts(Company::ACQUISITIONS) == 0) s = 15;
    return s <= 5 ? 10 - 2 * s : 5 - s;
}

int32_t Recon::overallFeeling(const Corporation& /*corp*/) { return Concern::NEUTRAL; }

// Seeing 3 of 5 enemy companies gives (60 - 50) / 5 = 2; seeing none gives -10. Without enemy
// companies the score is neutral at 0.
int32_t Recon::knowledgeLevel(const Corporation& corp) {
    const QLZState& game = QLZState::get();
    const int32_t visible = game.getNumCompsVisibleTo(corp.getIndex());
    const int32_t rivals = game.getNumEnemyComps(corp.getIndex());
    return rivals > 0 ? (100 * visible / rivals - 50) / 5 : 0;
}

// First rates every seat by the victory rule in force, then compares the own rating with the
// others. With own 30 and a best rival of 40 as the only one ahead, 2 - 2 + (75 - 100) / 10 = -2.
int32_t Recon::winConditions(const Corporation& corp, QLZAIPData& data) {
    const QLZState& game = QLZState::get();
    const int32_t me = seatOf(corp);
    for (int32_t i = 0; i < NUM_PLAYER_SLOTS; ++i) {
        const Corporation* c = game.getCorp(i);
        if (!c) throw platform::NullPointerException("no corporation in seat " + std::to_string(i));
        int32_t& score = recordOf(data, i).mScore;
        const bool levels = game.getInstantWin() == QLZState::TARGET_LVLS;
        // Under TARGET_LVLS a headquarters without executive counts level 0.
        if (levels) score = c->getNumDepts() + c->getNumCompanies() + (c->getNumCompanies() > 0 ? hqExecLevel(*c) : 0);
        // The order of these assignments sets the precedence: MOST_CASH overrides TARGET_LVLS,
        // which in turn overrides LARGEST. If none applies, mScore keeps its earlier value.
        if (game.getGameOverWin() == QLZState::LARGEST && !levels) score = c->getNumDepts();
        if (game.getGameOverWin() == QLZState::MOST_CASH) score = c->getCash();
    }
    const int32_t own = recordOf(data, me).mScore;
    int32_t behind = 0;
    int32_t top = 0;
    for (int32_t i = 0; i < NUM_PLAYER_SLOTS; ++i) {
        if (i == me) continue;
        const int32_t score = recordOf(data, i).mScore;
        // A tied rival counts as being ahead.
        if (score >= own) ++behind;
        top = std::max(top, score);
    }
    return top > 0 ? 2 - 2 * behind + (100 * own / top - 100) / 10 : 0;
}

// The base is 4 when no executive outranks the one at headquarters, otherwise the negative gap in
// levels. With level 3 at headquarters, a best level of 5 and a fitness of 4 over two executives,
// -2 + 2 * 2 = 2.
int32_t Recon::goodExecLocs(const Corporation& corp) {
    int32_t ceoLevel = 0;
    int32_t bestLevel = 0;
    int32_t fitness = 0;
    for (const Executive* e : corp.getExecs()) {
        if (!e) continue;
        const Company* at = e->getCompany();
        if (!at) throw platform::NullPointerException("executive " + std::to_string(e->getID()) + " sits nowhere");
        if (at->isHQ()) ceoLevel = e->getLevel();
        bestLevel = std::max(bestLevel, e->getLevel());
        fitness += getFitness(*e, *at);
    }
    const int32_t base = bestLevel > ceoLevel ? ceoLevel - bestLevel : 4;
    const int32_t execs = corp.getNumExecs();
    // The mean fitness is truncated before doubling, so a fitness of 5 over two executives adds 4,
    // not 5.
    return base + (execs > 0 ? 2 * (fitness / execs) : 0);
}

// A LAWYER in a network with 3 legal departments gains 2, and one with none there loses 1. SHADY
// and CONNECTED both look at security, so an executive with both traits counts those departments
// twice.
int32_t Recon::getFitness(const Executive& exec, const Company& company) {
    static constexpr std::array<std::array<int32_t, 2>, 5> kTraitDepts = {{
        {Executive::LAWYER, Company::LEGAL},
        {Executive::SHADY, Company::SECURITY},
        {Executive::WHIZ_KID, Company::COMPUTER_CORE},
        {Executive::CONNECTED, Company::SECURITY},
        {Executive::ZORVANE, Company::ACQUISITIONS},
    }};
    const auto depts = company.getNetworkDepts();
    int32_t fitness = 0;
    for (const auto& [trait, type] : kTraitDepts)
        if (exec.hasTrait(trait)) fitness += depts[static_cast<size_t>(type)] - 1;
    return fitness;
}

// Rebuilds the strengths from scratch on each call, so repeating it does not accumulate anything.
// Past attacks come from the counters, which the caller must have updated first: 2 legal attacks
// and one visible legal department give 10 + 5 = 15.
void Recon::setOppData(QLZAIPData& data, int32_t opp, int32_t me) {
    QLZState& game = QLZState::get();
    Corporation* c = game.getCorp(opp);
    if (!c) throw platform::NullPointerException("no corporation in seat " + std::to_string(opp));
    QLZAIPData::opponentData& r = recordOf(data, opp);
    r.mStrength = strengthOf(*c);
    r.mHaveEvidence = !c->getVisibleEvidence(me, false).empty();
    r.mLegalStrength = 5 * r.mLegalAttacks;
    r.mCrimeStrength = 2 * r.mCrimeAttacks;
    r.mHackingStrength = 2 * r.mHackAttacks;
    for (const Company* company : c->getCompVector()) {
        // Departments and hacking points count only in companies that seat me can see, whereas
        // mStrength above and the cash share below use the corporation's full figures.
        if (!company || !company->isVisibleTo(me)) continue;
        r.mLegalStrength += 5 * company->getNumDepts(Company::LEGAL);
        r.mCrimeStrength += 5 * company->getNumDepts(Company::SECURITY);
        r.mHackingStrength += 5 * company->getNumDepts(Company::COMPUTER_CORE) + company->getHackingPts() / 100;
    }
    r.mCrimeStrength += c->getCash() / 1000;
    const Market& board = market();
    int32_t conflict = 0;
    for (int32_t x = 0; x < Market::MARKET_WIDTH; ++x)
        for (int32_t y = 0; y < Market::MARKET_HEIGHT; ++y)
            if (board.isTouchedBy(x, y, opp) && board.isTouchedBy(x, y, me)) ++conflict;
    // The rating is the number of cells touched by both seats.
    r.mConflictRating = conflict;
    // Only ever clears the flag; with three or more active players its current value stands.
    if (game.getActivePlayerCount() < 3) r.mWillTakePropsFrom = false;
}

void Recon::setConcernValues(Corporation& corp, QLZAIPData& data) {
    // Checked before anything is changed, so a corporation outside the player slots throws with
    // concerns and records intact.
    const int32_t me = seatOf(corp);

    // The own concerns, in index order; a failing scorer leaves the later ones as they were.
    size_t next = 0;
    // Each call fills the next slot, so the calls below must keep the order of the concern
    // constants in the header. A call too many throws from the array's bounds check.
    const auto score = [this, &next](int32_t value) { mConcerns.at(next++).setNewValue(value); };
    score(enoughIncome(corp));
    score(canSustainProds(corp));
    score(goodExecRatio(corp));
    score(highQuality(corp));
    score(noLawyerBloat(corp));
    score(noBlackmail(corp));
    score(noBoredHackers(corp));
    score(hackDefense(corp, data));
    score(crimeDefense(corp));
    score(legalDefense(corp, data));
    score(hackOffense(corp, data));
    score(crimeOffense(corp, data));
    score(legalOffense(corp, data));
    score(prodsOnActive(corp));
    score(noProdOverlap(corp));
    score(noGapsInMkt(corp));
    score(nearbyStartup(corp));
    score(overallFeeling(corp));
    score(knowledgeLevel(corp));
    score(winConditions(corp, data));
    score(goodExecLocs(corp));

    // Last round's hostile acts of rivals, as the seat's companies recorded them. A record
    // found in two companies' histories counts twice.
    const int32_t lowered = data.mVindictive / 2;
    // The acts are added onto the existing counters and opinions, so a second call in the same
    // round would count the same records again.
    const int32_t lastRound = currentRound() - 1;
    for (const Company* c : corp.getCompVector()) {
        if (!c || !c->getHistory()) continue;
        for (const auto& h : c->getHistory()->getRound(lastRound)) {
            if (!h || !h->mVisibleToCompany) continue;
            const int32_t src = h->mSrcPlayer;
            // Skips the seat's own acts and sources that are not player slots, for which recordOf
            // would throw.
            if (src == me || src < 0 || src >= NUM_PLAYER_SLOTS) continue;
            QLZAIPData::opponentData& r = recordOf(data, src);
            const int32_t k = h->mOrderID;
            const bool offensive = Order::isOffensive(k);
            const int32_t category = Order::getCategory(k);
            if (offensive && category == OrderConstants::LEGAL) {
                r.mOpinion -= lowered;
                ++r.mLegalAttacks;
            } else if (offensive && category == OrderConstants::CRIMINAL) {
                r.mOpinion -= lowered;
                ++r.mCrimeAttacks;
            } else if (offensive && category == OrderConstants::HACKING) {
                r.mOpinion -= lowered;
                ++r.mHackAttacks;
            } else if (k == OrderConstants::ACQUIRE_COMPANY) {
                // An acquisition costs the rival opinion but raises no attack counter, so it does
                // not feed the strengths.
                r.mOpinion -= lowered;
            }
        }
    }

    // Every other slot's record, its concerns back to neutral.
    for (int32_t p = 0; p < NUM_PLAYER_SLOTS; ++p) {
        if (p == me) continue;
        // Must come after the history loop, so that last round's attacks already count in the
        // refreshed strengths.
        setOppData(data, p, me);
        for (Concern& concern : mPlyrConcerns[static_cast<size_t>(p)]) concern.setNewValue(Concern::NEUTRAL);
    }

    data.mMyStrength = strengthOf(corp);

    // The biggest threat: a timid seat fears stronger rivals, a bold one eyes weaker ones;
    // conflict over tiles and bad opinion weigh on every seat alike. Ties go to the lowest
    // slot.
    const int32_t weight = 10 - 2 * data.mBravery;
    int32_t biggest = -1;
    int32_t worst = 0;
    for (int32_t p = 0; p < NUM_PLAYER_SLOTS; ++p) {
        if (p == me) continue;
        const QLZAIPData::opponentData& r = data.mOppData[static_cast<size_t>(p)];
        const int32_t threat = weight * (r.mStrength - data.mMyStrength) + r.mConflictRating - 2 * r.mOpinion;
        // Only a threat above 0 is taken, so the index stays -1 when no rival reaches that.
        if (threat > worst) {
            worst = threat;
            biggest = p;
        }
    }
    data.mBigThreatIdx = biggest;

    // Comes last, so the flags are set once the records, the own strength and the biggest threat
    // are up to date.
    AIDiplomacy::setDiplomacyFlags(me, data);
}

}  // namespace vrk::ge::ai
