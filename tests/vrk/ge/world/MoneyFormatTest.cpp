/*
 * Checks how whole amounts of money are turned into text by a pattern and a locale's symbols. The
 * first two tests pass both in directly, one with usable patterns and one with patterns that must
 * be replaced by plain grouping. The last test goes through forSession(), which takes the pattern
 * from the string table and the symbols from the locale the session has determined, so table and
 * session have to be set up first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include <unistd.h>

#include "support/SerialFixture.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/MoneyFormat.h"
#include "vrk/ge/util/StrMgr.h"

using vrk::ge::SessionMgr;
using vrk::ge::util::MoneyFormat;

namespace {

const SessionMgr::LocaleSymbols& symbols(SessionMgr::Locale locale) { return SessionMgr::getLocaleSymbols(locale); }

TEST(MoneyFormatTest, PatternsPerLocale) {
    // The French group separator is a no-break space, which takes two bytes in UTF-8.
    const std::string nbsp = "\xC2\xA0";
    // A part after the semicolon formats negative amounts; without it a minus goes in front of the
    // prefix, as in -$999. The digits after the last comma set the group size, so #,#### gives
    // 1,2345,6789. Quotes mark literal text, and a doubled quote stands for one apostrophe. The
    // smallest int64_t is included because its magnitude does not fit the type, so simply negating
    // it would overflow.
    struct Case {
        const char* pattern;
        SessionMgr::Locale locale;
        int64_t amount;
        std::string text;
    } cases[] = {
        {"$#,##0;($#,##0)", SessionMgr::Locale::ENGLISH_US, 1234567, "$1,234,567"},
        {"$#,##0;($#,##0)", SessionMgr::Locale::ENGLISH_US, -1234, "($1,234)"},
        {"$#,##0;($#,##0)", SessionMgr::Locale::ENGLISH_US, 0, "$0"},
        {"$#,##0", SessionMgr::Locale::ENGLISH_US, -999, "-$999"},
        {"$#,##0", SessionMgr::Locale::ENGLISH_US, 1000, "$1,000"},
        {"#,##0 F", SessionMgr::Locale::FRENCH, 1234567, "1" + nbsp + "234" + nbsp + "567 F"},
        {"#,##0 F", SessionMgr::Locale::FRENCH, -5, "-5 F"},
        {"#,##0.00 DM", SessionMgr::Locale::GERMAN, 1234, "1.234,00 DM"},
        {"#,##0.00 DM;-#,##0.00 DM", SessionMgr::Locale::GERMAN, -1234, "-1.234,00 DM"},
        {"#,##0.", SessionMgr::Locale::ENGLISH_US, 12, "12."},
        {"#,####", SessionMgr::Locale::ENGLISH_US, 123456789, "1,2345,6789"},
        {"000", SessionMgr::Locale::ENGLISH_US, 5, "005"},
        {"#", SessionMgr::Locale::ENGLISH_US, 0, "0"},
        {"'#'#,##0' ''s'", SessionMgr::Locale::ENGLISH_US, 12, "#12 's"},
        {"#,##0", SessionMgr::Locale::ENGLISH_US, std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
        {"#,##0", SessionMgr::Locale::ENGLISH_US, std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"},
    };
    for (const auto& c : cases) {
        MoneyFormat format(c.pattern, symbols(c.locale));
        EXPECT_TRUE(format.isPatternValid()) << c.pattern;
        EXPECT_EQ(format.format(c.amount), c.text) << c.pattern << " " << c.amount;
    }
}

TEST(MoneyFormatTest, APatternWithoutDigitsFallsBackToThePlainGrouping) {
    iotest::LogCapture quiet;
    for (const char* bad : {"", "NULL string >>> StrTbl: String index: 324", "$;", "#.#.#"}) {
        MoneyFormat format(bad, symbols(SessionMgr::Locale::GERMAN));
        EXPECT_FALSE(format.isPatternValid()) << bad;
        // Only the pattern is replaced: the German group separator is still used, and no currency
        // text is added.
        EXPECT_EQ(format.format(-1234567), "-1.234.567") << bad;
    }
}

// The session's format works before any screen exists: it takes the string table's entry
// and the locale that the session determined from the program folder.
TEST(MoneyFormatTest, TheSessionFormatUsesTheTableAndTheSessionLocale) {
    auto table = std::make_shared<vrk::ge::util::StrTbl>("string");
    // Entries are found by position, so the table is filled with "x" up to the index MONEY_FORMAT,
    // where the real pattern goes.
    for (int32_t i = 0; i <= vrk::ge::id::StringID::MONEY_FORMAT; ++i)
        table->add(i == vrk::ge::id::StringID::MONEY_FORMAT ? "#,##0 $" : "x");
    vrk::ge::util::StrMgr::addTable("string", table);

    namespace fs = std::filesystem;
    // The process id keeps test runs that share the temporary folder apart.
    const fs::path dir = fs::temp_directory_path() / ("moneyformat_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // locale is determined.
    std::ofstream(dir / "readme_d.txt") << "de";
    iotest::LogCapture quiet;
    SessionMgr session;
    session.init();
    session.putParameter("path", dir.string());
    session.determineLocale();
    EXPECT_EQ(MoneyFormat::forSession().format(-76543), "-76.543 $");
    fs::remove(dir / "readme_d.txt");
    // The locale is worked out only on this call. With the marker file gone it changes, and the
    // next forSession() uses commas with the same table pattern.
    session.determineLocale();
    EXPECT_EQ(MoneyFormat::forSession().format(-76543), "-76,543 $");
    fs::remove_all(dir);
}

}  // namespace
