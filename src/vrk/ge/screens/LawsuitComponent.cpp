#include "vrk/ge/screens/LawsuitComponent.h"

#include <exception>
#include <string>

#include "vrk/ge/Company.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/TextFit.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColorID.h"

namespace vrk::ge::screens {

using gui::MFD;
using id::GameColorID;

namespace {

// The colour of the company's owner's skin; WHITE for an owner the game cannot colour.
int32_t ownerColor(const Company& company) {
    const int32_t owner = company.getOwner();
    const auto* state = dynamic_cast<const QLZState*>(Mgr::getGameState());
    if (!state || owner < 0) return GameColorID::WHITE;
    const int32_t skin = state->getSkin(owner);
    return skin >= 0 && skin <= GameColorID::HACKER ? skin : GameColorID::WHITE;
}

}  // namespace

LawsuitComponent::LawsuitComponent(std::shared_ptr<Lawsuit> suit) : mLawsuit(std::move(suit)) {
    const GameObjMgr* objects = Mgr::getGameObjMgr();
    try {
        if (mLawsuit && objects) mCompany = objects->getObjectAs<Company>(mLawsuit->mTargetCompany);
    } catch (const std::exception&) {
        mCompany = nullptr;  // the id names something else: no company to show
    }
}

LawsuitComponent::~LawsuitComponent() = default;

void LawsuitComponent::drawDefault(gui::VRK2D& g) {
    gui::VRKFont* font = MFD::font(id::FontID::ARIAL_12);
    if (!mLawsuit || !mCompany || !font) return;
    g.setFont(font);
    g.setColor(MFD::color(ownerColor(*mCompany)));
    const int32_t baseline = getY() + font->getAscent();
    // The name ends where a four-digit figure, right-aligned at POINTS_RIGHT, could start.
    g.drawString(gui::TextFit::head(font, mCompany->getName(), POINTS_RIGHT - 4 - font->stringWidth("0000")), getX(),
                 baseline);
    MFD::drawRight(g, font, std::to_string(mLawsuit->mResearchPts), getX() + POINTS_RIGHT, baseline);
}

}  // namespace vrk::ge::screens
