/*
 * Takes in the result of a finished game, draws the winner and the ranking, and handles QUIT and
 * EXAMINE. GAME_OVER goes through processEventFromParent to gameOver, which stores the winner's
 * seat, the ranking and the skin; doVisibleSetup adds the scenario, and drawPostViewable draws
 * from these fields. Seats are stored rather than corporations: getWinCorp and rankedCorps look
 * them up in the current state at every call, so names and figures are those at the time of
 * drawing. A winner of -1 means that nobody won.
 */
#include "vrk/ge/screens/DlgGameOver.h"

#include <exception>
#include <iostream>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/event/VRKEventConstants.h"
#include "vrk/ge/gui/Attributes.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/TextFit.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(DlgGameOver);

using event::UIEvent;
using gui::MFD;
using id::FontID;
using id::GameColorID;

namespace {

// Tested before a scenario number is turned into a string ID. Both ends are valid; any other
// number yields an empty description and no name in the header line.
bool validScenario(int32_t s) { return s >= QLZState::CAMPAIGN && s <= QLZState::ARMAGEDDON; }

}  // namespace

bool DlgGameOver::init() {
    if (!SkinContainer::init()) return false;
    mSkinID = 0;
    // Plain seat order, which stands until a GAME_OVER event brings the real ranking.
    mRankings = {0, 1, 2, 3, 4, 5};
    return true;
}

// ---- The result -------------------------------------------------------------------------------

bool DlgGameOver::processEventFromParent(event::VRKEvent& e) {
    if (dynamic_cast<event::GameEvent*>(&e) && e.getID() == event::GameEvent::GAME_OVER) gameOver(e);
    return false;
}

void DlgGameOver::gameOver(const event::VRKEvent& e) {
    // An exception is logged and goes no further, so an unusable payload does not disturb the
    // parent that delivered the event.
    try {
        mWinner = e.hasPayloadInt() ? e.getPayloadInt() : -1;
        const PlayerMgr* players = Mgr::getPlayerMgr();
        const int32_t seats = players ? std::min(players->getNumPlayers(), QLZState::MAX_PLAYERS) : 0;
        // With 4 seats, winners 0 to 3 are kept while 4 and negative numbers become -1. Without a
        // player manager there are 0 seats, so no winner is kept.
        if (mWinner < 0 || mWinner >= seats) mWinner = -1;
        auto ranking = e.getPayload(0).tryAs<platform::IntArray>();
        if (!ranking) throw platform::ClassCastException("the ranking is no int array");
        mRankings.assign(ranking->data().begin(), ranking->data().end());
        mQLZState = QLZState::current();
        // A seat without a corporation counts as no winner. getWinCorp also gives null when there
        // is no current state, so a winner that is still 0 or more after this line guarantees that
        // mQLZState can be used on the next.
        if (!getWinCorp()) mWinner = -1;
        mSkinID = mWinner < 0 ? NO_WINNER_SKIN : mQLZState->getSkin(mWinner);
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("processEventFromParent() ") + ex.what(), 0);
        std::cerr << util::Debug::getStackTrace(ex) << "\n";
    }
}

Corporation* DlgGameOver::getWinCorp() const {
    QLZState* s = QLZState::current();
    return s && mWinner >= 0 ? s->getCorp(mWinner) : nullptr;
}

std::vector<Corporation*> DlgGameOver::rankedCorps() const {
    std::vector<Corporation*> corps;
    QLZState* s = QLZState::current();
    for (int32_t seat : mRankings) {
        // The seat is checked before the lookup because the ranking comes from an event's payload.
        // Seats without a corporation are dropped and the rest close up: a ranking of 2, 5, 0 with
        // seat 5 empty gives seat 2, then seat 0.
        Corporation* corp = s && seat >= 0 && seat < QLZState::MAX_PLAYERS ? s->getCorp(seat) : nullptr;
        if (corp) corps.push_back(corp);
    }
    return corps;
}

std::string DlgGameOver::victoryText(const std::string& description) {
    // Keeps what follows the last closing bracket: a>b>Win gives Win. A description without one is
    // returned whole, and one that ends with it gives an empty string.
    const size_t cut = description.rfind('>');
    return cut == std::string::npos ? description : description.substr(cut + 1);
}

// ---- Showing ----------------------------------------------------------------------------------

void DlgGameOver::doVisibleSetup() {
    SkinContainer::doVisibleSetup();
    mQLZState = QLZState::current();
    SessionMgr* session = Mgr::getSessionMgr();
    mScenario = session ? session->getParameterInt("scenario") : 0;
    mShellTbl = util::StrMgr::getTable("Shell");
    const std::string description = mShellTbl && validScenario(mScenario)
                                        ? mShellTbl->get(id::IdIndex::scenarioDescription(mScenario)).value_or("")
                                        : std::string();
    // The text is set even when the description is empty, so nothing from an earlier showing
    // remains.
    if (auto text = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("VICTORY TEXT"))) {
        text->setText(victoryText(description));
    }
}

// ---- Events -----------------------------------------------------------------------------------

bool DlgGameOver::processEventFromChild(event::VRKEvent& e) {
    if (SkinContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui || ui->getID() != UIEvent::COMPONENT_SELECT || !getAttribute(gui::Attributes::VISIBLE)) return false;
    const auto* source = dynamic_cast<const gui::VComponent*>(ui->getSource());
    const std::string id = source ? source->getID().value_or("") : "";
    // Holds on to the dialog until the method returns, since hiding it and passing the click on
    // could drop other references to it.
    auto keep = self();
    if (id == "QUIT") {
        VContainer::sendVisible(*this, this, false);
        auto cancel = event::GameEvent::create(QLZRules::CANCEL_GAME);
        // Addressed to the internal receiver and processed before the display buffer gets the
        // click.
        cancel->addReceiver(event::VRKEventConstants::INTERNAL);
        if (event::EventMgr* events = Mgr::getEventMgr()) events->processGameEvent(cancel);
        // Reached with or without an event manager, so the event is released on both paths.
        cancel->destroy();
        if (gui::DisplayBuffer* display = getDisplayBuffer()) display->processEventFromChild(e);
    } else if (id == "EXAMINE") {
        VContainer::sendVisible(*this, this, false);
        const PlayerMgr* players = Mgr::getPlayerMgr();
        const int32_t me = players ? players->getMyPlayerIndex() : 0;
        if (QLZState* s = QLZState::current()) {
            // Every company is revealed to the local player before the game screen is shown.
            for (Company* c : s->getAllCompanies()) {
                if (c) c->setVisibleTo(me);
            }
        }
        gui::ResourceMgr* resources = Mgr::getResourceMgr();
        auto game = std::dynamic_pointer_cast<VCGame>(resources ? resources->getResource("GAME") : nullptr);
        if (game) {
            // The layer is chosen before the screen is made visible, so that it opens on the
            // corporation layer.
            game->switchLayer(gui::GameScreenLink::LAYER_CORP);
            VContainer::sendVisible(*game, this, true);
        }
    }
    return false;
}

// ---- Drawing ----------------------------------------------------------------------------------

void DlgGameOver::drawPostViewable(gui::VRK2D& g) {
    // The order of drawing is the order of layers: these two pictures lie beneath what the base
    // class draws, the two slots after it lie on top.
    g.drawImage(id::ImageID::END_GAME_PIC, 157, 146);
    g.drawImage(id::ImageID::GAME_OVER_PC, 407, 97);
    SkinContainer::drawPostViewable(g);
    g.drawImage(id::ImageID::SCENARIO_SMALL_SLOT, 649, 526);
    g.drawImage(id::ImageID::SCENARIO_SMALL_SLOT, 649, 562);

    gui::VRKFont* titleFont = MFD::font(FontID::DISORDER_48);
    Corporation* winner = getWinCorp();
    // The winner's name gives way so that the whole title, its shadow too, fits the screen.
    const auto wins = [](const std::string& name) {
        return util::StrMgr::get(id::StringID::BLAH_WINS, name).value_or("");
    };
    // The fixed words are measured by formatting an empty name, and the name gets the width that
    // is left. If the limit were 700 and the words took 200, the name would be cut to fit 500.
    const std::string title =
        winner ? wins(gui::TextFit::head(titleFont, winner->getName(), TITLE_WIDTH - MFD::widthOf(titleFont, wins(""))))
               : MFD::text(id::StringID::NO_ONE_WINS);
    // Moves the baseline down from y 45 by roughly the height of the letters: an ascent of 40 and
    // a descent of 10 give 75. Without a font it stays at 45.
    const int32_t rise = titleFont ? titleFont->getAscent() - titleFont->getDescent() : 0;
    MFD::drawShadowed(g, titleFont, title, 45, 45 + rise, MFD::color(mSkinID), 2, 2);

    // The header line stands on its plate above the frame's top bar, in a face narrow enough
    // for its columns.
    gui::VRKFont* header = MFD::font(FontID::ARIAL_BOLD_14);
    g.setFont(header);
    const std::string scenarioLabel = MFD::text(id::StringID::SCENARIO);
    g.setColor(MFD::color(GameColorID::SHELL_TEXT));
    g.drawString(scenarioLabel, 435, HEADER_BASELINE);
    g.drawString(MFD::text(id::StringID::TURNS), 670, HEADER_BASELINE);
    g.setColor(MFD::color(GameColorID::WHITE));
    if (mShellTbl && validScenario(mScenario)) {
        // The label starts at 435, so the name begins 5 pixels after its end: a label 60 wide puts
        // the name at 500.
        g.drawString(mShellTbl->get(id::IdIndex::scenarioName(mScenario)).value_or(""),
                     440 + MFD::widthOf(header, scenarioLabel), HEADER_BASELINE);
    }
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    g.drawString(std::to_string(phases ? phases->getCurrentRound() : 0), 726, HEADER_BASELINE);

    // Baseline of the first row; rows are 17 pixels apart, so a sixth one stands at 445.
    int32_t y = 360;
    for (Corporation* corp : rankedCorps()) {
        const int32_t skin = corp->getSkin();
        // Skin numbers 0 to 10 serve directly as colour numbers; a skin outside that range is
        // drawn in white.
        const platform::Color& colour = MFD::color(skin >= 0 && skin <= 10 ? skin : GameColorID::WHITE);
        // The winner's row is bold. The font is chosen before anything is measured, because the
        // right-aligned columns depend on its widths.
        gui::VRKFont* font = MFD::font(corp->getIndex() == mWinner ? FontID::ARIAL_BOLD_14 : FontID::ARIAL_14);
        const auto right = [&](const std::string& s, int32_t edge) {
            // Ends the text at the edge: a number 16 wide with its edge at 545 starts at 529.
            MFD::drawShadowed(g, font, s, edge - MFD::widthOf(font, s), y, colour);
        };
        MFD::drawShadowed(g, font, gui::TextFit::head(font, corp->getName(), RANKING_NAME_WIDTH), 178, y, colour);
        right(VCGame::mDF.format(corp->getCash()), 475);
        right(std::to_string(corp->getMarketSharePct()), 545);
        right(std::to_string(corp->getNumDepts()), 615);
        MFD::drawShadowed(g, font, corp->getCultureName(), 635, y, colour);
        y += 17;
    }
}

}  // namespace vrk::ge::screens
