#include "qv/reader/label_numbers.hpp"
#include "qv/reader/single_numbers.hpp"
#include "qv/reader/stated_lists.hpp"
#include "qv/reader/symbol_values.hpp"
#include "qv/reader/worded_values.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qv/question/matching.hpp"
#include "qv/question/written_numbers.hpp"
#include "reader/reader_fixture.hpp"

namespace {

using reader_fixture::read_values;
using Words = std::vector<std::string>;

// The placed values as "symbol=value" in symbol order, values as JSON.
std::string placed(const qv::ReadingState& state) {
  std::map<std::string, std::string> sorted;
  for (const auto& [symbol, value] : state.inputs) {
    std::string text = qv::json_write(qv::input_value_to_json(value));
    if (value.is_int()) text = "int " + text;
    sorted[symbol] = text;
  }
  std::string out;
  for (const auto& [symbol, text] : sorted) out += (out.empty() ? "" : " ") + symbol + "=" + text;
  return out;
}

Words texts(const std::vector<qv::Doubt>& doubts) {
  Words out;
  for (const qv::Doubt& d : doubts) out.push_back(qv::doubt_text(d));
  return out;
}

// The written texts of the claimed tokens, joined by blanks.
std::string claimed(const reader_fixture::Passes& p) {
  std::string out;
  for (std::size_t i = 0; i < p.tokens.size(); ++i) {
    if (p.state.claimed[i]) out += (out.empty() ? "" : " ") + p.tokens[i].text;
  }
  return out;
}

struct Case {
  const char* key;
  const char* question;
  const char* values;
  std::uint64_t unread;
  Words doubts;
};

void check(const Case& c) {
  const reader_fixture::Passes p = read_values(c.key, c.question);
  EXPECT_EQ(placed(p.state), c.values) << c.question;
  EXPECT_EQ(p.state.unread, c.unread) << c.question;
  EXPECT_EQ(texts(p.state.doubts), c.doubts) << c.question;
}

TEST(AskSymbolValues, Assignments) {
  const Case cases[] = {
      {"channel_flow", "Q = 6 m^3/s", "Q=\"6 m^3/s\"", 0, {}},
      {"channel_flow", "q = 6 m^3/s", "Q=\"6 m^3/s\"", 0, {}},
      // The 6 is left to the number pass, where it fits no input either.
      {"channel_flow", "Q: 6", "", 1, {"Q needs a unit of its kind"}},
      {"channel_flow", "n = 0.013", "n=0.013", 0, {}},
      {"channel_flow", "S = 2 %", "S=0.02", 0, {}},
      {"channel_flow", "n = 3 m", "", 1, {"n is a pure number, but a unit is written after it"}},
      // Two values of one input: the form keeps neither.
      {"channel_flow", "n = 0.012 and n = 0.013", "", 0, {"n is given twice"}},
      {"channel_flow", "n = 0.013 and n = 0.013", "n=0.013", 0, {"n is given twice"}},
      {"pile_mix", "y = 2", "", 1, {}},
      {"pile_mix", "method = Direct", "method=\"Direct\"", 0, {}},
      {"pile_mix", "method = direct, N = 4", "N=4.0 method=\"direct\"", 0, {}},
      {"pile_mix", "method = direct flow", "", 0, {"method is written as an expression this reader does not read"}},
      {"pile_mix", "label = north.", "label=\"north\"", 0, {}},
      {"pile_mix", "LL = 45 %", "LL=45.0", 0, {}},
      {"pile_mix", "w = 18 %", "w=0.18", 0, {}},
      {"routing", "I = [1, 2, 3]", "I=[1,2,3]", 0, {}},
      // A list for a number input stays for the list pass, which has no
      // input to give it.
      {"channel_flow", "n = [1, 2]", "", 1, {}},
      {"channel_flow", "Q =", "", 0, {}},
  };
  for (const Case& c : cases) check(c);
}

TEST(AskSymbolValues, ClaimsTheTokensItUses) {
  EXPECT_EQ(claimed(read_values("channel_flow", "Q = 6 m^3/s")), "Q = 6 m ^ 3 / s");
  EXPECT_EQ(claimed(read_values("channel_flow", "S = 2 % here")), "S = 2 %");
  EXPECT_EQ(claimed(read_values("channel_flow", "Q: 6")), "");
  EXPECT_EQ(claimed(read_values("pile_mix", "so y = 2")), "2");
}

// Symbols as people write them name the inputs spelled in Latin letters.
TEST(AskSymbolValues, WrittenSymbols) {
  qv::ProcedureSpec p;
  for (const char* symbol : {"Ngamma", "s0", "ds", "sp", "Ca", "ep", "gam", "rho_d", "dtheta", "sigma"}) {
    qv::InputSpec in;
    in.symbol = symbol;
    p.inputs.push_back(in);
  }
  const std::pair<const char*, const char*> cases[] = {
      {"N\u03b3", "Ngamma"}, {"\u03c3'0", "s0"}, {"\u0394\u03c3", "ds"},   {"\u03c3'p", "sp"},
      {"C\u03b1", "Ca"},     {"e_p", "ep"},         {"\u03b3sat", "gam"},      {"\u03c1d", "rho_d"},
      {"\u0394\u03b8", "dtheta"}, {"\u03c3n", "sigma"}, {"x", ""}, {"", ""}};
  for (const auto& [written, symbol] : cases) {
    const qv::InputSpec* input = qv::input_named_by(p, written, reader_fixture::index().model_words);
    EXPECT_EQ(input ? input->symbol : std::string(), symbol) << written;
  }
  // Two inputs spelled alike: neither.
  qv::InputSpec twin;
  twin.symbol = "d_theta";
  p.inputs.push_back(twin);
  EXPECT_EQ(qv::input_named_by(p, "\u0394\u03b8", reader_fixture::index().model_words), nullptr);
}

TEST(AskStatedLists, ReadAndPlaced) {
  const Case cases[] = {
      {"routing", "inflow [1.2, 1.5, 1.8]", "I=[1.2,1.5,1.8]", 0, {}},
      // One list for two required list inputs goes only where its words say.
      {"routing", "depths 1.2, 1.5, 1.8 and 2.0", "", 1, {}},
      {"routing", "outflow [1, 2] and inflow [3, 4]", "I=[3,4] O=[1,2]", 0, {}},
      {"routing", "values [1, 2] and [3, 4]", "I=[1,2] O=[3,4]", 0, {}},
      // Lists the words do not tell apart stay out of the form.
      {"routing", "inflow [1, 2] inflow [3, 4]", "", 0,
       {"which list is which is not clear from the words before them"}},
      {"routing", "[1] [2] [3]", "I=[1] O=[2]", 1, {}},
      {"routing", "[1, oops]", "", 0, {"a list that is not a list of numbers"}},
      // Points that no input takes as points are no lists to place in order.
      {"routing", "(0, 0) and (3, 4)", "", 2,
       {"points written as pairs are read only by a documented form",
        "points written as pairs are read only by a documented form"}},
      {"optional_vector_matrix", "[[0, 0], [3, 4]]", "P=[[0,0],[3,4]]", 0, {}},
      {"required_vector_matrix", "[[0, 0], [3, 4]]", "", 1, {}},
      {"required_vector_matrix", "[[0, 0], [3, 4]] [1, 2]", "w=[1,2]", 1, {}},
  };
  for (const Case& c : cases) check(c);
}

TEST(AskStatedLists, NumberRuns) {
  struct Run {
    const char* key;
    const char* question;
    const char* claimed;
  };
  const Run runs[] = {
      {"routing", "depths 1.2, 1.5, 1.8 and 2.0", "1.2 1.5 1.8 2.0"},
      {"routing", "1.2 and 1.5", ""},
      {"routing", "1.2, 1.5", ""},
      {"routing", "1, 2 and 3, 4", ""},
      {"routing", "1, 2, and 3, 4", ""},
      {"routing", "1, 2, and 3.", "1 2 3"},
      {"channel_flow", "1, 2, 3", ""},
  };
  for (const Run& r : runs) {
    EXPECT_EQ(claimed(read_values(r.key, r.question)), r.claimed) << r.question;
  }
}

TEST(AskSingleNumbers, PlacedByUnitAndWords) {
  const Case cases[] = {
      {"channel_flow", "A 3 m wide channel carries a discharge of 2 m^3/s at a flow depth of 0.8 m.",
       "Q=\"2 m^3/s\" b=\"3 m\" y=\"0.8 m\"", 0, {}},
      {"channel_flow", "width 3 kg", "", 1, {}},
      {"channel_flow", "Q = 10 ^ 3 m^3/s", "", 1, {"Q needs a unit of its kind"}},
      {"pile_mix", "porosity 5 %", "p=5.0", 0, {}},
      {"pile_mix", "water content 5 %", "w=0.05", 0, {}},
      {"pile_mix", "liquid limit 45 %", "LL=45.0", 0, {}},
      {"pile_mix", "pile count 4", "N=int 4", 0, {}},
      {"pile_mix", "pile count 4.5", "", 1, {}},
      {"pile_mix", "pile count 5 %", "", 1, {}},
      // Two numbers claim the channel width alike: neither is placed.
      {"channel_flow", "channel width 3 m, channel width 4 m", "", 2, {}},
      // Words that fit no input place nothing, whatever the unit.
      // The 2 m left over could be the width too: neither goes in the form.
      {"channel_flow", "mean velocity 2 m and width 3 m", "", 2, {}},
      {"channel_flow", "depth 2 m and width 3 m", "b=\"3 m\" y=\"2 m\"", 0, {}},
      // The only input of its unit's kind takes it when no word next to it
      // names another quantity.
      {"channel_flow", "carries 2 m^3/s", "Q=\"2 m^3/s\"", 0, {}},
      // A heading's number states nothing.
      {"channel_flow", "Problem 7: carries 2 m^3/s", "Q=\"2 m^3/s\"", 0, {}},
      {"channel_flow", "Project no. 12 carries 2 m^3/s", "Q=\"2 m^3/s\"", 0, {}},
  };
  for (const Case& c : cases) check(c);
}

TEST(AskSingleNumbers, LoneNumberRule) {
  qv::ProcedureSpec lone = reader_fixture::procedure("pile_mix");
  lone.inputs = {reader_fixture::typed("k", "k value", "number"), reader_fixture::typed("x", "x", "number", false)};
  lone.outputs = {question_fixture::output("G", "group capacity")};
  const auto run = [&](const qv::ProcedureSpec& p, const std::string& question) {
    return reader_fixture::read_numbers(p, question);
  };
  EXPECT_EQ(placed(run(lone, "use 7 here").state), "k=7.0");
  EXPECT_EQ(run(lone, "group capacity for 7").state.unread, 1u);
  EXPECT_EQ(run(lone, "use 7 and 8").state.unread, 2u);
  qv::ProcedureSpec named = lone;
  named.inputs[0].meaning = "soil stiffness";
  EXPECT_EQ(run(named, "use 7 here").state.unread, 1u);
  qv::ProcedureSpec two_required = lone;
  two_required.inputs[1].required = true;
  EXPECT_EQ(run(two_required, "use 7 here").state.unread, 1u);
}

// A value right before or after an input's own phrase goes to that input;
// the longest phrase wins ("wall friction angle" over "friction angle").
TEST(AskSingleNumbers, PlacedByPhrase) {
  qv::ProcedureSpec wall = reader_fixture::procedure("pile_mix");
  wall.inputs = {reader_fixture::typed("phi", "friction angle of the backfill", "number"),
                 reader_fixture::typed("delta", "wall friction angle", "number"),
                 question_fixture::input("H", "length", "wall height"),
                 question_fixture::input("B", "length", "base width")};
  wall.inputs[0].phrase = "friction angle";
  wall.inputs[1].phrase = "wall friction angle";
  wall.inputs[2].phrase = "height";
  wall.inputs[3].phrase = "width";
  wall.outputs = {question_fixture::output("P", "thrust on the wall")};
  struct Case {
    const char* question;
    const char* values;
    std::uint64_t unread;
  };
  const Case cases[] = {
      {"wall friction angle 20 and friction angle 30", "delta=20.0 phi=30.0", 0},
      {"friction angle of 30, wall friction angle: 20", "delta=20.0 phi=30.0", 0},
      {"a 6 m high wall on a base 2 m wide", "B=\"2 m\" H=\"6 m\"", 0},
      {"thrust on a wall of height 6 m", "H=\"6 m\"", 0},
      // Two values named by one phrase: neither is placed.
      {"height 6 m, height 7 m", "", 2},
      // A unit the table does not know fits no input.
      {"height 6 furlongs/s", "", 1},
  };
  for (const Case& c : cases) {
    const reader_fixture::Passes p = reader_fixture::read_numbers(wall, c.question);
    const qv::ReadingState& state = p.state;
    EXPECT_EQ(placed(state), c.values) << c.question;
    EXPECT_EQ(state.unread, c.unread) << c.question;
    EXPECT_EQ(texts(state.doubts), Words{}) << c.question;
  }
  const reader_fixture::Passes p = reader_fixture::read_numbers(wall, "height 6 furlongs/s");
  const qv::ReadingState& state = p.state;
  EXPECT_EQ(state.unplaced, Words{"6 furlongs/s"});
  EXPECT_EQ(state.unknown_units, Words{"furlongs/s"});
}

// Rates written "/h" or "per hour" carry the reciprocal unit.
TEST(AskSingleNumbers, RatesPerUnit) {
  struct Case {
    const char* question;
    const char* unit;  // "" for none
  };
  const Case cases[] = {{"k = 4 per hour", "1/h"}, {"k = 4 /h", "1/h"}, {"k = 4/day", "1/day"},
                        {"k = 4 per week", ""},    {"k = 4 / 2", ""},   {"k = 4 m/s", "m/s"},
                        // "a" before a unit of time is "per"; not for a time itself nor before other units.
                        {"k = 12 L a second", "L/s"}, {"k = 1 mm a day", "mm/day"}, {"k = 3 day a week", "day"},
                        {"k = 5 m a side", "m"}, {"k = 5 m^3 s^-1", "m^3*s^-1"}};
  for (const Case& c : cases) {
    const auto tokens = qv::tokenize_question(c.question);
    const std::optional<qv::UnitReading> unit = qv::stated_unit(tokens, 2);
    EXPECT_EQ(unit ? unit->unit_text : "", c.unit) << c.question;
  }
}

// A number word is a number before a unit of time after "after", "within"
// or "in"; elsewhere it counts things and stays a word. "An hour" after
// such a word is one hour, unless an amount or a rate is said over it.
TEST(AskSingleNumbers, NumberWordsOfTime) {
  const std::pair<const char*, double> cases[] = {{"after two days of pumping", 2.0}, {"within three hours", 3.0},
                                                  {"in twelve months", 12.0},        {"for seven days the flows", 0.0},
                                                  {"after two layers", 0.0},         {"in the ten years", 0.0},
                                                  {"after two days/week", 0.0},      {"for an hour at a time", 1.0},
                                                  {"stays flooded for an hour and a half", 1.5},
                                                  {"within half an hour", 0.5},      {"over a day", 1.0},
                                                  {"for an hour per day", 0.0},      {"60 mm in an hour", 60.0},
                                                  {"75 mm an hour", 75.0}};
  for (const auto& [text, value] : cases) {
    auto tokens = qv::tokenize_question(text);
    qv::join_written_numbers(tokens);
    double read = 0.0;
    for (const qv::Token& t : tokens) {
      if (t.kind == qv::TokenKind::Number) read = t.number;
    }
    EXPECT_EQ(read, value) << text;
  }
}

TEST(AskSingleNumbers, SaturatingInt) {
  EXPECT_EQ(qv::saturating_int(4.9), 4);
  EXPECT_EQ(qv::saturating_int(-4.9), -4);
  EXPECT_EQ(qv::saturating_int(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(qv::saturating_int(-1e300), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(qv::saturating_int(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(AskStatedLists, ListDepth) {
  EXPECT_EQ(qv::list_depth(question_fixture::json("[]")), 1u);
  EXPECT_EQ(qv::list_depth(question_fixture::json("[[]]")), 2u);
  EXPECT_EQ(qv::list_depth(question_fixture::json("[[1, 2], [3, 4]]")), 2u);
  EXPECT_EQ(qv::list_depth(question_fixture::json("[1, [2]]")), 1u);
  EXPECT_EQ(qv::list_depth(question_fixture::json("3")), 0u);
}

}  // namespace

// The reader knows a model's quantities only by the model's own words: the
// same question read with and without them.
TEST(AskModelWords, ReadWithTheModelsWords) {
  qv::ProcedureSpec pipe = question_fixture::procedure(
      "pipe", "Pipe", "hydraulics",
      {question_fixture::input("D", "length", "pipe diameter"), question_fixture::input("L", "length", "pipe length"),
       reader_fixture::typed("c", "cohesion", "number", false)});
  const qv::ModelWords words = qv::read_model_words(question_fixture::json(R"({"reader": {
      "measures": {"long": "length"},
      "sized_nouns": [{"nouns": ["pipe"], "units": ["mm"], "measure": "diameter"}],
      "stated_values": [{"phrase": "cohesionless", "input": "cohesion", "value": 0}],
      "refused_units": ["ksf"]}})"));
  struct Read {
    std::string values;
    Words unknown_units;
  };
  const auto read = [&](const std::string& text, const qv::ModelWords& model_words) {
    const auto tokens = qv::tokenize_question(text);
    const qv::Question question = qv::question_of(tokens, model_words);
    qv::ReadingState state(question, pipe, reader_fixture::index(), reader_fixture::model().kinds);
    qv::place_worded_values(state);
    qv::place_single_numbers(state);
    return Read{placed(state), state.unknown_units};
  };
  const Read sized = read("a 300 mm pipe 600 m long", words);
  EXPECT_EQ(sized.values, "D=\"300 mm\" L=\"600 m\"");
  EXPECT_EQ(read("a 300 mm pipe 600 m long", qv::no_model_words()).values, "");
  EXPECT_EQ(read("cohesionless fill", words).values, "c=0.0");
  EXPECT_EQ(read("cohesionless fill", qv::no_model_words()).values, "");
  EXPECT_EQ(read("a 300 mm pipe 600 m long at 12 ksf", words).unknown_units, Words{"ksf"});
  EXPECT_EQ(read("a 300 mm pipe 600 m long at 12 ksf", qv::no_model_words()).unknown_units, Words{});
}
