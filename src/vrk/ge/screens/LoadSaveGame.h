#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/screens/SavedGameHeader.h"

namespace vrk::ge::gui {
class ProcessEventInterface;
class VScrollableContainer;
class VTextComponent;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

class GameScreenBlock;

// The load and save screen "LOAD SAVE": the save files of the program's "save" folder as
// slots ("SLOT0", "SLOT1", ... in the list "LIST"), the header of the chosen one, a
// description ("ENTRY") in save mode, START and CANCEL, and a progress bar ("PROGRESS").
// State 0 opens it to load, any other state to save.
//
// A saved game is the header (SavedGameHeader), the game screen's block (a 32-bit length
// and that many bytes) and the world (Mgr's envelope) to the end of the file. A load reads
// and checks all of it before anything is replaced; a save writes to a temporary file
// renamed over the slot. Either reports its failure: the screen then says so and stays.
//
// Threads: shown and clicked under the graphics lock on the input thread; load and save run
// inside the START handler, and their progress arrives on the same thread.
class LoadSaveGame : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.LoadSaveGame")
    static constexpr const char* CNAME = "LoadSaveGame";
    static constexpr bool DB = false;
    // Pixels of the load bar per read step; 100 steps fill its 300 pixels.
    static constexpr int32_t PROGRESS_INCR = 3;
    static constexpr int32_t BAR_WIDTH = 300, BAR_HEIGHT = 14;
    // A save reports every WRITE_STEP bytes; the bar runs through ten steps and restarts.
    static constexpr int32_t WRITE_STEP = 5000;
    // The longest game screen block read.
    static constexpr int32_t MAX_BLOCK_BYTES = 8 << 20;

    // ---- Save files --------------------------------------------------------------------
    // The folder of the save slots (made when missing) and the first slot name
    // "save_NN.sav" (two digits at least) that does not exist yet.
    static std::string saveFolder();
    static std::string getNextSaveName();
    // The autosave of the round, "autosave/asave_NN.sav" (it may exist); "blah.sav" when
    // the folder neither exists nor can be made.
    static std::string getNextAutoSaveName(int32_t round);
    // The tutorial's saved game.
    static std::string tutorialFile();
    // A numbered file name: prefix, the number with at least two digits, ".sav".
    static std::string numberedName(const std::string& prefix, int32_t n);

    // Loads the whole game from file. The header, the game screen's block (checked by the
    // game) and the world are read before any of them is taken: false (logged) leaves the
    // running game and the game screen as they were. The session's "version" holds the
    // file's while the world is read and the program's afterwards. Progress goes to the
    // receiver as NOTIFY_READ, every mInterval bytes (a hundredth of the file).
    static bool load(const std::string& file, GameScreenBlock* game, gui::ProcessEventInterface* receiver);
    // Saves the running game into file (through a temporary file renamed over it), with
    // the description; progress as NOTIFY_WRITE every WRITE_STEP bytes. False (logged)
    // keeps the old file.
    static bool save(const std::string& file, GameScreenBlock* game, gui::ProcessEventInterface* receiver,
                     const std::string& description);
    // The string id of the message that a failed save into file shows: it tells of the
    // saved game kept only where a file is there (a failed save leaves it as it was).
    static int32_t failedSaveMessage(const std::string& file);
    // The header of file; false when it cannot be read whole (what was read is kept).
    static bool readHeader(const std::string& file, SavedGameHeader& header);

    static int64_t mFileSize;
    static int32_t mInterval;

    // ---- The screen --------------------------------------------------------------------
    bool init() override;
    bool processEventFromChild(event::VRKEvent& e) override;
    void drawPostViewable(gui::VRK2D& g) override;
    void doVisibleSetup() override;
    void doVisibleCleanup() override;

    // The description of a file's header; the file name when it cannot be read.
    std::string getDescription(const std::string& file);
    // The header of the file into the shown fields.
    void getFileInfo(const std::string& file);
    // The selected slot's load or save may go ahead; otherwise a message box says why.
    bool okayToLoad();
    bool okayToSave();

    // The game screen whose block loads and saves go through: the game screen "GAME" of the
    // resource registry, unless another is set (tests).
    void setGame(GameScreenBlock* game) { mGameOverride = game; }
    // The resource registry's "GAME" as a block (null without one).
    static GameScreenBlock* gameScreen();
    const SavedGameHeader& getCurrent() const { return mCurrent; }
    bool isLoadMode() const { return mLoadMode; }
    gui::VScrollableContainer* getList() const { return mList.get(); }

private:
    GameScreenBlock* game() const;
    void clearCurrent();
    void addSlot(int32_t i, const std::string& file, const std::string& label);
    void selectSlot(const std::shared_ptr<gui::VTextComponent>& slot);
    void showBar(int32_t width, bool restarted);
    void startLoad();
    void startSave();

    bool mLoadMode = true;
    std::shared_ptr<gui::VTextComponent> mCurrentSlot;
    std::shared_ptr<gui::VScrollableContainer> mList;
    std::shared_ptr<gui::VComponent> mProgressBar;
    std::string mEmpty;
    GameScreenBlock* mGameOverride = nullptr;
    SavedGameHeader mCurrent;
};

}  // namespace vrk::ge::screens
