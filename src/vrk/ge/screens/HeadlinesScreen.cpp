/*
 * Shows the game's headlines as a list, with the chosen one's text, picture and sound, beside a
 * ranking of the corporations. doVisibleSetup() does its work once per showing: it takes the
 * headlines from the parent game screen and builds the list and the ranking, which
 * doVisibleCleanup() empties again. A click on an entry leads by its stored index to
 * showHeadline() and then to the sound. The scenario decides the ranking figure, its column title
 * and its format. close() hides the page and shows the game, and after an automatic opening it
 * also brings up the executive summary.
 */
#include "vrk/ge/screens/HeadlinesScreen.h"

#include <algorithm>
#include <exception>

#include "vrk/ge/Corporation.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Attributes.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/TextFit.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKAudio.h"
#include "vrk/ge/gui/VRKSound.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/VStaticText.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/ShellID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/ExecutiveSummary.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(HeadlinesScreen);

using event::UIEvent;
using gui::MFD;
using id::FontID;
using id::GameColorID;

namespace {

constexpr const char* WRONG = "WRONG!";

// fillRank() dereferences measure() unchecked for a scenario that passes this test, so the range
// may hold only values for which measure() has a case.
bool hasMeasure(int32_t scenario) { return scenario >= QLZState::CAMPAIGN && scenario <= QLZState::ARMAGEDDON; }

}  // namespace

bool HeadlinesScreen::init() {
    if (!SkinContainer::init()) return false;
    mShellTbl = util::StrMgr::getTable("Shell");
    mInitialized = false;
    mHeadlines.reset();
    mAutomatic = false;
    return true;
}

// ---- Rules of the page ------------------------------------------------------------------------

std::optional<int64_t> HeadlinesScreen::measure(int32_t scenario, const Corporation& corp) {
    // columnTitle() groups the scenarios in the same way, so that the heading matches the figures
    // under it. A new scenario needs its case in both, and in the cash test of drawPostViewable()
    // if it is ranked by money.
    switch (scenario) {
        case QLZState::CAMPAIGN:
        case QLZState::TAKEDOWN:
        case QLZState::SWEEP_UP:
            return corp.getMarketSharePct();
        case QLZState::EMPIRE:
        case QLZState::DUEL:
            return corp.getNumDepts();
        case QLZState::STRIKE_RICH:
        case QLZState::ARMAGEDDON:
            return corp.getCash();
        default:
            return std::nullopt;
    }
}

int32_t HeadlinesScreen::columnTitle(int32_t scenario) {
    switch (scenario) {
        case QLZState::CAMPAIGN:
        case QLZState::TAKEDOWN:
        case QLZState::SWEEP_UP:
            return id::StringID::CR_MARKET;
        case QLZState::EMPIRE:
        case QLZState::DUEL:
            return id::StringID::CR_DEPTS;
        case QLZState::STRIKE_RICH:
        case QLZState::ARMAGEDDON:
            return id::StringID::CR_CASH;
        default:
            // No string id, but a mark that setColumnTitle() turns into the WRONG text.
            return -1;
    }
}

int32_t HeadlinesScreen::soundFor(int32_t kind, int32_t skin) {
    switch (kind) {
        case Headline::EXEC_PROMOTED:
        case Headline::STOCK_UP:
        case Headline::NEW_CORP:
            return id::IdIndex::skinSound(skin, 4);
        default:
            // These kinds are counted from the first of them, so JUSTICE_IN asks for force sound
            // 0. That needs the kinds of this range to stay consecutive and in the order
            // forceSound() expects.
            if (kind >= Headline::JUSTICE_IN && kind <= Headline::PIRACY_OUT) {
                return id::IdIndex::forceSound(kind - Headline::JUSTICE_IN);
            }
            return id::IdIndex::skinSound(skin, 7);
    }
}

// Round 3 with limit 20 fills the text that takes two numbers; with limit 0 it fills the one that
// takes the round alone. A string that is not found gives an empty line.
std::string HeadlinesScreen::roundLine(int32_t round, int32_t limit) {
    // A game without a round limit has none of 0 or below, or the endless limit.
    if (limit <= 0 || limit == QLZState::INFINITE) {
        return util::StrMgr::get(id::StringID::TURN_BLAH, std::to_string(round)).value_or("");
    }
    return util::StrMgr::get(id::StringID::TURN_BLAH_OF_BLAH, std::to_string(round), std::to_string(limit))
        .value_or("");
}

int32_t HeadlinesScreen::skinOfCorp(int32_t corpIndex) const { return mQLZState ? mQLZState->getSkin(corpIndex) : 0; }

// ---- Showing ----------------------------------------------------------------------------------

void HeadlinesScreen::doVisibleSetup() {
    // The flag is set before the work starts, so a repeated call cannot add the list entries
    // twice. It also means that a setup ended by an exception is not tried again until
    // doVisibleCleanup() clears the flag.
    if (mInitialized) return;
    mInitialized = true;
    try {
        mQLZState = QLZState::current();
        const PlayerMgr* players = Mgr::getPlayerMgr();
        mPlayer = players ? players->getMyPlayerIndex() : 0;
        mSkinID = mQLZState ? mQLZState->getSkin(mPlayer) : 0;
        SessionMgr* session = Mgr::getSessionMgr();
        mScenario = session ? session->getParameterInt("scenario") : 0;
        setColumnTitle();
        SkinContainer::doVisibleSetup();

        mList = std::dynamic_pointer_cast<gui::VScrollableContainer>(getComponent("LIST"));
        if (mList) {
            mList->setSlider1BorderColor(MFD::color(GameColorID::SHELL_DARK_ORANGE));
            mList->setSlider1Increment(16);
            mList->updateSlider1Value(0);
        }
        mTextBox = std::dynamic_pointer_cast<gui::VScrollableContainer>(getComponent("TEXT BOX"));
        mText = mTextBox ? std::dynamic_pointer_cast<gui::VTextComponent>(mTextBox->getInternalComponent("TEXT"))
                         : nullptr;
        // The text here and the title below are blanked because fillList() writes them only when
        // there is a headline; otherwise those of the last showing would remain.
        if (mText) mText->setText("");
        if (mTextBox) {
            mTextBox->setSlider1BorderColor(MFD::color(GameColorID::SHELL_DARK_ORANGE));
            if (mText) mTextBox->setSlider1Increment(mText->getLineHeight());
            mTextBox->updateSlider1Value(0);
        }
        mTitle = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent("HEADLINE TITLE"));
        if (mTitle) mTitle->setText("");
        mCurrHeadline.reset();

        mGame = dynamic_cast<VCGame*>(getParent().get());
        mHeadlines = mGame ? mGame->getHeadlines() : std::nullopt;
        // These come last because they use the widgets, the scenario and the state gathered above.
        // Under a parent that is not the game screen there are no headlines and the list stays
        // empty, but the ranking is still built.
        fillList();
        fillRank();
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("doVisibleSetup() ") + ex.what(), 1);
    }
}

void HeadlinesScreen::doVisibleCleanup() {
    SkinContainer::doVisibleCleanup();
    mInitialized = false;
    // Each setup adds its entries anew, so the old ones must go. The rankings hold plain pointers
    // to corporations, which are dropped here and not kept past the showing.
    if (mList) mList->removeAllScrollableComponents();
    mCorps.clear();
    mRankedCorps.clear();
}

void HeadlinesScreen::setColumnTitle() {
    const int32_t title = columnTitle(mScenario);
    sendEventToChild("CASH TITLE", UIEvent::SET_TEXT, title < 0 ? std::string(WRONG) : MFD::text(title));
}

// The headline must not be null; both callers check that. No sound starts here, so the one opened
// by fillList() is silent and only a click plays something.
void HeadlinesScreen::showHeadline(const std::shared_ptr<Headline>& headline) {
    mCurrHeadline = headline;
    const platform::Color& colour = MFD::color(skinOfCorp(headline->mSrcCorpIdx));
    if (mTitle) {
        mTitle->setText(headline->titleToString());
        mTitle->setTextColor(colour);
        mTitle->addUpdateRegion();
    }
    // The body is broken to the text's width (the plain form keeps no lines of its own).
    if (mText) mText->setText(headline->bodyToString());
    if (mTextBox) {
        // The ranges are computed after the new text is set, and the result decides whether the
        // slider shows. The position then returns to the top, or the offset of a long text would
        // carry over to the next one.
        if (auto slider = mTextBox->getSlider1()) slider->setVisible(mTextBox->calcRanges());
        mTextBox->updateSlider1Value(0);
        mTextBox->addUpdateRegion();
    }
}

void HeadlinesScreen::fillList() {
    if (!mHeadlines || !mList) return;
    gui::VRKFont* font = MFD::font(FontID::ARIAL_14);
    bool first = true;
    for (size_t i = 0; i < mHeadlines->size(); ++i) {
        const std::shared_ptr<Headline>& headline = (*mHeadlines)[i];
        // A null entry gets no row but keeps its number, so id and value hold the index in
        // mHeadlines and not the row. With a null at index 1, the second row is HL2.
        if (!headline) continue;
        if (first) {
            first = false;
            showHeadline(headline);
        }
        const std::string title = headline->titleToString();
        auto entry = std::make_shared<gui::VTextComponent>();
        entry->init();
        entry->setFont(font);
        entry->setTextColor(MFD::color(skinOfCorp(headline->mSrcCorpIdx)));
        entry->setID("HL" + std::to_string(i));
        entry->setInsets(0, 0, 0, 2);
        // A title wider than the list (less its scroll bar) wraps onto further lines.
        const int32_t width = MFD::widthOf(font, title) + 2;
        const int32_t room = mList->getWidth() - LIST_SCROLL_BAR;
        // With room for 200 pixels, a title 250 wide needs 252, so the entry is made 200 wide and
        // may grow in height. A title 90 wide gets 92 and keeps the height LIST_LINE.
        entry->setSize(std::min(width, room), LIST_LINE);
        entry->setStyle(gui::VTextComponent::NO_BACKGROUND |
                        (width > room ? gui::VTextComponent::ADJUST_HEIGHT_TO_TEXT : 0));
        entry->setValue(static_cast<int32_t>(i));
        mList->listboxAdd(entry);
        entry->setText(title);
    }
    if (auto slider = mList->getSlider1()) slider->setVisible(mList->calcRanges());
}

void HeadlinesScreen::fillRank() {
    mCorps.clear();
    const PlayerMgr* players = Mgr::getPlayerMgr();
    const int32_t n = players ? players->getNumPlayers() : 0;
    for (int32_t i = 0; i < n; ++i) {
        const Player* p = players->getPlayer(i);
        Corporation* corp = mQLZState ? mQLZState->getCorp(i) : nullptr;
        // Zombies and seats without a corporation are left out, so a position in mCorps is not a
        // seat number.
        if (p && !p->mIsZombie && corp) mCorps.push_back(corp);
    }
    mRankedCorps = mCorps;
    // Without a measure the corporations stay in seat order.
    if (!hasMeasure(mScenario)) return;
    // The highest figure comes first, and the stable sort keeps seat order among equals: 30, 45
    // and 30 for seats 0, 1 and 2 rank as 1, 0, 2. The order is fixed for the showing, while
    // drawPostViewable() reads the figures again at each drawing.
    std::stable_sort(mRankedCorps.begin(), mRankedCorps.end(), [this](const Corporation* a, const Corporation* b) {
        return *measure(mScenario, *a) > *measure(mScenario, *b);
    });
}

// Without a sound manager the pointer becomes null, which the caller tests before playing.
void HeadlinesScreen::setCurrentSound(int32_t kind, int32_t skin) {
    gui::SoundMgr* sounds = Mgr::getSoundMgr();
    mCurrentSound = sounds ? sounds->getSound(soundFor(kind, skin)) : nullptr;
}

// ---- Events -----------------------------------------------------------------------------------

bool HeadlinesScreen::processEventFromChild(event::VRKEvent& e) {
    if (SkinContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui || ui->getID() != UIEvent::COMPONENT_SELECT || !getAttribute(gui::Attributes::VISIBLE)) return false;
    const auto* source = dynamic_cast<const gui::VComponent*>(ui->getSource());
    const std::string id = source ? source->getID().value_or("") : "";
    if (id == "CLOSE") {
        close();
    } else if (id.starts_with("HL") && mHeadlines) {
        try {
            const auto index = static_cast<size_t>(source->getValue());
            // The sign is tested on the value itself, because a negative one turns into a huge
            // index when cast to size_t.
            if (source->getValue() < 0 || index >= mHeadlines->size() || !(*mHeadlines)[index]) return false;
            showHeadline((*mHeadlines)[index]);
            addUpdateRegion();
            gui::DisplayBuffer* display = getDisplayBuffer();
            gui::VRKAudio* audio = display ? display->getAudio() : nullptr;
            // The old sound is stopped first, since setCurrentSound() overwrites the pointer
            // needed to stop it.
            if (audio && mCurrentSound) audio->stopAudible(mCurrentSound);
            setCurrentSound(mCurrHeadline->mEventId, skinOfCorp(mCurrHeadline->mSrcCorpIdx));
            if (audio && mCurrentSound) audio->playAudible(mCurrentSound, 1);
        } catch (const std::exception& ex) {
            util::Debug::out(CNAME, std::string("processEventFromChild() ") + ex.what(), 0);
        }
    }
    return false;
}

void HeadlinesScreen::close() {
    // Holds a reference to this screen until the method ends, in case hiding it or switching
    // layers releases others.
    auto keep = self();
    VContainer::sendVisible(*this, this, false);
    std::shared_ptr<gui::VContainer> game = getParent();
    if (mAutomatic) {
        gui::ResourceMgr* resources = Mgr::getResourceMgr();
        auto dialogs = std::dynamic_pointer_cast<gui::DialogMgr>(resources ? resources->getResource("DIALOG MGR")
                                                                           : nullptr);
        if (dialogs) {
            if (auto* summary = dynamic_cast<ExecutiveSummary*>(dialogs->getComponent("EXEC SUMMARY").get())) {
                // The mode is set before the dialog is displayed, so the summary is already in it
                // when it opens.
                summary->setResultsMode(true);
            }
            dialogs->displayDialog(std::dynamic_pointer_cast<gui::ProcessEventInterface>(game), "EXEC SUMMARY",
                                   mSkinID, 1);
        }
        // Cleared even if no dialog manager was found, so that a later close simply returns to the
        // game unless the flag is set again.
        mAutomatic = false;
        if (mGame) mGame->switchLayer(gui::GameScreenLink::LAYER_CORP);
    }
    if (game) VContainer::sendVisible(*game, this, true);
}

// ---- Drawing ----------------------------------------------------------------------------------

void HeadlinesScreen::drawPostViewable(gui::VRK2D& g) {
    // The round plate is drawn before the container and so lies beneath it; the backgrounds and
    // the picture are drawn over it.
    g.drawImage(id::ImageID::HEADLINE_SLOT, ROUND_PLATE_X, ROUND_PLATE_Y);
    SkinContainer::drawPostViewable(g);
    g.drawImage(id::ImageID::HEADLINE_BG_1, 164, 151);
    // The kind selects the picture, so one outside 0 to NUM_KINDS - 1 leaves the background bare.
    if (mCurrHeadline && mCurrHeadline->mEventId >= 0 && mCurrHeadline->mEventId < Headline::NUM_KINDS) {
        g.drawImage(id::IdIndex::headlinePicture(mCurrHeadline->mEventId), 170, 299);
    }
    g.drawImage(id::ImageID::HEADLINE_BG_2, 399, 151);
    g.drawImage(id::ImageID::SCENARIO_SMALL_SLOT, 649, 562);
    if (mSkinID >= 0 && mSkinID <= 10) {
        g.setColor(MFD::color(mSkinID));
        g.drawRect(410, 359, 326, 113);
    }

    // The scenario's name after the title's own text, in the title's font.
    if (auto title = std::dynamic_pointer_cast<gui::VStaticText>(getComponent("TITLE"))) {
        gui::VRKFont* font = title->getFont();
        std::string name;
        if (mShellTbl) {
            // The campaign has a text key of its own, while the other scenarios with a measure go
            // through scenarioName(). Any other number gives -1 and an empty name, so the title's
            // own text stands alone.
            const int32_t key = mScenario == QLZState::CAMPAIGN ? id::ShellID::CAMPAIGN
                                : hasMeasure(mScenario)          ? id::IdIndex::scenarioName(mScenario)
                                                                 : -1;
            if (key >= 0) name = mShellTbl->get(key).value_or("");
        }
        // The name starts where the title's text ends, so the width must be measured in the
        // title's own font.
        const int32_t x = title->getX() + MFD::widthOf(font, title->getText().value_or(""));
        const int32_t y = 45 + (font ? font->getAscent() - font->getDescent() : 0);
        MFD::drawShadowed(g, font, name, x, y, MFD::color(GameColorID::SHELL_ORANGE), 2, 2);
    }

    const PhaseMgr* phases = Mgr::getPhaseMgr();
    const int32_t round = phases ? phases->getCurrentRound() : 0;
    // Without a game state the limit is -1, for which roundLine() picks the form without a limit.
    const int32_t limit = mQLZState ? mQLZState->getTurnLimit() : -1;
    gui::VRKFont* roundFont = MFD::font(FontID::ARIAL_14);
    const std::string line = roundLine(round, limit);
    g.setFont(roundFont);
    g.setColor(MFD::color(GameColorID::SHELL_ORANGE));
    // A line that fits starts at ROUND_LINE_X; a longer one is moved left just far enough to end
    // at ROUND_LINE_END.
    g.drawString(line, std::min(ROUND_LINE_X, ROUND_LINE_END - MFD::widthOf(roundFont, line)), ROUND_LINE_Y);

    gui::VRKFont* font = MFD::font(FontID::ARIAL_12);
    g.setFont(font);
    for (size_t i = 0; i < mRankedCorps.size(); ++i) {
        const Corporation* corp = mRankedCorps[i];
        if (!corp) continue;
        // Rows are 14 pixels apart, so the third lies at 397 + 28 = 425.
        const int32_t y = 397 + 14 * static_cast<int32_t>(i);
        const int32_t skin = corp->getSkin();
        g.setColor(MFD::color(skin >= 0 && skin <= 10 ? skin : GameColorID::WHITE));
        g.drawString(std::to_string(i + 1), 417, y);
        // The name ends where the widest figure, right-aligned at 726, could start.
        g.drawString(gui::TextFit::head(font, corp->getName(), 636 - 427), 427, y);
        const std::optional<int64_t> value = measure(mScenario, *corp);
        // A scenario without a measure still lists position and name, only without a figure.
        if (!value) continue;
        const bool cash = mScenario == QLZState::STRIKE_RICH || mScenario == QLZState::ARMAGEDDON;
        MFD::drawRight(g, font, cash ? VCGame::mDF.format(*value) : std::to_string(*value), 726, y);
    }
}

}  // namespace vrk::ge::screens
