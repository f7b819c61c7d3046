/*
 * Checks how entered values, given as text, numbers or JSON, become the typed value an input spec
 * asks for. Many of the tests run tables through two helpers: `accepted` returns the coerced value
 * and `failure` the refusal's message. Whole messages are compared, which fixes the wording and
 * also which of several checks speaks first. Limits, choices and meanings are set on the spec by
 * each test, and the last test covers the splitting helpers on their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/base/number_text.hpp"
#include "qv/solver/value_text.hpp"
#include "solver/coerce.hpp"

namespace {

using qv::CoercedValue;
using qv::Edge;
using qv::InputValue;
using qv::Json;

InputValue text(const char* t) { return InputValue::text(t); }
InputValue json(std::string_view t) { return qv::input_value_from_json(qv::json_read(t).value()); }

// The symbol "x" is what the refusal messages begin with. Limits, choices and meaning are left for
// the test to set.
qv::InputSpec spec_of(const char* type) {
  qv::InputSpec spec;
  spec.symbol = "x";
  spec.type = type;
  return spec;
}

// The message of a refusal, "<none>" for a refusal without one, "<ok>" when accepted.
std::string failure(const qv::InputSpec& spec, const InputValue& value) {
  auto result = qv::coerce_input(spec, value);
  if (result.ok()) return "<ok>";
  return result.error().message.value_or("<none>");
}

// A refusal is reported as a test failure together with its message. The placeholder text returned
// then keeps the caller from reading a value that is not there.
CoercedValue accepted(const qv::InputSpec& spec, const InputValue& value) {
  auto result = qv::coerce_input(spec, value);
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message.value_or("<none>"));
  return result.ok() ? result.value() : CoercedValue::text("<refused>");
}

TEST(SolverCoerce, UnknownTypes) {
  // Type names have to match exactly, case included: "Integer" is as unknown as "number".
  EXPECT_EQ(failure(spec_of("number"), InputValue::integer(1)), "x: unknown input type 'number'");
  EXPECT_EQ(failure(spec_of("Integer"), InputValue::integer(1)), "x: unknown input type 'Integer'");
  EXPECT_EQ(failure(spec_of(""), InputValue::integer(1)), "x: unknown input type ''");
}

TEST(SolverCoerce, Integers) {
  struct Case {
    InputValue value;
    std::int64_t expected;
  };
  // Commas and underscores are dropped wherever they stand, so "1,5" is 15 and not 1.5, and "1,,2"
  // is 12. The minus sign U+2212 reads like a hyphen. "2.0" and "1e3" count as whole numbers.
  // INT64_MAX has to come through digit for digit, although a double would round it to 2 ** 63.
  const Case cases[] = {
      {text("1,000"), 1000},     {text("1_000"), 1000},  {text(" +12 "), 12},  {text("\u22127"), -7},
      {text("2.0"), 2},          {text("1e3"), 1000},    {text("1,5"), 15},    {text("12_"), 12},
      {text("1,,2"), 12},        {text("-0"), 0},        {InputValue::real(-0.0), 0},
      {InputValue::integer(INT64_MAX), INT64_MAX},       {InputValue::real(9007199254740992.0), 9007199254740992},
      {text("\u22122.0"), -2},   {text("9223372036854775807"), INT64_MAX},
  };
  for (const Case& c : cases) {
    CoercedValue v = accepted(spec_of("integer"), c.value);
    // Ends the test on a wrong kind, so that `as_int` is read only from an integer.
    ASSERT_EQ(v.kind(), CoercedValue::Kind::Int);
    EXPECT_EQ(v.as_int(), c.expected);
  }
  struct Refusal {
    InputValue value;
    const char* message;
  };
  // 1e16 is whole but lies above 2 ** 53, where doubles no longer hold every whole number, so it
  // is refused as inexact; 2 ** 53 itself is accepted above. Text is quoted in the message and
  // numbers are not, and JSON values appear in Python's spelling, True and None. A space does not
  // group digits, unlike a comma.
  const Refusal refusals[] = {
      {text("2.5"), "x: expected a whole number written exactly, got '2.5'"},
      {text("99999999999999999999"), "x: expected a whole number written exactly, got '99999999999999999999'"},
      {InputValue::real(1e16), "x: expected a whole number written exactly, got 1e+16"},
      {InputValue::real(0.5), "x: expected a whole number written exactly, got 0.5"},
      {json("true"), "x: expected a whole number, got True"},
      {text("inf"), "x: 'inf' is not a finite number"},
      {InputValue::real(NAN), "x: nan is not a finite number"},
      {text(""), "x: '' is not a number"},
      {text("1 000"), "x: '1 000' is not a number"},
      {json("null"), "x: None is not a number"},
      {json("[1, 2]"), "x: [1, 2] is not a number"},
  };
  for (const Refusal& r : refusals) EXPECT_EQ(failure(spec_of("integer"), r.value), r.message);
}

TEST(SolverCoerce, IntegerBounds) {
  qv::InputSpec spec = spec_of("integer");
  spec.min = qv::Bound{0.0, "0"};
  spec.max = qv::Bound{1000.0, "1000"};
  EXPECT_EQ(failure(spec, InputValue::integer(-1)), "x: must be at least 0, got -1");
  // The message shortens the value to six significant digits: 1234567 becomes 1.23457e+06.
  EXPECT_EQ(failure(spec, InputValue::integer(1234567)), "x: must be at most 1000, got 1.23457e+06");
  // Both limits are inclusive: 0 and 1000 themselves are accepted.
  EXPECT_EQ(accepted(spec, InputValue::integer(0)).as_int(), 0);
  EXPECT_EQ(accepted(spec, text("1,000")).as_int(), 1000);
  spec.min.reset();
  spec.max = qv::Bound{2.0, "2"};
  EXPECT_EQ(failure(spec, text("3")), "x: must be at most 2, got 3");
}

TEST(SolverCoerce, BooleansChoicesAndTexts) {
  qv::InputSpec boolean = spec_of("boolean");
  // Outer spaces and letter case do not matter. The last text is a no-break space, the digit 0 and
  // a tab, so trimming has to cover more than ASCII blanks.
  for (auto [value, expected] : std::vector<std::pair<InputValue, bool>>{
           {text(" Yes "), true}, {text("TRUE"), true}, {InputValue::integer(1), true}, {json("true"), true},
           {text("no"), false}, {InputValue::integer(0), false}, {json("false"), false}, {text("\u00A00\t"), false}}) {
    EXPECT_EQ(accepted(boolean, value), CoercedValue::boolean(expected)) << qv::input_plain_text(value);
  }
  EXPECT_EQ(failure(boolean, text("y")), "x: expected true or false, got 'y'");
  // The integers 1 and 0 stand for true and false, but a real 1.0 does not.
  EXPECT_EQ(failure(boolean, InputValue::real(1.0)), "x: expected true or false, got 1.0");
  EXPECT_EQ(failure(boolean, json("null")), "x: expected true or false, got None");

  qv::InputSpec choice = spec_of("choice");
  choice.choices = {"strip", "Square", "circular"};
  // Matching ignores case and outer spaces, but the result takes the spelling of the list: "square
  // " gives "Square".
  EXPECT_EQ(accepted(choice, text("square ")), CoercedValue::text("Square"));
  EXPECT_EQ(accepted(choice, text("STRIP")), CoercedValue::text("strip"));
  EXPECT_EQ(failure(choice, text("hex")), "x: one of strip, Square, circular; got 'hex'");
  // With no choices left any answer is refused, and the list in the message is empty.
  choice.choices.clear();
  EXPECT_EQ(failure(choice, text("hex")), "x: one of ; got 'hex'");

  qv::InputSpec words = spec_of("text");
  words.min_length = 2;
  words.max_length = 3;
  EXPECT_EQ(failure(words, text("a")), "x: needs at least 2 characters, got 1");
  // Free text is not trimmed: the leading space counts towards the minimum of 2 and stays in the
  // value.
  EXPECT_EQ(accepted(words, text(" a")), CoercedValue::text(" a"));
  // Length is counted in characters, not bytes. Three µ take six bytes in UTF-8 and still fit the
  // maximum of 3.
  EXPECT_EQ(accepted(words, text("\u00B5\u00B5\u00B5")), CoercedValue::text("\u00B5\u00B5\u00B5"));
  EXPECT_EQ(failure(words, text("abcd")), "x: allows at most 3 characters, got 4");
  EXPECT_EQ(failure(words, InputValue::integer(12)), "x: expected text, got 12");
  EXPECT_EQ(failure(words, json("{\"a\": 1}")), "x: expected text, got {'a': 1}");
}

TEST(SolverCoerce, EntryNumbersAndFloatTexts) {
  // The second argument is the name that starts the error message.
  EXPECT_EQ(qv::read_entry_number(text("1,000"), "d").value(), 1000.0);
  EXPECT_EQ(qv::read_entry_number(text("\u22122.5e1"), "d").value(), -25.0);
  EXPECT_EQ(qv::read_entry_number(InputValue::integer(3), "d").value(), 3.0);
  EXPECT_EQ(qv::read_entry_number(text("1e400"), "d").error(), "d: '1e400' is not a finite number");
  EXPECT_EQ(qv::read_entry_number(text("abc"), "d").error(), "d: 'abc' is not a number");
  EXPECT_EQ(qv::read_entry_number(json("false"), "d").error(), "d: expected a number, got False");
  EXPECT_EQ(qv::read_entry_number(json("{\"a\": 1}"), "d").error(), "d: {'a': 1} is not a number");
  // A JSON number beyond the range of a double is reported as nan when read on its own; as an
  // entry of a JSON list it is shown as written, 1e999.
  EXPECT_EQ(qv::read_entry_number(json("1e999"), "d").error(), "d: nan is not a finite number");
}

TEST(SolverCoerce, Vectors) {
  qv::InputSpec spec = spec_of("vector");
  const CoercedValue one_two_three = CoercedValue::vector({1, 2, 3});
  // Spaces, commas, semicolons, tabs and line breaks all separate entries, as does the em space
  // U+2003. A run of separators counts as one, so "2,,3" makes no empty entry.
  for (const char* t : {"1 2 3", "1,2,3", "[1; 2; 3]", "1, 2,,3", " [1\u2003 2 3] ", "1\n2\t3"}) {
    EXPECT_EQ(accepted(spec, text(t)), one_two_three) << t;
  }
  EXPECT_EQ(accepted(spec, json(R"([1, "2", 3.5])")), CoercedValue::vector({1, 2, 3.5}));
  // An object stands for its keys: 1 and 2 are read and the zeros are ignored.
  EXPECT_EQ(accepted(spec, json(R"({"1": 0, "2": 0})")), CoercedValue::vector({1, 2}));
  // Commas split a text into entries, but inside one entry they group digits.
  EXPECT_EQ(accepted(spec, text("1,000")), CoercedValue::vector({1, 0}));
  EXPECT_EQ(accepted(spec, json(R"(["\u22121.5", "1,000"])")), CoercedValue::vector({-1.5, 1000}));
  for (const InputValue& empty : {text(""), text("[]"), json("[]")}) {
    EXPECT_EQ(accepted(spec, empty), CoercedValue::vector({}));
  }
  // Only one pair of outer brackets is removed. What is left, "[1, 2]", splits into "[1" and "2]",
  // and the first of them is reported.
  EXPECT_EQ(failure(spec, text("[[1, 2]]")), "x: '[1' is not a number");
  EXPECT_EQ(failure(spec, json("[1, true]")), "x: expected a number, got True");
  EXPECT_EQ(failure(spec, json("[[1, 2]]")), "x: [1, 2] is not a number");
  EXPECT_EQ(failure(spec, json("[1, 1e999]")), "x: 1e999 is not a finite number");
  // Short entries take a quicker path; on both sides of its limits they read as parse_double reads them.
  const char* const entries[] = {"0.1", "135.01", "-0.0", "1e22", "1e23", "3e-22", "3e-23", "0.1234567890123456",
                                 "123456789012345678", "1234567890123456789", "9007199254740993", "-12.5E+2"};
  std::string list = "[";
  std::vector<double> expected;
  for (const char* entry : entries) {
    // The text holds just the opening bracket before the first entry, so a comma is added from the
    // second entry on.
    list += std::string(list.size() > 1 ? ", " : "") + entry;
    expected.push_back(qv::parse_double(entry).value());
  }
  const CoercedValue read = accepted(spec, json(list + "]"));
  ASSERT_EQ(read.kind(), CoercedValue::Kind::Vector);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(read.as_vector()[i], expected[i]) << entries[i];
    // -0.0 and 0.0 compare equal, so a lost sign would pass the check above; the sign bit shows
    // it.
    EXPECT_EQ(std::signbit(read.as_vector()[i]), std::signbit(expected[i])) << entries[i];
  }
  // A single number, a boolean or null has no entries at all, and such a value is refused without
  // a message.
  for (const InputValue& shapeless : {InputValue::integer(5), InputValue::real(1.5), json("null"), json("true")}) {
    EXPECT_EQ(failure(spec, shapeless), "<none>");
  }
  spec.min_length = 3;
  EXPECT_EQ(failure(spec, text("1 2")), "x: needs at least 3 entries, got 2");
  // Empty text is a valid vector of no entries, so only the minimum length turns it down.
  EXPECT_EQ(failure(spec, text("")), "x: needs at least 3 entries, got 0");
  spec.min_length.reset();
  spec.max_length = 3;
  EXPECT_EQ(failure(spec, text("1 2 3 4")), "x: allows at most 3 entries, got 4");
  EXPECT_EQ(failure(spec, text("1 2 3 y")), "x: 'y' is not a number");  // numbers are read first
}

// A unit after the list or after each number, converted to the unit the
// input's meaning names; otherwise the refusal says which unit the list is in.
TEST(SolverCoerce, VectorsWithUnits) {
  struct Case {
    const char* meaning;
    InputValue value;
    std::vector<double> numbers;
    const char* refusal;
  };
  // The target unit, m^3/s, is found within the words of the meaning.
  const char* demands = "demand at nodes 1..N in m^3/s (node 1, the source, takes 0)";
  // A number without a unit takes the next unit written after it: in "40, 50 L/s, 1 m^3/s" both 40
  // and 50 are in L/s and become 0.04 and 0.05. Entries of a JSON list stand alone, so the bare 50
  // after "40 L/s" stays 50. A unit of another kind is refused with the expected unit named, and a
  // meaning without a unit allows plain numbers only.
  const Case cases[] = {
      {demands, text("0, 40, 50, 30 L/s"), {0, 0.04, 0.05, 0.03}, ""},
      {demands, text("0 L/s, 40 L/s, 50L/s, 0.03 m^3/s"), {0, 0.04, 0.05, 0.03}, ""},
      {demands, text("40, 50 L/s, 1 m^3/s"), {0.04, 0.05, 1}, ""},
      {demands, text("1, 2 m^3 / s"), {1, 2}, ""},
      {demands, json(R"(["40 L/s", 50, "0.03"])"), {0.04, 50, 0.03}, ""},
      {demands, text("0, 40 kg"), {}, "x is a list of numbers in m^3/s: a unit written with it must be like m^3/s, not 'kg'"},
      {demands, text("L/s 1"), {}, "x: 'L/s' is not a number"},
      {demands, text("1, 2, 3y"), {}, "x: '3y' is not a number"},
      {"water contents in %", text("10, 12.5 %"), {10, 12.5}, ""},
      {"water contents in %", text("10 kg"), {}, "x is a list of numbers in %: a unit written with it must be like %, not 'kg'"},
      {"azimuths of the legs in degrees", text("90, 180 deg, 45\u00B0"), {90, 180, 45}, ""},
      {"Hazen-Williams C of each pipe", text("120, 130 mm"), {}, "x takes plain numbers, without a unit: 'mm' is not a number"},
  };
  for (const Case& c : cases) {
    qv::InputSpec spec = spec_of("vector");
    spec.meaning = c.meaning;
    const std::string shown = qv::input_value_text(c.value);
    // An empty refusal marks a row whose value has to be accepted.
    if (*c.refusal != '\0') {
      EXPECT_EQ(failure(spec, c.value), c.refusal) << shown;
    } else {
      EXPECT_EQ(accepted(spec, c.value), CoercedValue::vector(c.numbers)) << shown;
    }
  }
}

TEST(SolverCoerce, Matrices) {
  qv::InputSpec spec = spec_of("matrix");
  const CoercedValue two_by_two = CoercedValue::matrix({{1, 2}, {3, 4}});
  // Rows are split at semicolons or by their brackets. A trailing semicolon adds no empty row, and
  // a surplus closing bracket at the end is ignored.
  for (const char* t : {"1 2; 3 4", "[[1, 2], [3, 4]]", "[[1,2],[3,4]]", "[1 2]; [3 4]", "1 2; 3 4;", " [[1 2]\n [3 4]] ",
                        "[[1, 2],[3, 4]]]"}) {
    EXPECT_EQ(accepted(spec, text(t)), two_by_two) << t;
  }
  // A string used as a row is taken apart by characters: "12" is the row 1, 2 and not the number
  // 12.
  EXPECT_EQ(accepted(spec, json(R"(["12", "34"])")), two_by_two);
  EXPECT_EQ(accepted(spec, json(R"([[1, 2], ["3", 4.0]])")), two_by_two);
  // An object used as a row gives its keys, so {"1": 0} is the row holding 1.
  EXPECT_EQ(accepted(spec, json(R"([{"1": 0}, [2]])")), CoercedValue::matrix({{1}, {2}}));
  const char* rectangular = "x: expected a rectangular matrix (rows of equal length)";
  // A matrix without any entry gets the same refusal as one with uneven rows, so an accepted
  // matrix has at least one entry.
  for (const InputValue& bad : {text("1 2; 3"), text(""), text("[]"), text("[[]]"), text(";"), json("[]"), json("[[]]"),
                                json("[[1], [2, 3]]")}) {
    EXPECT_EQ(failure(spec, bad), rectangular) << qv::input_value_text(bad);
  }
  EXPECT_EQ(failure(spec, text("1 2; 3 z")), "x: 'z' is not a number");
  EXPECT_EQ(failure(spec, text("1 2; z")), "x: 'z' is not a number");  // entries before shape
  EXPECT_EQ(accepted(spec, text("[[1, 2] [3, 4]]")), two_by_two);  // the comma between rows is optional
  EXPECT_EQ(failure(spec, text("[[1, 2], 3]")), "x: '2]' is not a number");
  // A flat list has no rows, so its shape is refused without a message, as a single number is.
  EXPECT_EQ(failure(spec, json("[1, 2]")), "<none>");
  EXPECT_EQ(failure(spec, InputValue::integer(5)), "<none>");
}

TEST(SolverCoerce, EdgesFromText) {
  qv::InputSpec spec = spec_of("edges");
  struct Case {
    const char* text;
    std::vector<Edge> edges;
  };
  // The form with a dash is tried first, then the form with spaces. "1-2 4 5" has one part too
  // many for a dash and a weight, so it becomes an edge from "1-2" to "4" with weight 5. A line
  // break does not separate edges: "1-2\n2-3" is one edge between the nodes "1-2" and "2-3". Empty
  // pieces between separators are skipped, and empty text gives no edges.
  const Case cases[] = {
      {"1-2 0.5; 2-3 0.7", {{"1", "2", 0.5}, {"2", "3", 0.7}}},
      {"1 2, 2 3", {{"1", "2", {}}, {"2", "3", {}}}},
      {"A \u2013 B", {{"A", "B", {}}}},
      {"1-2 \u22124", {{"1", "2", -4.0}}},
      {"1-2 4;", {{"1", "2", 4.0}}},
      {"1-2\n2-3", {{"1-2", "2-3", {}}}},
      {" A - B  +1.5e1 ;; C-D 2 ", {{"A", "B", 15.0}, {"C", "D", 2.0}}},
      {"1-2 4 5", {{"1-2", "4", 5.0}}},
      {"p\u00E9-q 3", {{"p\u00E9", "q", 3.0}}},
      {"1-2 1e", {{"1-2", "1e", {}}}},  // not a weight, so the space form reads it
      {"-B 2", {{"-B", "2", {}}}},
      {"", {}},
      // Surrounding brackets, as a question writes the list.
      {"[1-2, 2-3, 3-4, 4-1, 2-4]", {{"1", "2", {}}, {"2", "3", {}}, {"3", "4", {}}, {"4", "1", {}}, {"2", "4", {}}}},
      {" [ 1-2 0.5; 2-3 0.7 ] ", {{"1", "2", 0.5}, {"2", "3", 0.7}}},
      {"[]", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(accepted(spec, text(c.text)), CoercedValue::edges(c.edges)) << c.text;
  struct Refusal {
    const char* text;
    const char* message;
  };
  // Weights are all or nothing across the list, so "1-2 4; 2-3" fails although each piece can be
  // read. In "1-2 .." the dots are taken for a weight, and so the refusal is about the number and
  // not about the edge.
  const Refusal refusals[] = {
      {"1-2 4; 2-3", "x: give a weight for every edge or for none"},
      {"A-B-C", "x: cannot read the edge 'A-B-C'; write 'A-B 4' or 'A B 4'"},
      {"A", "x: cannot read the edge 'A'; write 'A-B 4' or 'A B 4'"},
      {"1-2 x y", "x: cannot read the edge '1-2 x y'; write 'A-B 4' or 'A B 4'"},
      {"1-2 ..", "x: '..' is not a number"},
      // Every piece is read before any edge is built.
      {"1-2 x; A-B-C", "x: cannot read the edge 'A-B-C'; write 'A-B 4' or 'A B 4'"},
  };
  for (const Refusal& r : refusals) EXPECT_EQ(failure(spec, text(r.text)), r.message) << r.text;
}

TEST(SolverCoerce, EdgesFromLists) {
  qv::InputSpec spec = spec_of("edges");
  EXPECT_EQ(accepted(spec, json("[[1, 2, 0.5], [2, 3, 0.7]]")),
            CoercedValue::edges({{"1", "2", 0.5}, {"2", "3", 0.7}}));
  // A string gives its characters as the items and an object its keys, so "AB" is the edge from A
  // to B. Numbers become names in the way they are written, 1.0 as "1.0", and names are trimmed.
  EXPECT_EQ(accepted(spec, json(R"(["AB", {"C": 1, "D": 2}, [1.0, " E "]])")),
            CoercedValue::edges({{"A", "B", {}}, {"C", "D", {}}, {"1.0", "E", {}}}));
  EXPECT_EQ(failure(spec, json(R"([["A"]])")), "x: each edge is (u, v) or (u, v, weight); got ['A']");
  EXPECT_EQ(failure(spec, json(R"(["A-B"])")), "x: 'B' is not a number");  // three items: A, - and B
  EXPECT_EQ(failure(spec, json(R"(["ABCD"])")), "x: each edge is (u, v) or (u, v, weight); got ['A', 'B', 'C', 'D']");
  // The second name is empty once trimmed, so the count of items is right but a node is missing.
  EXPECT_EQ(failure(spec, json(R"([["A", " "]])")), "x: an edge needs two node names; got ['A', ' ']");
  EXPECT_EQ(failure(spec, json(R"([[1, 2, "x"]])")), "x: 'x' is not a number");
  EXPECT_EQ(failure(spec, json(R"([[1, 2, null]])")), "x: None is not a number");
  // A number in place of the list, or an entry that is not a list, gives a refusal without a
  // message, even when a readable edge comes before it.
  EXPECT_EQ(failure(spec, InputValue::integer(5)), "<none>");
  EXPECT_EQ(failure(spec, json("[5]")), "<none>");
  EXPECT_EQ(failure(spec, json("[[1, 2], null]")), "<none>");
  spec.min_length = 2;
  // The limits count edges, not nodes: one pair is 1 entry.
  EXPECT_EQ(failure(spec, json("[[1, 2]]")), "x: needs at least 2 entries, got 1");
  spec.min_length.reset();
  spec.max_length = 1;
  EXPECT_EQ(failure(spec, text("1 2, 2 3")), "x: allows at most 1 entries, got 2");
}

TEST(SolverCoerce, SplittingEntries) {
  EXPECT_EQ(qv::split_entries(" [1, 2] "), (std::vector<std::string>{"1", "2"}));
  // Only the outer pair of brackets goes, so the inner one stays part of the entry.
  EXPECT_EQ(qv::split_entries("[[1]]"), (std::vector<std::string>{"[1]"}));
  // A lone opening bracket has no partner, so it is kept as an entry.
  EXPECT_EQ(qv::split_entries("["), (std::vector<std::string>{"["}));
  EXPECT_TRUE(qv::split_entries(" ;, ").empty());
  // Text is never a list of items here, even when it looks like one; cutting up text is left to
  // `split_entries`.
  EXPECT_FALSE(qv::input_items(text("[1]")).has_value());
  // Items come out as input values of their own kind: 1 as an integer, "a" as text, and null as a
  // JSON value.
  EXPECT_EQ(qv::input_items(json("[1, \"a\", null]")).value(),
            (std::vector<InputValue>{InputValue::integer(1), text("a"), InputValue::json(Json())}));
}

}  // namespace
