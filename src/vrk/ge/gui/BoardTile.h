#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "vrk/ge/gui/AnimListener.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VComponent.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge {
class Company;
class QLZState;
class Tile;
}  // namespace vrk::ge

namespace vrk::ge::gui {

class VRKImage;

// One square of the market board: the world square's picture in its owner's colour (in
// placement mode the local player's colour where a company may be placed), the patent mark,
// glow, highlight and shine, and the network lines that leave the square, along which a
// light pulse runs out of the local player's headquarters. Writes the help line while the
// mouse is over it.
//
// The board owns its squares, binds each to its world square, places it and gives it its
// neighbours (plain links to siblings the board owns as well). A square is a frame listener
// of its display buffer while a pulse passes it.
//
// Threads: drawing and the frame step run on the display thread; a pulse may start on the
// clock thread (the headquarters) or arrive from a neighbour on the display thread. The
// pulse state is kept under the square's own lock, never held while another square or the
// screen is called (only the display buffer's listener list is changed under it). The
// neighbour links change only under the graphics lock, and a pulse reads and calls its
// neighbours under it. The effect flags are atomic.
class BoardTile : public VComponent, public AnimListener {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.BoardTile")
    static constexpr const char* CNAME = "BoardTile";
    static constexpr bool DB = false;
    static constexpr int32_t TILE_X = 60;
    static constexpr int32_t TILE_Y = 44;
    static constexpr int32_t TILE_HALF_X = 30;
    static constexpr int32_t TILE_HALF_Y = 22;
    static constexpr int32_t MODE_NORMAL = 0;
    static constexpr int32_t MODE_PLACE_COMPANIES = 1;
    static constexpr int32_t NONE = -1;
    static constexpr int32_t N = 0;
    static constexpr int32_t NE = 1;
    static constexpr int32_t E = 2;
    static constexpr int32_t SE = 3;
    static constexpr int32_t S = 4;
    static constexpr int32_t SW = 5;
    static constexpr int32_t W = 6;
    static constexpr int32_t NW = 7;
    static constexpr int32_t DIRECTION_COUNT = 8;
    static constexpr int32_t IDLE = 0;
    static constexpr int32_t INCOMING = 1;
    static constexpr int32_t OUTGOING = 2;
    static constexpr int32_t FRAMES_TO_WAIT = 2;
    // Where the line picture of each direction is drawn, from the square's top-left corner.
    static constexpr std::array<std::array<int32_t, 2>, DIRECTION_COUNT> netXY = {
        {{28, 0}, {30, 11}, {30, 18}, {30, 22}, {28, 22}, {15, 22}, {0, 18}, {15, 11}}};
    static constexpr int32_t mAnimationLength = 1;
    static constexpr int32_t mHighOpacity = 100;
    static constexpr int32_t mLowOpacity = 25;
    // Opacity at normal shine; the board sets it from "tile_opacity".
    static inline std::atomic<int32_t> mTileOpacity{100};

    BoardTile();
    ~BoardTile() override;

    // The base init, then no world square, placement mode, cell (-1, -1), no neighbours, no
    // lines lit, no patent ordered.
    bool init() override;
    // Slot 6 only: the help line.
    void notifySelectedObject(bool selected, int32_t slot) override;
    void drawPreViewable(VRK2D& g) override;
    void drawPostViewable(VRK2D& g) override;
    void drawDefault(VRK2D& g) override;
    // One pulse step, as a frame does.
    void animate(int64_t now) override;

    void setWillBePatented(bool on) { mWillBePatented.store(on); }
    bool willBePatented() const { return mWillBePatented.load(); }
    // Directions outside N .. NW are ignored. Under the graphics lock.
    void setNeighbor(BoardTile* tile, int32_t direction);
    BoardTile* getNeighbor(int32_t direction) const;
    // The effect setters tell whether anything changed; they mark nothing for redraw.
    bool resetTileEffects();
    bool resetGlow() { return setGlow(false); }
    bool setGlow(bool on);
    bool isGlowing() const { return mGlowing.load(); }
    bool resetHighlight() { return setTileHighlight(false); }
    bool setTileHighlight(bool on);
    bool resetShine() { return setShine(0); }
    bool setShine(int32_t shine);
    int32_t getShine() const { return mShine.load(); }

    // A pulse arrives from the neighbour that sees this square in `direction`, or starts
    // here with -1. Other values are logged and ignored.
    void incomingPulse(int32_t direction);
    // INCOMING or OUTGOING; other values change nothing.
    void setSequence(int32_t state);
    // One frame of the pulse; the arguments are not used.
    void animUpdate(platform::Object* source, const char* message, int32_t attribute, int32_t value,
                    int64_t now) override;
    int32_t getSequence() const;
    int32_t getIncomingDirection() const;
    bool isOutSpoke(int32_t direction) const;

    void setMapXY(int32_t x, int32_t y) {
        mMapX = x;
        mMapY = y;
    }
    int32_t getMapX() const { return mMapX; }
    int32_t getMapY() const { return mMapY; }
    // Asked of the world square each time; none (-1) without one.
    Company* getCompany() const;
    Company* getProdCompany() const;
    int32_t getOwner() const;
    void setTile(Tile* tile) { mTile.store(tile); }
    Tile* getTile() const { return mTile.load(); }
    void setMode(int32_t mode) { mMode.store(mode); }
    int32_t getMode() const { return mMode.load(); }
    void setCanPlace(bool on) { mCanPlace.store(on); }
    bool canPlace() const { return mCanPlace.load(); }

    // The skin 0 .. 7 of the player's corporation; -1 (logged) when there is no game state
    // or the skin is out of range, so that no picture id is made from it.
    static int32_t skinOf(int32_t player, const char* who);
    // Helpers of the board's widgets: the registry's picture of an id (none without one),
    // the local player's index (0 without a player registry), and joining or leaving the
    // frame listeners of the widget's display buffer (the registry's without one of its own).
    static VRKImage* picture(int32_t id);
    static int32_t localPlayer();
    template <class Widget>
    static void listenToFrames(Widget& widget, bool on);

private:
    struct Pulse {
        std::array<bool, DIRECTION_COUNT> outSpokes{};
        int32_t incomingDirection = NONE;
        int32_t incomingCel = 0;
        int32_t outgoingCel = 0;
        int32_t sequence = IDLE;
        int32_t wait = 0;
    };
    void setSequenceLocked(int32_t state);
    // Marks the square under the graphics lock: a pulse reaches it from two threads, and
    // marking a region updates the widget's own flags.
    void redraw();
    Pulse pulseSnapshot() const;
    // The lines of the square as directions 0 .. 7, from the fourth spoke to the first;
    // spokes outside 1 .. 8 are left out.
    std::array<int32_t, 4> lineDirections(int32_t& count) const;
    // Joins or leaves the display buffer's frame listeners; called under mPulseMutex, so
    // that the registration always follows the pulse state.
    void listenToFrames(bool on) { listenToFrames(*this, on); }

    std::atomic<Tile*> mTile{nullptr};
    int32_t mMapX = -1;
    int32_t mMapY = -1;
    std::atomic<int32_t> mMode{MODE_PLACE_COMPANIES};
    std::atomic<bool> mCanPlace{false};
    std::atomic<bool> mGlowing{false};
    std::atomic<int32_t> mShine{0};
    std::atomic<bool> mWillBePatented{false};
    std::array<BoardTile*, DIRECTION_COUNT> mNeighbor{};
    mutable std::mutex mPulseMutex;  // guards mPulse
    Pulse mPulse;
    // Taken at the start of each drawing.
    int32_t mOwner = -1;
    int32_t mNetOwner = -1;
    int32_t mPlayer = 0;
    QLZState* mQLZState = nullptr;
};

template <class Widget>
void BoardTile::listenToFrames(Widget& widget, bool on) {
    DisplayBuffer* db = widget.getDisplayBuffer() ? widget.getDisplayBuffer() : DisplayBuffer::getDisplayBuffer();
    if (!db) return;
    if (!on) {
        db->removeFrameListener(&widget);
        return;
    }
    if (auto me = std::dynamic_pointer_cast<Widget>(widget.self())) db->addFrameListener(me);
    else VRK_DEBUG(Widget::CNAME, 0, "a widget that is not shared-owned cannot listen to frames");
}

}  // namespace vrk::ge::gui
