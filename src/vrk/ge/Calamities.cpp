/*
 * Runs the three round events of the game: the Mafia, the Justice Department's suits and piracy.
 * Each has a flag that a recorded percentage roll may set and a later round's condition clears,
 * and while it is set the event strikes a seat drawn by weight. processCalamities takes the three
 * in a fixed order with one roll counter, and each section catches its own exceptions, so a
 * failure in one does not keep the next from running. The flags, counters, legal points and open
 * suits carry over between rounds and are what write and read transfer, in the same order.
 */
#include "vrk/ge/Calamities.h"

#include <algorithm>
#include <climits>
#include <sstream>

#include "platform/ClassRegistry.h"
#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge {

using platform::Value;

namespace {
const bool kCalamitiesRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::CALAMITIES, Calamities::CLASS_NAME,
                                                                 [] { return std::make_shared<Calamities>(); }, 192);

void log(int level, const std::string& message) { VRK_DEBUG(Calamities::CNAME, level, message); }

// Raises instead of returning null. The sections call it inside their try blocks, so a missing
// manager ends up in the log with the step that needed it.
PlayerMgr& players() {
    PlayerMgr* p = Mgr::getPlayerMgr();
    if (!p) throw platform::IllegalStateException("no player manager");
    return *p;
}

// The seats whose corporations the passes walk: 0 .. the number of players - 1, never
// beyond the six corporations.
int32_t seatsInPlay() { return std::clamp(players().getNumPlayers(), 0, Calamities::NUM_SEATS); }

// The corporation of a seat; the six exist for the whole program.
Corporation& corpOf(int32_t seat) {
    Corporation* corp = QLZState::get().getCorp(seat);
    if (!corp) throw platform::NullPointerException("no corporation for seat " + std::to_string(seat));
    return *corp;
}

// Weighs all six seats, whatever the number of players, so the array lines up with seat numbers in
// chooseSeat.
template <class Weight>
std::array<int32_t, Calamities::NUM_SEATS> weightsBy(Weight&& weight) {
    std::array<int32_t, Calamities::NUM_SEATS> w{};
    for (int32_t seat = 0; seat < Calamities::NUM_SEATS; ++seat) w[static_cast<size_t>(seat)] = weight(corpOf(seat));
    return w;
}
}  // namespace

// Gives each percentage or company roll its own key in the results table: calam0, calam1 and so
// on. A number is used up only when a roll is really made, so a replay finds the right entries
// only if it takes the same branches in the same order. Adding, dropping or moving a roll shifts
// the keys of those after it.
class Calamities::Rolls {
public:
    explicit Rolls(util::HashVector& results) : mResults(results) {}
    int32_t roll(int32_t sides) { return QLZRules::getRandom(mResults, "calam" + std::to_string(mNext++), sides); }

private:
    util::HashVector& mResults;
    int32_t mNext = 0;
};

Calamities::Calamities() = default;
Calamities::~Calamities() = default;

// Clears only the Justice Department's suits and points; the three flags and the other counters
// keep their values, unlike in reset.
void Calamities::init() {
    mJDActiveSuits.clear();
    mJDLegalPts.fill(0);
}

void Calamities::reset() {
    mMafia = false;
    mJusticeDept = false;
    mPiracy = false;
    mCPsSpent = 0;
    mCCsDestroyed = 0;
    mTurnsClean = 0;
    mJDCountersuitPts = 0;
    mJDLegalPts.fill(0);
    mJDActiveSuits.clear();
}

// ---- The round's step ------------------------------------------------------------------------

void Calamities::processCalamities(int32_t activePlayers, util::HashVector& results) {
    // One counter serves all three sections. If the Mafia section rolls once and the Justice
    // section not at all, piracy's roll is calam1.
    Rolls rolls(results);
    mafiaSection(activePlayers, results, rolls);
    justiceSection(activePlayers, results, rolls);
    piracySection(activePlayers, results, rolls);
}

int32_t Calamities::chooseSeat(util::HashVector& results, const std::string& key,
                               const std::array<int32_t, NUM_SEATS>& weights) {
    // Summed in 64 bits, since six 32-bit weights can exceed the 32-bit range. Negative weights
    // count as zero here and in the search below.
    int64_t sum = 0;
    for (int32_t w : weights) sum += std::max(w, 0);
    // With no positive weight there is nobody to choose: the result is -1 and nothing is recorded
    // under the key.
    if (sum == 0) return -1;
    // The roll is recorded, so that a client replaying the phase picks the same seat (and
    // hears of it when the host's table lacks the key).
    const int32_t roll = QLZRules::getRandom(results, key, static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX)));
    // Each seat owns a stretch of the roll as long as its weight. With weights 0, 30, 0, 50, 0, 0
    // the rolls 1 to 30 give seat 1 and 31 to 80 give seat 3.
    int64_t running = 0;
    for (int32_t seat = 0; seat < NUM_SEATS && roll >= 1; ++seat) {
        const int32_t w = std::max(weights[static_cast<size_t>(seat)], 0);
        running += w;
        if (w > 0 && roll <= running) return seat;
    }
    // Reached when the recorded roll is below 1 or above the sum, as when the replaying side's
    // weights are smaller than those the roll was made with.
    throw platform::IllegalArgumentException("recorded " + key + " " + std::to_string(roll) + " is no roll of 1 to " +
                                             std::to_string(sum));
}

// The company with the largest measure, or null when none measures above zero. Only a strictly
// larger value replaces the best so far, so a tie goes to the earlier company: 4, 9, 9 gives the
// second.
template <class Measure>
Company* Calamities::bestCompany(const Corporation& corp, Measure&& measure) {
    Company* best = nullptr;
    int32_t most = 0;
    for (Company* c : corp.getCompanies()) {
        if (!c) continue;
        const int32_t m = measure(*c);
        if (m > 0 && m > most) {
            most = m;
            best = c;
        }
    }
    return best;
}

// For the start or end of an event the sections pass the event's own QLZState constant as the
// source; for an attack they pass the seat that was struck.
void Calamities::headline(int32_t kind, int32_t srcCorp, int32_t destCorp, int32_t intParam1) {
    auto h = std::make_shared<Headline>(kind);
    h->mSrcCorpIdx = srcCorp;
    h->mDestCorpIdx = destCorp;
    h->mIntParam1 = intParam1;
    QLZState::get().sendHeadline(h);
}

// Starts, ends and then plays the Mafia's round, all on one total of hush money. The marker names
// the step reached, for the log line if something throws.
void Calamities::mafiaSection(int32_t activePlayers, util::HashVector& results, Rolls& rolls) {
    std::string marker = "begin";
    try {
        const int32_t n = seatsInPlay();
        int32_t hush = 0;
        for (int32_t seat = 0; seat < n; ++seat) hush += corpOf(seat).getTotalHushMoney();
        // Taken before the start test, so that a Mafia arriving this round is not also put through
        // the end test.
        const bool wasActive = mMafia;

        marker = "start of Mafia?";
        if (!mMafia && hush > MAFIA_HUSH_PER_PLAYER * activePlayers) {
            // Every connected executive of the seats in play adds to the percentage. A total of
            // 100 or more makes the start certain.
            int32_t chance = MAFIA_BASE_CHANCE;
            for (int32_t seat = 0; seat < n; ++seat)
                for (Executive* e : corpOf(seat).getExecs())
                    if (e && e->hasTrait(TraitConstants::CONNECTED)) chance += MAFIA_CHANCE_PER_CONNECTED;
            if (rolls.roll(100) <= chance) {
                mMafia = true;
                mTurnsClean = 0;
                headline(Headline::MAFIA_IN, QLZState::MAFIA, 0, 0);
            }
        }

        marker = "end of Mafia?";
        if (wasActive) {
            if (hush == 0) {
                // The clean rounds must follow one another: any hush money in a round while the
                // Mafia is active sets the count back to zero.
                if (++mTurnsClean >= MAFIA_CLEAN_ROUNDS) {
                    mMafia = false;
                    headline(Headline::MAFIA_OUT, QLZState::MAFIA, 0, 0);
                }
            } else {
                mTurnsClean = 0;
            }
        }

        // A Mafia that has just arrived strikes in the same round, and one that has just left does
        // not.
        if (!mMafia) return;
        marker = "proc mafia stuff";
        const int32_t target =
            chooseSeat(results, "mafTarget", weightsBy([](const Corporation& c) { return c.getTotalHushMoney(); }));

        marker = "select target comp";
        if (target != -1) {
            Corporation& corp = corpOf(target);
            // When no company of the target has a positive cash flow, nothing is taken and no
            // attack is reported.
            if (Company* richest = bestCompany(corp, [](const Company& c) { return c.getCashFlow(); })) {
                marker = "Mafia attacks";
                // Integer division drops the odd unit, so a cash flow of 7 costs 3. The richest
                // company sets the amount, but the corporation pays it.
                const int32_t amount = richest->getCashFlow() / 2;
                corp.spendCash(amount);
                headline(Headline::MAFIA_ATTACKS, corp.getIndex(), 0, amount);
            }
        }

        marker = "proc blackmail";
        // Blackmail goes on in every round the Mafia is active, even when the attack above found
        // no target.
        for (int32_t seat = 0; seat < n; ++seat)
            for (Company* c : corpOf(seat).getCompanies())
                if (c) c->processBlackmail();
    } catch (const std::exception& e) {
        // Only this section ends here. Changes made before the exception stay, and the Justice
        // section still follows.
        log(0, "processCalamities() Mafia section <" + marker + "> Exception: " + platform::describe(e));
        log(0, util::Debug::getStackTrace(e));
    }
}

// Starts or ends the Justice Department, then lets legal points grow against the seats in play
// until one passes the limit, when a suit is filed against a seat drawn by points.
void Calamities::justiceSection(int32_t activePlayers, util::HashVector& results, Rolls& rolls) {
    std::string marker = "start of Justice?";
    try {
        const int32_t n = seatsInPlay();
        const bool wasActive = mJusticeDept;
        if (!mJusticeDept) {
            int32_t suits = 0;
            int32_t bloated = 0;
            for (int32_t seat = 0; seat < n; ++seat) {
                suits += corpOf(seat).getNumSuitsInTrial();
                if (corpOf(seat).isLawyerBloat()) ++bloated;
            }
            // Half the players is rounded down: with 5 active players, 2 bloated corporations are
            // enough. With 1 player the half is 0, and the second test keeps the roll from
            // happening when nobody is bloated.
            if (suits >= activePlayers || (bloated >= activePlayers / 2 && bloated > 0)) {
                if (rolls.roll(100) <= JUSTICE_CHANCE) {
                    mJusticeDept = true;
                    headline(Headline::JUSTICE_IN, QLZState::JUSTICE_DEPT, 0, 0);
                }
            }
        }

        marker = "end of Justice?";
        if (wasActive) {
            log(DEBUG_LEVEL, "Checking for end of JD, have " + std::to_string(mJDCountersuitPts) + " counter pts");
            // Ending the department drops its open suits as well as the points, so a later return
            // starts with no suit running.
            if (mJDCountersuitPts >= JUSTICE_END_PTS) {
                log(DEBUG_LEVEL, "Ending JD");
                mJusticeDept = false;
                for (int32_t seat = 0; seat < n; ++seat) mJDLegalPts[static_cast<size_t>(seat)] = 0;
                mJDActiveSuits.clear();
                headline(Headline::JUSTICE_OUT, QLZState::JUSTICE_DEPT, 0, 0);
            }
            // Only the counter-suit points of one round count.
            mJDCountersuitPts = 0;
        }

        if (!mJusticeDept) return;
        marker = "proc Justice stuff";
        PlayerMgr& who = players();
        bool launch = false;
        // Stops at the first seat that passes the limit, so the seats after it gain no points this
        // round.
        for (int32_t seat = 0; seat < n && !launch; ++seat) {
            int32_t& pts = mJDLegalPts[static_cast<size_t>(seat)];
            // A seat out of the game loses its points and the suits against it, so it adds no
            // weight to the draw below.
            if (!who.isStillInGame(seat)) {
                pts = 0;
                removeSuitsAgainst(seat);
            } else if (!isSuing(seat)) {
                pts += JUSTICE_PTS_PER_PCT * corpOf(seat).getMarketSharePct();
                launch = pts > JUSTICE_SUIT_PTS;
            }
        }
        if (!launch) return;

        // The points of all seats are the weights, so the seat that passed the limit is likely but
        // not bound to be sued: with 300 points against 100, the other seat is drawn on 100 of 400
        // rolls.
        marker = "Justice launch";
        // The seat is kept as chosen, before the test below, so that a replay makes the same
        // test and clears the same points.
        int32_t target = chooseSeat(results, "jdTarget", mJDLegalPts);
        // The loop above may have stopped before reaching a seat that has left the game, and that
        // seat can still be drawn with its old points. They are cleared and no suit is filed this
        // round.
        if (target != -1 && !who.isStillInGame(target)) {
            mJDLegalPts[static_cast<size_t>(target)] = 0;
            target = -1;
        }
        if (target == -1) return;
        Corporation& corp = corpOf(target);
        const int32_t companies = corp.getNumCompanies();
        // Tested before the roll, which needs at least one side. The seat keeps its points on this
        // path.
        if (companies <= 0) {
            log(DEBUG_LEVEL, "Justice launch: seat " + std::to_string(target) + " has no company to sue; no suit filed");
            return;
        }
        // Rolls run from 1 to the number of companies, while companies are indexed from 0.
        Company* sued = corp.getCompany(rolls.roll(companies) - 1);
        if (!sued) throw platform::NullPointerException("no company to sue");
        auto suit = std::make_shared<Lawsuit>();
        suit->mTargetCompany = sued->getID();
        // The suit's strength is the points gathered so far, so they must be copied before the
        // seat's count is set to zero below.
        suit->mResearchPts = mJDLegalPts[static_cast<size_t>(target)];
        suit->mInProgress = true;
        suit->mTurnsInProgress = 0;
        mJDLegalPts[static_cast<size_t>(target)] = 0;
        mJDActiveSuits.push_back(suit);
        headline(Headline::JUSTICE_ATTACKS, sued->getOwner(), sued->getOwner(), suit->mResearchPts);
    } catch (const std::exception& e) {
        log(0, "processCalamities() Justice Dept section <" + marker + " Exception: " + platform::describe(e));
        log(0, util::Debug::getStackTrace(e));
    }
}

// Starts piracy after heavy spending, ends it when no seat in play has a computer core, and while
// it lasts removes one product department a round.
void Calamities::piracySection(int32_t activePlayers, util::HashVector& results, Rolls& rolls) {
    std::string marker = "start of Piracy?";
    try {
        const int32_t n = seatsInPlay();
        const bool wasActive = mPiracy;
        if (!mPiracy && mCPsSpent > PIRACY_PTS_PER_PLAYER * activePlayers) {
            // The division drops the remainder: 451 points spent with nothing destroyed gives 200
            // / 100 + 0 + 1 = 3 percent, before the bored hackers are added.
            int32_t chance = (mCPsSpent - 251) / 100 + PIRACY_CHANCE_PER_DEAD_CC * mCCsDestroyed + 1;
            for (int32_t seat = 0; seat < n; ++seat)
                if (corpOf(seat).hasBoredHackers()) chance += PIRACY_CHANCE_PER_BORED;
            if (rolls.roll(100) <= chance) {
                mPiracy = true;
                headline(Headline::PIRACY_IN, QLZState::HACKER_NATION, 0, 0);
            }
        }

        marker = "end of Piracy?";
        if (wasActive) {
            int32_t cores = 0;
            for (int32_t seat = 0; seat < n; ++seat) cores += corpOf(seat).getNumDepts(CompanyConstants::COMPUTER_CORE);
            if (cores == 0) {
                mPiracy = false;
                headline(Headline::PIRACY_OUT, QLZState::HACKER_NATION, 0, 0);
            }
        }
        // Cleared whether or not piracy is active, so the start test sees a single round's
        // spending. It has to come after that test and before the early return below.
        mCPsSpent = 0;

        if (!mPiracy) return;
        marker = "destroy random product?";
        const int32_t target = chooseSeat(
            results, "pirTarget", weightsBy([](const Corporation& c) { return c.getTotalHackingPts(); }));
        // The draw gives -1 when no corporation has hacking points; the null test then ends the
        // section without an attack.
        Corporation* corp = QLZState::get().getCorp(target);
        if (!corp) return;
        Company* most = bestCompany(*corp, [](const Company& c) { return c.getNumDepts(CompanyConstants::PRODUCT); });
        if (!most) return;
        // The department is taken from the object registered under the company's id.
        Company* company = GameObjectImpl::lookUp<Company>(most->getID());
        if (!company) throw platform::NullPointerException("company " + std::to_string(most->getID()) + " is not registered");
        // Only the product department in the lowest slot goes; the break limits the loss to one.
        for (int32_t slot = 0; slot < CompanyConstants::MAX_DEPTS; ++slot) {
            if (company->getDeptTypeAt(slot) == CompanyConstants::PRODUCT) {
                company->removeDept(slot);
                break;
            }
        }
        headline(Headline::PIRATE_ATTACKS, corp->getIndex(), 0, 0);
    } catch (const std::exception& e) {
        log(0, "processCalamities() Hacker section <" + marker + "> Exception: " + platform::describe(e));
        log(0, util::Debug::getStackTrace(e));
    }
}

// ---- The Justice Department's suits --------------------------------------------------------

int32_t Calamities::ownerOfTarget(const Lawsuit& suit) {
    // The owner is looked up afresh on each call, so a suit follows its company to a new owner. A
    // company no longer registered gives -1, which matches no seat.
    GameObjMgr* registry = Mgr::getGameObjMgr();
    auto* company = registry ? dynamic_cast<Company*>(registry->getObject(suit.mTargetCompany)) : nullptr;
    return company ? company->getOwner() : -1;
}

// Compares by identity, not content, and does nothing for a suit not in the list. The list's share
// of ownership is released, so the pointer may be dead afterwards unless someone else holds the
// suit.
void Calamities::removeLawsuit(const Lawsuit* suit) {
    auto it = std::find_if(mJDActiveSuits.begin(), mJDActiveSuits.end(),
                           [&](const std::shared_ptr<Lawsuit>& s) { return s.get() == suit; });
    if (it != mJDActiveSuits.end()) mJDActiveSuits.erase(it);
}

bool Calamities::isSuing(int32_t seat) const {
    return std::any_of(mJDActiveSuits.begin(), mJDActiveSuits.end(),
                       [&](const std::shared_ptr<Lawsuit>& s) { return s && ownerOfTarget(*s) == seat; });
}

void Calamities::removeSuitsAgainst(int32_t seat) {
    // Goes from the back, so an erase moves only entries already looked at. The test comes before
    // the decrement takes effect, so an empty list ends at once.
    for (size_t i = mJDActiveSuits.size(); i-- > 0;) {
        const auto& s = mJDActiveSuits[i];
        if (s && ownerOfTarget(*s) == seat) mJDActiveSuits.erase(mJDActiveSuits.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// ---- Record ----------------------------------------------------------------------------------

int32_t Calamities::getSerialType() const { return io::QLZSerialTypes::CALAMITIES; }

// The order and types of the fields here must match read exactly. The points and suits are first
// copied into platform containers, the form in which the serializer takes them.
void Calamities::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, DB, 0, "write() Exception: ", [&] {
        out.writeBoolean(mMafia);
        out.writeBoolean(mJusticeDept);
        out.writeBoolean(mPiracy);
        out.writeInt(mCPsSpent);
        out.writeInt(mCCsDestroyed);
        out.writeInt(mTurnsClean);
        auto pts = std::make_shared<platform::IntArray>(NUM_SEATS);
        for (int32_t i = 0; i < NUM_SEATS; ++i) (*pts)[i] = mJDLegalPts[static_cast<size_t>(i)];
        auto suits = std::make_shared<platform::Vector>();
        for (const auto& s : mJDActiveSuits) suits->add(Value(s));
        io::SerialMgr& serial = io::SerialMgr::of(out);
        serial.writeToStream(out, Value(pts));
        serial.writeToStream(out, Value(suits));
        out.writeInt(mJDCountersuitPts);
    });
}

void Calamities::read(io::VRKDataInputStream& in) {
    // Everything is read into locals first and assigned only at the end, so a record that fails
    // halfway leaves this object's state as it was.
    SerialGuard::read(in, CNAME, DB, 0, "read() Exception: ", [&] {
        const bool mafia = in.readBoolean();
        const bool justice = in.readBoolean();
        const bool piracy = in.readBoolean();
        const int32_t cpsSpent = in.readInt();
        const int32_t ccsDestroyed = in.readInt();
        const int32_t turnsClean = in.readInt();
        const auto pts = RecordReader::readArray<platform::IntArray>(in, "mJDLegalPts", NUM_SEATS);
        const auto suitValues = RecordReader::readObject<platform::Vector>(in, "mJDActiveSuits", false);
        std::vector<std::shared_ptr<Lawsuit>> suits;
        for (const Value& v : suitValues->items()) {
            auto suit = v.tryAs<Lawsuit>();
            // A null or foreign entry fails the whole record instead of being skipped.
            if (!suit) RecordReader::fail(in, "mJDActiveSuits holds <" + v.typeName() + ">");
            suits.push_back(std::move(suit));
        }
        const int32_t counterPts = in.readInt();

        mMafia = mafia;
        mJusticeDept = justice;
        mPiracy = piracy;
        mCPsSpent = cpsSpent;
        mCCsDestroyed = ccsDestroyed;
        mTurnsClean = turnsClean;
        for (int32_t i = 0; i < NUM_SEATS; ++i) mJDLegalPts[static_cast<size_t>(i)] = (*pts)[i];
        mJDActiveSuits = std::move(suits);
        mJDCountersuitPts = counterPts;
    });
}

std::string Calamities::toString() const {
    std::ostringstream s;
    s << "Calamities[mafia=" << (mMafia ? "true" : "false") << ", justice=" << (mJusticeDept ? "true" : "false")
      << ", piracy=" << (mPiracy ? "true" : "false") << ", CPs spent=" << mCPsSpent << ", CCs destroyed=" << mCCsDestroyed
      << ", turns clean=" << mTurnsClean << ", JD points=";
    // Points are listed by seat with commas between them, as in 0,12,0,0,0,0; of the suits only
    // the number is shown.
    for (size_t i = 0; i < mJDLegalPts.size(); ++i) s << (i ? "," : "") << mJDLegalPts[i];
    s << ", JD suits=" << mJDActiveSuits.size() << ", counter-suit points=" << mJDCountersuitPts << "]";
    return s.str();
}

PLATFORM_REGISTER_CLASS(Calamities);

}  // namespace vrk::ge
