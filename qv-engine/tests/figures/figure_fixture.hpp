/*
 * Builds a one-procedure model whose native hook passes each evaluation to a function the test
 * installs. A test first calls answer_with, which also empties the record, then makes a budget or
 * a context and runs the code under test; hook stores the typed inputs in calls() and returns the
 * installed answer, and values_of reads the record back. The answer and the record are statics
 * shared by the tests of one binary, so a test that skips answer_with inherits the state the
 * previous one left.
 */
#pragma once

// A capability whose answer each test writes itself, so that a figure rule
// can be shown with an input that matters, one that does not, one that
// changes a category or one that is refused. Every evaluation is recorded.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "figures/figure_context.hpp"
#include "figures/sample_budget.hpp"
#include "qv/figures/figures_entry.hpp"
#include "qv/solver/model_data.hpp"
#include "qv/solver/native_hook.hpp"
#include "qv/solver/py_boundary.hpp"
#include "qv/solver/solve.hpp"

namespace figure_fixture {

// Each input is optional, so a test can pass just the symbols its rule needs. Two inputs carry
// limits: n is at least 1 and w at most 23.
inline constexpr const char* MODEL_TEXT = R"json({
  "model": "figure fixture", "relations": [],
  "kinds": {
    "length": {"unit": "m", "dim": ["0", "1", "0", "0", "0", "0", "0", "0"]},
    "force": {"unit": "N", "dim": ["1", "1", "-2", "0", "0", "0", "0", "0"]}
  },
  "procedures": [
    {"key": "probe", "name": "Probe", "method": "y = f(inputs)", "primary": "y", "native": true,
     "inputs": [
       {"symbol": "x", "kind": "length", "meaning": "span", "required": false},
       {"symbol": "p", "kind": "number", "meaning": "plain number", "required": false},
       {"symbol": "q", "kind": "number", "meaning": "second number", "required": false},
       {"symbol": "F", "kind": "force", "meaning": "load", "required": false},
       {"symbol": "n", "kind": "integer", "type": "integer", "meaning": "count", "min": 1, "required": false},
       {"symbol": "w", "kind": "integer", "type": "integer", "meaning": "wide count", "max": 23, "required": false},
       {"symbol": "loads", "kind": "number", "type": "vector", "meaning": "loads", "required": false},
       {"symbol": "grid", "kind": "number", "type": "matrix", "meaning": "grid", "required": false},
       {"symbol": "note", "type": "text", "meaning": "note", "required": false},
       {"symbol": "other", "type": "text", "meaning": "other note", "required": false},
       {"symbol": "net", "type": "edges", "meaning": "network", "required": false},
       {"symbol": "shape", "type": "choice", "choices": ["strip", "square", "circular"], "meaning": "Footing shape",
        "required": false},
       {"symbol": "flag", "type": "boolean", "meaning": "flag", "required": false}
     ],
     "outputs": [
       {"symbol": "y", "kind": "length", "meaning": "deflection"},
       {"symbol": "regime", "kind": "", "meaning": "regime"},
       {"symbol": "u", "kind": "length", "meaning": "uplift"}
     ]}
  ]
})json";

// The typed inputs of one evaluation.
struct Call {
  qv::TypedInputs inputs;

  // An Int is widened to double and a Float is returned as it is. A missing symbol and a value of
  // another kind both give absent, so pass a distinctive absent value where that matters.
  double number(const std::string& symbol, double absent = 0.0) const {
    auto it = inputs.find(symbol);
    if (it == inputs.end()) return absent;
    if (it->second.kind() == qv::CoercedValue::Kind::Int) return static_cast<double>(it->second.as_int());
    if (it->second.kind() == qv::CoercedValue::Kind::Float) return it->second.as_float();
    return absent;
  }
  std::string text(const std::string& symbol) const {
    auto it = inputs.find(symbol);
    if (it == inputs.end()) return std::string();
    if (it->second.kind() == qv::CoercedValue::Kind::Text) return it->second.as_text();
    if (it->second.kind() == qv::CoercedValue::Kind::Bool) return it->second.as_bool() ? "true" : "false";
    return std::string();
  }
};

using Answer = std::function<qv::NativeResult(const Call&)>;

// A static inside an inline function is one object for the whole program, so an answer set in a
// test is the one hook finds when the solver calls it.
inline Answer& answer() {
  static Answer current;
  return current;
}

inline std::vector<Call>& calls() {
  static std::vector<Call> recorded;
  return recorded;
}

inline qv::Json number(double x) { return qv::Json::number(qv::json_double_text(x)); }

// The declared output u is left out; a test that needs it must build its own NativeResult.
inline qv::NativeResult outputs(double y, const std::string& regime = "steady") {
  return qv::NativeResult::outputs({{"y", number(y)}, {"regime", qv::Json(regime)}}, 0.0);
}

// The call is recorded before the answer runs, so refused evaluations are recorded too. Without an
// installed answer the result is no_answer, because calling an empty std::function would throw.
inline void hook(qv::NativeResult& result, const std::string&, const qv::TypedInputs& inputs) {
  Call call{inputs};
  calls().push_back(call);
  result = answer() ? answer()(call) : qv::NativeResult::no_answer();
}

// Loaded once, on first use. The hook is attached inside the initialiser because the instance is
// const afterwards.
inline const qv::Model& model() {
  static const qv::Model instance = [] {
    qv::Model loaded = qv::load_pack(MODEL_TEXT).value();
    loaded.native_hook = &hook;
    return loaded;
  }();
  return instance;
}

// Sets the answer and forgets earlier calls.
inline void answer_with(Answer next) {
  answer() = std::move(next);
  calls().clear();
}

// The values a numeric input took in the recorded calls, in call order.
inline std::vector<double> values_of(const std::string& symbol) {
  // NAN stands in for a missing or non-numeric input, so the result keeps one entry per call and
  // its positions match calls().
  std::vector<double> out;
  for (const Call& call : calls()) out.push_back(call.number(symbol, NAN));
  return out;
}

// A budget that allows `left` evaluations and is never short of time.
inline qv::SampleBudget budget_of(std::uint64_t left) {
  // The clock stands still at the start value, so the elapsed time stays 0 and the count is what
  // runs out.
  qv::SampleBudget budget;
  budget.clock = [] { return std::uint64_t{1000}; };
  budget.start = 1000;
  budget.model = &model();
  budget.key = "probe";
  budget.budget = left;
  return budget;
}

// The request's context, from a solve at the inputs themselves.
inline qv::FigureContext context_of(const qv::InputList& inputs) {
  // Install the answer first: this solve uses the same model and hook, and what it evaluates is
  // recorded in calls() ahead of later samples. If no context results, the caller gets a default
  // one, not a test failure.
  const qv::Solution base = qv::solve(model(), "probe", inputs, std::nullopt);
  auto context = qv::figure_context(model(), "probe", inputs, base);
  return context ? *context : qv::FigureContext{};
}

}  // namespace figure_fixture
