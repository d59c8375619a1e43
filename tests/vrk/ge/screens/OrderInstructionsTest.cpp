// The order editor's instructions, step by step, for every kind of order: entered by mouse
// through the game screen's real event path (the board's buildings and squares, the bottom
// bar's department buttons, the editor's justice button), the instruction shown at each step
// names what that step takes, also after a pick the step refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GameScreenFixture.h"
#include "OrderEntryFixture.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/screens/HireProspectScreen.h"

using namespace screenstest;
using vrk::ge::OrderConstants;

namespace {

// One kind of order walked through: at each step the words its instruction must hold, then
// the click that the step takes ("B n" a building, "D n" a department button of the company
// the bar shows, "S n" one of the world's market squares, "J" the justice button; a leading
// "!" for a click the builder refuses with a message box; nothing after the last step).
struct InstructionStep {
    std::vector<std::string> says;
    std::string click;
};
struct InstructionWalkKind {
    const char* name;
    int32_t order;
    std::vector<InstructionStep> steps;
    bool justice = false;  // the Department of Justice takes part in the game
};
void PrintTo(const InstructionWalkKind& k, std::ostream* os) { *os << k.name; }

// The world of the walks: the player's headquarters with the issuing executive (0: marketing,
// research, research, computer core, administration, security), a branch below it with no
// executive of its own (1: product, administration, legal, personnel, acquisitions, security),
// a company on its own (2: product) and one with an executive of its own (3: administration);
// a rival's headquarters the player sees (4: product, marketing, research, legal, security,
// computer core, behind a firewall) and a rival company he does not see (5: product). Two
// market squares are the player's, two a rival's patented ones.
class InstructionWalk : public OrderEntry, public ::testing::WithParamInterface<InstructionWalkKind> {
protected:
    void build() {
        setUpCorporation(2);
        ASSERT_TRUE(companies[0]->addDept(Company::SECURITY));
        for (int32_t t : {Company::ADMIN, Company::LEGAL, Company::HR, Company::ACQUISITIONS, Company::SECURITY})
            ASSERT_TRUE(companies[1]->addDept(t));
        companies[1]->setLegalPts(300);
        hire(0, 1);
        companies[3]->getNode()->comp = companies[3];
        ASSERT_TRUE(companies[3]->addDept(Company::ADMIN));
        placeAt(companies[3], 4, 4);
        for (auto [x, y] : {std::pair{15, 12}, std::pair{13, 14}}) {
            hire(1, 1, true);
            companies.back()->getNode()->comp = companies.back();
            placeAt(companies.back(), x, y);
        }
        for (int32_t t : {Company::PRODUCT, Company::MARKETING, Company::RES_AND_DEV, Company::LEGAL,
                          Company::SECURITY, Company::COMPUTER_CORE})
            ASSERT_TRUE(companies[4]->addDept(t));
        ASSERT_TRUE(companies[5]->addDept(Company::PRODUCT));
        companies[4]->setVisibleTo(0);
        companies[4]->addFirewall(std::make_shared<vrk::ge::Firewall>());
        state().getCorp(1)->setStockPrice(5);
        for (int32_t i : {3, 4, 5}) layer()->addCompany(companies[static_cast<size_t>(i)]);
        layMarketSquares();
    }
    // Four empty squares of the board: the player's two, then the rival's two patented.
    void layMarketSquares() {
        auto board = std::dynamic_pointer_cast<vrk::ge::gui::Board>(h.widget("BOARD"));
        ASSERT_NE(board, nullptr);
        board->initTiles();
        for (int32_t x = 0; x < 20 && squares.size() < 4; ++x) {
            for (int32_t y = 0; y < 20 && squares.size() < 4; ++y) {
                auto t = board->getTile(x, y);
                if (!t || !t->getTile() || t->getTile()->getCompany()) continue;
                const bool rivals = squares.size() >= 2;
                t->getTile()->setOwner(rivals ? 1 : 0, x, y);
                t->getTile()->setPatent(rivals);
                squares.push_back("BT:" + std::to_string(x) + ":" + std::to_string(y));
            }
        }
        ASSERT_EQ(squares.size(), 4u);
    }
    // A prospect the player has found, for the hiring dialog to offer.
    void addProspect() {
        Executive::initPhotos();
        execs.push_back(std::make_shared<Executive>());
        Executive* e = execs.back().get();
        Mgr::getGameObjMgr()->addObject(e);
        e->createName();
        e->setLevel(1);
        state().addExecToPool(e);
        e->setVisibleTo(0);
        openRound(1);
        hiring()->setExecutiveList();
    }
    std::shared_ptr<vrk::ge::screens::HireProspectScreen> hiring() {
        return std::dynamic_pointer_cast<vrk::ge::screens::HireProspectScreen>(child("HIRE PROSPECT"));
    }

    void click(const std::string& what) {
        std::istringstream in(what);
        std::string kind;
        int32_t n = 0;
        in >> kind >> n;
        if (kind == "B") {
            clickBuilding(n);
        } else if (kind == "D") {
            pressInBar("DEPT " + std::to_string(n));
        } else if (kind == "S") {
            ASSERT_TRUE(h.click(squares[static_cast<size_t>(n)]));
        } else {
            ASSERT_EQ(kind, "J");
            ASSERT_TRUE(editor()->getComponent("JUSTICE")->getAttribute(VComponent::VISIBLE));
            clickOwn("JUSTICE", "SINGLE ORDER");
        }
    }
    static std::string lower(std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    }

    std::vector<std::string> squares;  // the "BT:x:y" IDs of the market squares
};

using O = OrderConstants;

// The source company and department steps that most kinds open with: the company clicked
// (the branch) and then its department of the slot.
std::vector<InstructionStep> fromBranch(const std::string& dept, int32_t slot) {
    return {{{dept}, "B 1"}, {{dept}, "D " + std::to_string(slot)}};
}
std::vector<InstructionStep> followedBy(std::vector<InstructionStep> first, const std::vector<InstructionStep>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

const std::vector<InstructionWalkKind>& walks() {
    static const std::vector<InstructionWalkKind> all = {
        {"BuildProduct", O::BUILD_PRODUCT, {{{"your companies", "product department"}, ""}}},
        {"BuildMarketing", O::BUILD_MARKETING, {{{"your companies", "marketing department"}, ""}}},
        {"BuildResearch", O::BUILD_RnD, {{{"your companies", "research department"}, ""}}},
        {"BuildAdmin", O::BUILD_ADMIN, {{{"your companies", "administration department"}, ""}}},
        {"BuildPersonnel", O::BUILD_HR, {{{"your companies", "personnel department"}, ""}}},
        {"BuildAcquisitions", O::BUILD_ACQ, {{{"your companies", "acquisitions department"}, ""}}},
        {"BuildLegal", O::BUILD_LEGAL, {{{"your companies", "legal department"}, ""}}},
        {"BuildSecurity", O::BUILD_SECURITY, {{{"your companies", "security department"}, ""}}},
        {"BuildComputerCore", O::BUILD_COMP_CORE, {{{"your companies", "computer core"}, ""}}},
        {"BuildNewCompany", O::BUILD_NEW_COMPANY, {{{"square", "first department"}, ""}}},
        {"DownsizeDept", O::DOWNSIZE_DEPT, {{{"your companies", "department to close"}, ""}}},
        {"TransferDept", O::TRANSFER_DEPT,
         {{{"department to move"}, "D 0"}, {{"of yours", "takes the department"}, ""}}},
        {"RepositionComp", O::REPOSITION_COMP,
         {{{"marketing department"}, "D 0"}, {{"of yours", "to move"}, "B 1"}, {{"square next to"}, ""}}},
        {"CorporatePR", O::CORPORATE_PR, {{{"marketing department"}, "D 0"}, {{"percent"}, ""}}},
        {"AdCampaign", O::AD_CAMPAIGN, {{{"your companies", "marketing department"}, ""}}},
        {"CreateIdea", O::CREATE_IDEA, {{{"your companies", "research department"}, ""}}},
        {"ReleaseSource", O::RELEASE_SOURCE, {{{"research department"}, "D 1"}, {{"of yours", "source code"}, ""}}},
        {"BuildQALab", O::BUILD_QA_LAB, {{{"your companies", "research department"}, ""}}},
        {"MoveExec", O::MOVE_EXEC,
         {{{"empty administration"}, "B 1"}, {{"empty administration"}, "D 1"}, {{"executive moves"}, ""}}},
        // A trainee the step refuses takes the slider away: the instructions ask for one again.
        {"ExecTraining", O::EXEC_TRAINING,
         {{{"administration department"}, "D 4"},
          {{"executive is trained"}, "B 3"},
          {{"slider"}, "!B 4"},
          {{"executive is trained"}, "B 3"},
          {{"slider"}, ""}}},
        {"RestructureCorp", O::RESTRUCTURE_CORP,
         {{{"administration department"}, "D 4"}, {{"hang elsewhere"}, "B 1"}, {{"new parent"}, ""}}},
        {"SwapExecs", O::SWAP_EXECS,
         {{{"administration department"}, "D 4"}, {{"first executive"}, "B 3"}, {{"changes places"}, ""}}},
        // One step: a rival's company (never one of the player's), then the slider.
        {"HireOutsideFirm", O::HIRE_OUTSIDE_FIRM,
         {{{"rival's company"}, "!B 2"}, {{"rival's company"}, "B 4"}, {{"legal points", "slider"}, ""}}},
        {"HireOutsideFirmForTheJusticeDepartment", O::HIRE_OUTSIDE_FIRM,
         {{{"rival's company", "justice button"}, "J"}, {{"legal points", "slider"}, ""}},
         true},
        {"FindProspect", O::FIND_PROSPECT, followedBy(fromBranch("personnel department", 3), {{{"prospects"}, ""}})},
        {"HireProspect", O::HIRE_PROSPECT,
         followedBy(fromBranch("personnel department", 3),
              {{{"empty administration"}, "B 1"}, {{"empty administration"}, "D 1"}, {{"prospect to hire"}, ""}})},
        {"StealExec", O::STEAL_EXEC,
         followedBy(fromBranch("personnel department", 3), {{{"empty administration"}, "B 1"},
                                                     {{"empty administration"}, "D 1"},
                                                     {{"rival's company", "offer"}, "B 4"},
                                                     {{"offer", "slider"}, "!B 3"},
                                                     {{"rival's company"}, ""}})},
        {"FireExec", O::FIRE_EXEC, followedBy(fromBranch("personnel department", 3), {{{"executive you let go"}, ""}})},
        {"DueDiligence", O::DUE_DILIGENCE,
         followedBy(fromBranch("acquisitions department", 4), {{{"rival company"}, ""}})},
        {"BuyBackStock", O::BUY_BACK_STOCK, followedBy(fromBranch("acquisitions department", 4), {{{"stock"}, ""}})},
        // The company and its department are one step: its instruction names both.
        {"PoisonPill", O::POISON_PILL,
         followedBy(fromBranch("acquisitions department", 4),
              {{{"of yours", "to protect"}, "B 1"}, {{"department that takes the pill"}, "D 2"}})},
        {"AcquireCompany", O::ACQUIRE_COMPANY,
         followedBy(fromBranch("acquisitions department", 4),
              {{{"company to bid for"}, "B 4"}, {{"bid", "slider"}, "!B 2"}, {{"company to bid for"}, ""}})},
        {"ResearchLawsuit", O::RESEARCH_LAWSUIT,
         followedBy(fromBranch("legal department", 2), {{{"rival company", "lawsuit"}, ""}})},
        {"Sue", O::SUE, {{{"rival company", "lawsuit"}, ""}}},
        {"LegalDefense", O::LEGAL_DEFENSE,
         {{{"your companies", "legal points"}, "B 1"}, {{"rival corporation", "justice button"}, ""}}},
        {"LegalScrutiny", O::LEGAL_SCRUTINY,
         followedBy(fromBranch("legal department", 2), {{{"of yours", "under scrutiny"}, ""}})},
        {"ClearScrutiny", O::CLEAR_SCRUTINY,
         followedBy(fromBranch("legal department", 2), {{{"of yours", "scrutiny ends"}, ""}})},
        {"ResearchDefense", O::RESEARCH_DEFENSE,
         followedBy(fromBranch("legal department", 2), {{{"rival corporation", "justice button"}, ""}})},
        {"EstablishPatent", O::ESTABLISH_PATENT,
         followedBy(fromBranch("legal department", 2),
              {{{"squares that you hold"}, "S 0"}, {{"one more square"}, "S 1"}, {{"confirm the patent"}, ""}})},
        {"DisputePatent", O::DISPUTE_PATENT,
         followedBy(fromBranch("legal department", 2),
              {{{"rival has patented"}, "S 2"}, {{"one more square"}, "S 3"}, {{"confirm the dispute"}, ""}})},
        {"PatentRuling", O::PATENT_RULING, {{{"your companies", "legal department"}, ""}}},
        {"SecurityForce", O::SECURITY_FORCE, {{{"security department"}, "D 5"}, {{"of yours", "to guard"}, ""}}},
        {"Bodyguards", O::BODYGUARDS, {{{"security department"}, "D 5"}, {{"of yours", "bodyguards"}, ""}}},
        {"Lockdown", O::LOCKDOWN, {{{"security department"}, "D 5"}, {{"of yours", "lock down"}, ""}}},
        {"Purge", O::PURGE,
         {{{"security department"}, "D 5"}, {{"of yours"}, "B 1"}, {{"security department to purge"}, "D 5"}}},
        {"Sabotage", O::SABOTAGE, {{{"security department"}, "D 5"}, {{"rival's company", "to sabotage"}, ""}}},
        // A target the step refuses takes the slider away: the instructions ask for one again.
        {"Firebomb", O::FIREBOMB,
         {{{"security department"}, "D 5"},
          {{"rival company", "on fire"}, "B 4"},
          {{"better chance"}, "!B 2"},
          {{"rival company", "on fire"}, ""}}},
        {"Case", O::CASE, {{{"security department"}, "D 5"}, {{"rival's company", "cannot see"}, ""}}},
        {"Theft", O::THEFT, {{{"security department"}, "D 5"}, {{"rival's company", "to rob"}, ""}}},
        {"Blackmail", O::BLACKMAIL, {{{"security department"}, "D 5"}, {{"rival's company", "executive"}, ""}}},
        {"InfiltrateGuards", O::INFILTRATE_GRD,
         {{{"security department"}, "D 5"}, {{"rival's company", "that you can see"}, ""}}},
        {"BribeExec", O::BRIBE_EXEC,
         {{{"security department"}, "D 5"},
          {{"rival's company", "executive"}, "B 4"},
          {{"better chance"}, "!B 3"},
          {{"rival's company"}, ""}}},
        {"InfiltrateComp", O::INFILTRATE_COMP,
         {{{"security department"}, "D 5"}, {{"rival company", "spy"}, "B 5"}, {{"better chance"}, ""}}},
        {"Assassinate", O::ASSASSINATE,
         {{{"security department"}, "D 5"},
          {{"rival's company", "executive"}, "B 4"},
          {{"better chance"}, "!B 3"},
          {{"rival's company"}, ""}}},
        {"KidnapExec", O::KIDNAP_EXEC,
         {{{"security department"}, "D 5"},
          {{"rival's company", "executive"}, "B 4"},
          {{"better chance"}, "!B 3"},
          {{"rival's company"}, ""}}},
        {"FrameExec", O::FRAME_EXEC,
         {{{"security department"}, "D 5"},
          {{"rival's company", "executive"}, "B 4"},
          {{"flaw"}, "!B 3"},
          {{"rival's company"}, ""}}},
        {"Investigate", O::INVESTIGATE, {{{"security department"}, "D 5"}, {{"any company", "executive"}, ""}}},
        {"LeakEvidence", O::LEAK_EVIDENCE, {{{"security department"}, "D 5"}, {{"evidence"}, ""}}},
        // A company the step refuses takes the shields away: the instructions ask for one again.
        {"Firewall", O::FIREWALL,
         {{{"computer core"}, "D 3"},
          {{"of yours", "firewall protects"}, "B 1"},
          {{"shields"}, "!B 4"},
          {{"of yours", "firewall protects"}, ""}}},
        {"NetworkFirewall", O::NETWORK_FIREWALL, {{{"confirm", "computer core"}, ""}}},
        {"ChangePasswords", O::CHANGE_PASSWORDS, {{{"your companies", "computer core"}, ""}}},
        {"SecurePasswords", O::SECURE_PASSWORDS, {{{"computer core"}, "D 3"}, {{"of yours", "passwords"}, ""}}},
        {"VirusScan", O::VIRUS_SCAN, {{{"computer core"}, "D 3"}, {{"company to sweep"}, ""}}},
        {"Scope", O::SCOPE, {{{"computer core"}, "D 3"}, {{"rival company", "scope out"}, ""}}},
        {"DataRun", O::DATA_RUN, {{{"computer core"}, "D 3"}, {{"rival company", "department to raid"}, ""}}},
        {"DataBomb", O::DATA_BOMB,
         {{{"computer core"}, "D 3"}, {{"rival company", "bomb"}, "B 4"}, {{"department to wreck"}, "D 0"}}},
        {"SimpleVirus", O::SIMPLE_VIRUS, {{{"computer core"}, "D 3"}, {{"rival company", "virus"}, ""}}},
        {"Lockout", O::LOCKOUT,
         {{{"computer core"}, "D 3"}, {{"rival company", "lock out"}, "B 4"}, {{"its computer core"}, "D 5"}}},
        {"DestroyFirewall", O::DESTROY_FIREWALL, {{{"computer core"}, "D 3"}, {{"rival company", "firewall"}, ""}}},
    };
    return all;
}

}  // namespace

TEST_P(InstructionWalk, EachStepNamesWhatItTakes) {
    const InstructionWalkKind& k = GetParam();
    build();
    if (k.order == O::HIRE_PROSPECT) addProspect();
    state().getCalamities()->mJusticeDept = k.justice;
    game->setCurrentMFD("MFD BUILD INFO");  // as the orders screen shows first
    openEditor(k.order);
    ASSERT_NE(editor()->getBuilder(), nullptr);
    for (size_t i = 0; i < k.steps.size(); ++i) {
        const InstructionStep& step = k.steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1) + (step.click.empty() ? std::string() : ", then " + step.click));
        const std::string shown = text("TEXT");
        for (const std::string& word : step.says) {
            EXPECT_NE(lower(shown).find(lower(word)), std::string::npos)
                << "\"" << shown << "\" lacks \"" << word << "\"";
        }
        if (step.click.empty()) continue;
        const bool refused = step.click.front() == '!';
        click(refused ? step.click.substr(1) : step.click);
        EXPECT_EQ(takeBoxes().size(), refused ? 1u : 0u);
    }
    state().getCalamities()->mJusticeDept = false;
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, InstructionWalk, ::testing::ValuesIn(walks()),
                         [](const ::testing::TestParamInfo<InstructionWalkKind>& info) {
                             return std::string(info.param.name);
                         });

// Every kind of order has its walk above.
TEST(InstructionWalks, CoverEveryKind) {
    std::vector<bool> walked(static_cast<size_t>(O::HACKING_IDX + O::NUM_HACKING), false);
    for (const InstructionWalkKind& k : walks()) walked[static_cast<size_t>(k.order)] = true;
    for (size_t kind = 0; kind < walked.size(); ++kind) EXPECT_TRUE(walked[kind]) << "kind " << kind;
}
