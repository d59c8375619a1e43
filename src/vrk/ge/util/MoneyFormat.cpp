/*
 * Turns a whole amount into text by a pattern of prefix, digits and suffix, with an optional
 * second part after ';' for negative amounts. Parsing happens in the constructor and reduces the
 * pattern to affixes, a digit minimum, a group size and a fraction length; format then only reads
 * these. The pattern's own characters are fixed, while the separators and the minus sign written
 * out come from the locale symbols. A pattern that cannot be parsed is replaced by the default
 * one.
 */
#include "vrk/ge/util/MoneyFormat.h"

#include <optional>
#include <vector>

#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::util {

namespace {

bool isNumberChar(char c) { return c == '#' || c == '0' || c == ',' || c == '.'; }

// The pattern split at each ';' outside quotes.
std::vector<std::string> splitParts(const std::string& pattern) {
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (char c : pattern) {
        // The quotes stay in the part for readAffix to interpret; a doubled quote toggles twice
        // and so changes nothing.
        if (c == '\'') quoted = !quoted;
        if (c == ';' && !quoted) {
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    return parts;
}

// Reads prefix or suffix text from part[i] on: quoted text literally ('' is one quote), an
// unquoted '-' as the minus sign. Stops before an unquoted number character when
// stopAtNumber, else at the end.
std::string readAffix(const std::string& part, size_t& i, bool stopAtNumber, const std::string& minus) {
    std::string out;
    bool quoted = false;
    while (i < part.size()) {
        char c = part[i];
        if (c == '\'') {
            if (i + 1 < part.size() && part[i + 1] == '\'') {
                out += '\'';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        if (!quoted && stopAtNumber && isNumberChar(c)) break;
        if (!quoted && c == '-')
            out += minus;
        else
            out += c;
        ++i;
    }
    return out;
}

}  // namespace

// mSymbols is set before the body runs, because parse copies the minus sign from it into the
// affixes.
MoneyFormat::MoneyFormat(const std::string& pattern, const SessionMgr::LocaleSymbols& symbols) : mSymbols(symbols) {
    if (!parse(pattern)) {
        VRK_DEBUG(CNAME, 1, "pattern without digits, using " + std::string(DEFAULT_PATTERN) + ": \"" + pattern + "\"");
        mPatternValid = false;
        parse(DEFAULT_PATTERN);
    }
}

MoneyFormat MoneyFormat::forSession() {
    std::optional<std::string> pattern = StrMgr::get(id::StringID::MONEY_FORMAT);
    return MoneyFormat(pattern.value_or(""), SessionMgr::getLocaleSymbols(SessionMgr::getLocale()));
}

bool MoneyFormat::parse(const std::string& pattern) {
    std::vector<std::string> parts = splitParts(pattern);
    const std::string& positive = parts[0];
    size_t i = 0;
    // Held locally until the number section proves valid, so a refused pattern changes no member.
    Affixes pos;
    pos.prefix = readAffix(positive, i, true, mSymbols.minusSign);

    bool seenDot = false;
    bool anyDigit = false;
    int32_t minInt = 0;
    int32_t sinceComma = -1;  // integer digits after the last ',', -1 without a ','
    int32_t fractionChars = 0;
    int32_t fractionZeros = 0;
    for (; i < positive.size() && isNumberChar(positive[i]); ++i) {
        char c = positive[i];
        if (c == '.') {
            if (seenDot) return false;
            seenDot = true;
        } else if (c == ',') {
            if (seenDot) return false;
            // Each ',' restarts the count, so the last group decides: "#,##0" gives a group size
            // of 3.
            sinceComma = 0;
        } else {
            anyDigit = true;
            if (seenDot) {
                ++fractionChars;
                if (c == '0') ++fractionZeros;
            } else {
                if (c == '0') ++minInt;
                if (sinceComma >= 0) ++sinceComma;
            }
        }
    }
    if (!anyDigit) return false;
    // Number characters met from here on are plain text, since stopAtNumber is false.
    pos.suffix = readAffix(positive, i, false, mSymbols.minusSign);

    mPositive = pos;
    mMinIntegerDigits = minInt;
    mGroupingSize = sinceComma > 0 ? sinceComma : 0;
    // The amount has no fraction, so '#' places after the dot show nothing: "0.00" gives two zeros
    // and "0.##" none. A dot with no places after it, as in "0.", still shows the separator.
    mFractionDigits = fractionZeros;
    mShowDecimalSeparator = seenDot && fractionChars == 0;
    mExplicitNegative = parts.size() > 1;
    if (mExplicitNegative) {
        // Only the affixes of the negative part count; its number characters are skipped and the
        // positive part's layout serves both signs.
        const std::string& negative = parts[1];
        size_t j = 0;
        mNegative.prefix = readAffix(negative, j, true, mSymbols.minusSign);
        while (j < negative.size() && isNumberChar(negative[j])) ++j;
        mNegative.suffix = readAffix(negative, j, false, mSymbols.minusSign);
    } else {
        // With "-" as the minus sign, the pattern "$0" writes -5 as "-$5".
        mNegative = {mSymbols.minusSign + mPositive.prefix, mPositive.suffix};
    }
    return true;
}

std::string MoneyFormat::format(int64_t amount) const {
    const bool negative = amount < 0;
    // Negating as unsigned also covers the lowest int64_t, whose magnitude does not fit the signed
    // type.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
    std::string digits = std::to_string(magnitude);
    // Zero shows a digit unless fraction zeros already do: "#" writes "0", while "#.00" writes
    // just the separator and "00".
    if (magnitude == 0 && mMinIntegerDigits == 0 && mFractionDigits == 0) digits = "0";
    else if (magnitude == 0 && mMinIntegerDigits == 0) digits.clear();
    if (static_cast<int32_t>(digits.size()) < mMinIntegerDigits)
        digits.insert(0, static_cast<size_t>(mMinIntegerDigits) - digits.size(), '0');

    std::string number;
    for (size_t k = 0; k < digits.size(); ++k) {
        size_t left = digits.size() - k;  // digits from this one to the end
        // A separator goes where a multiple of the group size remains: 1234567 in threes has 6
        // digits left at '2' and 3 left at '5', giving "1,234,567" with a comma. Testing k keeps
        // one from leading "123".
        if (k > 0 && mGroupingSize > 0 && left % static_cast<size_t>(mGroupingSize) == 0)
            number += mSymbols.groupingSeparator;
        number += digits[k];
    }
    if (mFractionDigits > 0 || mShowDecimalSeparator) number += mSymbols.decimalSeparator;
    number.append(static_cast<size_t>(mFractionDigits), '0');

    const Affixes& affixes = negative ? mNegative : mPositive;
    return affixes.prefix + number + affixes.suffix;
}

}  // namespace vrk::ge::util
