/*
 * Puts whole questions to qv::ask and checks the JSON answer, either as complete text or through
 * single fields such as outcome and message. The model comes from a shared fixture: reader_fixture
 * for most questions, relations_fixture for the one that ends out of scope. Two tests work on the
 * pieces instead: the word list drawn from a question's tokens, and the trace line printed from a
 * Reading filled in by hand.
 */
#include "qv/reader/ask.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/testing/relations_fixture.hpp"
#include "reader/reader_fixture.hpp"

namespace {

std::string answer_text(const std::string& question) {
  return qv::json_write(qv::ask(reader_fixture::model(), question));
}

// The full answer text when no capability is chosen. It is compared character by character, so key
// order and the lack of spaces count. Both arguments are pasted in unescaped, so a message holding
// a quote or backslash must come already escaped.
std::string plain(const char* code, const char* message) {
  return std::string(R"({"outcome":")") + code + R"(","capability":null,"inputs":{},"target":null,"message":")" +
         message + "\"}";
}

TEST(AskEntry, Limits) {
  std::string e2000;
  // Each pass adds one character of two UTF-8 bytes: 4000 bytes, yet 2000 characters. This
  // question is still read and one more "e" is refused, so the limit counts characters, not bytes.
  for (int i = 0; i < 2000; ++i) e2000 += "\xc3\xa9";
  std::string a400;
  // Only 800 characters but 400 words, so the refusal comes from a bound other than the 2000
  // characters.
  for (int i = 0; i < 400; ++i) a400 += "a ";
  struct Case {
    std::string question;
    std::string answer;
  };
  const Case cases[] = {
      {e2000, plain("UNRECOGNIZED_FORMAT", "No capability of this model matches these words. Search the "
                                           "capabilities or use one of the documented examples.")},
      {e2000 + "e", plain("INVALID_INPUT", "The question is longer than 2000 characters.")},
      {a400, plain("INVALID_INPUT", "The question is too long to read.")},
      {"", plain("UNRECOGNIZED_FORMAT", "Type a question, e.g. one of the documented examples.")},
      {" \t\n ", plain("UNRECOGNIZED_FORMAT", "Type a question, e.g. one of the documented examples.")},
      {"What is the of a?", plain("UNRECOGNIZED_FORMAT", "No capability of this model matches these words. Search "
                                                          "the capabilities or use one of the documented examples.")},
  };
  for (const Case& c : cases) EXPECT_EQ(answer_text(c.question), c.answer) << c.question.substr(0, 40);
  // A bad byte counts as one character, as the tokenizer reads it.
  EXPECT_EQ(answer_text(std::string(1999, 'x') + "\xff").find("longer than"), std::string::npos);
  // 2000 letters and the bad byte make 2001 characters, one past the limit; the check before it
  // stops at exactly 2000.
  EXPECT_NE(answer_text(std::string(2000, 'x') + "\xff").find("longer than 2000"), std::string::npos);
}

TEST(AskEntry, QuestionWords) {
  const auto tokens = qv::tokenize_question("What's the channel width of the channel's Flows?");
  // Words keep the order of their first appearance, in lower case and singular: "channel's" adds
  // nothing after "channel", and "Flows" becomes "flow".
  EXPECT_EQ(qv::question_words(tokens), (std::vector<std::string>{"channel", "width", "flow"}));
  std::string many;
  for (int i = 0; i < 70; ++i) many += "w" + std::to_string(i) + " ";
  const auto words = qv::question_words(qv::tokenize_question(many));
  // Of 70 different words the first 60 are kept, w0 to w59.
  ASSERT_EQ(words.size(), 60u);
  EXPECT_EQ(words.back(), "w59");
}

TEST(AskEntry, NegationDoubt) {
  struct Case {
    const char* question;
    const char* word;
  };
  // Where several words raise doubt, the message names the earliest: "not" before "never" in the
  // first case, "never" before "not" in the last. A hyphenated word is caught by its part, and the
  // curly apostrophe drops out of "dont".
  const Case cases[] = {
      {"What is the mean velocity in a rectangular channel, not counter-clockwise, never?", "not"},
      {"What is the counter-clockwise mean velocity in a rectangular channel?", "clockwise"},
      {"Don\xe2\x80\x99t find the mean velocity in a rectangular channel.", "dont"},
      {"Never say not: what is the mean velocity in a rectangular channel?", "never"},
  };
  for (const Case& c : cases) {
    const qv::Json answer = qv::ask(reader_fixture::model(), c.question);
    EXPECT_EQ(answer.find("outcome")->as_string(), "NEEDS_INPUT") << c.question;
    const std::string doubt = std::string("the word '") + c.word + "' changes the meaning";
    EXPECT_NE(answer.find("message")->as_string().find(doubt), std::string::npos)
        << c.question << "\n" << qv::json_write(answer);
  }
  // "no. 12" numbers a project; it denies nothing.
  const qv::Json numbered =
      qv::ask(reader_fixture::model(), "Project no. 12: what is the mean velocity in a rectangular channel?");
  EXPECT_EQ(qv::json_write(numbered).find("changes the meaning"), std::string::npos) << qv::json_write(numbered);
}

TEST(AskEntry, ReadsAndSolvesInWords) {
  const qv::Json answer =
      qv::ask(reader_fixture::model(), "What is the mean velocity in a rectangular channel with b = 3 m?");
  EXPECT_EQ(answer.find("capability")->as_string(), "channel_flow");
  EXPECT_EQ(answer.find("reading")->as_string(), "reader");
  EXPECT_EQ(answer.find("target")->as_string(), "V");
  // b has its value from the question and V is the target, so neither is asked for.
  EXPECT_EQ(qv::json_write(*answer.find("needs")), R"(["Q","y","n","S"])");
}

TEST(AskEntry, OutOfScopeWhenNoCandidateIsRead) {
  // Relations only; the two lengths fit both levels about equally, so no relation is read.
  const qv::Json answer = qv::ask(relations_fixture::model(), "What is the level difference between a 12.5 m and a 10 m water surface?");
  EXPECT_EQ(answer.find("outcome")->as_string(), "OUT_OF_SCOPE");
  EXPECT_EQ(answer.find("message")->as_string(),
            "No capability of this model reads this question. Search the capabilities, or use a documented example.");
  const qv::Json* alternatives = answer.find("alternatives");
  ASSERT_NE(alternatives, nullptr);
  // Must stop the test on an empty list, since the first item is read below.
  ASSERT_GE(alternatives->size(), 1u);
  EXPECT_LE(alternatives->size(), 4u);
  EXPECT_EQ(alternatives->items()[0].find("capability")->as_string(), "level_difference");
}

TEST(AskEntry, TraceLine) {
  qv::Reading r;
  r.key = "channel_flow";
  r.score = 12.34567f;
  r.needs = {"b", "say \"x\\y\""};
  r.target = "V";
  r.unread = 2;
  // The score is rounded to three decimals, and quotes and backslashes inside a need are escaped.
  EXPECT_EQ(qv::trace_line(r), "channel_flow                             score  12.346 complete false needs [\"b\", "
                               "\"say \\\"x\\\\y\\\"\"] unread 2 doubt [] target Some(\"V\")\n");
  r.needs.clear();
  r.unread = 0;
  r.target.reset();
  // Longer than the column a short key is padded to: it is printed whole, with one space after it.
  r.key = std::string(45, 'k');
  EXPECT_EQ(qv::trace_line(r), std::string(45, 'k') + " score  12.346 complete true needs [] unread 0 doubt [] target None\n");
}

}  // namespace
