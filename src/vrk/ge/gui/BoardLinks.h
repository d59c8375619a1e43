#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge {
class Company;
class Executive;
class HistoryObject;
}  // namespace vrk::ge

namespace vrk::ge::event {
class VRKEvent;
}

namespace vrk::ge::util {
class MoneyFormat;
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

// The game screen as the widgets it holds see it: its help line and switch for building
// sounds (the board's squares and buildings), and what the information panels describe:
// the selection, the board layer shown, the executive it presents, its number format, and
// its handling of the choice made on a panel. The game screen installs itself while it is
// shown and installs null when it goes; without one, help texts go nowhere, no sound
// plays and the panels find nothing selected. Tests install a stand-in.
//
// Every operation is asked on the thread that draws or dispatches input, under the display
// buffer's graphics lock; the answers are read again at each use and not kept.
class GameScreenLink {
public:
    // The board layers (the company layer's value).
    static constexpr int32_t LAYER_CORP = 0;
    static constexpr int32_t LAYER_LEGAL = 1;
    static constexpr int32_t LAYER_SEC = 2;
    static constexpr int32_t LAYER_COMP = 3;
    static constexpr int32_t LAYER_BETWEEN = 4;

    virtual ~GameScreenLink() = default;
    virtual void showHelp(const std::string& text) = 0;
    virtual bool playsBuildingTileSound() const = 0;
    // The building, company and board square last picked on the board; null for none.
    virtual std::shared_ptr<Building> getSelectedBuilding() const = 0;
    virtual Company* getSelectedCompany() const = 0;
    virtual std::shared_ptr<BoardTile> getSelectedBoardTile() const = 0;
    // The board layer shown, one of the LAYER_ constants.
    virtual int32_t getLayer() const = 0;
    // The executive the game screen presents on its executive button; null for none.
    virtual Executive* getNearestExecutive() const = 0;
    // The game screen's number format, in which the panels show amounts of money.
    virtual const util::MoneyFormat& getNumberFormat() const = 0;
    // An event that a panel hands on to the game screen (the department chosen on the
    // department panel); true when the screen consumed it. A game screen that is a widget
    // container answers with its own processEventFromChild, which overrides this one too.
    virtual bool processEventFromChild(event::VRKEvent& e) = 0;

    // The installed screen must stay alive until it installs null.
    static void install(GameScreenLink* screen) { sScreen.store(screen); }
    // The installed screen, or null.
    static GameScreenLink* current() { return sScreen.load(); }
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
