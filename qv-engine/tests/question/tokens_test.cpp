/*
 * Checks how a question is split into words, numbers, lists and punctuation. Most rules are tested
 * through shape, which packs the kind, spacing and text of the tokens into one line; the later
 * tests look at the lowered text, the numeric value, the size limits and malformed bytes. Texts
 * come out in a normal form, so the expected strings can differ from the input: "(1,2)" becomes
 * "(1, 2)".
 */
#include "qv/question/tokens.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using qv::TokenKind;

// One letter per token kind, its text, and its after_space flag.
std::string shape(const std::vector<qv::Token>& tokens) {
  std::string out;
  for (const qv::Token& t : tokens) {
    if (!out.empty()) out += ' ';
    // The letters are indexed by the enum's value, so they have to follow the order in which
    // TokenKind declares word, number, list and punctuation.
    out += "WNLP"[static_cast<int>(t.kind)];
    // The first token shows ':' even when no space comes before it, as in "W:x" for "x=-5".
    out += t.after_space ? ':' : '.';
    out += t.text;
  }
  return out;
}

// A minus belongs to the number after "=" or a space, but parts the two numbers in "3-2". An
// exponent counts only if no letter follows: "3e8 m/s" starts with 3e8, while "2e5m" gives 2 and
// "e5m". A bracketed group is one list token when it holds nothing but numbers or nested lists;
// otherwise, as with "(1,,2)" or "(x, y)", its characters are scanned one by one. Round brackets
// around a single number make no list.
TEST(QuestionsTokens, ScanningRules) {
  const struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"A 3 kg object moves at 4 m/s.", "W:A N:3 W:kg W:object W:moves W:at N:4 W:m P./ W.s P.."},
      {"x=-5", "W:x P.= N.-5"},
      {"3-2", "N:3 P.- N.2"},
      {"-x", "P:- W.x"},
      {"5.", "N:5 P.."},
      {".5 -.5", "N:.5 N:-.5"},
      {"1.2.3", "N:1.2 N..3"},
      {"1,000", "N:1 P., N.000"},
      {"1.5e-3 2e5m 2em 3e8 m/s", "N:1.5e-3 N:2 W.e5m N:2 W.em N:3e8 W:m P./ W.s"},
      {"(1, 2.5, 3)", "L:(1, 2.5, 3)"},
      {"(1,2)", "L:(1, 2)"},
      {"(2)", "P:( N.2 P.)"},
      {"(1,,2)", "P:( N.1 P., P., N.2 P.)"},
      {"(1, 2,)", "P:( N.1 P., N:2 P., P.)"},
      {"(x, y)", "P:( W.x P., W:y P.)"},
      {"(1, (2))", "P:( N.1 P., P:( N.2 P.) P.)"},
      {"(1e, 2)", "P:( N.1 W.e P., N:2 P.)"},
      {"[1, [2, 3]]", "L:[1, [2, 3]]"},
      {"[1, 2", "P:[ N.1 P., N:2"},
      {"a \u2264 b", "W:a P:< P.= W:b"},
      {"what's well-known h2o m\u00b2 \u00b5m x-2 it'", "W:what's W:well-known W:h2o W:m\u00b2 W:\u00b5m W:x P.- N.2 W:it P.'"},
      {"a\u00a0b \u2212 5 \u00d7 \u201cq\u201d", "W:a W:b P:- N:5 P:* P:\" W.q P.\""},
      // Digits of any script, decimal points and thousands marks as their writer means them.
      {"\uff10\u00b728 \u0663\u066b\u0665 \uff11\uff12 \U0001D7D5 \u096b", "N:0.28 N:3.5 N:12 N:7 N:5"},
      {"4'000 4\u2019000 4_000 4\u2009000 4 000 x1_000 12'34",
       "N:4000 N:4000 N:4000 N:4000 N:4 N:000 W:x1_000 N:12 P.' N.34"},
      {"kN\u00b7m 2\u00b710\u207b\u00b3 \u20105 \uff0d3 30\u00ba",
       "W:kN P.* W.m N:2 P.* N.10 P.\u207b P.\u00b3 N:-5 N:-3 N:30 P.\u00b0"},
      // A full-width mark parts what it stands between; a brace is a bracket.
      {"410\uff0c365\uff1bQ\uff1a5\uff08a\uff09 {2 m}", "N:410 P., N:365 P.; W:Q P.: N:5 P:( W.a P.) P:( N.2 W:m P.)"},
      {"", ""},
      {" \t\u3000 ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(shape(qv::tokenize_question(c.text)), c.tokens) << c.text;
}

TEST(QuestionsTokens, NumbersListsAndLowerCase) {
  const auto tokens = qv::tokenize_question("What's the VELOCITY 1E5 1.5e-3 000 (1,2)?");
  ASSERT_EQ(tokens.size(), 8u);
  EXPECT_EQ(tokens[0].lower, "what's");
  EXPECT_EQ(tokens[2].lower, "velocity");
  EXPECT_EQ(tokens[2].text, "VELOCITY");
  // Tokens that are not numbers carry NaN, which is unequal to itself, so isnan is needed in place
  // of a comparison.
  EXPECT_TRUE(std::isnan(tokens[2].number));
  EXPECT_EQ(tokens[3].lower, "1e5");
  EXPECT_EQ(tokens[3].number, 1e5);
  EXPECT_EQ(tokens[4].number, 0.0015);
  EXPECT_EQ(tokens[5].number, 0.0);
  EXPECT_EQ(tokens[6].lower, "(1, 2)");
  EXPECT_TRUE(std::isnan(tokens[6].number));
}

TEST(QuestionsTokens, Limits) {
  std::string words;
  for (int i = 0; i < 500; ++i) words += "w ";
  // Five hundred words go in, and reading stops at four hundred tokens.
  EXPECT_EQ(qv::tokenize_question(words).size(), 400u);
  // 2500 characters: the 2000 first are read, so "b" at 2000 is lost.
  const std::string long_text = std::string(1999, ' ') + "a" + std::string(499, ' ') + "b";
  // The "a" has index 1999, which makes it the last character read.
  const auto tokens = qv::tokenize_question(long_text);
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].text, "a");
  // A group must close within 4000 characters of its "[".
  EXPECT_EQ(qv::tokenize_question("[" + std::string(1990, ' ') + "]")[0].kind, TokenKind::List);
  // Closing in time is not enough: like "(2)", a single number in round brackets is no list,
  // however long it is.
  EXPECT_EQ(qv::tokenize_question("(" + std::string(1990, '1') + ")")[0].kind, TokenKind::Punct);
}

TEST(QuestionsTokens, InvalidUtf8ReadsAsReplacementCharacters) {
  // The literal is split after \xfe because the "c" that follows is a hex digit and would be taken
  // into the escape. The length 9 counts bytes: "ab", two stray bytes, "cd", a space and the first
  // two bytes of a three-byte sequence.
  const auto tokens = qv::tokenize_question(std::string("ab\xff\xfe" "cd \xe2\x82", 9));
  // Each byte outside a valid sequence is one character.
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[0].text, "ab");
  EXPECT_EQ(tokens[1].text, "\ufffd");
  EXPECT_EQ(tokens[2].text, "\ufffd");
  EXPECT_EQ(tokens[3].text, "cd");
  // The limit counts characters, not bytes: the two kept here take three bytes.
  EXPECT_EQ(qv::truncate_chars("h\xc3\xa9llo", 2), "h\xc3\xa9");
  EXPECT_EQ(qv::truncate_chars("abc", 10), "abc");
}

}  // namespace
