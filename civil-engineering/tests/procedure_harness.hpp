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
  // SOLVED: output symbol and the value's text; a text output is its bare
  // words, any other value is the compact JSON the Solution carries
  // ("0.758196882083", "2.0", "[0.1,0.2]"). Other outcomes: {"message", text}.
  std::vector<std::pair<const char*, const char*>> values;
};

// Solves every case through the model's solve entry and compares the outcome
// and each listed value exactly; one trace (key and inputs) per case.
void expect_solves(std::span<const SolveCase> cases);

// The answer of the solve entry to {"key": key, "inputs": inputs}, parsed.
qv::Json solve_request(const std::string& key, const std::string& inputs);
