#pragma once

// The game screen of a six-seat game with its deal list and deal offer editor, the deals
// between the seats set up in the game state as the rules file them, and the DIPLOMACY
// steps that the screens hand to the rules noted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/ai/AIMgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/VMessageBox.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/screens/DealList.h"
#include "vrk/ge/screens/DealOffer.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/util/StrMgr.h"

namespace screenstest {

using vrk::ge::DiplomacyObject;
using vrk::ge::Proposal;
using vrk::ge::screens::DealList;
using vrk::ge::screens::DealOffer;
using Deal = std::shared_ptr<DiplomacyObject>;

// The DIPLOMACY steps that reach the rules of this machine: the deal, a copy of it as it
// came (registered after the rules, the spy hears each step before them), and the mover.
class DealSpy : public vrk::ge::event::EventProcessor {
public:
    struct Step {
        Deal deal;
        Deal asSent;
        int32_t mover;
        int32_t sender;
    };
    std::vector<Step> steps;
    bool processSystemEvent(const std::shared_ptr<vrk::ge::event::SystemEvent>&) override { return true; }
    bool processGameEvent(const std::shared_ptr<vrk::ge::event::GameEvent>& e) override {
        if (e->getID() != vrk::ge::QLZRules::DIPLOMACY) return true;
        const Deal d = e->getPayload(0).tryAs<DiplomacyObject>();
        steps.push_back({d, d ? d->snapshot() : nullptr, e->hasPayloadInt() ? e->getPayloadInt() : -9, e->getSenderPlayerNum()});
        return true;
    }
    bool processChatEvent(const std::shared_ptr<vrk::ge::event::ChatEvent>&) override { return true; }
    bool processUIEvent(const std::shared_ptr<vrk::ge::event::UIEvent>&) override { return true; }
    bool flushEvents() override { return true; }
};

// One term: what its player promises, to whom or about whom, for how many rounds.
struct Term {
    int16_t action;
    bool agreesTo;
    int8_t target;
    int16_t value = -1;
    int16_t rounds = 2;
};

class DealScreens : public GameScreen {
protected:
    static constexpr int32_t ME = 0;
    DealScreens() : GameScreen({"-number_of_players", "6", "-rest_are_ai", "true"}) {}
    void SetUp() override {
        GameScreen::SetUp();
        Mgr::getEventMgr()->addInputGameEventProcessor(&spy);
        const char* names[] = {"Redwood Labs", "Bluewater", "Greenfield", "Yellowpine", "Orange Grove", "Purple Haze"};
        for (int32_t seat = 0; seat < 6; ++seat)
            if (auto* corp = state().getCorp(seat)) corp->setName(names[seat]);
        show();
        // The round stands still: no phase ends under the panels (the round boundary closes
        // them), and the computer seats plan nothing; they still answer the deals offered.
        Mgr::getClockMgr()->unregister(Mgr::getGameMgr());
        if (auto* ai = state().getAIMgr()) Mgr::getClockMgr()->unregister(ai);
        Mgr::getPhaseMgr()->setPhase(vrk::ge::QLZPhases::ORDER_SUBMISSION);
    }
    void TearDown() override {
        if (Mgr::getEventMgr()) Mgr::getEventMgr()->removeInputGameEventProcessor(&spy);
        GameScreen::TearDown();
    }

    DealList& list() { return dynamic_cast<DealList&>(*child("DEAL LIST")); }
    DealOffer& editor() { return dynamic_cast<DealOffer&>(*child("DEAL OFFER")); }
    // The panel's own widget, at any depth (both panels and other screens have a CONFIRM and a CANCEL).
    static std::shared_ptr<VComponent> in(VContainer& panel, const std::string& id) {
        auto c = inTree(panel, id);
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    void clickIn(VContainer& panel, const std::string& id) {
        auto c = in(panel, id);
        if (!c) return;
        h.click(c->getX() + c->getWidth() / 2, c->getY() + c->getHeight() / 2);
        h.runPass();
    }
    std::string textIn(VContainer& panel, const std::string& id) {
        auto t = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(in(panel, id));
        return t ? t->getText().value_or("") : "<none>";
    }
    int32_t valueIn(VContainer& panel, const std::string& id) {
        auto c = in(panel, id);
        return c ? c->getValue() : -99;
    }
    bool shownIn(VContainer& panel, const std::string& id) {
        auto c = in(panel, id);
        return c && c->getAttribute(VComponent::VISIBLE);
    }
    bool enabledIn(VContainer& panel, const std::string& id) {
        auto c = in(panel, id);
        return c && c->getAttribute(VComponent::ENABLED);
    }

    // The deals button of the game screen, as the player presses it.
    void openList() {
        ASSERT_TRUE(h.click("DIPLOMACY"));
        h.run(100);
        ASSERT_TRUE(list().getAttribute(VComponent::VISIBLE));
    }
    // The rival's entry of the deal list's menu, picked by clicks.
    void chooseRival(int32_t seat) {
        clickIn(list(), "PLAYER POPUP");
        ASSERT_TRUE(list().isMenuOpen());
        clickIn(list(), entryFor(list(), DealList::MENU_ID, seat));
    }
    // The ID of the menu entry valued seat.
    static std::string entryFor(VContainer& panel, const std::string& menuId, int32_t value) {
        auto menu = std::dynamic_pointer_cast<VContainer>(panel.getComponent(menuId));
        for (const auto& e : menu->getComponents())
            if (e->getValue() == value) return e->getID().value_or("");
        ADD_FAILURE() << "no entry " << value << " in " << menuId;
        return "";
    }
    // Picks the action or the target of a row of the editor through its menu.
    void pickIn(const std::string& row, const std::string& what, int32_t value) {
        clickIn(editor(), row + " " + what + " POPUP");
        ASSERT_TRUE(editor().isMenuOpen());
        clickIn(editor(), entryFor(editor(), what == "ACTION" ? "ACTION MENU" : "PLAYER MENU", value));
        ASSERT_FALSE(editor().isMenuOpen());
    }
    void clickTimes(VContainer& panel, const std::string& id, int n) {
        for (int i = 0; i < n; ++i) clickIn(panel, id);
    }

    // A registered deal, a promises b the first term and b promises a the second, held as the
    // pending deal of both corporations (neither side told, so no computer seat answers).
    Deal pending(int8_t a, int8_t b, Term first, Term second, int16_t stage = DiplomacyObject::INITIAL_OFFER) {
        Deal d = made(a, b, first, second, stage);
        state().getCorp(a)->setProposalWith(b, d.get(), true);
        state().getCorp(b)->setProposalWith(a, d.get(), true);
        return d;
    }
    Deal contract(int8_t a, int8_t b, Term first, Term second) {
        Deal d = made(a, b, first, second, DiplomacyObject::CONTRACT);
        d->mIsContract = true;
        state().addContract(d);
        return d;
    }
    static Deal made(int8_t a, int8_t b, Term first, Term second, int16_t stage) {
        auto d = std::make_shared<DiplomacyObject>();
        d->init();
        auto term = [](int8_t src, const Term& t) {
            auto p = std::make_shared<Proposal>();
            p->mSrcPlayerIdx = src;
            p->mAction = t.action;
            p->mAgreesTo = t.agreesTo;
            p->mDestPlayerIdx = t.target;
            p->mValue = t.value;
            p->mRounds = t.rounds;
            return p;
        };
        d->setProposal(term(a, first), DiplomacyObject::FROM);
        d->setProposal(term(b, second), DiplomacyObject::TO);
        d->mRound = first.rounds;
        d->mAgreeValue = stage;
        Mgr::getGameObjMgr()->replaceObject(d.get());
        return d;
    }
    // The deal's record, as a saved game or the wire would carry it.
    static std::vector<uint8_t> bytesOf(const Deal& d) {
        vrk::ge::io::UnsyncByteArrayOutputStream sink;
        vrk::ge::io::VRKDataOutputStream out(sink);
        Mgr::getSerialMgr()->writeToStream(out, platform::Value(d));
        return sink.toByteArray();
    }
    static std::string text(int32_t id) { return vrk::ge::util::StrMgr::get(id).value_or("?"); }

    DealSpy spy;
};

}  // namespace screenstest
