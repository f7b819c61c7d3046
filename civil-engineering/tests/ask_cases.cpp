/*
 * Puts questions to civil::ask and compares fields of the JSON answer with what a test expects,
 * either for a table of cases checked down to the exact inputs or for one question checked for its
 * outcome, capability and target.
 */
#include "ask_cases.hpp"

#include <gtest/gtest.h>

#include <string>

#include "civil/ask.hpp"
#include "qv/base/json.hpp"

void expect_answers(std::span<const AskCase> cases) {
  for (const AskCase& c : cases) {
    const qv::Json answer = civil::ask(c.question);
    const std::string text = qv::json_write(answer);
    const qv::Json* capability = answer.find("capability");
    EXPECT_EQ(answer.find("outcome")->as_string(), c.outcome) << c.question << "\n" << text;
    // A capability that is not a string reads as "(none)", so a case can state that the answer
    // names no capability.
    EXPECT_EQ(capability->is_string() ? capability->as_string() : "(none)", c.capability) << c.question << "\n" << text;
    EXPECT_EQ(qv::json_write(*answer.find("inputs")), c.inputs) << c.question << "\n" << text;
    if (c.target != nullptr) {
      EXPECT_EQ(answer.find("target")->as_string(), c.target) << c.question;
    }
  }
}

void expect_solved(const SolvedAs& c) {
  const qv::Json answer = civil::ask(c.question);
  const std::string text = qv::json_write(answer);
  EXPECT_EQ(answer.find("outcome")->as_string(), "SOLVED") << c.question << "\n" << text;
  const qv::Json* capability = answer.find("capability");
  const qv::Json* target = answer.find("target");
  // The null and type tests come first, so a missing field fails the check instead of being
  // dereferenced.
  EXPECT_TRUE(capability != nullptr && capability->is_string() && capability->as_string() == c.capability) << text;
  EXPECT_TRUE(target != nullptr && target->is_string() && target->as_string() == c.target) << text;
}
