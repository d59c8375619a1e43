#include <gtest/gtest.h>

#include <climits>

#include "platform/Exceptions.h"
#include "vrk/ge/util/Expression.h"

using vrk::ge::util::Expression;

TEST(ExpressionTest, Evaluates) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"2+3*4", 14},
        {"10-4-3", 3},
        {"(2+3)*4", 20},
        {"2*(3+4)*5", 70},
        {"12/2*3", 18},
        {"12/2/3", 2},
        {"7/2", 3},
        {"-7/2", -3},
        {"7%3", 1},
        {"-7%3", -1},
        {"7%-3", 1},
        {"1|2+4", 7},
        {"8|1", 9},
        {" 2 * 3 ", 6},
        {"0x10+1", 17},
        {"0X10", 16},
        {"#1f", 31},
        {"010", 8},
        {"08 1", 1},       // no number: ignored
        {"x 5", 5},        // nor an operator: ignored
        {"-(2+3)", 1},     // the unary minus goes to the next number written
        {"--5", -5},       // several act as one
        {"2*-3", -6},
        {"(1+2)-3", 0},    // a parenthesis keeps the binary minus
        {"2147483647+1", INT_MIN},
        {"65536*65536", 0},
        {"0-2147483647-1", INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(Expression::InfixToPostfix(c.text), c.value) << c.text;
}

TEST(ExpressionTest, FailuresAreCleanErrors) {
    EXPECT_THROW(Expression::InfixToPostfix("4/0"), platform::ArithmeticException);
    EXPECT_THROW(Expression::InfixToPostfix("4%(2-2)"), platform::ArithmeticException);
    EXPECT_THROW(Expression::InfixToPostfix("(0-2147483647-1)/-1"), platform::ArithmeticException);
    EXPECT_THROW(Expression::InfixToPostfix("(0-2147483647-1)%-1"), platform::ArithmeticException);
    EXPECT_THROW(Expression::InfixToPostfix("3+"), platform::NoSuchElementException);
    EXPECT_THROW(Expression::InfixToPostfix("(2+3"), platform::NoSuchElementException);
    EXPECT_THROW(Expression::InfixToPostfix("x+5"), platform::NoSuchElementException);
    EXPECT_THROW(Expression::InfixToPostfix(""), platform::NoSuchElementException);
    // Out of 32-bit range is no number, so nothing is left to evaluate.
    EXPECT_THROW(Expression::InfixToPostfix("2147483648"), platform::NoSuchElementException);
}

TEST(ExpressionTest, Postfix) {
    EXPECT_EQ(Expression::EvalPostfix("-2 3 +"), 1);
    EXPECT_EQ(Expression::EvalPostfix("1 2\t3\n* +"), 7);
    EXPECT_EQ(Expression::EvalPostfix("1 2"), 2);  // the top; values below are ignored
    EXPECT_EQ(Expression::EvalPostfix("1 2 ?"), 0);
    EXPECT_EQ(Expression::EvalPostfix("-0x10"), -16);
    EXPECT_EQ(Expression::EvalPostfix("-2147483648"), INT_MIN);
}
