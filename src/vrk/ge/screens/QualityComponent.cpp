#include "vrk/ge/screens/QualityComponent.h"

#include <string>

#include "vrk/ge/Company.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/TextFit.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/id/FontID.h"

namespace vrk::ge::screens {

using gui::MFD;

QualityComponent::QualityComponent(Company* company) : mCompany(company) {}

QualityComponent::~QualityComponent() = default;

void QualityComponent::drawDefault(gui::VRK2D& g) {
    gui::VRKFont* font = MFD::font(id::FontID::ARIAL_12);
    const QLZState* state = QLZState::current();
    if (!mCompany || !font || !state) return;
    const int32_t owner = mCompany->getOwner();
    // The players' corporations and the startups (6) have skins.
    if (owner < 0 || owner > QLZState::MAX_PLAYERS) return;
    const int32_t x = getX(), baseline = getY() + font->getAscent();
    g.setColor(MFD::color(state->getSkin(owner)));
    MFD::drawRight(g, font, std::to_string(mCompany->getEffectiveQuality()), x + 70, baseline);
    // Each name within its column: the company's up to the corporation's, that to the row's end.
    g.drawString(gui::TextFit::head(font, mCompany->getName(), 80 - 4), x + 100, baseline);
    g.drawString(gui::TextFit::head(font, state->getCorpName(owner), getWidth() - 180), x + 180, baseline);
}

}  // namespace vrk::ge::screens
