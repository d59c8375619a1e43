#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "TextTestSupport.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/util/StrTbl.h"

namespace mfdtest {

using namespace boardtest;
using vrk::ge::Executive;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::VButton;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VTextComponent;

// The panels' world: the board fixture with the fixture font under every font id (6 pixels
// a character, 3 a blank), the default table up to the money format ("s" + id; the product
// department's name takes an "s" in the plural), a "Traits" table ("T" + n, help "H" + n +
// "=%0"), three skins (seat 0 red, 1 blue, 2 yellow) and the panels at (434, 478) under a
// holder that notes the events reaching it.
class MFDFixture : public BoardFixture {
protected:
    static constexpr int32_t X = 434;
    static constexpr int32_t Y = 478;

    void SetUp() override {
        BoardFixture::SetUp();
        for (int32_t id = 0; id <= 13; ++id)
            ASSERT_TRUE(Mgr::getFontMgr()->registerFont(std::make_unique<guitest::FixtureFont>(), "F" + std::to_string(id), id));
        auto strings = std::make_shared<vrk::ge::util::StrTbl>("string");
        for (int32_t i = 0; i <= 324; ++i)
            strings->add("s" + std::to_string(i), i == 12 ? vrk::ge::util::StrTbl::PLURAL_S : 0);
        vrk::ge::util::StrMgr::addTable("string", strings);
        auto traits = std::make_shared<vrk::ge::util::StrTbl>("Traits");
        for (int32_t i = 0; i < 60; ++i) traits->add(i < 40 ? "T" + std::to_string(i) : "H" + std::to_string(i - 40) + "=%0");
        vrk::ge::util::StrMgr::addTable("Traits", traits);
        state().setSkin(0, 0);
        state().setSkin(1, 1);
        state().setSkin(2, 3);
        holder = std::make_shared<ScreenDouble>();
        holder->init();
        holder->answer = false;
    }
    void TearDown() override {
        vrk::ge::gui::DisplayBuffer::clearSelectedObjects();
        holder.reset();
        BoardFixture::TearDown();
    }

    // A panel of the class at (X, Y), 366 x 122, in the holder, with plain children of
    // the IDs (their values the digit that ends the ID), "DEPT n" buttons and "TRAIT n"
    // labels, each 20 pixels high, one under the other.
    template <class P>
    std::shared_ptr<P> panel(const std::vector<std::string>& children) {
        auto p = std::make_shared<P>();
        EXPECT_TRUE(p->init());
        p->setID("PANEL");
        p->setLocalLocation(X, Y);
        p->setSize(366, 122);
        holder->add(p);
        int32_t row = 0;
        for (const std::string& id : children) {
            std::shared_ptr<VComponent> child;
            if (id.rfind("DEPT", 0) == 0) {
                auto b = std::make_shared<VButton>();
                b->init();
                b->setStyle(VButton::BUTTON_TOGGLE | VButton::BUTTON_RADIO | VButton::NO_BACKGROUND);
                b->setFont(Mgr::getFontMgr()->get(9));
                child = b;
            } else if (id.rfind("TRAIT", 0) == 0) {
                auto t = std::make_shared<VTextComponent>();
                t->init();
                child = t;
            } else {
                child = std::make_shared<VComponent>();
                child->init();
            }
            child->setID(id);
            child->setValue(id.back() - '0');
            child->setLocalLocation(78, 17 + 20 * row++);
            child->setSize(150, 20);
            p->add(child);
        }
        p->calculateCoordinates(true);
        return p;
    }
    static std::vector<std::string> lines() {
        std::vector<std::string> ids;
        for (int32_t i = 0; i < 7; ++i) ids.push_back("LINE " + std::to_string(i));
        return ids;
    }

    // The texts drawn, each as "text@x,y" with the colour in effect when it changed since
    // the last text ("<r,g,b>"), and the rectangles filled when asked.
    static std::string drawn(const test::RecordingVRK2D& g, bool fills = false) {
        std::string out, color, shown;
        for (const std::string& line : g.calls()) {
            if (line.rfind("setColor(", 0) == 0) color = line.substr(9, line.size() - 10);
            const bool text = line.rfind("drawString(", 0) == 0;
            if (!text && !(fills && line.rfind("fillRect(", 0) == 0) && line.rfind("img", 0) != 0) continue;
            if (!out.empty()) out += " | ";
            if (text && color != shown) {
                out += "<" + color + ">";
                shown = color;
            }
            if (text) {
                const std::string args = line.substr(11, line.size() - 12);
                const size_t comma = args.rfind(',', args.rfind(',') - 1);
                out += args.substr(0, comma) + "@" + args.substr(comma + 1);
            } else {
                out += line;
            }
        }
        return out;
    }
    // What the panel's hook draws.
    template <class P, class Hook>
    static std::string draw(P& p, Hook hook, bool fills = false) {
        test::RecordingVRK2D g;
        g.setOpacity(100);
        (p.*hook)(g);
        return drawn(g, fills);
    }
    // The help texts of the line slots, "|"-separated.
    template <class P>
    static std::string lineHelp(P& p) {
        std::string out;
        for (int32_t i = 0; i < 7; ++i)
            out += (i ? "|" : "") + p.getComponent("LINE " + std::to_string(i))->getHelpText().value_or("<none>");
        return out;
    }
    // A UI event from the child to the panel; what the panel answers.
    template <class P>
    static bool childEvent(P& p, const std::string& child, int32_t id) {
        auto e = UIEvent::create(p.getComponent(child).get(), id);
        return p.processEventFromChild(*e);
    }
    static void setPhase(int32_t phase) { Mgr::getPhaseMgr()->setPhase(phase); }
    static std::string colorOf(int32_t gameColor) {
        const auto& c = vrk::ge::id::GameColor::get(gameColor);
        return "<" + std::to_string(c.getRed()) + "," + std::to_string(c.getGreen()) + "," + std::to_string(c.getBlue()) + ">";
    }

    std::shared_ptr<ScreenDouble> holder;
};

}  // namespace mfdtest
