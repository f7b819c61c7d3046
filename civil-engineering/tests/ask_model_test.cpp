#include "civil/ask.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "civil/model_instance.hpp"
#include "civil/question_index.hpp"
#include "qv/question/ask.hpp"
#include "qv/question/matching.hpp"

// The question reader over the real model: every worked question and check
// of the records, and questions in words.
namespace {

constexpr const char* UNANSWERED_FORM =
    "This documented question is not answered by the package: see the capability's guide for what it computes.";

// The inputs read agree with the recorded ones (the records keep them in
// byte order of their names, the answer in declared order).
void expect_inputs(const qv::Json& read, const qv::Json& recorded, const std::string& question) {
  ASSERT_TRUE(read.is_object()) << question;
  ASSERT_EQ(read.size(), recorded.size()) << question << "\n" << qv::json_write(read);
  for (const auto& [name, value] : read.members()) {
    const qv::Json* r = recorded.find(name);
    ASSERT_NE(r, nullptr) << question << ": " << name;
    EXPECT_TRUE(qv::values_agree(value, *r, false)) << question << "\n" << qv::json_write(read);
  }
}

std::vector<qv::Token> trimmed(const std::string& text) {
  std::vector<qv::Token> tokens = qv::tokenize_question(text);
  const auto [start, end] = qv::trim_question(tokens);
  return std::vector<qv::Token>(tokens.begin() + static_cast<long>(start), tokens.begin() + static_cast<long>(end));
}

TEST(AskModel, EveryFormAndCheck) {
  const qv::Model& model = civil::shared_model();
  const auto index = civil::capability_index();
  ASSERT_EQ(index->templates.size(), model.forms.size());
  std::size_t checks = 0;
  for (std::size_t f = 0; f < model.forms.size(); ++f) {
    const qv::Json& form = model.forms[f];
    const std::string q = form.find("q")->as_string();
    const std::string outcome = form.find("outcome")->as_string();
    const qv::Json answer = civil::ask(q);
    const std::string text = qv::json_write(answer);
    EXPECT_EQ(answer.find("reading")->as_string(), "form") << q << "\n" << text;
    if (outcome == "SOLVED") {
      const std::string key = form.find("key")->as_string();
      EXPECT_EQ(answer.find("outcome")->as_string(), "SOLVED") << q << "\n" << text;
      EXPECT_EQ(answer.find("capability")->as_string(), key) << q;
      expect_inputs(*answer.find("inputs"), *form.find("inputs"), q);
      const qv::Json* form_checks = form.find("checks");
      if (form_checks == nullptr) continue;
      for (const qv::Json& check : form_checks->items()) {
        const std::string cq = check.find("q")->as_string();
        // A check whose changed value the template cannot tell from its
        // other slots is read in words instead.
        if (!qv::match_documented_question(index->templates[f], trimmed(cq))) continue;
        ++checks;
        const qv::Json read = civil::ask(cq);
        ASSERT_NE(read.find("capability"), nullptr) << cq;
        EXPECT_EQ(qv::json_write(*read.find("capability")), qv::json_write(qv::Json(key))) << cq;
        EXPECT_EQ(read.find("reading")->as_string(), "form") << cq;
        expect_inputs(*read.find("inputs"), *check.find("inputs"), cq);
      }
    } else if (outcome == "INVALID_INPUT" && answer.find("outcome")->as_string() == "AMBIGUOUS") {
      // It also matches a worked question of its own record.
      EXPECT_EQ(answer.find("message")->as_string(),
                "This question matches documented questions of different capabilities, or reads its values "
                "differently: choose one.");
      EXPECT_EQ(answer.find("alternatives")->size(), 1u) << q;
    } else {
      EXPECT_EQ(answer.find("outcome")->as_string(), outcome) << q << "\n" << text;
      EXPECT_EQ(answer.find("message")->as_string(), UNANSWERED_FORM) << q;
    }
  }
  EXPECT_GE(checks, 209u);
}

// Readings in words depend on the words of every record: they read a copy
// of the model data as it was when these answers were worked out.
const qv::Model& words_model() {
  static const qv::Model model = [] {
    std::ifstream file(std::string(CIVIL_TEST_DATA_DIR) + "/ask_model_data.json", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return civil::load_model_data(text.str());
  }();
  return model;
}

TEST(AskModel, QuestionsInWords) {
  const qv::Json depth = qv::ask(
      words_model(), "A rectangular channel with b = 3 m carries Q = 8 m^3/s. What is its critical depth?");
  EXPECT_EQ(depth.find("outcome")->as_string(), "SOLVED") << qv::json_write(depth);
  EXPECT_EQ(depth.find("capability")->as_string(), "critical_depth_rectangular");
  EXPECT_EQ(depth.find("reading")->as_string(), "reader");
  EXPECT_EQ(qv::json_write(*depth.find("inputs")), R"({"Q":"8 m^3/s","b":"3 m"})");
  EXPECT_EQ(depth.find("target")->as_string(), "yc");
  EXPECT_EQ(depth.find("answer")->find("value")->number_text(), "0.898302935855");

  const qv::Json negated = qv::ask(words_model(),
                                   "Do not find the mean velocity by Manning with a hydraulic radius of 0.8 m, a "
                                   "slope of 0.0005 and n = 0.015.");
  EXPECT_EQ(negated.find("outcome")->as_string(), "NEEDS_INPUT");
  EXPECT_TRUE(negated.find("message")->as_string().ends_with(
      "the word 'not' changes the meaning in a way this reader does not read). Check the inputs and solve it from "
      "the form."))
      << qv::json_write(negated);
}

TEST(AskModel, TraceOnlyForTheValueOne) {
  const std::string question = "A rectangular channel with b = 3 m carries Q = 8 m^3/s. What is its critical depth?";
  const std::string quiet = qv::json_write(qv::ask(words_model(), question));
  for (const char* value : {"1", "true", "1 "}) {
    ::setenv("QV_ASK_DEBUG", value, 1);
    testing::internal::CaptureStderr();
    const std::string answer = qv::json_write(qv::ask(words_model(), question));
    const std::string trace = testing::internal::GetCapturedStderr();
    ::unsetenv("QV_ASK_DEBUG");
    EXPECT_EQ(answer, quiet);
    const auto lines = std::count(trace.begin(), trace.end(), '\n');
    EXPECT_EQ(lines, std::string(value) == "1" ? 8 : 0) << value << "\n" << trace;
  }
}

}  // namespace
