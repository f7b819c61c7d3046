#pragma once

#include <string>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/solver/model_data.hpp"

// Small Models for the question index: procedures and relations built as
// values, forms read from JSON text.
namespace question_fixture {

inline qv::InputSpec input(std::string symbol, std::string kind, std::string meaning, bool required = true,
                           std::string type = "number") {
  qv::InputSpec spec;
  spec.symbol = std::move(symbol);
  spec.kind = std::move(kind);
  spec.meaning = std::move(meaning);
  spec.required = required;
  spec.type = std::move(type);
  return spec;
}

inline qv::OutputSpec output(std::string symbol, std::string meaning) {
  qv::OutputSpec spec;
  spec.symbol = std::move(symbol);
  spec.meaning = std::move(meaning);
  return spec;
}

inline qv::ProcedureSpec procedure(std::string key, std::string name, std::string topic = "",
                                   std::vector<qv::InputSpec> inputs = {}) {
  qv::ProcedureSpec spec;
  spec.key = std::move(key);
  spec.name = std::move(name);
  spec.topic = std::move(topic);
  spec.inputs = std::move(inputs);
  return spec;
}

inline qv::Json json(std::string_view text) { return qv::json_read(text).value(); }

// A model with a length, a pressure, a temperature difference and a plain
// number kind, for formula capabilities.
inline qv::Model kinds_model() {
  qv::Model model;
  model.model = "fixture";
  model.version = "1";
  const auto kind = [&](const char* name, std::size_t exponent, bool difference = false) {
    qv::QuantityKind k;
    k.name = name;
    if (exponent < qv::DIMENSION_COUNT) k.dim.exponents[exponent] = {1, 1};
    k.difference = difference;
    model.kinds.emplace(name, k);
  };
  kind("length", 1);
  kind("temperature_difference", 4, true);
  kind("temperature", 4);
  kind("number", qv::DIMENSION_COUNT);
  return model;
}

// A relation "c = a + b" with a length a, a temperature t and a count n.
inline qv::RelationSpec relation() {
  qv::RelationSpec spec;
  spec.key = "sum_rule";
  spec.name = "Sum rule";
  spec.equation = "c = a + b";
  const auto symbol = [](const char* name, const char* kind, const char* desc) {
    qv::RelationSymbol s;
    s.name = name;
    s.kind = kind;
    s.desc = desc;
    return s;
  };
  spec.symbols = {symbol("a", "length", "first length"), symbol("T", "temperature", "air temperature"),
                  symbol("dT", "temperature_difference", "temperature rise"), symbol("n", "number", "count")};
  spec.assumptions = {"steady state"};
  spec.examples = {"Sum of lengths a = 2 m"};
  return spec;
}

}  // namespace question_fixture
