/*
 * Follows the user's inputs on their way to becoming sweep candidates. figure_input_specs reads
 * the declared inputs, collect_figure_inputs matches them with the entered values and picks
 * numbers, entries, cells or numbers inside a text, sweep_range gives each its interval, and
 * sample_input_value writes a sampled number back into the list. The helpers here feed that path
 * with the fixture's model or with made-up specs. The budget limits the number of candidates, and
 * a candidate carries what is needed to rebuild its input.
 */
#include <gtest/gtest.h>

#include "figures/figure_context.hpp"
#include "figures/figure_fixture.hpp"

namespace {

using qv::FigureInput;
using qv::InputList;
using qv::InputValue;

std::vector<qv::FigureInputSpec> specs() { return qv::figure_input_specs(figure_fixture::model(), "probe"); }

std::vector<FigureInput> collect(const InputList& inputs, std::uint64_t left = 400) {
  return qv::collect_figure_inputs(specs(), inputs, figure_fixture::budget_of(left));
}

std::vector<std::string> labels(const std::vector<FigureInput>& inputs) {
  std::vector<std::string> out;
  for (const FigureInput& input : inputs) out.push_back(input.label);
  return out;
}

// Tells an absent name from a value that is not text, so a failed check shows which of the two
// happened. The first entry of that name decides.
std::string text_of(const InputList& inputs, const std::string& name) {
  for (const auto& [n, value] : inputs) {
    if (n == name) return value.is_text() ? value.as_text() : "(not text)";
  }
  return "(missing)";
}

// Specs of many plain numbers s0, s1, ... and a vector v.
std::vector<qv::FigureInputSpec> many_numbers(int count) {
  std::vector<qv::FigureInputSpec> out;
  for (int i = 0; i < count; ++i) {
    qv::FigureInputSpec spec;
    spec.symbol = "s" + std::to_string(i);
    spec.type = "number";
    out.push_back(spec);
  }
  qv::FigureInputSpec vector;
  vector.symbol = "v";
  vector.type = "vector";
  // emplace returns a reference to the spec inside the optional, so it is filled in place. This
  // has to come before push_back, which copies the vector spec as it stands.
  qv::InputSpec& input = vector.input_spec.emplace();
  input.symbol = "v";
  input.kind = "number";
  input.meaning = "values";
  input.required = false;
  input.type = "vector";
  out.push_back(vector);
  return out;
}

TEST(FiguresInputs, SpecsReadTheDeclaredInputs) {
  const std::vector<qv::FigureInputSpec> all = specs();
  ASSERT_EQ(all.size(), 13u);
  EXPECT_EQ(all[0].type, "number");
  EXPECT_EQ(all[0].unit, "m");
  EXPECT_EQ(all[1].unit, "");
  EXPECT_EQ(all[4].min, 1.0);
  EXPECT_EQ(all[5].max, 23.0);
  EXPECT_EQ(all[12].choices, (std::vector<std::string>{"true", "false"}));
  EXPECT_EQ(all[11].choices.size(), 3u);
  // An unknown name gives an empty list rather than an error.
  EXPECT_TRUE(qv::figure_input_specs(figure_fixture::model(), "nothing").empty());
}

TEST(FiguresInputs, TheNoteRepeatsTheFirstEightInputs) {
  EXPECT_EQ(qv::inputs_note({}), "");
  InputList nine;
  for (int i = 1; i <= 9; ++i) nine.emplace_back("a" + std::to_string(i), InputValue::integer(i));
  // The ninth input is dropped without a mark; the sentence simply ends after a8.
  EXPECT_EQ(qv::inputs_note(nine), " Your inputs: a1 = 1, a2 = 2, a3 = 3, a4 = 4, a5 = 5, a6 = 6, a7 = 7, a8 = 8.");
  // A list is not spelled out, and a text of 30 characters is cut to 25 with three dots after it.
  EXPECT_EQ(qv::inputs_note({{"L", InputValue::json(qv::Json::array())},
                             {"t", InputValue::text(std::string(30, 'x'))},
                             {"r", InputValue::real(0.5)}}),
            " Your inputs: L = (list), t = " + std::string(25, 'x') + "..., r = 0.5.");
}

TEST(FiguresInputs, ScalarsKeepTheTypedUnitAndIntegersMustBeWhole) {
  const std::vector<FigureInput> typed = collect({{"F", InputValue::text("5 kN")},
                                                  {"x", InputValue::integer(3)},
                                                  {"n", InputValue::integer(4)},
                                                  {"p", InputValue::text("-2")}});
  ASSERT_EQ(typed.size(), 4u);
  EXPECT_EQ(typed[0].value, 5.0);
  EXPECT_EQ(typed[0].unit, "kN");
  EXPECT_EQ(typed[0].typed_unit, "kN");
  EXPECT_EQ(typed[0].label, "load");
  // A bare number takes its unit from the spec for display, while typed_unit stays empty to record
  // that the user wrote none.
  EXPECT_EQ(typed[1].unit, "m");
  EXPECT_EQ(typed[1].typed_unit, "");
  EXPECT_TRUE(typed[2].whole);
  EXPECT_EQ(typed[2].min, 1.0);
  EXPECT_EQ(typed[3].value, -2.0);
  // Only the typed unit is written back: F becomes 7.5 kN, but x becomes a bare 7.5 although its
  // declared unit is m.
  EXPECT_EQ(text_of(qv::sample_input_value({{"F", InputValue::text("5 kN")}}, typed[0], 7.5), "F"), "7.5 kN");
  EXPECT_EQ(text_of(qv::sample_input_value({{"x", InputValue::integer(3)}}, typed[1], 7.5), "x"), "7.5");

  // The input n takes whole numbers only, so 2.5 is refused, and so is a number with a unit. The
  // 2e15 below is whole but very large and gives no candidate either.
  EXPECT_TRUE(collect({{"n", InputValue::real(2.5)}}).empty());
  EXPECT_TRUE(collect({{"n", InputValue::text("3 m")}}).empty());
  EXPECT_TRUE(collect({{"n", InputValue::text("2e15")}}).empty());
  // None of these is a number to sweep: a word in a numeric input, a name without a spec, and two
  // inputs that take a choice.
  EXPECT_TRUE(collect({{"x", InputValue::text("wide")},
                       {"unknown", InputValue::integer(1)},
                       {"shape", InputValue::text("strip")},
                       {"flag", InputValue::text("true")}})
                  .empty());
}

TEST(FiguresInputs, VectorsGiveTheirFirstSixEntriesAndMatricesFourCells) {
  const std::vector<FigureInput> entries = collect({{"loads", InputValue::text("1 2 3 4 5 6 7 8 9 10")}});
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[5].label, "loads, entry 6");
  EXPECT_EQ(entries[5].entry, 5u);
  EXPECT_EQ(entries[5].value, 6.0);
  // Ten numbers give six candidates, yet each carries the full list, as a sample has to write all
  // ten back.
  EXPECT_EQ(entries[0].values.size(), 10u);
  std::string long_list;
  for (int i = 0; i < 65; ++i) long_list += "1 ";
  // A list of 65 numbers gives no candidates at all, rather than its first six.
  EXPECT_TRUE(collect({{"loads", InputValue::text(long_list)}}).empty());

  const InputList with_grid = {{"grid", InputValue::text("1 2 3; 4 5 6")}};
  const std::vector<FigureInput> cells = collect(with_grid);
  ASSERT_EQ(cells.size(), 4u);
  // Cells are counted row by row from zero: with 3 columns, index 3 is row 3 / 3 = 1 and column 0,
  // shown from one as row 2 column 1.
  EXPECT_EQ(cells[3].label, "grid, row 2 column 1");
  EXPECT_TRUE(cells[3].is_matrix);
  EXPECT_EQ(cells[3].columns, 3u);
  // The whole matrix is written anew with semicolons between the rows, so the untouched cells
  // change their form too, from 1 to 1.0.
  EXPECT_EQ(text_of(qv::sample_input_value(with_grid, cells[3], 7.5), "grid"), "1.0 2.0 3.0; 7.5 5.0 6.0");
  // The candidate belongs to loads, which this list does not hold, so the grid keeps its text
  // untouched.
  EXPECT_EQ(text_of(qv::sample_input_value(with_grid, entries[1], 0.25), "grid"), "1 2 3; 4 5 6");
  // Cells count only when nothing else does.
  const std::vector<FigureInput> mixed =
      collect({{"grid", InputValue::text("1 2; 3 4")}, {"p", InputValue::integer(1)}});
  ASSERT_EQ(mixed.size(), 1u);
  EXPECT_EQ(mixed[0].symbol, "p");
  // The other entries come from the candidate's stored values and not from the list passed in, so
  // the text 1 2 3 turns into ten numbers. A candidate must therefore be used with the inputs it
  // was collected from.
  EXPECT_EQ(text_of(qv::sample_input_value({{"loads", InputValue::text("1 2 3")}}, entries[1], 7.5), "loads"),
            "1.0, 7.5, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0");
}

TEST(FiguresInputs, MergeKeepsScalarsFirstAndAtMostTen) {
  struct Case {
    int scalars;
    std::size_t count;
    std::size_t entries;
  };
  // The vector offers up to six entries after the scalars and the total stops at ten: 3 + 6 = 9, 9
  // + 1 = 10, and from ten scalars on no entry fits.
  for (const Case& c : {Case{3, 9, 6}, Case{9, 10, 1}, Case{10, 10, 0}, Case{11, 10, 0}}) {
    InputList inputs;
    for (int i = 0; i < c.scalars; ++i) inputs.emplace_back("s" + std::to_string(i), InputValue::integer(i + 1));
    inputs.emplace_back("v", InputValue::text("1 2 3 4 5 6 7 8 9 10"));
    const std::vector<FigureInput> out =
        qv::collect_figure_inputs(many_numbers(c.scalars), inputs, figure_fixture::budget_of(400));
    ASSERT_EQ(out.size(), c.count) << c.scalars;
    std::size_t entries = 0;
    for (const FigureInput& input : out) entries += input.entry.has_value();
    EXPECT_EQ(entries, c.entries) << c.scalars;
    EXPECT_EQ(out[0].symbol, "s0");
  }
}

TEST(FiguresInputs, NumbersInsideATextStandAlone) {
  const InputList inputs = {{"note", InputValue::text("pump 12 at 3.5 m, code 1234567")}};
  const std::vector<FigureInput> numbers = collect(inputs);
  // Only 12 is taken: 3.5 is not whole, and the seven digits of the code are passed over.
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0].value, 12.0);
  EXPECT_TRUE(numbers[0].whole);
  EXPECT_EQ(numbers[0].min, 0.0);
  // The label quotes the start of the text so the reader can find the number, while the title
  // leaves the quote out.
  EXPECT_EQ(numbers[0].label, "the number 12 in note (pump 12 at 3.5 m, ...)");
  EXPECT_EQ(numbers[0].title_label, "the number 12 in note");

  // The sign stays in the text; a half goes away from zero.
  const InputList hyphen = {{"note", InputValue::text("grade a-7 b")}, {"note", InputValue::text("again")}};
  const std::vector<FigureInput> after_hyphen = collect(hyphen);
  ASSERT_EQ(after_hyphen.size(), 1u);
  EXPECT_EQ(after_hyphen[0].value, 7.0);
  const InputList sampled = qv::sample_input_value(hyphen, after_hyphen[0], 2.5);
  EXPECT_EQ(sampled[0].second.as_text(), "grade a-3 b");
  // Both entries are named note, so both receive the text built from the first, and the word again
  // is overwritten.
  EXPECT_EQ(sampled[1].second.as_text(), "grade a-3 b");
  // The hyphen belongs to the text, so a negative sample puts its own sign after it: -2.5 becomes
  // -3 and the text reads a--3.
  EXPECT_EQ(qv::sample_input_value(hyphen, after_hyphen[0], -2.5)[0].second.as_text(), "grade a--3 b");

  // Three numbers stand in this text, but only two become candidates.
  EXPECT_EQ(collect({{"note", InputValue::text("1 2 3")}}).size(), 2u);
  EXPECT_TRUE(collect({{"note", InputValue::text("a=1, b=0")}}).empty());
  // Digits joined to a letter are part of a name, not a number to sweep.
  EXPECT_TRUE(collect({{"note", InputValue::text("x1 and x2")}}).empty());
  // The 12 stands alone here, but the text is 398 + 3 = 401 characters long and gives no
  // candidate.
  EXPECT_TRUE(collect({{"note", InputValue::text(std::string(398, 'a') + " 12")}}).empty());
}

TEST(FiguresInputs, NodeNumbersOfANetworkAreNotSwept) {
  qv::Json edges = qv::Json::array();
  for (const auto& [a, b] : {std::pair{"1", "2"}, {"2", "3"}}) {
    qv::Json edge = qv::Json::array();
    edge.push_back(qv::Json(a));
    edge.push_back(qv::Json(b));
    edges.push_back(edge);
  }
  const InputList inputs = {{"net", InputValue::json(edges)},     {"p", InputValue::integer(1)},
                            {"q", InputValue::real(2.5)},         {"x", InputValue::text("4 m")},
                            {"loads", InputValue::text("3 4 2")}, {"n", InputValue::integer(2)}};
  // The edges name the nodes 1, 2 and 3. That removes p = 1 and the entries 3 and 2 of loads,
  // leaving its entry 4. The values 2.5 and 4 match no node, and n = 2 stays because a count is
  // not taken for a node.
  EXPECT_EQ(labels(collect(inputs)), (std::vector<std::string>{"second number", "span", "count", "loads, entry 2"}));

  FigureInput input;
  input.symbol = "p";
  input.value = 2;
  EXPECT_FALSE(qv::not_a_node_number({"2"}, specs(), input));
  EXPECT_TRUE(qv::not_a_node_number({}, specs(), input));
  input.value = 2.5;
  EXPECT_TRUE(qv::not_a_node_number({"2"}, specs(), input));
  input.value = 2;
  // The value is still 2, a node number. It passes under n, note and a name without a spec, so a
  // match alone does not rule an input out.
  input.symbol = "n";
  EXPECT_TRUE(qv::not_a_node_number({"2"}, specs(), input));
  input.symbol = "note";
  EXPECT_TRUE(qv::not_a_node_number({"2"}, specs(), input));
  input.symbol = "unknown";
  EXPECT_TRUE(qv::not_a_node_number({"2"}, specs(), input));
}

TEST(FiguresInputs, OneCandidateForEveryTenSamplesLeft) {
  const InputList inputs = {
      {"p", InputValue::integer(1)}, {"q", InputValue::integer(2)}, {"x", InputValue::integer(3)}};
  // The budget is divided by ten and rounded down: 25 gives 2 and 19 gives 1. One candidate is
  // kept even with nothing left, and 400 would allow 40 but only three inputs exist.
  EXPECT_EQ(collect(inputs, 25).size(), 2u);
  EXPECT_EQ(collect(inputs, 19).size(), 1u);
  EXPECT_EQ(collect(inputs, 0).size(), 1u);
  EXPECT_EQ(collect(inputs, 400).size(), 3u);
}

TEST(FiguresInputs, SweepRanges) {
  struct Case {
    const char* name;
    double value;
    bool whole;
    std::optional<double> min;
    std::optional<double> max;
    double lo;
    double hi;
  };
  // A plain number reaches three quarters of its size to each side: 4 gives 4 - 3 = 1 and 4 + 3 =
  // 7, and -4 gives -7 and -1. Zero has no size to scale by, so it gets -1 to 1.
  const Case cases[] = {
      {"plain 0", 0, false, {}, {}, -1, 1},         {"plain 4", 4, false, {}, {}, 1, 7},
      {"plain -4", -4, false, {}, {}, -7, -1},      {"whole 3", 3, true, {}, {}, 0, 7},
      {"whole -3", -3, true, {}, {}, -7, 1},        {"whole 12", 12, true, {}, {}, -8, 32},
      {"whole 3 min 1", 3, true, 1.0, {}, 1, 7},    {"whole max below", 3, true, {}, -2.0, 0, 4},
      {"plain max below", 4, false, {}, 0.5, 1, 2},
  };
  // A limit cuts the range, as min 1 does for the whole 3. A max below the low end would turn the
  // range round, so the low end stays and a small width is added: 1 to 2 for the plain 4, 0 to 4
  // for the whole 3.
  for (const Case& c : cases) {
    FigureInput input;
    input.value = c.value;
    input.whole = c.whole;
    input.min = c.min;
    input.max = c.max;
    EXPECT_EQ(qv::sweep_range(input), (std::pair<double, double>{c.lo, c.hi})) << c.name;
  }
  FigureInput flagged;
  flagged.value = 2;
  flagged.step = 0.5;
  // Steps of 0.5 reach eight steps to each side, 2 - 4 and 2 + 4. Each setting is cleared before
  // the next is tried, so each range has a single cause.
  EXPECT_EQ(qv::sweep_range(flagged), (std::pair<double, double>{-2, 6}));
  flagged.step.reset();
  flagged.log_scale = true;
  // On a log scale the range runs from a tenth of the value to ten times it, which keeps it above
  // zero for a positive value.
  EXPECT_EQ(qv::sweep_range(flagged), (std::pair<double, double>{0.2, 20}));
  flagged.log_scale = false;
  flagged.signed_ = true;
  EXPECT_EQ(qv::sweep_range(flagged), (std::pair<double, double>{-2, 6}));
}

TEST(FiguresInputs, SampleValuesRoundHalvesAwayAndSaturate) {
  FigureInput whole;
  whole.symbol = "n";
  whole.whole = true;
  const InputList inputs = {{"n", InputValue::integer(3)}, {"m", InputValue::json(qv::Json(true))}};
  EXPECT_EQ(qv::sample_input_value(inputs, whole, 2.5)[0].second, InputValue::text("3"));
  EXPECT_EQ(qv::sample_input_value(inputs, whole, -2.5)[0].second, InputValue::text("-3"));
  // Converting a double beyond the 64-bit range to an integer is undefined in C++, so such samples
  // must stop at the largest or smallest integer, and NaN must become 0.
  EXPECT_EQ(qv::sample_input_value(inputs, whole, 1e300)[0].second, InputValue::text("9223372036854775807"));
  EXPECT_EQ(qv::sample_input_value(inputs, whole, -1e300)[0].second, InputValue::text("-9223372036854775808"));
  EXPECT_EQ(qv::sample_input_value(inputs, whole, NAN)[0].second, InputValue::text("0"));
  // Entries under other names pass through unchanged, whatever type they hold.
  EXPECT_EQ(qv::sample_input_value(inputs, whole, 2)[1], inputs[1]);
  whole.symbol = "absent";
  EXPECT_EQ(qv::sample_input_value(inputs, whole, 2), inputs);
  // The replacement is stored as text even where the old value was a JSON true.
  EXPECT_EQ(qv::with_input_replaced(inputs, "m", "false")[1].second, InputValue::text("false"));
}

TEST(FiguresInputs, TitlesNameAnInputByItsMeaningOrItsShortPhrase) {
  struct Case {
    const char* meaning;
    const char* phrase;
    const char* title;
  };
  // A closing bracket is cut off, which leaves drainage path length and not the shorter phrase. A
  // bracket in the middle cannot be cut that way, so the phrase upstream depth is used. The word
  // in alone cuts nothing: height of the wall in contact stays whole.
  const Case cases[] = {
      {"flow depth", "depth", "flow depth"},
      {"drainage path length (half the specimen height)", "drainage path", "drainage path length"},
      {"height of the wall in contact", "height", "height of the wall in contact"},
      {"liquid limit in %", "liquid limit", "liquid limit"},
      {"side slope, horizontal per unit vertical", "side slope", "side slope"},
      {"upstream (supercritical) depth", "upstream depth", "upstream depth"},
      {"water-table height above the slip plane as a fraction of z", "water table ratio", "water table ratio"},
      {"normal stresses in kPa", "", "normal stresses in kPa"},  // no phrase to use
  };
  for (const Case& c : cases) {
    qv::FigureInputSpec spec;
    spec.symbol = "x";
    spec.meaning = c.meaning;
    spec.type = "number";
    spec.input_spec.emplace().phrase = c.phrase;
    const std::vector<FigureInput> got =
        qv::collect_figure_inputs({spec}, {{"x", InputValue::text("2")}}, figure_fixture::budget_of(400));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].title_label, c.title) << c.meaning;
    // The label keeps the full meaning; only the title is shortened.
    EXPECT_EQ(got[0].label, c.meaning);
  }
  // An entry keeps its number after the short name.
  std::vector<qv::FigureInputSpec> rates = many_numbers(0);
  // With a count of 0 the helper returns only the vector, so rates[0] is v. The meaning is set
  // both in the figure's spec and in the input spec inside it, so that the two agree.
  rates[0].input_spec->meaning = rates[0].meaning = "pumping rates in m^3/day (negative for injection)";
  rates[0].input_spec->phrase = "pumping rates";
  const std::vector<FigureInput> entries =
      qv::collect_figure_inputs(rates, {{"v", InputValue::text("1, 2, 3")}}, figure_fixture::budget_of(400));
  ASSERT_EQ(entries.size(), 3u);
  // The bracket and the unit are dropped before the entry number is added, so the number follows
  // the short name directly.
  EXPECT_EQ(entries[2].title_label, "pumping rates, entry 3");
}

}  // namespace

