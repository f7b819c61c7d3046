#include "qv/question/phrases.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

TEST(AskPhrases, TablesKeepTheirSizeAndOrder) {
  EXPECT_EQ(qv::ASKING_VERBS.front(), "how");
  EXPECT_EQ(qv::ASKING_VERBS.back(), "determine");
  EXPECT_EQ(qv::LEADING_SKIP_WORDS.back(), "corresponding");
  EXPECT_EQ(qv::PHRASE_STOP_WORDS[12], "of");
  EXPECT_EQ(qv::PHRASE_STOP_WORDS.back(), "through");
  EXPECT_EQ(qv::COMPLEMENT_SKIP_WORDS.back(), "their");
  EXPECT_EQ(qv::FRAMING_WORDS.back(), "three");
  EXPECT_EQ(qv::GENERIC_ASKED_WORDS.back(), "measurement");
}

TEST(AskPhrases, QuestionClause) {
  const auto flow = qv::tokenize_question("What is the flow?");
  EXPECT_EQ(qv::question_clause(flow), (std::pair<std::size_t, std::size_t>{0, 4}));
  const auto two = qv::tokenize_question("Given how fast it flows, what is the head?");
  const auto [start, end] = qv::question_clause(two);
  EXPECT_EQ(two[start].lower, "what");
  EXPECT_EQ(end, two.size() - 1);
  EXPECT_EQ(qv::question_clause(qv::tokenize_question("")), (std::pair<std::size_t, std::size_t>{0, 0}));
  // The comma does not end the clause; the semicolon does.
  const auto semi = qv::tokenize_question("find b, y; then more");
  EXPECT_EQ(qv::question_clause(semi), (std::pair<std::size_t, std::size_t>{0, 4}));
}

TEST(AskPhrases, AskedWords) {
  struct Case {
    const char* question;
    Words head;
  };
  const Case cases[] = {
      {"What is the flow?", {"flow"}},
      {"what is the discharge of the channel", {"discharge"}},
      {"Find the value of the total head loss", {"of", "the", "total", "head", "loss"}},
      {"Verify that the channel is stable", {}},
      {"Discharge of a channel", {"discharge"}},
      {"What is 5 % flow", {"flow"}},
      {"What is, the flow", {}},
      // "what's" asks as "what" does.
      {"What's the head?", {"head"}},
      {"hi, what's the submerged unit weight if e = 0.9?", {"submerged", "unit", "weight"}},
      {"Derive the unit hydrograph", {"unit", "hydrograph"}},
      // An arrow or a dash between blanks leads to the asked part.
      {"n = 0.035, R = 1.75 m -> Chezy C?", {"chezy", "c"}},
      {"Pipe D = 1.05 m, n = 0.014 - velocity when running part full?", {"velocity"}},
      {"hf = 12 m, C = 100 -> Q? (Hazen-Williams)", {"q"}},
      {"find a b c d e f g h i j", {"b", "c", "d", "e", "f", "g", "h", "i"}},
      {"", {}},
      {"3 m of water", {}},
      // A check note asks its figure again; a later "what is the value?" asks what came before.
      {"Verify the active thrust per metre run - is it on the safe side?", {"active", "thrust"}},
      {"Recompute the settlement. Is it within the limit?", {"settlement"}},
      {"Could you confirm the active thrust per metre run?", {"active", "thrust"}},
      // A value said after the question mark of a shorthand request.
      {"B=1.5m, Df=1.0m, c'=10kPa -> qa? FS 3", {"qa"}},
      {"How I calculate the liquidity index, and what is the value?", {"liquidity", "index"}},
      // A verb after "to" and a noun says what the answer is for, where the
      // sentence or a later one asks; alone it still asks.
      {"Normal depth is 0.41 m; need the critical depth to confirm the flow is subcritical. yc = ?",
       {"critical", "depth"}},
      {"Calculate the critical depth to check the flow regime.", {"critical", "depth"}},
      {"Use the chart to find the factor.", {"factor"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv::asked_words(qv::tokenize_question(c.question)), c.head) << c.question;
  }
}

TEST(AskPhrases, RelevantWordsComplementAndLimits) {
  const auto channel = qv::tokenize_question("what is the discharge of the channel");
  const qv::PhraseWords words = qv::relevant_words(channel, channel.size(), 1, channel.size());
  EXPECT_EQ(words.head, Words{"discharge"});
  EXPECT_EQ(words.complement, Words{"channel"});
  const auto long_complement = qv::tokenize_question("depth of the a b c d e f g channel");
  EXPECT_EQ(qv::relevant_words(long_complement, long_complement.size(), 0, 99).complement,
            (Words{"b", "c", "d", "e", "f", "g"}));
  // A complement stops at a stop word; `to` bounds the scan.
  const auto stopped = qv::tokenize_question("depth of water given flow");
  EXPECT_EQ(qv::relevant_words(stopped, stopped.size(), 0, 99).complement, Words{"water"});
  EXPECT_EQ(qv::relevant_words(stopped, stopped.size(), 0, 2).complement, Words{});
  EXPECT_TRUE(qv::relevant_words(stopped, stopped.size(), 3, 2).head.empty());
}

TEST(AskPhrases, PhraseWordsAndWordParts) {
  EXPECT_EQ(qv::phrase_words("Flow-rate_total"), (Words{"flow", "rate", "total"}));
  EXPECT_EQ(qv::phrase_words(""), Words{});
  EXPECT_EQ(qv::word_parts(qv::tokenize_question("counter-clockwise flow")), (Words{"counter", "clockwise", "flow"}));
  EXPECT_EQ(qv::word_parts(qv::tokenize_question("don't")), Words{"dont"});
  std::vector<qv::Token> apostrophes(1);
  apostrophes[0].kind = qv::TokenKind::Word;
  apostrophes[0].lower = apostrophes[0].text = "''";
  EXPECT_EQ(qv::word_parts(apostrophes), Words{""});
}

// The tokens as text again, a blank where one stood before a token.
std::string joined(const std::vector<qv::Token>& tokens) {
  std::string out;
  for (const qv::Token& t : tokens) out += (out.empty() || !t.after_space ? "" : " ") + t.text;
  return out;
}

TEST(AskPhrases, LineBreaksEndPhrases) {
  // Each question with its line breaks, and as it reads once they are marked.
  const std::pair<const char*, const char*> cases[] = {
      {"Head: 0.42 m\nCd: 0.93\r\nFind: Q", "Head: 0.42 m. Cd: 0.93. Find: Q"},
      {"b = 3 m\n\n\ny = 1.2 m", "b = 3 m. y = 1.2 m"},
      // A line that ends on a mark or a word that leaves the phrase open, or
      // one that opens with a mark or a lower-case linking word, carries on.
      {"Done.\nLengths (m):\n450,\n700\n, 900", "Done. Lengths (m): 450, 700 , 900"},
      {"a channel with\na depth of\n1.2 m\nand a width", "a channel with a depth of 1.2 m and a width"},
      {"flow 2 m3/s\nAnd then", "flow 2 m3/s. And then"},
      // A line that ends on a closing bracket or a percent sign ends too.
      {"Depth 300 mm (2/3 full)\nFlow 180 L/s\nGrade: 3.2 %\nL: 240 m", "Depth 300 mm (2/3 full). Flow 180 L/s. Grade: 3.2 %. L: 240 m"},
      // A sentence goes on where no sentence could open: at a number after
      // words that state none, at a word in lower case, at a number's unit
      // or a mark; a line that labels its value opens one all the same.
      {"stress at a point\n3 m below the surface", "stress at a point 3 m below the surface"},
      {"from the footing\ncentreline. Q?", "from the footing centreline. Q?"},
      {"rain in each\nhour is 6 mm", "rain in each hour is 6 mm"},
      {"carries 4\nm^3/s at a depth of 1.2\nm", "carries 4 m^3/s at a depth of 1.2 m"},
      {"a sewer at 0.35\n%, flowing", "a sewer at 0.35 %, flowing"},
      {"Diameters (m): 0.3\nC values: 100", "Diameters (m): 0.3. C values: 100"},
      {"find the flow\nn = 0.013\nslope 0.001\nwidth: 3 m", "find the flow. n = 0.013. slope 0.001. width: 3 m"},
      {"Flow 2 m3/s\n3 m wide", "Flow 2 m3/s. 3 m wide"},
      {"a strip 2.5 m\nwide", "a strip 2.5 m wide"},
      {"carries 9 m^3/s (about 2.5 m\ndeep in flood)\nFind yc", "carries 9 m^3/s (about 2.5 m deep in flood). Find yc"},
      {"\nb = 3 m\n", "b = 3 m"},
      // Three lines or more of one number alone under a heading with no
      // number are its list; two such lines, or no heading, stay lines.
      {"Offsets (m)\n0\n3.8\n5.6\nFind: A", "Offsets (m): 0, 3.8, 5.6. Find: A"},
      {"Inflow:\n30\n68\n145", "Inflow: 30, 68, 145"},
      {"Offsets (m)\n0\n3.8\nFind: A", "Offsets (m). 0. 3.8. Find: A"},
      {"K: 12 h\n30\n68\n145", "K: 12 h. 30. 68. 145"},
      // A header of two column names over rows of two numbers: two lists.
      {"Sieve (mm): % passing\n20: 100\n10: 92\n5: 78\nFind: Cu", "Sieve (mm): 20, 10, 5. % passing: 100, 92, 78. Find: Cu"},
      {"Sieve (mm): % passing\n20: 100\n10: 92\nFind: Cu", "Sieve (mm): % passing. 20: 100. 10: 92. Find: Cu"},
      // Three columns: the first, counting the rows, numbers them.
      {"Test | N | w (%)\n1 | 32 | 38\n2 | 26 | 40\n3 | 19 | 42\nFind: LL", "N: 32, 26, 19. w (%): 38, 40, 42. Find: LL"},
      {"Load | N | w\n5 | 32 | 38\n6 | 26 | 40\n7 | 19 | 42\nFind: LL", "Load: 5, 6, 7. N: 32, 26, 19. w: 38, 40, 42. Find: LL"},
  };
  for (const auto& [text, read] : cases) {
    std::vector<qv::Token> tokens = qv::tokenize_question(text);
    qv::end_lines(tokens);
    EXPECT_EQ(joined(tokens), read) << text;
  }
}

TEST(AskPhrases, HeadingUnitsMoveToTheirValue) {
  const std::pair<const char*, const char*> cases[] = {
      {"Pumping rate (m3/d): 2500. Slope (%): 2", "Pumping rate: 2500 m3/d. Slope: 2 %"},
      // Not a unit, a list, or a value with a unit of its own.
      {"Side slope (H:V): 1.5", "Side slope (H:V): 1.5"},
      {"Time (min): 10, 20, 40", "Time (min): 10, 20, 40"},
      {"Flow (m3/s): 25 m3/s", "Flow (m3/s): 25 m3/s"},
      // A unit alone in square brackets is a heading's unit too; a list is not.
      {"Width [m]: 4.0", "Width: 4.0 m"},
      {"c' [kPa]: 8. φ′ (deg): 30", "c': 8 kPa. φ′: 30 deg"},
      {"Offsets [m]: 0, 3.8, 5.6", "Offsets (m): 0, 3.8, 5.6"},
      {"Bearings [deg min sec]: 68 08 20", "Bearings [deg min sec]: 68 08 20"},
      {"Depths [2.0, 2.5]: 3", "Depths [2.0, 2.5]: 3"},
  };
  for (const auto& [text, read] : cases) {
    std::vector<qv::Token> tokens = qv::tokenize_question(text);
    qv::carry_heading_units(tokens);
    EXPECT_EQ(joined(tokens), read) << text;
  }
}

}  // namespace
