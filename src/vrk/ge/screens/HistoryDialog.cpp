/*
 * Fills a scrolling list with one row per history record of either a company or an executive, and
 * closes on request. Each showing picks the subject, sets the title, takes the owner's skin and
 * the record set, fixes the text form shared by all rows and then adds them. Drawing later reads
 * the skin and the kind of history that this set-up stored.
 */
#include "vrk/ge/screens/HistoryDialog.h"

#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/DialogList.h"
#include "vrk/ge/screens/HistoryComponent.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(HistoryDialog);

void HistoryDialog::doVisibleSetup() {
    SkinDialog::doVisibleSetup();
    // Reset ahead of anything that can throw, so that a failed showing does not keep the skin or
    // the records of the previous subject.
    mSkinID = -1;
    mHistorySet = nullptr;
    try {
        mQLZState = &ScreenActions::state();
        mPlayer = ScreenActions::myPlayerIndex();
        mScroll = DialogList::emptyList(*this, "HISTORY DIALOG:LIST");
        mImageMgr = Mgr::getImageMgr();
        const std::string title = getID().value_or("") + ":TITLE";
        // The company is tested first and wins when both links are set, so a résumé appears only
        // while the company link is null.
        if (mCompany) {
            mCompanyHistory = true;
            sendEventToChild(title, event::UIEvent::SET_TEXT, util::StrMgr::get(id::StringID::COMPANY_HISTORY).value_or(""));
            mSkinID = mQLZState->getSkin(mCompany->getOwner());
            mHistorySet = mCompany->getHistory();
            HistoryComponent::mHistoryType = HistoryObject::STRING_COMPANY;
        } else {
            mCompanyHistory = false;
            sendEventToChild(title, event::UIEvent::SET_TEXT, util::StrMgr::get(id::StringID::EXECUTIVE_RESUME).value_or(""));
            const Company* company = mExecutive ? mExecutive->getCompany() : nullptr;
            // The skin is looked up through the company's owner, so an executive without one goes
            // to the handler below, with the title already set and no rows.
            if (!company) throw platform::NullPointerException("no executive with a company");
            mSkinID = mQLZState->getSkin(company->getOwner());
            mHistorySet = mExecutive->getHistory();
            HistoryComponent::mHistoryType = HistoryObject::STRING_EXEC_RESUME;
        }
        int32_t n = 0;
        if (mHistorySet) {
            for (const auto& record : *mHistorySet->getVector()) {
                // Skipped records do not advance n: if the second of three is hidden, the rows are
                // HC0 and HC1.
                if (!record || (mCompanyHistory && !record->showHistory())) continue;
                DialogList::addRow(*mScroll, std::make_shared<HistoryComponent>(record), "HC", n++);
            }
        }
        DialogList::finish(*mScroll, mSkinID);
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 1, std::string("doVisibleSetup() ") + ex.what());
        // The list is finished on failure too, with whatever rows and skin were reached; the skin
        // is still -1 if the lookup did not succeed.
        if (mScroll) DialogList::finish(*mScroll, mSkinID);
    }
}

bool HistoryDialog::processEventFromChild(event::VRKEvent& e) {
    if (SkinDialog::processEventFromChild(e)) return true;
    if (DialogList::isClose(*this, e)) {
        // Holds a reference for the duration of hide, so that the dialog outlives the call even if
        // hiding releases its last other owner.
        auto keep = self();
        hide();
    }
    return false;
}

void HistoryDialog::drawPostViewable(gui::VRK2D& g) {
    try {
        DialogList::drawTitleAndOutline(g, *this,
                                        mCompanyHistory ? id::StringID::COMPANY_HISTORY : id::StringID::EXECUTIVE_RESUME,
                                        mSkinID);
    } catch (const std::exception& ex) {
        util::Debug::out(CNAME, std::string("drawPostViewable() ") + ex.what(), 0);
    }
}

}  // namespace vrk::ge::screens
