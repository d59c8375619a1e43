/*
 * Writes and reads saved games and runs the screen on which the player picks one. A file holds a
 * header, the length of the game screen's block, that block and then the world; save and load must
 * keep to the same order. On the screen, doVisibleSetup fills the list with slots, selectSlot
 * remembers one, and START leads to startLoad or startSave. Both hand this screen to the streams
 * as receiver, and the progress events are turned into the width of the bar. A slot's help text
 * carries its file path, its text the description.
 */
#include "vrk/ge/screens/LoadSaveGame.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/InternalContainer.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VMessageBox.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/ShellID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/screens/ContainerZero.h"
#include "vrk/ge/screens/GameScreenBlock.h"
#include "vrk/ge/screens/LoadSaveFilter.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(LoadSaveGame);

namespace fs = std::filesystem;
using event::UIEvent;

// Shared by all instances: load stores the size and the step here, and the progress handler
// divides by the step. It starts at 1 so that a division before any load is defined.
int64_t LoadSaveGame::mFileSize = 0;
int32_t LoadSaveGame::mInterval = 1;

namespace {

// SLOT_W is the fallback for a list without an inner container. SLOT_H is also the scroll
// increment, so one step moves the list by one slot.
constexpr int32_t SLOT_W = 302, SLOT_H = 18;
// The header box is drawn from x 289 and is 304 wide, so it ends at 593; texts between 292 and 591
// stay inside it.
constexpr int32_t HEADER_X = 292, HEADER_RIGHT = 591, HEADER_Y1 = 157, HEADER_Y2 = 173;

// Falls back to the current directory when there is no session or no "path" parameter.
std::string programFolder() {
    const SessionMgr* session = Mgr::getSessionMgr();
    return session ? session->getParameterString("path").value_or(".") : ".";
}

// The folder under the program folder, made when missing; empty when it is no folder and
// cannot be made.
std::string subFolder(const char* name) {
    const fs::path folder = fs::path(programFolder()) / name;
    std::error_code ec;
    // Errors go into ec instead of being thrown. The second test decides the result, so a folder
    // that appeared in the meantime is accepted too.
    if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec) ? folder.string() : std::string();
}

std::optional<std::string> shell(int32_t id) {
    const auto table = util::StrMgr::getTable("Shell");
    return table ? table->get(id) : std::nullopt;
}

// Puts the session's "version" back when it goes out of scope.
class VersionScope {
public:
    // Sets "version" to the file's own number for as long as the object lives, so code that asks
    // the session while the world is read gets the version the file was written with.
    explicit VersionScope(int32_t fileVersion) : mSession(Mgr::getSessionMgr()) {
        if (mSession) {
            mProgram = mSession->getParameterInt("version");
            mSession->putParameter("version", fileVersion);
        }
    }
    // Being a destructor, it puts the program's version back even when reading the world throws.
    ~VersionScope() {
        if (mSession) mSession->putParameter("version", mProgram);
    }
    // A copy would write the version back a second time, perhaps after the session had moved on.
    VersionScope(const VersionScope&) = delete;
    VersionScope& operator=(const VersionScope&) = delete;

private:
    SessionMgr* mSession;
    int32_t mProgram = SessionMgr::VERSION;
};

}  // namespace

// ---- Save files ------------------------------------------------------------------------

std::string LoadSaveGame::numberedName(const std::string& prefix, int32_t n) {
    // One digit gets a leading zero, so that sorting by name follows the numbers up to 99: 7 gives
    // "save_07.sav" and 12 gives "save_12.sav". A negative number gets no zero.
    return prefix + (n >= 0 && n < 10 ? "0" : "") + std::to_string(n) + std::string(LoadSaveFilter::SUFFIX);
}

std::string LoadSaveGame::saveFolder() { return subFolder("save"); }

// Returns the first free number, so gaps are used again: with save_00 and save_02 present the
// result is save_01. It neither makes the folder nor reserves the file; doVisibleSetup calls
// saveFolder() beforehand.
std::string LoadSaveGame::getNextSaveName() {
    const fs::path folder = fs::path(programFolder()) / "save";
    std::error_code ec;
    for (int32_t n = 0;; ++n) {
        const fs::path name = folder / numberedName("save_", n);
        // On an error exists() returns false, so the search ends with this name instead of running
        // on.
        if (!fs::exists(name, ec)) return name.string();
    }
}

// The round is the number, so a round always maps to the same name: round 4 gives "asave_04.sav".
// Unlike getNextSaveName, it does not look for a free one.
std::string LoadSaveGame::getNextAutoSaveName(int32_t round) {
    const std::string folder = subFolder("autosave");
    // Without the folder the name is relative and so lands in the working directory.
    if (folder.empty()) return "blah.sav";
    return (fs::path(folder) / numberedName("asave_", round)).string();
}

std::string LoadSaveGame::tutorialFile() {
    return (fs::path(programFolder()) / "tutorial" / "tutorial.sav").string();
}

// Returns false on a failure, but header may then hold the fields read up to that point;
// getDescription and getFileInfo use them.
bool LoadSaveGame::readHeader(const std::string& file, SavedGameHeader& header) {
    try {
        // Read straight from the file: the header's reads stop at its end, however large
        // the saved game behind it, and refuse an overlong string by its length.
        platform::FileInputStream stream(file);
        io::VRKDataInputStream in(stream);
        return header.read(in);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "readHeader(" + file + ") " + platform::describe(e));
        return false;
    }
}

// Reads and checks in stages, so that the running game is given up as late as possible. Any
// standard exception on the way becomes a debug line and a false result.
bool LoadSaveGame::load(const std::string& file, GameScreenBlock* game, gui::ProcessEventInterface* receiver) {
    try {
        if (!game) throw platform::IllegalStateException("no game screen to load into");
        // The size limit applies to the whole file, before any of its content is interpreted.
        const std::vector<uint8_t> bytes = platform::readFile(file, Mgr::MAX_SAVED_GAME_BYTES);
        mFileSize = static_cast<int64_t>(bytes.size());
        // About a hundredth of the file per progress step: 250000 bytes give 2500. A file under
        // 100 bytes would give 0, and the loop below would then never advance, hence the minimum
        // of 1.
        mInterval = std::max<int32_t>(1, static_cast<int32_t>(mFileSize / 100));
        io::UnsyncByteArrayInputStream source(bytes);
        io::VRKDataInputStream in(source);
        in.init(receiver, mInterval);
        SavedGameHeader header;
        if (!header.read(in)) throw platform::IOException("the header was not read whole");
        const int32_t blockSize = in.readInt();
        // The length comes from the file. A negative one would turn into a huge number in the cast
        // to size_t, so the range is tested before the vector is made.
        if (blockSize < 0 || blockSize > MAX_BLOCK_BYTES) throw platform::IOException("a game screen block of " + std::to_string(blockSize) + " bytes");
        in.checkCount(blockSize, blockSize, "game screen block");
        std::vector<uint8_t> block(static_cast<size_t>(blockSize));
        in.readFully(block);
        // Step by step, so that each step reports its progress.
        std::vector<uint8_t> world(static_cast<size_t>(std::max<int64_t>(in.remaining(), 0)));
        // The last piece is cut to what is left: 250 bytes with a step of 100 are read as 100, 100
        // and 50.
        for (size_t at = 0; at < world.size(); at += static_cast<size_t>(mInterval))
            in.readFully(world.data(), static_cast<int>(at), static_cast<int>(std::min<size_t>(mInterval, world.size() - at)));
        in.finish();
        // Checked before the world is touched, so a refused block ends the load while the current
        // world is still in place.
        if (!game->checkGameState(block)) throw platform::IOException("the game screen's block was refused");
        bool loaded = false;
        {
            // The inner block ends the changed version as soon as the world has been read.
            const VersionScope version(header.version);
            loaded = Mgr::loadGameState(world, [game](const GameObjMgr& read) {
                // The order is essential: the new world must fit the checked block before the
                // screen lets go of the old one. Returning false here refuses the load with the
                // old world not yet released.
                if (!game->fitsWorld(read)) return false;
                game->releaseWorld();
                return true;
            });
        }
        if (!loaded) {
            // The block had passed its check but has no world to go with it, so the screen is told
            // to drop it.
            game->dropGameState();
            throw platform::IOException("the world was refused");
        }
        // Comes last, once the world that the block belongs to has been loaded.
        game->takeGameState();
        return true;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "load(" + file + ") " + platform::describe(e));
        return false;
    }
}

// Builds the whole file in memory and writes it at the end, so a failure while the game is being
// collected leaves an existing save untouched. Failures are logged and give false.
bool LoadSaveGame::save(const std::string& file, GameScreenBlock* game, gui::ProcessEventInterface* receiver,
                        const std::string& description) {
    try {
        if (!game) throw platform::IllegalStateException("no game screen to save");
        SessionMgr* session = Mgr::getSessionMgr();
        const PhaseMgr* phases = Mgr::getPhaseMgr();
        if (!session || !phases) throw platform::IllegalStateException("no game to save");
        SavedGameHeader header;
        header.version = session->getParameterInt("version");
        header.description = description;
        header.scenario = session->getParameterInt("scenario");
        header.round = phases->getCurrentRound();
        header.limit = phases->getNumRounds();
        header.versionText = SessionMgr::VERSION_STRING;
        header.date = SavedGameHeader::today();

        // The block goes into its own buffer because its length must be written ahead of it. This
        // stream has no receiver, so it reports no progress.
        io::UnsyncByteArrayOutputStream blockBytes;
        io::VRKDataOutputStream blockOut(blockBytes);
        // Both signs are needed: the method's own result, and the stream's flag for a write that
        // failed without being reported.
        if (!game->saveGameState(blockOut) || blockOut.hasFailed())
            throw platform::IOException("the game screen's block was not written");

        io::UnsyncByteArrayOutputStream bytes;
        io::VRKDataOutputStream out(bytes);
        out.init(receiver, WRITE_STEP);
        header.write(out);
        const std::vector<uint8_t> block = blockBytes.toByteArray();
        // load reads this length to find where the block ends and the world begins.
        out.writeInt(static_cast<int32_t>(block.size()));
        out.write(block.data(), 0, static_cast<int32_t>(block.size()));
        if (!Mgr::saveGameState(out) || out.hasFailed()) throw platform::IOException("the world was not written");
        platform::writeFileReplacing(file, bytes.data(), static_cast<size_t>(bytes.size()));
        return true;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "save(" + file + ") " + platform::describe(e));
        return false;
    }
}

// Meant to be asked after a failed save: the message depends on whether a regular file is at that
// path now. If that cannot be found out, the answer is the one for nothing kept.
int32_t LoadSaveGame::failedSaveMessage(const std::string& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec) ? id::StringID::SAVE_FAILED : id::StringID::SAVE_FAILED_NOTHING_KEPT;
}

// ---- The screen ------------------------------------------------------------------------

bool LoadSaveGame::init() {
    if (!VContainer::init()) return false;
    clearCurrent();
    return true;
}

void LoadSaveGame::clearCurrent() {
    mCurrent = SavedGameHeader();
    mCurrent.description.clear();
}

// The override wins when it is set; otherwise the screen registered as "GAME" is used.
GameScreenBlock* LoadSaveGame::game() const {
    if (mGameOverride) return mGameOverride;
    return gameScreen();
}

// Null when there is no resource manager, no "GAME", or a resource of another class. load and save
// test for it and fail in an orderly way.
GameScreenBlock* LoadSaveGame::gameScreen() {
    const gui::ResourceMgr* resources = Mgr::getResourceMgr();
    return dynamic_cast<GameScreenBlock*>(resources ? resources->getResource("GAME").get() : nullptr);
}

void LoadSaveGame::doVisibleSetup() {
    clearCurrent();
    // State 0 means loading and any other state saving; the texts, the entry field and the extra
    // slot below follow from this one flag.
    mLoadMode = getState() == 0;
    sendEventToChild("TITLE", UIEvent::SET_TEXT, shell(mLoadMode ? id::ShellID::LOAD_GAME : id::ShellID::SAVE_GAME).value_or(""));
    sendEventToChild("START", UIEvent::SET_TEXT, shell(mLoadMode ? id::ShellID::LOAD : id::ShellID::SAVE).value_or(""));
    const int32_t entryShown = mLoadMode ? UIEvent::SET_ATTRIBUTE_OFF : UIEvent::SET_ATTRIBUTE_ON;
    sendEventToChild("TITLE2", entryShown, VISIBLE);
    sendEventToChild("ENTRY", entryShown, VISIBLE);
    sendEventToChild("TEXT", UIEvent::SET_TEXT,
                     shell(mLoadMode ? id::ShellID::LOAD_INSTRUCTIONS : id::ShellID::SAVE_INSTRUCTIONS).value_or(""));
    sendEventToChild("ENTRY", UIEvent::SET_TEXT, std::string());
    // START stays disabled until selectSlot has a slot that it can act on.
    sendEventToChild("START", UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
    mProgressBar = getComponent("PROGRESS");
    if (mProgressBar) {
        mProgressBar->setSize(0, BAR_HEIGHT);
        mProgressBar->setColor(id::GameColor::get(id::GameColorID::SHELL_TEXT));
    }
    // This text also marks an empty slot: selectSlot, okayToLoad and okayToSave compare a slot's
    // text with it.
    mEmpty = shell(id::ShellID::EMPTY).value_or("");
    mCurrentSlot = nullptr;
    mList = std::dynamic_pointer_cast<gui::VScrollableContainer>(getComponent("LIST"));
    const std::string folder = saveFolder();
    // Without a folder or a list the screen still shows, just with no slots to pick.
    if (folder.empty() || !mList) return;
    mList->setSlider1BorderColor(id::GameColor::get(id::GameColorID::SHELL_DARK_ORANGE));
    mList->setSlider1Increment(SLOT_H);
    mList->updateSlider1Value(0);

    std::vector<std::string> files;
    const LoadSaveFilter filter;
    std::error_code ec;
    // The error_code forms do not throw. An error during the listing ends the loop, and the files
    // found so far are shown.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (filter.accept(folder, name)) files.push_back(name);
    }
    // By name: a folder's listing order differs between file systems.
    std::sort(files.begin(), files.end());
    int32_t i = 0;
    for (const std::string& name : files) {
        const std::string path = (fs::path(folder) / name).string();
        addSlot(i++, path, getDescription(path));
    }
    // Saving offers one more slot after the existing files. Its path is the next free name, and
    // the file comes into being only when the save is made.
    if (!mLoadMode) addSlot(i, getNextSaveName(), mEmpty);
    const bool overflows = mList->calcRanges();
    if (const auto bar = mList->getSlider1()) bar->setVisible(overflows);
}

// The slot carries what is needed later: its ID routes the click, its help text is the path to
// load or save, and its text is what the player sees.
void LoadSaveGame::addSlot(int32_t i, const std::string& file, const std::string& label) {
    auto slot = std::make_shared<gui::VTextComponent>();
    slot->init();
    slot->setTextColor(id::GameColor::get(id::GameColorID::SHELL_ORANGE));
    slot->setHighlightColor(id::GameColor::get(id::GameColorID::WHITE));
    slot->setID("SLOT" + std::to_string(i));
    slot->setInsets(0, 0, 0, 1);
    // As wide as the list shows its entries, the scroll bar's room left out, so that a
    // description shortened to the slot ends in view.
    const auto shown = mList->getInternalContainer();
    slot->setSize(shown ? shown->getWidth() : SLOT_W, SLOT_H);
    slot->setStyle(gui::VTextComponent::NO_BACKGROUND | gui::VTextComponent::CENTER_X);
    if (gui::FontMgr* fonts = Mgr::getFontMgr()) slot->setFont(fonts->get(id::FontID::ARIAL_12));
    slot->setValue(i);
    slot->setHelpText(file);
    slot->setText(label);
    mList->listboxAdd(slot);
}

// doVisibleSetup only adds slots, so the old ones must go here or the next showing would list them
// again. The selection is dropped with them, as it points to one of them.
void LoadSaveGame::doVisibleCleanup() {
    if (mList) mList->removeAllScrollableComponents();
    mCurrentSlot = nullptr;
}

std::string LoadSaveGame::getDescription(const std::string& file) {
    SavedGameHeader header;
    // A failed read that left the version at -1 brought nothing to show, so the path stands in.
    // With a version read, the description is shown as far as the reading got.
    if (!readHeader(file, header) && header.version == -1) return ContainerZero::displayName(file, SavedGameHeader::SHOWN_UNITS);
    return ContainerZero::displayName(header.description, SavedGameHeader::SHOWN_UNITS);
}

void LoadSaveGame::getFileInfo(const std::string& file) {
    SavedGameHeader header;
    // The result is not needed: after a failure mCurrent simply holds the fields that were read.
    readHeader(file, header);
    mCurrent = header;
}

// Handles three kinds of event: progress from the streams, presses on this screen, and the answer
// to the overwrite question. Progress is dealt with first because it is not a press and would end
// at the selectedChild test.
bool LoadSaveGame::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui) return false;
    if (ui->getID() == UIEvent::NOTIFY_READ) {
        // Whole steps done so far: 7500 bytes with an interval of 2500 give 3, so the bar is 3 *
        // PROGRESS_INCR wide, held to BAR_WIDTH at the most.
        const int32_t n = ui->getPayloadInt() / std::max(mInterval, 1);
        showBar(std::min(PROGRESS_INCR * n, BAR_WIDTH), n == 1);
        return false;
    }
    if (ui->getID() == UIEvent::NOTIFY_WRITE) {
        // Writing cycles through ten widths instead of measuring a share of the total: after 9
        // steps m is 10 and the bar is full, after 10 steps it is back at 1, after 12 steps it is
        // 3.
        const int32_t m = (ui->getPayloadInt() / WRITE_STEP) % 10 + 1;
        showBar(BAR_WIDTH / 10 * m, m == 1);
        return false;
    }
    const gui::VComponent* source = ShellScreens::selectedChild(*this, e);
    if (!source) return false;
    const std::string id = source->getID().value_or("");
    if (id == "CANCEL") {
        ShellScreens::returnToCameFrom(*this);
    } else if (id == "START") {
        if (!mCurrentSlot) return false;
        if (mLoadMode) {
            if (okayToLoad()) startLoad();
        } else if (okayToSave()) {
            startSave();
        }
    } else if (id.ends_with("YES")) {
        // The answer arrives as a separate event, so the slot and the mode are tested again before
        // the file is written.
        if (mCurrentSlot && !mLoadMode) startSave();
    } else if (id.starts_with("SLOT")) {
        // The event gives a plain pointer; the loop finds the shared_ptr that owns the same slot,
        // so that mCurrentSlot can hold it.
        for (const auto& slot : mList ? mList->getInternalContainer()->getComponents() : std::vector<std::shared_ptr<gui::VComponent>>())
            if (slot.get() == source) selectSlot(std::dynamic_pointer_cast<gui::VTextComponent>(slot));
    }
    return false;
}

void LoadSaveGame::selectSlot(const std::shared_ptr<gui::VTextComponent>& slot) {
    if (!slot) return;
    // The old highlight goes off before the new one comes on, so picking the same slot twice
    // leaves it highlighted.
    if (mCurrentSlot) mCurrentSlot->setHighlight(false);
    mCurrentSlot = slot;
    slot->setHighlight(true);
    if (slot->getText().value_or("") != mEmpty) {
        sendEventToChild("START", UIEvent::SET_ATTRIBUTE_ON, ENABLED);
        getFileInfo(slot->getHelpText().value_or(""));
        // Offers the old description as the starting text when a save is about to be overwritten.
        if (!mLoadMode) sendEventToChild("ENTRY", UIEvent::SET_TEXT, ContainerZero::displayName(mCurrent.description, SavedGameHeader::SHOWN_UNITS));
    } else {
        sendEventToChild("ENTRY", UIEvent::SET_TEXT, std::string());
        // An empty slot can be saved to but not loaded from.
        sendEventToChild("START", mLoadMode ? UIEvent::SET_ATTRIBUTE_OFF : UIEvent::SET_ATTRIBUTE_ON, ENABLED);
        // Makes drawPostViewable leave out the header details, which would otherwise still be
        // those of the slot picked before.
        mCurrent.scenario = -1;
    }
    addUpdateRegion();
}

void LoadSaveGame::showBar(int32_t width, bool restarted) {
    if (!mProgressBar) return;
    // When the bar starts again it gets shorter, and its own region no longer covers the old
    // length; redrawing the full width first clears the rest.
    if (restarted) addUpdateRegion(mProgressBar->getX(), mProgressBar->getY(), BAR_WIDTH, BAR_HEIGHT);
    mProgressBar->setSize(width, BAR_HEIGHT);
    mProgressBar->addUpdateRegion();
}

// load refuses a null game screen, so target is valid once it has succeeded. After a failure this
// screen stays open with a message.
void LoadSaveGame::startLoad() {
    GameScreenBlock* target = game();
    if (!load(mCurrentSlot->getHelpText().value_or(""), target, this)) {
        ShellScreens::showMessage(*this, id::StringID::LOAD_FAILED);
        return;
    }
    target->markLoadedGame();
    // Reached only after a successful load: this screen hides first, then the game screen is
    // shown.
    sendVisible(*this, this, false);
    const gui::ResourceMgr* resources = Mgr::getResourceMgr();
    if (const auto screen = resources ? resources->getResource("GAME") : nullptr) sendVisible(*screen, this, true);
}

// The description is taken from the entry field at the moment of saving, also when the save starts
// from the answer to the overwrite question.
void LoadSaveGame::startSave() {
    std::string description;
    if (const auto entry = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("ENTRY")))
        description = entry->getText().value_or("");
    const std::string file = mCurrentSlot->getHelpText().value_or("");
    if (!save(file, game(), this, description)) {
        ShellScreens::showMessage(*this, failedSaveMessage(file));
        return;
    }
    ShellScreens::returnToCameFrom(*this);
}


bool LoadSaveGame::okayToLoad() {
    if (!mCurrentSlot || mCurrentSlot->getText().value_or("") != mEmpty) return true;
    ShellScreens::showMessage(*this, id::StringID::FILE_NOT_THERE);
    return false;
}

// True means save at once, which holds for an empty slot. For an existing file it returns false in
// each case, having shown either an error or the question.
bool LoadSaveGame::okayToSave() {
    if (!mCurrentSlot || mCurrentSlot->getText().value_or("") == mEmpty) return true;
    const std::string file = mCurrentSlot->getHelpText().value_or("");
    // Tested before asking, so that the player is not asked about overwriting a file that cannot
    // be written.
    if (::access(file.c_str(), W_OK) != 0) {
        ShellScreens::showMessage(*this, id::StringID::ERR_READ_ONLY_FILE);
        return false;
    }
    const std::string text = util::StrMgr::get(id::StringID::FILE_SAVE_SURE).value_or("");
    const gui::ResourceMgr* resources = Mgr::getResourceMgr();
    auto dialogs = std::dynamic_pointer_cast<gui::DialogMgr>(resources ? resources->getResource("DIALOG MGR") : nullptr);
    auto box = std::make_shared<gui::VMessageBox>();
    if (dialogs && box->init(text)) {
        box->setButtonArrangement(gui::VMessageBox::BUTTON_YESNO);
        dialogs->add(box);
        dialogs->displayDialog(std::static_pointer_cast<VContainer>(self()), text, text);
    }
    // False here means that the answer is awaited, not that saving is refused.
    return false;
}


void LoadSaveGame::drawPostViewable(gui::VRK2D& g) {
    ShellScreens::drawImage(g, id::ImageID::SCENARIO_TEXT_BOX, ShellScreens::TEXT_BOX_X, ShellScreens::TEXT_BOX_Y);
    ShellScreens::drawImage(g, id::ImageID::SCENARIO_SMALL_SLOT, 638, 526);
    ShellScreens::drawImage(g, id::ImageID::SCENARIO_SMALL_SLOT, 638, 562);
    g.setColor(id::GameColor::get(id::GameColorID::SHELL_ORANGE));
    g.drawRect(289, 143, 304, 38);
    g.drawRect(289, 222, 304, 312);
    g.setColor(id::GameColor::get(id::GameColorID::SHELL_TEXT));
    g.drawRect(289, 536, 304, 18);
    // With no header to describe, drawing stops after the frames.
    if (mCurrent.scenario == -1) return;
    gui::VRKFont* font = Mgr::getFontMgr() ? Mgr::getFontMgr()->get(id::FontID::ARIAL_12) : nullptr;
    if (!font) return;
    g.setFont(font);
    g.setColor(id::GameColor::get(id::GameColorID::WHITE));
    // The scenario comes from the file: a number without a name shows none.
    if (mCurrent.scenario >= 0 && id::IdIndex::SCENARIO_NAMES.contains(id::IdIndex::SCENARIO_NAMES.first + mCurrent.scenario))
        g.drawString(shell(id::IdIndex::scenarioName(mCurrent.scenario)).value_or(""), HEADER_X, HEADER_Y1);
    // These texts come from the file, so they pass through displayName with a limit before they
    // are measured and drawn.
    const std::string versionText = ContainerZero::displayName(mCurrent.versionText, SavedGameHeader::SHOWN_UNITS);
    const std::string date = ContainerZero::displayName(mCurrent.date, SavedGameHeader::SHOWN_UNITS);
    // Right-aligned by width: a text 60 wide starts at 591 - 60 = 531.
    g.drawString(versionText, HEADER_RIGHT - font->stringWidth(versionText), HEADER_Y1);
    g.drawString(date, HEADER_RIGHT - font->stringWidth(date), HEADER_Y2);
    // A limit of -1 or 90000 counts as none, and just the round is shown. Round 12 with a limit of
    // 40 uses the text that takes both numbers.
    const bool endless = mCurrent.limit == -1 || mCurrent.limit == 90000;
    const std::string round = endless ? util::StrMgr::get(id::StringID::TURN_BLAH, std::to_string(mCurrent.round)).value_or("")
                                      : util::StrMgr::get(id::StringID::TURN_BLAH_OF_BLAH, std::to_string(mCurrent.round), std::to_string(mCurrent.limit)).value_or("");
    g.drawString(round, HEADER_X, HEADER_Y2);
}

}  // namespace vrk::ge::screens
