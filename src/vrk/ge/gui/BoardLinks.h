#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge {
class HistoryObject;
}

namespace vrk::ge::gui {

class BoardTile;
class Building;

// What the board squares and the company buildings need of the screens that hold them. The
// board view, the company layer and the game screen implement these; tests use doubles.

// The board view: grid geometry and the square widget of a cell.
class BoardLink {
public:
    virtual ~BoardLink() = default;
    // The square of grid cell (x, y); null outside the grid or where no square stands. The
    // share keeps the square alive while the caller uses it, even when the board drops it.
    virtual std::shared_ptr<BoardTile> getTile(int32_t x, int32_t y) = 0;
    // The top-left corner of grid cell (x, y) on the board.
    static util::VRKPoint getScreenCoordinates(int32_t x, int32_t y) {
        return util::VRKPoint(30 * (x + y) - 240, 22 * (y - x) + 198);
    }
};

// The company layer, the container of the buildings; its value is the board layer shown.
class CompanyLayerLink {
public:
    virtual ~CompanyLayerLink() = default;
    // The building under the mouse, or null.
    virtual void setMouseBuilding(Building* building) = 0;
    // Takes over a pending record of a newly built company.
    virtual void handleHistoryObject(const std::shared_ptr<const HistoryObject>& h) = 0;
};

// The game screen's help line and its switch for building sounds. The game screen installs
// itself while it exists; without one, help texts go nowhere and no sound plays.
class GameScreenLink {
public:
    virtual ~GameScreenLink() = default;
    virtual void showHelp(const std::string& text) = 0;
    virtual bool playsBuildingTileSound() const = 0;

    // The installed screen must stay alive until it installs null.
    static void install(GameScreenLink* screen) { sScreen.store(screen); }
    static void setHelp(const std::string& text) {
        if (auto* s = sScreen.load()) s->showHelp(text);
    }
    static bool playBuildingTileSound() {
        auto* s = sScreen.load();
        return s && s->playsBuildingTileSound();
    }

private:
    static inline std::atomic<GameScreenLink*> sScreen{nullptr};
};

}  // namespace vrk::ge::gui
