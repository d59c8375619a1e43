// The builders of the growth and structure goals: more reach and quality for the products,
// special departments, moved companies, new companies by acquisition and patents.
#include <array>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/ai/AIConstants.h"
#include "vrk/ge/ai/AIPlan.h"
#include "vrk/ge/ai/Options.h"
#include "vrk/ge/ai/PlanMaker.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/ai/Recon.h"
#include "vrk/ge/ai/TacticalEval.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge::ai {

// Reach grows through a new product department, a department moved to a better place, or
// advertising. All three use addProductTo to find the company that gains.
void PlanMaker::increaseRadius(AIPlan& plan, QLZAIPData& data, Corporation& corp) {
    switch (Options::increaseRadiusRatings(corp)) {
    case AIConstants::NEW_PROD: {
        // Counts the turns used so far. With a free idea the build goes on turn 0; otherwise the
        // idea is created on turn 0 and the build follows on turn 1.
        int32_t turn = 0;
        // An idea held now may be spent by the plan already creating one.
        if (corp.getNumIdeas() == 0 || data.inPlans(OrderConstants::CREATE_IDEA)) {
            const int32_t hq = hqId(corp);
            // Without a headquarters no idea can be created, so the product that would need it is
            // not planned either, and the plan stays untouched.
            if (hq == NONE) return;
            addAction(plan, turn++, OrderMaker::createIdea(NONE, hq, NONE, false));
        }
        addBuild(plan, turn, OrderConstants::BUILD_PRODUCT, TacticalEval::addProductTo(corp));
        break;
    }
    case AIConstants::XFER_DEPT: {
        // The giving and the receiving company are chosen separately, and the step is aimed at
        // both because the transfer touches both.
        const int32_t from = TacticalEval::takeProductFrom(corp);
        const int32_t to = TacticalEval::addProductTo(corp);
        addStep(plan, 0, aimedAt(OrderMaker::transferDept(NONE, from, 0, to), {from, to}));
        break;
    }
    case AIConstants::ADS: {
        // The campaign runs where a new product department would be placed, with four department
        // slots left open.
        const int32_t target = TacticalEval::addProductTo(corp);
        addStep(plan, 0, aimedAt(OrderMaker::adCampaign(NONE, target, openDepts(4)), {target}));
        break;
    }
    default:
        break;
    }
}

// Picks one way to better products and plans it for turn 0. A code without a case adds nothing.
void PlanMaker::increaseQuality(AIPlan& plan, QLZAIPData& /*data*/, Corporation& corp) {
    switch (Options::increaseQualityRatings(corp)) {
    case AIConstants::BUILD_MARKETING:
        addBuild(plan, 0, OrderConstants::BUILD_MARKETING, TacticalEval::addMarketingTo(corp));
        break;
    case AIConstants::BUILD_RnD:
        addBuild(plan, 0, OrderConstants::BUILD_RnD, TacticalEval::addRnDTo(corp));
        break;
    case AIConstants::BUILD_QA_LAB: {
        const int32_t target = TacticalEval::addQALabTo(corp);
        // The lab has an order of its own in OrderMaker, so it is made here and aimed by hand and
        // does not pass through addBuild.
        addStep(plan, 0, aimedAt(OrderMaker::buildQALab(NONE, target, NONE), {target}));
        break;
    }
    case AIConstants::RELEASE_SOURCE: {
        // Shares its choice of company with BUILD_QA_LAB, so a change to addQALabTo affects both
        // options.
        const int32_t target = TacticalEval::addQALabTo(corp);
        addStep(plan, 0, aimedAt(OrderMaker::releaseSource(NONE, target, NONE), {target}));
        break;
    }
    default:
        break;
    }
}

// Turns the three offence concerns into ratings and builds the department of the one that comes
// out highest. Adjusted values of 30, -10 and 5 become -30, 10 and -5, so the second, the hacking
// concern, wins and a computer core is built.
void PlanMaker::addSpecial(AIPlan& plan, QLZAIPData& data, Corporation& corp) {
    // The assessment is dereferenced on the next line, so a seat without one is stopped here by an
    // exception.
    if (!data.mRecon) throw platform::NullPointerException("the seat has no assessment");
    const Recon& recon = *data.mRecon;
    // The less satisfied an offence concern, the more its department is wanted.
    const std::array<int32_t, 3> ratings = {-recon.getAdjustedValue(Recon::LEGAL_OFFENSE),
                                            -recon.getAdjustedValue(Recon::HACK_OFFENSE),
                                            -recon.getAdjustedValue(Recon::CRIME_OFFENSE)};
    // The answer is matched with the ADD_ codes, so the order of the array (legal, hacking, crime)
    // has to stay in line with those codes.
    switch (TacticalEval::highest(ratings)) {
    case AIConstants::ADD_LEGAL:
        addBuild(plan, 0, OrderConstants::BUILD_LEGAL, TacticalEval::addLegalTo(corp));
        break;
    case AIConstants::ADD_COMPUTER:
        addBuild(plan, 0, OrderConstants::BUILD_COMP_CORE, TacticalEval::addCCTo(corp));
        break;
    case AIConstants::ADD_SECURITY:
        addBuild(plan, 0, OrderConstants::BUILD_SECURITY, TacticalEval::mostNeedsSecComp(corp, corp.getIndex()));
        break;
    default:
        break;
    }
}

// One call settles both which company moves and where to: selectCompToMove returns the id and
// takes the point as the place for its destination.
void PlanMaker::repositionProds(AIPlan& plan, QLZAIPData& /*data*/, Corporation& corp) {
    const auto dest = util::VRKPoint::create(0, 0);
    const int32_t target = TacticalEval::selectCompToMove(corp, *dest);
    // The coordinates are copied before the point is recycled, because a recycled point may be
    // handed out again and must not be read afterwards.
    const int32_t x = dest->x, y = dest->y;
    util::VRKPoint::recycle(dest);
    addStep(plan, 0, aimedAt(OrderMaker::repositionComp(NONE, target, x, y, 1, openDepts(1)), {target}));
}

// The work runs in a lambda given to inSections, and the section text names the stage under way.
// Set it before the stage begins, not after. A return inside the lambda ends the lambda only.
void PlanMaker::expandCorp(AIPlan& plan, QLZAIPData& data, Corporation& corp) {
    inSections("expandCorp", corp, [&](std::string& section) {
        section = "Options";
        switch (Options::expandCorpRatings(data, corp)) {
        case AIConstants::ACQUIRE_COMP: {
            section = "Add ACQ";
            int32_t turn = 0;
            // An acquisitions department is needed before a bid. If there is one already, prepare
            // is not called and turn stays 0; if there is none and prepare answers false, no bid
            // is made.
            if (corp.getNumDepts(Company::ACQUISITIONS) == 0 &&
                !prepare(plan, turn, OrderConstants::BUILD_ACQ, TacticalEval::addHRTo(corp)))
                return;
            section = "Pick comp";
            const int32_t target = TacticalEval::selectCompToAcquire(data, corp);
            section = "Create bid";
            const int32_t bid = TacticalEval::generateBid(data, corp, target);  // no bid for no company
            const int32_t hq = hqId(corp);
            // The step is aimed at the headquarters and the bid. The company to be acquired
            // travels only as a parameter of the order.
            addStep(plan, turn, aimedAt(OrderMaker::acquireCompany(NONE, hq, NONE, target, bid), {hq, bid}));
            break;
        }
        // Growth by a new department or company is left to the other goals.
        case AIConstants::BUILD_NEW_DEPT:
            section = "Add dept";
            break;
        case AIConstants::BUILD_NEW_COMPANY:
            section = "Add company";
            break;
        default:
            break;
        }
    });
}

// Diplomacy is pursued through deals, not orders: its plan has no steps.
void PlanMaker::diplomacy(AIPlan& /*plan*/, QLZAIPData& /*data*/, Corporation& /*corp*/) {}

// Gets hold of tiles either by patenting them or by asking for a ruling. Both fit in a single
// entry on turn 0.
void PlanMaker::secureTiles(AIPlan& plan, QLZAIPData& data, Corporation& corp) {
    inSections("secureTiles", corp, [&](std::string& section) {
        section = "options";
        switch (Options::secureTilesRatings(corp, data)) {
        case AIConstants::PATENT_TILES: {
            section = "Patent Tiles (A)";
            // The company comes first because the tiles are then picked for that company.
            const int32_t target = TacticalEval::getCompWithLPs(corp);
            section = "Patent Tiles (B)";
            // None for no company.
            const TacticalEval::Tiles tiles = TacticalEval::getTilesToPatent(corp, target, data);
            // With no tiles to patent nothing is added, so this goal can end with a plan that
            // gained no steps.
            if (!tiles.empty()) addAction(plan, 0, OrderMaker::establishPatent(NONE, target, NONE, tilesParam(tiles)));
            break;
        }
        case AIConstants::PATENT_RULING: {
            section = "Patent Ruling";
            // Uses another choice of company than PATENT_TILES, and needs no tiles, only four open
            // department slots.
            const int32_t target = TacticalEval::getCompToPatent(corp);
            addStep(plan, 0, aimedAt(OrderMaker::patentRuling(NONE, target, openDepts(4)), {target}));
            break;
        }
        default:
            break;
        }
    });
}

// The corporation's structure is left as it is: a step without an order.
void PlanMaker::modifyCorp(AIPlan& plan, QLZAIPData& /*data*/, Corporation& /*corp*/) { addAction(plan, 0, nullptr); }

}  // namespace vrk::ge::ai
