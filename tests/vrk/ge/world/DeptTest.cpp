/*
 * Checks how a department merges viruses, keeps its legal flags apart, copies itself and survives
 * being written and read back. Bare Dept objects serve where the company plays no part; the tests
 * of the company link take a department out of a company made by the fixture, because that link is
 * restored through the registry. Saving has a fixed order: saveObjectLinks() before writing,
 * clearObjectLinks() afterwards, and restoreObjectLinks() on the department that was read. Viruses
 * and evidence are shared objects, so the tests compare identity as well as values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "CompanyFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Evidence.h"
#include "vrk/ge/Virus.h"

using vrk::ge::Company;
using vrk::ge::Dept;
using vrk::ge::Evidence;
using vrk::ge::Virus;
using worldtest::Bytes;

namespace {

class DeptTest : public worldtest::CompanyFixture {};

struct Strain {
    int32_t type, strength, base;
};

TEST_F(DeptTest, VirusMergeTable) {
    struct Case {
        std::optional<Strain> present;
        Strain arriving;
        Strain merged;
        bool room;
    };
    // With equal kinds the present one wins: 40 and 59 make 99, and the base stays 40, not 12. At
    // 99 there is still room for more; 80 + 30 = 110 is cut to 100, and there hasRoomForVirus()
    // turns false.
    const Case cases[] = {
        {std::nullopt, {Virus::SIMPLE, 30, 30}, {Virus::SIMPLE, 30, 30}, true},
        // The stronger present kind keeps its kind and base; strengths add up to at most 100.
        {Strain{Virus::COMPLEX, 80, 25}, {Virus::SIMPLE, 30, 30}, {Virus::COMPLEX, 100, 25}, false},
        // A stronger arriving kind takes over kind and base.
        {Strain{Virus::SIMPLE, 10, 10}, {Virus::REPLICATING, 20, 20}, {Virus::REPLICATING, 30, 20}, true},
        {Strain{Virus::COMPLEX, 40, 40}, {Virus::COMPLEX, 59, 12}, {Virus::COMPLEX, 99, 40}, true},
    };
    for (const Case& c : cases) {
        Dept d;
        d.init();
        std::shared_ptr<Virus> present;
        if (c.present) {
            present = virus(c.present->type, c.present->strength, c.present->base);
            d.addVirus(present);
        }
        auto arriving = virus(c.arriving.type, c.arriving.strength, c.arriving.base);
        d.addVirus(arriving);
        // The department keeps the very object it first received.
        EXPECT_EQ(d.mVirus, present ? present : arriving);
        EXPECT_EQ(d.mVirus->mType, c.merged.type);
        EXPECT_EQ(d.mVirus->mStrength, c.merged.strength);
        EXPECT_EQ(d.mVirus->mBaseStrength, c.merged.base);
        EXPECT_EQ(d.hasRoomForVirus(), c.room);
    }
}

TEST_F(DeptTest, AVirusSharedByDepartmentsChangesInAllOfThem) {
    Dept a, b;
    a.init();
    b.init();
    auto shared = virus(Virus::COMPLEX, 20, 20);
    a.addVirus(shared);
    b.addVirus(shared);
    // The arriving kind is the stronger one, so a changes the object it already holds: 20 + 10 =
    // 30. Department b sees the new kind and strength through the same pointer, without a call of
    // its own.
    a.addVirus(virus(Virus::REPLICATING, 10, 5));
    EXPECT_EQ(b.mVirus->mType, Virus::REPLICATING);
    EXPECT_EQ(b.mVirus->mStrength, 30);
}

TEST_F(DeptTest, AtMostOneLegalFlagAndTheTargetStaysUntilCleared) {
    Dept d;
    d.init();
    // Set before any flag, to show that switching flags leaves the target alone; clearLegalFlags()
    // is what puts it back to -1.
    d.mTargetId = 12;
    d.setResearchSuit(true);
    d.setScrutiny(true);
    EXPECT_TRUE(d.mScrutinizing);
    EXPECT_FALSE(d.mResearchingSuit);
    EXPECT_EQ(d.mTargetId, 12);
    d.setResearchDefense(true);
    EXPECT_FALSE(d.mScrutinizing);
    d.setResearchSuit(false);  // clears only its own flag
    EXPECT_TRUE(d.mResearchingDefense);
    d.clearLegalFlags();
    EXPECT_FALSE(d.mResearchingDefense);
    EXPECT_EQ(d.mTargetId, -1);
}

TEST_F(DeptTest, CopySharesEvidenceAndVirusButNotTheId) {
    auto company = Company::generateCompany();
    Dept source;
    source.init();
    source.setID(77);
    source.mType = Company::SECURITY;
    source.mUpkeepMult = 130;
    auto e = std::make_shared<Evidence>();
    e->mHushMoney = 250;
    source.addEvidence(e);
    source.addVirus(virus(Virus::SIMPLE, 5, 5));
    source.mCompany = company.get();

    Dept copy;
    copy.init();
    copy.setID(3);
    // Evidence that the copy held beforehand is replaced, not added to: the list ends up with one
    // entry, the source's own object, and the hush money is the source's 250.
    copy.addEvidence(std::make_shared<Evidence>());
    copy.copy(source);
    EXPECT_EQ(copy.getID(), 3);
    EXPECT_EQ(copy.mType, Company::SECURITY);
    EXPECT_EQ(copy.mUpkeepMult, 130);
    EXPECT_EQ(copy.mHushMoney, 250);
    ASSERT_EQ(copy.getEvidenceList().size(), 1u);
    EXPECT_EQ(copy.getEvidenceList()[0], e);
    EXPECT_EQ(copy.mVirus, source.mVirus);
    EXPECT_EQ(copy.mCompany, company.get());
}

TEST_F(DeptTest, ARecordRoundTripsAndTakesItsPlaceInTheRegistry) {
    auto company = makeCompany({Company::LEGAL});
    Dept& d = *company->getDeptAt(0);
    d.setResearchSuit(true);
    d.mTargetId = 40;
    d.mInactiveFor = 2;
    d.mLockoutPwd = 1234;
    auto e = std::make_shared<Evidence>();
    e->mHushMoney = 90;
    d.addEvidence(e);
    d.addVirus(virus(Virus::REPLICATING, 35, 7));

    // The record names the company by id, and this call notes that id down. It has to come before
    // the bytes are made, or restoreObjectLinks() on the other side would have nothing to look up.
    d.saveObjectLinks();
    const Bytes bytes = valueBytes(platform::Value(d.shared_from_this()));
    d.clearObjectLinks();

    const auto read = readValue(bytes).as<Dept>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getID(), d.getID());
    // Reading a record whose id is already held replaces the holder: the lookup now gives the new
    // object, not d.
    EXPECT_EQ(registry().getObject(d.getID()), read.get());
    EXPECT_EQ(read->mType, Company::LEGAL);
    EXPECT_TRUE(read->mResearchingSuit);
    EXPECT_EQ(read->mTargetId, 40);
    EXPECT_EQ(read->mInactiveFor, 2);
    EXPECT_EQ(read->mLockoutPwd, 1234);
    EXPECT_EQ(read->mHushMoney, 90);
    ASSERT_EQ(read->getEvidenceList().size(), 1u);
    EXPECT_EQ(read->getEvidenceList()[0]->mHushMoney, 90);
    ASSERT_TRUE(read->mVirus);
    EXPECT_EQ(read->mVirus->mType, Virus::REPLICATING);
    EXPECT_EQ(read->mVirus->mStrength, 35);
    // The company pointer stays null until restoreObjectLinks() finds the id in the registry.
    // Restoring also uses up the saved links, so hasObjectLinks() is false afterwards.
    EXPECT_EQ(read->mCompany, nullptr);
    read->restoreObjectLinks();
    EXPECT_EQ(read->mCompany, company.get());
    EXPECT_FALSE(read->hasObjectLinks());
}

TEST_F(DeptTest, ARecordWithoutVirusKeepsTheVirusPresent) {
    Dept plain;
    plain.init();
    plain.setID(9000);
    const Bytes bytes = bytesOf([&](auto& out) { plain.write(out); });
    auto kept = virus(Virus::SIMPLE, 10, 10);
    auto target = std::make_shared<Dept>();
    target->addVirus(kept);
    ASSERT_TRUE(readFrom(bytes, [&](auto& in) { target->read(in); }));
    // A record without a virus means no change, not removal: the target still holds the very
    // object it had before the read.
    EXPECT_EQ(target->mVirus, kept);
}

TEST_F(DeptTest, ADanglingCompanyLinkIsSkippedAndLogged) {
    auto company = makeCompany({Company::LEGAL});
    Dept& d = *company->getDeptAt(0);
    d.saveObjectLinks();
    const Bytes bytes = bytesOf([&](auto& out) { d.write(out); });
    d.clearObjectLinks();
    // The saved id now leads nowhere, although the company itself lives on in the local pointer.
    registry().removeObject(company->getID());

    auto read = std::make_shared<Dept>();
    ASSERT_TRUE(readFrom(bytes, [&](auto& in) { read->read(in); }));
    // Set by hand to show that a failed lookup leaves the pointer as it is instead of clearing it.
    read->mCompany = company.get();
    iotest::LogCapture log;
    read->restoreObjectLinks();
    EXPECT_EQ(read->mCompany, company.get());
    EXPECT_EQ(log.count("link COMP names id " + std::to_string(company->getID())), 1);
}

TEST_F(DeptTest, BadRecordsFail) {
    Dept good;
    good.init();
    good.mType = Company::HR;
    const Bytes bytes = bytesOf([&](auto& out) { good.write(out); });
    // Field 3, the type, follows the link-block flag.
    for (int32_t type : {-2, 9, 200}) {
        // Byte 0 is the flag and bytes 1 to 4 hold the type, high byte first: 200 becomes 00 00 00
        // C8 and -2 becomes FF FF FF FE. The other bytes stay good, so the type alone makes the
        // read fail.
        Bytes bad = bytes;
        bad[1] = static_cast<uint8_t>(type >> 24);
        bad[2] = static_cast<uint8_t>(type >> 16);
        bad[3] = static_cast<uint8_t>(type >> 8);
        bad[4] = static_cast<uint8_t>(type);
        Dept read;
        iotest::LogCapture quiet;
        EXPECT_FALSE(readFrom(bad, [&](auto& in) { read.read(in); })) << type;
    }
    // Cuts after 1, 8, 15 and more bytes end the record at different fields; the read has to
    // report failure at each of them.
    for (size_t cut = 1; cut < bytes.size(); cut += 7) {
        Dept read;
        iotest::LogCapture quiet;
        EXPECT_FALSE(readFrom(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)),
                              [&](auto& in) { read.read(in); }))
            << cut;
    }
}

}  // namespace
