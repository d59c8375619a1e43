/*
 * Evaluates an integer expression in two passes: the infix text is cut into tokens and reordered
 * into blank-separated postfix text, which a stack machine then reduces to one value. Both passes
 * recognise numbers through decode, so whatever the first writes the second must read back as the
 * same value. Operators and open parentheses wait on a stack of strings until precedence lets them
 * out. No state outlives a call, and the postfix evaluator can also be called directly.
 */
#include "vrk/ge/util/Expression.h"

#include <cstdint>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"

namespace vrk::ge::util {

namespace {

constexpr std::string_view kInfixDelimiters = "+-*/%|() ";
constexpr std::string_view kPostfixBlanks = " \t\n\r\f";

// Splits at the delimiters; each delimiter is a token of its own (no quote handling).
std::vector<std::string> splitKeepingDelimiters(const std::string& text) {
    std::vector<std::string> tokens;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of(kInfixDelimiters, pos);
        // A delimiter at pos itself becomes a one-character token, which also keeps the loop
        // moving: "12+3" gives "12", "+", "3".
        if (end == pos) end = pos + 1;
        if (end == std::string::npos) end = text.size();
        tokens.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return tokens;
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Above both letter digits and every radix used, so decode gives no value for such a
    // character.
    return 99;
}

bool isMultiplicative(char c) { return c == '*' || c == '/' || c == '%'; }
bool isOperator(char c) { return isMultiplicative(c) || c == '+' || c == '-' || c == '|'; }

class IntStack {
public:
    void push(int32_t v) { mValues.push_back(v); }
    int32_t pop() {
        if (mValues.empty()) throw platform::NoSuchElementException("expression: operand missing");
        int32_t v = mValues.back();
        mValues.pop_back();
        return v;
    }

private:
    std::vector<int32_t> mValues;
};

// The integer literal forms, with an optional sign; none when the text is not one or does
// not fit 32 bits.
std::optional<int32_t> decode(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int radix = 10;
    if (text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X") {
        radix = 16;
        i += 2;
    } else if (text.substr(i, 1) == "#") {
        radix = 16;
        // A lone "0" stays decimal, while "010" is octal and gives 8.
        i += 1;
    } else if (text.substr(i, 1) == "0" && text.size() > i + 1) {
        radix = 8;
        i += 1;
    }
    // A bare sign is no number, which is what lets EvalPostfix read "-" as the operator and "-3"
    // as a value.
    if (i >= text.size()) return std::nullopt;
    // The negative side reaches one further: "-2147483648" fits and "2147483648" does not. Testing
    // against it after each digit keeps value far inside 64 bits.
    const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        int d = digitValue(text[i]);
        if (d >= radix) return std::nullopt;
        value = value * radix + d;
        if (value > limit) return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace

int32_t Expression::InfixToPostfix(const std::string& text) {
    std::string output;
    std::vector<std::string> stack;
    bool lastWasNumber = false;
    bool pendingMinus = false;

    auto moveTop = [&] {
        output += stack.back();
        output += ' ';
        stack.pop_back();
    };

    for (const std::string& token : splitKeepingDelimiters(text)) {
        if (auto n = decode(token)) {
            lastWasNumber = true;
            // The sign is written with no blank after it, so "2*-3" becomes "2 -3 *" and
            // EvalPostfix reads -3 as one token.
            if (pendingMinus) {
                output += '-';
                pendingMinus = false;
            }
            output += std::to_string(*n);
            output += ' ';
            continue;
        }
        const char c = token[0];
        if (c == '(') {
            stack.push_back(token);
        } else if (c == ')') {
            while (!stack.empty() && stack.back()[0] != '(') moveTop();
            // The open parenthesis is dropped, not written out. lastWasNumber keeps its value, so
            // the minus in "(1)-2" is still binary.
            if (!stack.empty()) stack.pop_back();
        } else if (isMultiplicative(c)) {
            // One move is enough: a multiplicative operator is pushed only after one on top has
            // left, so two never lie next to each other.
            if (!stack.empty() && isMultiplicative(stack.back()[0])) moveTop();
            stack.push_back(token);
            lastWasNumber = false;
        } else if (c == '-' && !lastWasNumber) {
            pendingMinus = true;
        } else if (c == '+' || c == '-' || c == '|') {
            while (!stack.empty() && isOperator(stack.back()[0])) moveTop();
            // Waiting operators of both levels have left by now, which turns "1-2+3" into "1 2 - 3
            // +", giving 2.
            stack.push_back(token);
            lastWasNumber = false;
        }
    }
    while (!stack.empty()) moveTop();
    return EvalPostfix(output);
}

int32_t Expression::EvalPostfix(const std::string& text) {
    IntStack stack;
    size_t pos = 0;
    while ((pos = text.find_first_not_of(kPostfixBlanks, pos)) != std::string::npos) {
        size_t end = text.find_first_of(kPostfixBlanks, pos);
        if (end == std::string::npos) end = text.size();
        std::string_view token(text.data() + pos, end - pos);
        pos = end;
        if (auto n = decode(token)) {
            stack.push(*n);
            continue;
        }
        // The right operand was pushed last, so it comes off first: "7 2 -" is 5.
        int32_t r = stack.pop();
        int32_t l = stack.pop();
        int32_t result = 0;
        // The one quotient that does not fit is refused like a division by zero.
        if ((token == "/" || token == "%") && l == INT32_MIN && r == -1)
            throw platform::ArithmeticException("integer overflow in " + std::string(token));
        if (token == "*") result = platform::num::wrapMul(l, r);
        else if (token == "+") result = platform::num::wrapAdd(l, r);
        else if (token == "-") result = platform::num::wrapSub(l, r);
        else if (token == "|") result = l | r;
        else if (token == "/") result = platform::num::div(l, r);
        else if (token == "%") result = platform::num::rem(l, r);
        stack.push(result);
    }
    // Blank text pushes nothing, so this pop throws.
    return stack.pop();
}

}  // namespace vrk::ge::util
