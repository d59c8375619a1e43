/*
 * Moves the front-end from one screen to another and turns the set-up screens' radio buttons into
 * session settings and back. A button's ID and its setting come from the one table CHOICE_GROUPS,
 * so that storing a choice and marking it again agree on names and ranges. Screens are hidden and
 * shown by visibility events, and game actions go to the event manager as GameEvents. There is no
 * state of its own here: what must outlast a call lives in the session, in the target's came-from
 * link or in the static flags of the set-up screens.
 */
#include "vrk/ge/screens/ShellScreens.h"

#include <array>
#include <memory>
#include <optional>

#include "vrk/ge/GameRules.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/event/VRKEventConstants.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/screens/CorporationSetup.h"
#include "vrk/ge/screens/ExecutiveSetup.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge::screens {

namespace {

// The radio groups of the set-up screens: the buttons' ID prefix, their setting and the
// number of choices (the computer players may also be none).
struct Choice {
    const char* prefix;
    const char* setting;
    // Exclusive upper bound of the values, which count from 0: with 4 choices the values 0 to 3
    // are accepted.
    int32_t choices;
};
constexpr Choice DIFFICULTY{"DIFFICULTY", "difficulty", ShellScreens::CHOICES};
constexpr Choice AI{"AI", "ai_setting", ShellScreens::AI_CHOICES};
constexpr Choice GAME_LENGTH{"GL", "game_length", ShellScreens::CHOICES};
constexpr std::array<Choice, 3> CHOICE_GROUPS{DIFFICULTY, AI, GAME_LENGTH};

// Builds the ID that a group's button must carry on the screen, so DIFFICULTY with value 2 gives
// "DIFFICULTY 2".
std::string choiceID(const Choice& c, int32_t value) { return std::string(c.prefix) + " " + std::to_string(value); }

}  // namespace

const gui::VComponent* ShellScreens::selectedChild(const gui::VContainer& screen, event::VRKEvent& e) {
    const auto* ui = dynamic_cast<event::UIEvent*>(&e);
    if (!ui || ui->getID() != event::UIEvent::COMPONENT_SELECT || !screen.getAttribute(gui::VComponent::VISIBLE))
        return nullptr;
    // A source that is not a widget gives null through the cast, so callers need just the one null
    // check.
    return dynamic_cast<const gui::VComponent*>(ui->getSource());
}

// The target is looked up before anything is hidden, so a wrong ID leaves the player on a working
// screen. The tree lock is held over both visibility events.
bool ShellScreens::switchTo(gui::VContainer& from, const std::string& targetId) {
    auto lock = from.lockTree();
    const gui::ResourceMgr* resources = Mgr::getResourceMgr();
    const auto target = resources ? resources->getResource(targetId) : nullptr;
    if (!target) {
        VRK_DEBUG(CNAME, 0, "switchTo(): no screen " + targetId + "; " + from.getID().value_or("null") + " stays");
        return false;
    }
    gui::VContainer::sendVisible(from, &from, false);
    // The link back is set before VISIBLE_ON goes out, so the target can already rely on it while
    // it handles that event.
    target->setCameFrom(from.self());
    gui::VContainer::sendVisible(*target, &from, true);
    return true;
}

// The came-from screen is read into a local before the hide event, whose handling could touch the
// link. Without one the screen just hides and nothing takes its place.
void ShellScreens::returnToCameFrom(gui::VContainer& screen) {
    const auto cameFrom = screen.getCameFrom();
    gui::VContainer::sendVisible(screen, &screen, false);
    if (!cameFrom) return;
    auto on = event::UIEvent::create(&screen, event::UIEvent::VISIBLE_ON);
    cameFrom->processEventFromChild(*on);
    on->destroy();
}

void ShellScreens::showMessage(gui::VContainer& screen, int32_t stringId) {
    const std::string text = util::StrMgr::get(stringId).value_or("");
    const gui::ResourceMgr* resources = Mgr::getResourceMgr();
    auto dialogs = std::dynamic_pointer_cast<gui::DialogMgr>(resources ? resources->getResource("DIALOG MGR") : nullptr);
    if (dialogs) dialogs->displayMessageBoxOK(std::static_pointer_cast<gui::VContainer>(screen.self()), text);
}

void ShellScreens::sendGameEvent(int32_t id) {
    auto e = event::GameEvent::create(id);
    e->addReceiver(event::VRKEventConstants::INTERNAL);
    if (event::EventMgr* events = Mgr::getEventMgr()) events->processGameEvent(e);
    // Outside the if, so the event is released as well when there is no event manager to take it.
    e->destroy();
}

void ShellScreens::cancelToMain(gui::VContainer& screen) {
    sendGameEvent(QLZRules::CANCEL_GAME);
    switchTo(screen, MAIN);
}

void ShellScreens::createAndStart(gui::VContainer& screen) {
    const gui::ResourceMgr* resources = Mgr::getResourceMgr();
    if (auto exec = std::dynamic_pointer_cast<ExecutiveSetup>(resources ? resources->getResource("EXECUTIVE SETUP") : nullptr))
        exec->resetGameStuff();
    // The executive set-up screen is told where the game was started from; a screen without an ID
    // counts as "SCENARIO". This comes before START_GAME, as the phases that the rules start may
    // need it.
    ExecutiveSetup::setStartedFrom(screen.getID().value_or("SCENARIO"));
    sendGameEvent(event::GameEvent::CREATE_GAME);
    sendGameEvent(event::GameEvent::START_GAME);
    gui::VContainer::sendVisible(screen, &screen, false);
}

void ShellScreens::select(gui::VContainer& screen, const std::string& id) {
    auto lock = screen.lockTree();
    const auto button = screen.getComponent(id);
    // A negative index means that the button belongs to no selection group, so there is no slot it
    // could take over.
    if (!button || button->getSelectedObjectIndex() < 0) return;
    gui::DisplayBuffer::replaceSelectedObject(button, button->getSelectedObjectIndex());
}

void ShellScreens::clearSetUpFlags(bool executiveToo) {
    if (executiveToo) ExecutiveSetup::setHasProceeded(false);
    CorporationSetup::setBeenHereBefore(false);
    CorporationSetup::setInitialized(false);
}

// Finds the group by the start of the ID and takes the value from the caller, not from the digits
// in the ID. Value 3 is stored for "AI 3" but refused for a DIFFICULTY button, whose group ends at
// 2. True means that the ID and value were right; without a session it is still returned, though
// nothing is stored.
bool ShellScreens::storeChoice(std::string_view id, int32_t value) {
    for (const Choice& c : CHOICE_GROUPS) {
        if (!id.starts_with(c.prefix)) continue;
        if (value < 0 || value >= c.choices) {
            VRK_DEBUG(CNAME, 0, "storeChoice(): " + std::string(id) + " has no choice " + std::to_string(value));
            return false;
        }
        if (SessionMgr* session = Mgr::getSessionMgr()) session->putParameter(c.setting, value);
        return true;
    }
    return false;
}

// Works backwards from storeChoice(): a "game_length" of 1 becomes the ID "GL 1", and select()
// presses that button. A screen that lacks the button is left as it is.
void ShellScreens::selectChoices(gui::VContainer& screen, bool gameLength) {
    SessionMgr* session = Mgr::getSessionMgr();
    if (!session) return;
    // The game length first, as its group stands first on the screen's right.
    if (gameLength) select(screen, choiceID(GAME_LENGTH, session->getParameterInt(GAME_LENGTH.setting)));
    select(screen, choiceID(AI, session->getParameterInt(AI.setting)));
    select(screen, choiceID(DIFFICULTY, session->getParameterInt(DIFFICULTY.setting)));
}

bool ShellScreens::allowsGameLength(int32_t scenario) { return scenario != 5 && scenario != 6; }

void ShellScreens::enableGameLengths(gui::VContainer& screen, int32_t scenario) {
    // One lock spans the loop, so the three buttons change together for whoever else takes it.
    auto lock = screen.lockTree();
    const bool allowed = allowsGameLength(scenario);
    for (int32_t value = 0; value < CHOICES; ++value) {
        if (const auto button = screen.getComponent(choiceID(GAME_LENGTH, value))) {
            button->setEnabled(allowed);
            button->addUpdateRegion();
        }
    }
}

// The steps build on each other: the text must be in place before the line height and the ranges
// are taken, and the ranges decide whether the bar shows. The scroll position is reset after that,
// against the new ranges. A missing table or entry passes an empty optional to the text.
void ShellScreens::describe(gui::VScrollableContainer* box, gui::VTextComponent* text, int32_t textId,
                            int32_t extraStep, bool toTop) {
    if (!box || !text) return;
    auto lock = box->lockTree();
    const auto shell = util::StrMgr::getTable("Shell");
    text->setTextSimple(shell ? shell->get(textId) : std::nullopt);
    // One step of the slider moves a line of text plus extraStep pixels: a line height of 14 with
    // an extraStep of 2 scrolls by 16.
    box->setSlider1Increment(text->getLineHeight() + extraStep);
    const bool overflows = box->calcRanges();
    if (const auto bar = box->getSlider1()) bar->setVisible(overflows);
    if (toTop) box->updateSlider1Value(0);
    box->addUpdateRegion();
}

void ShellScreens::drawImage(gui::VRK2D& g, int32_t imageId, int32_t x, int32_t y) {
    const gui::ImageMgr* images = Mgr::getImageMgr();
    if (gui::VRKImage* image = images ? images->getImage(imageId) : nullptr) image->draw(g, x, y, 0, 0);
}

void ShellScreens::drawSetUpFrames(gui::VRK2D& g) {
    drawImage(g, id::ImageID::SCENARIO_TEXT_BOX, TEXT_BOX_X, TEXT_BOX_Y);
    g.setColor(id::GameColor::get(id::GameColorID::SHELL_ORANGE));
    g.drawRect(OUTLINE_X, OUTLINE_Y, OUTLINE_W, OUTLINE_H);
    drawImage(g, id::ImageID::SCENARIO_SMALL_SLOT, START_SLOT_X, START_SLOT_Y);
    // Same frame and x as START, 36 pixels lower (562 against 526).
    drawImage(g, id::ImageID::SCENARIO_SMALL_SLOT, START_SLOT_X, BACK_SLOT_Y);
}

}  // namespace vrk::ge::screens
