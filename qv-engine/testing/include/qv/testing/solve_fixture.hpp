/*
 * Builds one shared model from a JSON pack held in the source, then attaches a hook in code, since
 * a function pointer cannot be written in JSON. The three capabilities marked native each have a
 * branch in hook(), which picks it by key, reads the typed inputs and fills the result; root_terms
 * carries its formulas in the pack instead. Keys and symbols are matched as strings, so a rename
 * in the text must be made in hook() too.
 */
#pragma once

// A small model for solve's tests, the qv-solve tool and the solve benchmark:
// native capabilities answered by a test hook, and one capability whose
// outputs are expression trees.

#include <cmath>
#include <map>
#include <string>

#include "qv/runtime/work_limit.hpp"
#include "qv/solver/model_data.hpp"
#include "qv/solver/native_hook.hpp"
#include "qv/solver/py_boundary.hpp"

namespace solve_fixture {

// The first three procedures declare outputs without an expression, and hook() fills them under
// the same symbols. In root_terms, a=3 and b=0.5 m give x = 3*0.5 = 1.5, w = (3 - 2)^(1/2) = 1 and
// z = exp(-1000*0.5), about 7e-218. An a below 2 puts a negative number under the root, and b = 1
// already takes z below the smallest double, to 0.
inline constexpr const char* MODEL_TEXT = R"json({
  "model": "fixture", "relations": [],
  "kinds": {
    "length": {"unit": "m", "dim": ["0", "1", "0", "0", "0", "0", "0", "0"]},
    "velocity": {"unit": "m/s", "dim": ["0", "1", "-1", "0", "0", "0", "0", "0"]},
    "flow_rate": {"unit": "m^3/s", "dim": ["0", "3", "-1", "0", "0", "0", "0", "0"]},
    "temperature": {"unit": "K", "dim": ["0", "0", "0", "0", "1", "0", "0", "0"]},
    "temperature_difference": {"unit": "K", "dim": ["0", "0", "0", "0", "1", "0", "0", "0"], "difference": true}
  },
  "procedures": [
    {"key": "channel_flow", "name": "Channel flow", "method": "Q = v*b*y", "primary": "Q", "native": true,
     "assumptions": ["uniform flow", "rectangular section"],
     "structured_example": "solve('channel_flow', b='2 m', y='0.4 m', v='1.5 m/s')",
     "inputs": [
       {"symbol": "b", "kind": "length", "meaning": "channel width"},
       {"symbol": "y", "kind": "length", "meaning": "flow depth"},
       {"symbol": "v", "kind": "velocity", "meaning": "mean velocity"},
       {"symbol": "c", "kind": "number", "meaning": "loss coefficient", "required": false}
     ],
     "outputs": [
       {"symbol": "Q", "kind": "flow_rate", "meaning": "discharge"},
       {"symbol": "regime", "kind": "", "meaning": "flow regime"}
     ]},
    {"key": "typed_echo", "name": "Typed echo", "method": "total = n + sum(loads)", "primary": "total",
     "native": true, "structured_example": "solve('typed_echo', n=2, method='fast', loads='1 2')",
     "inputs": [
       {"symbol": "n", "kind": "integer", "type": "integer", "meaning": "number of pipes", "min": 1},
       {"symbol": "method", "type": "choice", "choices": ["fast", "exact"], "meaning": "method"},
       {"symbol": "loads", "kind": "number", "type": "vector", "meaning": "loads in kN"},
       {"symbol": "links", "type": "edges", "meaning": "links", "required": false},
       {"symbol": "k", "kind": "integer", "meaning": "whole count", "required": false},
       {"symbol": "dT", "kind": "temperature_difference", "meaning": "temperature rise", "required": false},
       {"symbol": "T", "kind": "temperature", "meaning": "temperature", "required": false},
       {"symbol": "x", "kind": "number", "meaning": "plain number", "required": false}
     ],
     "outputs": [
       {"symbol": "total", "kind": "number", "meaning": "total"},
       {"symbol": "echo", "kind": "", "meaning": "the inputs as the hook saw them"}
     ]},
    {"key": "residual_check", "name": "Residual check", "method": "y = 1.5", "primary": "y", "native": true,
     "assumptions": ["a self-check ran"], "structured_example": "solve('residual_check', r=0)",
     "inputs": [{"symbol": "r", "kind": "number", "meaning": "residual"}],
     "outputs": [{"symbol": "y", "kind": "length", "meaning": "value"}]},
    {"key": "root_terms", "name": "Root terms", "method": "x = a*b", "primary": "x",
     "structured_example": "solve('root_terms', a=3, b='0.5 m')",
     "inputs": [
       {"symbol": "a", "kind": "number", "meaning": "coefficient"},
       {"symbol": "b", "kind": "length", "meaning": "length"},
       {"symbol": "mode", "type": "choice", "choices": ["plain", "scaled"], "meaning": "mode", "required": false},
       {"symbol": "extra", "type": "vector", "meaning": "extra values", "required": false}
     ],
     "outputs": [
       {"symbol": "x", "kind": "length", "meaning": "product", "expr": {"*": [{"s": "a"}, {"s": "b"}]}},
       {"symbol": "w", "kind": "number", "meaning": "root",
        "expr": {"^": [{"+": [{"s": "a"}, {"n": -2}]}, {"q": [1, 2]}]}},
       {"symbol": "z", "kind": "number", "meaning": "decay",
        "expr": {"f": "exp", "a": [{"*": [{"n": -1000}, {"s": "b"}]}]}}
     ],
     "conditions": [{"text": "b > 0", "diff": {"s": "b"}, "op": ">"}],
     "equations": [{"lhs": {"s": "x"}, "rhs": {"*": [{"s": "a"}, {"s": "b"}]}}]}
  ]
})json";

// A JSON number is held as its text and a bare double does not convert to qv::Json, so the value
// is spelled out first.
inline qv::Json number(double x) { return qv::Json::number(qv::json_double_text(x)); }

// Turns one typed input into JSON, keeping the kind it arrived with visible: an integer, a text
// and a boolean each stay what they are. A matrix is reduced to a single word, so its entries
// cannot be checked through the echo.
inline qv::Json echo_value(const qv::CoercedValue& value) {
  switch (value.kind()) {
    case qv::CoercedValue::Kind::Float:
      // JSON has no spelling for infinity or NaN, so such a value is echoed as a string.
      return std::isfinite(value.as_float()) ? number(value.as_float()) : qv::Json("non-finite");
    case qv::CoercedValue::Kind::Int:
      return qv::Json::integer(value.as_int());
    case qv::CoercedValue::Kind::Text:
      return qv::Json(value.as_text());
    case qv::CoercedValue::Kind::Bool:
      return qv::Json(value.as_bool());
    case qv::CoercedValue::Kind::Vector: {
      qv::Json out = qv::Json::array();
      for (double x : value.as_vector()) out.push_back(number(x));
      return out;
    }
    case qv::CoercedValue::Kind::Matrix:
      return qv::Json("matrix");
    case qv::CoercedValue::Kind::Edges: {
      qv::Json out = qv::Json::array();
      for (const qv::Edge& edge : value.as_edges()) {
        qv::Json item = qv::Json::array();
        item.push_back(qv::Json(edge.first));
        item.push_back(qv::Json(edge.second));
        // An edge without a weight gives an array of two items, one with a weight an array of
        // three, so an absent weight differs from a weight of 0.
        if (edge.weight) item.push_back(number(*edge.weight));
        out.push_back(std::move(item));
      }
      return out;
    }
  }
  return qv::Json();
}

// channel_flow: Q = v*b*y, refused for b <= 0, no answer for c < 0.
// typed_echo: echoes every typed input, keys sorted, after n units of
// counted work. residual_check: y = 1.5
// with the residual r. Any other key: no answer.
inline void hook(qv::NativeResult& result, const std::string& key, const qv::TypedInputs& inputs) {
  if (key == "channel_flow") {
    const double b = inputs.at("b").as_float();
    // Written as a negated comparison so that NaN is refused along with zero and negative widths.
    if (!(b > 0)) {
      result = qv::NativeResult::invalid("channel width must be positive");
      return;
    }
    // c is optional in the model, so it is looked up with find. An absent c and c = 0 both go on
    // to the result, and c does not enter Q.
    if (auto c = inputs.find("c"); c != inputs.end() && c->second.as_float() < 0) {
      result = qv::NativeResult::no_answer();
      return;
    }
    // The model's own example, b = 2, y = 0.4 and v = 1.5, gives 1.5 * 2 * 0.4 = 1.2.
    const double q = inputs.at("v").as_float() * b * inputs.at("y").as_float();
    // The last argument is the residual, the slot that residual_check fills from its input.
    result = qv::NativeResult::outputs({{"Q", number(q)}, {"regime", qv::Json("subcritical")}}, 0.0);
    return;
  }
  if (key == "typed_echo") {
    // Holds pointers into inputs rather than copies, which is sound because inputs outlives this
    // call. The ordered map makes the echo's key order independent of how inputs iterates.
    std::map<std::string, const qv::CoercedValue*> sorted;
    for (const auto& [symbol, value] : inputs) sorted.emplace(symbol, &value);
    qv::Json echo = qv::Json::object();
    for (const auto& [symbol, value] : sorted) echo.set(symbol, echo_value(*value));
    // n counted units of runtime work, so that callers can measure it.
    for (std::int64_t i = 0; i < inputs.at("n").as_int(); ++i) (void)qv::work_limit_check();
    // With n = 2 and loads 1 and 2 the total is 2 + 1 + 2 = 5; empty loads leave just n.
    double total = static_cast<double>(inputs.at("n").as_int());
    for (double load : inputs.at("loads").as_vector()) total += load;
    result = qv::NativeResult::outputs({{"total", number(total)}, {"echo", std::move(echo)}}, 0.0);
    return;
  }
  if (key == "residual_check") {
    // y stays 1.5 whatever r is, so a caller can vary the residual alone and watch how it is
    // treated.
    result = qv::NativeResult::outputs({{"y", number(1.5)}}, inputs.at("r").as_float());
    return;
  }
  result = qv::NativeResult::no_answer();
}

// Loaded once; the test data is fixed, so a failed load is a broken build.
inline const qv::Model& model() {
  // The language runs this initializer once even when several threads call first together, and the
  // model is const from then on.
  static const qv::Model instance = [] {
    qv::Model loaded = qv::load_pack(MODEL_TEXT).value();
    // Must be set before the model is returned, as callers only get a const reference.
    loaded.native_hook = &hook;
    return loaded;
  }();
  return instance;
}

}  // namespace solve_fixture
