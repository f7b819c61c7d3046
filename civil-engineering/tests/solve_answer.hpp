#pragma once

// Reading a solve answer (solve_request of procedure_harness.hpp) for
// property tests, and calling the native hook past input coercion.

#include <string>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/solver/native_hook.hpp"

// The symbols of the answer's outputs, in the order the procedure gave them.
std::vector<std::string> output_symbols(const qv::Json& answer);
// The number an output holds, or the entries of a list output; a failure
// when the answer has no such output.
std::vector<double> output_numbers(const qv::Json& answer, const std::string& symbol);
double output_number(const qv::Json& answer, const std::string& symbol);
// A JSON number as a double.
double json_number(const qv::Json& number);

// The model's native hook on inputs that coercion would refuse or never
// build: "invalid: sentence", "no answer" or "solved".
std::string dispatch_outcome(const std::string& key, const qv::TypedInputs& inputs);
