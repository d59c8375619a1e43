// Reads arbitrary bytes as a whole resource file through the resource loader (image, sound,
// font and string tables, marker, selected-object record, widget tree of every registered
// widget class), into empty registries of the resource builder over an empty program folder.
// A file that reads must write back, read again and write the same bytes. Every text widget
// read is then laid out, measured and drawn with a font of odd widths (some characters wider
// than the widget): its line table must stay ordered and inside its text, and every call
// must end. Every button and label read is sized, hit-tested and drawn in that font (and
// without one), and every ticker is run through a refill and its frames. Every dialog read
// is given a text and drawn with the frame its record left (skinned dialogs in both forms
// and the skin of their value), and every skinned screen loads and draws its skin. The
// class-wide dialog frame starts empty for each input. Every slider is
// moved to its ends and beyond, paged, dragged, hit-tested and drawn (its place on the track
// stays within 0 and 1, its value within a sane range); every list is filled, scrolled,
// emptied and drawn (its offset stays within slider 1's range); every menu is laid out,
// shown and picked from; every scrolling field takes a run of keys (its indices stay inside
// its text). Every information panel read is set up and drawn without a game screen, and
// each of its children's help and choice events is handed to it. Every front-end screen
// read (the main menu, the scenario and campaign screens, the pre-game room, the load and
// save, options and credits screens and the manual and tutorial pages) is shown, drawn and handed a
// selection of each of its children but QUIT (which ends the program), without a clock, a
// game or an event manager. Every game screen read is shown, drawn, put through its
// selection, layer, panel and ticker steps and hidden; its orders screen and order editor
// are shown, drawn, handed every editor event and each child's selection, and closed.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/KeyEvent.h"
#include "platform/MouseEvent.h"
#include "platform/Strings.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ExecButton.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/QLZMarquee.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/SkinContainer.h"
#include "vrk/ge/gui/SkinDialog.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VDialog.h"
#include "vrk/ge/gui/VDynamicScroll.h"
#include "vrk/ge/gui/VMenu.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VScrollText.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/VStaticText.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/screens/CorporationSetup.h"
#include "vrk/ge/screens/ExecutiveSetup.h"
#include "vrk/ge/screens/LoadSaveGame.h"
#include "vrk/ge/screens/Multiplayer.h"
#include "vrk/ge/screens/VCCampaign.h"
#include "vrk/ge/screens/VCCredits.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/util/VRKRect.h"
#include "vrk/ge/screens/OrdersScreen.h"
#include "vrk/ge/screens/SingleOrder.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/screens/VCMainScreen.h"
#include "vrk/ge/screens/VCManual.h"
#include "vrk/ge/screens/VCOptions.h"
#include "vrk/ge/screens/VCScenario.h"
#include "vrk/ge/screens/VCTutorial.h"
#include "vrk/ge/util/StrMgr.h"

namespace {

using vrk::ge::gui::QLZMarquee;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VScrollableContainer;
using vrk::ge::gui::VSlider;
using vrk::ge::gui::VTextComponent;

std::filesystem::path folder;

// Widths 0 to 40 by code, so that some characters are wider than the widget.
class OddFont : public vrk::ge::gui::VRKFont {
public:
    int32_t charWidth(int32_t code) override { return (code * 7) % 41; }
    int32_t getHeight() override { return 9; }
    int32_t getAscent() override { return 7; }
    int32_t getDescent() override { return 2; }
};

OddFont& oddFont() {
    static OddFont font;
    return font;
}

void checkTable(const VTextComponent& t, size_t length) {
    int32_t previous = 0;
    for (int32_t e : t.getLineBreaks()) {
        if (e < previous || e > static_cast<int32_t>(length)) std::abort();
        previous = e;
    }
}

// Lays out and draws the text of a widget read from the file.
void exercise(VTextComponent& t) {
    OddFont& font = oddFont();
    vrk::ge::gui::VRK2D g;
    g.clip(0, 0, 800, 600);
    t.drawPostViewable(g);  // with the line table of the record, before any layout
    const std::string text = t.getText().value_or("");
    const size_t length = platform::str::toUtf16(text).size();
    t.setFont(&font);
    t.setSize(t.getWidth() % 400, t.getHeight() % 64);
    t.setText(text);
    checkTable(t, length);
    t.stringWidth(text);
    t.drawPostViewable(g);
    t.computeHTMLHeight(text);
    t.setTextKeepFormat(text);
    checkTable(t, length);
    t.drawPostViewable(g);
}

// Sizes, hit-tests and draws a button read from the file, without a font and with one.
void exercise(vrk::ge::gui::VButton& b) {
    vrk::ge::gui::VRK2D g;
    g.clip(0, 0, 800, 600);
    for (OddFont* font : {static_cast<OddFont*>(nullptr), &oddFont()}) {
        b.setFont(font);
        b.resize();
        b.finish();
        b.drawBody(g);
        b.componentAt(b.getX() + 1, b.getY() + 1);
        b.animate(0);
    }
}

// Measures and draws a label read from the file, without a font and with one.
void exercise(vrk::ge::gui::VStaticText& l) {
    vrk::ge::gui::VRK2D g;
    g.clip(0, 0, 800, 600);
    l.drawBody(g);
    l.setFont(&oddFont());
    l.finish();
    l.drawBody(g);
    l.autosize(1, 1, 1, 1);
}

// A ticker read from the file, refilled with a label as stock and headline entry, through a
// slide.
void exercise(QLZMarquee& m) {
    vrk::ge::gui::VRK2D g;
    g.clip(0, 0, 800, 600);
    m.stop();
    auto label = std::make_shared<vrk::ge::gui::VStaticText>();
    label->init();
    label->setText("42");
    m.addStockText(label);
    m.addHeadlineText(label);
    m.start();
    for (int64_t t = 0; t < 6000; t += 60) m.animUpdate(nullptr, nullptr, 0, 0, t);
    m.drawBody(g);
}

// A dialog read from the file: its text set, its frame drawn (a skinned one in both forms,
// in the skin of its value).
void exercise(vrk::ge::gui::VDialog& d) {
    vrk::ge::gui::VRK2D g;
    g.clip(0, 0, 800, 600);
    d.setText(std::string("A * text"));
    d.useDefaults();
    d.drawViewable(g);
    if (auto* skinned = dynamic_cast<vrk::ge::gui::SkinDialog*>(&d)) {
        skinned->doVisibleSetup();
        skinned->drawLargeDialog(g);
        skinned->drawSmallDialog(g);
    }
}

// A skinned screen read from the file loads and draws the skin it has.
void exercise(vrk::ge::gui::SkinContainer& s) {
    vrk::ge::gui::VRK2D g;
    g.clip(0, 0, 800, 600);
    s.doVisibleSetup();
    s.drawPostViewable(g);
}

// The slider's place on its track within 0 and 1, and its value within its range where the
// range is ordered and small enough for single precision to hold its ends.
void checkSlider(const VSlider& s) {
    const float t = s.getT();
    if (!(t >= 0.0f && t <= 1.0f)) std::abort();
    const int64_t start = s.getStartRange();
    const int64_t end = s.getEndRange();
    if (start <= end && end - start < (1 << 24) && (s.getValue() < start || s.getValue() > end)) std::abort();
}

// Set to its ends and beyond, paged at its corners, dragged, hit-tested and drawn.
void exercise(VSlider& s) {
    vrk::ge::gui::VRK2D g;
    g.clip(0, 0, 800, 600);
    s.calculateCoordinates(true);
    for (int32_t v : {s.getStartRange(), s.getEndRange(), INT32_MIN, INT32_MAX, 0}) {
        s.updateSliderValue(v);
        checkSlider(s);
    }
    for (int32_t corner = 0; corner < 4; ++corner) {
        const int32_t x = s.getX() + (corner & 1 ? s.getWidth() - 1 : 0);
        const int32_t y = s.getY() + (corner & 2 ? s.getHeight() - 1 : 0);
        s.mousePressed(platform::MouseEvent(platform::MouseEvent::MOUSE_PRESSED, x, y));
        checkSlider(s);
        s.componentAt(x, y);
        if (auto thumb = s.getThumb()) {
            s.restrictDrag(*thumb, x, y);
            checkSlider(s);
        }
    }
    s.dragReset();
    s.drawBody(g);
}

// The offset within slider 1's range, where single precision holds the range's ends (the
// slider's value is a float's).
void checkList(const VScrollableContainer& l) {
    const auto slider = l.getSlider1();
    if (!slider) return;
    const int64_t start = slider->getStartRange();
    const int64_t end = std::max<int64_t>(start, slider->getEndRange());
    if (end - start < (1 << 24) && (l.getSliderValue() < start || l.getSliderValue() > end)) std::abort();
}

// Filled with entries of several heights, scrolled to the end and back, an entry removed,
// hit-tested, drawn and emptied.
void exercise(VScrollableContainer& l) {
    vrk::ge::gui::VRK2D g;
    g.clip(0, 0, 800, 600);
    l.calculateCoordinates(true);
    std::shared_ptr<VComponent> first;
    for (int32_t i = 0; i < 3; ++i) {
        auto entry = std::make_shared<VComponent>();
        entry->init();
        entry->setID("FUZZ ENTRY " + std::to_string(i));
        entry->setSize(30, 7 + 13 * i);
        if (!first) first = entry;
        l.listboxAdd(entry);
        checkList(l);
    }
    for (int32_t v : {INT32_MAX, 5, INT32_MIN}) {
        l.updateSlider1Value(v);
        checkList(l);
    }
    l.remove(first.get());
    checkList(l);
    l.calcRanges();
    checkList(l);
    l.componentAt(l.getX() + 1, l.getY() + 1);
    l.draw(g, 0, 0, 0, 0);
    l.removeAllScrollableComponents();
    checkList(l);
}

// Laid out, shown, picked from (its first entry) and recoloured.
void exercise(vrk::ge::gui::VMenu& m) {
    m.finish();
    m.setVisible(true);
    if (auto entry = m.getComponent(0)) {
        auto e = vrk::ge::event::UIEvent::create(entry.get(), vrk::ge::event::UIEvent::COMPONENT_SELECT);
        m.processEventFromChild(*e);
        e->destroy();
    }
    m.changeBorderColor(platform::Color(1, 2, 3));
    m.toString();
}

// A run of keys of every kind: the indices stay inside the text and the first shown unit
// never splits a pair.
void exercise(vrk::ge::gui::VScrollText& t) {
    vrk::ge::gui::VRK2D g;
    g.clip(0, 0, 800, 600);
    t.setFont(&oddFont());
    t.setDrawCursor(true);
    static constexpr char16_t kKeys[] = {u'a', u'7', u' ', u'.', 8, 9, 10, 13, 27, 0x7f, 0xD83D, 0xDE00, u'W', 8, 8};
    for (int32_t i = 0; i < 300; ++i) {
        t.keyTyped(platform::KeyEvent(platform::KeyEvent::KEY_TYPED, platform::KeyEvent::VK_UNDEFINED,
                                      kKeys[(i * 7 + i / 5) % std::size(kKeys)]));
        const std::u16string text = platform::str::toUtf16(t.getText().value_or(""));
        const int32_t start = t.getStartIndex();
        if (start < 0 || start > static_cast<int32_t>(text.size())) std::abort();
        if (t.getStringPos() != static_cast<int32_t>(text.size()) - 1) std::abort();
    }
    t.drawPostViewable(g);
}

// A game screen read from the file, shown (binding what it finds of its children), drawn, put
// through its selection, layer, panel and ticker steps with no world, and hidden again.
void exercise(vrk::ge::screens::VCGame& game) {
    using vrk::ge::screens::VCGame;
    vrk::ge::gui::VRK2D g;
    g.clip(0, 0, 800, 600);
    game.doVisibleSetup();
    game.drawDefault(g);
    for (int32_t mode = VCGame::SELECT_NORMAL; mode <= VCGame::SELECT_CORP_REPORT; ++mode) game.setSelectMode(mode);
    for (int32_t layer = 4; layer >= 0; --layer) game.switchLayer(layer);
    for (const char* panel : {"MFD BUILD INFO", "MFD EXEC", "NONE"}) game.setCurrentMFD(panel);
    game.setCompanyAndExec(nullptr, true);
    game.enableConfirm(true);
    game.enableSubmit(true);
    game.checkLayerButtons();
    game.sortAndFilterHeadlines();
    game.updateMarquee();
    game.doVisibleCleanup();
    VCGame::resetForNewGame();
}

// The order screens read from the file, shown with nothing selected (so the editor makes no
// builder, or the one its order's class names), drawn, told of every editor event and of the
// mouse over, a press and a selection of each child, then closed.
void exercise(vrk::ge::screens::OrdersScreen& s) {
    using vrk::ge::event::UIEvent;
    vrk::ge::gui::VRK2D g;
    g.clip(0, 0, 800, 600);
    vrk::ge::gui::VContainer::sendVisible(s, nullptr, true);
    s.drawDefault(g);
    for (int32_t category = -1; category <= 9; ++category) s.setOrdersButtons(category, std::vector<bool>(18, true));
    for (const auto& child : s.getComponents()) {
        for (int32_t id : {UIEvent::MOUSE_OVER, UIEvent::MOUSE_OFF, UIEvent::COMPONENT_SELECT}) {
            auto e = UIEvent::create(child.get(), id);
            s.processEventFromChild(*e);
            e->destroy();
        }
    }
    vrk::ge::gui::VContainer::sendVisible(s, nullptr, false);
}

void exercise(vrk::ge::screens::SingleOrder& s) {
    using vrk::ge::event::GameEvent;
    using vrk::ge::event::UIEvent;
    vrk::ge::gui::VRK2D g;
    g.clip(0, 0, 800, 600);
    vrk::ge::gui::VContainer::sendVisible(s, nullptr, true);
    for (int32_t id = vrk::ge::QLZRules::CONFIRM_ON; id <= vrk::ge::QLZRules::SET_BASE_COST_TEXT; ++id) {
        auto e = GameEvent::create(id, vrk::ge::util::VRKRect::create(1, 40, 2, -1));
        e->setPayload(260);
        e->setPayload(std::string("text|of|four|parts"));
        s.processEventFromChild(*e);
        e->destroy();
    }
    s.drawDefault(g);
    for (const auto& child : s.getComponents()) {
        for (int32_t id : {UIEvent::MOUSE_OVER, UIEvent::COMPONENT_PRESSED, UIEvent::COMPONENT_SELECT,
                           UIEvent::SLIDER_MOVED}) {
            auto e = UIEvent::create(child.get(), id);
            s.processEventFromChild(*e);
            e->destroy();
        }
    }
    s.setText("a|b|c|d|e", 4);
    s.reset();
    vrk::ge::gui::VContainer::sendVisible(s, nullptr, false);
}

// A panel read from the file, shown and drawn with nothing selected, then told of the mouse
// over and off each child and of a click on it.
void exercise(vrk::ge::gui::MFD& p) {
    vrk::ge::gui::VRK2D g;
    g.clip(0, 0, 800, 600);
    p.doVisibleSetup();
    p.drawBody(g);
    for (const auto& child : p.getComponents()) {
        using vrk::ge::event::UIEvent;
        for (int32_t id : {UIEvent::MOUSE_OVER, UIEvent::MOUSE_OFF, UIEvent::COMPONENT_SELECT}) {
            auto e = UIEvent::create(child.get(), id);
            p.processEventFromChild(*e);
        }
    }
}

// A front-end screen read from the file (the set-up screens too): shown, drawn, and told of
// a selection of each of its children (the switches it makes show other screens of the file).
void exerciseShellScreen(vrk::ge::gui::VContainer& s) {
    using vrk::ge::event::UIEvent;
    vrk::ge::gui::VRK2D g;
    g.clip(0, 0, 800, 600);
    const bool menu = dynamic_cast<vrk::ge::screens::VCMainScreen*>(&s) != nullptr;
    for (const auto& child : s.getComponents()) {
        if (child->getID() == std::optional<std::string>("QUIT")) continue;
        vrk::ge::gui::VContainer::sendVisible(s, nullptr, true);
        s.drawPostViewable(g);
        auto e = UIEvent::create(child.get(), UIEvent::COMPONENT_SELECT);
        s.processEventFromChild(*e);
        e->destroy();
    }
    if (menu) dynamic_cast<vrk::ge::screens::VCMainScreen&>(s).resetGameStuff();
}

void walk(const std::shared_ptr<VComponent>& w) {
    if (dynamic_cast<vrk::ge::screens::VCMainScreen*>(w.get()) || dynamic_cast<vrk::ge::screens::VCScenario*>(w.get()) ||
        dynamic_cast<vrk::ge::screens::VCCampaign*>(w.get()) || dynamic_cast<vrk::ge::screens::LoadSaveGame*>(w.get()) ||
        dynamic_cast<vrk::ge::screens::VCOptions*>(w.get()) || dynamic_cast<vrk::ge::screens::VCCredits*>(w.get()) ||
        dynamic_cast<vrk::ge::screens::VCManual*>(w.get()) || dynamic_cast<vrk::ge::screens::VCTutorial*>(w.get()) ||
        dynamic_cast<vrk::ge::screens::ExecutiveSetup*>(w.get()) ||
        dynamic_cast<vrk::ge::screens::CorporationSetup*>(w.get()) || dynamic_cast<vrk::ge::screens::Multiplayer*>(w.get()))
        exerciseShellScreen(dynamic_cast<vrk::ge::gui::VContainer&>(*w));
    if (auto* game = dynamic_cast<vrk::ge::screens::VCGame*>(w.get())) exercise(*game);
    if (auto* o = dynamic_cast<vrk::ge::screens::OrdersScreen*>(w.get())) exercise(*o);
    if (auto* e = dynamic_cast<vrk::ge::screens::SingleOrder*>(w.get())) exercise(*e);
    if (auto* d = dynamic_cast<vrk::ge::gui::VDialog*>(w.get())) exercise(*d);
    if (auto* s = dynamic_cast<vrk::ge::gui::SkinContainer*>(w.get())) exercise(*s);
    if (auto* t = dynamic_cast<VTextComponent*>(w.get())) exercise(*t);
    if (auto* b = dynamic_cast<vrk::ge::gui::VButton*>(w.get())) exercise(*b);
    if (auto* l = dynamic_cast<vrk::ge::gui::VStaticText*>(w.get())) exercise(*l);
    if (auto* m = dynamic_cast<QLZMarquee*>(w.get())) exercise(*m);
    if (auto* p = dynamic_cast<vrk::ge::gui::MFD*>(w.get())) exercise(*p);
    if (auto* b = dynamic_cast<vrk::ge::gui::ExecButton*>(w.get())) {
        vrk::ge::gui::VRK2D g;
        b->drawBody(g);
    }
    if (auto* c = dynamic_cast<vrk::ge::gui::VContainer*>(w.get()))
        for (const auto& child : c->getComponents()) walk(child);
    // After the children, which these change.
    if (auto* s = dynamic_cast<VSlider*>(w.get())) exercise(*s);
    if (auto* l = dynamic_cast<VScrollableContainer*>(w.get())) exercise(*l);
    if (auto* m = dynamic_cast<vrk::ge::gui::VMenu*>(w.get())) exercise(*m);
    if (auto* t = dynamic_cast<vrk::ge::gui::VScrollText*>(w.get())) exercise(*t);
}

// Fresh, empty registries in the builder mode.
void freshRegistries() {
    vrk::ge::Mgr::destroy();
    vrk::ge::Mgr::create();
    vrk::ge::SessionMgr& session = *vrk::ge::Mgr::getSessionMgr();
    session.putParameter("path", folder.string());
    session.putParameter("resource_builder", true);
    vrk::ge::util::StrMgr::clear();
    vrk::ge::gui::DisplayBuffer::clearSelectedObjects();
    vrk::ge::gui::VDialog::setDefaults({-1, -1, -1, -1, -1, -1, -1, -1});
}

// Reads the bytes as a resource file; false when they do not read. root: the tree, if any.
bool read(const std::vector<uint8_t>& bytes, std::shared_ptr<VComponent>& root) {
    vrk::ge::io::UnsyncByteArrayInputStream source(bytes);
    vrk::ge::io::VRKDataInputStream in(source);
    try {
        root = vrk::ge::Mgr::getResourceMgr()->readResources(in);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<uint8_t> write(VComponent* root) {
    vrk::ge::io::UnsyncByteArrayOutputStream bytes;
    vrk::ge::io::VRKDataOutputStream out(bytes);
    if (!vrk::ge::gui::ResourceMgr::writeResources(out, root)) std::abort();
    out.flush();
    return bytes.toByteArray();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::freopen("/dev/null", "w", stdout);  // refusals are logged there
    folder = std::filesystem::temp_directory_path() / ("tarvel_fuzz_resources_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    freshRegistries();
    std::shared_ptr<VComponent> root;
    if (!read(std::vector<uint8_t>(data, data + size), root)) return 0;
    const std::vector<uint8_t> once = write(root.get());
    // Again into the same registries: they skip their second tables and write the same
    // ones; the tree and the string tables are read anew.
    vrk::ge::gui::DisplayBuffer::clearSelectedObjects();
    std::shared_ptr<VComponent> again;
    if (!read(once, again) || write(again.get()) != once) std::abort();
    if (again) walk(again);
    return 0;
}
