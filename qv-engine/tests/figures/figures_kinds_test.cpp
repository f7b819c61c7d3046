/*
 * Checks the figures built for choice inputs, matrix outputs, shifted letters and growing text
 * prefixes, by comparing titles, captions and SVG fragments. The tests of choices and prefixes
 * install a small formula with answer_with, build a context, empty the list from calls() and then
 * build a figure under a sample budget. What that list holds afterwards shows which evaluations
 * the figure asked for. Formula and list are shared by the tests, so each such test installs its
 * formula before building its context and clears the list before counting. The heat map and letter
 * shift tests work from outputs written by hand.
 */
#include <gtest/gtest.h>

#include "figures/builders.hpp"
#include "figures/figure_context.hpp"
#include "figures/figure_fixture.hpp"

namespace {

using figure_fixture::Call;
using figure_fixture::outputs;
using qv::FigureContext;
using qv::InputList;
using qv::InputValue;
using qv::Json;
using qv::NativeResult;

// Counts by restarting the search one character after each hit, so overlapping hits count too. The
// part must not be empty, as an empty one would match at every position. Callers often end the
// part with the closing quote of a class attribute, so that a longer class name with the same
// beginning is not counted.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// strip 1, square 2, circular refused; the flag adds 10 when true.
NativeResult by_shape(const Call& call) {
  // With the flag unset, strip gives 1 and square 2, so the bars differ; square with the flag true
  // gives 2 + 10 = 12. The refusal of circular lets the tests see how a choice without an answer
  // is reported.
  const std::string shape = call.text("shape");
  if (shape == "circular") return NativeResult::invalid("no circular footing");
  return outputs((shape == "square" ? 2.0 : 1.0) + (call.text("flag") == "true" ? 10.0 : 0.0));
}

// The formula has to be in place before context_of runs, and the clearing has to come last: calls
// recorded while the context is built would otherwise be counted as the figure's own.
FigureContext context_with(const InputList& inputs) {
  figure_fixture::answer_with(by_shape);
  FigureContext context = figure_fixture::context_of(inputs);
  figure_fixture::calls().clear();
  return context;
}

// Keeps the order of the calls and any repeats, so a comparison with it also fixes the sequence in
// which the choices are tried.
std::vector<std::string> shapes_evaluated() {
  std::vector<std::string> out;
  for (const Call& call : figure_fixture::calls()) out.push_back(call.text("shape"));
  return out;
}

TEST(FiguresChoiceBars, EveryOtherChoiceIsEvaluatedAndTheUsersIsHighlighted) {
  // The spaces and the capital letter are deliberate: " Square " still has to match the choice
  // square. Its bar then takes the answer the context already holds, which is why only strip and
  // circular are evaluated while the caption still reports square: 2.
  const FigureContext context = context_with({{"shape", InputValue::text(" Square ")}});
  qv::SampleBudget budget = figure_fixture::budget_of(400);
  const std::optional<qv::FigureDraft> bars = qv::choice_bars_figure(budget, context);
  ASSERT_TRUE(bars);
  EXPECT_EQ(shapes_evaluated(), (std::vector<std::string>{"strip", "circular"}));
  EXPECT_EQ(bars->title, "Deflection for each choice of footing shape");
  EXPECT_EQ(bars->caption,
            "Deflection for every choice of shape, every other input as you entered it (highlighted: your choice). "
            "strip: 1; square: 2; circular: no answer.");
  EXPECT_EQ(occurrences(bars->body, "qvp-b4\""), 1u);

  // The context is built with a valid shape and only then given one that is not among the choices.
  // With no choice to match, no known answer can be reused: all three are evaluated and no bar
  // gets the highlight class, though the caption keeps its wording about it.
  FigureContext unmatched = context_with({{"shape", InputValue::text("strip")}});
  unmatched.inputs = {{"shape", InputValue::text("oval")}};
  qv::SampleBudget more = figure_fixture::budget_of(400);
  const std::optional<qv::FigureDraft> none_lit = qv::choice_bars_figure(more, unmatched);
  ASSERT_TRUE(none_lit);
  EXPECT_EQ(shapes_evaluated(), (std::vector<std::string>{"strip", "square", "circular"}));
  EXPECT_EQ(occurrences(none_lit->body, "qvp-b4\""), 0u);
  EXPECT_NE(none_lit->caption.find("(highlighted: your choice)"), std::string::npos);
}

TEST(FiguresChoiceBars, ChoicesNeedSamplesAndDifferentValues) {
  const InputList inputs = {{"shape", InputValue::text("square")}};
  const FigureContext context = context_with(inputs);
  // With square entered, strip and circular remain to be evaluated. A budget of 1 cannot cover
  // both, and the figure has to give up before the first call instead of spending the sample on
  // half a chart; a budget of 2 is just enough.
  qv::SampleBudget one = figure_fixture::budget_of(1);
  EXPECT_FALSE(qv::choice_bars_figure(one, context));
  EXPECT_TRUE(figure_fixture::calls().empty());
  qv::SampleBudget two = figure_fixture::budget_of(2);
  EXPECT_TRUE(qv::choice_bars_figure(two, context));

  // The shape makes no difference at strip and square with circular
  // refused: the boolean flag that follows gives the bars.
  figure_fixture::answer_with([](const Call& call) {
    if (call.text("shape") == "circular") return NativeResult::invalid("no");
    return outputs(call.text("flag") == "true" ? 3.0 : 1.0);
  });
  // The flag is true here, so strip and square both give 3 and the shape bars would be level.
  // Moving on to the flag gives 3 for true and 1 for false, which differ.
  FigureContext flat =
      figure_fixture::context_of({{"shape", InputValue::text("strip")}, {"flag", InputValue::text("true")}});
  qv::SampleBudget budget = figure_fixture::budget_of(400);
  const std::optional<qv::FigureDraft> flag = qv::choice_bars_figure(budget, flat);
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->title, "Deflection for each choice of flag");
  EXPECT_NE(flag->caption.find("true: 3; false: 1."), std::string::npos);

  // 13 choices or a single one: never a candidate.
  for (std::size_t count : {std::size_t{13}, std::size_t{1}}) {
    // Each round alters a fresh copy of flat. Turning the flag into a text input removes the
    // candidate that would otherwise step in for shape, so a missing figure can only come from the
    // number of choices. The empty call list shows that the candidates are ruled out before
    // sampling.
    FigureContext many = flat;
    for (qv::FigureInputSpec& spec : many.input_specs) {
      if (spec.symbol == "shape") spec.choices.assign(count, "c");
      if (spec.symbol == "flag") spec.type = "text";
    }
    figure_fixture::calls().clear();
    qv::SampleBudget spare = figure_fixture::budget_of(400);
    EXPECT_FALSE(qv::choice_bars_figure(spare, many)) << count;
    EXPECT_TRUE(figure_fixture::calls().empty());
  }
}

// The parameter hides the imported function outputs inside this body, so the name means the vector
// here. The context has no inputs or input specs, which is enough for figures that read the
// outputs alone.
FigureContext with_outputs(std::vector<qv::FigureOutput> outputs) {
  FigureContext context;
  context.outputs = std::move(outputs);
  context.answer_note = "note";
  return context;
}

// Entries count up from 0 row by row: in a 3 x 4 matrix the last is 2 * 4 + 3 = 11. No two cells
// are equal and none is negative.
Json matrix(std::size_t rows, std::size_t columns) {
  Json out = Json::array();
  for (std::size_t i = 0; i < rows; ++i) {
    Json row = Json::array();
    for (std::size_t j = 0; j < columns; ++j) row.push_back(Json::integer(static_cast<long long>(i * columns + j)));
    out.push_back(row);
  }
  return out;
}

TEST(FiguresHeatMap, AMatrixOutputOfTwoCellsOrMoreThatIsNoEdgeList) {
  // Both outputs sit in one context, so the single missing figure shows that each of them was
  // passed over.
  EXPECT_FALSE(
      qv::matrix_heat_map_figure(with_outputs({{"edges", "", "", matrix(3, 3)}, {"one", "", "", matrix(1, 1)}})));
  EXPECT_TRUE(qv::matrix_heat_map_figure(with_outputs({{"col", "", "", matrix(2, 1)}})));
  // The text output in front must be skipped, not end the search. The description shapes the
  // title: one that starts with "the" is kept and followed by "as computed", while "Moments" below
  // becomes "The computed moments".
  const auto map = qv::matrix_heat_map_figure(
      with_outputs({{"x", "", "", Json("t")}, {"K", "", "the stiffness matrix", matrix(3, 4)}}));
  ASSERT_TRUE(map);
  EXPECT_EQ(map->title, "The stiffness matrix, as computed (3 x 4)");
  EXPECT_EQ(map->caption, "Each cell is one entry of K for your inputs (row by row; shade by size and sign).");
  // The two classes are added up because the sum has to equal the 3 * 4 = 12 cells however they
  // are shaded.
  EXPECT_EQ(occurrences(map->body, "qvp-hp\"") + occurrences(map->body, "qvp-hn\""), 12u);
  const auto plain = qv::matrix_heat_map_figure(with_outputs({{"M", "", "Moments", matrix(2, 2)}}));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->title, "The computed moments (2 x 2)");
}

// The specs come from the fixture's model, so note is known as a text input there, while its value
// and the outputs are chosen by each test. The integer p comes first, and the figure has to look
// past it.
FigureContext text_context(const std::string& in, const std::vector<qv::FigureOutput>& outputs) {
  FigureContext context = with_outputs(outputs);
  context.input_specs = qv::figure_input_specs(figure_fixture::model(), "probe");
  context.inputs = {{"p", InputValue::integer(1)}, {"note", InputValue::text(in)}};
  return context;
}

TEST(FiguresLetterShift, LettersOfATextInputAgainstATextOutput) {
  // The output n has three characters against five in the input, so code is the one to pair with.
  // Each letter moves two places, as a to c and C to E, and keeps its case in the label. The
  // hyphen gets no bar: four labels of 2 for five characters.
  const auto shift =
      qv::letter_shift_figure(text_context("ab-CD", {{"n", "", "", Json("abc")}, {"code", "", "", Json("cd-EF")}}));
  ASSERT_TRUE(shift);
  for (const char* label : {">ac<", ">bd<", ">CE<", ">DF<"}) EXPECT_NE(shift->body.find(label), std::string::npos);
  EXPECT_EQ(occurrences(shift->body, "text-anchor=\"middle\">2<"), 4u);
  EXPECT_EQ(shift->title, "How far each letter of note moves");
  EXPECT_EQ(shift->caption,
            "For each letter of note and the same position of code: how many places along the alphabet (A to Z, "
            "wrapping round) it moved.");

  EXPECT_FALSE(qv::letter_shift_figure(text_context("abc", {{"code", "", "", Json("abcd")}})));
  // All 45 letters match in position, but only the first 40 are drawn, and the caption has to say
  // so.
  const std::string letters45(45, 'a');
  const auto long_shift =
      qv::letter_shift_figure(text_context(letters45, {{"code", "", "", Json(std::string(45, 'z'))}}));
  ASSERT_TRUE(long_shift);
  EXPECT_TRUE(long_shift->caption.ends_with(" (first 40 letters)."));
  EXPECT_EQ(occurrences(long_shift->body, "<rect class=\"qvp-b\""), 40u);
}

TEST(FiguresTextPrefixes, HelpersForLengthsAndLabels) {
  // The second argument limits how many lengths come back. Ten lengths in four steps give 1, 4, 7,
  // 10, three apart; with room for one or none, the full length alone remains.
  EXPECT_EQ(qv::evenly_spaced_lengths(10, 100), (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(qv::evenly_spaced_lengths(10, 4), (std::vector<std::size_t>{1, 4, 7, 10}));
  EXPECT_EQ(qv::evenly_spaced_lengths(10, 1), std::vector<std::size_t>{10});
  EXPECT_EQ(qv::evenly_spaced_lengths(10, 0), std::vector<std::size_t>{10});
  // A long prefix is told apart by its end, so the label keeps the last four letters after two
  // dots. A single letter is shown whole.
  EXPECT_EQ(qv::prefix_labels(U"abcdefgh", {1, 8}), (std::vector<std::string>{"a", "..efgh"}));
  // The stored index counts from 0 and the shown one from 1.
  EXPECT_EQ(qv::indexed_name(qv::SeriesRef::entry("L", 1)), "L[2]");
  EXPECT_EQ(qv::char_display(U'\u00e9'), "\u00e9");
  EXPECT_EQ(qv::complex_text(1, 0), "1");
  EXPECT_EQ(qv::complex_text(1.23456, 2), "1.235 + 2i");
  EXPECT_FALSE(qv::json_matrix_rows(Json::array()));
  EXPECT_EQ(qv::computed_title("Depth"), "The computed depth");
}

// y is the length of the note, plus ten per letter of the other note.
NativeResult by_length(const Call& call) {
  // The weight of ten keeps the two texts apart in the result: three letters of note and two of
  // other give 3 + 20 = 23. Without the other note the answer is just the length of note.
  return outputs(static_cast<double>(call.text("note").size() + 10 * call.text("other").size()));
}

TEST(FiguresTextPrefixes, OneTextGrowsLetterByLetter) {
  figure_fixture::answer_with(by_length);
  const InputList inputs = {{"note", InputValue::text("abcde fghi")}};
  FigureContext context = figure_fixture::context_of(inputs);
  figure_fixture::calls().clear();
  qv::SampleBudget plenty = figure_fixture::budget_of(100);
  const auto grown = qv::text_prefix_figure(plenty, context);
  ASSERT_TRUE(grown);
  // The note has ten characters, the space included. Prefixes of 1 to 9 are evaluated, and the
  // tenth point is the full input, whose answer of 10 is already in the context.
  EXPECT_EQ(figure_fixture::calls().size(), 9u);
  EXPECT_EQ(grown->title, "Deflection for growing prefixes of note");
  EXPECT_EQ(grown->caption,
            "Deflection for the first 1, 2, ... letters of note; the last point is your full input (y = 10).");
  figure_fixture::calls().clear();
  // A budget of 4 gives the lengths 1, 4, 7 and 10, of which the last needs no call, so three
  // prefixes are recorded. The seven characters of "abcde f" include the space.
  qv::SampleBudget four = figure_fixture::budget_of(4);
  EXPECT_TRUE(qv::text_prefix_figure(four, context));
  std::vector<std::string> prefixes;
  for (const Call& call : figure_fixture::calls()) prefixes.push_back(call.text("note"));
  EXPECT_EQ(prefixes, (std::vector<std::string>{"a", "abcd", "abcde f"}));

  // A comma or a digit makes no prefix input.
  for (const char* text : {"abc, def", "abc 1"}) {
    FigureContext other = context;
    other.inputs = {{"note", InputValue::text(text)}};
    qv::SampleBudget budget = figure_fixture::budget_of(100);
    EXPECT_FALSE(qv::text_prefix_figure(budget, other)) << text;
  }
}

TEST(FiguresTextPrefixes, TwoTextsMakeAGridWithTheFullInputsFromTheBase) {
  figure_fixture::answer_with(by_length);
  const InputList inputs = {{"note", InputValue::text("abcdefghijkl")}, {"other", InputValue::text("mnopqrstuvwxyz")}};
  FigureContext context = figure_fixture::context_of(inputs);
  figure_fixture::calls().clear();
  // Eight samples are too few for a grid, and as with the choices the refusal has to come before
  // any call.
  qv::SampleBudget eight = figure_fixture::budget_of(8);
  EXPECT_FALSE(qv::text_prefix_figure(eight, context));
  EXPECT_TRUE(figure_fixture::calls().empty());

  qv::SampleBudget plenty = figure_fixture::budget_of(100);
  const auto grid = qv::text_prefix_figure(plenty, context);
  ASSERT_TRUE(grid);
  // The notes have 12 and 14 letters, yet the grid stays at 10 x 10 cells. The bottom-right one is
  // the full input and comes from the context, which leaves 99 evaluations for 100 cells. All
  // answers are positive, so each cell has the same class.
  EXPECT_EQ(figure_fixture::calls().size(), 99u);
  EXPECT_EQ(occurrences(grid->body, "qvp-hp\""), 100u);
  EXPECT_EQ(grid->title, "Deflection for the prefixes of note and other");
  EXPECT_EQ(grid->caption,
            "Each cell: deflection for the first letters of note (row, its last letters shown) and of other (column); "
            "the bottom-right cell is your full input.");
}

}  // namespace
