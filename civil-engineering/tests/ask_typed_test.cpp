#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "civil/ask.hpp"
#include "civil/model_instance.hpp"
#include "qv/base/json.hpp"
#include "qv/base/number_text.hpp"
#include "qv/solver/solve.hpp"

// Questions typed as students and engineers type them, written and worked
// out by people who never read the reader (the values computed from the
// formulas; "set" "working", "B" and "sealed", the last kept apart until
// its final count, and "D" to "I" in field wording, lower case with
// abbreviations, respectively lists, number formats and more; "J" to "N"
// in messages with a signature, data sheets, site stories, everyday words,
// design checks, shorthand, homework and non-native English, and
// "sealed-2" in those voices, kept apart until its final count), and
// questions written to make a rule
// that places values guess ("adversarial": where the question fixes no value,
// as of a range, the expected one is a value no reading may give). Those
// marked solved must be solved with the right capability, inputs and asked
// value; none of them, solved or not, may put a wrong value in the form.
// "XA" to "XC" are in new voices (corrections, cases, numbers in words,
// replies quoting a message, pasted tables, chat lines, hedges, methods
// named, US customary units), and "sealed-8" in those voices, kept apart
// until its final count; those marked "refuse" name a method or a thing
// the model lacks, and none may be SOLVED. "issue-80" are the questions an
// outside review found solved wrong (revisions in other words, values said
// of things the model does not know, tolerances, ranges, markup): each is
// answered right or refused. "YA", "YB" and "sealed-9" (kept apart until its
// final count) are blind writers' questions: corrections in other words,
// cases asked by a label, values of an input's kind said of other things,
// methods named, US customary units, numbers in words, signatures and
// quoted replies; "sealed-16" and "sealed-17" the same voices and markup,
// each kept apart until its final count. "issue-106" are questions that
// were refused though they say what they mean: a revision that names its
// input by a word, a value withdrawn beside the one that stands, a range
// with its most likely value, a figure said of another thing; and beside
// them the same wordings where the words fit two inputs, the pick lies
// outside its range, or the other thing may be the question's own.
namespace {

qv::Json typed_questions() {
  std::ifstream file(std::string(CIVIL_TEST_DATA_DIR) + "/ask_typed_questions.json", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  auto read = qv::json_read(text.str());
  return read.ok() ? std::move(read).value() : qv::Json();
}

double number_of(const qv::Json& value) {
  if (!value.is_number()) return std::nan("");
  return qv::parse_double(value.number_text()).value_or(std::nan(""));
}

bool close(double a, double b, double tolerance) {
  return std::isfinite(a) && std::isfinite(b) &&
         std::fabs(a - b) <= tolerance * std::max({std::fabs(a), std::fabs(b), 1e-300});
}

// A writer's value agrees to the digits the writer gave ("311618.0", a whole
// number written as a float, to six), and to 1e-6 at least.
double writer_tolerance(const qv::Json& value) {
  std::string text = value.number_text();
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  std::string digits;
  for (char c : text) {
    if (c == 'e' || c == 'E') break;
    if (c >= '0' && c <= '9') digits += c;
  }
  digits.erase(0, digits.find_first_not_of('0'));
  const double written = digits.empty() ? 1.0 : static_cast<double>(digits.size());
  return std::max(1e-6, 0.5 * std::pow(10.0, 1.0 - written));
}

// The value as the question's writer worked it out: SI numbers, lists of
// numbers, texts.
bool agrees(const qv::Json& read, const qv::Json& expected) {
  if (expected.is_array()) {
    if (!read.is_array() || read.size() != expected.size()) return false;
    for (std::size_t i = 0; i < read.size(); ++i) {
      if (!agrees(read.items()[i], expected.items()[i])) return false;
    }
    return true;
  }
  // A text of words ("BS IS FS") reads the same with commas between them.
  const auto words = [](std::string text) {
    std::replace(text.begin(), text.end(), ',', ' ');
    std::istringstream in(text);
    return std::vector<std::string>(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>());
  };
  if (expected.is_string()) return read.is_string() && words(read.as_string()) == words(expected.as_string());
  return close(number_of(read), number_of(expected), 1e-9);
}

// The SI value of each input the answer placed, as the solver reads it with
// the writer's values filling the others.
qv::Json placed_si(const std::string& key, const qv::Json& placed, const qv::Json& expected) {
  qv::Json si = qv::Json::object();
  for (const auto& [name, value] : placed.members()) {
    qv::InputList inputs;
    for (const auto& [other, written] : expected.members()) {
      inputs.emplace_back(other, qv::input_value_from_json(other == name ? value : written));
    }
    if (!expected.find(name)) inputs.emplace_back(name, qv::input_value_from_json(value));
    const qv::Solution solution = qv::solve(civil::shared_model(), key, inputs, std::nullopt);
    qv::Json read = value;  // lists, texts and whole numbers are read as written
    for (const auto& [symbol, number] : solution.si) {
      if (symbol == name) read = qv::Json::number(qv::float_repr(number));
    }
    si.set(name, solution.outcome == "SOLVED" ? std::move(read) : qv::Json());
  }
  return si;
}

TEST(AskTyped, SolvedRightAndNoWrongValue) {
  const qv::Json questions = typed_questions();
  ASSERT_TRUE(questions.is_array());
  std::size_t solved = 0;
  for (const qv::Json& q : questions.items()) {
    const std::string question = q.find("q")->as_string();
    const std::string key = q.find("key")->as_string();
    const qv::Json& expected = *q.find("inputs");
    const qv::Json answer = civil::ask(question);
    const std::string text = qv::json_write(answer);
    const std::string outcome = answer.find("outcome")->as_string();
    const qv::Json* capability = answer.find("capability");
    const bool own = capability != nullptr && capability->is_string() && capability->as_string() == key;
    if (q.find("solved")->as_bool()) {
      EXPECT_EQ(outcome, "SOLVED") << question << "\n" << text;
    }
    // A method or a thing the model lacks: its nearest capability answers nothing.
    if (const qv::Json* refuse = q.find("refuse"); refuse != nullptr && refuse->as_bool()) {
      EXPECT_NE(outcome, "SOLVED") << question << "\n" << text;
      continue;
    }
    if (outcome == "SOLVED") {
      ++solved;
      ASSERT_TRUE(own) << question << "\n" << text;
      const qv::Json si = placed_si(key, *answer.find("inputs"), expected);
      EXPECT_EQ(si.size(), expected.size()) << question << "\n" << text;
      for (const auto& [name, value] : si.members()) {
        const qv::Json* want = expected.find(name);
        EXPECT_TRUE(want != nullptr && agrees(value, *want)) << question << ": " << name << "\n" << text;
      }
      const qv::Json* target = q.find("target");
      const qv::Json* value = q.find("value");
      if (target->is_string() && !value->is_null()) {
        for (const qv::Json& row : answer.find("answer")->find("values")->items()) {
          if (row.items()[0].as_string() != target->as_string()) continue;
          const qv::Json& got = row.items()[1];
          if (value->is_array()) {
            // A list worked out by the writer (network flows), to 1e-6 an entry.
            bool same = got.is_array() && got.size() == value->size();
            for (std::size_t i = 0; same && i < got.size(); ++i) {
              same = close(number_of(got.items()[i]), number_of(value->items()[i]), 1e-6);
            }
            EXPECT_TRUE(same) << question << "\n" << text;
          } else {
            EXPECT_TRUE(close(number_of(got), number_of(*value), writer_tolerance(*value))) << question << "\n" << text;
          }
        }
      }
    } else if (own) {
      const qv::Json si = placed_si(key, *answer.find("inputs"), expected);
      for (const auto& [name, value] : si.members()) {
        const qv::Json* want = expected.find(name);
        EXPECT_TRUE(want != nullptr && !value.is_null() && agrees(value, *want))
            << question << ": " << name << " is not what the question states\n" << text;
      }
    }
  }
  EXPECT_GE(solved, 2350u);
}

}  // namespace
