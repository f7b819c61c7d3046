/*
 * Checks solve_json, which turns request text into answer text, and the per-thread slot it leaves
 * behind. A solved request stores its cache key, Solution and work count there; text that is not
 * JSON leaves the slot as it was, and the other refusals tried here empty it. Where whole answers
 * are compared, the reference is often the same request taken through read_solve_request, solve
 * and solution_to_json. The slot outlives a single test, so tests that depend on its content first
 * set it themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "qv/base/json.hpp"
#include "qv/solver/last_solution.hpp"
#include "qv/solver/model_data.hpp"
#include "qv/solver/solve.hpp"
#include "qv/solver/solve_json.hpp"
#include "qv/solver/solve_request.hpp"
#include "qv/testing/solve_fixture.hpp"

namespace {

std::string solve_json(std::string_view request) { return qv::solve_json(solve_fixture::model(), request); }

// A request known to be solved, used to fill the slot before a test looks at what a later request
// does to it.
const char* const CHANNEL = R"({"key": "channel_flow", "inputs": {"b": "2 m", "y": "0.4 m", "v": "1.5 m/s"}})";

TEST(SolverSolveJson, TextThatIsNotJson) {
  // Emptied first, so that the assertion below proves this very call filled the slot and not an
  // earlier test.
  qv::last_solution_slot().reset();
  solve_json(CHANNEL);
  ASSERT_TRUE(qv::last_solution_slot());
  // Copied as a string, because the slot's own content may change with the next request.
  const std::string kept = qv::last_solution_slot()->cache_key;

  for (const char* request : {"hello", "", "{} x", "{\"key\": \"channel_flow\",\n \"inputs\": [}"}) {
    std::string answer = solve_json(request);
    const std::string fault = qv::json_read(request).error().text();
    // The reader's fault text is pasted in without escaping, so a request added to this list must
    // give a fault free of quotes and backslashes.
    EXPECT_EQ(answer, R"({"outcome":"UNRECOGNIZED_FORMAT","message":"not a JSON request: )" + fault + R"("})");
    EXPECT_NE(fault.find(" line "), std::string::npos) << fault;
    ASSERT_TRUE(qv::last_solution_slot()) << request;
    EXPECT_EQ(qv::last_solution_slot()->cache_key, kept);
  }
  // Written out in full once, since the loop above takes its expectation from the reader itself.
  // Lines and columns count from 1.
  EXPECT_EQ(solve_json("hello"),
            R"({"outcome":"UNRECOGNIZED_FORMAT","message":"not a JSON request: expected a value at line 1 column 1"})");
}

TEST(SolverSolveJson, OtherOutcomesEmptyTheSlot) {
  // These are valid JSON, yet none is solved. The slot is filled again before each one, so an
  // empty slot afterwards is the work of that request.
  for (const char* request : {"{}", "[]", "null", R"({"key": "channel_flow"})", R"({"key": 7})"}) {
    solve_json(CHANNEL);
    ASSERT_TRUE(qv::last_solution_slot());
    std::string answer = solve_json(request);
    EXPECT_FALSE(qv::last_solution_slot()) << request;
    // This request names a real capability and merely lacks inputs, so its answer differs. The
    // others, including the numeric key and the roots that are not objects, are read as having an
    // empty key.
    if (std::string_view(request) != R"({"key": "channel_flow"})") {
      EXPECT_EQ(answer, R"({"outcome":"INVALID_INPUT","message":"unknown capability ''","value":null,"unit":null})");
    }
  }
}

TEST(SolverSolveJson, NumericTargetIsNoTarget) {
  // Inputs may also be a list of pairs. The two requests differ in the target alone, so equal
  // answers show that 3 was ignored rather than refused.
  const std::string with_target =
      solve_json(R"({"key": "channel_flow", "inputs": [["b", 2], ["y", 0.4], ["v", "1.5"]], "target": 3})");
  const std::string without =
      solve_json(R"({"key": "channel_flow", "inputs": [["b", 2], ["y", 0.4], ["v", "1.5"]]})");
  EXPECT_EQ(with_target, without);
  EXPECT_NE(with_target.find(R"("outcome":"SOLVED")"), std::string::npos) << with_target;
}

TEST(SolverSolveJson, SlotHoldsTheLastSolvedRequestAndItsOwnWork) {
  const char* first = R"({"key": "typed_echo", "inputs": {"n": 5, "method": "fast", "loads": "1"}})";
  // The members stand in another order and an unknown one is added. The cache key below still runs
  // key, inputs, target, drops "x" and keeps 1.50 as it was written.
  const char* second =
      R"({"target": "echo", "inputs": {"n": 3, "method": "exact", "loads": [1.50, 2]}, "key": "typed_echo", "x": 1})";
  solve_json(first);
  ASSERT_TRUE(qv::last_solution_slot());
  EXPECT_EQ(qv::last_solution_slot()->work, 5u);

  const std::string answer = solve_json(second);
  ASSERT_TRUE(qv::last_solution_slot());
  // Refers to the slot itself, so no other request may be solved on this thread while it is in
  // use.
  const qv::LastSolution& last = *qv::last_solution_slot();
  EXPECT_EQ(last.cache_key, R"(["typed_echo",{"n":3,"method":"exact","loads":[1.50,2]},"echo"])");
  // The count belongs to this request alone: 3 for n = 3, not 8 together with the 5 before it.
  EXPECT_EQ(last.work, 3u);
  EXPECT_EQ(last.solution.outcome, "SOLVED");
  // 3 + 1.50 + 2 = 6.5.
  EXPECT_EQ(last.solution.value, 6.5);
  EXPECT_EQ(qv::solution_to_json(last.solution), answer);
  // The copy keeps what the JSON form leaves out.
  ASSERT_EQ(last.solution.texts.size(), 1u);
  EXPECT_EQ(last.solution.texts[0].text, "exact");
}

// Each answer is written into the storage the thread's previous answer left:
// nothing of an earlier answer may show in a later one, whatever the order.
TEST(SolverSolveJson, AnswersInheritNothingFromEarlierOnes) {
  // Rich answers stand next to poor ones: r = 1 fails the residual check and b = -1 m breaks a
  // condition, and both answers have fewer members than the solved ones around them. A leftover
  // member would show there.
  const char* const requests[] = {
      R"({"key": "typed_echo", "inputs": {"n": 2, "method": "fast", "loads": "1", "dT": 5, "T": "300 K"}})",
      CHANNEL,
      R"({"key": "root_terms", "inputs": {"a": 3, "b": "0.5 m", "mode": "plain"}})",
      R"({"key": "residual_check", "inputs": {"r": 0}})",
      R"({"key": "channel_flow", "inputs": [["b", "3 m"], ["y", 1], ["b", "2 m"], ["v", 2]]})",
      R"({"key": "residual_check", "inputs": {"r": 1}})",
      R"({"key": "typed_echo", "inputs": {"n": 3, "method": "exact", "loads": [1.50, 2]}})",
      R"({"key": "root_terms", "inputs": {"a": 3, "b": "-1 m"}})",
  };
  // In the second round the first request follows the last one, so it too is answered over earlier
  // storage.
  for (int round = 0; round < 2; ++round) {
    for (const char* request : requests) {
      const std::string answer = solve_json(request);
      const qv::SolveRequest read = qv::read_solve_request(qv::json_read(request).value());
      const qv::Solution fresh = qv::solve(solve_fixture::model(), read.key, read.inputs, read.target);
      EXPECT_EQ(answer, qv::solution_to_json(fresh)) << request;
      if (fresh.outcome != "SOLVED") continue;
      ASSERT_TRUE(qv::last_solution_slot()) << request;
      // The given texts are not part of the JSON form, so equal answers say nothing about them and
      // they are compared one by one.
      const std::vector<qv::GivenText>& texts = qv::last_solution_slot()->solution.texts;
      ASSERT_EQ(texts.size(), fresh.texts.size()) << request;
      for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].symbol, fresh.texts[i].symbol) << request;
        EXPECT_EQ(texts[i].unit, fresh.texts[i].unit) << request;
        // NaN marks a text input and is not equal to itself, so the two sides must first agree on
        // being NaN before their values are compared.
        EXPECT_EQ(std::isnan(texts[i].value), std::isnan(fresh.texts[i].value)) << request;
        if (!std::isnan(texts[i].value)) {
          EXPECT_EQ(texts[i].value, fresh.texts[i].value) << request;
        }
        EXPECT_EQ(texts[i].text, fresh.texts[i].text) << request;
      }
    }
  }
}

// A solved answer copies its capability's members as text made when the
// model loads: the same bytes as writing them member by member, escapes
// (in names, texts and symbols), empty members and a unitless primary
// included.
TEST(SolverSolveJson, CapabilityTextsAsTheWriterGivesThem) {
  // The raw string needs its own delimiter because the examples contain )" themselves. "quoted"
  // brings escapes and an empty assumption, "bare" has empty texts and no unit, "undeclared" has a
  // primary missing from its outputs, and "escaped" needs escapes in its symbols.
  const char* const model_text = R"json({
    "model": "texts", "relations": [],
    "kinds": {"length": {"unit": "m", "dim": ["0", "1", "0", "0", "0", "0", "0", "0"]}},
    "procedures": [
      {"key": "quoted", "name": "A \"quoted\" name \\ caf\u00e9", "method": "x = a\tb", "primary": "x",
       "assumptions": ["line\nbreak", "", "\u0001 control and a long enough text to pass sixteen bytes"],
       "structured_example": "solve('quoted', a=2)",
       "inputs": [{"symbol": "a", "kind": "length", "meaning": "length"}],
       "outputs": [{"symbol": "x", "kind": "length", "meaning": "twice \"a\"", "expr": {"*": [{"n": 2}, {"s": "a"}]}}]},
      {"key": "bare", "name": "", "method": "", "primary": "y",
       "structured_example": "solve('bare', a=2)",
       "inputs": [{"symbol": "a", "kind": "number", "meaning": "number"}],
       "outputs": [{"symbol": "y", "kind": "number", "meaning": "", "expr": {"s": "a"}}]},
      {"key": "undeclared", "name": "Primary not an output", "method": "z = a", "primary": "q",
       "structured_example": "solve('undeclared', a=2)",
       "inputs": [{"symbol": "a", "kind": "length", "meaning": "length"}],
       "outputs": [{"symbol": "z", "kind": "length", "meaning": "copy", "expr": {"s": "a"}}]},
      {"key": "escaped", "name": "Symbols with escapes", "method": "x = a", "primary": "x\\",
       "structured_example": "solve('escaped', a=2)",
       "inputs": [{"symbol": "a\"", "kind": "length", "meaning": "length"},
                  {"symbol": "k", "kind": "number", "meaning": "number"}],
       "outputs": [{"symbol": "x\\", "kind": "length", "meaning": "copy", "expr": {"s": "a\""}},
                   {"symbol": "n", "kind": "number", "meaning": "ratio", "expr": {"s": "k"}}]}
    ]
  })json";
  const qv::Model model = qv::load_pack(model_text).value();
  // The last request gives k before a", the reverse of the declared order, so the si list cannot
  // simply follow the declaration.
  for (const char* request : {R"({"key": "quoted", "inputs": {"a": "3 m"}})", R"({"key": "bare", "inputs": {"a": 0.5}})",
                              R"({"key": "undeclared", "inputs": {"a": "1 m"}})",
                              R"({"key": "escaped", "inputs": {"k": 0.25, "a\"": "2 m"}})"}) {
    const qv::SolveRequest read = qv::read_solve_request(qv::json_read(request).value());
    const qv::Solution fresh = qv::solve(model, read.key, read.inputs, read.target);
    ASSERT_EQ(fresh.outcome, "SOLVED") << request;
    EXPECT_EQ(qv::solve_json(model, request), qv::solution_to_json(fresh)) << request;
  }
  // Pins what is left out: the empty name, method and meaning and the absent assumptions give no
  // members, while the empty unit is still written as "".
  EXPECT_EQ(qv::solve_json(model, R"({"key": "bare", "inputs": {"a": 0.5}})"),
            R"({"outcome":"SOLVED","message":"","value":0.5,"unit":"","solved_for":"y","si":[["a",0.5]],)"
            R"("values":[["y",0.5,""]],"target":"y"})");
}

TEST(SolverSolveJson, SlotIsPerThread) {
  solve_json(CHANNEL);
  ASSERT_TRUE(qv::last_solution_slot());
  // join() returns before the flag is read, so a plain bool is enough. The slot is looked up
  // inside the new thread, which has solved nothing.
  bool other_thread_empty = false;
  std::thread([&] { other_thread_empty = !qv::last_solution_slot(); }).join();
  EXPECT_TRUE(other_thread_empty);
}

TEST(SolverSolveJson, FigureCacheKey) {
  struct Case {
    const char* request;
    const char* key;
  };
  // The key is an array of key, inputs and target, with null for what is absent or when the root
  // is not an object. Members are copied as given, so 1e999 keeps its digits and the object and
  // pair forms of the same inputs give different keys.
  const Case cases[] = {
      {R"({"key": "k", "inputs": {"b": "2 m"}, "target": "Q"})", R"(["k",{"b":"2 m"},"Q"])"},
      {R"({"inputs": [["b", 1e999]], "other": 1})", R"([null,[["b",1e999]],null])"},
      {R"({"key": 3, "target": null})", R"([3,null,null])"},
      {"[]", "[null,null,null]"},
      {"\"text\"", "[null,null,null]"},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::figure_cache_key(qv::json_read(c.request).value()), c.key) << c.request;
}

}  // namespace
