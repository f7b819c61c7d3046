/*
 * Checks how JSON text becomes a solve request, from single numbers up to whole requests. Three
 * readers are compared: one works on a parsed tree, one on the views of a document, and one
 * straight on plain text. The plain reader accepts a narrow form and returns false for the rest,
 * which is then left to the document reader. Where two readers accept the same text they must give
 * equal requests, and the last tests fix the actual values.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "qv/base/json.hpp"
#include "qv/base/number_text.hpp"
#include "qv/solver/coerced_value.hpp"
#include "qv/solver/solve_request.hpp"

namespace {

using qv::InputValue;

// Uses EXPECT because a fatal check cannot return from a function with a result. A text that fails
// to parse yields a null Json and the test goes on.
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
  // The spelling decides the type, not the value: 6 is an integer and 6.0 and 6e0 are reals. A
  // whole number one past INT64_MAX becomes a real, and 2^64 + 1 rounds to 2^64 there. The integer
  // -0 loses its sign, 1e-999 underflows to 0, and quoted numbers stay text.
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
  // Too large for a double: the result is NaN, not infinity. These stand apart from the table
  // because NaN does not compare equal to itself.
  for (const char* text : {"1e999", "1.5e400", "-1e400"}) {
    InputValue v = qv::input_value_from_json(parse(text));
    ASSERT_TRUE(v.is_float()) << text;
    EXPECT_TRUE(std::isnan(v.as_float())) << text;
  }
  InputValue list = qv::input_value_from_json(parse("[1.50, 2]"));
  ASSERT_TRUE(list.is_json());
  // Numbers inside an array keep their written text; a conversion to double would lose the
  // trailing zero of 1.50.
  EXPECT_EQ(list.as_json().items()[0].number_text(), "1.50");
}

TEST(SolverRequest, ShortNumbersReadAsTheGeneralReadersReadThem) {
  // Either side of each limit of the short reading, and signed zeros, whose
  // bits must match too.
  for (const char* text : {"999999999999999999", "-999999999999999999", "1000000000000000000", "0.0004", "-0.0",
                           "-0", "0e5", "-0e-3", "12345678901234.5", "123456789012345.6", "0.000000000000000000001",
                           "1.5e22", "15e21", "1e23", "9007199254740993e0", "123456789012345e-22", "1e-22", "1e-23",
                           "2.5E+3", "7e0001", "1e1000", "0.1e-999"}) {
    // Rounding is part of the check: 9007199254740993 is 2^53 + 1, which a double cannot hold, and
    // it must round to 9007199254740992. The exponents cluster around 22 because 1e22 is the
    // largest power of ten that a double represents exactly.
    const InputValue read = qv::input_value_from_json(parse(text));
    // Without a point or exponent the text must come back as an integer; these samples all fit in
    // 64 bits, so std::stoll can serve as the reference.
    if (const std::string_view t = text; t.find_first_of(".eE") == std::string_view::npos) {
      ASSERT_TRUE(read.is_int()) << text;
      EXPECT_EQ(read.as_int(), std::stoll(text)) << text;
      continue;
    }
    ASSERT_TRUE(read.is_float()) << text;
    const double expected = qv::parse_double(text).value();
    if (std::isfinite(expected)) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(read.as_float()), std::bit_cast<std::uint64_t>(expected)) << text;
    } else {
      // parse_double gives a non-finite value for 1e1000, and the input reader turns that into
      // NaN, so the bits are not compared.
      EXPECT_TRUE(std::isnan(read.as_float())) << text;
    }
  }
}

TEST(SolverRequest, DocumentViewsReadAsTheTree) {
  for (const char* text : {
           R"({"key": "parallel_pipes_hazen_williams", "inputs": {"Q": "0.3 m^3/s", "L": [800, 1200], "D": [300, 400]}})",
           R"({"target": "Q", "inputs": [["b", [1.5, [2, {"x": null}], []]], ["n", 0.013]], "key": "k", "key": "again"})",
           R"({"inputs": {"a": {"b": [true, "c"]}, "d": {}}, "target": 3})",
       }) {
    qv::SolveRequest from_views;
    auto document = qv::json_read_document(text);
    ASSERT_TRUE(document.ok()) << text;
    qv::read_solve_request_into(document->root(), from_views);
    // The tree reader is the reference. For the repeated key in the second text this shows that
    // both readers make the same choice, not which of the two it is.
    const qv::SolveRequest from_tree = qv::read_solve_request(parse(text));
    EXPECT_EQ(from_views.key, from_tree.key) << text;
    EXPECT_EQ(from_views.inputs, from_tree.inputs) << text;
    EXPECT_EQ(from_views.target, from_tree.target) << text;
  }
}

TEST(SolverRequest, PlainTextReadsAsTheDocument) {
  struct Case {
    const char* text;
    bool plain;  // read straight from the text; otherwise left to the document
  };
  // False means "not for this reader", not "invalid": repeated names, an unknown field, inputs as
  // pairs, nested or mixed arrays, escapes and non-ASCII text are valid JSON and still declined.
  // Malformed texts, such as 01 or a trailing comma, are declined too.
  const Case cases[] = {
      {R"({"key": "rectangular_weir_discharge", "inputs": {"Cd": 0.62, "b": "2 m", "H": "0.35 m"}})", true},
      {" {\"inputs\":{\"L\":[ 800 ,1200 ],\"x\":[],\"n\":-0.013e+2,\"k\":1E5},\n\t\"target\":\"Q\",\"key\":\"k\"}\r\n",
       true},
      {R"({"key": "k", "inputs": {}})", true},
      {R"({})", true},
      // Array numbers of every form, each kept as its own text.
      {R"({"inputs": {"b": [1e999, -0, -0.0, 12345678901234567890123, 2.5E-3, 0, -1e-400, 7e+0001]}})", true},
      {R"({"inputs": {"b": 1, "b": 2}})", false},
      {R"({"key": "a", "key": "b"})", false},
      {R"({"key": "k", "other": 1})", false},
      {R"({"key": 5})", false},
      {R"({"target": null})", false},
      {R"({"inputs": [["b", 2]]})", false},
      {R"({"inputs": {"b": true}})", false},
      {R"({"inputs": {"b": [1, "2"]}})", false},
      {R"({"inputs": {"b": [[1]]}})", false},
      {R"({"inputs": {"T": "20 \u00b0C"}})", false},
      {"{\"inputs\": {\"T\": \"20 \xC2\xB0" "C\"}}", false},
      {R"({"inputs": {"b": 01}})", false},
      {R"({"inputs": {"b": 1.}})", false},
      {R"({"inputs": {"b": [1,]}})", false},
      {R"({"inputs": {"b": 1,}})", false},
      {R"({"key": "k"} x)", false},
      {R"({"key": "k")", false},
      {R"([1])", false},
  };
  for (const Case& c : cases) {
    qv::SolveRequest plain;
    // A leftover from an earlier read. Texts without a key must clear it, or the comparison with
    // the fresh request below fails.
    plain.key = "earlier";
    EXPECT_EQ(qv::read_plain_solve_request_into(c.text, plain), c.plain) << c.text;
    // What a declined read leaves in the request is not checked, so nothing should be built on it.
    if (!c.plain) continue;
    auto document = qv::json_read_document(c.text);
    ASSERT_TRUE(document.ok()) << c.text;
    qv::SolveRequest from_document;
    qv::read_solve_request_into(document->root(), from_document);
    EXPECT_EQ(plain.key, from_document.key) << c.text;
    EXPECT_EQ(plain.inputs, from_document.inputs) << c.text;
    EXPECT_EQ(plain.target, from_document.target) << c.text;
  }
  // A key read over an earlier one of its size, and no key over one.
  qv::SolveRequest again;
  again.key = "abc";
  ASSERT_TRUE(qv::read_plain_solve_request_into(R"({"key": "xyz"})", again));
  EXPECT_EQ(again.key, "xyz");
  ASSERT_TRUE(qv::read_plain_solve_request_into(R"({"inputs": {}})", again));
  EXPECT_EQ(again.key, "");
  // A long array, read by either reader into the same numbers.
  std::string long_array = R"({"inputs": {"v": [)";
  // Mixes whole numbers and decimals of varying length: the items start 0, 7919.5, 5831.5, 3743.
  // The largest product is 4999 * 7919, about 39.6 million, so it stays within int.
  for (int i = 0; i < 5000; ++i) long_array += (i ? ", " : "") + std::to_string(i * 7919 % 10007) + (i % 3 ? ".5" : "");
  long_array += "]}}";
  qv::SolveRequest plain_long;
  ASSERT_TRUE(qv::read_plain_solve_request_into(long_array, plain_long));
  auto long_document = qv::json_read_document(long_array);
  ASSERT_TRUE(long_document.ok());
  qv::SolveRequest long_from_document;
  qv::read_solve_request_into(long_document->root(), long_from_document);
  EXPECT_EQ(plain_long.inputs, long_from_document.inputs);
  ASSERT_EQ(plain_long.inputs.size(), 1u);
  // Guards against both readers cutting the array short in the same way, which the comparison
  // above would not notice.
  EXPECT_EQ(plain_long.inputs[0].second.as_json().size(), 5000u);
  // Past the inputs whose names are searched for repeats.
  std::string many = R"({"inputs": {)";
  // Seventeen different names with plain values, so their number is the one reason left to decline
  // the text.
  for (int i = 0; i < 17; ++i) many += (i ? ", \"x" : "\"x") + std::to_string(i) + "\": 1";
  many += "}}";
  qv::SolveRequest out;
  EXPECT_FALSE(qv::read_plain_solve_request_into(many, out));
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

  // The fields may come in either order, and a key that is not a string reads as empty without
  // affecting the target.
  auto with_target = qv::read_solve_request(parse(R"({"target": "Q", "key": 5})"));
  EXPECT_EQ(with_target.key, "");
  EXPECT_EQ(with_target.target, "Q");
}

TEST(SolverRequest, ArrayInputsKeepEveryPairInOrder) {
  auto request = qv::read_solve_request(
      parse(R"({"inputs": [["Q", "6 m^3/s"], ["b", 2], ["b", 3], ["y"], [1, 2], "x", [], ["z", 1, 2]]})"));
  // One pair results from each of the eight items. A missing value becomes null, as for ["y"]; a
  // name that is not a string becomes empty, as for [1, 2]; an item that is no pair at all gives
  // an empty name with null; and whatever follows the second element is ignored, as for z. Both
  // values of b stay.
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
  // Documents that are not objects, and fields of the wrong type, raise no error here: the request
  // comes back empty, and noticing that is left to the caller.
  for (const char* text : {"[]", "3", "null", R"({"inputs": "Q=6", "target": 3})", R"({"target": null})"}) {
    auto request = qv::read_solve_request(parse(text));
    EXPECT_EQ(request.key, "") << text;
    EXPECT_TRUE(request.inputs.empty()) << text;
    EXPECT_FALSE(request.target.has_value()) << text;
  }
}

}  // namespace
