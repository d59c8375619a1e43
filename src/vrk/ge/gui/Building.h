#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Observable.h"
#include "platform/Registration.h"
#include "platform/Value.h"
#include "vrk/ge/gui/AnimListener.h"
#include "vrk/ge/gui/QLZAnimSequence.h"
#include "vrk/ge/gui/VComponent.h"

namespace vrk::ge {
class Company;
class HistoryObject;
}  // namespace vrk::ge

namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io

namespace vrk::ge::util {
class VRKRect;
}

namespace vrk::ge::gui {

class Audible;
class BoardLink;

// A building's saved record as read, before it is taken (Building::readSaved).
struct BuildingRecord;

// The widget of one company on the market board: the company's building in its owner's
// skin (cel by department count), the markers, event icons and numbers of the board, the
// company's standing effects (firewall, lawsuit, virus, lockdown, lockout, legal scrutiny,
// secure passwords, lawyer bloat) as looping animations, and the animations of the
// company's history records in two queues, pending (this round's orders, as previews) and
// active (results being shown). For order entry it keeps a plan over the six department
// slots. The local player's headquarters starts a pulse along the network every 3500 ms.
//
// The company layer (the parent, a CompanyLayerLink whose value is the board layer shown)
// creates, owns and saves its buildings. The building observes its company, is ticked by
// the clock while it is the local headquarters, and listens to frames while it has
// something to animate. All three registrations are undone when the company is rebound,
// when the company asks for the building's removal, by detach(), and when the building is
// freed. The company must outlive its binding.
//
// Threads: records, the plan and the clock tick arrive on the clock thread; the frame pass
// and drawing run on the display thread. Geometry, picture and base point change under the
// graphics lock (lockTree), which drawing holds. Each queue and the standing-effect slots
// have their own lock; no two of them are held at once, none is held while the screen,
// the company layer or the game screen is called, and the graphics lock is taken before
// any of them. Event flags, counts and listening state are atomic.
class Building : public VComponent, public AnimListener, public platform::Observer<platform::Value> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.Building")
    static constexpr const char* CNAME = "Building";
    static constexpr bool DB = false;
    static constexpr int32_t TILE_X = 60;
    static constexpr int32_t TILE_Y = 44;
    static constexpr int32_t TILE_HALF_X = 30;
    static constexpr int32_t TILE_HALF_Y = 22;
    static constexpr int32_t CAN_ADD_DEPT = 0;
    static constexpr int32_t TOO_MANY_DEPTS = 1;
    static constexpr int32_t TWO_ADMINS_ERROR = 2;
    static constexpr int8_t DS_AVAILABLE = 0;
    static constexpr int8_t DS_MIGHT_BE_USED = 1;
    static constexpr int8_t DS_USED = 2;
    static constexpr int32_t HQ_PULSE_DELAY = 3500;
    static constexpr int32_t ANIM_FIREWALL = 0;
    static constexpr int32_t ANIM_LAWSUIT = 1;
    static constexpr int32_t ANIM_VIRUS = 2;
    static constexpr int32_t ANIM_LOCKDOWN = 3;
    static constexpr int32_t ANIM_LOCKOUT = 4;
    static constexpr int32_t ANIM_LEGAL_SCRUTINY = 5;
    static constexpr int32_t ANIM_SECURE_PASSWORDS = 6;
    static constexpr int32_t ANIM_LAWYER_BLOAT = 7;
    static constexpr int32_t SPECIFIC_ANIM_COUNT = 8;
    static constexpr int32_t MOVED_NONE = 0;
    static constexpr int32_t MOVED_DESTINATION = 1;
    static constexpr int32_t MOVED_SOURCE = 2;
    static constexpr int32_t DEPT_SLOTS = 6;
    // The first saved-game layout whose building record ends with the lawsuit flag.
    static constexpr int32_t SUING_VERSION = 19981013;
    // The fewest bytes a saved building record takes (no ID, no history records, no
    // lawsuit flag).
    static constexpr int32_t MIN_SAVED_BYTES = 79;

    using Sequence = QLZAnimSequence::Ptr;
    using Record = QLZAnimSequence::Record;

    Building();
    ~Building() override;

    std::string toString() const override;
    // The base init, then an empty plan, no effects, empty queues, bank 0 current.
    bool init() override;
    // Slot 6: mouse over (help line, the layer's mouse building); slot 3: selection sound.
    void notifySelectedObject(bool selected, int32_t slot) override;
    void drawViewable(VRK2D& g) override;
    void drawPostViewable(VRK2D& g) override { drawBuildingIcons(g); }
    void drawDefault(VRK2D& g) override;
    // The headquarters pulse, on the clock.
    void animate(int64_t now) override;

    // Department plan; slots outside 0 .. 5 are refused (logged) and read as available.
    int32_t canAddNewDept(int32_t type) const;
    bool addNewDept(int32_t type);
    void setNewDept(int32_t type);
    // Takes the last planned department of that type out of the plan (an order taken back).
    void removeNewDept(int32_t type);
    std::array<int32_t, DEPT_SLOTS> getNewDepts() const { return mNewDepts; }
    // The board layer shown: the parent's value (0 when there is no parent).
    int32_t currentLayer() const;
    int32_t getOwner() const;
    bool isSuingThisTurn() const { return mSuingThisTurn; }
    void setSuingThisTurn(bool on) { mSuingThisTurn = on; }
    void setDeptState(int32_t slot, int32_t state);
    // With the computer-core rule; the third argument is not used.
    void setDeptState(int32_t slot, int32_t state, int32_t unused);
    int32_t getDeptState(int32_t slot) const;
    void setDownsizeDept(int32_t slot, bool on);
    bool isDeptBeingDownsized(int32_t slot) const;
    bool isDeptUsed(int32_t slot) const;
    platform::Color getDeptColor(int32_t slot) const;
    void changeMightBeUsed(bool drop);
    void clearDeptInfo();
    int32_t getMovedBuilding() const { return mMovedBuilding; }
    void setMovedBuilding(int32_t moved) { mMovedBuilding = moved; }
    bool isMovedDestination() const { return mMovedBuilding == MOVED_DESTINATION; }
    bool isMyHQ() const { return mIsMyHQ; }
    int32_t getStoredHackingPts() const { return mHackingPts; }

    void setCompany(Company* company) { setCompany(company, MOVED_NONE); }
    // Binds the company: a move destination neither observes it, nor pulses, nor refreshes.
    void setCompany(Company* company, int32_t moved);
    // The company; null once the game it belongs to has ended (GameObjMgr's worlds), as a
    // WorldLink reads, so a building kept past the game's end names no freed company.
    Company* getCompany() const;
    int32_t getHackingPts() const;
    // Undoes the company observation, the clock and the frame listening (a layer removing
    // the building calls it).
    void detach();

    // Clears the current bank and makes the other one current.
    void clearEventFlags();
    std::array<bool, 4> getEventFlags() const;
    int32_t getEventFlagsIndex() const { return mEventFlagsIndex.load(); }
    void setAnimSound(bool) {}

    // The animation queue.
    bool hasAnimation() const;
    void moveSequences();
    void updateDrawingVars();
    void evaluateAnimStatus();
    Sequence createSequence(const Record& h);
    void addPendingAnimation(const Record& h);
    void removePendingAnimation(const HistoryObject* h);
    void clearPendingAnimations();
    void addActiveAnimation(const Record& h);
    void clearActiveAnimations();
    // One frame of one sequence; the changed area joins `changed`. True when it changed on
    // the screen.
    bool updateSingleSequence(QLZAnimSequence& sequence, int32_t layer, int64_t now, util::VRKRect& changed);
    bool updateSequences(std::vector<Sequence>& queue, int32_t layer, int64_t now, util::VRKRect& changed);
    void animUpdate(platform::Object* source, const char* message, int32_t attribute, int32_t value,
                    int64_t now) override;
    void drawAnimations(VRK2D& g);
    bool hasAnimations() const { return mHasAnimations.load(); }
    bool isAnimListener() const { return mIsAnimListener.load(); }
    int32_t getPendingCount() const { return mPendingCount.load(); }
    int32_t getActiveCount() const { return mActiveCount.load(); }
    std::vector<Sequence> getPendingSequences() const;
    std::vector<Sequence> getActiveSequences() const;
    Sequence getSpecificAnim(int32_t index) const;
    int32_t getBaseX() const { return mBaseX; }
    int32_t getBaseY() const { return mBaseY; }

    // The company's notifications: a history record goes to the queues, "remove" takes the
    // building out of its layer.
    void update(platform::Observable<platform::Value>& source, const platform::Value& arg) override;
    // The record's arrival by its status.
    void update(const Record& h);
    void doUpdate();
    void drawBuildingIcons(VRK2D& g);

    void saveGameState(io::VRKDataOutputStream& out);
    // Reads the record whole before anything changes: a short or malformed record, counts
    // beyond the bytes left, an id that names no company or values out of range are logged,
    // leave the stream failed and the building as it was, and give false.
    bool loadGameState(io::VRKDataInputStream& in);
    // The two steps of loadGameState, for a load that reads a record before the world it
    // names is there. A record read whole and in range, its company still an id (null,
    // logged, the stream failed, otherwise).
    using Saved = BuildingRecord;
    static std::shared_ptr<const Saved> readSaved(io::VRKDataInputStream& in);
    // The company id of a record (-1 for none).
    static int32_t companyIdOf(const Saved& s);
    // The record becomes the building's; false (logged, the building as it was) when its
    // company id names no company of the world.
    bool takeSaved(const Saved& s);

    // (departments + 1) / 2 - 1.
    static int32_t getBuildingCel(int32_t departments) { return (departments + 1) / 2 - 1; }
    void setCurrentSound();
    static Audible* getCurrentSound() { return mCurrentSound.load(); }
    static void drawBuildingIcons(VRK2D& g, Company* c, Building* b, int32_t layer, int32_t x, int32_t y, int32_t w,
                                  int32_t h);
    // The board view shared by all buildings; it must outlive its use.
    static void setBoard(BoardLink* board) { mBoard.store(board); }
    static BoardLink* getBoard() { return mBoard.load(); }

private:
    void bindCompany(Company* company, int32_t moved);
    void listenToFrames(bool on);  // under mListenerMutex
    void markChanged(const util::VRKRect& r);
    void setSpecificAnim(int32_t index, Sequence sequence);
    std::shared_ptr<VContainer> layer() const;
    bool validSlot(int32_t slot, const char* what) const;
    bool isMine() const;

    std::atomic<Company*> mCompany{nullptr};
    // The world the company was bound in.
    std::atomic<uint64_t> mCompanyWorld{0};
    std::array<int32_t, DEPT_SLOTS> mNewDepts{};
    std::array<int8_t, DEPT_SLOTS> mDeptState{};
    std::array<bool, DEPT_SLOTS> mDownsize{};
    bool mSuingThisTurn = false;
    bool mIsMyHQ = false;
    int32_t mHackingPts = 0;
    mutable std::mutex mPendingMutex;  // guards mPendingSequence
    std::vector<Sequence> mPendingSequence;
    mutable std::mutex mActiveMutex;  // guards mActiveSequence
    std::vector<Sequence> mActiveSequence;
    mutable std::mutex mSpecificMutex;  // guards mSpecificAnims and the use of their sequences
    std::array<Sequence, SPECIFIC_ANIM_COUNT> mSpecificAnims;
    std::atomic<int32_t> mPendingCount{0};
    std::atomic<int32_t> mActiveCount{0};
    std::atomic<int32_t> mSpecificCount{0};
    std::shared_ptr<util::VRKRect> mStencilRect;
    int32_t mBaseX = 0;
    int32_t mBaseY = 0;
    std::mutex mListenerMutex;  // keeps the frame registration in step with mIsAnimListener
    std::atomic<bool> mIsAnimListener{false};
    std::atomic<bool> mHasAnimations{false};
    std::array<std::array<std::atomic<bool>, 4>, 2> mEventFlags{};
    std::atomic<int32_t> mEventFlagsIndex{0};
    int32_t mMovedBuilding = MOVED_NONE;
    std::atomic<bool> mCurrentTarget{false};
    platform::Registration mObservation;

    static inline std::atomic<BoardLink*> mBoard{nullptr};
    static inline std::atomic<Audible*> mCurrentSound{nullptr};
};

}  // namespace vrk::ge::gui
