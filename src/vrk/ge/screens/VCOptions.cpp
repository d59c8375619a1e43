/*
 * Loads the session's preferences into the controls when the screen appears, and hands the edited
 * values to the file and then the session on SAVE. Clicks on the sound, tile and skin buttons are
 * held in members, while the text entries and the slider are read from their components at the
 * moment of saving. mSkinPrefs is indexed by skin and holds the player slot, the reverse of the
 * stored "skin_pref" keys, so loading and saving each turn the table round. doVisibleSetup() has
 * to run before setSkin() or saveOptions(), because it makes that table a permutation.
 */
#include "vrk/ge/screens/VCOptions.h"

#include <filesystem>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VRKAudio.h"
#include "vrk/ge/gui/VRKSound.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/ShellScreens.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(VCOptions);

using event::UIEvent;

namespace {

constexpr int32_t SAMPLE_X = 479, SAMPLE_Y = 417;
constexpr int32_t SLOT_X = 649, SAVE_SLOT_Y = 526, CANCEL_SLOT_Y = 562;
// The least length of a corporation name that is not empty, in UTF-16 units.
constexpr int32_t MIN_NAME = 3;

// Slot 0 is the local player, whose skin is stored under "skin_pref0".
std::string skinKey(int32_t slot) { return "skin_pref" + std::to_string(slot); }

// Appends the line of the setting what, unless it is longer than the configuration reader
// takes: the reader would skip it at the next start, so it is left out here, and the log
// says so.
void addLine(std::string& text, const std::string& what, const std::string& line) {
    // The size is that of the finished line without its newline: key, quotes and added backslashes
    // count, and a line of exactly MAX_CONFIG_LINE bytes still goes in.
    if (line.size() > SessionMgr::MAX_CONFIG_LINE) {
        VRK_DEBUG(VCOptions::CNAME, 0,
                  "saveOptions() " + what + " not written: its line of " + std::to_string(line.size()) +
                      " characters would not read back (at most " + std::to_string(SessionMgr::MAX_CONFIG_LINE) + ")");
        return;
    }
    text += line;
    text += '\n';
}

}  // namespace

bool VCOptions::init() {
    if (!SkinContainer::init()) return false;
    // Neutral values only; the table becomes a permutation when the screen is first set up with a
    // session.
    mSkinID = 0;
    mSkinPrefs.fill(0);
    return true;
}

void VCOptions::doVisibleSetup() {
    mSessionMgr = Mgr::getSessionMgr();
    mCurrentSound = nullptr;
    // Without a session the controls and the skin table keep what they had.
    if (!mSessionMgr) return;
    SessionMgr& s = *mSessionMgr;
    // The thumb moves to the stored volume too, not only the value behind it.
    if (const auto slider = std::dynamic_pointer_cast<gui::VSlider>(getComponent("SOUND SLIDER")))
        slider->updateSliderValue(s.getParameterInt("master_volume"));
    sendEventToChild("CORP NAME", UIEvent::SET_TEXT, s.getParameterString("corp_name_pref").value_or(""));
    sendEventToChild("TICKER", UIEvent::SET_TEXT, s.getParameterString("corp_ticker_pref").value_or(""));
    sendEventToChild("PLAYER NAME", UIEvent::SET_TEXT, s.getParameterString("name").value_or(""));
    mSound = s.getParameterBoolean("sound_enabled");
    if (const auto b = getComponent("SOUND")) b->setState(mSound ? 1 : 0);
    mColorBlind = s.getParameterBoolean("color_blind_tiles");
    if (const auto b = getComponent("COLOR BLIND")) b->setState(mColorBlind ? 1 : 0);
    // The button loses its own sound, since a click on it plays the sound of the skin it brings.
    if (const auto b = getComponent("SKIN CYCLE")) b->setAudible(nullptr);

    // The skins of the six player slots must be a permutation of 0..5; anything else is
    // put back in order.
    mSkinPrefs.fill(-1);
    // Each skin may be claimed once: stored skins 2, 2, ... put slot 0 at index 2, then slot 1
    // finds that entry taken. The inner loop then overwrites all six entries, in the session too,
    // so nothing of the half-read order remains.
    for (int32_t i = 0; i < NUM_SKINS; ++i) {
        const int32_t skin = s.getParameterInt(skinKey(i));
        if (skin >= 0 && skin < NUM_SKINS && mSkinPrefs[static_cast<size_t>(skin)] == -1) {
            mSkinPrefs[static_cast<size_t>(skin)] = i;
            continue;
        }
        for (int32_t j = 0; j < NUM_SKINS; ++j) {
            s.putParameter(skinKey(j), j);
            mSkinPrefs[static_cast<size_t>(j)] = j;
        }
        break;
    }
    // Read after the loop, which may just have rewritten this key.
    mSkinID = s.getParameterInt(skinKey(0));
    setSkin(mSkinID);
}

// Exchanges two entries so that the table stays a permutation. From the order 0..5 with skin 0,
// setSkin(1) gives {1, 0, 2, 3, 4, 5}; setSkin(2) after it gives {1, 2, 0, 3, 4, 5}: skin 2
// belongs to slot 0, and slot 2 takes skin 1.
void VCOptions::setSkin(int32_t skin) {
    if (skin >= NUM_SKINS || skin < 0) skin = 0;
    // When old and new skin are the same, the two writes below cancel out, so doVisibleSetup() can
    // call this just to load the images and the next sound.
    const int32_t old = mSkinID >= 0 && mSkinID < NUM_SKINS ? mSkinID : skin;
    const int32_t taker = mSkinPrefs[static_cast<size_t>(skin)];
    mSkinPrefs[static_cast<size_t>(skin)] = 0;
    mSkinPrefs[static_cast<size_t>(old)] = taker;
    mSkinID = skin;
    mImages = gui::SkinImages::load(mImageMgr, skin);
    // Worked out one click ahead, because the click plays its sound before it changes the skin;
    // after skin 5 comes the sound of skin 0.
    mNextSound = id::IdIndex::skinSound(skin + 1 < NUM_SKINS ? skin + 1 : 0, 0);
}

bool VCOptions::processEventFromChild(event::VRKEvent& e) {
    if (SkinContainer::processEventFromChild(e)) return true;
    const gui::VComponent* source = ShellScreens::selectedChild(*this, e);
    if (!source) return false;
    const std::string id = source->getID().value_or("");
    if (id == "CANCEL") {
        ShellScreens::returnToCameFrom(*this);
    } else if (id == "SAVE") {
        // A refused entry or a failed write keeps the screen open with the entries as typed.
        if (saveOptions()) ShellScreens::returnToCameFrom(*this);
    } else if (id == "SKIN CYCLE") {
        gui::VRKAudio* audio = mDisplayBuffer ? mDisplayBuffer->getAudio() : nullptr;
        // The sound of the previous click is cut off, so quick clicks do not pile up sounds.
        if (audio && mCurrentSound) audio->stopAudible(mCurrentSound);
        const gui::SoundMgr* sounds = Mgr::getSoundMgr();
        mCurrentSound = sounds ? sounds->getSound(mNextSound) : nullptr;
        if (audio && mCurrentSound) audio->playAudible(mCurrentSound, 1);
        // Past the last skin this passes 6, which setSkin() turns into 0.
        setSkin(mSkinID + 1);
        addUpdateRegion();
    } else if (id == "COLOR BLIND") {
        mColorBlind = !mColorBlind;
        addUpdateRegion();
    } else if (id.starts_with("PERF ")) {
        mPerformance = source->getValue();
    } else if (id == "SOUND") {
        mSound = !mSound;
    } else if (id == "MUSIC") {
        mMusic = !mMusic;
    }
    return false;
}

// The checks run in the order corporation, ticker, player, and the first fault decides the
// message.
int32_t VCOptions::refusal(const std::string& corpText, const std::string& tickerText, const std::string& playerText) {
    const std::string corp = platform::str::trim(corpText);
    const std::string ticker = platform::str::trim(tickerText);
    const int32_t corpUnits = platform::str::utf16Length(corp);
    const int32_t tickerUnits = platform::str::utf16Length(ticker);
    // An empty corporation name passes, "AB" is refused and "ABC" is accepted.
    if (corpUnits > 0 && corpUnits < MIN_NAME) return id::StringID::CORP_NAME_CANT_BE_EMPTY;
    // An empty ticker leaves the choice to the set-up; any other is held to the set-up's own
    // rule, and, being written without quotes, has no quote or backslash either.
    if (tickerUnits > 0) {
        for (char c : ticker)
            if (c == '"' || c == '\\') return id::StringID::CORP_TICKER_NO_SPACES;
        switch (Corporation::checkTicker(ticker)) {
            case Corporation::TickerFault::BLANK: return id::StringID::CORP_TICKER_NO_SPACES;
            case Corporation::TickerFault::LENGTH: return id::StringID::CORP_TICKER_MUST_BE_3;
            case Corporation::TickerFault::NONE: break;
        }
    }
    if (platform::str::trim(playerText).empty()) return id::StringID::PLAYER_NAME_NOT_ZERO;
    return -1;
}

std::string VCOptions::escaped(const std::string& value) {
    std::string out;
    for (char c : value) {
        // As a signed char, a byte of a multi-byte UTF-8 character would be negative and be
        // dropped as a control character.
        const auto u = static_cast<unsigned char>(c);
        // Tabs and newlines go too, so a value cannot break its line in two.
        if (u < 0x20 || u == 0x7F) continue;
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string VCOptions::prefsText(const std::string& header, const std::string& player, const std::string& corp,
                                 const std::string& ticker, int32_t volume, bool sound, bool colorBlind,
                                 const std::array<int32_t, NUM_SKINS>& skinOfSlot) {
    std::string text;
    // Escaping also strips newlines from the header, which keeps it to one line.
    addLine(text, "the header", escaped(header));
    text += '\n';
    addLine(text, "name", "name\t\"" + escaped(player) + "\"");
    addLine(text, "corp_name_pref", "corp_name_pref\t\"" + escaped(corp) + "\"");
    // A ticker goes without quotes unless it needs them to read back: an empty one (a bare
    // key is no setting) or one that begins with "//" (unquoted, a comment).
    const std::string tickerValue = escaped(ticker);
    const bool quoted = tickerValue.empty() || tickerValue.starts_with("//");
    text += "corp_ticker_pref\t" + (quoted ? "\"" + tickerValue + "\"" : tickerValue) + "\n";
    text += "master_volume\t" + std::to_string(volume) + "\n";
    text += std::string("sound_enabled\t") + (sound ? "true" : "false") + "\n";
    text += std::string("color_blind_tiles\t") + (colorBlind ? "true" : "false") + "\n";
    for (int32_t i = 0; i < NUM_SKINS; ++i) text += skinKey(i) + "\t" + std::to_string(skinOfSlot[static_cast<size_t>(i)]) + "\n";
    return text;
}

// A component that is missing, or is no text component, reads as an empty entry.
std::string VCOptions::entryText(const char* id) const {
    const auto entry = std::dynamic_pointer_cast<gui::VTextComponent>(getComponent(id));
    return platform::str::trim(entry ? entry->getText().value_or("") : "");
}

// The order is check, write, then session: until the file is written, a return leaves the
// session's values untouched.
bool VCOptions::saveOptions() {
    const std::string corp = entryText("CORP NAME");
    const std::string ticker = entryText("TICKER");
    const std::string player = entryText("PLAYER NAME");
    if (const int32_t refused = refusal(corp, ticker, player); refused >= 0) {
        ShellScreens::showMessage(*this, refused);
        return false;
    }
    SessionMgr* session = mSessionMgr ? mSessionMgr : Mgr::getSessionMgr();
    if (!session) return false;
    const auto slider = getComponent("SOUND SLIDER");
    // Without a slider the stored volume is written back unchanged.
    const int32_t volume = slider ? slider->getValue() : session->getParameterInt("master_volume");
    std::array<int32_t, NUM_SKINS> skinOfSlot{};
    // Turns the table from slot by skin into skin by slot: {1, 2, 0, 3, 4, 5} becomes {2, 0, 1, 3,
    // 4, 5}. The entries serve as indexes here, so each must lie in 0..5 and occur once.
    for (int32_t skin = 0; skin < NUM_SKINS; ++skin) skinOfSlot[static_cast<size_t>(mSkinPrefs[static_cast<size_t>(skin)])] = skin;
    const std::string text = prefsText(util::StrMgr::get(id::StringID::PREF_FILE_HEADER).value_or("//"), player, corp,
                                       ticker, volume, mSound, mColorBlind, skinOfSlot);
    // Without a "path" parameter the file goes to the current directory.
    const std::string path =
        (std::filesystem::path(session->getParameterString("path").value_or(".")) / PREFS_FILE).string();
    try {
        platform::writeFileReplacing(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "saveOptions() " + platform::describe(e));
        ShellScreens::showMessage(*this, id::StringID::PREFS_NOT_WRITTEN);
        return false;
    }
    // The session takes the values as the file reads them back: without control characters.
    // A name too long for its line, left out of the file, still holds for this run.
    auto printable = [](const std::string& v) {
        std::string out;
        for (char c : v)
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
        return out;
    };
    // The session gets the plain text, without the backslashes that escaped() adds for the file.
    session->putParameter("name", printable(player));
    session->putParameter("corp_name_pref", printable(corp));
    session->putParameter("corp_ticker_pref", ticker);
    session->putParameter("master_volume", volume);
    session->putParameter("sound_enabled", mSound);
    session->putParameter("color_blind_tiles", mColorBlind);
    for (int32_t i = 0; i < NUM_SKINS; ++i) session->putParameter(skinKey(i), skinOfSlot[static_cast<size_t>(i)]);
    return true;
}



void VCOptions::drawPostViewable(gui::VRK2D& g) {
    SkinContainer::drawPostViewable(g);
    ShellScreens::drawImage(g, id::ImageID::SCENARIO_SMALL_SLOT, SLOT_X, SAVE_SLOT_Y);
    ShellScreens::drawImage(g, id::ImageID::SCENARIO_SMALL_SLOT, SLOT_X, CANCEL_SLOT_Y);
    // Drawn from the members, not the session, so the sample shows choices that are not saved yet;
    // the clicks that change them request the repaint.
    const int32_t first = mColorBlind ? id::ImageID::MARKET_SQ2_RED : id::ImageID::MARKET_SQ_RED;
    ShellScreens::drawImage(g, id::IdIndex::colorImage(first, mSkinID), SAMPLE_X, SAMPLE_Y);
}

}  // namespace vrk::ge::screens
