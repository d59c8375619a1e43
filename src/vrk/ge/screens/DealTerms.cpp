/*
 * Guards the values of a deal before a screen shows them and draws the panel parts that depend on
 * a skin. The lookups test their argument with the range checks first, then ask the game state or
 * the string table, and report failure as UNSET or an empty optional instead of throwing on what
 * the game state raises. No state is kept here; the managers are fetched anew on each call.
 */
#include "vrk/ge/screens/DealTerms.h"

#include <exception>

#include "vrk/ge/Mgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::screens {

namespace {
// Null when there is no game state or it is of another type, so callers test the result before
// use.
QLZState* gameState() { return dynamic_cast<QLZState*>(Mgr::getGameState()); }
}  // namespace

bool DealTerms::validAction(int32_t action) { return action >= 0 && action < Proposal::NUM_ACTIONS; }
bool DealTerms::validTarget(int32_t target) { return target >= 0 && target < SEATS; }
bool DealTerms::validAmount(int32_t amount) { return amount >= 0; }
bool DealTerms::validRounds(int32_t rounds) { return rounds >= 1 && rounds <= MAX_ROUNDS; }

bool DealTerms::isTransfer(int32_t action) {
    return action == Proposal::TRANSFER_CASH || action == Proposal::TRANSFER_IDEAS ||
           action == Proposal::TRANSFER_LEGAL_POINTS;
}

int32_t DealTerms::skinOf(int32_t seat) {
    QLZState* s = gameState();
    if (!s || !validTarget(seat)) return UNSET;
    try {
        const int32_t skin = s->getSkin(seat);
        // The answer is range-checked too: a skin of 8 becomes UNSET, so callers get only 0..7 or
        // -1.
        return skin >= 0 && skin < SKINS ? skin : UNSET;
    } catch (const std::exception&) {
        return UNSET;
    }
}

std::optional<std::string> DealTerms::tickerOf(int32_t seat) {
    QLZState* s = gameState();
    // A seat in range may still have no corporation, so that is tested before its ticker is asked
    // for.
    if (!s || !validTarget(seat) || !s->getCorp(seat)) return std::nullopt;
    try {
        return s->getCorpTicker(seat);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> DealTerms::actionText(int32_t action) {
    if (!validAction(action)) return std::nullopt;
    // The action is an offset from the first string ID, so the action texts must stay consecutive
    // and in action order: action 2 reads DEAL_LEGAL_ATTACK + 2.
    return util::StrMgr::get(id::StringID::DEAL_LEGAL_ATTACK + action);
}

std::string DealTerms::text(int32_t stringId) { return util::StrMgr::get(stringId).value_or(""); }

void DealTerms::routeChildEvent(gui::VContainer& panel, event::VRKEvent& e, int32_t offText,
                                const std::function<int32_t(const std::string&)>& helpOver,
                                const std::function<void(gui::VComponent&, const std::string&)>& select) {
    auto* ui = dynamic_cast<event::UIEvent*>(&e);
    if (!ui) return;
    auto* source = dynamic_cast<gui::VComponent*>(ui->getSource());
    // A missing source or ID becomes an empty string, which helpOver still receives on MOUSE_OVER.
    const std::string id = source ? source->getID().value_or("") : "";
    switch (ui->getID()) {
        case event::UIEvent::MOUSE_OFF:
            VCGame::setHelp(offText == UNSET ? std::string() : text(offText));
            break;
        case event::UIEvent::MOUSE_OVER:
            // UNSET leaves the current help text standing, whereas MOUSE_OFF with UNSET clears it.
            if (const int32_t help = helpOver(id); help != UNSET) VCGame::setHelp(text(help));
            break;
        case event::UIEvent::COMPONENT_SELECT:
            // select takes a reference, so a null source must stop here.
            if (source && panel.getAttribute(gui::VComponent::VISIBLE)) select(*source, id);
            break;
        default:
            break;
    }
}

gui::VRKFont* DealTerms::font(int32_t fontId) {
    gui::FontMgr* fonts = Mgr::getFontMgr();
    return fonts ? fonts->get(fontId) : nullptr;
}

void DealTerms::drawBackground(gui::VRK2D& g, int32_t skin, int32_t x, int32_t y) {
    if (skin < 0 || skin >= SKINS) return;
    const gui::ImageMgr* images = Mgr::getImageMgr();
    if (gui::VRKImage* back = images ? images->getImage(id::IdIndex::colorImage(id::ImageID::MFD_START, skin)) : nullptr)
        back->draw(g, x, y, 0, 0);
}

bool DealTerms::setSkinColor(gui::VRK2D& g, int32_t skin, bool dark) {
    if (skin < 0 || skin >= SKINS) return false;
    // A skin number doubles as the ID of its own colour, so skin 3 uses colour 3; only the dark
    // form needs mapping.
    g.setColor(id::GameColor::get(dark ? id::IdIndex::darkColor(skin) : skin));
    return true;
}

}  // namespace vrk::ge::screens
