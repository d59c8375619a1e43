/*
 * Shows the figures of the corporation selected on the game screen and answers the report's
 * buttons. doVisibleSetup looks up the game screen, the state, the company, its corporation and
 * its skin; drawing and button handling then work from these fields. If the setup fails, mCorp
 * stays null and mSkin -1, and the later methods leave out what depends on them. drawDefault
 * paints the background and frames, drawPostViewable the titles, the settings and, through
 * drawCorpInfo, the table. doVisibleCleanup stops the theme and gives the game screen back its
 * tile sound and select mode.
 */
#include "vrk/ge/screens/CorpReport.h"

#include <array>
#include <cstddef>
#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Attributes.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/ProcessEventInterface.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/TextFit.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKAudio.h"
#include "vrk/ge/gui/VRKSound.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/DealTerms.h"
#include "vrk/ge/screens/LawsuitDialog.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(CorpReport);

using event::UIEvent;
using gui::MFD;
using id::GameColorID;
using id::StringID;

namespace {

// The skin's theme among its eight sounds.
constexpr int32_t THEME_SOUND = 6;

// The columns that count rather than hold money: shown as plain numbers.
constexpr int32_t MARKET_SHARE = 3;
constexpr int32_t DEPARTMENTS = 4;
// The order must match the columns of QLZState::corporateReport, since drawCorpInfo uses one index
// for title and value. MARKET_SHARE and DEPARTMENTS are positions in this same order.
constexpr std::array<int32_t, QLZState::REPORT_COLUMNS> COLUMN_TITLES = {
    StringID::CR_INCOME, StringID::CR_CASH, StringID::CR_EXPENSES,
    StringID::CR_MARKET, StringID::CR_DEPTS, StringID::CR_STOCK};
// Indexed by the session's "difficulty": 0 is easy, 1 medium, 2 hard.
constexpr std::array<int32_t, 3> DIFFICULTIES = {StringID::EASY, StringID::MEDIUM, StringID::HARD};
// Indexed by the session's "ai_setting", from 0 for novice to 3 for none.
constexpr std::array<int32_t, 4> COMPUTER_SETTINGS = {StringID::NOVICE, StringID::INTERMEDIATE, StringID::EXPERT,
                                                      StringID::NONE};

// The text of a setting's value; empty for a value outside the table (a configuration may
// hold anything).
template <size_t N>
std::string settingText(const std::array<int32_t, N>& texts, int32_t setting) {
    // drawPostViewable passes -1 when there is no session; the text is then empty and the label
    // stands alone.
    return setting >= 0 && static_cast<size_t>(setting) < N ? MFD::text(texts[static_cast<size_t>(setting)])
                                                            : std::string();
}

// A label in SHELL_TEXT at (x, y) and its value in WHITE right after it.
void drawLabelled(gui::VRK2D& g, gui::VRKFont* font, const std::string& label, const std::string& value, int32_t x,
                  int32_t y) {
    g.setFont(font);
    g.setColor(MFD::color(GameColorID::SHELL_TEXT));
    g.drawString(label, x, y);
    g.setColor(MFD::color(GameColorID::WHITE));
    // The label is measured in the font it was drawn in, so the value starts where the label ends.
    g.drawString(value, x + MFD::widthOf(font, label), y);
}

// The text drawn so that it is centred in its column of the table (it reaches past both
// edges when it is wider than the column).
void drawCentred(gui::VRK2D& g, gui::VRKFont* font, const std::string& s, int32_t columnLeft, int32_t y) {
    g.setFont(font);
    // In a column 80 wide, a text of 50 starts 15 to the right of the column's edge and a text of
    // 90 starts 5 to the left of it. The colour is left to the caller.
    g.drawString(s, columnLeft + (CorpReport::COLUMN_WIDTH - MFD::widthOf(font, s)) / 2, y);
}

}  // namespace

CorpReport::CorpReport() = default;
CorpReport::~CorpReport() = default;

// Accepts null. doVisibleSetup depends on this test before it uses the corporation, because a
// company may have none.
bool CorpReport::reports(const Company* company) {
    return company && company->getOwner() != STARTUP && company->getCorp();
}

int32_t CorpReport::victoryText(int32_t gameOverWin) {
    switch (gameOverWin) {
        case QLZState::LARGEST: return StringID::WIN_LARGEST;
        case QLZState::MOST_CASH: return StringID::WIN_MOST_CASH;
        case QLZState::LAST_MAN: return StringID::WIN_LAST_REMAINING;
        case QLZState::DOMINATION: return StringID::WIN_MARKET_DOMINANCE;
        // Any value not listed above is shown as the market share victory.
        default: return StringID::WIN_MARKET_SHARE;
    }
}

// ---- Set-up -----------------------------------------------------------------------------------------

void CorpReport::doVisibleSetup() {
    VCGame::mPlayBuildingTileSound = false;
    // Cleared before anything can throw, so a failed setup cannot leave the corporation of an
    // earlier showing on the screen.
    mCompany = nullptr;
    mCorp = nullptr;
    mSkin = -1;
    try {
        const gui::ResourceMgr* resources = Mgr::getResourceMgr();
        mGame = dynamic_cast<VCGame*>(resources ? resources->getResource("GAME").get() : nullptr);
        if (!mGame) throw platform::NullPointerException("no GAME");
        mQLZState = &ScreenActions::state();
        mCompany = mGame->getSelectedCompany();
        // Set before the company is checked, so the victory condition is right even when no
        // corporation can be shown.
        mVictory = victoryText(mQLZState->getGameOverWin());
        // A company that fails this test stays in mCompany while mCorp is null, which is why
        // openLawsuits checks both.
        if (!reports(mCompany)) throw platform::NullPointerException("no corporation selected");
        mCorp = mCompany->getCorp();
        mSkin = DealTerms::skinOf(mCorp->getIndex());
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "doVisibleSetup() Exception: " + platform::describe(ex), 0);
    }
    auto lawsuits = getComponent("LAWSUITS");
    // The button appears only on the local player's own report. A corporation's index is compared
    // directly with a player's index, so the two must count alike.
    if (lawsuits) lawsuits->setVisible(mCorp && mCorp->getIndex() == ScreenActions::myPlayerIndex());
    // A theme still playing from an earlier showing is stopped first, because starting a new one
    // overwrites mTheme, the only handle for stopping it.
    playTheme(false);
    playTheme(true);
}

void CorpReport::doVisibleCleanup() {
    VCGame::mPlayBuildingTileSound = true;
    playTheme(false);
    // Hidden by the game screen too (its own hiding, the round's end): a later building
    // click must not open the report again.
    if (mGame && mGame->getSelectMode() == VCGame::SELECT_CORP_REPORT) mGame->setSelectMode(VCGame::SELECT_NORMAL);
}

void CorpReport::playTheme(bool play) {
    gui::DisplayBuffer* display = getDisplayBuffer();
    gui::VRKAudio* audio = display ? display->getAudio() : nullptr;
    if (!play) {
        if (audio && mTheme) audio->stopAudible(mTheme);
        // Forgotten even when there is no audio, so a later stop does not act on an old sound.
        mTheme = nullptr;
        return;
    }
    // A failed setup leaves the skin at -1, and the report then opens without a theme.
    if (mSkin < 0) return;
    const gui::SoundMgr* sounds = Mgr::getSoundMgr();
    mTheme = sounds ? sounds->getSound(id::IdIndex::skinSound(mSkin, THEME_SOUND)) : nullptr;
    if (audio && mTheme) audio->playAudible(mTheme, 1);
}

// ---- Events ------------------------------------------------------------------------------------------

bool CorpReport::processEventFromChild(event::VRKEvent& e) {
    // The base class goes first, and an event it has dealt with stops here.
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    // Selections that arrive while the report is hidden are ignored.
    if (!ui || ui->getID() != UIEvent::COMPONENT_SELECT || !getAttribute(gui::Attributes::VISIBLE)) return false;
    const auto* source = dynamic_cast<const gui::VComponent*>(ui->getSource());
    // A source without an ID, or one that is no component, gives an empty string, which matches
    // none of the buttons.
    const std::string id = source ? source->getID().value_or("") : "";
    try {
        if (id == "CANCEL") {
            close();
            if (auto game = getParent()) VContainer::sendVisible(*game, this, true);
        } else if (id == "GRAPH") {
            close();
            // The report closes first, then the game screen receives the same event and can act on
            // the "GRAPH" selection itself.
            if (auto game = getParent()) game->processEventFromChild(e);
        } else if (id == "LAWSUITS") {
            openLawsuits();
        }
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "processEventFromChild() " + id + ": " + platform::describe(ex), 0);
    }
    // The answer is false even after one of the buttons has been handled.
    return false;
}

void CorpReport::close() {
    // Holds a share of the report until the method ends, since mGame is still read after the
    // hiding.
    auto keep = self();
    VContainer::sendVisible(*this, this, false);
    if (mGame) mGame->setSelectMode(VCGame::SELECT_NORMAL);
}

void CorpReport::openLawsuits() {
    // Asks again for the local player's own corporation, so the rule does not rest on the button
    // being hidden.
    if (!mCompany || !mCorp || mCorp->getIndex() != ScreenActions::myPlayerIndex()) return;
    const gui::ResourceMgr* resources = Mgr::getResourceMgr();
    auto dialogs =
        std::dynamic_pointer_cast<gui::DialogMgr>(resources ? resources->getResource("DIALOG MGR") : nullptr);
    auto suits = std::dynamic_pointer_cast<LawsuitDialog>(dialogs ? dialogs->getComponent("LAWSUIT DIALOG") : nullptr);
    // A null passes through both casts, so this one test covers a missing resource manager, dialog
    // manager or dialog. Past it, dialogs is known to be set as well.
    if (!suits) {
        util::Debug::out(CNAME, "no LAWSUIT DIALOG in the dialog manager", 0);
        return;
    }
    // The dialog must know its company before it is displayed.
    suits->setCompany(mCompany);
    dialogs->displayDialog(std::dynamic_pointer_cast<gui::ProcessEventInterface>(self()), "LAWSUIT DIALOG",
                           DealTerms::skinOf(ScreenActions::myPlayerIndex()), gui::SkinDialog::LARGE);
}

// ---- Drawing -----------------------------------------------------------------------------------------

void CorpReport::drawDefault(gui::VRK2D& g) {
    DealTerms::drawBackground(g, mSkin, getX(), getY());
    MFD::drawShade(g, 10, 502, 190, 88);
    MFD::drawShade(g, 213, 502, 520, 88);
    // The outlines are drawn only if setSkinColor answers true; the background and the shaded
    // boxes do not depend on it.
    if (DealTerms::setSkinColor(g, mSkin, false)) {
        g.drawPolygon(mBox1X, mBox1Y, mBox1Points);
        g.drawPolygon(mBox2X, mBox2Y, mBox2Points);
        g.drawRect(742, 541, 52, 26);
        g.drawRect(742, 568, 52, 26);
        if (auto lawsuits = getComponent("LAWSUITS"); lawsuits && lawsuits->getAttribute(gui::Attributes::VISIBLE))
            g.drawRect(lawsuits->getX(), lawsuits->getY(), lawsuits->getWidth(), lawsuits->getHeight());
        MFD::drawSmallCircle(g, 4, 496, 5);
        MFD::drawSmallCircle(g, 207, 496, 5);
        MFD::drawBang(g, 5, 483);
        MFD::drawBang(g, 208, 483);
    }
    if (DealTerms::setSkinColor(g, mSkin, true)) {
        // Each rounded frame lies one pixel outside its shaded box: the box at 10, 502 of 190 by
        // 88 gets a frame at 9, 501 of 192 by 90. Move or resize the two together.
        MFD::drawRoundRect(g, 9, 501, 192, 90, 3);
        MFD::drawRoundRect(g, 212, 501, 522, 90, 3);
    }
}

void CorpReport::drawPostViewable(gui::VRK2D& g) {
    const int32_t top = getY();
    try {
        gui::VRKFont* title = MFD::font(mTitleFont);
        const platform::Color& text = MFD::color(GameColorID::SHELL_TEXT);
        const platform::Color& orange = MFD::color(GameColorID::SHELL_ORANGE);
        // A title and its value, the value (and its shadow) shortened to end before right.
        const auto titled = [&](int32_t label, const std::string& value, int32_t x, int32_t right) {
            // The label is drawn in full and the value gets the room that is left, less 2 for the
            // shadow's offset. With right at 700 and the value starting at 313, the value may be
            // 385 wide; its shadow then ends at 700.
            const std::string s = MFD::text(label);
            MFD::drawShadowed(g, title, s, x, top + 16, text, 2, 2);
            const int32_t vx = x + MFD::widthOf(title, s);
            if (!value.empty())
                MFD::drawShadowed(g, title, gui::TextFit::head(title, value, right - 2 - vx), vx, top + 16, orange, 2, 2);
        };
        // There is no value here, so the right limit has no effect.
        titled(StringID::GAME_SETTINGS, "", 13, REPORT_X);
        titled(StringID::CORP_REPORT, mCorp ? mCorp->getName() : "", REPORT_X, CULTURE_X - TITLE_GAP);
        titled(StringID::CULTURE, mCorp ? mCorp->getCultureName() : "", CULTURE_X, RIGHT_EDGE);

        gui::VRKFont* label = MFD::font(mLabelFont);
        g.setFont(label);
        g.setColor(text);
        g.drawString(MFD::text(StringID::VICTORY_CONDITIONS), 17, top + 39);
        g.setColor(MFD::color(GameColorID::WHITE));
        g.drawString(MFD::text(mVictory), 17, top + 54);

        gui::VRKFont* small = MFD::font(id::FontID::ARIAL_BOLD_12);
        SessionMgr* session = Mgr::getSessionMgr();
        const int32_t difficulty = session ? session->getParameterInt("difficulty") : -1;
        const int32_t computer = session ? session->getParameterInt("ai_setting") : -1;
        // Without a corporation the debt is empty and only its label is drawn.
        const std::string debt = mCorp ? VCGame::mDF.format(mCorp->getMaxDebt()) : std::string();
        drawLabelled(g, small, MFD::text(StringID::DEBT_LEVEL), debt, 17, top + 72);
        drawLabelled(g, small, MFD::text(StringID::DIFFICULTY2), settingText(DIFFICULTIES, difficulty), 17,
                     top + 87);
        drawLabelled(g, small, MFD::text(StringID::AI_SETTING2), settingText(COMPUTER_SETTINGS, computer), 17,
                     top + 102);

        // The state is passed by reference, so it is tested here; a missing corporation is left to
        // drawCorpInfo.
        if (mQLZState) drawCorpInfo(g, getX() + 220, top + 42, *mQLZState, mCorp);
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "drawPostViewable() " + platform::describe(ex), 0);
    }
}

void CorpReport::drawCorpInfo(gui::VRK2D& g, int32_t x, int32_t y, const QLZState& state, const Corporation* corp) {
    if (!corp) return;
    gui::VRKFont* label = MFD::font(mLabelFont);
    gui::VRKFont* number = MFD::font(mNumFont);
    g.setFont(label);
    g.setColor(MFD::color(GameColorID::SHELL_TEXT));
    g.drawString(MFD::text(StringID::LAST_TURN), x, y + 20);
    g.drawString(MFD::text(StringID::THIS_TURN), x, y + 40);
    g.drawString(MFD::text(StringID::RANKING), x, y + 60);
    // Gives the left edge of column c; titles and values both go through it and so stay in line.
    const auto column = [x](int32_t c) { return x + FIRST_COLUMN + COLUMN_WIDTH * c; };
    for (int32_t c = 0; c < QLZState::REPORT_COLUMNS; ++c)
        drawCentred(g, label, MFD::text(COLUMN_TITLES[static_cast<size_t>(c)]), column(c), y);

    const QLZState::CorporateReport report = state.corporateReport(corp->getIndex());
    // Ranks are shown against the number of active players: second of four reads "2/4".
    const std::string players = std::to_string(state.getActivePlayerCount());
    // Set once for the whole table, since drawCentred changes the font but not the colour.
    g.setColor(MFD::color(GameColorID::WHITE));
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t c = 0; c < QLZState::REPORT_COLUMNS; ++c) {
            const int32_t value = report[static_cast<size_t>(row)][static_cast<size_t>(c)];
            std::string s;
            // The ranking row is tested before the columns, so market share and departments show a
            // rank there too, not a percentage or a count.
            if (row == 2) {
                s = std::to_string(value) + "/" + players;
            } else if (c == MARKET_SHARE) {
                s = std::to_string(value) + "%";
            } else if (c == DEPARTMENTS) {
                s = std::to_string(value);
            } else {
                s = VCGame::mDF.format(value);
            }
            // Rows 0, 1 and 2 land at y + 20, y + 40 and y + 60, level with the last turn, this
            // turn and ranking labels above. The first row has the number font, the other two the
            // label font.
            drawCentred(g, row == 0 ? number : label, s, column(c), y + 20 + 20 * row);
        }
    }
}

}  // namespace vrk::ge::screens
