/*
 * Tests the company on its own and within a network: its saved records, its departments and
 * upkeep, the points it earns and spends, viruses, kidnapping and replay. Companies come
 * registered from the fixture, and small helpers here turn them into bytes and back or hang them
 * on network nodes. Where chance matters, a test puts the draw into a HashVector under the key the
 * company will ask for, which fixes the outcome. The last test plays whole rounds twice, once
 * drawing and once from the recorded tables, and compares the saved worlds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "CompanyFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Virus.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::Dept;
using vrk::ge::Executive;
using vrk::ge::Mgr;
using vrk::ge::Node;
using vrk::ge::Virus;
using vrk::ge::util::HashVector;
using worldtest::Bytes;

namespace {

class CompanyTest : public worldtest::CompanyFixture {
protected:
    // Registers the executive so that links can find it by id. The registry and the company are
    // handed the raw pointer, so the tests hold on to the returned shared pointer.
    static std::shared_ptr<Executive> executive(int32_t salary) {
        auto e = std::make_shared<Executive>();
        e->init();
        registry().addObject(e.get());
        e->setSalary(salary);
        return e;
    }
    // The record of the company as the registry saves it (with its link table).
    static Bytes linkedRecord(Company& c) {
        // Saving the links first makes write() produce the linked form, which names departments
        // and executive by id. They are cleared again so that a later plain write of the same
        // company gives the nested form.
        c.saveObjectLinks();
        Bytes b = bytesOf([&](auto& out) { c.write(out); });
        c.clearObjectLinks();
        return b;
    }
    // Hands back the company even when reading failed; a caller that cares has to pass ok and look
    // at it first.
    static std::shared_ptr<Company> readCompany(const Bytes& bytes, bool* ok = nullptr) {
        auto c = std::make_shared<Company>();
        const bool read = readFrom(bytes, [&](auto& in) { c->read(in); });
        if (ok) *ok = read;
        return c;
    }
    // Where the UTF form of text starts in bytes.
    static size_t find(const Bytes& bytes, const std::string& text) {
        // The UTF form is a two-byte length, high byte first, and then the text: "BADREC" is
        // sought as 00 06 and its six letters. A text that is not there fails the test, but the
        // call still returns the size of bytes.
        Bytes needle{static_cast<uint8_t>(text.size() >> 8), static_cast<uint8_t>(text.size())};
        needle.insert(needle.end(), text.begin(), text.end());
        auto it = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
        EXPECT_NE(it, bytes.end()) << text;
        return static_cast<size_t>(it - bytes.begin());
    }
    // A network node of the company, hung under parent when there is one.
    std::shared_ptr<Node> node(Company& c, Node* parent = nullptr) {
        // Company and node are linked both ways, because walks go from a company to its node and
        // from each node back to its company.
        auto n = std::make_shared<Node>();
        n->comp = &c;
        c.setNode(n.get());
        if (parent) {
            EXPECT_TRUE(parent->addChild(n.get(), nullptr));
        }
        mNodes.push_back(n);
        return n;
    }
    // Keeps the nodes alive for the whole test, since companies and parents are given only raw
    // pointers to them.
    std::vector<std::shared_ptr<Node>> mNodes;

    // Overwrites four bytes with v, high byte first, as the record stores its integers; -1 becomes
    // four bytes of FF. The caller must leave four bytes from at onwards.
    static void putInt(Bytes& b, size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
};

// ---- Creation and the record -------------------------------------------------------------------

TEST_F(CompanyTest, ACompanyIsRegisteredThenItsSixDepartmentsInSlotOrder) {
    // Each company takes seven ids in a row, its own and one for each of the six slots. The first
    // gets 0 and its departments 1 to 6, so the second starts at 7. Other tests rely on this when
    // they compute a department's id as the company's id + 1 + slot.
    const auto first = Company::generateCompany();
    const auto second = Company::generateCompany();
    for (const auto& c : {first, second}) {
        const int32_t id = c->getID();
        for (int32_t i = 0; i < Company::MAX_DEPTS; ++i) {
            auto* d = dynamic_cast<Dept*>(registry().getObject(id + 1 + i));
            ASSERT_NE(d, nullptr) << i;
            EXPECT_EQ(c->indexOf(id + 1 + i), i);
            EXPECT_EQ(d->mCompany, c.get());
            EXPECT_EQ(d->mType, Company::NO_DEPT);
        }
        EXPECT_EQ(c->getNumDepts(), 0);
        EXPECT_EQ(c->getOwner(), -1);
        EXPECT_EQ(c->getName(), "");
        EXPECT_EQ(c->getSlotNum(), -1);
        // The six Dept objects exist from the start, but a slot beyond the department count yields
        // null.
        EXPECT_EQ(c->getDeptAt(0), nullptr);
    }
    EXPECT_EQ(first->getID(), 0);
    EXPECT_EQ(second->getID(), 7);
}

// Writes the registry, reads it back and writes it again. Equal bytes show that nothing is lost or
// reordered; the checks after that show that the links were resolved to the new objects.
TEST_F(CompanyTest, TheLinkedRecordRoundTripsThroughTheRegistry) {
    auto c = makeCompany({Company::PRODUCT, Company::ADMIN, Company::LEGAL}, "Acme HQ");
    auto exec = executive(300);
    c->addExecutive(exec.get());
    c->setOwner(2);
    c->setX(11);
    c->setY(9);
    c->addLegalPts(250);
    c->addFirewall(std::make_shared<vrk::ge::Firewall>());
    c->getFirewall()->mVirusShield = true;
    c->addVirus(virus(Virus::COMPLEX, 30, 30), 1);
    auto h = std::make_shared<vrk::ge::HistoryObject>();
    c->addHistory(h);

    const Bytes first = bytesOf([](auto& out) { registry().write(out); });
    ASSERT_TRUE(readFrom(first, [](auto& in) { registry().read(in); }));
    const Bytes second = bytesOf([](auto& out) { registry().write(out); });
    EXPECT_EQ(first, second);

    // Reading puts a new company under the old id. The old one lives on through c and serves as
    // the yardstick for the values below.
    auto* read = dynamic_cast<Company*>(registry().getObject(c->getID()));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read, c.get());
    // The link table is gone once the registry has turned its ids into pointers.
    EXPECT_FALSE(read->hasObjectLinks());
    EXPECT_EQ(read->getName(), "Acme HQ");
    EXPECT_EQ(read->getNumDepts(), 3);
    EXPECT_EQ(read->getOwner(), 2);
    EXPECT_EQ(read->getX(), 11);
    EXPECT_EQ(read->getY(), 9);
    EXPECT_EQ(read->getLegalPts(), 250);
    EXPECT_EQ(read->getProductQuality(), 100);
    EXPECT_EQ(read->getUpkeep(), c->getUpkeep());
    ASSERT_TRUE(read->hasFirewall());
    EXPECT_TRUE(read->virusProtected());
    EXPECT_EQ(read->getHistory()->getSize(), 1);
    for (int32_t i = 0; i < Company::MAX_DEPTS; ++i) {
        const int32_t deptId = c->getID() + 1 + i;
        EXPECT_EQ(read->indexOf(deptId), i);
        EXPECT_EQ(dynamic_cast<Dept*>(registry().getObject(deptId))->mCompany, read);
    }
    EXPECT_EQ(read->getDeptTypeAt(2), Company::LEGAL);
    ASSERT_TRUE(read->getDeptAt(1)->mVirus);
    EXPECT_EQ(read->getDeptAt(1)->mVirus->mStrength, 30);
    ASSERT_NE(read->getExecutive(), nullptr);
    EXPECT_EQ(read->getExecutive()->getID(), exec->getID());
    // The company must point at the very executive the registry holds, not at a second copy with
    // the same id.
    EXPECT_EQ(read->getExecutive(), registry().getObject(exec->getID()));
}

// A company written as a value carries its departments and executive inside the record, so reading
// makes new objects where the linked form would look up existing ones.
TEST_F(CompanyTest, TheNestedRecordCarriesDepartmentsAndExecutive) {
    auto c = makeCompany({Company::MARKETING, Company::SECURITY});
    auto exec = executive(200);
    c->addExecutive(exec.get());
    c->getDeptAt(1)->mHushMoney = 70;
    const Bytes bytes = valueBytes(Value(c));

    // Only the department of slot 0 is taken out of the registry. The read thus meets both a free
    // id and one still held by the old department of slot 1, which the new one must replace.
    registry().removeObject(c->getID() + 1);
    const auto read = readValue(bytes).as<Company>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getID(), c->getID());
    EXPECT_EQ(read->getNumDepts(), 2);
    Dept* security = read->getDeptAt(1);
    ASSERT_NE(security, nullptr);
    EXPECT_NE(security, c->getDeptAt(1));
    EXPECT_EQ(security->mHushMoney, 70);
    EXPECT_EQ(security->mCompany, read.get());
    // Each department read takes its place under its id.
    EXPECT_EQ(registry().getObject(c->getID() + 1), read->getDeptAt(0));
    EXPECT_EQ(registry().getObject(c->getID() + 2), security);
    ASSERT_NE(read->getExecutive(), nullptr);
    EXPECT_NE(read->getExecutive(), exec.get());
    EXPECT_EQ(read->getExecutive()->getSalary(), 200);
    EXPECT_EQ(read->getNode(), nullptr);
    EXPECT_EQ(read->getCorp(), nullptr);
}

TEST_F(CompanyTest, AnEmptyEntryOfTheHistoryListIsPassedOverWhenWritten) {
    // The list is open to its users; an empty entry put there must not end the save.
    auto c = makeCompany({Company::ADMIN});
    c->addHistory(std::make_shared<vrk::ge::HistoryObject>());
    c->getHistory()->getVector()->push_back(nullptr);
    const Bytes bytes = valueBytes(Value(c));
    const auto read = readValue(bytes).as<Company>();
    ASSERT_TRUE(read);
    // The list held one real entry and one null, so a size of 1 shows that the null was neither
    // written nor counted.
    EXPECT_EQ(read->getHistory()->getSize(), 1);
}

TEST_F(CompanyTest, OldRecordsHoldInt16QualitiesWhoseNegativeValuesWrapBack) {
    auto c = makeCompany({Company::PRODUCT}, "QUALTEST");
    c->adjustEffectiveQuality(-20);  // product 100, effective 80
    const Bytes current = linkedRecord(*c);
    // The qualities follow the name, the department count and the two upkeeps.
    const size_t at = find(current, "QUALTEST") + 2 + 8 + 1 + 2 + 2;
    Bytes old(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(at));
    for (uint8_t b : {0xFF, 0xF6, 0x00, 0x50}) old.push_back(b);  // -10 and 80 as int16
    // The old form has 4 bytes for the two qualities where the current one has 8, so copying
    // resumes at at + 8.
    old.insert(old.end(), current.begin() + static_cast<std::ptrdiff_t>(at + 8), current.end());

    // The version parameter decides at reading time which width the qualities have, so it has to
    // be set before each read. The two values used here are neighbours and test both sides of the
    // change.
    Mgr::getSessionMgr()->putParameter("version", 19981013);
    bool ok = false;
    auto read = readCompany(old, &ok);
    ASSERT_TRUE(ok);
    // The stored -10 comes back as 32767 - 10 = 32757, while the positive 80 is unchanged.
    EXPECT_EQ(read->getProductQuality(), 32757);
    EXPECT_EQ(read->getEffectiveQuality(), 80);
    EXPECT_EQ(read->getCash(), c->getCash());

    Mgr::getSessionMgr()->putParameter("version", 19981014);
    read = readCompany(current, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(read->getProductQuality(), 100);
    EXPECT_EQ(read->getEffectiveQuality(), 80);
}

// A value too large for its field is written as the nearest one that fits, with a line in the log.
// Plain truncation would turn 40000 into 40000 - 65536 = -25536 and so change its sign.
TEST_F(CompanyTest, NarrowFieldsSaturateAndSaySo) {
    auto c = makeCompany({Company::SECURITY});
    for (int i = 0; i < 8; ++i) c->addSecForce();  // defence 200 in an int8
    c->addLegalPts(40000);                         // in an int16
    c->addHackingPts(-40000);
    iotest::LogCapture log;
    const Bytes bytes = linkedRecord(*c);
    EXPECT_EQ(log.count("mDefensePct = 200 does not fit in 8 bits; written as 127"), 1);
    EXPECT_EQ(log.count("mLegalPts = 40000 does not fit in 16 bits; written as 32767"), 1);
    EXPECT_EQ(log.count("mHackingPts = -40000 does not fit in 16 bits; written as -32768"), 1);
    EXPECT_EQ(log.count("does not fit"), 3);  // the owner -1 fits
    bool ok = false;
    auto read = readCompany(bytes, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(read->getOwner(), -1);
    EXPECT_EQ(read->getLegalPts(), 32767);
    EXPECT_EQ(read->getHackingPts(), -32768);
    // The getter adds 30 for each unused security department; taking that off leaves the stored
    // field, which was cut to 127.
    EXPECT_EQ(read->getDefensePct() - 30 * read->getUnusedDepts(Company::SECURITY), 127);
}

// A linked record holds ids only, so the objects may have disappeared by the time the links are
// resolved. Such a link has to leave the company usable and be reported in the log.
TEST_F(CompanyTest, LinksToObjectsThatAreGoneAreSkipped) {
    auto c = makeCompany({Company::HR});
    auto exec = executive(100);
    c->addExecutive(exec.get());
    const Bytes bytes = linkedRecord(*c);
    const int32_t goneDept = c->getID() + 1;
    // Both are removed after the record was written, so that it still names them.
    registry().removeObject(goneDept);
    registry().removeObject(exec->getID());

    bool ok = false;
    auto read = readCompany(bytes, &ok);
    ASSERT_TRUE(ok);
    Executive* before = exec.get();
    // The company is given an executive beforehand, to show that a dead link leaves the present
    // one in place and does not clear it.
    read->addExecutive(before);
    iotest::LogCapture log;
    read->restoreObjectLinks();
    EXPECT_FALSE(read->hasObjectLinks());
    // The slot keeps a department of this company; the executive stays.
    EXPECT_EQ(read->indexOf(goneDept), -1);
    // The record had a department in slot 0, but with its object gone the slot is marked empty.
    // The departments behind it keep their slots.
    EXPECT_EQ(read->getDepts()[0], Company::NO_DEPT);
    EXPECT_EQ(read->indexOf(c->getID() + 2), 1);
    EXPECT_EQ(read->getExecutive(), before);
    EXPECT_EQ(log.count("department id " + std::to_string(goneDept) + " of slot 0 names no department"), 1);
    EXPECT_EQ(log.count("link EXEC names id " + std::to_string(exec->getID())), 1);
}

// Starts from a good record and spoils one thing at a time. Each variant must be refused by the
// read, so that a damaged save is not taken for a company.
TEST_F(CompanyTest, MalformedRecordsAreRefused) {
    auto c = makeCompany({Company::PRODUCT}, "BADREC");
    const Bytes good = linkedRecord(*c);
    // The untouched record has to read well first, or the refusals below would prove nothing.
    ASSERT_TRUE(readFrom(good, [](auto& in) { std::make_shared<Company>()->read(in); }));

    std::vector<std::pair<std::string, Bytes>> bad;
    // More departments than slots.
    Bytes b = good;
    // 8 is the length prefix of 2 plus the six letters, which leads to the byte of the department
    // count.
    b[find(good, "BADREC") + 8] = 7;
    bad.emplace_back("seven departments", b);
    // Seven event flags where the class keeps eight.
    const Bytes flags8{0x00, 0x02, 0x00, 0x08};
    // The search starts at the name to keep bytes before it from matching; the last byte of the
    // pattern is the flag count, 8.
    auto it = std::search(good.begin() + static_cast<std::ptrdiff_t>(find(good, "BADREC")), good.end(), flags8.begin(),
                          flags8.end());
    ASSERT_NE(it, good.end());
    b = good;
    const size_t at = static_cast<size_t>(it - good.begin());
    b[at + 3] = 7;
    // One byte is taken out along with the lowered count, so that the fields behind it stay in
    // step and the count itself has to be the reason for the refusal.
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at + 4));
    bad.emplace_back("seven event flags", b);
    // The history count comes last; the company has no history.
    b = good;
    putInt(b, b.size() - 4, -1);
    bad.emplace_back("negative history count", b);
    b = good;
    // The record ends right after this count, so a million entries cannot follow. The reader has
    // to notice that the data runs out.
    putInt(b, b.size() - 4, 1000000);
    bad.emplace_back("history count beyond the record", b);
    // Without links: five departments where the class keeps six.
    const Bytes nested = bytesOf([&](auto& out) { c->write(out); });
    // Pins down the start of the nested form, so that the byte changed next is known to be the
    // department count of 6.
    ASSERT_EQ(Bytes(nested.begin(), nested.begin() + 5), (Bytes{0x00, 0x03, 0xFD, 0x00, 0x06}));
    b = nested;
    b[4] = 5;
    bad.emplace_back("five departments", b);
    // Cuts the record at each fifth byte, beginning with an empty one. The bound leaves at least
    // two bytes missing, so the complete record is not among the bad ones.
    for (size_t cut = 0; cut + 1 < good.size(); cut += 5)
        bad.emplace_back("cut at " + std::to_string(cut), Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));

    for (const auto& [what, bytes] : bad) {
        iotest::LogCapture quiet;
        bool ok = true;
        readCompany(bytes, &ok);
        EXPECT_FALSE(ok) << what;
    }
}

// ---- Departments ---------------------------------------------------------------------------------

TEST_F(CompanyTest, BuildingDepartments) {
    // A company takes one administration only. A refused department, whether a duplicate or an
    // unknown type, leaves the count as it was.
    auto c = makeCompany({Company::ADMIN});
    EXPECT_FALSE(c->addDept(Company::ADMIN));
    EXPECT_FALSE(c->canAddDept(Company::ADMIN));
    {
        iotest::LogCapture log;
        EXPECT_FALSE(c->addDept(Company::NUM_DEPT_TYPES));
        EXPECT_FALSE(c->addDept(Company::NO_DEPT));
        EXPECT_EQ(log.count("is no department type"), 2);
    }
    EXPECT_EQ(c->getNumDepts(), 1);

    EXPECT_TRUE(c->addDept(Company::PRODUCT));
    EXPECT_EQ(c->getProductQuality(), 100);
    EXPECT_EQ(c->getEffectiveQuality(), 100);
    EXPECT_EQ(c->getDeptAt(1)->mQuality, 100);
    c->decrementQuality();  // spared in its first round
    EXPECT_EQ(c->getProductQuality(), 100);
    // Each later round takes 10 off, and the department's own quality follows the company's: 100,
    // then 90.
    c->decrementQuality();
    EXPECT_EQ(c->getProductQuality(), 90);
    EXPECT_EQ(c->getDeptAt(1)->mQuality, 90);

    // Two departments stand already and these four fill the six slots. Human resources may occur
    // more than once, so the last refusal comes from the lack of room.
    for (int32_t t : {Company::HR, Company::LEGAL, Company::SECURITY, Company::MARKETING}) EXPECT_TRUE(c->addDept(t));
    EXPECT_FALSE(c->canExpand());
    EXPECT_FALSE(c->addDept(Company::HR));
}

// The overload that takes a Dept reports whether the transfer worked. Callers need that answer,
// because a full company or a second administration refuses the department and takes nothing over.
TEST_F(CompanyTest, ATransferredDepartmentIsNeverLost) {
    auto from = makeCompany({Company::PRODUCT, Company::LEGAL});
    auto full = makeCompany({Company::HR, Company::HR, Company::HR, Company::HR, Company::HR, Company::HR});
    Dept& legal = *from->getDeptAt(1);
    legal.mUpkeepMult = 150;
    EXPECT_FALSE(full->addDept(legal));
    EXPECT_EQ(full->getNumDepts(), 6);

    auto withAdmin = makeCompany({Company::ADMIN});
    auto admin = makeCompany({Company::ADMIN});
    // The limit of one administration holds for transfers as well as for new departments.
    EXPECT_FALSE(withAdmin->addDept(*admin->getDeptAt(0)));

    auto to = makeCompany({Company::HR});
    // The target has one department, so the product lands in slot 1 and the legal department in
    // slot 2.
    EXPECT_TRUE(to->addDept(*from->getDeptAt(0)));
    EXPECT_TRUE(to->addDept(legal));
    EXPECT_EQ(to->getNumDepts(), 3);
    EXPECT_EQ(to->getProductQuality(), 100);
    // The contents travel but the object does not: the multiplier of 150 arrives in the Dept that
    // the target already had for this slot, which is why the ids differ.
    EXPECT_EQ(to->getDeptAt(2)->mUpkeepMult, 150);
    EXPECT_EQ(to->getDeptAt(2)->mCompany, to.get());
    EXPECT_NE(to->getDeptAt(2)->getID(), legal.getID());
}

// In the first case two special departments outweigh the product built last. One legal and one
// product department are a tie, and there the one built later decides, so the same pair gives both
// results depending on the order.
TEST_F(CompanyTest, CompanyTypeByMajorityThenByTheDepartmentJustBuilt) {
    struct Case {
        std::initializer_list<int32_t> types;
        int32_t expected;
    };
    const Case cases[] = {
        {{Company::LEGAL, Company::SECURITY, Company::PRODUCT}, Company::SPECIAL_TYPE},
        {{Company::PRODUCT, Company::LEGAL}, Company::SPECIAL_TYPE},
        {{Company::LEGAL, Company::PRODUCT}, Company::PRODUCT_TYPE},
        {{Company::ADMIN, Company::PRODUCT}, Company::PRODUCT_TYPE},
        {{Company::HR, Company::ACQUISITIONS, Company::COMPUTER_CORE}, Company::ADMIN_TYPE},
    };
    for (const Case& k : cases) EXPECT_EQ(makeCompany(k.types)->getType(), k.expected);
}

// Slots stay without gaps: the last department fills the hole and the removed Dept object takes
// the slot that came free. Anyone holding a slot number across a removal may therefore find
// another department under it.
TEST_F(CompanyTest, RemovingADepartmentMovesTheLastIntoItsSlot) {
    auto c = makeCompany({Company::PRODUCT, Company::MARKETING, Company::RES_AND_DEV, Company::HR});
    const int32_t hrId = c->getDeptAt(3)->getID();
    const int32_t marketingId = c->getDeptAt(1)->getID();
    c->removeDept(1);
    EXPECT_EQ(c->getNumDepts(), 3);
    EXPECT_EQ(c->getDeptAt(1)->getID(), hrId);
    // The removed object is not thrown away; its id is still known, now in the unused slot 3.
    EXPECT_EQ(c->indexOf(marketingId), 3);
    EXPECT_EQ(c->getDepts()[3], Company::NO_DEPT);

    c->removeDept(0);  // the product department takes its quality with it
    EXPECT_EQ(c->getProductQuality(), 0);
    // Slots 0 to 2 held product, human resources and research, so research, as the last, moves to
    // the front.
    EXPECT_EQ(c->getDeptTypeAt(0), Company::RES_AND_DEV);

    const auto before = c->getDepts();
    // One slot below the table, the first one above it and one far above. Each is logged and must
    // leave types and count alone.
    for (int32_t outside : {-1, 6, 40}) {
        iotest::LogCapture log;
        c->removeDept(outside);
        EXPECT_EQ(log.count("slot " + std::to_string(outside) + " is outside the department table"), 1);
    }
    EXPECT_EQ(c->getDepts(), before);
    EXPECT_EQ(c->getNumDepts(), 2);
}

TEST_F(CompanyTest, PricesRadiusAndQueries) {
    auto c = makeCompany({Company::PRODUCT, Company::PRODUCT, Company::ADMIN});
    // The first marketing department costs 2500; once it stands, the next one is priced at 1000.
    EXPECT_EQ(c->costOfNewDept(Company::MARKETING), 2500);
    EXPECT_EQ(c->costOfNewDept(Company::ADMIN), 2000);
    EXPECT_TRUE(c->addDept(Company::MARKETING));
    EXPECT_EQ(c->costOfNewDept(Company::MARKETING), 1000);

    c->resetDepts();
    // With fresh departments the radius is 2 and a campaign doubles it to 4. Marking the product
    // type as used takes slot 0 and brings the radius back to 2; a company without a product gets
    // -1.
    EXPECT_EQ(c->getProductRadius(), 2);
    c->setAdCampaign(true);
    EXPECT_EQ(c->getProductRadius(), 4);
    c->setDeptTypeUsed(Company::PRODUCT);
    EXPECT_TRUE(c->isDeptUsed(0));
    EXPECT_EQ(c->getProductRadius(), 2);
    EXPECT_EQ(makeCompany({Company::HR})->getProductRadius(), -1);
    // A slot past the table counts as both used and inactive, so code looking for a department to
    // work with passes over it.
    EXPECT_TRUE(c->isDeptUsed(6));
    EXPECT_TRUE(c->isDeptInactive(6));

    auto noFree = makeCompany({Company::PRODUCT});
    noFree->setInjunction();
    noFree->setSourceReleased(true);
    // With an injunction in force the release of the source has no effect, and the product
    // department stands at 4 in mInactiveFor.
    EXPECT_FALSE(noFree->isSourceReleased());
    EXPECT_EQ(noFree->getDeptAt(0)->mInactiveFor, 4);
}

TEST_F(CompanyTest, VisibilityOwnerStartupsAndInfiltrators) {
    auto owned = makeCompany({Company::HR});
    owned->setOwner(3);
    owned->setInfilComp(1);
    owned->resetVisibility();
    // After a reset just the owner, 3, and the infiltrator, 1, of the six players see the company.
    for (int32_t p = 0; p < 6; ++p) EXPECT_EQ(owned->isVisibleTo(p), p == 3 || p == 1) << p;
    // Player numbers run from 0 to 5. Setting 9 is ignored, and asking about 9 or -1 answers no.
    owned->setVisibleTo(9);
    EXPECT_FALSE(owned->isVisibleTo(9));
    EXPECT_FALSE(owned->isVisibleTo(-1));

    auto startup = makeCompany({Company::HR});
    // Owner 6 lies just beyond the players and marks a start-up, which all six can see.
    startup->setOwner(6);
    startup->resetVisibility();
    for (int32_t p = 0; p < 6; ++p) EXPECT_TRUE(startup->isVisibleTo(p));
}

// ---- Round operations ----------------------------------------------------------------------------

TEST_F(CompanyTest, UpkeepWithAndWithoutLockdown) {
    struct Case {
        const char* what;
        std::initializer_list<int32_t> types;
        bool lockdown;
        int32_t deptUpkeep;
        int32_t total;
    };
    const Case cases[] = {
        {"one marketing", {Company::MARKETING}, false, 150, 150},
        {"two marketing share a discount", {Company::MARKETING, Company::MARKETING}, false, 135, 270},
        {"lockdown adds a quarter", {Company::MARKETING, Company::MARKETING}, true, 168, 336},
        {"three legal", {Company::LEGAL, Company::LEGAL, Company::LEGAL}, false, 200, 600},
        {"product departments cost nothing", {Company::PRODUCT}, true, 0, 0},
    };
    for (const Case& k : cases) {
        auto c = makeCompany(k.types);
        c->setLockdown(k.lockdown);
        c->setProductivityMod();
        c->calcUpkeep();
        EXPECT_EQ(c->getDeptUpkeep(0), k.deptUpkeep) << k.what;
        EXPECT_EQ(c->getUpkeep(), k.total) << k.what;
    }

    // Hush money and the executive's salary count for the company, not the department.
    auto c = makeCompany({Company::SECURITY});
    c->getDeptAt(0)->mHushMoney = 40;
    auto exec = executive(300);
    c->addExecutive(exec.get());
    c->calcUpkeep();
    EXPECT_EQ(c->getDeptUpkeep(0), 250);
    // 250 for the department, 40 hush money and 300 salary make 590, while the department's own
    // upkeep stays at 250.
    EXPECT_EQ(c->getUpkeep(), 590);
    c->quadrupleUpkeep(0);
    EXPECT_EQ(c->getDeptUpkeep(0), 1000);
    // Slot 1 is the first one beyond the count; the call must not disturb the department next to
    // it.
    c->quadrupleUpkeep(1);  // no department there
    EXPECT_EQ(c->getDeptUpkeep(0), 1000);

    for (int i = 0; i < 3; ++i) c->incrProductTiles();
    c->setCashFlow();
    // Three tiles bring 300. The upkeep is now 1000 + 40 + 300 = 1340, as only the department's
    // share was quadrupled.
    EXPECT_EQ(c->getCashFlow(), 300 - 1340);
    EXPECT_EQ(c->getIncome(), 300);
}

// One round earns 100 points from a legal department and 100 from a computer core. An operation of
// the legal department costs 100 and is not started with fewer.
TEST_F(CompanyTest, LegalPointsAreEarnedAndSpent) {
    auto c = makeCompany({Company::LEGAL, Company::COMPUTER_CORE});
    c->accruePts();
    EXPECT_EQ(c->getLegalPts(), 100);
    EXPECT_EQ(c->getHackingPts(), 100);

    auto target = makeCompany({Company::HR});
    struct Case {
        const char* what;
        int32_t owner, points;
        bool scrutiny, inactive;
        int32_t left;
        bool scrutinized;
    };
    // The last case separates paying from acting: a department out of action is charged, 150 down
    // to 50, but the target does not come under scrutiny. Owner 6 keeps all its points.
    const Case cases[] = {
        {"a suit costs its points", 0, 300, false, false, 200, false},
        {"too few points", 0, 99, false, false, 99, false},
        {"a start-up never spends", 6, 300, false, false, 300, false},
        {"scrutiny", 0, 100, true, false, 0, true},
        {"out of action still pays", 0, 150, true, true, 50, false},
    };
    for (const Case& k : cases) {
        auto legal = makeCompany({Company::LEGAL});
        legal->setOwner(k.owner);
        legal->setLegalPts(k.points);
        if (k.scrutiny) legal->setScrutinizing(0, target->getID(), true);
        else legal->setResearching(0, target->getID(), true);
        legal->setEventFlag(0, k.inactive);
        // The target is shared by the cases, so its scrutiny is cleared each time; otherwise the
        // last case would still see the mark left by the one before it.
        target->flagReset();
        legal->corpOperations();
        EXPECT_EQ(legal->getLegalPts(), k.left) << k.what;
        EXPECT_EQ(target->isUnderScrutiny(), k.scrutinized) << k.what;
    }
}

// Both values grow from their last rounded result. Hush money goes 1000, 1100, 1210, 1331 and the
// multiplier 100, 110, 121, 133, the last cut down from 133.1.
TEST_F(CompanyTest, BlackmailAndBloatGrowByATenthEachRound) {
    auto c = makeCompany({Company::SECURITY, Company::LEGAL});
    c->getDeptAt(0)->mHushMoney = 1000;
    EXPECT_EQ(c->getTotalHushMoney(), 1000);
    const std::pair<int32_t, int32_t> rounds[] = {{110, 1100}, {121, 1210}, {133, 1331}};
    for (const auto& [mult, hush] : rounds) {
        c->processBlackmail();
        EXPECT_EQ(c->getDeptAt(0)->mUpkeepMult, mult);
        EXPECT_EQ(c->getDeptAt(0)->mHushMoney, hush);
        // No hush money is paid for the legal department, so blackmail leaves its multiplier at
        // 100.
        EXPECT_EQ(c->getDeptAt(1)->mUpkeepMult, 100);
    }
    // The security department costs 250 x 133 / 100 = 332; with the hush money of 1331 and 250 for
    // the legal department that makes 1913.
    EXPECT_EQ(c->getUpkeep(), 250 * 133 / 100 + 1331 + 250);
    c->processBloat();
    c->processBloat();
    // Bloat needs no hush money and raises the legal department too: 100, 110, 121. Its budget is
    // then 250 x 121 / 100 = 302, rounded down.
    EXPECT_EQ(c->getDeptAt(1)->mUpkeepMult, 121);
    EXPECT_EQ(c->getLegalBudget(), 302);
    // The company has no product tiles and thus no income, so the cash flow is the upkeep with its
    // sign turned.
    EXPECT_EQ(c->getCashFlow(), -c->getUpkeep());
}

TEST_F(CompanyTest, ProductsAtQualityZeroAreRemovedInTheSameRound) {
    auto c = makeCompany({Company::PRODUCT, Company::HR, Company::PRODUCT});
    c->decrementQuality();  // the first round spares them
    // Nine rounds at 10 each bring the quality from 100 to 10, one step before removal.
    for (int i = 0; i < 9; ++i) c->decrementQuality();
    EXPECT_EQ(c->getDeptAt(0)->mQuality, 10);
    c->getDeptAt(2)->mQuality = 50;
    c->decrementQuality();
    EXPECT_EQ(c->getNumDepts(), 2);
    EXPECT_EQ(c->getDepts()[0], Company::PRODUCT);  // the second product moved into slot 0
    // Going from 50 to 40 shows that the second product lost 10 exactly once, although the removal
    // moved it to another slot in the middle of the pass.
    EXPECT_EQ(c->getDeptAt(0)->mQuality, 40);
    EXPECT_EQ(c->getDepts()[1], Company::HR);
}

// ---- Viruses --------------------------------------------------------------------------------------

TEST_F(CompanyTest, VirusDamageByStrength) {
    struct Case {
        int32_t strength, draw, inactiveBefore, inactiveAfter;
    };
    const Case cases[] = {
        {100, 100, 0, 2}, {50, 50, 1, 2}, {50, 51, 0, 0}, {0, 1, 0, 0}, {100, 1, 3, 3},
    };
    for (const Case& k : cases) {
        auto c = makeCompany({Company::HR}, "Dmg");
        c->addVirus(virus(Virus::SIMPLE, k.strength, k.strength), 0);
        c->getDeptAt(0)->mInactiveFor = k.inactiveBefore;
        HashVector results;
        // Putting the draw into the table beforehand makes handleViruses take it and not roll its
        // dice. The key ends in the slot number, here 0.
        results.addWithKey(Value(c->virusDrawKey(":Vir0")), Value::integer(k.draw));
        c->handleViruses(results);
        EXPECT_EQ(c->getDeptAt(0)->mInactiveFor, k.inactiveAfter) << k.strength << " / " << k.draw;
    }
}

// Each round adds the base strength and stops at 100; what goes beyond that becomes an offspring
// for the first department without a virus.
TEST_F(CompanyTest, AReplicatingVirusGrowsAndBreedsIntoAFreeDepartment) {
    auto c = makeCompany({Company::HR, Company::HR, Company::HR}, "Rep");
    c->addVirus(virus(Virus::REPLICATING, 40, 40), 0);
    c->addVirus(virus(Virus::COMPLEX, 10, 10), 2);
    HashVector round1;
    c->handleViruses(round1);
    // 40 + 40 = 80, which is still below the limit, so nothing is bred in this round.
    EXPECT_EQ(c->getDeptAt(0)->mVirus->mStrength, 80);
    EXPECT_EQ(c->getDeptAt(2)->mVirus->mStrength, 10);  // complex viruses never grow

    HashVector round2;
    c->handleViruses(round2);
    // 80 + 40 = 120 is cut to 100, and the surplus of 20 becomes the strength of the new virus in
    // slot 1. It inherits the base of 40.
    EXPECT_EQ(c->getDeptAt(0)->mVirus->mStrength, 100);
    const auto& bred = c->getDeptAt(1)->mVirus;
    ASSERT_TRUE(bred);
    EXPECT_EQ(bred->mType, Virus::REPLICATING);
    EXPECT_EQ(bred->mStrength, 20);  // not grown in the call that bred it
    EXPECT_EQ(bred->mBaseStrength, 40);
    // ...but it drew for damage, its slot coming after the breeding one.
    EXPECT_TRUE(round2.containsKey(Value(c->virusDrawKey(":Vir1"))));

    HashVector round3;
    c->handleViruses(round3);
    EXPECT_EQ(c->getDeptAt(0)->mVirus->mStrength, 100);
    // The offspring now grows in its turn, 20 + 40 = 60.
    EXPECT_EQ(c->getDeptAt(1)->mVirus->mStrength, 60);
    // Every department holds a virus: the offspring of 40 is lost.
    EXPECT_EQ(c->getDeptAt(2)->mVirus->mStrength, 10);
}

// All five departments are infected, yet the company is not full, since that takes six. The
// surplus of 30 from each virus has nowhere to go, and neither of the two spreading keys may be
// drawn.
TEST_F(CompanyTest, AFullCompanyOfFiveLosesTheOffspring) {
    auto c = makeCompany({Company::HR, Company::HR, Company::HR, Company::HR, Company::HR}, "Five");
    for (int32_t i = 0; i < 5; ++i) c->addVirus(virus(Virus::REPLICATING, 100, 30), i);
    EXPECT_FALSE(c->isFullOfVirus());
    HashVector results;
    c->handleViruses(results);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(c->getDeptAt(i)->mVirus->mStrength, 100);
    EXPECT_FALSE(results.containsKey(Value(c->virusDrawKey(":VirNet"))));
    EXPECT_FALSE(results.containsKey(Value(c->virusDrawKey(":VirSpread"))));
}

// The full company sits between a parent and two children. Its spread draw picks one of these
// neighbours, and a virus shield or a virus already there keeps the offspring out.
TEST_F(CompanyTest, AFullCompanySpreadsOverItsNetworkUnlessTheNeighbourIsShielded) {
    auto parent = makeCompany({Company::HR}, "Parent");
    auto full = makeCompany({Company::HR, Company::HR, Company::HR, Company::HR, Company::HR, Company::HR}, "Full");
    auto first = makeCompany({Company::HR}, "First");
    auto second = makeCompany({Company::HR}, "Second");
    auto root = node(*parent);
    auto mid = node(*full, root.get());
    node(*first, mid.get());
    node(*second, mid.get());
    // Strength 100 with a base of 10 means that each slot has a surplus of 10 in every case, so
    // the viruses of this company need no reset between them.
    for (int32_t i = 0; i < 6; ++i) full->addVirus(virus(Virus::REPLICATING, 100, 10), i);
    ASSERT_TRUE(full->isFullOfVirus());

    struct Case {
        const char* what;
        int32_t pick;  // 1 the parent, 2 the first child, 3 the second
        bool shielded, infected;
        Company* target;
    };
    const Case cases[] = {
        {"the parent", 1, false, false, parent.get()},
        {"the first child", 2, false, false, first.get()},
        {"a shielded child", 3, true, false, second.get()},
        {"a child with a virus", 3, false, true, second.get()},
    };
    for (const Case& k : cases) {
        // The neighbours are shared by the cases; clearing their viruses and passing a null
        // firewall undoes what the last case left behind.
        for (Company* c : {parent.get(), first.get(), second.get()}) {
            c->clearViruses();
            c->addFirewall(nullptr);
        }
        if (k.shielded) {
            k.target->addFirewall(std::make_shared<vrk::ge::Firewall>());
            k.target->getFirewall()->mVirusShield = true;
        }
        auto present = virus(Virus::SIMPLE, 5, 5);
        if (k.infected) k.target->addVirus(present, 0);
        HashVector results;
        results.addWithKey(Value(full->virusDrawKey(":VirSpread")), Value::integer(k.pick));
        iotest::LogCapture quiet;
        full->handleViruses(results);
        // Each of the six slots bred an offspring of 10; all went the recorded way.
        Dept* d = k.target->getDeptAt(0);
        if (k.shielded) {
            EXPECT_FALSE(d->mVirus) << k.what;
        } else if (k.infected) {
            // Compares the pointer as well, because the virus that was there first must stay and
            // not be replaced by another one.
            EXPECT_EQ(d->mVirus, present) << k.what;
            EXPECT_EQ(d->mVirus->mStrength, 5) << k.what;
        } else {
            ASSERT_TRUE(d->mVirus) << k.what;
            EXPECT_EQ(d->mVirus->mType, Virus::REPLICATING) << k.what;
            // Only the first offspring finds the single department free. The other five are lost,
            // so the strength remains 10 and does not add up to 60.
            EXPECT_EQ(d->mVirus->mStrength, 10) << k.what;
        }
        for (Company* other : {parent.get(), first.get(), second.get()}) {
            if (other != k.target) {
                EXPECT_FALSE(other->hasVirus()) << k.what;
            }
        }
        // The spread draw is asked for by all six offspring but stands in the table once, so they
        // share its answer.
        EXPECT_EQ(results.size(), 7) << k.what;  // six damage draws and the one spread draw
        EXPECT_FALSE(results.containsKey(Value(full->virusDrawKey(":VirNet")))) << k.what;
    }
}

TEST_F(CompanyTest, TwoFullCompaniesOfOneNameDrawTheirSpreadsApart) {
    // The first twin has a parent and a child to spread to, the second only a parent: the
    // first one's pick of its child must not be replayed for the second.
    const std::initializer_list<int32_t> six{Company::HR, Company::HR, Company::HR, Company::HR, Company::HR, Company::HR};
    auto parentA = makeCompany({Company::HR}, "ParentA");
    auto twinA = makeCompany(six, "Twin");
    auto childA = makeCompany({Company::HR}, "ChildA");
    auto parentB = makeCompany({Company::HR}, "ParentB");
    auto twinB = makeCompany(six, "Twin");
    auto rootA = node(*parentA);
    auto midA = node(*twinA, rootA.get());
    node(*childA, midA.get());
    auto rootB = node(*parentB);
    node(*twinB, rootB.get());
    for (Company* twin : {twinA.get(), twinB.get()})
        for (int32_t i = 0; i < 6; ++i) twin->addVirus(virus(Virus::REPLICATING, 100, 10), i);

    HashVector results;
    // The pick of 2 means the child of the first twin. Under a key made from the name alone the
    // second twin would read it too, though it has no child at all.
    results.addWithKey(Value(twinA->virusDrawKey(":VirSpread")), Value::integer(2));
    iotest::LogCapture log;
    twinA->handleViruses(results);
    twinB->handleViruses(results);
    EXPECT_EQ(log.text().find("Exception"), std::string::npos) << log.text();
    EXPECT_TRUE(childA->hasVirus());
    EXPECT_FALSE(parentA->hasVirus());
    // With its parent as the only neighbour, the second twin spreads there whatever it draws for
    // itself.
    EXPECT_TRUE(parentB->hasVirus());
}

// Builds a chain of three companies, headquarters over A over B, and checks what walks down the
// tree collect and what a search up the tree finds.
TEST_F(CompanyTest, NetworkWalksNearestExecutiveAndTraitBonus) {
    auto hq = makeCompany({Company::ADMIN, Company::LEGAL, Company::COMPUTER_CORE}, "HQ");
    auto a = makeCompany({Company::LEGAL, Company::PRODUCT}, "A");
    auto b = makeCompany({Company::COMPUTER_CORE}, "B");
    auto root = node(*hq);
    auto na = node(*a, root.get());
    node(*b, na.get());
    // The departments start the walk unused, since the counts by type below leave out the used
    // ones.
    hq->resetDepts();
    a->resetDepts();
    b->resetDepts();
    a->setDeptUsed(0, true);
    b->setHackingPts(250);
    hq->setHackingPts(100);

    const auto depts = Company::getNetworkDepts(root.get());
    EXPECT_EQ(depts[Company::LEGAL], 1);  // a's legal department is used
    EXPECT_EQ(depts[Company::COMPUTER_CORE], 2);
    EXPECT_EQ(depts[Company::PRODUCT], 1);
    // A walk from A covers A and what hangs below it, so it finds the core of B but not the one in
    // the headquarters.
    EXPECT_EQ(a->getNetworkDepts()[Company::COMPUTER_CORE], 1);
    // The result is the largest score in the network, 250, and not the sum of 350. The second
    // argument of the static form is a value to start from, so 400 wins there.
    EXPECT_EQ(hq->getNetworkCPs(), 250);
    EXPECT_EQ(Company::getNetworkCPs(root.get(), 400), 400);
    // This count includes the used department: 3 + 2 + 1 = 6.
    EXPECT_EQ(hq->getNumNetworkDepts(), 6);
    // A company without a node counts its own departments here, whereas getNetworkDepts throws for
    // it.
    EXPECT_EQ(makeCompany({Company::HR, Company::HR})->getNumNetworkDepts(), 2);
    EXPECT_THROW(makeCompany({Company::HR})->getNetworkDepts(), platform::NullPointerException);
    EXPECT_EQ(hq->getTotalChildren(), 2);
    EXPECT_EQ(hq->getNumChildren(), 1);
    EXPECT_EQ(hq->getBranch(), (std::vector<Company*>{hq.get(), a.get(), b.get()}));
    hq->setNetworkOwner(4);
    for (Company* c : {hq.get(), a.get(), b.get()}) EXPECT_EQ(c->getOwner(), 4);
    // A damaged tree whose leaf links back to the root: each company still counts once.
    b->getNode()->next[0] = root.get();
    EXPECT_EQ(hq->getNumNetworkDepts(), 6);
    EXPECT_EQ(a->getNetworkDepts()[Company::ADMIN], 1);
    // The circle is opened again before the checks that follow use the tree.
    b->getNode()->next[0] = nullptr;

    EXPECT_EQ(b->getNearestExecutive(), nullptr);
    auto lawyer = executive(100);
    lawyer->setLevel(2);
    lawyer->addTrait(vrk::ge::Executive::LAWYER);
    hq->addExecutive(lawyer.get());
    // B and A have no executive, so the search climbs two levels to the headquarters.
    EXPECT_EQ(b->getNearestExecutive(), lawyer.get());
    EXPECT_EQ(makeCompany({Company::ADMIN})->getNearestExecutive(), nullptr);

    // A lawyer of level 2 up the tree makes a legal department earn 110; scrutiny acts from
    // 110 points on but costs 100.
    EXPECT_EQ(a->generateLegalPts(), 110);
    a->setLegalPts(0);
    a->accruePts();
    EXPECT_EQ(a->getLegalPts(), 110);
    a->setScrutinizing(0, b->getID(), true);
    a->setEventFlag(0, false);
    // 109 points would pay the cost of 100, but they are below the 110 at which this department
    // acts, so nothing is charged. At 110 it acts and keeps 10.
    a->setLegalPts(109);
    a->corpOperations();
    EXPECT_EQ(a->getLegalPts(), 109);
    EXPECT_FALSE(b->isUnderScrutiny());
    a->setLegalPts(110);
    a->corpOperations();
    EXPECT_EQ(a->getLegalPts(), 10);
    EXPECT_TRUE(b->isUnderScrutiny());
}

// A core is locked when its lockout password equals the corporation's. The reset at the start of a
// turn then leaves it both used and inactive, while a core with another password is ready for
// work.
TEST_F(CompanyTest, ALockedOutCoreStaysOutOfActionForTheRound) {
    auto corp = std::make_shared<Corporation>();
    corp->init();
    auto c = makeCompany({Company::COMPUTER_CORE, Company::COMPUTER_CORE});
    c->setCorp(corp.get());
    EXPECT_FALSE(c->isLockout());
    c->getDeptAt(1)->mLockoutPwd = corp->getPassword();
    // One more than the password does not match, so this core must stay usable.
    c->getDeptAt(0)->mLockoutPwd = corp->getPassword() + 1;
    EXPECT_TRUE(c->isLockout());
    HashVector results;
    c->turnReset(results);
    EXPECT_FALSE(c->isDeptUsed(0));
    EXPECT_FALSE(c->isDeptInactive(0));
    EXPECT_TRUE(c->isDeptUsed(1));
    EXPECT_TRUE(c->isDeptInactive(1));
    EXPECT_TRUE(c->isDeptInactive(2));  // an empty slot
    // Without a corporation there is no password to compare with, and the company counts as not
    // locked out.
    c->setCorp(nullptr);
    EXPECT_FALSE(c->isLockout());
}

// ---- Kidnapping ---------------------------------------------------------------------------------------

TEST_F(CompanyTest, AKidnappedExecutiveIsHeldAtLeastTwoRounds) {
    auto c = makeCompany({Company::ADMIN});
    auto exec = executive(100);
    c->addExecutive(exec.get());
    exec->setKidnapped(true);
    exec->setInactiveFor(0);
    const std::string key1 = "kidnap1" + std::to_string(c->getID());
    HashVector results;
    c->turnReset(results);
    EXPECT_EQ(exec->getInactiveFor(), 1);
    // The empty table shows that the first round does not even draw, so no roll of the dice could
    // free the executive early.
    EXPECT_EQ(results.size(), 0);

    // The second round draws; above 10 x 2 + 15 the executive stays kidnapped.
    results.addWithKey(Value(key1), Value::integer(36));
    c->turnReset(results);
    EXPECT_EQ(exec->getInactiveFor(), 2);
    EXPECT_TRUE(exec->isKidnapped());
    // The second draw, for what happens after a release, is made only when there is one.
    EXPECT_FALSE(results.containsKey(Value("kidnap2" + std::to_string(c->getID()))));
}

TEST_F(CompanyTest, TheKidnappingEndsByTheRecordedDraws) {
    struct Case {
        int32_t heldBefore, release, outcome;
        bool ends, stays;
    };
    // The first draw decides the release, the second the return. The executive comes back at 60
    // and 85 but leaves at 50 and 86. In the last case the limit is 10 x 9 + 15 = 105, above the
    // draw of 100.
    const Case cases[] = {
        {1, 35, 60, true, true},     // 10 x 2 + 15 = 35: released, returns
        {1, 35, 50, true, false},    // released, leaves the company
        {1, 35, 86, true, false},
        {2, 46, 1, false, true},     // 10 x 3 + 15 = 45: still held
        {8, 100, 85, true, true},    // from the ninth round on every draw frees
    };
    for (const Case& k : cases) {
        auto c = makeCompany({Company::ADMIN});
        auto exec = executive(100);
        c->addExecutive(exec.get());
        exec->setKidnapped(true);
        // A co-opting player is set so that the end of the kidnapping can be seen to clear it to
        // -1, while a continued one keeps 3.
        exec->setCoOptedTo(3);
        exec->setInactiveFor(k.heldBefore);
        const std::string id = std::to_string(c->getID());
        HashVector results;
        results.addWithKey(Value("kidnap1" + id), Value::integer(k.release));
        results.addWithKey(Value("kidnap2" + id), Value::integer(k.outcome));
        iotest::LogCapture quiet;
        c->resolveKidnapping(results);
        EXPECT_EQ(exec->isKidnapped(), !k.ends) << k.release;
        // A release clears the count; a failed draw leaves it raised by the round just passed.
        EXPECT_EQ(exec->getInactiveFor(), k.ends ? 0 : k.heldBefore + 1) << k.release;
        EXPECT_EQ(exec->getCoOptedTo(), k.ends ? -1 : 3) << k.release;
        EXPECT_EQ(c->getExecutive() == exec.get(), k.stays) << k.outcome;
        // Company and executive point at each other, and both sides have to agree on whether the
        // executive is still employed.
        EXPECT_EQ(exec->getCompany() == c.get(), k.stays) << k.outcome;
    }
}

}  // namespace

// ---- Lockstep ---------------------------------------------------------------------------------------

namespace lockstep {

// The company operations of one round, in the corporation's order, on the registered
// companies with those ids.
void playRound(const std::vector<int32_t>& ids, HashVector& results) {
    // The reset comes first and the flags are cleared last, with points earned before they can be
    // spent. Companies are looked up again by id in each round, because reading a world replaces
    // the objects.
    for (int32_t id : ids) {
        auto* c = dynamic_cast<Company*>(Mgr::getGameObjMgr()->getObject(id));
        ASSERT_NE(c, nullptr) << id;
        c->turnReset(results);
        c->accruePts();
        c->corpOperations();
        c->decrementQuality();
        c->processBlackmail();
        c->flagReset();
    }
}

}  // namespace lockstep

// Plays the same start three times: with recorded dice, from the recorded tables, and with fresh
// draws as a control.
TEST_F(CompanyTest, AReplayWithTheHostsDrawsGivesTheSameWorld) {
    auto viral = makeCompany({Company::PRODUCT, Company::HR, Company::LEGAL, Company::SECURITY}, "Viral");
    // The first growth already passes the limit, 70 + 35 = 105, so an offspring of 5 is bred and
    // the breeding is part of the replay.
    viral->addVirus(virus(Virus::REPLICATING, 70, 35), 0);
    viral->addVirus(virus(Virus::SIMPLE, 60, 60), 2);
    viral->getDeptAt(3)->mHushMoney = 500;
    auto held = makeCompany({Company::ADMIN, Company::COMPUTER_CORE}, "Held");
    auto exec = executive(150);
    held->addExecutive(exec.get());
    exec->setKidnapped(true);
    exec->setInactiveFor(0);
    // Ids are kept because they stay valid after the world is read back, unlike the pointers viral
    // and held.
    const std::vector<int32_t> ids{viral->getID(), held->getID()};
    const Bytes start = bytesOf([](auto& out) { registry().write(out); });

    // The host plays four rounds, drawing from its dice and recording every draw.
    std::vector<HashVector> tables(4);
    // The key of the kidnapping draw does not name the round, so each round needs its own table.
    for (HashVector& t : tables) lockstep::playRound(ids, t);
    const Bytes host = bytesOf([](auto& out) { registry().write(out); });
    int32_t draws = 0;
    for (const HashVector& t : tables) draws += t.size();
    // Makes sure that chance played a part; without draws the replay would agree even if the
    // tables were ignored.
    EXPECT_GT(draws, 8);

    // A client starts from the same world with dice of its own and replays the host's
    // tables: no draw of its own, the same world byte for byte.
    ASSERT_TRUE(readFrom(start, [](auto& in) { registry().read(in); }));
    Mgr::getGameMgr()->getDice()->setSeed(99);
    for (HashVector& t : tables) {
        const int32_t before = t.size();
        lockstep::playRound(ids, t);
        EXPECT_EQ(t.size(), before);
    }
    const Bytes client = bytesOf([](auto& out) { registry().write(out); });
    EXPECT_EQ(client, host);

    // With its own draws instead, the client's world comes out otherwise.
    ASSERT_TRUE(readFrom(start, [](auto& in) { registry().read(in); }));
    // With empty tables the draws come from the client's dice. Equal bytes here would mean that
    // the comparison above could not tell the runs apart.
    std::vector<HashVector> own(4);
    for (HashVector& t : own) lockstep::playRound(ids, t);
    EXPECT_NE(bytesOf([](auto& out) { registry().write(out); }), host);
}
