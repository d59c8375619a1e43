/*
 * Draws a contract as one line of text, the tickers at the left and the round count 90 pixels
 * further right, using the terms fetched once in the constructor.
 */
#include "vrk/ge/screens/DiplomacyComponent.h"

#include <string>
#include <utility>

#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/WorldText.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/DealTerms.h"

namespace vrk::ge::screens {

DiplomacyComponent::DiplomacyComponent(std::shared_ptr<DiplomacyObject> deal) : mDeal(std::move(deal)) {
    // A null contract is accepted: both terms stay null and drawDefault then draws nothing.
    if (mDeal) {
        mProposalFrom = mDeal->getProposal(DiplomacyObject::FROM);
        mProposalTo = mDeal->getProposal(DiplomacyObject::TO);
    }
}

DiplomacyComponent::~DiplomacyComponent() = default;

void DiplomacyComponent::drawDefault(gui::VRK2D& g) {
    gui::VRKFont* f = DealTerms::font(id::FontID::ARIAL_12);
    if (!mDeal || !f) return;
    g.setFont(f);
    g.setColor(mDeal->getColor());
    // Text is placed by its baseline, so the ascent is added to the row's top.
    const int32_t y = getY() + f->getAscent();
    g.drawString(mDeal->getTickers(), getX(), y);
    if (mProposalFrom)
        g.drawString(WorldText::defaultEntry(id::StringID::ROUND, {std::to_string(mProposalFrom->mRounds)}), getX() + 90, y);
}

}  // namespace vrk::ge::screens
