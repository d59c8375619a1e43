// Reads arbitrary bytes as a whole resource file through the resource loader (image, sound,
// font and string tables, marker, selected-object record, widget tree of every registered
// widget class), into empty registries of the resource builder over an empty program folder.
// A file that reads must write back, read again and write the same bytes. Every text widget
// read is then laid out, measured and drawn with a font of odd widths (some characters wider
// than the widget): its line table must stay ordered and inside its text, and every call
// must end. Every button and label read is sized, hit-tested and drawn in that font (and
// without one), and every ticker is run through a refill and its frames. Every information
// panel read is set up and drawn without a game screen, and each of its children's help
// and choice events is handed to it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Strings.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ExecButton.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/QLZMarquee.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VStaticText.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/StrMgr.h"

namespace {

using vrk::ge::gui::QLZMarquee;
using vrk::ge::gui::VComponent;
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

void walk(const std::shared_ptr<VComponent>& w) {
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
