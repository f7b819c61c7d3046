/*
 * Runs a procedure through the native dispatcher and turns its result into text or numbers that
 * tests can compare. Both entry points go through the same call, one reducing the result to a
 * sentence and the other keeping the outputs. The readers then search those outputs by symbol. A
 * missing result or symbol is recorded as a test failure, and the test carries on.
 */
#include "solve_answer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "civil/dispatch.hpp"

namespace {

double json_number(const qv::Json& number) { return std::strtod(number.number_text().c_str(), nullptr); }

qv::NativeResult call(const std::string& key, const qv::TypedInputs& inputs) {
  qv::NativeResult out;
  civil::dispatch_native(out, key, inputs);
  return out;
}

// The two refusals are tested first; whatever remains counts as solved.
std::string outcome(const qv::NativeResult& out) {
  if (out.is_no_answer()) return "no answer";
  if (out.is_invalid()) return "invalid: " + out.as_invalid().message;
  return "solved";
}

}  // namespace

std::string dispatch_outcome(const std::string& key, const qv::TypedInputs& inputs) { return outcome(call(key, inputs)); }

qv::NativeResult::Outputs native_outputs(const std::string& key, const qv::TypedInputs& inputs) {
  const qv::NativeResult out = call(key, inputs);
  if (out.is_outputs()) return out.as_outputs();
  ADD_FAILURE() << key << ": " << outcome(out);
  return {};
}

std::vector<std::string> output_symbols(const qv::NativeResult::Outputs& outputs) {
  std::vector<std::string> out;
  for (const auto& [symbol, value] : outputs.values) out.push_back(symbol);
  return out;
}

std::vector<double> output_numbers(const qv::NativeResult::Outputs& outputs, const std::string& symbol) {
  for (const auto& [name, value] : outputs.values) {
    if (name != symbol) continue;
    std::vector<double> out;
    if (value.is_array()) {
      for (const qv::Json& x : value.items()) out.push_back(json_number(x));
    } else {
      out.push_back(json_number(value));
    }
    return out;
  }
  ADD_FAILURE() << "no output " << symbol;
  // One NaN rather than an empty list, so that front() in output_number has an element to read and
  // later numeric comparisons fail too.
  return {NAN};
}

double output_number(const qv::NativeResult::Outputs& outputs, const std::string& symbol) {
  return output_numbers(outputs, symbol).front();
}
