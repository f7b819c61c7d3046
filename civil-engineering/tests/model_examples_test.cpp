// Every record's structured example and every SOLVED worked form of the
// model data solves: a record added to the data is checked here without new
// test code. SOLVED means the self-check, where a record has one, kept its
// residual within 1e-9.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "civil/model_instance.hpp"
#include "procedure_harness.hpp"
#include "qv/base/json.hpp"
#include "qv/figures/figures_entry.hpp"

namespace {

struct Example {
  std::string key;
  std::string inputs;  // a JSON object
};

// The top-level pieces of an argument list, split at commas outside quotes
// and brackets.
std::vector<std::string_view> arguments(std::string_view text) {
  std::vector<std::string_view> out;
  int depth = 0;
  char quote = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '[' || c == '(') {
      ++depth;
    } else if (c == ']' || c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(text.substr(start));
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A quoted literal of the example ('2 m') as a JSON string; numbers and
// lists of numbers are JSON already.
std::string json_literal(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front()) {
    return qv::json_write(qv::Json(value.substr(1, value.size() - 2)));
  }
  return std::string(value);
}

// solve('key', name=value, ...) as a key and a JSON object of inputs.
std::optional<Example> read_example(std::string_view text) {
  constexpr std::string_view head = "solve(";
  if (text.substr(0, head.size()) != head || text.empty() || text.back() != ')') return std::nullopt;
  const auto args = arguments(text.substr(head.size(), text.size() - head.size() - 1));
  const std::string_view key = trimmed(args[0]);
  if (key.size() < 2 || key.front() != '\'' || key.back() != '\'') return std::nullopt;
  Example example{std::string(key.substr(1, key.size() - 2)), "{"};
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = trimmed(args[i]);
    const std::size_t eq = arg.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    if (i > 1) example.inputs += ", ";
    example.inputs += qv::json_write(qv::Json(trimmed(arg.substr(0, eq)))) + ": ";
    example.inputs += json_literal(trimmed(arg.substr(eq + 1)));
  }
  example.inputs += "}";
  return example;
}

void expect_solved(const std::string& key, const std::string& inputs) {
  const SolveCase solved{key.c_str(), inputs.c_str(), "SOLVED", {}};
  expect_solves(std::span(&solved, 1));
}

TEST(ModelExamples, ReaderOfTheStructuredExample) {
  const auto example = read_example("solve('parallel_pipes', Q='0.3 m^3/s', L=[800, 1200], n=2, s=\"a, b\")");
  ASSERT_TRUE(example.has_value());
  EXPECT_EQ(example->key, "parallel_pipes");
  EXPECT_EQ(example->inputs, R"({"Q": "0.3 m^3/s", "L": [800, 1200], "n": 2, "s": "a, b"})");
  EXPECT_FALSE(read_example("calc('x', a=1)").has_value());
  EXPECT_FALSE(read_example("solve(x, a=1)").has_value());
}

TEST(ModelExamples, EveryStructuredExampleSolves) {
  const qv::Model& model = civil::shared_model();
  for (const qv::ProcedureSpec& record : model.procedures) {
    const auto example = read_example(record.structured_example);
    ASSERT_TRUE(example.has_value()) << record.key << ": " << record.structured_example;
    EXPECT_EQ(example->key, record.key);
    expect_solved(example->key, example->inputs);
  }
}

TEST(ModelExamples, EveryWorkedFormSolves) {
  std::size_t worked = 0;
  for (const qv::Json& form : civil::shared_model().forms) {
    const qv::Json* outcome = form.find("outcome");
    if (outcome == nullptr || !outcome->is_string() || outcome->as_string() != "SOLVED") continue;
    ++worked;
    const qv::Json* key = form.find("key");
    const qv::Json* inputs = form.find("inputs");
    ASSERT_TRUE(key != nullptr && key->is_string() && inputs != nullptr) << qv::json_write(form);
    expect_solved(key->as_string(), qv::json_write(*inputs));
  }
  EXPECT_EQ(worked, 2 * civil::shared_model().procedures.size());
}

// The figures of every structured example, on a clock that never moves so
// that only the evaluation and work budgets end the sampling.
TEST(ModelExamples, EveryStructuredExampleHasAtMostFourRepeatableFigures) {
  const qv::MicrosecondClock still = [] { return std::uint64_t{1000}; };
  bool choice_bars = false;
  for (const qv::ProcedureSpec& record : civil::shared_model().procedures) {
    const auto example = read_example(record.structured_example);
    ASSERT_TRUE(example.has_value()) << record.key;
    const std::string request = R"({"key":")" + example->key + R"(","inputs":)" + example->inputs + "}";
    const qv::FigureRequest read = qv::read_figure_request(qv::json_read(request).value());
    const auto figures = qv::build_figures(civil::shared_model(), read.key, read.inputs, read.target, read.budget,
                                           read.ms, std::nullopt, still);
    EXPECT_LE(figures.size(), 4u) << record.key;
    for (const qv::Figure& figure : figures) {
      EXPECT_NE(figure.caption.find(" Your inputs: "), std::string::npos) << record.key;
      EXPECT_TRUE(figure.caption.ends_with(".")) << record.key;
      if (record.key == "terzaghi_bearing_capacity")
        choice_bars = choice_bars || figure.title.ends_with("for each choice of footing shape: strip, square or "
                                                            "circular (defau...");
    }
    const auto again = qv::build_figures(civil::shared_model(), read.key, read.inputs, read.target, read.budget,
                                         read.ms, std::nullopt, still);
    EXPECT_EQ(qv::figures_to_json(again), qv::figures_to_json(figures)) << record.key;
  }
  EXPECT_TRUE(choice_bars);
}

}  // namespace
