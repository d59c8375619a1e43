/*
 * Draws the information panel for the company selected on the game screen: a header, then rows of
 * text that depend on the board layer, and supplies the help shown under the mouse. drawDefault
 * reads the selection again at each drawing and stores the company, layer, skin and departments;
 * drawPostViewable builds its rows from that stored state. A Rows cursor ties the parts together:
 * beginRow claims the next slot, puts the row's help text into the LINE child of the same index
 * and draws the label, and endRow closes the row. processEventFromChild later reads that help text
 * back when the mouse is over the child.
 */
#include "vrk/ge/gui/MFDBuildInfo.h"

#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/MoneyFormat.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(MFDBuildInfo);

using event::UIEvent;
using id::FontID;
using id::GameColorID;
using id::StringID;

namespace {

// An owner value rather than a department type: a company with this owner gets the titles of the
// legal, security and computer layers but none of their rows.
constexpr int32_t STARTUP = 6;
// Department types are offsets from StringID::DEPT_PRODUCT and HELP_DEPT_PRODUCT, so type 0 is the
// base entry itself; -1 in a department array marks an empty slot.
constexpr int32_t PRODUCT = 0;
constexpr int32_t SECURITY = 7;
// The counters: where they stand and what they count.
constexpr int32_t COUNTER_X = 713;
constexpr int32_t COUNTER_WIDTH = 24;
// Widths of the shaded bar, which starts ROW_BAR_LEFT (69) from the panel's left. The wide bar
// ends at 269 and so covers figures that end at 260; the narrow one ends at 229, enough for the
// money column that ends at 205.
constexpr int32_t WIDE_ROW = 200;
constexpr int32_t NARROW_ROW = 160;
constexpr int32_t MONEY_RIGHT = 205;
constexpr int32_t FIGURE_RIGHT = 260;

// Called from the catch blocks of the two drawing hooks: an exception gives up the rest of that
// hook's drawing and is logged instead of reaching the caller.
void logFailure(const char* what, const std::exception& e) {
    VRK_DEBUG(MFDBuildInfo::CNAME, 0, std::string(what) + " Exception: " + platform::describe(e));
}

// A missing entry gives an empty name. Callers must filter out -1 first, as it would address the
// string before the first department.
std::string deptName(int32_t type) { return util::StrMgr::get(StringID::DEPT_PRODUCT + type).value_or(""); }

}  // namespace

MFDBuildInfo::MFDBuildInfo() = default;

MFDBuildInfo::~MFDBuildInfo() = default;

bool MFDBuildInfo::init() {
    if (!MFD::init()) return false;
    // The line children are not looked up here but at the first doVisibleSetup; clearing mDoOnce
    // makes that lookup happen again after a repeated init.
    mLines.fill(nullptr);
    mDepts.fill(-1);
    mNewDepts.fill(-1);
    mProductCounts.fill(0);
    mDoOnce = false;
    return true;
}

void MFDBuildInfo::doVisibleSetup() {
    // The base class must run first, because it fills mCompany and a skin that the lines below
    // read or replace.
    MFD::doVisibleSetup();
    if (mCompany) mDepts = mCompany->getDepts();
    if (!mDoOnce) {
        for (int32_t i = 0; i < LINE_SLOTS; ++i) mLines[static_cast<size_t>(i)] = getComponent("LINE " + std::to_string(i));
        mDoOnce = true;
    }
    // Replaces the base class's skin with that of the company's owner, so the frame takes the
    // owner's colours. Without a company the base's choice stays.
    if (mCompany) mSkin = skinOf(mCompany->getOwner());
}

// The frame uses mSkin as last stored by doVisibleSetup or drawDefault; this hook does not read
// the selection itself.
void MFDBuildInfo::drawPreViewable(VRK2D& g) { drawBeforeStuff(g); }

// ---- Helpers ---------------------------------------------------------------------------------

std::string MFDBuildInfo::formatted(int64_t amount) {
    GameScreenLink* screen = game();
    // Without a game screen there is no number format to ask for, so the plain digits are used.
    return screen ? screen->getNumberFormat().format(amount) : std::to_string(amount);
}

platform::Color MFDBuildInfo::skinColor(int32_t skin) {
    // Skin numbers serve directly as colour IDs from 0 to GREY. Anything outside that range, such
    // as -1 for no skin, falls back to the ordinary text colour.
    return color(skin >= 0 && skin <= GameColorID::GREY ? skin : GameColorID::SHELL_TEXT);
}

void MFDBuildInfo::setLineHelp(int32_t slot, const std::string& help) {
    // A slot whose child was not found is skipped, but the slot number itself is not checked: it
    // must lie in 0 to LINE_SLOTS - 1.
    if (const auto& line = mLines[static_cast<size_t>(slot)]) line->setHelpText(help);
}

void MFDBuildInfo::drawTitle(VRK2D& g, int32_t x, int32_t baseline, const std::string& label,
                             const std::string& figure) {
    // The figure starts 2 pixels after the measured label: a label at x = 100 that is 60 wide puts
    // it at 162. The same font must therefore be used for measuring and drawing.
    VRKFont* f = font(FontID::ARIAL_BOLD_14);
    g.setFont(f);
    g.setColor(color(GameColorID::SHELL_TEXT));
    g.drawString(label, x, baseline);
    g.setColor(color(GameColorID::WHITE));
    g.drawString(figure, x + widthOf(f, label) + 2, baseline);
}

bool MFDBuildInfo::beginRow(VRK2D& g, Rows& rows, int32_t width, const std::string& help, const std::string& label,
                            const platform::Color& labelColor) {
    // With all slots taken nothing is drawn and the result is false; the caller must then skip its
    // figures and endRow. Rows that come later in a layer are the ones lost.
    if (rows.n >= LINE_SLOTS) return false;
    setLineHelp(rows.n, help);
    ++rows.n;
    // The bar starts 10 pixels above the baseline and is one row step high, so bars of successive
    // rows meet without overlap: the first row, with its baseline at y + 27, covers y + 17 to y +
    // 30.
    drawShade(g, rows.x + ROW_BAR_LEFT, rows.r - 10, width, ROW_STEP);
    g.setFont(font(FontID::ARIAL_BOLD_12));
    g.setColor(labelColor);
    g.drawString(label, rows.c, rows.r);
    // drawRight sets a font but no colour, so the figures a caller adds to the row come out in the
    // colour left here.
    g.setColor(color(GameColorID::SHELL_TEXT));
    return true;
}

bool MFDBuildInfo::beginRivalRow(VRK2D& g, Rows& rows, const std::string& help, int32_t labelId,
                                 const std::string& ticker, const platform::Color& tickerColor) {
    const std::string label = text(labelId);
    if (!beginRow(g, rows, WIDE_ROW, help, label, color(GameColorID::SHELL_TEXT))) return false;
    g.setColor(tickerColor);
    // The ticker continues the label, so its position is measured in the font that beginRow has
    // just set for both.
    g.drawString(ticker, rows.c + widthOf(font(FontID::ARIAL_BOLD_12), label), rows.r);
    g.setColor(color(GameColorID::SHELL_TEXT));
    return true;
}

// ---- Header ----------------------------------------------------------------------------------

void MFDBuildInfo::drawDefault(VRK2D& g) {
    // The header is drawn in stages and may stop early: without a company nothing appears, during
    // initial placement it ends after the cash flow, and for a company the local player may not
    // see it ends after the quality. The counters come last.
    try {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "drawDefault IN:");
        GameScreenLink* screen = game();
        // The fallback layer has no visible effect, since without a game screen the company is
        // null too and drawing ends below.
        mLayer = screen ? screen->getLayer() : GameScreenLink::LAYER_CORP;
        mBuilding = screen ? screen->getSelectedBuilding() : nullptr;
        mCompany = screen ? screen->getSelectedCompany() : nullptr;
        if (!mCompany) {
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "drawDefault OUT...company is null");
            return;
        }
        // The rows name the departments of the company drawn: the selection may have moved
        // to another company (a load) while the panel stayed shown.
        mDepts = mCompany->getDepts();
        const int32_t x = mX, y = mY;
        mSkin = skinOf(mCompany->getOwner());
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "mSkin = " + std::to_string(mSkin));
        // A strip at fixed screen coordinates: it ends at y = 493, where the top line of the
        // information frame runs.
        drawShade(g, 506, 478, 228, 15);
        // The building pictures follow each other in skin order, so skin 3 takes the ID three
        // after the first. A negative skin would address an ID before them and gives no picture;
        // the icons are then left out as well, as they need its size.
        if (VRKImage* picture = mSkin < 0 ? nullptr : BoardTile::picture(id::ImageID::BLDG_RED_FIRE + mSkin)) {
            picture->draw(g, x + 5, y + 16, 0, Building::getBuildingCel(mCompany->getNumDepts()));
            Building::drawBuildingIcons(g, mCompany, mBuilding.get(), mLayer, x + 5, y + 16, picture->getWidth(),
                                        picture->getHeight());
        }
        mExec = mCompany->getExecutive();
        const int32_t me = localPlayer();
        if (mCompany->isSourceReleased()) {
            VRKFont* f = font(FontID::ARIAL_BOLD_12);
            const std::string free = text(StringID::FREE);
            g.setFont(f);
            g.setColor(color(GameColorID::WHITE));
            // Centres the word in the left box of the frame, whose sides are at x = 438 and 500: a
            // text 40 wide starts at 439 + 11 = 450.
            g.drawString(free, 439 + (62 - widthOf(f, free)) / 2, 592);
        }
        const int32_t tx = x + TEXT_COLUMN - 1, ty = y + TITLE_BASELINE;
        g.setFont(font(FontID::ARIAL_BOLD_14));
        // The legal, security and computer layers get their titles from their own row methods, on
        // the same baseline.
        if (mLayer == GameScreenLink::LAYER_CORP)
            drawTitle(g, tx, ty, text(StringID::CASH_FLOW), std::to_string(mCompany->getCashFlow()));
        // This ends only the header: drawPostViewable still draws the rows during initial
        // placement.
        if (currentPhase() == QLZPhases::INITIAL_PLACEMENT) {
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "drawDefault OUT...INITIAL_PLACEMENT");
            return;
        }
        if (mLayer == GameScreenLink::LAYER_CORP) {
            const std::string quality = text(StringID::QUALITY_2);
            VRKFont* f = font(FontID::ARIAL_BOLD_14);
            g.setColor(color(GameColorID::SHELL_TEXT));
            g.drawString(quality, tx + 150, ty);
            g.setColor(color(GameColorID::WHITE));
            g.drawString(std::to_string(mCompany->getEffectiveQuality()), tx + 150 + widthOf(f, quality), ty);
        }
        if (!mCompany->isVisibleTo(me)) {
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "drawDefault OUT...not visible to me");
            return;
        }
        if (mLayer == GameScreenLink::LAYER_CORP || mLayer == GameScreenLink::LAYER_SEC) drawCounters(g, me);
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "drawDefault OUT:");
    } catch (const std::exception& e) {
        logFailure("drawDefault()", e);
    }
}

void MFDBuildInfo::drawCounters(VRK2D& g, int32_t me) {
    // One entry for each counter, 32 pixels apart from top to top. The guards' image uses cel 0
    // unless isInfilGuards holds for the local player; then it is the skin plus one, so skin 2
    // shows cel 3.
    const struct {
        const char* child;
        int32_t count;
        int32_t image;
        int32_t cel;
        int32_t top;
    } counters[] = {
        {"ICON 0", mCompany->getNumBodyguards(), id::ImageID::EVENT_EXEC_GUARD,
         mCompany->isInfilGuards(me) ? mSkin + 1 : 0, 494},
        {"ICON 1", mCompany->getNumSecForces(), id::ImageID::EVENT_SECURITY_FORCE, 0, 526},
        {"ICON 2", mCompany->getNumQALabs(), id::ImageID::EVENT_QA_LAB, 0, 558},
    };
    VRKFont* f = font(FontID::COURIER_12);
    g.setFont(f);
    for (const auto& counter : counters) {
        // A count of zero also switches off the matching child, and a later count of one or more
        // switches it on again, so child and image change together.
        if (counter.count < 1) {
            sendEventToChild(counter.child, UIEvent::SET_ATTRIBUTE_OFF, VISIBLE);
            continue;
        }
        sendEventToChild(counter.child, UIEvent::SET_ATTRIBUTE_ON, VISIBLE);
        if (VRKImage* image = BoardTile::picture(counter.image)) image->draw(g, COUNTER_X, counter.top, 0, counter.cel);
        const std::string count = std::to_string(counter.count);
        g.setFont(f);
        g.setColor(color(GameColorID::WHITE));
        // Centred in the 24 pixels from COUNTER_X: a digit 7 wide starts at 713 + 8 = 721. The
        // baseline lies 29 below the image's top, just above the next counter.
        g.drawString(count, COUNTER_X + (COUNTER_WIDTH - widthOf(f, count)) / 2, counter.top + 29);
    }
}

// ---- Rows ------------------------------------------------------------------------------------

void MFDBuildInfo::drawPostViewable(VRK2D& g) {
    // Done before any early return or exception, so that a line cannot keep the help of a row from
    // an earlier drawing.
    for (int32_t i = 0; i < LINE_SLOTS; ++i) setLineHelp(i, "");
    try {
        if (!mCompany) return;
        const bool placement = currentPhase() == QLZPhases::INITIAL_PLACEMENT;
        // Rows are normally for companies the local player may see; initial placement lifts that
        // condition.
        if (!mCompany->isVisibleTo(localPlayer()) && !placement) return;
        Rows rows;
        rows.x = mX;
        rows.y = mY;
        rows.r = mY + FIRST_ROW_BASELINE;
        rows.c = mX + TEXT_COLUMN;
        switch (mLayer) {
            case GameScreenLink::LAYER_CORP: drawCorporateRows(g, rows); break;
            case GameScreenLink::LAYER_LEGAL: drawLegalRows(g, rows); break;
            case GameScreenLink::LAYER_SEC: drawSecurityRows(g, rows); break;
            case GameScreenLink::LAYER_COMP: drawComputerRows(g, rows); break;
            default: break;
        }
        for (int32_t i = rows.n; i < LINE_SLOTS; ++i) setLineHelp(i, "");
    } catch (const std::exception& e) {
        logFailure("drawPostViewable()", e);
    }
}

void MFDBuildInfo::drawCorporateRows(VRK2D& g, Rows& rows) {
    const int32_t x = rows.x;
    VRKFont* figures = font(FontID::COURIER_12);
    const bool placement = currentPhase() == QLZPhases::INITIAL_PLACEMENT;
    const platform::Color shell = color(GameColorID::SHELL_TEXT);
    // The counts are built anew at each drawing; without the reset they would grow from one
    // drawing to the next.
    mProductCounts.fill(0);
    for (int32_t i = 0; i < DEPT_SLOTS; ++i) {
        // The slot index i, not the type, identifies the department in the calls on the company
        // and the building below.
        const int32_t type = mDepts[static_cast<size_t>(i)];
        if (type == -1) continue;
        const int32_t upkeep = mCompany->getDeptUpkeep(i);
        // Product departments get no row of their own but are counted into one of three groups.
        // Inactive is tested first: of four, with one inactive, one both inactive and being
        // downsized and two others, INACTIVE gets 2 and NORMAL 2.
        if (type == PRODUCT) {
            if (mCompany->isDeptInactive(i))
                ++mProductCounts[INACTIVE];
            else if (mBuilding && mBuilding->isDeptBeingDownsized(i))
                ++mProductCounts[DOWNSIZE];
            else
                ++mProductCounts[NORMAL];
            continue;
        }
        // The building decides the label's colour, except during initial placement or without a
        // building, when the ordinary text colour is used.
        const platform::Color labelColor = !mBuilding || placement ? shell : mBuilding->getDeptColor(i);
        const std::string label = (mBuilding && mBuilding->isDeptBeingDownsized(i) ? "-" : "") + deptName(type);
        if (!beginRow(g, rows, WIDE_ROW, text(StringID::HELP_DEPT_PRODUCT + type), label, labelColor)) continue;
        drawRight(g, figures, "-" + std::to_string(upkeep), x + MONEY_RIGHT, rows.r);
        if (type == SECURITY) {
            // A security department shows two figures: its upkeep in the money column and its hush
            // money in the column to the right.
            if (Dept* dept = mCompany->getDeptAt(i)) drawRight(g, figures, formatted(dept->mHushMoney), x + FIGURE_RIGHT, rows.r);
        }
        endRow(rows);
    }
    // Groups that are empty take no slot. Counts of 2 inactive, 1 downsized and 3 normal give rows
    // starting "2", "-1" and "3", the first two in red.
    for (int32_t state : {INACTIVE, DOWNSIZE, NORMAL}) {
        const int32_t k = mProductCounts[static_cast<size_t>(state)];
        if (k <= 0) continue;
        const std::string label = std::string(state == DOWNSIZE ? "-" : "") + std::to_string(k) + " " +
                                  util::StrMgr::get(StringID::DEPT_PRODUCT, k).value_or("");
        if (!beginRow(g, rows, WIDE_ROW, text(StringID::HELP_DEPT_PRODUCT), label,
                      state == NORMAL ? shell : color(GameColorID::RED)))
            continue;
        // The income is a single figure for the company, so it stands only on the row of the
        // normal group.
        if (state == NORMAL) drawRight(g, figures, std::to_string(mCompany->getIncome()), x + MONEY_RIGHT, rows.r);
        endRow(rows);
    }
    if (Executive* exec = mCompany->getExecutive()) {
        const std::string label =
            text(StringID::EXEC) + (mCompany->isHQ() ? "-" + text(StringID::CEO) : std::string());
        if (beginRow(g, rows, NARROW_ROW, text(StringID::HELP_EXEC_SALARY), label, shell)) {
            drawRight(g, figures, "-" + std::to_string(exec->getSalary()), x + MONEY_RIGHT, rows.r);
            endRow(rows);
        }
    }
    if (mBuilding) {
        // New departments come from the building, not from the company's own list, and are listed
        // last with a "+" and no figure.
        mNewDepts = mBuilding->getNewDepts();
        for (int32_t type : mNewDepts) {
            if (type == -1) continue;
            if (beginRow(g, rows, NARROW_ROW, text(StringID::HELP_DEPT_PRODUCT + type), "+" + deptName(type), shell))
                endRow(rows);
        }
    }
}

namespace {

// The corporations of the players, in index order, skipping empty seats.
template <class F>
void forEachRival(F&& f) {
    // Without a game state or player registry the callback is never run. The local player and the
    // company's own corporation are passed too; callers that don't want them must leave them out.
    auto* state = QLZState::current();
    PlayerMgr* players = Mgr::getPlayerMgr();
    if (!state || !players) return;
    for (int32_t p = 0; p < players->getNumPlayers(); ++p)
        if (Corporation* rival = state->getCorp(p)) f(p, *rival);
}

}  // namespace

void MFDBuildInfo::drawLegalRows(VRK2D& g, Rows& rows) {
    // Drawn before the owner is tested, so the title appears even for a company without a
    // corporation.
    drawTitle(g, rows.c, rows.y + TITLE_BASELINE, text(StringID::LEGAL_PTS), std::to_string(mCompany->getLegalPts()));
    Corporation* corp = mCompany->getCorp();
    if (mCompany->getOwner() == STARTUP || !corp) return;
    VRKFont* figures = font(FontID::COURIER_12);
    forEachRival([&](int32_t, Corporation& rival) {
        const int32_t d = corp->getDefensePts(rival.getIndex());
        // Tested before beginRivalRow, so that a rival without points uses up no slot.
        if (d == 0) return;
        if (!beginRivalRow(g, rows, text(StringID::HELP_LEGAL_INFO_0), StringID::DEFENSE_AGAINST, rival.getTicker(),
                           skinColor(rival.getSkin())))
            return;
        drawRight(g, figures, formatted(d), rows.x + FIGURE_RIGHT, rows.r);
        endRow(rows);
    });
    // JUSTICE is not among the players that forEachRival visits, so its points are asked for
    // separately and follow the rivals, with their own help, ticker text and colour.
    const int32_t j = corp->getDefensePts(JUSTICE);
    if (j != 0 && beginRivalRow(g, rows, text(StringID::HELP_LEGAL_INFO_JUSTICE), StringID::DEFENSE_AGAINST,
                                text(StringID::JUSTICE_TICKER), color(GameColorID::JUSTICE))) {
        drawRight(g, figures, formatted(j), rows.x + FIGURE_RIGHT, rows.r);
        endRow(rows);
    }
}

void MFDBuildInfo::drawSecurityRows(VRK2D& g, Rows& rows) {
    const int32_t ty = rows.y + TITLE_BASELINE;
    drawTitle(g, rows.c, ty, text(StringID::DEFENSE_PTS), std::to_string(mCompany->getDefensePct()) + "%");
    drawTitle(g, rows.c + 130, ty, text(StringID::TOTAL_HUSH), formatted(mCompany->getTotalHushMoney()));
    Corporation* corp = mCompany->getCorp();
    if (mCompany->getOwner() == STARTUP) return;
    VRKFont* figures = font(FontID::COURIER_12);
    // This row needs only the company, so it is drawn before the test for a corporation; the
    // evidence rows below need both.
    if (beginRow(g, rows, WIDE_ROW, text(StringID::HELP_SECURITY_INFO_0), text(StringID::BLACKMAIL_POINTS),
                 color(GameColorID::SHELL_TEXT))) {
        drawRight(g, figures, formatted(mCompany->getProjectedBlackmail()), rows.x + FIGURE_RIGHT, rows.r);
        endRow(rows);
    }
    if (!corp) return;
    const int32_t me = localPlayer();
    forEachRival([&](int32_t p, Corporation& rival) {
        if (p == me) return;
        // The evidence is that held by the corporation owning the company shown, which need not be
        // the local player's.
        const int32_t e = corp->getEvidencePct(rival.getIndex());
        if (e == 0) return;
        if (!beginRivalRow(g, rows, text(StringID::HELP_SECURITY_INFO_1), StringID::EVIDENCE_AGAINST,
                           rival.getTicker(), skinColor(rival.getSkin())))
            return;
        drawRight(g, figures, std::to_string(e) + "%", rows.x + FIGURE_RIGHT, rows.r);
        endRow(rows);
    });
}

void MFDBuildInfo::drawComputerRows(VRK2D& g, Rows& rows) {
    drawTitle(g, rows.c, rows.y + TITLE_BASELINE, text(StringID::COMP_PTS), std::to_string(mCompany->getHackingPts()));
    Corporation* corp = mCompany->getCorp();
    if (mCompany->getOwner() == STARTUP) return;
    if (const auto& firewall = mCompany->getFirewall()) {
        if (beginRow(g, rows, WIDE_ROW, text(StringID::HELP_COMPUTER_INFO_0), text(StringID::FIREWALL_TYPE),
                     color(GameColorID::SHELL_TEXT))) {
            // Letters are appended to the strength in a fixed order: plain digits 25 with the
            // virus shield alone read "25V", and strength 0 with both shields reads "0DVF".
            std::string figure = formatted(firewall->mStrength);
            if (firewall->mDamageShield) figure += "D";
            if (firewall->mVirusShield) figure += "V";
            if (firewall->mStrength == 0) figure += "F";
            drawRight(g, font(FontID::COURIER_12), figure, rows.x + FIGURE_RIGHT, rows.r);
            endRow(rows);
        }
    }
    if (!corp) return;
    const int32_t me = localPlayer();
    forEachRival([&](int32_t p, Corporation& rival) {
        // The stolen password is compared with the rival's present one at each drawing, so the row
        // disappears once the two differ.
        if (p == me || corp->getStolenPassword(rival.getIndex()) != rival.getPassword()) return;
        if (beginRivalRow(g, rows, text(StringID::HELP_COMPUTER_INFO_1), StringID::PASSWORD_FOR, rival.getTicker(),
                          skinColor(rival.getSkin())))
            endRow(rows);
    });
}

// ---- Help texts ------------------------------------------------------------------------------

bool MFDBuildInfo::processEventFromChild(event::VRKEvent& e) {
    // The container goes first, and an event it handles ends here. Setting a help text below still
    // returns false, so the caller sees the mouse event as not handled.
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui) return false;
    if (ui->getID() == UIEvent::MOUSE_OFF) {
        GameScreenLink::setHelp("");
        return false;
    }
    if (ui->getID() != UIEvent::MOUSE_OVER) return passToParent(e);
    const auto* source = dynamic_cast<VComponent*>(ui->getSource());
    // A source that is missing or has no ID gives an empty string, which matches none of the
    // branches, so the help stays as it was. It also means that source is not null inside them.
    const std::string id = source && source->getID() ? *source->getID() : std::string();
    const bool corporate = mLayer == GameScreenLink::LAYER_CORP;
    if (id == "TITLE 1") {
        // Indexed by the layer number, so the order of the entries must follow the layer
        // constants; a layer outside 0 to 3 gives the empty help.
        static constexpr int32_t titles[] = {StringID::HELP_CORP_TITLE_1, StringID::HELP_LEGAL_TITLE_1,
                                             StringID::HELP_SECURITY_TITLE_1, StringID::HELP_COMPUTER_TITLE_1};
        GameScreenLink::setHelp(mLayer >= 0 && mLayer < 4 ? text(titles[mLayer]) : std::string());
    } else if (id == "TITLE 2") {
        GameScreenLink::setHelp(corporate ? text(StringID::HELP_CORP_TITLE_2) : std::string());
    } else if (id.rfind("LINE", 0) == 0) {
        // This is the text beginRow stored for the row at the last drawing; a line without a row
        // has the empty text.
        GameScreenLink::setHelp(source->getHelpText().value_or(""));
    } else if (id.rfind("ICON", 0) == 0) {
        // The child's value, not the number in its ID, selects the help text. Values beyond the
        // last icon text, and layers other than the corporate one, give the empty help.
        const int32_t icon = source->getValue();
        const bool counter = icon >= 0 && icon <= StringID::HELP_ICON_2 - StringID::HELP_ICON_0;
        GameScreenLink::setHelp(corporate && counter ? text(StringID::HELP_ICON_0 + icon) : std::string());
    }
    return false;
}

}  // namespace vrk::ge::gui
