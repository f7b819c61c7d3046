/*
 * Checks how question text is reduced to the words worth searching for. normalize_word and
 * is_stop_word deal with single words, and search_words applies such rules to a whole text.
 * trim_question and case_sensitive_word take tokens instead, so their tests run tokenize_question
 * first.
 */
#include "qv/question/search_words.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

TEST(QuestionsSearchWords, Tables) {
  const std::set<std::string_view> distinct(qv::STOP_WORDS.begin(), qv::STOP_WORDS.end());
  EXPECT_EQ(distinct.size(), 110u);
  EXPECT_FALSE(distinct.contains(""));
  EXPECT_TRUE(qv::is_stop_word("what's"));
  // The lookup compares case as written, so a caller has to lower the word first.
  EXPECT_FALSE(qv::is_stop_word("The"));
  EXPECT_EQ(qv::FILLER_PHRASES.back().first, "the");
}

// A plural "s" goes, but three-letter words and endings in "ss", "us" or "is" keep theirs. "ies"
// becomes "y" in "densities", while the short "ties" loses just its "s". The rules are mechanical:
// "series" turns into "sery", which does no harm as long as the index and the query are normalized
// alike. Both code points for mu give "mu"; the final form of sigma is left as it is.
TEST(QuestionsSearchWords, NormalizeWord) {
  const struct {
    const char* word;
    const char* normal;
  } cases[] = {
      {"gas", "gas"},         {"bus", "bus"},       {"was", "was"},         {"flows", "flow"},
      {"densities", "density"}, {"ties", "tie"},   {"times", "times"},     {"class", "class"},
      {"radius", "radius"},   {"basis", "basis"},   {"analysis", "analysis"}, {"series", "sery"},
      {"axes", "axe"},        {"pipes", "pipe"},    {"\u0394", "delta"},    {"\u03b4", "delta"},
      {"\u00b5", "mu"},       {"\u03bc", "mu"},     {"\u03c3", "sigma"},    {"\u03c2", "\u03c2"},
      {"\u03c0", "pi"},       {"velocities", "velocity"},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::normalize_word(c.word), c.normal) << c.word;
}

TEST(QuestionsSearchWords, SearchWords) {
  const struct {
    const char* text;
    Words words;
  } cases[] = {
      {"What is the flow rate of the pipes?", {"flow", "rate", "pipe"}},
      {"Q", {"q"}},
      {"the", {}},
      {"non-uniform flows", {"non-uniform", "non", "uniform", "flow"}},
      {"flow-rates", {"flow-rate", "flow", "rate"}},
      {"out-of-plane", {"out-of-plane", "plane"}},
      {"What's \u0394p", {"\u03b4p"}},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::search_words(c.text), c.words) << c.text;
}

// The result is a half-open range of token indices. "What's the value?" has four tokens; the two
// leading fillers and the question mark go, which leaves [2, 3). "Please." shrinks to the empty
// range [1, 1), whereas a lone "find" is kept.
TEST(QuestionsSearchWords, TrimQuestion) {
  const struct {
    const char* text;
    std::size_t start, end;
  } cases[] = {
      {"What's the value?", 2, 3},
      {"Please.", 1, 1},
      {"find", 0, 1},
      {"?", 0, 0},
      {"PLEASE Find velocity", 2, 3},
      {"Please can you find the velocity", 5, 6},
      {"tell me the flow!?", 3, 4},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    const auto tokens = qv::tokenize_question(c.text);
    EXPECT_EQ(qv::trim_question(tokens), std::make_pair(c.start, c.end)) << c.text;
  }
}

// Single letters and words such as "kPa" or "FLOW" depend on their case. A capital at the start of
// a longer word, as in "Area", does not count, nor do the capitals of "IS".
TEST(QuestionsSearchWords, CaseSensitiveWords) {
  const struct {
    const char* text;
    bool sensitive;
  } cases[] = {
      {"Q", true},   {"h", true},    {"Re", true},   {"kPa", true}, {"pH", true},  {"Area", false},
      {"flow", false}, {"of", false}, {"IS", false}, {"3", false},   {"FLOW", true}, {"ab\u0394", true},
  };
  for (const auto& c : cases) {
    const auto tokens = qv::tokenize_question(c.text);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(qv::case_sensitive_word(tokens[0]), c.sensitive) << c.text;
  }
}

TEST(QuestionsSearchWords, WordSets) {
  qv::WordSet set;
  // The return value says whether the word was new; extending with a word already held leaves one
  // copy.
  EXPECT_TRUE(qv::word_set_insert(set, "flow"));
  EXPECT_FALSE(qv::word_set_insert(set, "flow"));
  qv::word_set_extend(set, {"rate", "flow", "pipe"});
  EXPECT_EQ(set, (qv::WordSet{"flow", "rate", "pipe"}));
}

}  // namespace
