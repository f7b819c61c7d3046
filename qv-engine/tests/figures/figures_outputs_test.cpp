/*
 * Checks how the outputs of an answer are turned into what a figure shows: the series to plot, the
 * shade, the note, the numbers and the axis labels. A solution becomes a list of FigureOutput;
 * figure_series picks SeriesRef items from that list, and output_number and output_label look such
 * a reference up in it again. Most tests write the list by hand with num, list_of and out. The
 * last one gets it from a solved fixture model.
 */
#include <gtest/gtest.h>

#include "figures/figure_context.hpp"
#include "figures/figure_fixture.hpp"

namespace {

using qv::FigureOutput;
using qv::Json;
using qv::SeriesRef;

// Takes the number as text, which lets a test write 1e999, a value that no double can hold.
Json num(const char* text) { return Json::number(text); }

// A nullptr among the texts becomes a JSON null entry.
Json list_of(std::initializer_list<const char*> texts) {
  Json out = Json::array();
  for (const char* text : texts) out.push_back(text ? num(text) : Json());
  return out;
}

// The value comes second here because most outputs need no unit or meaning; the struct itself has
// it last.
FigureOutput out(std::string symbol, Json value, std::string unit = "", std::string meaning = "") {
  return FigureOutput{std::move(symbol), std::move(unit), std::move(meaning), std::move(value)};
}

TEST(FiguresSeries, TheFocusTakesUpToTwoCompanionsOfItsUnitWithinAFactor30) {
  struct Case {
    const char* name;
    std::vector<FigureOutput> outputs;
    // Expected references in plotting order, the focus first when it is numeric.
    std::vector<SeriesRef> series;
  };
  // Q is the focus throughout. With Q = 2, a Q2 of 100 is 50 times larger and stays out, while 40
  // is 20 times larger and joins; V has another unit. The -4 of B is judged by its size, and C is
  // left out because A and B already fill the two places. Unit "1" or no unit gives no companions,
  // nor does a focus of 0, which allows no ratio. A focus that is text gives way to the numeric A.
  const Case cases[] = {
      {"50 times",
       {out("Q", num("2"), "m^3/s"), out("V", num("1"), "m/s"), out("Q2", num("100"), "m^3/s")},
       {SeriesRef::whole("Q")}},
      {"20 times",
       {out("Q", num("2"), "m^3/s"), out("V", num("1"), "m/s"), out("Q2", num("40"), "m^3/s")},
       {SeriesRef::whole("Q"), SeriesRef::whole("Q2")}},
      {"four of one unit",
       {out("Q", num("2"), "m"), out("A", num("3"), "m"), out("B", num("-4"), "m"), out("C", num("5"), "m")},
       {SeriesRef::whole("Q"), SeriesRef::whole("A"), SeriesRef::whole("B")}},
      {"unit 1", {out("Q", num("2"), "1"), out("A", num("3"), "1")}, {SeriesRef::whole("Q")}},
      {"no unit", {out("Q", num("2")), out("A", num("3"))}, {SeriesRef::whole("Q")}},
      {"target 0", {out("Q", num("0"), "m"), out("A", num("3"), "m")}, {SeriesRef::whole("Q")}},
      {"focus not numeric", {out("Q", Json("high"), "m"), out("A", num("3"), "m")}, {SeriesRef::whole("A")}},
      {"list of 5",
       {out("regime", Json("a")), out("L", list_of({"1", "2", "3", "4", "5"}))},
       {SeriesRef::entry("L", 0), SeriesRef::entry("L", 1), SeriesRef::entry("L", 2), SeriesRef::entry("L", 3)}},
      {"list of 7", {out("L", list_of({"1", "2", "3", "4", "5", "6", "7"}))}, {}},
      {"list with null", {out("L", list_of({"1", nullptr}))}, {}},
      {"focus list first",
       {out("M", list_of({"1"})), out("Q", list_of({"1", "2"}))},
       {SeriesRef::entry("Q", 0), SeriesRef::entry("Q", 1)}},
  };
  // Lists are plotted entry by entry: five entries give the first four, while seven entries, or a
  // null among them, give no series at all. A list under the focus symbol goes before M, although
  // M stands first.
  for (const Case& c : cases) EXPECT_EQ(qv::figure_series(c.outputs, "Q"), c.series) << c.name;
}

TEST(FiguresSeries, DefaultShadeIsTheFirstShortLabelThatIsNoFormNorExact) {
  // phase_form holds a short text, so it is its name that rules it out. Two labels are left, and
  // the earlier one is taken.
  EXPECT_EQ(qv::default_shade({out("phase_form", Json("x")), out("result_exact", Json(true)),
                               out("regime", Json("laminar")), out("case", Json("b"))}),
            "regime");
  // A number and a text of 49 characters do not serve as labels, so the result stays empty.
  EXPECT_EQ(
      qv::default_shade({out("phase_form", Json("x")), out("Q", num("1")), out("long", Json(std::string(49, 'a')))}),
      std::nullopt);
}

TEST(FiguresSeries, AnswerNoteJoinsAShortSecondTextOrPutsTheNumberFirst) {
  // "Q = 2.5 m/s" has 11 characters, "V = 0.75 m/s" 12.
  const std::vector<FigureOutput> pair = {out("Q", num("2.5"), "m/s"), out("V", num("0.75"), "m/s")};
  // V is added although the series passed in name Q alone.
  EXPECT_EQ(qv::answer_note(pair, "Q", {SeriesRef::whole("Q")}), "Q = 2.5 m/s;  V = 0.75 m/s");

  // The focus text takes 8 + 27 = 35 characters. With the separator (3) and the text of V (12) the
  // note would reach 50, so the focus stands alone.
  const std::string unit27(27, 'u');
  const std::vector<FigureOutput> long_focus = {out("Q", num("2.5"), unit27), out("V", num("0.75"), "m/s")};
  EXPECT_EQ(qv::answer_note(long_focus, "Q", {}), "Q = 2.5 " + unit27);

  // A list focus: the two texts side by side when they fit the note, else
  // the number alone.
  const Json five = list_of({"1", "2", "3", "4", "5"});
  const std::vector<FigureOutput> short_list = {out("L", five, "m"), out("Q", num("2"), "m")};
  // The list text has 23 characters, the separator 3 and the number 7; the 33 together still fit.
  EXPECT_EQ(qv::answer_note(short_list, "L", {}), "L = [1, 2, 3, 4, ...] m;  Q = 2 m");
  const std::string unit32(32, 'v');
  const std::vector<FigureOutput> long_list = {out("regime", Json("a")), out("L", five, "m"),
                                               out("Q", num("2"), unit32)};
  // Here the text of Q has 38 characters, and joined to the list it would make 64. The number is
  // kept and the focus dropped, the reverse of the long number above.
  EXPECT_EQ(qv::answer_note(long_list, "L", {}), "Q = 2 " + unit32);
  // No other number: the text output takes its neighbour as a number would.
  EXPECT_EQ(qv::answer_note({out("regime", Json("laminar")), out("case", Json("b"))}, "regime", {}),
            "regime = laminar;  case = b");
  EXPECT_EQ(qv::answer_note({}, "Q", {}), "");
}

TEST(FiguresSeries, OutputNumberReadsOnlyTheFirstOutputOfTheSymbol) {
  const Json five = list_of({"1", "2", "3", "4", "5"});
  const std::vector<FigureOutput> outputs = {out("L", five), out("Q", Json("x")), out("Q", num("3")),
                                             out("R", num("1e999"))};
  // Entries count from zero, so entry 4 is the fifth and last value, and entry 5 is past the end
  // and gives no number.
  EXPECT_EQ(qv::output_number(outputs, SeriesRef::entry("L", 4)), 5.0);
  EXPECT_EQ(qv::output_number(outputs, SeriesRef::entry("L", 5)), std::nullopt);
  // A list has no number as a whole; it has to be read by entry.
  EXPECT_EQ(qv::output_number(outputs, SeriesRef::whole("L")), std::nullopt);
  // The first Q is text, and the search does not go on to the second Q, which holds 3.
  EXPECT_EQ(qv::output_number(outputs, SeriesRef::whole("Q")), std::nullopt);
  // 1e999 is beyond the range of a double, so it counts as no number instead of as infinity.
  EXPECT_EQ(qv::output_number(outputs, SeriesRef::whole("R")), std::nullopt);
  EXPECT_EQ(qv::output_number(outputs, SeriesRef::whole("missing")), std::nullopt);
  // An empty list is a valid list of no numbers, while a single null makes the whole list fail.
  EXPECT_EQ(qv::json_number_list({}), std::vector<double>{});
  EXPECT_EQ(qv::json_number_list({num("1"), Json()}), std::nullopt);
}

TEST(FiguresSeries, OutputValueTextByKindOfValue) {
  Json long_list = Json::array();
  // One entry repeated 401 times: too long a list to get any text, not even a shortened one.
  for (int i = 0; i < 401; ++i) long_list.push_back(num("1"));
  // An object with re and im is written as a complex number; the object below, with other keys,
  // gets no text.
  Json complex = Json::object();
  complex.set("re", num("1.5"));
  complex.set("im", num("-2"));
  Json other = Json::object();
  other.set("a", num("1"));
  struct Case {
    FigureOutput output;
    std::optional<std::string> text;
  };
  // Numbers are rounded to four significant digits, so 0.000123456 becomes 0.0001235. Lists show
  // four entries and then dots, and one entry that is not a number leaves the list without text.
  // The unit "1" is not written, and a yes/no or a complex value drops its unit even when one is
  // given.
  const Case cases[] = {
      {out("k", num("2.123456"), "1"), "k = 2.123"},
      {out("Q", num("0.000123456"), "m^3/s"), "Q = 0.0001235 m^3/s"},
      {out("L", list_of({"1", "2", "3", "4", "5"}), "m"), "L = [1, 2, 3, 4, ...] m"},
      {out("L", list_of({"1", "2.5"})), "L = [1, 2.5]"},
      {out("L", long_list), std::nullopt},
      {out("L",
           [] {
             Json mixed = Json::array();
             mixed.push_back(Json::number("1"));
             mixed.push_back(Json("a"));
             return mixed;
           }()),
       std::nullopt},
      {out("ok", Json(true)), "ok = yes"},
      {out("ok", Json(false), "m"), "ok = no"},
      {out("z", complex, "m"), "z = 1.5 - 2i"},
      {out("regime", Json("laminar")), "regime = laminar"},
      {out("o", other), std::nullopt},
      {out("n", Json()), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::output_value_text(c.output), c.text) << c.output.symbol;
}

TEST(FiguresSeries, OutputLabelNamesEntriesFromOneWithTheUnitAfter) {
  // The later meanings already mention their unit, in different places, to show that the label
  // does not repeat it.
  const std::vector<FigureOutput> outputs = {
      out("L", list_of({"1", "2"}), "kN", "loads on the beam"),
      out("k", num("1"), "1", "ratio"),
      out("s", num("1"), "m"),
      out("t", num("1"), "m", std::string(70, 'a')),
      out("q0", num("1"), "m^2/s", "flow at x = 0 (m^2/s, positive toward x = L)"),
      out("xd", num("1"), "m", "divide at (m); outside 0..L: no divide"),
      out("v", num("1"), "m/s", "discharge (Darcy velocity, m/s)"),
      out("d", num("1"), "m", "distance from 1 to 2, positive downstream (m)")};
  // The reference counts from zero and the label from one, so entry 1 reads "entry 2". The first
  // letter is raised.
  EXPECT_EQ(qv::output_label(outputs, SeriesRef::entry("L", 1)), "Loads on the beam, entry 2 (kN)");
  EXPECT_EQ(qv::output_label(outputs, SeriesRef::whole("k")), "Ratio");
  // Without a meaning the symbol takes its place.
  EXPECT_EQ(qv::output_label(outputs, SeriesRef::whole("s")), "S (m)");
  // Of the 70 letters 61 are kept, the raised one included, and three dots follow before the unit.
  EXPECT_EQ(qv::output_label(outputs, SeriesRef::whole("t")), "A" + std::string(60, 'a') + "... (m)");
  // The unit once, at the end; what the meaning says after it is a note.
  EXPECT_EQ(qv::output_label(outputs, SeriesRef::whole("q0")), "Flow at x = 0 (m^2/s)");
  // The text is cut after the unit, so the remark behind the semicolon goes.
  EXPECT_EQ(qv::output_label(outputs, SeriesRef::whole("xd")), "Divide at (m)");
  // The unit stands inside a longer bracket; it is taken out and the rest of the bracket stays.
  EXPECT_EQ(qv::output_label(outputs, SeriesRef::whole("v")), "Discharge (Darcy velocity) (m/s)");
  // The words after the comma come before the unit, so they belong to the label and are kept.
  EXPECT_EQ(qv::output_label(outputs, SeriesRef::whole("d")), "Distance from 1 to 2, positive downstream (m)");
  // No output is called q, so the symbol itself becomes the label.
  EXPECT_EQ(qv::output_label(outputs, SeriesRef::whole("q")), "Q");
}

TEST(FiguresSeries, SolutionOutputsTakeMeaningsFromTheProcedureOrTheSolvedSymbol) {
  // The answer has to be set before qv::solve runs the model. It returns y and an output named
  // extra.
  figure_fixture::answer_with([](const figure_fixture::Call&) {
    return qv::NativeResult::outputs({{"y", figure_fixture::number(2)}, {"extra", Json("e")}}, 0.0);
  });
  const qv::Solution solved = qv::solve(figure_fixture::model(), "probe", {}, std::nullopt);
  const std::vector<FigureOutput> outputs = qv::solution_outputs(figure_fixture::model(), "probe", solved);
  ASSERT_EQ(outputs.size(), 2u);
  // The meaning and unit of y come from the model, as the answer gives just a value. For extra
  // there is no meaning, and it is passed on with an empty one.
  EXPECT_EQ(outputs[0].meaning, "deflection");
  EXPECT_EQ(outputs[0].unit, "m");
  EXPECT_EQ(outputs[1].meaning, "");

  // A solution for one symbol, asked for under a procedure the model does not have: the single
  // output is built from solved_for, unit and value.
  qv::Solution relation;
  relation.solved_for = "h";
  relation.unit = "m";
  relation.value = 2.5;
  // The copied values are not listed, but there must be some: a null value still gives an output
  // while they are there, and none once they are cleared.
  relation.values = solved.values;
  const std::vector<FigureOutput> one = qv::solution_outputs(figure_fixture::model(), "no_such", relation);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].symbol, "h");
  EXPECT_EQ(one[0].value, Json::number("2.5"));
  relation.value = std::nullopt;
  EXPECT_TRUE(qv::solution_outputs(figure_fixture::model(), "no_such", relation)[0].value.is_null());
  relation.values.clear();
  EXPECT_TRUE(qv::solution_outputs(figure_fixture::model(), "no_such", relation).empty());
  // A known procedure decides the focus before solved_for does; the h of the solution is used when
  // the procedure is unknown.
  EXPECT_EQ(qv::focus_symbol(figure_fixture::model(), "probe", relation), "y");
  EXPECT_EQ(qv::focus_symbol(figure_fixture::model(), "no_such", relation), "h");
}

}  // namespace
