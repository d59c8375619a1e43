/*
 * Checks the store of placement templates, which tell for a key of companies, departments and
 * position how the departments are spread over the companies and where each company stands.
 * AISetup keeps the templates in one static list and exchanges them with a binary file, while
 * AISetupSource parses the text form from which that file is made. The fixture points the
 * session's path at a temporary folder and empties the list around each test. Loading logs bad
 * input instead of throwing and keeps the templates it could read, so the tests look at the log as
 * well as the list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AIFixture.h"
#include "support/Bytes.h"
#include "platform/Streams.h"
#include "support/Golden.h"
#include "support/TempFolder.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AISetup.h"
#include "vrk/ge/ai/AISetupSource.h"
#include "vrk/ge/util/VRKPoint.h"

using vrk::ge::ai::AISetup;
using vrk::ge::ai::AISetupSource;
using Setups = std::vector<std::shared_ptr<AISetup>>;

namespace {

// The templates file of the program folder, in a folder of the test's own.
class PlacementTemplatesTest : public statetest::StateFixture {
protected:
    // The list is static and outlives a test, so it is emptied here and again in TearDown; a
    // leftover list would otherwise show up in the next test. The path has to be set before a load
    // or write, which look for the file there.
    void SetUp() override {
        StateFixture::SetUp();
        session().putParameter("path", mFolder.file(""));
        AISetup::purgeSetupInfo();
    }
    void TearDown() override {
        AISetup::purgeSetupInfo();
        StateFixture::TearDown();
    }

    std::string file() const { return mFolder.file(AISetup::SETUP_FILENAME); }
    std::vector<uint8_t> fileBytes() const { return platform::readFile(file(), AISetup::MAX_FILE_BYTES); }
    void writeFile(const std::vector<uint8_t>& bytes) const {
        platform::writeFileReplacing(file(), bytes.data(), bytes.size());
    }
    // Loads the file; what the reading logged.
    static std::string load() {
        iotest::LogCapture log;
        AISetup::loadSetupInfo();
        return log.text();
    }
    // On the emptied list addOption adds the built-in template and also writes the file, so a test
    // can read its bytes right after. The returned pointer keeps the template usable after a later
    // purge.
    static std::shared_ptr<AISetup> builtIn() {
        AISetup::purgeSetupInfo();
        EXPECT_TRUE(AISetup::addOption());
        return AISetup::getSetupList().at(0);
    }
    // Fit for lookups by key alone: the counts are not set to match the key, and a load would skip
    // such a template.
    static std::shared_ptr<AISetup> keyed(const std::string& key) {
        auto s = std::make_shared<AISetup>(1);
        s->mTypeKey = key;
        return s;
    }

    test::TempFolder mFolder{"placement_templates"};
};

TEST_F(PlacementTemplatesTest, TheBuiltInTemplateHasItsExactBytesAndComesBackUnchanged) {
    const std::shared_ptr<AISetup> setup = builtIn();
    const std::vector<uint8_t> written = fileBytes();
    EXPECT_EQ(test::hexOf(written), test::hexOf(test::bytesOf(
              "00000001"                            // one template
              "04ba" "0006" "337831307835"          // its code and the key "3x10x5"
              "00000003" "0000000a"                 // companies, departments
              "000d" "0003" "0006"                  // codes: 3 rows of 6, column by column
              "030206" "0100ff" "0100ff" "0200ff" "ff00ff" "ffffff"
              "000c" "0003" "ff0000"                // parents
              "005e" "0003"                         // offsets
              "0000000000000000" "0000000100000001" "ffffffffffffffff")));
    // After the counts, each company has a line of six slots and a line with its parent and
    // offset. In the slots -1 means empty, and as a parent it marks the headquarters. The filled
    // slots, 4 + 5 + 1, make up the 10 departments.
    EXPECT_EQ(setup->toString(),
              "3x10x5\n3,10\n3,1,1,2,-1,-1,\n-1,   (0,0)\n2,0,0,0,0,-1,\n0,   (1,1)\n6,-1,-1,-1,-1,-1,\n0,   (-1,-1)\n");

    // Read and written again: the same bytes.
    EXPECT_EQ(load(), "");
    // The built-in template was still in the list when the file was loaded, so a size of 1 shows
    // that loading replaces the list and does not add to it.
    ASSERT_EQ(AISetup::getSetupList().size(), 1u);
    ASSERT_TRUE(AISetup::writeSetupInfo());
    EXPECT_EQ(fileBytes(), written);
}

TEST_F(PlacementTemplatesTest, KeysMatchExactlyInFileOrder) {
    const Setups list = {keyed("3x10x5"), keyed("3x10x50"), keyed("3x10x5"), keyed("3x10x2")};
    AISetup::setSetupList(list);
    // Two templates may share a key, and both come back in list order as the very objects that
    // were set. The template 3x10x50 stays out although its key begins with the one asked for.
    EXPECT_EQ(AISetup::getSetupByType("3x10x5"), (Setups{list[0], list[2]}));
    for (const char* other : {"03x10x5", "3x010x5", "3x10x05", "3x10x", ""}) EXPECT_TRUE(AISetup::getSetupByType(other).empty()) << other;

    // A file of no template gives an empty list.
    writeFile({0, 0, 0, 0});
    EXPECT_EQ(load(), "");
    EXPECT_TRUE(AISetup::getSetupList().empty());
    EXPECT_TRUE(AISetup::getSetupByType("3x10x5").empty());
}

TEST_F(PlacementTemplatesTest, TemplatesThatDoNotHoldTogetherAreSkipped) {
    // Each case breaks a rule of a valid template: a key in plain form that agrees with the
    // counts, at least one company, one row, parent and offset for each company, six slots to a
    // row, codes from -1 to 11, and a parent that is -1 or an earlier company. Parent 1 for
    // company 1 is refused because the company would hang on itself.
    const struct {
        const char* fault;
        std::function<void(AISetup&)> spoil;
        const char* logged;
    } cases[] = {
        {"no key", [](AISetup& s) { s.mTypeKey.reset(); }, "no key"},
        {"a leading zero", [](AISetup& s) { s.mTypeKey = "03x10x5"; }, "is not companies x departments x position"},
        {"counts of another key", [](AISetup& s) { s.mNumDepts = 9; }, "does not match"},
        {"no company", [](AISetup& s) { s = AISetup(0); s.mTypeKey = "0x10x5"; s.mNumDepts = 10; }, "no company"},
        {"a row missing", [](AISetup& s) { s.mDeptDistribution.pop_back(); }, "2 rows, 3 parents and 3 offsets"},
        {"five slots", [](AISetup& s) { for (auto& row : s.mDeptDistribution) row.pop_back(); }, "has 5 slots"},
        {"code 12", [](AISetup& s) { s.mDeptDistribution[1][2] = 12; }, "has code 12"},
        {"code -2", [](AISetup& s) { s.mDeptDistribution[0][0] = -2; }, "has code -2"},
        {"a later parent", [](AISetup& s) { s.mParentIndexes[1] = 1; }, "relative to company 1"},
        {"parent -2", [](AISetup& s) { s.mParentIndexes[2] = -2; }, "relative to company -2"},
    };
    const std::shared_ptr<AISetup> good = builtIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        auto bad = std::make_shared<AISetup>(*good);
        c.spoil(*bad);
        // The spoiled template goes first: the good one behind it is found only if the reader gets
        // past the bad one to the right byte.
        writeFile(AISetup::setupBytes({bad, good}));
        const std::string logged = load();
        EXPECT_NE(logged.find("template 0 is skipped"), std::string::npos) << logged;
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        ASSERT_EQ(AISetup::getSetupList().size(), 1u);
        EXPECT_EQ(AISetup::setupBytes(AISetup::getSetupList()), AISetup::setupBytes({good}));
    }
}

TEST_F(PlacementTemplatesTest, AFileThatEndsEarlyKeepsTheTemplatesBeforeIt) {
    const std::shared_ptr<AISetup> good = builtIn();
    const std::vector<uint8_t> two = AISetup::setupBytes({good, good});
    // The second template cut short, then a count beyond the bytes, then no file.
    writeFile(std::vector<uint8_t>(two.begin(), two.end() - 5));
    std::string logged = load();
    EXPECT_NE(logged.find("IOException in loadSetupInfo()"), std::string::npos) << logged;
    EXPECT_EQ(AISetup::getSetupList().size(), 1u);

    writeFile({0x7f, 0xff, 0xff, 0xff, 0x04, 0xba});
    logged = load();
    EXPECT_NE(logged.find("IOException in loadSetupInfo()"), std::string::npos) << logged;
    // The template kept by the load before is gone too, so a failed load does not leave the old
    // list standing.
    EXPECT_TRUE(AISetup::getSetupList().empty());

    std::filesystem::remove(file());
    logged = load();
    EXPECT_NE(logged.find("FileNotFound in loadSetupInfo()"), std::string::npos) << logged;
    EXPECT_TRUE(AISetup::getSetupList().empty());
}

// The driver's start only asks for the file: what it holds at the first use is read, unless
// a list was set before that.
TEST_F(PlacementTemplatesTest, TheFileIsReadAtItsFirstUseAfterTheRequest) {
    const std::shared_ptr<AISetup> good = builtIn();
    AISetup::purgeSetupInfo();
    AISetup::requestLoad();
    // The file left by builtIn has one template and this one has two, so the 2 below shows that
    // the request itself read nothing.
    writeFile(AISetup::setupBytes({good, good}));
    EXPECT_EQ(AISetup::getSetupByType("3x10x5").size(), 2u);
    EXPECT_EQ(AISetup::getSetupList().size(), 2u);

    AISetup::requestLoad();
    // Setting a list cancels the open request; otherwise the two templates of the file would take
    // its place at the next use.
    AISetup::setSetupList({good});
    EXPECT_EQ(AISetup::getSetupList(), Setups{good});
}

TEST_F(PlacementTemplatesTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    builtIn();
    const std::vector<uint8_t> old = fileBytes();
    // A template that cannot be written: nothing of the list reaches the file.
    auto broken = std::make_shared<AISetup>(2);
    // The sound template stands before this one in the list, so writing piece by piece into the
    // file would have damaged it before the fault showed. The old bytes survive only if the file
    // is left alone until the whole list is ready.
    broken->mOffsets[1].reset();
    AISetup::setSetupList({AISetup::getSetupList().at(0), broken});
    {
        iotest::LogCapture log;
        EXPECT_FALSE(AISetup::writeSetupInfo());
        EXPECT_NE(log.text().find("writeSetupInfo()"), std::string::npos) << log.text();
    }
    EXPECT_EQ(fileBytes(), old);

    // A program folder that cannot be written to.
    AISetup::setSetupList({AISetup::getSetupList().at(0)});
    // The list now holds just the template that can be written, so the failure comes from the
    // folder, which does not exist.
    session().putParameter("path", mFolder.file("missing/folder"));
    iotest::LogCapture log;
    EXPECT_FALSE(AISetup::writeSetupInfo());
    EXPECT_NE(log.text().find("IOException in writeSetupInfo()"), std::string::npos) << log.text();
}

TEST_F(PlacementTemplatesTest, TheShippedSourceHasATemplateForEveryKeyTheSetUpCanBuild) {
    std::ifstream text(test::testsPath("../assets/placement/templates.txt"));
    ASSERT_TRUE(text);
    const Setups list = AISetupSource::parse(text, "templates.txt");
    EXPECT_EQ(AISetupSource::missingKeys(list), std::vector<std::string>{});
    EXPECT_EQ(AISetupSource::buildableKeys().size(), 481u);

    // As the build writes and the game reads them.
    AISetup::setSetupList(list);
    ASSERT_TRUE(AISetup::writeSetupInfo());
    EXPECT_EQ(load(), "");
    EXPECT_EQ(AISetup::getSetupList().size(), list.size());
    // A seat's key whose departments leave room beside the headquarters' administration has
    // a template with a human-resources department in the headquarters: a computer
    // corporation recruits only with one.
    for (const auto& [key, count] : {std::pair{"1x1x1", 1u}, {"3x10x2", 2u}, {"5x30x6", 1u}, {"10x40x6", 1u}})
        EXPECT_EQ(AISetup::getSetupByType(key).size(), count) << key;
    const auto hrAtHeadquarters = [](const AISetup& s) {
        const auto& hq = s.mDeptDistribution[0];
        return std::find(hq.begin(), hq.end(), vrk::ge::CompanyConstants::HR) != hq.end();
    };
    for (const std::string& key : AISetupSource::buildableKeys()) {
        int32_t companies = 0, depts = 0;
        if (key == vrk::ge::ai::AIBrain::EVIL_TEMPLATE_KEY) continue;
        // A key needs more departments than companies to be checked: 1x1x1 is passed over with 1
        // against 1, while 3x10x2 is checked with 10 against 3. The position at the end of the key
        // plays no part.
        if (std::sscanf(key.c_str(), "%dx%d", &companies, &depts) != 2 || depts <= companies) continue;
        const Setups candidates = AISetup::getSetupByType(key);
        // One candidate with the department is enough, but a key without candidates fails as well,
        // since any_of is false for an empty list.
        EXPECT_TRUE(std::any_of(candidates.begin(), candidates.end(), [&](const auto& s) { return hrAtHeadquarters(*s); }))
            << key;
    }
}

TEST_F(PlacementTemplatesTest, MalformedSourcesNameTheirLine) {
    // A message starts with the name given to parse and the number of the line, as in t:2. The
    // layout in which company 1 hangs on itself is matched by the reason alone, without its line.
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"positions 1\ndepts 1x1 = 3\n", "t:2: no layout of 1 companies"},
        {"layout 1 = -1 0 0\ndepts 1x1 = 3\n", "t:2: no positions"},
        {"positions 1\nlayout 2 = -1 0 0\n", "t:2: the layout of 2 companies has 1"},
        {"positions 1\nlayout 1 = -1 0 0\ndepts 1x1 = 12\n", "t:3: \"12\" is not a number of -1..11"},
        {"positions 1\nlayout 1 = -1 0 0\ndepts 1x1 = 3 | 1\n", "t:3: 1x1 gives codes for 2 companies"},
        {"positions 1\nlayout 2 = -1 0 0 | 1 1 1\ndepts 2x2 = 3 | 0\n", "relative to company 1"},
        {"place 1\n", "t:1: unknown keyword \"place\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        std::istringstream text(c.source);
        try {
            AISetupSource::parse(text, "t");
            ADD_FAILURE() << "no error";
        } catch (const platform::IOException& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

}  // namespace
