/*
 * Sends solve requests through the model's JSON entry and checks the answers as text. A table case
 * goes from expect_solves to solve_request, which builds and parses the JSON, and then to
 * output_value and value_text, which pick out and write each listed value. Unreadable JSON becomes
 * a recorded test failure and an empty object, so the remaining cases still run.
 */
#include "procedure_harness.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>

#include "civil/model_instance.hpp"
#include "qv/base/json.hpp"
#include "qv/solver/solve_json.hpp"

namespace {

// A string comes back without quotes, anything else as its JSON text, so numbers are compared
// digit for digit.
std::string value_text(const qv::Json& value) { return value.is_string() ? value.as_string() : qv::json_write(value); }

// The [symbol, value, unit] entry of the answer's values, or null.
const qv::Json* output_value(const qv::Json& answer, std::string_view symbol) {
  const qv::Json* values = answer.find("values");
  if (values == nullptr || !values->is_array()) return nullptr;
  for (const qv::Json& entry : values->items()) {
    // The shape is tested before the symbol is read, so an entry of another form is passed over.
    if (entry.is_array() && entry.size() == 3 && entry.items()[0].is_string() &&
        entry.items()[0].as_string() == symbol)
      return &entry.items()[1];
  }
  return nullptr;
}

}  // namespace

// The answer of the solve entry to {"key": key, "inputs": inputs}, parsed.
qv::Json solve_request(const std::string& key, const std::string& inputs) {
  qv::Json request = qv::Json::object();
  request.set("key", qv::Json(key));
  auto read_inputs = qv::json_read(inputs);
  if (!read_inputs.ok()) {
    ADD_FAILURE() << "inputs are not JSON: " << read_inputs.error().text() << ": " << inputs;
    return qv::Json::object();
  }
  request.set("inputs", std::move(read_inputs).value());
  const std::string answer = qv::solve_json(civil::shared_model(), qv::json_write(request));
  auto read_answer = qv::json_read(answer);
  if (!read_answer.ok()) {
    ADD_FAILURE() << "the answer is not JSON: " << answer;
    return qv::Json::object();
  }
  return std::move(read_answer).value();
}

const char* inputs_with(const char* base, const char* changes) {
  // A deque never moves its elements when it grows at the end, so pointers handed out earlier stay
  // valid.
  static std::deque<std::string> kept;
  auto merged = qv::json_read(base);
  auto read_changes = qv::json_read(changes);
  // Text that is not JSON fails the case that solves it.
  if (!merged.ok() || !read_changes.ok()) return kept.emplace_back(std::string(base) + " with " + changes).c_str();
  for (auto& [key, value] : read_changes.value().members()) merged.value().set(key, std::move(value));
  return kept.emplace_back(qv::json_write(merged.value())).c_str();
}

void expect_solves(std::span<const SolveCase> cases) {
  for (const SolveCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.inputs);
    const qv::Json answer = solve_request(c.key, c.inputs);
    const qv::Json* outcome = answer.find("outcome");
    // A missing or non-text outcome reads as empty and fails the comparison below.
    const std::string got = outcome != nullptr && outcome->is_string() ? outcome->as_string() : "";
    EXPECT_EQ(got, c.outcome) << qv::json_write(answer);
    // After a wrong outcome the listed names would be looked up in the wrong kind of answer.
    if (got != c.outcome) continue;
    for (const auto& [name, text] : c.values) {
      const qv::Json* value = got == "SOLVED"                        ? output_value(answer, name)
                              : std::string_view(name) == "message" ? answer.find("message")
                                                                    : nullptr;
      if (value == nullptr) {
        ADD_FAILURE() << "no " << name << " in " << qv::json_write(answer);
        continue;
      }
      EXPECT_EQ(value_text(*value), text) << name;
    }
  }
}
