/*
 * Draws one board square and carries a light pulse from square to square. Each drawing first
 * copies owner, network owner and local player, then paints the square and patent mark, and last
 * the glow, highlight and network lines from those copies. A pulse enters through incomingPulse,
 * which joins the frame listeners; animUpdate then steps it from incoming to outgoing to idle and
 * hands it to the neighbours along the lit lines. Drawing and stepping share the pulse state under
 * mPulseMutex. Where both locks are needed, the graphics lock comes first.
 */
#include "vrk/ge/gui/BoardTile.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"
#include "vrk/ge/Connection.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::gui {

BoardTile::BoardTile() = default;

VRKImage* BoardTile::picture(int32_t id) {
    auto* images = Mgr::getImageMgr();
    return images ? images->getImage(id) : nullptr;
}

int32_t BoardTile::localPlayer() {
    auto* players = Mgr::getPlayerMgr();
    return players ? players->getMyPlayerIndex() : 0;
}

BoardTile::~BoardTile() { unregisterClock(); }

// Puts the square back into placement mode with no world square or neighbours. Glow, shine and the
// pulse's phase are not touched here; resetTileEffects clears the first two.
bool BoardTile::init() {
    if (!VComponent::init()) return false;
    mTile.store(nullptr);
    mMode.store(MODE_PLACE_COMPANIES);
    mMapX = -1;
    mMapY = -1;
    mCanPlace.store(false);
    mNeighbor.fill(nullptr);
    {
        std::lock_guard<std::mutex> guard(mPulseMutex);
        mPulse.outSpokes.fill(false);
    }
    mWillBePatented.store(false);
    return true;
}

// The exception for a missing game state is caught a few lines below, so that case is logged and
// answered with -1 like a failing getSkin. Callers add the result to a base picture id, so they
// must test for a negative value first.
int32_t BoardTile::skinOf(int32_t player, const char* who) {
    try {
        auto* state = QLZState::current();
        if (!state) throw platform::NullPointerException("no game state");
        const int32_t skin = state->getSkin(player);
        if (skin >= 0 && skin < 8) return skin;
        VRK_DEBUG(who, 0, "skin " + std::to_string(skin) + " of player " + std::to_string(player) + " ignored");
    } catch (const std::exception& e) {
        VRK_DEBUG(who, 0, "skin of player " + std::to_string(player) + ": " + platform::describe(e));
    }
    return -1;
}

// ---- Neighbours and effects --------------------------------------------------------------

void BoardTile::setNeighbor(BoardTile* tile, int32_t direction) {
    if (direction < N || direction > NW) return;
    mNeighbor[static_cast<size_t>(direction)] = tile;
}

BoardTile* BoardTile::getNeighbor(int32_t direction) const {
    if (direction < N || direction > NW) return nullptr;
    return mNeighbor[static_cast<size_t>(direction)];
}

// Each reset runs into its own variable before the results are joined. Chaining the calls with ||
// would stop at the first one that changed something and leave the other effects on.
bool BoardTile::resetTileEffects() {
    const bool glow = resetGlow();
    const bool highlight = resetHighlight();
    const bool shine = resetShine();
    return glow || highlight || shine;
}

// The exchange stores the new value and yields the old one in a single step, so two threads
// setting the same value cannot both report a change.
bool BoardTile::setGlow(bool on) { return mGlowing.exchange(on) != on; }

bool BoardTile::setTileHighlight(bool on) {
    if (getAttribute(HIGHLIGHTED) == on) return false;
    setAttribute(HIGHLIGHTED, on);
    return true;
}

bool BoardTile::setShine(int32_t shine) { return mShine.exchange(shine) != shine; }

// ---- World square ------------------------------------------------------------------------

Company* BoardTile::getCompany() const {
    // The pointer is loaded once and then tested and used from the local copy, because setTile may
    // store another value between two loads.
    Tile* t = mTile.load();
    return t ? t->getCompany() : nullptr;
}

Company* BoardTile::getProdCompany() const {
    Tile* t = mTile.load();
    return t ? t->getProdCompany() : nullptr;
}

int32_t BoardTile::getOwner() const {
    Tile* t = mTile.load();
    return t ? t->getOwner() : -1;
}

// Only the first count entries are valid; the rest stay 0, which would read as N.
std::array<int32_t, 4> BoardTile::lineDirections(int32_t& count) const {
    std::array<int32_t, 4> lines{};
    count = 0;
    Tile* t = mTile.load();
    Connection* c = t ? t->getConnection() : nullptr;
    const auto& spokes = c ? c->getSpokesArray() : nullptr;
    if (!spokes) return lines;
    // Spokes are numbered from 1 and directions from 0; a 0 spoke is an empty slot and is skipped
    // silently. With spokes {3, 0, 9, 1} the loop takes 1 as N, logs 9, skips 0 and takes 3 as E,
    // giving {0, 2} and a count of 2.
    for (int32_t i = std::min<int32_t>(4, spokes->length()) - 1; i >= 0; --i) {
        const int32_t v = (*spokes)[i];
        if (v >= 1 && v <= DIRECTION_COUNT) lines[static_cast<size_t>(count++)] = v - 1;
        else if (v != 0) VRK_DEBUG(CNAME, 0, "spoke " + std::to_string(v) + " ignored");
    }
    return lines;
}

// ---- Drawing -----------------------------------------------------------------------------

void BoardTile::drawPreViewable(VRK2D& g) {
    // Must run before the other two drawing steps, which read these fields instead of asking
    // again, so one drawing keeps to one owner even if the square changes hands meanwhile.
    mQLZState = QLZState::current();
    mPlayer = localPlayer();
    Tile* t = mTile.load();
    mOwner = t ? t->getOwner() : -1;
    mNetOwner = t ? t->getNetworkOwner() : -1;
}

void BoardTile::drawDefault(VRK2D& g) {
    Tile* t = mTile.load();
    if (!t || !t->isActive()) return;
    auto* session = Mgr::getSessionMgr();
    const int32_t base = session && session->getParameterBoolean("color_blind_tiles") ? id::ImageID::MARKET_SQ2_RED
                                                                                       : id::ImageID::MARKET_SQ_RED;
    // The empty picture stays for an unowned square, and in placement mode for one that cannot be
    // chosen, whoever owns it. A skin of -1 gives id -1, and then no square picture is drawn at
    // all. Skin 3 picks the fourth picture from the base.
    int32_t squareId = id::ImageID::MARKET_SQ_EMPTY;
    if (mMode.load() == MODE_PLACE_COMPANIES) {
        if (mCanPlace.load()) {
            const int32_t skin = skinOf(mPlayer, CNAME);
            squareId = skin < 0 ? -1 : base + skin;
        }
    } else if (mOwner != -1) {
        const int32_t skin = skinOf(mOwner, CNAME);
        squareId = skin < 0 ? -1 : base + skin;
    }
    const int32_t shine = mShine.load();
    g.setOpacity(shine == -1 ? mLowOpacity : shine == 1 ? mHighOpacity : mTileOpacity.load());
    if (VRKImage* square = squareId < 0 ? nullptr : picture(squareId)) square->draw(g, mX, mY, 0, 0);
    // Shine fades only the square picture: the patent mark is drawn at full opacity, or at half
    // while the patent is merely ordered.
    g.setOpacity(100);
    VRKImage* patent = picture(id::ImageID::PATENT);
    if (!patent) return;
    if (t->isPatented()) {
        patent->draw(g, mX, mY, 0, 0);
    } else if (mWillBePatented.load()) {
        g.setOpacity(50);
        patent->draw(g, mX, mY, 0, 0);
        g.setOpacity(100);
    }
}

void BoardTile::drawPostViewable(VRK2D& g) {
    g.setOpacity(100);
    Tile* t = mTile.load();
    if (t && t->isActive()) {
        const int32_t shine = mShine.load();
        if (mGlowing.load()) {
            g.setOpacity(50);
            g.setColor(mOwner == -1 ? platform::Color(120, 120, 120) : platform::Color(255, 255, 255));
            g.fillDiamond(mX + 3, mY + 3, mW - 6, mH - 6);
        }
        if (getAttribute(HIGHLIGHTED)) {
            g.setColor(shine == -1 ? platform::Color(150, 150, 150)
                                   : shine == 1 ? platform::Color(255, 255, 255) : platform::Color(200, 200, 200));
            g.drawDiamond(mX + 3, mY + 3, mW - 6, mH - 6);
        }
    }
    const bool placing = mMode.load() == MODE_PLACE_COMPANIES;
    // Lines do not depend on the square being active. While companies are being placed, only the
    // local player's network is shown.
    if (mNetOwner != -1 && (!placing || mNetOwner == mPlayer)) {
        try {
            g.setOpacity(mNetOwner == mPlayer ? 100 : 50);
            // One copy serves all lines, so they show the same moment of the pulse and the lock is
            // not held while pictures are drawn.
            const Pulse pulse = pulseSnapshot();
            int32_t count = 0;
            const auto lines = lineDirections(count);
            for (int32_t i = 0; i < count; ++i) {
                const int32_t d = lines[static_cast<size_t>(i)];
                int32_t cel = 0;
                // Cel 1 is the lit picture. An incoming pulse lights just the line it came in by,
                // an outgoing one every line it will leave by.
                if (pulse.sequence == INCOMING) cel = d == pulse.incomingDirection ? 1 : 0;
                else if (pulse.sequence == OUTGOING) cel = pulse.outSpokes[static_cast<size_t>(d)] ? 1 : 0;
                if (VRKImage* line = picture(id::ImageID::NET_CONNECT_NORTH + d))
                    line->draw(g, mX + netXY[static_cast<size_t>(d)][0], mY + netXY[static_cast<size_t>(d)][1], 0, cel);
            }
        } catch (const std::exception& e) {
            VRK_DEBUG(CNAME, 0, "drawPostViewable(): " + platform::describe(e));
        }
    }
    g.setOpacity(100);
}

// ---- Help line ---------------------------------------------------------------------------

void BoardTile::notifySelectedObject(bool selected, int32_t slot) {
    if (slot != SO_MOUSE_TARGET) return;
    Tile* t = mTile.load();
    // The text stays empty when the mouse leaves, or over an owned square without a patent, and
    // setting it then clears the previous help.
    std::string help;
    if (selected && t && t->isActive()) {
        if (t->getOwner() == -1) help = util::StrMgr::get(id::StringID::HELP_EMPTY_MARKET_TILE).value_or("");
        else if (t->isPatented()) help = util::StrMgr::get(id::StringID::HELP_PATENTED_TILE).value_or("");
    }
    GameScreenLink::setHelp(help);
}

// ---- Pulse -------------------------------------------------------------------------------

void BoardTile::setSequence(int32_t state) {
    std::lock_guard<std::mutex> guard(mPulseMutex);
    setSequenceLocked(state);
}

// The caller must hold mPulseMutex, which cannot be locked twice by one thread; incomingPulse and
// animUpdate call this from inside their own guard. The frame wait, directions and lit lines stay
// as they are.
void BoardTile::setSequenceLocked(int32_t state) {
    if (state == INCOMING) {
        mPulse.sequence = INCOMING;
        mPulse.incomingCel = 0;
        mPulse.outgoingCel = 0;
    } else if (state == OUTGOING) {
        mPulse.sequence = OUTGOING;
        mPulse.outgoingCel = mAnimationLength;
        mPulse.incomingCel = 0;
    }
}

BoardTile::Pulse BoardTile::pulseSnapshot() const {
    std::lock_guard<std::mutex> guard(mPulseMutex);
    return mPulse;
}

// Each getter takes its own snapshot, so two calls in a row may describe different moments of the
// pulse.
int32_t BoardTile::getSequence() const { return pulseSnapshot().sequence; }
int32_t BoardTile::getIncomingDirection() const { return pulseSnapshot().incomingDirection; }
bool BoardTile::isOutSpoke(int32_t direction) const {
    if (direction < N || direction > NW) return false;
    return pulseSnapshot().outSpokes[static_cast<size_t>(direction)];
}

void BoardTile::incomingPulse(int32_t direction) {
    if (direction < NONE || direction > NW) {
        VRK_DEBUG(CNAME, 0, "incomingPulse(): direction " + std::to_string(direction) + " ignored");
        return;
    }
    int32_t count = 0;
    // Read before the lock is taken, since this asks the world square and may log.
    const auto lines = lineDirections(count);
    {
        std::lock_guard<std::mutex> guard(mPulseMutex);
        mPulse.outSpokes.fill(false);
        for (int32_t i = 0; i < count; ++i) mPulse.outSpokes[static_cast<size_t>(lines[static_cast<size_t>(i)])] = true;
        if (direction == NONE) {
            mPulse.incomingDirection = NONE;
            setSequenceLocked(OUTGOING);
        } else {
            // The direction is the way the pulse travels, so it came in on the opposite side:
            // travelling NE (1) gives SW (5), NW (7) gives 11 % 8 = SE (3). That line is then
            // taken out of the outgoing ones, or the pulse would run straight back to its sender.
            mPulse.incomingDirection = (direction + 4) % DIRECTION_COUNT;
            mPulse.outSpokes[static_cast<size_t>(mPulse.incomingDirection)] = false;
            setSequenceLocked(INCOMING);
        }
        listenToFrames(true);
    }
    // Called after the pulse lock is released: drawing takes the pulse lock while holding the
    // graphics lock, so the reverse order here could deadlock.
    redraw();
}

void BoardTile::animate(int64_t now) { animUpdate(nullptr, nullptr, 0, 0, now); }

void BoardTile::animUpdate(platform::Object*, const char*, int32_t, int32_t, int64_t) {
    std::array<bool, DIRECTION_COUNT> handOver{};
    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(mPulseMutex);
        // Two frames are skipped between steps. From a wait of 0, an arriving pulse turns outgoing
        // on frame 1 and is handed on at frame 4. The wait is left at 2 afterwards, so the next
        // pulse here takes its first step on frame 3.
        if (mPulse.wait > 0) {
            --mPulse.wait;
            return;
        }
        mPulse.wait = FRAMES_TO_WAIT;
        if (mPulse.sequence == INCOMING) {
            if (++mPulse.incomingCel >= mAnimationLength) setSequenceLocked(OUTGOING);
            changed = true;
        } else if (mPulse.sequence == OUTGOING) {
            if (--mPulse.outgoingCel <= 0) {
                mPulse.sequence = IDLE;
                listenToFrames(false);
                // Copied under the lock, because a new pulse may refill the lit lines before the
                // neighbours are told.
                handOver = mPulse.outSpokes;
            }
            changed = true;
        }
    }
    if (changed) redraw();
    // The neighbours are read and told under the graphics lock, under which the board links
    // and drops its squares: a neighbour read here is alive until the call returns.
    if (std::find(handOver.begin(), handOver.end(), true) == handOver.end()) return;
    auto lock = lockTree();
    for (int32_t d = NW; d >= N; --d)
        if (handOver[static_cast<size_t>(d)])
            if (BoardTile* next = mNeighbor[static_cast<size_t>(d)]) next->incomingPulse(d);
}

void BoardTile::redraw() {
    auto lock = lockTree();
    addUpdateRegion();
}

}  // namespace vrk::ge::gui
