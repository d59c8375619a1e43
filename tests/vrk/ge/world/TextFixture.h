#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace worldtest {

// The registry with string tables that echo what is asked of them, so that a text shows
// which entry it came from and with which arguments:
//   - default table: entry i is "S<i>:%0:%1", except the department names (12..20: "Dept0"
//     .. "Dept8"), the start-up text (23: "Startup"), "None" (48), the deal actions
//     (123..130: "Act0" .. "Act7"), the outside forces' tickers and names (158..163) and the
//     money format;
//   - "Dialogs": entry i is "D<i>(%0|%1|...|%6)";
//   - "Order": entry i is "O<i - 9>" (the order names), "Traits": entry i is "Trait<i>".
// clean() drops what the echo leaves for arguments that were not given.
class TextFixture : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        {
            // The game state, made as at start-up; the clock is stopped again at once, so
            // that nothing but the test touches the world.
            iotest::LogCapture quiet;
            vrk::ge::Mgr::init();
            vrk::ge::Mgr::getClockMgr()->stop();
            vrk::ge::Mgr::getClockMgr()->join();
        }
        using vrk::ge::util::StrMgr;
        using vrk::ge::util::StrTbl;
        auto def = std::make_shared<StrTbl>("string");
        for (int32_t i = 0; i < 400; ++i) def->add(defaultText(i));
        StrMgr::addTable("string", def);
        auto dialogs = std::make_shared<StrTbl>("Dialogs");
        for (int32_t i = 0; i < 95; ++i) dialogs->add("D" + std::to_string(i) + "(%0|%1|%2|%3|%4|%5|%6)");
        StrMgr::addTable("Dialogs", dialogs);
        auto orders = std::make_shared<StrTbl>("Order");
        for (int32_t i = 0; i < 9 + 100; ++i) orders->add("O" + std::to_string(i - 9));
        StrMgr::addTable("Order", orders);
        auto traits = std::make_shared<StrTbl>("Traits");
        for (int32_t i = 0; i < 60; ++i) traits->add("Trait" + std::to_string(i));
        StrMgr::addTable("Traits", traits);
    }

    static std::string defaultText(int32_t i) {
        using vrk::ge::id::StringID;
        if (i >= StringID::DEPT_PRODUCT && i <= StringID::DEPT_COMPUTER_CORE)
            return "Dept" + std::to_string(i - StringID::DEPT_PRODUCT);
        if (i == StringID::START_UP) return "Startup";
        if (i == StringID::NONE) return "None";
        if (i >= StringID::DEAL_LEGAL_ATTACK && i <= StringID::DEAL_VIRUS_SCAN)
            return "Act" + std::to_string(i - StringID::DEAL_LEGAL_ATTACK);
        if (i >= 158 && i <= 163) {
            static const char* outside[] = {"JUS", "MAF", "HAK", "Justice", "Mafia", "Hackers"};
            return outside[i - 158];
        }
        if (i == StringID::MONEY_FORMAT) return "$#,##0";
        return "S" + std::to_string(i) + ":%0:%1";
    }

    // The echo without the trailing pieces of arguments that were not given.
    static std::string clean(std::string s) {
        for (bool again = true; again;) {
            again = false;
            for (const char* tail : {":null", ":%0", ":%1", ":"}) {
                const std::string t(tail);
                if (s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0) {
                    s.erase(s.size() - t.size());
                    again = true;
                }
            }
        }
        return s;
    }

    // A "Dialogs" echo without the empty places of arguments that were not given, also
    // inside sub-sentences: "D44(Ann|D89(Ann|||||)||||)" -> "D44(Ann|D89(Ann))".
    static std::string cleanDialog(std::string s) {
        for (size_t at; (at = s.find("|)")) != std::string::npos;) s.erase(at, 1);
        return s;
    }

    // A registered executive of that name.
    static std::shared_ptr<vrk::ge::Executive> exec(const std::string& name) {
        auto e = std::make_shared<vrk::ge::Executive>();
        e->init();
        if (e->getID() == vrk::ge::GameObjectImpl::NO_ID) registry().addObject(e.get());
        e->mLastName = name;
        return e;
    }
    // A registered company of that name and owner.
    static std::shared_ptr<vrk::ge::Company> company(const std::string& name, int32_t owner) {
        auto c = std::make_shared<vrk::ge::Company>();
        c->init();
        c->setName(name, 0);
        c->setOwner(owner);
        return c;
    }
};

}  // namespace worldtest
