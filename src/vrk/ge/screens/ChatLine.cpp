/*
 * Holds no state: each function fetches the managers it needs when called and copes with their
 * absence. On the way out, send trims and sendLine adds the name prefix and hands the event over.
 * On the way in, text and colorId both branch on isFromPeer and both rely on provenSender, so a
 * peer line's name and colour come from the same seat. Whatever text is to be shown passes through
 * plain last.
 */
#include "vrk/ge/screens/ChatLine.h"

#include <exception>
#include <string_view>

#include "platform/Strings.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/ChatEvent.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"

namespace vrk::ge::screens {

namespace {

// Skins run from 0 to 7, and a skin number is used directly as a colour id.
constexpr int32_t NUM_SKINS = 8;
constexpr int32_t NUM_SEATS = 6;

// Covers tab and line feed as well as DEL and the range 0x80 to 0x9F.
bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The tags the text widget acts on: the line break and the colour changes.
bool isMarkupTag(std::u16string_view inner) { return inner == u"br" || inner.substr(0, 5) == u"color"; }

// s as the text widget cuts mark-up: from the first '<' after the last tag to the next '>'.
// Known tags are dropped, everything else is kept.
void dropTags(std::u16string& s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const size_t lt = s.find(u'<', i);
        // The test for npos comes first because npos + 1 wraps to 0 and would search from the
        // start again.
        const size_t gt = lt == std::u16string::npos ? std::u16string::npos : s.find(u'>', lt + 1);
        if (gt == std::u16string::npos) {
            out.append(s, i, std::u16string::npos);
            break;
        }
        out.append(s, i, lt - i);
        // "a<br>b<x>c" becomes "ab<x>c". In "a<b<br>" the piece runs from the first '<' to the
        // '>', its inside "b<br" is no known tag, and all of it is kept.
        if (!isMarkupTag(std::u16string_view(s).substr(lt + 1, gt - lt - 1))) out.append(s, lt, gt - lt + 1);
        i = gt + 1;
    }
    s = std::move(out);
}

// The player the connection proved for a peer's line, or null.
const Player* provenSender(const event::ChatEvent& e) {
    const int32_t sender = e.getSenderPlayerNum();
    const PlayerMgr* players = Mgr::getPlayerMgr();
    // The seat is checked before it is used as an index into the players.
    if (!players || sender < 0 || sender >= NUM_SEATS) return nullptr;
    return players->getPlayer(sender);
}

}  // namespace

bool ChatLine::send(const std::string& typed, int32_t skin) {
    const std::string line = platform::str::trim(typed);
    return !line.empty() && sendLine(line, skin);
}

bool ChatLine::sendLine(const std::string& text, std::optional<int32_t> skin) {
    const SessionMgr* session = Mgr::getSessionMgr();
    // Without a session or a name the prefix is still written, as "[] ".
    const std::string name = session ? session->getParameterString("name").value_or("") : "";
    event::EventMgr* events = Mgr::getEventMgr();
    if (!events) return false;
    const std::shared_ptr<event::ChatEvent> e = event::ChatEvent::create(event::ChatEvent::NO_OP, "[" + name + "] " + text);
    // With no skin the event carries no int payload, and colorId then gives a line of this machine
    // SHELL_TEXT.
    if (skin) e->setPayload(*skin);
    const bool sent = events->processChatEvent(e);
    e->destroy();
    return sent;
}

std::string ChatLine::plain(std::string_view text) {
    std::u16string units;
    for (char16_t c : platform::str::toUtf16(text)) {
        if (static_cast<int32_t>(units.size()) >= MAX_READ_UNITS) break;
        // Control characters go before the tags are looked for: one placed inside "<br>" would
        // otherwise hide the tag from dropTags, and removing it afterwards would bring the tag
        // back. Skipped characters do not count towards the limit.
        if (!isControl(c)) units += c;
    }
    // One pass: what follows a dropped tag is read from the same place as before, and what
    // precedes it holds no '<' that a later '>' could close.
    dropTags(units);
    if (static_cast<int32_t>(units.size()) > MAX_UNITS) {
        size_t cut = MAX_UNITS;
        // If unit 254, the last to be kept, is the first half of a surrogate pair, the cut moves
        // back to 254 units so that no lone half reaches fromUtf16.
        if (units[cut - 1] >= 0xD800 && units[cut - 1] < 0xDC00) --cut;
        units.resize(cut);
    }
    return platform::str::fromUtf16(units);
}

std::string ChatLine::spoken(const event::ChatEvent& e) {
    std::string body = e.getPayloadString().value_or("");
    if (platform::str::startsWith(body, "[")) {
        // Only the first prefix goes: "[x] [y] hi" gives "[y] hi", while "[x]hi" has no "] " and
        // stays whole.
        if (const size_t end = body.find("] "); end != std::string::npos) body.erase(0, end + 2);
    }
    return body;
}

std::string ChatLine::text(const event::ChatEvent& e) {
    if (!e.isFromPeer()) return plain(e.getPayloadString().value_or(""));
    // A peer's prefix says nothing: the line is given the name of the player who sent it.
    const Player* sender = provenSender(e);
    // If the connection proves Bob, a peer's "[Ann] hi" is shown as "[Bob] hi"; with no proven
    // player the name is "?". The name is cleaned and cut by itself, then the joined line once
    // more, so the limit holds for name and words together.
    return plain("[" + plain(sender ? sender->mName : std::string("?")) + "] " + spoken(e));
}

int32_t ChatLine::skinOf(int32_t seat) {
    const auto* state = dynamic_cast<const QLZState*>(Mgr::getGameState());
    if (!state || seat < 0 || seat >= NUM_SEATS) return -1;
    const int32_t skin = state->getSkin(seat);
    return skin >= 0 && skin < NUM_SKINS ? skin : -1;
}

int32_t ChatLine::colorId(const event::ChatEvent& e) {
    int32_t skin = -1;
    if (e.isFromPeer()) {
        // A peer's int payload is not consulted, even when no sender is proven.
        if (provenSender(e)) skin = skinOf(e.getSenderPlayerNum());
    } else if (e.hasPayloadInt()) {
        skin = e.getPayloadInt();
    }
    // For a line of this machine, payload 3 gives colour id 3, while -1 (sent when the seat had no
    // skin) or 9 falls back.
    return skin >= 0 && skin < NUM_SKINS ? skin : id::GameColorID::SHELL_TEXT;
}

std::shared_ptr<gui::VTextComponent> ChatLine::makeLine(int32_t colorId, int32_t style) {
    auto line = std::make_shared<gui::VTextComponent>();
    line->init();
    line->setID("CHAT");
    if (gui::FontMgr* fonts = Mgr::getFontMgr()) line->setFont(fonts->get(id::FontID::ARIAL_14));
    line->setTextColor(id::GameColor::get(colorId));
    line->setStyle(style);
    line->setInsets(0, 0, 0, 1);
    return line;
}

void ChatLine::skinBox(gui::VScrollableContainer& box, int32_t skin, int32_t step) {
    // Without a valid skin nothing is changed, the scroll step included.
    if (skin < 0 || skin >= NUM_SKINS) return;
    if (const gui::ImageMgr* images = Mgr::getImageMgr()) {
        // A missing picture keeps the list's own.
        if (auto* up = images->getImage(id::IdIndex::colorImage(id::ImageID::ARROW_UP_RED, skin))) box.setPrev1Viewable(up);
        if (auto* down = images->getImage(id::IdIndex::colorImage(id::ImageID::ARROW_DN_RED, skin))) box.setNext1Viewable(down);
        if (auto* thumb = images->getImage(id::IdIndex::colorImage(id::ImageID::THUMB_RED, skin))) box.setThumb1Viewable(thumb);
    }
    box.setSlider1Increment(step);
    box.setSlider1BorderColor(id::GameColor::get(id::IdIndex::darkColor(skin)));
}

}  // namespace vrk::ge::screens
