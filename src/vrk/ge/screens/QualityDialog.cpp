/*
 * Fills a scrolling list from the market's companies for the chosen square and hides the dialog on
 * a close event. Set-up reads the square and the dialog's value once, so both must be in place
 * before the dialog is shown, and it keeps the skin for the title drawn later. The rows are built
 * from the sorted member list, not from the vector that the market returned.
 */
#include "vrk/ge/screens/QualityDialog.h"

#include <exception>
#include <string>
#include <utility>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/DialogList.h"
#include "vrk/ge/screens/QualityComponent.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(QualityDialog);

void QualityDialog::doVisibleSetup() {
    SkinDialog::doVisibleSetup();
    mCompanies.clear();
    try {
        mQLZState = &ScreenActions::state();
        mPlayer = ScreenActions::myPlayerIndex();
        mScroll = DialogList::emptyList(*this, "QUALITY DIALOG:LIST");
        mImageMgr = Mgr::getImageMgr();
        mSkinID = getValue();
        const Market* market = mQLZState->getMarket();
        // The list and the skin are fetched before this test, so the handler below can still
        // finish the list in this showing's skin.
        if (!mBoardTile || !market) throw platform::NullPointerException("no square or no market");
        std::vector<Company*> companies = market->getCompanyList(mBoardTile->getMapX(), mBoardTile->getMapY());
        // Sorting is also what fills mCompanies; with no companies it stays cleared and no row is
        // added.
        if (!companies.empty()) sortCompanies(companies);
        for (size_t i = 0; i < mCompanies.size(); ++i) {
            DialogList::addRow(*mScroll, std::make_shared<QualityComponent>(mCompanies[i]), "QC", static_cast<int32_t>(i));
        }
        DialogList::finish(*mScroll, mSkinID);
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("doVisibleSetup() ") + ex.what(), 0);
        if (mScroll) DialogList::finish(*mScroll, mSkinID);
    }
}

void QualityDialog::sortCompanies(std::vector<Company*>& companies) {
    mCompanies.assign(companies.begin(), companies.end());
    companies.clear();
    const auto quality = [](const Company* c) { return c ? c->getEffectiveQuality() : 0; };
    // Each pass runs from the back and carries better companies forward, until a pass swaps
    // nothing. Qualities 3, 5a, 5b become 5a, 3, 5b, then 5a, 5b, 3. The strict comparison keeps
    // equals in order and lets the loop end; with >= two equals would swap forever.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = mCompanies.size(); i-- > 1;) {
            if (quality(mCompanies[i]) > quality(mCompanies[i - 1])) {
                std::swap(mCompanies[i], mCompanies[i - 1]);
                swapped = true;
            }
        }
    }
}

bool QualityDialog::processEventFromChild(event::VRKEvent& e) {
    if (SkinDialog::processEventFromChild(e)) return true;
    if (DialogList::isClose(*this, e)) {
        // Holds a reference so that the dialog outlives its own hide() call.
        auto keep = self();
        hide();
    }
    return false;
}

void QualityDialog::drawPostViewable(gui::VRK2D& g) {
    try {
        DialogList::drawTitleAndOutline(g, *this, id::StringID::TILE_QUALITY, mSkinID);
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("drawPostViewable() ") + ex.what(), 0);
    }
}

}  // namespace vrk::ge::screens
