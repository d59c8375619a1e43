/*
 * Lists the lawsuits that the named company's corporation has in trial. setCompany stores the
 * company, and each showing runs doVisibleSetup and fillList, which turns the corporation's suits
 * into rows of the scrollable list. fillList also stores the skin number that drawPostViewable
 * uses for the outline, so drawing depends on the last set-up. Errors in either step are logged
 * and go no further.
 */
#include "vrk/ge/screens/LawsuitDialog.h"

#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Attributes.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/ChatLine.h"
#include "vrk/ge/screens/LawsuitComponent.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(LawsuitDialog);

using event::UIEvent;
using gui::MFD;
using id::GameColorID;

LawsuitDialog::LawsuitDialog() = default;
LawsuitDialog::~LawsuitDialog() = default;

bool LawsuitDialog::init() { return SkinDialog::init(); }

// The old company is dropped first, so a null or failing argument leaves none named and the next
// list empty. An open list does not change until the next showing.
void LawsuitDialog::setCompany(Company* c) {
    mCompany.reset();
    if (!c) return;
    // shared_from_this() throws bad_weak_ptr for an object that no shared_ptr owns, and the weak
    // reference cannot be made without such an owner.
    try {
        mCompany = std::dynamic_pointer_cast<Company>(c->shared_from_this());
    } catch (const std::bad_weak_ptr&) {
        util::Debug::out(CNAME, "setCompany(): a company the game does not hold", 0);
    }
}

// The lock ends with this call, so the result is meant for immediate use and should not be stored.
// Null means no company, one that has gone, or one without a corporation.
Corporation* LawsuitDialog::getCorp() const {
    const std::shared_ptr<Company> company = mCompany.lock();
    return company ? company->getCorp() : nullptr;
}

// ---- Set-up -----------------------------------------------------------------------------------------

void LawsuitDialog::doVisibleSetup() {
    SkinDialog::doVisibleSetup();
    fillList();
}

void LawsuitDialog::fillList() {
    try {
        mQLZState = &ScreenActions::state();
        mPlayer = ScreenActions::myPlayerIndex();
        mScroll = std::dynamic_pointer_cast<gui::VScrollableContainer>(getComponent("LAWSUIT DIALOG:LIST"));
        // Without the list there is nothing to fill; the throw leads to the log line below and
        // skips the rest of the set-up.
        if (!mScroll) throw platform::NullPointerException("no LAWSUIT DIALOG:LIST");
        // The rows of the last showing are still in the list, and without this the new ones would
        // be added after them.
        mScroll->removeAllScrollableComponents();
        mScroll->setSlider1Increment(ROW_HEIGHT);
        mScroll->updateSlider1Value(0);
        // Read again at each showing, since the caller may have set another skin as the dialog's
        // value.
        mSkinID = getValue();
        if (const Corporation* corp = getCorp()) {
            int32_t row = 0;
            for (const std::shared_ptr<Lawsuit>& suit : corp->getSuitsInTrial()) {
                auto entry = std::make_shared<LawsuitComponent>(suit);
                // Skipping before ++row keeps the numbers dense: with three suits, the second
                // one's company gone, the rows are LC0 and LC1.
                if (!entry->getCompany()) {
                    VRK_DEBUG(CNAME, 1,
                              "fillList(): the company of a suit has gone: " + std::to_string(suit->mTargetCompany));
                    continue;
                }
                entry->init();
                entry->setID("LC" + std::to_string(row));
                entry->setSize(mScroll->getWidth() - 15, ROW_HEIGHT);
                entry->setValue(row);
                mScroll->listboxAdd(entry);
                ++row;
            }
        }
        ChatLine::skinBox(*mScroll, mSkinID, ROW_HEIGHT);
        // The scroll bar shows exactly when the rows overflow the list's height (calcRanges
        // itself answers for the horizontal bar, which rows as narrow as these never need).
        mScroll->calcRanges();
        if (auto slider = mScroll->getSlider1()) slider->setVisible(slider->getEndRange() != 0);
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "doVisibleSetup() " + platform::describe(ex), 0);
    }
}

// ---- Events ------------------------------------------------------------------------------------------

bool LawsuitDialog::processEventFromChild(event::VRKEvent& e) {
    if (SkinDialog::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    // Only a press while the dialog shows counts; a late event to a hidden dialog does nothing.
    if (!ui || ui->getID() != UIEvent::COMPONENT_SELECT || !getAttribute(gui::Attributes::VISIBLE)) return false;
    const auto* source = dynamic_cast<const gui::VComponent*>(ui->getSource());
    if (source && source->getID().value_or("").ends_with("CLOSE")) hide();
    return false;
}

// ---- Drawing -----------------------------------------------------------------------------------------

void LawsuitDialog::drawPostViewable(gui::VRK2D& g) {
    try {
        gui::VRKFont* font = MFD::font(id::FontID::DISORDER_24);
        const std::string title = MFD::text(id::StringID::CURRENT_LAWSUITS);
        // Centres the title in TITLE_WIDTH: one 150 wide starts (450 - 150) / 2 = 150 to the right
        // of FRAME_LEFT.
        const int32_t x = getX() + FRAME_LEFT + (TITLE_WIDTH - MFD::widthOf(font, title)) / 2;
        MFD::drawShadowed(g, font, title, x, TITLE_BASELINE, MFD::color(GameColorID::SHELL_TEXT), 2, 2);
        // mSkinID is -1 until the first fillList, and the value may be no skin at all; the outline
        // is then left out while the title still shows.
        if (mSkinID >= 0 && mSkinID < gui::SkinImages::NUM_SKINS) {
            g.setColor(MFD::color(id::IdIndex::darkColor(mSkinID)));
            g.drawRect(getX() + FRAME_LEFT, getY() + FRAME_TOP, FRAME_WIDTH, FRAME_HEIGHT);
        }
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, "drawPostViewable() " + platform::describe(ex), 0);
    }
}

}  // namespace vrk::ge::screens
