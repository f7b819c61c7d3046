#pragma once

#include <span>

// A question and exactly the answer it must get.
struct AskCase {
  const char* question;
  const char* outcome;
  const char* capability;
  const char* inputs;            // exactly what the form gets
  const char* target = nullptr;  // the result asked for, where a case checks it
};

void expect_answers(std::span<const AskCase> cases);

// A question solved as `capability`, asking for `target`, whatever its form holds.
struct SolvedAs {
  const char* question;
  const char* capability;
  const char* target;
};

void expect_solved(const SolvedAs& c);
