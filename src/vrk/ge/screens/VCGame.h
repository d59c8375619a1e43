#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/screens/GameScreenBlock.h"
#include "vrk/ge/screens/OrderTakings.h"
#include "vrk/ge/util/MoneyFormat.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge {
class Company;
class GameObjMgr;
class Evidence;
class Executive;
class Headline;
class HistoryObject;
class Order;
class OrderSet;
class QLZState;
}  // namespace vrk::ge
namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io
namespace vrk::ge::event {
class GameEvent;
class UIEvent;
}
namespace vrk::ge::gui {
class Audible;
class Board;
class BoardTile;
class Building;
class CompanyLayer;
class DialogMgr;
class MFD;
class QLZMarquee;
class VButton;
class VTextComponent;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

class HireProspectScreen;

// The game screen "GAME", shown for the whole running game: the hub through which the
// board, the company layer, the ticker, the bottom bar, the order panels and the in-game
// dialogs meet. It draws only its frame; the widgets it binds by ID draw the rest.
//
// Children. The once-per-game part of the set-up binds the children by ID, from its own
// tree, the dialog manager's or the resource registry (CHILDREN). A child the resource file
// lacks is logged once, at binding, and every later step on it is skipped.
//
// Round bookkeeping: the local player's order set, the order being composed and its
// executive, the submitted seats, and the class-wide lists the order builders share (used
// executives, marked buildings, planned companies, visible evidence). addOrder takes the
// order together with what composing it took (OrderTakings); removeOrder and a refused
// addOrder give all of it back.
//
// Selection: the building, company, executive and square picked, the board layer, the
// information panel shown and the selection mode, which the bottom bar's buttons follow.
// The company and executives picked are WorldLinks: the game's end lets go of them.
//
// The screen is the GameScreenLink of the board and the panels from its set-up until it
// is hidden (it installs null then).
//
// Threads: set-up, events and input run under the display buffer's graphics lock, as for
// every screen; the class-wide lists are touched only there.
class VCGame : public gui::VContainer, public gui::GameScreenLink, public GameScreenBlock {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.VCGame")
    static constexpr const char* CNAME = "VCGame";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;

    static constexpr int32_t SELECT_NORMAL = 0;
    static constexpr int32_t SELECT_ORDERS = 1;
    static constexpr int32_t SELECT_EXECS = 2;
    static constexpr int32_t SELECT_CORP_REPORT = 3;

    static constexpr int32_t ADD_ORDER_NOTHING = 0;
    static constexpr int32_t ADD_ORDER_EXEC_DONE = 1;
    static constexpr int32_t ADD_ORDER_ALL_DONE = 2;
    // The order set refused the order (it was full): nothing of it counts, what it took is
    // given back, and the editor rolls back its own record of it.
    static constexpr int32_t ADD_ORDER_REFUSED = -1;

    // The frame's three polylines, in screen coordinates.
    static constexpr int32_t mLinePoints = 4;
    static constexpr std::array<int32_t, 4> mLineX = {727, 4, 4, 727};
    static constexpr std::array<int32_t, 4> mLineY = {475, 475, 27, 27};
    static constexpr int32_t mLine2Points = 5;
    static constexpr std::array<int32_t, 5> mLine2X = {727, 9, 9, 12, 727};
    static constexpr std::array<int32_t, 5> mLine2Y = {473, 473, 36, 33, 33};
    static constexpr int32_t mLine3Points = 3;
    static constexpr std::array<int32_t, 3> mLine3X = {727, 13, 13};
    static constexpr std::array<int32_t, 3> mLine3Y = {470, 470, 473};

    // Where each bound child is found.
    enum class Source { OWN_TREE, RESOURCES, DIALOG_MGR };
    struct ChildEntry {
        const char* id;
        Source source;
    };
    // The children in binding order.
    static constexpr std::array<ChildEntry, 21> CHILDREN = {{
        {"MARQUEE", Source::OWN_TREE},       {"DIALOG MGR", Source::RESOURCES},
        {"BOTTOM", Source::OWN_TREE},        {"SINGLE ORDER", Source::OWN_TREE},
        {"ORDERS SCREEN", Source::OWN_TREE}, {"EXEC SUMMARY", Source::DIALOG_MGR},
        {"DEAL LIST", Source::OWN_TREE},     {"DEAL OFFER", Source::OWN_TREE},
        {"BOARD", Source::OWN_TREE},         {"COMPANY LAYER", Source::OWN_TREE},
        {"CORP REPORT", Source::OWN_TREE},   {"BIDDING", Source::OWN_TREE},
        {"HEADLINES", Source::OWN_TREE},     {"GAME OVER", Source::OWN_TREE},
        {"CHAT", Source::OWN_TREE},          {"LOAD SAVE", Source::RESOURCES},
        {"OPTIONS", Source::RESOURCES},      {"HISTORY DIALOG", Source::RESOURCES},
        {"QUALITY DIALOG", Source::RESOURCES}, {"HELP", Source::OWN_TREE},
        {"GRAPH", Source::RESOURCES},
    }};

    VCGame();
    ~VCGame() override;

    // ---- Set-up ----------------------------------------------------------------------------
    using gui::VContainer::init;
    // The container's init (false ends it), then the selection, bookkeeping, sounds, the
    // reusable show and hide events and the money format.
    bool init() override;
    // Once per game binds the children and prepares the screen; on every show re-applies the
    // restored game's steps and the browsing mode. A failure is logged and ends the set-up.
    void doVisibleSetup() override;
    // Hides the child screens and dialogs, and stops being the game screen link.
    void doVisibleCleanup() override;
    // Black, the game background six times across, the skin's bar and header, the frame.
    void drawDefault(gui::VRK2D& g) override;
    // The front end's reset for a new game: the next show runs the once-per-game set-up.
    static void resetForNewGame();

    // ---- Events ----------------------------------------------------------------------------
    // The course of the game, after the children heard it: phases open and close the round,
    // the placement, the bidding and the end; true only for the game's cancellation, which
    // leaves for the main menu.
    bool processEventFromParent(event::VRKEvent& e) override;
    // What the player does, by the ID of the widget that reports it: the help line, the
    // selection table (submit, panels, dialogs, buildings, squares, layers, deals, chat),
    // and the builders' and panels' own game events. False unless the container consumed it.
    bool processEventFromChild(event::VRKEvent& e) override;
    // While the round takes input and the screen shows: Alt+C the chat (multiplayer), F1 the
    // help, F2/F3 the in-game save and load, F4 the options (single player).
    void keyReleased(const platform::KeyEvent& e) override;
    static constexpr int32_t KEY_C = 67;
    // F7: the developer's key that opens the cheat dialog while DisplayBuffer::ALLOW_CHEAT.
    static constexpr int32_t KEY_CHEAT = 118;
    // The local player's companies still unplaced go on squares drawn with the game's dice:
    // each company tries each square at most once; one that no square takes is logged and
    // skipped. The end of the placement is announced once, after the last company. Nothing
    // on a client: the host places them when the end of its placement reaches it.
    void placeRemainingCompanies();

    // The in-game save and load (the escape menu's SAVE and LOAD, F2 and F3) are offered:
    // the order submission of a single-player game, while mAllowLoadSave holds, no overlay
    // is open and the screen shows. Both open the load and save screen in its place.
    bool offersLoadSave() const;
    // The cheat dialog "CHEAT" opened for this screen; refused (false) in a networked game,
    // where a cheat on one machine would part the machines.
    bool openCheatDialog();

    // ---- Round bookkeeping -----------------------------------------------------------------
    virtual int32_t addOrder(const std::shared_ptr<Order>& order, OrderTakings takings = {});
    virtual void removeOrder(const std::shared_ptr<HistoryObject>& entry);
    virtual void setCurrentOrder(int32_t id) { mCurrentOrder = id; }
    virtual int32_t getCurrentOrder() const { return mCurrentOrder; }
    virtual void setExecMakingOrder(Executive* e);
    virtual Executive* getExecMakingOrder() const { return mExecMakingOrder; }
    virtual bool hasPlayerSubmitted(int32_t player) const;
    virtual void setPlayerSubmitted(int32_t player);
    virtual void resetSubmittedPlayers();
    virtual const std::optional<std::vector<std::shared_ptr<Headline>>>& getHeadlines() const { return mHeadlines; }
    // The local player's order set of the round: the game state's own.
    std::shared_ptr<OrderSet> getOrderSet();
    // A headline of the round, for the next ticker (MAKE_DEAL is held back to the boundary).
    void addHeadline(const std::shared_ptr<Headline>& h);

    // ---- Selection, layers and bottom-bar controls -----------------------------------------
    virtual void setSelectMode(int32_t mode);
    virtual int32_t getSelectMode() const { return mSelectMode; }
    virtual void setLayer(int32_t layer);
    virtual void switchLayer(int32_t layer);
    int32_t getLayer() const override { return mLayer; }
    std::shared_ptr<gui::BoardTile> getSelectedBoardTile() const override { return mSelectedBoardTile; }
    virtual std::shared_ptr<gui::MFD> getCurrentMFD() const { return mCurrentMFD; }
    virtual void setCurrentMFD(const std::string& id);
    Executive* getNearestExecutive() const override { return mNearestExecutive; }
    Company* getSelectedCompany() const override { return mSelectedCompany; }
    std::shared_ptr<gui::Building> getSelectedBuilding() const override { return mSelectedBuilding; }
    virtual void setSelectedBuilding(std::shared_ptr<gui::Building> b) { mSelectedBuilding = std::move(b); }
    virtual void setSelectedBoardTile(std::shared_ptr<gui::BoardTile> t) { mSelectedBoardTile = std::move(t); }
    virtual void setExec(Company* company);
    virtual void setCompanyAndExec(const std::shared_ptr<gui::Building>& building, bool highlight);
    virtual void setupRightBottomButtons();
    virtual void enableConfirm(bool on);
    virtual std::shared_ptr<gui::VComponent> getConfirmButton() const;
    virtual void enableSubmit(bool on);
    void checkLayerButtons();
    bool allowForCurrentPhase() const;
    void highlightProductRadius(const gui::Building* b);
    void playTileSound(const gui::BoardTile* tile);
    // Places the selected company on the square during initial placement; false when the
    // game state refuses. After the last company the end of placement is announced.
    //
    // On a client the placement goes to the host, and true means that it went: the building
    // stands and the next company is selected when the host passes the placement back
    // (hostPlaced); a refusal shows CANT_PLACE_COMPANY and leaves the company selected
    // (hostRefused). One placement at a time: false while one awaits the host's word.
    bool placeCompany(int32_t x, int32_t y);
    // The companies still to be placed, the first of them selected.
    void setCompaniesToPlace(std::vector<Company*> companies);

    // ---- Ticker ----------------------------------------------------------------------------
    void sortAndFilterHeadlines();
    void updateMarquee();
    std::string createStockTicker(int32_t corpIndex) const;
    // The round's deal headlines join the rest (the round boundary).
    void releaseDealHeadlines();

    // ---- Saved game ------------------------------------------------------------------------
    // The screen's share of a saved game: the company layer, the round's lists, the ticker's
    // headlines, the panel shown and the order set. A save between layers first switches to
    // the corporate layer; the board and the company layer are made viewable again. False
    // (logged, the stream failed) when a write failed.
    bool saveGameState(io::VRKDataOutputStream& out) override;
    // The share of a game that no screen has shown yet, as a screen of it would write it at
    // the start of a round: a building for each company on the board, no lists, no ticker,
    // the local player's order set. For a saved game written without screens.
    static bool saveNewGameState(io::VRKDataOutputStream& out);
    // Reads the whole share before changing anything: counts are checked against the bytes
    // left and their caps, headline kinds and corporations against their ranges, and every
    // building's company against the game's registry. A bad or cut record is logged, fails
    // the stream and leaves the screen as it was (false); a whole one is installed and the
    // screen rebuilt around it.
    bool loadGameState(io::VRKDataInputStream& in);
    // The share's steps in a whole game's load (GameScreenBlock): the block read whole into a
    // pending share (nothing after it), its buildings' companies looked up in the registry
    // read, then the pending share installed as loadGameState installs it, or dropped.
    bool checkGameState(const std::vector<uint8_t>& block) override;
    bool fitsWorld(const GameObjMgr& world) const override;
    // The buildings, the selection, the marked buildings and the order set let go.
    void releaseWorld() override;
    void takeGameState() override;
    void dropGameState() override;
    // The next showing continues the loaded game (mSaveGame).
    void markLoadedGame() override;
    // Whether the bytes hold one whole share and nothing after it (logged when not).
    static bool isShare(const std::vector<uint8_t>& block);
    static constexpr int32_t MAX_SAVED_SITES = 10;
    static constexpr int32_t LAST_HEADLINE_KIND = 41;
    static constexpr int32_t LAST_CORP_INDEX = 10;

    // ---- GameScreenLink --------------------------------------------------------------------
    void showHelp(const std::string& text) override;
    bool playsBuildingTileSound() const override { return mPlayBuildingTileSound; }
    const util::MoneyFormat& getNumberFormat() const override { return mDF; }

    // ---- Class-wide state, shared with the order builders and the overlays ------------------
    static void setHelp(const std::string& text);
    static bool isExecUsed(int32_t execId);
    static void addUsedExec(int32_t execId);
    static void addUndoBuilding(const std::shared_ptr<gui::Building>& b);
    static void cleanupUndoBuildings(bool revert);
    static void addNewCompanyLocation(int32_t x, int32_t y);
    static bool alreadyBuildingThere(int32_t x, int32_t y);
    static void setEvidenceList();
    static bool anyEvidenceOn(int32_t corpIndex);
    static bool anyEvidenceOnAnyone();
    static void sleep(int32_t millis);

    static inline gui::Audible* mNewTurnSound = nullptr;
    static inline gui::Audible* mNewGameSound = nullptr;
    static inline std::vector<std::shared_ptr<gui::Building>> mUndoBuildings;
    static inline std::shared_ptr<gui::VTextComponent> mHelp;
    static inline std::vector<util::VRKPoint> mNewCompanies;
    static inline std::vector<int32_t> mUsedExecs;
    static inline int32_t mNewCompanyCount = 0;
    // Always built: the resource file's pattern (a default one where it has none) with the
    // session locale's symbols, or the default symbols without a locale.
    static inline util::MoneyFormat mDF = util::MoneyFormat(util::MoneyFormat::DEFAULT_PATTERN, {});
    static inline bool mDoOncePerGame = false;
    static inline bool mAcceptNewCompany = false;
    static inline bool mSaveGame = false;
    static inline bool mAllowLoadSave = false;
    static inline bool mPlayBuildingTileSound = true;
    static inline std::array<std::vector<std::shared_ptr<Evidence>>, 6> mEvidenceList;

    // ---- State, for the panels and tests ----------------------------------------------------
    bool isInitialized() const { return mInitialized; }
    // The local player has submitted this round's orders (set by the submit, cleared at the
    // round boundary).
    void setSubmittedThisTurn(bool on) { mSubmittedThisTurn = on; }
    // The player indices whose stock the ticker quotes: those still in the game, less the
    // sixth seat in scenario 2.
    static std::vector<int32_t> quotedPlayers();
    int32_t getPlayer() const { return mPlayer; }
    int32_t getSkinID() const { return mSkinID; }
    gui::Audible* getCurrentTileSound() const { return mCurrentTileSound; }
    const std::vector<std::shared_ptr<Headline>>& getHeadlineVector() const { return mHeadlineVector; }
    const std::vector<std::shared_ptr<Headline>>& getDealCutVector() const { return mDealCutVector; }
    // The bound child of that ID (null when the resource file lacks it).
    std::shared_ptr<gui::VComponent> boundChild(std::string_view id) const;
    // How often each missing child was logged (once at most).
    const std::set<std::string>& missingChildren() const { return mMissing; }

private:
    struct Share;
    static std::shared_ptr<const Share> readShare(io::VRKDataInputStream& in);
    static std::shared_ptr<const Share> checkShare(const std::vector<uint8_t>& block);
    // The share's fields after the company layer's record.
    static void writeRound(io::VRKDataOutputStream& out, int32_t newCompanyCount,
                           const std::vector<util::VRKPoint>& sites, const std::vector<int32_t>& usedExecs,
                           const std::vector<std::string>& undo, const std::vector<std::shared_ptr<Headline>>& headlines,
                           const std::vector<std::shared_ptr<Headline>>& pending, const std::string& panel,
                           OrderSet* orders);
    // False (logged, the screen as it was) when a building names no company of the game.
    bool installShare(const Share& share);
    void oncePerGameSetup();
    void gameEvent(const event::GameEvent& e);
    void uiEvent(event::UIEvent& e);
    void childGameEvent(event::GameEvent& e);
    // The help text id for a widget's ID, or -1.
    int32_t helpTextFor(const std::string& id) const;
    void select(event::UIEvent& e, gui::VComponent* source, const std::string& id, bool placing);
    void submit();
    void buildingClicked(event::VRKEvent& e, gui::VComponent* source, bool placing);
    void tileClicked(event::VRKEvent& e, gui::VComponent* source, bool placing);
    void forwardToEditor(event::VRKEvent& e);
    void openHistory();
    void openOptions();
    // Hides this screen and shows the bound screen of that ID (in the state, when given),
    // coming back here.
    void openInPlace(std::string_view id, std::optional<int32_t> state);
    void toggleChat();
    // The one hook of the in-game save and load (menu entries and F2/F3).
    void saveOrLoadInGame(bool save);
    std::shared_ptr<gui::ProcessEventInterface> receiver();
    // The steps after a whole load: the board rebuilt, the selection, the panels.
    void rebuildAfterLoad();
    // Patent marks of the loaded orders, which a rebuilt board has lost.
    void markPatents();
    void startPhase(int32_t phase);
    void startOrderSubmission();
    void endPlacement();
    // The buildings' plans dropped and re-sorted, the squares' patent marks cleared.
    void resetBoardForRound();
    void gameOver();
    void boundary();
    // Hides the board, the company layer and the ticker (the bidding, game-over and graph
    // screens take their place).
    void hideBoard();
    // The text on the help line whatever the tool-tip setting (the placement's instruction).
    void showOnHelpLine(const std::string& text);
    // The next company to place is selected; after the last, the end of placement is
    // announced (to this machine: every seat announces its own end).
    void selectNextCompany();
    // The selected company stands on the board now: its building is drawn and the next is
    // selected.
    void companyPlaced();
    // The host's word on a placement of this client's player (PLACE_COMPANY passed back,
    // PLACEMENT_REFUSED; see placeCompany). Nothing on the host or in a single-player game.
    void hostPlaced(const event::GameEvent& e);
    void hostRefused(const event::GameEvent& e);
    // Hides the game screen and shows the main menu.
    void leaveForMain();
    // VISIBLE_ON/OFF to a bound child (skipped when missing).
    void showChild(std::string_view id, bool visible);
    bool childVisible(std::string_view id) const;
    // The hiring dialog "HIRE PROSPECT" of the own tree, or null.
    std::shared_ptr<HireProspectScreen> hiringDialog() const;
    // The hiring dialog's prospects of the round built anew.
    void refreshProspects();
    void bindChildren();
    std::shared_ptr<gui::VComponent> lookUp(const ChildEntry& entry) const;
    // A UI event to the direct child of a container (skipped when either is missing).
    void sendTo(const std::shared_ptr<gui::VComponent>& holder, std::string_view id, int32_t eventId, int32_t attr);
    void sendToSelf(std::string_view id, int32_t eventId, int32_t attr);
    void setOn(const std::shared_ptr<gui::VComponent>& holder, std::string_view id, int32_t attr, bool on);
    std::shared_ptr<gui::VComponent> bottomChild(std::string_view id) const;
    // The local corporation's executives: true when any still has orders left.
    bool anyOrdersLeft() const;
    void giveBack(OrderTakings& takings);
    void redrawBottom();
    QLZState* state() const;

    std::shared_ptr<gui::DialogMgr> mDialogMgr;
    std::shared_ptr<gui::QLZMarquee> mMarquee;
    std::vector<WorldLink<Company>> mCompanyList;
    size_t mNextCompany = 0;
    WorldLink<Company> mSelectedCompany;
    std::shared_ptr<gui::Building> mSelectedBuilding;
    std::shared_ptr<gui::BoardTile> mSelectedBoardTile;
    std::shared_ptr<gui::MFD> mCurrentMFD;
    bool mInitialized = false;
    int32_t mSelectMode = SELECT_NORMAL;
    int32_t mCurrentOrder = -1;
    std::shared_ptr<OrderSet> mOrderSet;
    WorldLink<Executive> mNearestExecutive;
    WorldLink<Executive> mExecMakingOrder;
    int32_t mLayer = LAYER_CORP;
    int32_t mSkinID = 0;
    std::array<std::shared_ptr<gui::VButton>, 4> mLayerButtons;
    std::shared_ptr<gui::VContainer> mGameBottom;
    std::shared_ptr<gui::CompanyLayer> mCompanyLayer;
    std::shared_ptr<gui::Board> mBoard;
    // Every bound child by ID (the typed fields above are views of some of them).
    std::map<std::string, std::shared_ptr<gui::VComponent>, std::less<>> mChildren;
    std::set<std::string> mMissing;
    int32_t mPlayer = 0;
    std::vector<std::shared_ptr<Headline>> mHeadlineVector;
    std::vector<std::shared_ptr<Headline>> mDealCutVector;
    std::optional<std::vector<std::shared_ptr<Headline>>> mHeadlines;
    gui::Audible* mCurrentTileSound = nullptr;
    std::array<bool, 6> mSubmittedPlayers{};
    bool mGotOrderSubmission = false;
    bool mSubmittedThisTurn = false;
    // What each order of the round took, by order; an entry goes with its order.
    std::vector<std::pair<std::weak_ptr<Order>, OrderTakings>> mTakings;
    // The share checked by checkGameState, until it is taken or dropped.
    std::shared_ptr<const Share> mPendingShare;
};

}  // namespace vrk::ge::screens
