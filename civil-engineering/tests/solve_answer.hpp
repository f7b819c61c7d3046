#pragma once

// The model's native hook called straight, past input coercion: for inputs
// that coercion would refuse or never build, and for property tests that
// read the outputs as numbers. Inputs are in SI units.

#include <string>
#include <vector>

#include "qv/solver/native_hook.hpp"

// "invalid: sentence", "no answer" or "solved".
std::string dispatch_outcome(const std::string& key, const qv::TypedInputs& inputs);

// The outputs of a solved call; a test failure and none otherwise.
qv::NativeResult::Outputs native_outputs(const std::string& key, const qv::TypedInputs& inputs);
// Their symbols, in the order the procedure gave them.
std::vector<std::string> output_symbols(const qv::NativeResult::Outputs& outputs);
// The number an output holds, or the entries of a list output.
std::vector<double> output_numbers(const qv::NativeResult::Outputs& outputs, const std::string& symbol);
double output_number(const qv::NativeResult::Outputs& outputs, const std::string& symbol);
