/*
 * Checks a tokenizer that splits text at delimiters but keeps a double-quoted stretch together,
 * with backslash escapes inside the quotes. The tests cover unterminated quotes, quoting and
 * reading back, delimiters returned as tokens, delimiters changed midway, and a count that ignores
 * quotes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Exceptions.h"
#include "vrk/ge/util/VRKStringTokenizer.h"

using vrk::ge::util::VRKStringTokenizer;

namespace {

// The tokenizer is taken by value, so draining it here leaves the caller's object where it was.
std::vector<std::string> all(VRKStringTokenizer t) {
    std::vector<std::string> out;
    while (t.hasMoreTokens()) out.push_back(t.nextToken());
    return out;
}

using Tokens = std::vector<std::string>;

}  // namespace

TEST(VRKStringTokenizerTest, QuotedAndPlainTokens) {
    // A backslash escapes inside quotes but is an ordinary character in a plain token, as is a
    // quote that doesn't start the token. An escaped quote doesn't close the token, so such text
    // counts as unterminated, and a lone backslash at the very end is dropped.
    struct Case {
        const char* text;
        Tokens tokens;
        bool lastUnterminated = false;
    } cases[] = {
        {"key \"two words\"", {"key", "two words"}},
        {"key\t\"two words\"", {"key", "two words"}},
        {"  a   b\r\n", {"a", "b"}},
        {"\"runs to the end", {"runs to the end"}, true},
        {"\"a\\\"b\" c", {"a\"b", "c"}},
        {"\"back\\\\slash\"", {"back\\slash"}},
        {"\"ends in backslash\\", {"ends in backslash"}, true},
        {"\"escaped quote at the end\\\"", {"escaped quote at the end\""}, true},
        {"plain\\back a\"b", {"plain\\back", "a\"b"}},
        {"\"\" x", {"", "x"}},
        {"\"q\"next", {"q", "next"}},
        {"", {}},
        {" \t ", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(all(VRKStringTokenizer(c.text)), c.tokens) << c.text;
        // A second tokenizer is needed because all() gives back the tokens and not the flag, which
        // is read here after the last token.
        VRKStringTokenizer t(c.text);
        while (t.hasMoreTokens()) t.nextToken();
        EXPECT_EQ(t.wasUnterminated(), c.lastUnterminated) << c.text;
    }
}

TEST(VRKStringTokenizerTest, AQuotedTokenReadsBackAndTheEndIsRequired) {
    for (const std::string text : {"", "plain", "two words", "a \"quote\"", "back\\slash\\", "tab\there"}) {
        // The added word leaves something after the quoted token, so requireEnd() must throw. It
        // must also consume nothing, since "next" is still read afterwards.
        VRKStringTokenizer t(VRKStringTokenizer::quote(text) + " next");
        EXPECT_EQ(t.nextToken(), text);
        EXPECT_FALSE(t.wasUnterminated()) << text;
        EXPECT_THROW(t.requireEnd("the line"), platform::IllegalArgumentException) << text;
        EXPECT_EQ(t.nextToken(), "next");
        EXPECT_NO_THROW(t.requireEnd("the line"));
    }
}

TEST(VRKStringTokenizerTest, ReturnedDelimitersAndChangedDelimiters) {
    EXPECT_EQ(all(VRKStringTokenizer("a+b", "+-*/%|() ", true)), (Tokens{"a", "+", "b"}));
    EXPECT_EQ(all(VRKStringTokenizer("(\"x y\")", "() ", true)), (Tokens{"(", "x y", ")"}));

    // Passing delimiters to nextToken() replaces the set for later calls too. After "a,b" the rest
    // is " c,d"; with the comma as delimiter the space becomes part of " c", and the plain call
    // that follows still splits at the comma and gives "d".
    VRKStringTokenizer t("a,b c,d");
    EXPECT_EQ(t.nextToken(), "a,b");
    EXPECT_EQ(t.nextToken(","), " c");
    EXPECT_EQ(t.nextToken(), "d");
    EXPECT_FALSE(t.hasMoreElements());
    EXPECT_THROW(t.nextToken(), platform::NoSuchElementException);
}

TEST(VRKStringTokenizerTest, CountLooksAtDelimitersOnly) {
    // The count sees key, "one and token", which makes 3, though reading yields two tokens.
    // Reading the quoted token uses up both counted pieces, so the count falls from 2 to 0.
    VRKStringTokenizer t("key \"one token\"");
    EXPECT_EQ(t.countTokens(), 3);
    EXPECT_EQ(t.nextToken(), "key");
    EXPECT_EQ(t.countTokens(), 2);
    EXPECT_EQ(t.nextToken(), "one token");
    EXPECT_EQ(t.countTokens(), 0);
    EXPECT_EQ(VRKStringTokenizer("a+b-", "+-", true).countTokens(), 4);
}
