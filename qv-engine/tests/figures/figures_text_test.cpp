/*
 * Checks the text helpers behind titles, captions and axis labels: shortening, value labels,
 * reading a number with its unit, truth assignments and logic formulas, case changes and sorting.
 * Most tests run a table of texts against one function, and the failing text is printed with the
 * check. The parsers return nothing for input they cannot read in full, so callers get a whole
 * result or none. Positions found in a text are half-open ranges, the end not included.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "figures/figure_text.hpp"

namespace {

using qv::TextAssignment;
using qv::NumberWithUnit;
using qv::VariableOccurrence;

TEST(FiguresText, TruncateTextCutsAtAWordAndCountsCharacters) {
  struct Case {
    const char* text;
    std::size_t n;
    const char* expected;
  };
  // The limit includes the three dots: at 8, "abcdefghi" keeps 5 characters. Characters count, not
  // bytes, so six umlauts (12 bytes in UTF-8) fit a limit of 6. Blanks, also no-break ones, and a
  // colon are dropped before the dots. In the list, three items of 6 characters and "..." make
  // just 21; at 20 one more item has to go.
  const Case cases[] = {
      {"abcdefgh", 8, "abcdefgh"},
      {"abcdefghi", 8, "abcde..."},
      {"abcd efghi", 8, "abcd..."},  // the head "abcd " loses its blank
      // Never inside a word while an earlier word ends in the head.
      {"Probability of at least one exceedance in n years", 30, "Probability of at least one..."},
      {"Probability of at least one exceedance in n years", 32, "Probability of at least one..."},
      {"positive downstream", 12, "positive..."},
      {"flow regime: subcritical, critical", 17, "flow regime..."},
      // A list goes on with ", ...", giving up an item for it.
      {"0.62, 0.79, 1.02, 1.19, 1.59", 21, "0.62, 0.79, 1.02, ..."},
      {"0.62, 0.79, 1.02, 1.19, 1.59", 20, "0.62, 0.79, ..."},
      {"3.2, 4.1, 8.7, 15.2, 9.4, 6.1, 4.3", 28, "3.2, 4.1, 8.7, 15.2, ..."},
      {"ab\u00a0\u00a0 xyzzy", 8, "ab..."},
      {"\u00e4\u00f6\u00fc\u00e4\u00f6\u00fc", 6, "\u00e4\u00f6\u00fc\u00e4\u00f6\u00fc"},
      {"\u00e4\u00f6\u00fc\u00e4\u00f6\u00fc\u00e4", 6, "\u00e4\u00f6\u00fc..."},
      {"", 4, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::truncate_text(c.text, c.n), c.expected) << c.text;
}

TEST(FiguresText, ShortValueLabelAndInputText) {
  EXPECT_EQ(qv::short_value_label(qv::Json(true)), "yes");
  EXPECT_EQ(qv::short_value_label(qv::Json(false)), "no");
  EXPECT_EQ(qv::short_value_label(qv::Json(std::string(48, 'a'))), std::string(48, 'a'));
  // 49 characters, one more than the longest label allowed above.
  EXPECT_EQ(qv::short_value_label(qv::Json(std::string(24, 'a') + std::string(24, 'z') + "\u00e9")), std::nullopt);
  EXPECT_EQ(qv::short_value_label(qv::Json("")), std::nullopt);
  EXPECT_EQ(qv::short_value_label(qv::Json::number("1")), std::nullopt);
  EXPECT_EQ(qv::short_value_label(qv::Json()), std::nullopt);

  EXPECT_EQ(qv::input_text(qv::InputValue::text("2 m")), "2 m");
  EXPECT_EQ(qv::input_text(qv::InputValue::integer(-42)), "-42");
  EXPECT_EQ(qv::input_text(qv::InputValue::real(0.1)), "0.1");
  // A real number keeps its ".0", so it can be told from the integer 2. Null and arrays have no
  // text form.
  EXPECT_EQ(qv::input_text(qv::InputValue::real(2.0)), "2.0");
  EXPECT_EQ(qv::input_text(qv::InputValue::real(1e16)), "1e+16");
  EXPECT_EQ(qv::input_text(qv::InputValue::json(qv::Json(true))), "true");
  EXPECT_EQ(qv::input_text(qv::InputValue::json(qv::Json())), std::nullopt);
  EXPECT_EQ(qv::input_text(qv::InputValue::json(qv::Json::array())), std::nullopt);
}

TEST(FiguresText, SplitNumberUnit) {
  struct Case {
    const char* text;
    std::optional<NumberWithUnit> expected;
  };
  // An "e" belongs to the number only when digits follow: "3 eV" and "3e m" keep it in the unit.
  // The Unicode minus is read like "-". A unit may contain parentheses but not start with them,
  // and it cannot start with an operator, so "2 * 3" and "2^3" are refused as sums. A number too
  // large for a double is refused as well.
  const Case cases[] = {
      {"  12.5 kN ", NumberWithUnit{12.5, "kN"}},
      {"\u22123.5 m", NumberWithUnit{-3.5, "m"}},
      {"+2e3 m^3/s", NumberWithUnit{2000, "m^3/s"}},
      {"1.5E-2kPa", NumberWithUnit{0.015, "kPa"}},
      {"7", NumberWithUnit{7, ""}},
      {"5.", NumberWithUnit{5, ""}},
      {".5 m", NumberWithUnit{0.5, "m"}},
      {"3 eV", NumberWithUnit{3, "eV"}},
      {"3e m", NumberWithUnit{3, "e m"}},
      {"4 m (wide)", NumberWithUnit{4, "m (wide)"}},
      {"m 3", std::nullopt},
      {"-", std::nullopt},
      {". m", std::nullopt},
      {"1.2.3 m", std::nullopt},
      {"2 (m)", std::nullopt},
      {"2 -m", std::nullopt},
      {"2 * 3", std::nullopt},
      {"2^3", std::nullopt},
      {"1e999 m", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::split_number_unit(c.text), c.expected) << c.text;
}

TEST(FiguresText, ParseAssignmentText) {
  using List = std::vector<TextAssignment>;
  struct Case {
    std::string text;
    std::optional<List> expected;
  };
  // The two numbers are the range of the value, not of the name: in "a = true" the word runs from
  // 4 to 8. Names must differ, six are accepted and seven refused. The last two cases set the
  // length limit: 3 + 397 = 400 characters pass, 401 do not.
  const Case cases[] = {
      {"A=T", List{{"A", 2, 3}}},
      {"a = true, b: 0; c=F", List{{"a", 4, 8}, {"b", 13, 14}, {"c", 18, 19}}},
      {" x_1 :\tFALSE  y=1 ", List{{"x_1", 7, 12}, {"y", 16, 17}}},
      {"a=1,b=0,c=1,d=0,e=1,f=0",
       List{{"a", 2, 3}, {"b", 6, 7}, {"c", 10, 11}, {"d", 14, 15}, {"e", 18, 19}, {"f", 22, 23}}},
      {"a=1,b=0,c=1,d=0,e=1,f=0,g=1", std::nullopt},
      {"a=1, a=0", std::nullopt},
      {"a=yes", std::nullopt},
      {"a true", std::nullopt},
      {"a=", std::nullopt},
      {"1a=1", std::nullopt},
      {"a=1+", std::nullopt},
      {" , ; ", std::nullopt},
      {"", std::nullopt},
      {"a=1" + std::string(398, ' '), std::nullopt},
      {"a=1" + std::string(397, ' '), List{{"a", 2, 3}}},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::parse_assignment_text(c.text), c.expected) << c.text;
}

TEST(FiguresText, FormulaVariables) {
  struct Case {
    std::string text;
    std::optional<std::vector<std::string>> names;
  };
  // Names come out sorted and without repeats, with "A" and "a" as two variables. True, false, 0
  // and 1 are constants in any case and are not listed, but other numbers are refused. A formula
  // needs at least one operator and one variable, and at most six variables.
  const Case cases[] = {
      {"A and not b", std::vector<std::string>{"A", "b"}},
      {"A & a", std::vector<std::string>{"A", "a"}},
      {"(p -> q) <-> (!q => !p)", std::vector<std::string>{"p", "q"}},
      {"x \u2227 y \u2228 \u00acz \u2295 w <=> 1", std::vector<std::string>{"w", "x", "y", "z"}},
      {"p XOR True or FALSE implies q", std::vector<std::string>{"p", "q"}},
      {"b_2 | a1 ^ 0", std::vector<std::string>{"a1", "b_2"}},
      {"a", std::nullopt},
      {"true and false", std::nullopt},
      {"a + b", std::nullopt},
      {"a & 2", std::nullopt},
      {"a & 1.0", std::nullopt},
      {"a & 01", std::nullopt},
      {"a - b", std::nullopt},
      {"a = b", std::nullopt},
      {"a < b", std::nullopt},
      {"a & b & c & d & e & f", std::vector<std::string>{"a", "b", "c", "d", "e", "f"}},
      {"a & b & c & d & e & f & g", std::nullopt},
      {"a & \u00e9", std::nullopt},
      {"a & b" + std::string(396, ' '), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto result = qv::formula_variables(c.text);
    // Stops the test when one side has a value and the other has not, so the names below are read
    // only when both exist.
    ASSERT_EQ(result.has_value(), c.names.has_value()) << c.text;
    if (result) {
      EXPECT_EQ(result->names, *c.names) << c.text;
    }
  }
  const auto spans = qv::formula_variables("x1 & \u00acx1 | Y");
  ASSERT_TRUE(spans.has_value());
  // These ranges count bytes: the negation sign takes two in UTF-8, so the second x1 starts at 7,
  // not 6. Unlike the names, the occurrences keep repeats and the order of the text.
  EXPECT_EQ(spans->occurrences, (std::vector<VariableOccurrence>{{0, 2, "x1"}, {7, 9, "x1"}, {12, 13, "Y"}}));
}

TEST(FiguresText, CaseHelpersAndChoiceTexts) {
  // One letter can become two: the sharp s has the capital form SS.
  EXPECT_EQ(qv::capitalize_first("\u00dfoil"), "SSoil");
  EXPECT_EQ(qv::capitalize_first("flow"), "Flow");
  EXPECT_EQ(qv::capitalize_first(""), "");

  struct Case {
    const char* text;
    const char* expected;
  };
  // Only a word with a single leading capital is lowered. "SPT", "Q2" and the lone "A" stay, as
  // they may be symbols.
  const Case lower_cases[] = {
      {"Discharge of a pipe", "discharge of a pipe"},
      {"\u00c9tat final", "\u00e9tat final"},
      {"SPT blow count", "SPT blow count"},
      {"A value", "A value"},
      {"Q2 flow", "Q2 flow"},
      {"flow rate", "flow rate"},
      {"", ""},
  };
  for (const Case& c : lower_cases) EXPECT_EQ(qv::lowercase_first_word(c.text), c.expected) << c.text;

  // Only the last group goes, and only when it ends the text and a blank stands before it, so
  // "Area(a)" stays whole.
  const Case strip_cases[] = {
      {"Flow rate (per metre)", "Flow rate"},
      {"Area (a) (b)", "Area (a)"},
      {"Area (a) of wall", "Area (a) of wall"},
      {"Area(a)", "Area(a)"},
  };
  for (const Case& c : strip_cases) EXPECT_EQ(qv::strip_trailing_parenthetical(c.text), c.expected) << c.text;

  EXPECT_EQ(qv::choice_value_texts({"fast", "exact", "slow"}, {12.3456, std::nullopt, 1e6}, 0, 3),
            (std::vector<std::string>{"fast: 12.35", "exact: no answer", "slow: 1e+06"}));
  // The last two arguments are a half-open range: 1 to 2 gives only "exact". The value list is
  // shorter than the names, and a missing value reads as no answer.
  EXPECT_EQ(qv::choice_value_texts({"fast", "exact", "slow"}, {1.0}, 1, 2),
            (std::vector<std::string>{"exact: no answer"}));
}

TEST(FiguresText, SortsAreStable) {
  std::vector<std::pair<double, std::string>> keyed{{2, "b"}, {1, "a"}, {2, "c"}, {-1, "d"}, {1, "e"}};
  qv::sort_keyed_texts(keyed);
  EXPECT_EQ(keyed, (std::vector<std::pair<double, std::string>>{{-1, "d"}, {1, "a"}, {1, "e"}, {2, "b"}, {2, "c"}}));
  struct Point {
    double x;
    int id;
  };
  // -0.0 and 0.0 compare equal, so a stable sort leaves id 1 before id 2.
  std::vector<Point> points{{0.5, 0}, {-0.0, 1}, {0.0, 2}, {-3, 3}};
  qv::sort_sweep_points(points);
  EXPECT_EQ(points[0].id, 3);
  EXPECT_EQ(points[1].id, 1);
  EXPECT_EQ(points[2].id, 2);
  std::vector<double> values{3, -1, 2.5, -1};
  qv::sort_floats(values);
  EXPECT_EQ(values, (std::vector<double>{-1, -1, 2.5, 3}));
}

}  // namespace
