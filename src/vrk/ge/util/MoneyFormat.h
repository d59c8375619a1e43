#pragma once

#include <cstdint>
#include <string>

#include "vrk/ge/SessionMgr.h"

namespace vrk::ge::util {

// Formats whole amounts of money by a decimal pattern and a locale's number symbols, the
// way the game shows cash in headlines, bids and reports.
//
// The pattern is a positive part and an optional negative part separated by ';'. A part is
// a prefix, a number part made of '#', '0', ',' and '.', and a suffix:
//   - the count of '0' before the '.' is the least number of integer digits;
//   - the digits after the last ',' before the '.' give the grouping size (no ',' means
//     no grouping);
//   - each '0' after the '.' adds a zero fraction digit; a '.' without fraction digits
//     still shows the decimal separator;
//   - in prefix and suffix, text in single quotes is literal ('' is one quote) and an
//     unquoted '-' stands for the locale's minus sign; every other character, currency
//     and percent signs included, is shown as it is (amounts are never scaled).
// Of a negative part only its prefix and suffix count; without one, a negative amount
// shows the locale's minus sign before the positive prefix.
//
// A pattern without any digit (an empty or missing string-table entry among them) is
// replaced by DEFAULT_PATTERN, so that an amount always comes out readable.
class MoneyFormat {
public:
    static constexpr const char* CNAME = "MoneyFormat";
    static constexpr const char* DEFAULT_PATTERN = "#,##0";

    MoneyFormat(const std::string& pattern, const SessionMgr::LocaleSymbols& symbols);

    // The game's money format: the default string table's MONEY_FORMAT entry as pattern and
    // the session locale's symbols. Usable at any time, before any screen exists too.
    static MoneyFormat forSession();

    std::string format(int64_t amount) const;

    // False when the pattern given was replaced by DEFAULT_PATTERN.
    bool isPatternValid() const { return mPatternValid; }

private:
    struct Affixes {
        std::string prefix;
        std::string suffix;
    };
    // Parses one pattern; false (and nothing useful stored) when it has no digit.
    bool parse(const std::string& pattern);

    SessionMgr::LocaleSymbols mSymbols;
    Affixes mPositive;
    Affixes mNegative;
    bool mExplicitNegative = false;
    int32_t mMinIntegerDigits = 1;
    int32_t mGroupingSize = 0;
    int32_t mFractionDigits = 0;
    bool mShowDecimalSeparator = false;
    bool mPatternValid = true;
};

}  // namespace vrk::ge::util
