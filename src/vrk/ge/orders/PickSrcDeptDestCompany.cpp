/*
 * Leads from a source company through one of its departments to a target company, and builds the
 * order from the three. setupModes settles the cost line, pickSource and the button overload fill
 * the source side, and pickTarget stores a target and lets the virtual testTarget judge it before
 * CONFIRM goes on. mRealCost is shared along the way and its unit depends on the order: points for
 * some kinds, cash for a transfer. Changes to the target's plan and the outlay wait until
 * doCreateOrder.
 */
#include "vrk/ge/orders/PickSrcDeptDestCompany.h"

#include <exception>

#include "vrk/ge/Corporation.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/resolve/LegalOrders.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(PickSrcDeptDestCompany);

namespace {
// The source building needs at least this many points for a virus scan: 200 passes, 199 is
// refused.
constexpr int32_t VIRUS_SCAN_POINTS = 200;
}  // namespace

void PickSrcDeptDestCompany::setupModes() {
    mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_COMPANY};
    // Kinds without a case below keep the catalogue cost, with no text set here.
    mRealCost = mBaseCost;
    switch (mOrderID) {
        case OrderConstants::DESTROY_FIREWALL:
            // Reads the opening building, so mSourceBuilding must be set before the steps are set
            // up.
            mRealCost = mSourceBuilding->getHackingPts();
            showBothCosts(money(mRealCost));
            break;
        // The legal points the rules take: a scrutiny's department pays them each round it
        // keeps the company under scrutiny; clearing one stands the department down and takes
        // the scrutinized company's round as well, both at once.
        case OrderConstants::LEGAL_SCRUTINY:
            mRealCost = Company::legalPtsDept();
            showBothCosts(money(mRealCost));
            break;
        case OrderConstants::CLEAR_SCRUTINY:
            mRealCost = resolve::LegalOrders::STAND_DOWN_PTS + Company::legalPtsDept();
            showBothCosts(money(mRealCost));
            break;
        case OrderConstants::TRANSFER_DEPT:
            mRealCost = OrderCosts::modifyCost(mBaseCost, mExecutive);
            setTotalCostText(money(mRealCost));
            break;
        default:
            break;
    }
}

void PickSrcDeptDestCompany::processOrderObject(platform::Object* o) {
    switch (currentMode()) {
        case PICK_SOURCE_COMPANY:
            pickSource(o);
            break;
        case PICK_DEST_COMPANY:
            pickTarget(o);
            break;
        default:
            break;
    }
}

void PickSrcDeptDestCompany::pickSource(platform::Object* o) {
    const Pick pick = pickOwnSource(o);
    if (pick == Pick::NONE) return;
    if (mOrderID == OrderConstants::DESTROY_FIREWALL) {
        // The cost shown is the source's own points, so it has to follow the source pick; a
        // refused source counts as 0.
        mRealCost = pick == Pick::ACCEPTED ? mSourceBuilding->getHackingPts() : 0;
        showBothCosts(pick == Pick::ACCEPTED ? money(mRealCost) : "0");
    } else if (mOrderID == OrderConstants::VIRUS_SCAN && pick == Pick::ACCEPTED &&
               mSourceBuilding->getHackingPts() < VIRUS_SCAN_POINTS) {
        showMessage(id::OrderID::ERR_NOT_ENOUGH_CP);
        mSourceBuilding = mDestBuilding = nullptr;
        mSourceCompany = mDestCompany = nullptr;
    }
    // A changed source takes back an earlier go-ahead, even when the source itself holds.
    sendToEditor(QLZRules::CONFIRM_OFF);
}

void PickSrcDeptDestCompany::processOrderObject(gui::VButton& b) {
    if (!enterSourceDeptStep()) return;
    // Tested before pickSourceDept so that the refusal comes before the department is taken; this
    // check lets other departments of a headquarters through.
    if (mOrderID == OrderConstants::TRANSFER_DEPT && mSourceCompany->isHQ() &&
        sourceDeptType(b.getValue()) == Company::ADMIN) {
        refuseDept(id::OrderID::ERR_CANT_TRANSFER_HQ_ADMIN);
        return;
    }
    pickSourceDept(b);
}

void PickSrcDeptDestCompany::pickTarget(platform::Object* o) {
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (!b || !b->getCompany()) {
        pickInstructions(false);
        sendToEditor(QLZRules::CONFIRM_OFF);
        return;
    }
    // Stored before testing, because testTarget reads both fields instead of taking a parameter.
    mDestBuilding = b;
    mDestCompany = b->getCompany();
    const int32_t refusal = testTarget();
    if (refusal < 0) {
        targetAccepted();
        sendToEditor(QLZRules::CONFIRM_ON);
        return;
    }
    showMessage(refusal);
    // A target equal to the source is the one refusal that leaves the target fields filled; the
    // others clear them, so that no refused company is left for doCreateOrder.
    if (refusal != id::OrderID::ERR_CANT_TRANSFER_TO_SAME_COMPANY) {
        mDestBuilding = nullptr;
        mDestCompany = nullptr;
    }
    pickInstructions(false);
    sendToEditor(QLZRules::CONFIRM_OFF);
}

// More than a test for a transfer, which also refreshes mRealCost and the total text. The first
// failing check gives the message, so their order decides what the player reads.
int32_t PickSrcDeptDestCompany::testTarget() {
    using id::OrderID;
    const Company& target = *mDestCompany;
    const bool own = target.getOwner() == mPlayer;
    const bool visible = target.isVisibleTo(mPlayer);
    switch (mOrderID) {
        case OrderConstants::VIRUS_SCAN:
            return -1;
        case OrderConstants::RESEARCH_LAWSUIT:
            if (own) return OrderID::ERR_PICK_ENEMY_COMPANY;
            return target.isUnderScrutiny() ? OrderID::ERR_CANT_LEGAL_ATTACK_IF_SCRUTINY : -1;
        case OrderConstants::DUE_DILIGENCE:
            if (own) return OrderID::ERR_PICK_ENEMY_COMPANY;
            return visible ? OrderID::ERR_COMPANY_ALREADY_VISIBLE : -1;
        case OrderConstants::SCOPE:
            if (own) return OrderID::ERR_PICK_ENEMY_COMPANY;
            // Scoping wants a company still hidden, while destroying a firewall wants a visible
            // one.
            if (visible) return OrderID::ERR_COMPANY_ALREADY_VISIBLE;
            return target.isSecurePwds() ? OrderID::ERR_CANT_COMP_ATTACK_IF_SECURE_PW : -1;
        case OrderConstants::DESTROY_FIREWALL:
            if (own) return OrderID::ERR_PICK_ENEMY_COMPANY;
            // Visibility comes before the firewall check, so the refusal for a hidden company
            // tells nothing of its firewall.
            if (!visible) return OrderID::ERR_COMPANY_NOT_VISIBLE;
            if (!target.hasFirewall()) return OrderID::ERR_NO_FIREWALL;
            return target.isSecurePwds() ? OrderID::ERR_CANT_COMP_ATTACK_IF_SECURE_PW : -1;
        case OrderConstants::CLEAR_SCRUTINY:
            if (!own) return OrderID::ERR_PICK_YOUR_OWN_COMPANY;
            return target.isUnderScrutiny() ? -1 : OrderID::ERR_NO_LEGAL_SCRUTINY;
        case OrderConstants::TRANSFER_DEPT: {
            if (!own) return OrderID::ERR_PICK_YOUR_OWN_COMPANY;
            if (mDestCompany == mSourceCompany) return OrderID::ERR_CANT_TRANSFER_TO_SAME_COMPANY;
            mRealCost = OrderCosts::modifyCost(mBaseCost, mExecutive);
            setTotalCostText(money(mRealCost));
            if (!mCorp || !mCorp->canAfford(mRealCost)) return OrderID::ERR_CANT_AFFORD;
            // The room test needs the type of the department being moved, not the order id; -1 is
            // passed when no department is picked.
            const int32_t type = mSourceDepts.empty() ? -1 : sourceDeptType(mSourceDepts.front());
            switch (mDestBuilding->canAddNewDept(type)) {
                case gui::Building::TOO_MANY_DEPTS:
                    return OrderID::ERR_TOO_MANY_DEPARTMENTS;
                case gui::Building::TWO_ADMINS_ERROR:
                    return OrderID::ERR_CANT_HAVE_2_ADMIN;
                default:
                    return -1;
            }
        }
        case OrderConstants::RELEASE_SOURCE:
            if (!own) return OrderID::ERR_PICK_YOUR_OWN_COMPANY;
            if (!companyHasDept(&target, Company::PRODUCT)) return OrderID::ERR_YOU_NEED_PRODUCT;
            return target.isSourceReleased() ? OrderID::ERR_ALREADY_FREE : -1;
        // The remaining kinds, legal scrutiny and secured passwords among them, ask no more than
        // that the company is the player's.
        default:
            return own ? -1 : OrderID::ERR_PICK_YOUR_OWN_COMPANY;
    }
}

std::shared_ptr<Order> PickSrcDeptDestCompany::doCreateOrder() {
    return orderOrNull([this]() -> std::shared_ptr<Order> {
        const int32_t dept = deptId(mSourceCompany, mSourceDepts);
        // Thrown into orderOrNull before the switch, so a missing target leaves the plan and the
        // outlay untouched.
        if (!mDestCompany) throw platform::NullPointerException("no target company");
        const int32_t exec = execId();
        const int32_t source = mSourceCompany->getID();
        const int32_t target = mDestCompany->getID();
        switch (mOrderID) {
            case OrderConstants::TRANSFER_DEPT: {
                // Made before the plan and the outlay change, so an exception from it leaves both
                // as they were.
                auto order = OrderMaker::transferDept(exec, source, dept, target);
                // The target's plan takes the department only now, so that neither CANCEL
                // nor a later target pick leaves it behind.
                if (mDestBuilding) mDestBuilding->setNewDept(sourceDeptType(mSourceDepts.front()));
                if (mCorp) mCorp->addToOutlay(mRealCost);
                return order;
            }
            case OrderConstants::RELEASE_SOURCE:
                // Same amount that setupModes puts in mRealCost, as this kind has no cost case of
                // its own there.
                if (mCorp) mCorp->addToOutlay(mBaseCost);
                return OrderMaker::releaseSource(exec, target, dept);
            case OrderConstants::DUE_DILIGENCE:
                return OrderMaker::dueDiligence(exec, target, dept);
            case OrderConstants::SCOPE:
                return OrderMaker::scope(exec, target, dept);
            case OrderConstants::DESTROY_FIREWALL:
                return OrderMaker::destroyFirewall(exec, target, source, dept);
            case OrderConstants::SECURE_PASSWORDS:
                return OrderMaker::securePasswords(exec, target, dept);
            case OrderConstants::VIRUS_SCAN:
                return OrderMaker::virusSweep(exec, target, dept);
            case OrderConstants::LEGAL_SCRUTINY:
                return OrderMaker::legalScrutiny(exec, target, dept);
            case OrderConstants::CLEAR_SCRUTINY:
                return OrderMaker::clearScrutiny(exec, target, dept);
            case OrderConstants::RESEARCH_LAWSUIT:
                return OrderMaker::researchLawsuit(exec, source, dept, target);
            default:
                return nullptr;
        }
    });
}

}  // namespace vrk::ge::orders
