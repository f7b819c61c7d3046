#include "qv/reader/stated_values.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "question/text_chars.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/tokens.hpp"
#include "qv/reader/hedges.hpp"
#include "qv/reader/plain_text.hpp"
#include "qv/reader/reader_word_sets.hpp"

namespace {

// The stated values of a text, its units marked as the reader marks them.
std::vector<qv::StatedValue> values_of(const std::string& text) {
  std::vector<qv::Token> tokens = qv::tokenize_question(text);
  qv::mark_unit_tokens(tokens);
  return qv::stated_values(tokens, qv::ModelWords{}, {});
}

constexpr std::size_t NONE = qv::StatedValue::NONE;

TEST(AskStatedValues, WhatIsAttachedToEachNumber) {
  struct Case {
    const char* text;
    std::vector<std::string> written;
    std::size_t index;  // the value the last fields describe
    std::size_t range_with, alternative_to;
    bool bare;
  };
  const Case cases[] = {
      // A range's ends, the first borrowing the second's unit; a change is no range.
      {"allowable head loss 4.5-6 m", {"4.5", "6 m"}, 0, 1, NONE, false},
      {"between 4 and 6 m deep", {"4", "6 m"}, 1, 0, NONE, false},
      {"the head fell from 95 cm to 52 cm", {"95 cm", "52 cm"}, 0, NONE, NONE, false},
      {"between day 300 and day 3000", {"300", "3000"}, 0, NONE, NONE, true},
      // Values offered side by side, neither picked.
      {"1.5 m or 1.2 m deep", {"1.5 m", "1.2 m"}, 1, NONE, 0, false},
      {"a width of 5 m (or maybe 6 m?)", {"5 m", "6 m"}, 0, NONE, 1, false},
      // A scaled number keeps its unit.
      {"it holds about 30 million m³", {"30 million m³"}, 0, NONE, NONE, false},
  };
  for (const Case& c : cases) {
    const std::vector<qv::StatedValue> values = values_of(c.text);
    std::vector<std::string> written;
    for (const qv::StatedValue& v : values) written.push_back(v.written);
    EXPECT_EQ(written, c.written) << c.text;
    if (c.index >= values.size()) continue;
    const qv::StatedValue& v = values[c.index];
    EXPECT_EQ(v.range_with, c.range_with) << c.text;
    EXPECT_EQ(v.alternative_to, c.alternative_to) << c.text;
    EXPECT_EQ(v.bare(), c.bare) << c.text;
  }
}

// A value said again in other units, to its rounding, is taken out with
// the marks and words that say so; another value, or another quantity in
// the same unit, stays.
TEST(AskStatedValues, SaidAgainInOtherUnits) {
  qv::ModelWords words;
  words.measures = {{"wide", "width"}, {"deep", "depth"}};
  const std::pair<const char*, const char*> cases[] = {
      {"a channel 5 m (16.4 ft) wide", "a channel 5 m wide"},
      {"Q 5 m³/s / 176.6 cfs, b 2.5 m", "Q 5 m³/s, b 2.5 m"},
      {"head 250 mm, i.e. 9.843 in, Cd 0.6", "head 250 mm, Cd 0.6"},
      {"head 9.84252 in, which is 250 mm, Cd 0.6", "head 9.84252 in, Cd 0.6"},
      {"head 0.38 m [1.247 ft] over the crest", "head 0.38 m over the crest"},
      {"S = 0.2 % / 0.002", "S = 0.2 %"},
      {"a channel 5 m (18 ft) wide", "a channel 5 m (18 ft) wide"},
      {"a channel 3 m wide and 300 cm deep", "a channel 3 m wide and 300 cm deep"},
      {"depth 3 m, 3 m from the centreline", "depth 3 m, 3 m from the centreline"},
  };
  for (const auto& [text, read_as] : cases) {
    std::vector<qv::Token> tokens = qv::tokenize_question(text);
    qv::drop_unit_twins(tokens, words);
    EXPECT_EQ(qv::written_span(tokens, 0, tokens.size()), read_as) << text;
  }
}

// A tolerance after a value and the ends of a range a value is picked from
// go; a bare value takes the unit written after them.
TEST(AskStatedValues, TolerancesAndPickedRangesGo) {
  qv::ModelWords words;
  words.tolerance_marks = {"\u00b1", "+ / -", "give or take"};
  words.range_openers = {"between"};
  words.range_picks = {"say", "call it", "most likely"};
  const std::pair<const char*, const char*> cases[] = {
      {"a strip load of 150 \u00b1 3 kPa", "a strip load of 150 kPa"},
      {"a strip load of 150 kPa \u00b1 3 kPa", "a strip load of 150 kPa"},
      {"n 0.016 (+/- 5 %), S 0.004", "n 0.016, S 0.004"},
      {"Gs = 2.71 (uncertainty \u00b10.05)", "Gs = 2.71"},
      {"3.5 m give or take 0.07 m wide", "3.5 m wide"},
      {"n 0.0144-0.0176, say 0.016, S 0.004", "n 0.016, S 0.004"},
      {"between 151.9 and 185.7 kPa (call it 168.8 kPa) now", "168.8 kPa now"},
      {"n between 0.013 and 0.017, S 0.004", "n between 0.013 and 0.017, S 0.004"},
      // The pick said after its value, in the range's bracket: only one the range holds.
      {"a well between 25.5 m and 34.5 m (30 m most likely) away", "a well 30 m away"},
      {"Cd = between 0.5015 and 0.6785 (0.59 most likely).", "Cd = 0.59."},
      {"between 1020 gpm and 1380 gpm (1200 most likely)", "1200 gpm"},
      {"between 25.5 m and 34.5 m (40 m most likely)", "between 25.5 m and 34.5 m (40 m most likely)"},
      {"between 2 m and 3 m (250 cm most likely)", "250 cm"},
  };
  for (const auto& [text, read_as] : cases) {
    std::vector<qv::Token> tokens = qv::tokenize_question(text);
    qv::keep_values_meant(tokens, words);
    EXPECT_EQ(qv::written_span(tokens, 0, tokens.size()), read_as) << text;
  }
}

TEST(AskStatedValues, NumbersNoValueStates) {
  // An hour of the clock, and numbers written so that no one value is meant.
  EXPECT_TRUE(values_of("before the 4 pm meeting").front().time_of_day);
  for (const char* text : {"a width of 1..5 m", "c = inf kPa", "phi = NaN"}) {
    const std::vector<qv::StatedValue> values = values_of(text);
    ASSERT_EQ(values.size(), 1u) << text;
    EXPECT_TRUE(values.front().unreadable) << text;
  }
  EXPECT_EQ(values_of("a width of 1..5 m").front().written, "1..5 m");
}

TEST(AskPlainText, MarkupIsNoText) {
  const std::pair<const char*, const char*> cases[] = {
      {"footing **4.2 m** wide", "footing 4.2 m wide"},
      {"a <b>5 m</b> wide channel<br>next line", "a 5 m wide channel\nnext line"},
      {"K = 12&nbsp;m/d, 12&#160;m/d and 3 &lt; 4", "K = 12 m/d, 12 m/d and 3 < 4"},
      {"_5 m_ and `6 m`", "5 m and 6 m"},
      {"S = 0.03 per cent, 70percent", "S = 0.03%, 70%"},
      {"ninety five percent consolidation", "ninety five percent consolidation"},
      {"2 * 3 and e_0 and 2*3", "2 * 3 and e_0 and 2*3"},
      {"Flow 5 m3/s\U0001F44D thanks", "Flow 5 m3/s thanks"},
  };
  for (const auto& [text, plain] : cases) {
    std::u32string chars = qv::decode_chars(text, 2000);
    qv::make_plain(chars);
    EXPECT_EQ(qv::encode_chars(chars), plain) << text;
  }
}

}  // namespace

namespace {

// What each value is said of, its measure, its symbol and its pair, by the
// words written there (none: "-").
TEST(AskStatedValues, WhatEachValueIsSaidOf) {
  qv::ModelWords words;
  words.measures = {{"long", "length"}, {"wide", "width"}, {"deep", "depth"}, {"high", "height"}};
  words.measured_nouns = {"diameter", "radius", "thickness"};
  words.linking_words = {"carrying", "with"};
  struct Case {
    const char* text;
    std::size_t index;
    const char* thing;
    const char* measure;
    const char* symbol;
    std::size_t pair;
  };
  const Case cases[] = {
      {"The upstream pool is 35 m long.", 0, "pool", "long", "-", NONE},
      {"crest 2.5 m wide, head 0.40 m, Cd 0.62", 0, "crest", "wide", "-", NONE},
      {"crest 2.5 m wide, head 0.40 m, Cd 0.62", 2, "-", "-", "Cd", NONE},
      {"the 2 m high fence", 0, "fence", "high", "-", NONE},
      {"below 2 m of sand", 0, "sand", "-", "-", NONE},
      {"The site is 10.2 m by 7.8 m.", 1, "site", "-", "-", NONE},
      // "one" stands for the noun said beside it, with its measure.
      {"replacing the existing 4.5 m one with a 6 m wide channel", 0, "channel", "wide", "-", NONE},
      // The value said "at" is the place of its pair, in either order; a
      // pair after "and" names no thing of its own (the reading places it).
      {"the drawdown at 15 m is 2.4 m and at 60 m is 0.9 m", 1, "drawdown", "-", "-", 0},
      {"the drawdown at 15 m is 2.4 m and at 60 m is 0.9 m", 3, "-", "-", "-", 2},
      {"at 60 m the drawdown is 0.9 m and at 15 m it is 2.4 m", 3, "drawdown", "-", "-", 2},
  };
  for (const Case& c : cases) {
    // A text comes more than once, for another of its values.
    SCOPED_TRACE(testing::Message() << c.text << ", value " << c.index);
    std::vector<qv::Token> tokens = qv::tokenize_question(c.text);
    qv::mark_unit_tokens(tokens);
    std::vector<qv::StatedValue> values = qv::stated_values(tokens, words, {});
    qv::mark_things(tokens, words, values);
    ASSERT_LT(c.index, values.size());
    const qv::StatedValue& v = values[c.index];
    const auto word = [&](std::size_t k) { return k == NONE ? std::string("-") : tokens[k].text; };
    EXPECT_EQ(word(v.thing), c.thing);
    EXPECT_EQ(word(v.measure), c.measure);
    EXPECT_EQ(word(v.symbol), c.symbol);
    EXPECT_EQ(v.pair, c.pair);
    if (c.pair != NONE) {
      EXPECT_TRUE(values[c.pair].place);
    }
  }
}

}  // namespace
