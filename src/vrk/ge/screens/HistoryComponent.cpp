/*
 * Draws one history record as a single text row: the round number right-aligned to 30 px from the
 * left edge, the result icon at 50 and the sentence from 62. Without a record or the font it draws
 * nothing.
 */
#include "vrk/ge/screens/HistoryComponent.h"

#include <string>
#include <utility>

#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/TextFit.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/screens/ExecutiveSummary.h"

namespace vrk::ge::screens {

using gui::MFD;

HistoryComponent::HistoryComponent(std::shared_ptr<HistoryObject> historyObject)
    : mHistoryObject(std::move(historyObject)) {}

HistoryComponent::~HistoryComponent() = default;

void HistoryComponent::drawDefault(gui::VRK2D& g) {
    gui::VRKFont* font = MFD::font(id::FontID::ARIAL_12);
    if (!mHistoryObject || !font) return;
    const int32_t x = getX(), y = getY(), baseline = y + font->getAscent();
    g.setColor(MFD::color(id::GameColorID::SHELL_ORANGE));
    MFD::drawRight(g, font, std::to_string(mHistoryObject->getRound()), x + 30, baseline);
    // The 62 px left of the sentence come off its width too, so a row 400 px wide leaves 338 for
    // the text.
    g.drawString(gui::TextFit::head(font, mHistoryObject->toString(mHistoryType), getWidth() - 62), x + 62, baseline);
    g.drawImage(ExecutiveSummary::resultIcon(mHistoryObject->mSuccess, false), x + 50, y + 2);
}

}  // namespace vrk::ge::screens
