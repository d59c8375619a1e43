// The dialogs over a busy board: their text keeps a contrast of at least 4.5 : 1 against the
// worst of what stands behind it, board and plate together, measured in the picture.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "GameScreenFixture.h"
#include "platform/NativeHandles.h"
#include "platform/NativeImage.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/NGraphicImage.h"
#include "vrk/ge/gui/VRKFont.h"

using namespace screenstest;
using vrk::ge::QLZPhases;
using vrk::ge::gui::NGraphicImage;
using vrk::ge::gui::VRKFont;

namespace {

// A drawing surface that draws everything but text, and keeps each text it is asked to draw
// with its place, colour and font instead: the picture behind the text, and where the text
// goes. A text drawn again one or two pixels up and left of the one before, in other
// colour, marks that one as its drop shadow.
class TextlessSurface : public NGraphicImage {
public:
    struct Text {
        std::string text;
        int32_t x, y;
        platform::Color colour;
        VRKFont* font;
        bool shadow;
    };
    using NGraphicImage::setColor;
    using NGraphicImage::setFont;
    void setColor(const platform::Color& c) override {
        mColour = c;
        NGraphicImage::setColor(c);
    }
    void setColor(int32_t r, int32_t g, int32_t b) override {
        mColour = platform::Color(r, g, b);
        NGraphicImage::setColor(r, g, b);
    }
    void setFont(VRKFont* f) override {
        mFont = f;
        NGraphicImage::setFont(f);
    }
    void drawString(std::optional<std::string_view> text, int32_t x, int32_t y) override {
        if (!text || !mFont) return;
        if (!texts.empty()) {
            Text& last = texts.back();
            const int32_t d = last.x - x;
            if (last.text == *text && (d == 1 || d == 2) && last.y - y == d) last.shadow = true;
        }
        texts.push_back({std::string(*text), x, y, mColour, mFont, false});
    }
    platform::Picture picture() {
        auto image = platform::NativeHandles::getInstance().get<platform::NativeImage>(getPtr(), "test");
        std::lock_guard<std::mutex> lock(image->getLock());
        return image->getPicture();
    }
    std::vector<Text> texts;

private:
    platform::Color mColour;
    VRKFont* mFont = nullptr;
};

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double luminance(uint32_t argb) {
    const auto channel = [](uint32_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((argb >> 16) & 0xFF) + 0.7152 * channel((argb >> 8) & 0xFF) + 0.0722 * channel(argb & 0xFF);
}
double contrast(uint32_t a, uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class DialogContrast : public GameScreen {
protected:
    static constexpr double MIN_CONTRAST = 4.5;

    // Every third square holds a company of the six corporations in turn, three to six
    // departments high: buildings of every skin, with their squares in the owners' colours,
    // fill the board behind the dialogs. Two executives of the local corporation fill the
    // turn summary.
    void SetUp() override {
        GameScreen::SetUp();
        hire(0, 2, true);
        hire(0, 2, false);
        for (auto& e : execs) e->createName();
        show();
        auto& s = state();
        auto layer = std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(game->boundChild("COMPANY LAYER"));
        ASSERT_NE(layer, nullptr);
        std::vector<Company*> placed;
        int32_t n = 0;
        for (int32_t y = 0; y < vrk::ge::Market::MARKET_HEIGHT; ++y) {
            for (int32_t x = 0; x < vrk::ge::Market::MARKET_WIDTH; ++x) {
                if (!s.getMarket()->isActive(x, y) || (x + 2 * y) % 3 != 0) continue;
                const int32_t seat = n++ % 6;
                auto* c = Mgr::getGameObjMgr()->getObjectAs<Company>(s.createCompany(seat));
                if (!c) continue;
                c->setX(x);
                c->setY(y);
                for (int32_t d = 0; d < 3 + n % 4; ++d) c->addDept((n + d) % (Company::COMPUTER_CORE + 1));
                if (!s.getMarket()->addCompany(x, y, c, false)) continue;
                c->setVisibleTo(0);
                placed.push_back(c);
            }
        }
        s.getMarket()->calcOwners();
        std::dynamic_pointer_cast<vrk::ge::gui::Board>(h.widget("BOARD"))->initTiles();
        for (Company* c : placed) layer->addCompany(c);
        h.frame();
        ASSERT_GE(placed.size(), 40u);
    }
    // The round takes orders (the running game moves the phase on between passes).
    static void ordersPhase() { Mgr::getPhaseMgr()->setPhase(QLZPhases::ORDER_SUBMISSION); }

    // The whole screen drawn without text (its texts kept by the surface).
    platform::Picture textless(TextlessSurface& surface) {
        EXPECT_TRUE(surface.init(800, 600));
        auto lock = h.root()->lockTree();
        h.root()->draw(surface, 0, 0, 0, 0);
        return surface.picture();
    }

    // The dialog's texts whose contrast falls below the least, each against the worst pixel
    // behind it: of the picture behind it (the screen drawn without text), and, for a text
    // on a part of the dialog through which the board shows, of everything of the board that
    // shows through the dialog anywhere, as any of it may come to stand behind that text.
    std::string lowContrastTexts(const std::string& dialogId) {
        auto dialog = h.widget(dialogId);
        EXPECT_TRUE(dialog && dialog->getAttribute(VComponent::VISIBLE)) << dialogId;
        if (!dialog) return "no dialog";
        h.frame();
        h.snapshot(dialogId);
        // The screen as it is; without the board; without the dialog. Where the dialog lets
        // the board show through in part, the first differs from both others.
        const auto shownWithout = [&](const std::vector<std::shared_ptr<VComponent>>& hidden) {
            TextlessSurface surface;
            for (auto& w : hidden) w->setAttribute(VComponent::VISIBLE, false);
            const platform::Picture p = textless(surface);
            for (auto& w : hidden) w->setAttribute(VComponent::VISIBLE, true);
            return p;
        };
        const platform::Picture busy = shownWithout({});
        const platform::Picture bare = shownWithout({game->boundChild("BOARD"), game->boundChild("COMPANY LAYER")});
        const platform::Picture boardOnly = shownWithout({dialog});
        TextlessSurface texts;
        EXPECT_TRUE(texts.init(800, 600));
        {
            auto lock = h.root()->lockTree();
            dialog->draw(texts, 0, 0, 0, 0);
        }
        const auto inside = [&](int32_t x, int32_t y) {
            return x >= dialog->getX() && x < dialog->getX() + dialog->getWidth() && y >= dialog->getY() &&
                   y < dialog->getY() + dialog->getHeight();
        };
        const auto through = [&](int32_t x, int32_t y) {
            const uint32_t p = busy.row(y)[x];
            return inside(x, y) && p != bare.row(y)[x] && p != boardOnly.row(y)[x];
        };
        // The lightest and the darkest of the board through the dialog.
        std::optional<uint32_t> lightest, darkest;
        for (int32_t y = 0; y < busy.getHeight(); ++y) {
            for (int32_t x = 0; x < busy.getWidth(); ++x) {
                if (!through(x, y)) continue;
                const uint32_t p = busy.row(y)[x];
                if (!lightest || luminance(p) > luminance(*lightest)) lightest = p;
                if (!darkest || luminance(p) < luminance(*darkest)) darkest = p;
            }
        }
        EXPECT_TRUE(lightest.has_value()) << dialogId << ": the board shows nowhere through it";

        std::ostringstream low;
        int32_t measured = 0;
        for (const auto& t : texts.texts) {
            if (t.shadow || t.text.find_first_not_of(' ') == std::string::npos) continue;
            const int32_t x0 = std::max(t.x, 0), y0 = std::max(t.y - t.font->getAscent(), 0);
            const int32_t x1 = std::min(t.x + t.font->stringWidth(std::string_view(t.text)), busy.getWidth());
            const int32_t y1 = std::min(t.y + t.font->getDescent(), busy.getHeight());
            const uint32_t colour = t.colour.toARGB();
            double worst = 21.0;
            bool onBoard = false;
            for (int32_t y = y0; y < y1; ++y) {
                for (int32_t x = x0; x < x1; ++x) {
                    worst = std::min(worst, contrast(colour, busy.row(y)[x]));
                    onBoard = onBoard || through(x, y);
                }
            }
            if (onBoard && lightest) worst = std::min({worst, contrast(colour, *lightest), contrast(colour, *darkest)});
            ++measured;
            if (worst < MIN_CONTRAST) low << "\"" << t.text << "\" at " << t.x << "," << t.y << ": " << worst << "; ";
        }
        EXPECT_GT(measured, 0) << dialogId;
        return low.str();
    }
};

}  // namespace

TEST_F(DialogContrast, TurnSummary) {
    ordersPhase();
    ASSERT_TRUE(h.click("SUMMARY"));
    h.frame();
    EXPECT_EQ(lowContrastTexts("EXEC SUMMARY"), "");
}

TEST_F(DialogContrast, CompanyHistory) {
    Company* c = companies[0];
    c->setVisibleTo(0);
    for (int32_t round = 1; round <= 4; ++round) {
        auto r = std::make_shared<vrk::ge::HistoryObject>();
        r->init(vrk::ge::OrderConstants::BUILD_PRODUCT, execs[0]->getID(), c->getID(), true, true, round - 2);
        r->mRound = static_cast<int16_t>(round);
        r->mSrcPlayer = 0;
        c->getHistory()->addHistory(r);
    }
    auto layer = std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(game->boundChild("COMPANY LAYER"));
    auto building = layer->addCompany(c);
    game->setSelectedBuilding(building);
    game->setCompanyAndExec(building, false);
    game->setCurrentMFD("MFD BUILD INFO");
    ordersPhase();
    ASSERT_TRUE(h.click("HISTORY"));
    h.frame();
    EXPECT_EQ(lowContrastTexts("HISTORY DIALOG"), "");
}

TEST_F(DialogContrast, Help) {
    ordersPhase();
    h.key(SDLK_F1);
    h.frame();
    EXPECT_EQ(lowContrastTexts("HELP DIALOG"), "");
}

TEST_F(DialogContrast, EscapeMenu) {
    ordersPhase();
    h.key(SDLK_ESCAPE);
    h.frame();
    EXPECT_EQ(lowContrastTexts("ESCAPE MENU"), "");
}

// A message box: its text and its OK button's caption.
TEST_F(DialogContrast, MessageBox) {
    ordersPhase();
    const std::string text = "The corporation cannot afford it.";
    auto dialogs = std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(h.widget("DIALOG MGR"));
    {
        auto lock = h.root()->lockTree();
        dialogs->displayMessageBoxOK(std::dynamic_pointer_cast<vrk::ge::gui::ProcessEventInterface>(game), text);
    }
    h.frame();
    EXPECT_EQ(lowContrastTexts(text), "");
}
