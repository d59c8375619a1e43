/*
 * Checks how departments of a given type are picked from a corporation's companies for
 * computer-made orders. Picking a single department skips used ones and marks its choice, so
 * repeated calls move on until none is left. Building a list ignores the marks, changes none of
 * them and pads the unused places. The fixture provides two computer cores in different companies,
 * so the tests can also see the order of the walk.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/AIOrderMaker.h"
#include "vrk/ge/world/CorporationFixture.h"

using vrk::ge::CompanyConstants;
using vrk::ge::Dept;
using vrk::ge::AIOrderMaker;

namespace {

constexpr int32_t CC = CompanyConstants::COMPUTER_CORE;

// Seat 0's corporation with two companies, a computer core in slot 1 of the headquarters
// and one in slot 0 of its branch; cores lists them in walk order.
class AIOrderMakerTest : public worldtest::CorporationGameFixture {
protected:
    void SetUp() override {
        CorporationGameFixture::SetUp();
        vrk::ge::Corporation& corp = *seat(0, "AAA");
        vrk::ge::Company* hq = join(corp, {CompanyConstants::PRODUCT, CC, CompanyConstants::ADMIN});
        vrk::ge::Company* branch = join(corp, {CC, CompanyConstants::LEGAL}, hq);
        cores = {hq->getDeptAt(1), branch->getDeptAt(0)};
        // Distinct ids let a test tell which core was picked, and positive ids can't be mistaken
        // for NO_DEPT, which is negative.
        ASSERT_NE(cores[0]->getID(), cores[1]->getID());
        ASSERT_GT(cores[0]->getID(), 0);
    }

    std::vector<Dept*> cores;
};

TEST_F(AIOrderMakerTest, AnUnusedDepartmentIsTakenOnceAndMarked) {
    // With the first core already used, the walk must go on to the branch. That call marks the
    // second core, so the next one finds nothing.
    cores[0]->mUsed = true;
    EXPECT_EQ(AIOrderMaker::selectUnusedDept(0, CC), cores[1]->getID());
    EXPECT_TRUE(cores[1]->mUsed);
    EXPECT_EQ(AIOrderMaker::selectUnusedDept(0, CC), AIOrderMaker::NO_DEPT);
    EXPECT_TRUE(cores[0]->mUsed);
}

TEST_F(AIOrderMakerTest, NoDepartmentOfTheTypeGivesNoneAndMarksNothing) {
    // Neither company was built with a SECURITY department, so the walk passes through both
    // without a match.
    EXPECT_EQ(AIOrderMaker::selectUnusedDept(0, CompanyConstants::SECURITY), AIOrderMaker::NO_DEPT);
    EXPECT_EQ(AIOrderMaker::selectUnusedDept(1, CC), AIOrderMaker::NO_DEPT) << "a corporation without companies";
    for (Dept* d : cores) EXPECT_FALSE(d->mUsed);
    EXPECT_THROW(AIOrderMaker::selectUnusedDept(6, CC), platform::IndexOutOfBoundsException);
}

// The messages of the log lines under the tag, in order.
std::vector<std::string> messages(const std::string& text, const std::string& tag) {
    std::vector<std::string> out;
    // With the tag T, the line "T:Dept list:" gives "Dept list:". The search resumes one character
    // after the last hit, so a tag and colon repeated inside a message would add an entry. If the
    // last line has no newline, substr() takes the rest of the text.
    for (size_t p = text.find(tag + ":"); p != std::string::npos; p = text.find(tag + ":", p + 1)) {
        const size_t from = p + tag.size() + 1;
        out.push_back(text.substr(from, text.find('\n', from) - from));
    }
    return out;
}

TEST_F(AIOrderMakerTest, AListTakesUsedDepartmentsTooMarksNothingAndFillsTheRestWithNone) {
    // A third core makes three matches for four places, so one place is left to be padded.
    // cores[0]->mCompany is the headquarters, the same parent the branch was given.
    vrk::ge::Company* third = join(*state->getCorp(0), {CC}, cores[0]->mCompany);
    cores.push_back(third->getDeptAt(0));
    cores[1]->mUsed = true;

    std::shared_ptr<platform::IntArray> ids;
    {
        // The inner scope ends this capture before the second call below, whose own log lines then
        // go to quiet.
        iotest::LogCapture log;
        ids = AIOrderMaker::selectUnusedDepts(0, CC, 4);
        const std::vector<std::string> expected = {"Dept list:", std::to_string(cores[0]->getID()) + ",",
                                                   std::to_string(cores[1]->getID()) + ",",
                                                   std::to_string(cores[2]->getID()) + ",", "-1,"};
        EXPECT_EQ(messages(log.text(), AIOrderMaker::CNAME), expected) << log.text();
    }
    ASSERT_EQ(ids->length(), 4);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ((*ids)[i], cores[static_cast<size_t>(i)]->getID()) << i;
    EXPECT_EQ((*ids)[3], AIOrderMaker::NO_DEPT);
    iotest::LogCapture quiet;
    // ids still holds the first result, so equal addresses mean that both calls share one array
    // and not that freed memory was reused. A caller must not treat the list as a private copy.
    EXPECT_EQ(AIOrderMaker::selectUnusedDepts(0, CC, 4)->data(), ids->data()) << "the same list every time";
    EXPECT_FALSE(cores[0]->mUsed);
    EXPECT_TRUE(cores[1]->mUsed);
    EXPECT_FALSE(cores[2]->mUsed);
}

TEST_F(AIOrderMakerTest, AShortListStopsAtItsLength) {
    iotest::LogCapture quiet;
    // Two cores match but there is room for one, so the walk's first core fills the list.
    const auto ids = AIOrderMaker::selectUnusedDepts(0, CC, 1);
    ASSERT_EQ(ids->length(), 1);
    EXPECT_EQ((*ids)[0], cores[0]->getID());
}

}  // namespace
