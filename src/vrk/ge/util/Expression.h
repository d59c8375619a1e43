#pragma once

#include <cstdint>
#include <string>

namespace vrk::ge::util {

// A small integer expression evaluator: "+", "-", "*", "/", "%", "|" and parentheses over
// 32-bit ints, converted to postfix form and evaluated. "*", "/" and "%" bind tighter than
// "+", "-" and "|", which share one level; both levels group from the left. Numbers are
// decimal, hexadecimal after "0x", "0X" or "#", or octal after a leading zero. A minus that
// follows no number is a unary minus and negates the next number written, whatever stands
// between (so -(2+3) is -2+3). Arithmetic wraps; a division or remainder by zero, an
// operator without two operands and an empty expression throw.
class Expression {
public:
    // Converts the infix text to postfix text and returns EvalPostfix of it. Tokens that are
    // neither numbers nor operators are ignored.
    static int32_t InfixToPostfix(const std::string& text);
    // Evaluates postfix text whose tokens are separated by white space; a number may carry a
    // leading minus sign. ArithmeticException for a division by zero, NoSuchElementException
    // for a missing operand or value.
    static int32_t EvalPostfix(const std::string& text);
};

}  // namespace vrk::ge::util
