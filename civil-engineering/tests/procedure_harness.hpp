#pragma once

// Procedure tests as tables of solve requests: each case states a key and
// its inputs, the outcome it must reach and the outputs (or the message) it
// must give.
//
//   const SolveCase CASES[] = {
//       {"manning_velocity", R"({"R": "0.8 m", "S": 0.0005, "n": 0.015})", "SOLVED", {{"V", "1.28465664533"}}},
//       {"manning_velocity", R"({"R": "0.8 m", "S": 0.0005, "n": 0.5})", "INVALID_INPUT",
//        {{"message", "Manning velocity from hydraulic radius: Manning's n must lie between 0.005 and 0.2."}}},
//   };
//   TEST(ProceduresOpenChannel, ManningVelocity) { expect_solves(CASES); }

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "qv/base/json.hpp"

struct SolveCase {
  const char* key;
  const char* inputs;  // a JSON object, as the "inputs" of a solve request
  const char* outcome;
  // SOLVED: {symbol, value as the Solution JSON writes it, a text output bare}; else {"message", full text}.
  std::vector<std::pair<const char*, const char*>> values;
};

// Solves every case through the model's solve entry and compares the outcome
// and each listed value exactly; one trace (key and inputs) per case.
void expect_solves(std::span<const SolveCase> cases);

// The answer of the solve entry to {"key": key, "inputs": inputs}, parsed;
// for tests that look at more than the listed values.
qv::Json solve_request(const std::string& key, const std::string& inputs);

// The JSON object `base` with the members of `changes` set over it, as text
// that lives as long as the program: for tables whose cases each change a few
// inputs of one request.
const char* inputs_with(const char* base, const char* changes);
