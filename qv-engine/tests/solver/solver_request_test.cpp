#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qv/base/json.hpp"
#include "qv/solver/coerced_value.hpp"
#include "qv/solver/solve_request.hpp"

namespace {

using qv::InputValue;

qv::Json parse(std::string_view text) {
  auto read = qv::json_read(text);
  EXPECT_TRUE(read.ok()) << text;
  return read.ok() ? read.value() : qv::Json();
}

TEST(SolverRequest, NumbersAreIntOnlyWhenWrittenAsWholeNumbers) {
  struct Case {
    const char* json;
    InputValue expected;
  };
  const Case cases[] = {
      {"6", InputValue::integer(6)},
      {"-0", InputValue::integer(0)},
      {"6.0", InputValue::real(6.0)},
      {"6e0", InputValue::real(6.0)},
      {"0.0004", InputValue::real(0.0004)},
      {"9223372036854775807", InputValue::integer(INT64_MAX)},
      {"-9223372036854775808", InputValue::integer(INT64_MIN)},
      {"9223372036854775808", InputValue::real(9223372036854775808.0)},
      {"18446744073709551617", InputValue::real(18446744073709551616.0)},
      {"1e-999", InputValue::real(0.0)},
      {"\"6\"", InputValue::text("6")},
      {"\"true\"", InputValue::text("true")},
      {"true", InputValue::json(qv::Json(true))},
      {"null", InputValue::json(qv::Json())},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::input_value_from_json(parse(c.json)), c.expected) << c.json;
  for (const char* text : {"1e999", "1.5e400", "-1e400"}) {
    InputValue v = qv::input_value_from_json(parse(text));
    ASSERT_TRUE(v.is_float()) << text;
    EXPECT_TRUE(std::isnan(v.as_float())) << text;
  }
  InputValue list = qv::input_value_from_json(parse("[1.50, 2]"));
  ASSERT_TRUE(list.is_json());
  EXPECT_EQ(list.as_json().items()[0].number_text(), "1.50");
}

TEST(SolverRequest, ReadsKeyInputsAndTarget) {
  auto request = qv::read_solve_request(
      parse(R"({"key": "chezy_velocity", "inputs": {"C": 55, "R": "1.1 m", "S": 0.0004}})"));
  EXPECT_EQ(request.key, "chezy_velocity");
  ASSERT_EQ(request.inputs.size(), 3u);
  EXPECT_EQ(request.inputs[0], (std::pair{std::string("C"), InputValue::integer(55)}));
  EXPECT_EQ(request.inputs[1], (std::pair{std::string("R"), InputValue::text("1.1 m")}));
  EXPECT_EQ(request.inputs[2], (std::pair{std::string("S"), InputValue::real(0.0004)}));
  EXPECT_FALSE(request.target.has_value());

  auto with_target = qv::read_solve_request(parse(R"({"target": "Q", "key": 5})"));
  EXPECT_EQ(with_target.key, "");
  EXPECT_EQ(with_target.target, "Q");
}

TEST(SolverRequest, ArrayInputsKeepEveryPairInOrder) {
  auto request = qv::read_solve_request(
      parse(R"({"inputs": [["Q", "6 m^3/s"], ["b", 2], ["b", 3], ["y"], [1, 2], "x", [], ["z", 1, 2]]})"));
  const qv::InputList expected = {
      {"Q", InputValue::text("6 m^3/s")},
      {"b", InputValue::integer(2)},
      {"b", InputValue::integer(3)},
      {"y", InputValue::json(qv::Json())},
      {"", InputValue::integer(2)},
      {"", InputValue::json(qv::Json())},
      {"", InputValue::json(qv::Json())},
      {"z", InputValue::integer(1)},
  };
  EXPECT_EQ(request.inputs, expected);
}

TEST(SolverRequest, UnusableFieldsReadAsAbsent) {
  for (const char* text : {"[]", "3", "null", R"({"inputs": "Q=6", "target": 3})", R"({"target": null})"}) {
    auto request = qv::read_solve_request(parse(text));
    EXPECT_EQ(request.key, "") << text;
    EXPECT_TRUE(request.inputs.empty()) << text;
    EXPECT_FALSE(request.target.has_value()) << text;
  }
}

}  // namespace
