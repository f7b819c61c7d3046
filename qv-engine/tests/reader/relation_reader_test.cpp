/*
 * Checks how questions are read against formula relations and how the readings become answers.
 * read_question offers all relations of a model as candidates, and the helpers turn inputs, needs
 * and doubts into short texts that one table row can hold. Some tests change a copy of the fixture
 * model to try labels, terms and exclusions, and others look at the notes, which explain what was
 * not read. The last test goes through ask, or through answer_from_reading where ask finds no
 * candidate, and checks the final JSON.
 */
#include "qv/reader/relation_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/question/phrases.hpp"
#include "qv/question/scoring.hpp"
#include "qv/question/search_words.hpp"
#include "qv/reader/answer.hpp"
#include "qv/reader/ask.hpp"
#include "qv/testing/relations_fixture.hpp"

namespace {

const qv::Model& fixture() { return relations_fixture::model(); }

// Every relation of the fixture as a candidate, so each question meets all of them.
qv::RelationReadings read_question(const qv::Model& model, const std::string& question) {
  // Built anew for each question, because several tests pass a model they have just changed.
  const qv::CapabilityIndex index = qv::build_capability_index(model);
  std::vector<qv::Candidate> candidates;
  // expect_reading later finds this same 1.0 as the score of the reading.
  for (std::size_t i = 0; i < index.items.size(); ++i) candidates.push_back({i, 1.0f});
  const std::vector<qv::Token> tokens = qv::tokenize_question(question);
  return qv::read_relations(model, index, qv::question_of(tokens, index.model_words), candidates);
}

// The pointer leads into the readings of the argument, so that object must outlive its use.
// Callers that go on to use the reading keep the result in a local; those that pass a temporary
// just compare with null.
const qv::Reading* reading_of(const qv::RelationReadings& read, const std::string& key) {
  for (const qv::Reading& r : read.readings) {
    if (r.key == key) return &r;
  }
  return nullptr;
}

// The order is part of the comparison, and it is not that of the question: "3 kg ball has 24 J"
// gives E=24 J before m=3 kg.
std::string inputs_text(const qv::Reading& r) {
  std::string out;
  for (const auto& [name, value] : r.inputs) out += name + "=" + value.as_text() + ";";
  return out;
}

// Each text ends with a semicolon, so an empty list gives an empty text and a table row can leave
// that column blank.
std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += t + ";";
  return out;
}

std::string joined(const std::vector<qv::Doubt>& doubts) {
  std::string out;
  for (const qv::Doubt& d : doubts) out += qv::doubt_text(d) + ";";
  return out;
}

struct Case {
  const char* question;
  const char* key;
  const char* target;
  const char* inputs;
  const char* needs;
  const char* doubts;
};

void expect_reading(const qv::Model& model, const Case& c) {
  SCOPED_TRACE(c.question);
  const qv::RelationReadings read = read_question(model, c.question);
  const qv::Reading* r = reading_of(read, c.key);
  // A failed assertion leaves just this function, so the remaining rows of the table still run.
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->target.value_or(""), c.target);
  EXPECT_EQ(inputs_text(*r), c.inputs);
  EXPECT_EQ(joined(r->needs), c.needs);
  EXPECT_EQ(joined(r->doubts), c.doubts);
  // Ties the completeness check to the table: a row that expects a need or a doubt must be
  // incomplete, and a row with neither must be complete.
  EXPECT_EQ(qv::reading_complete(*r), std::string(c.needs).empty() && std::string(c.doubts).empty());
  EXPECT_EQ(r->score, 1.0f);
  EXPECT_EQ(r->unread, 0u);
}

TEST(AskRelationReader, FixtureQuestions) {
  // The rows for the throw differ by a few words. With "on the moon", g turns into a need, though
  // the plain question does not ask for it. Without "thrown", the values are still placed, but the
  // missing situation becomes a doubt. A list of speeds is not placed either: v stays needed and
  // the list is reported.
  const Case cases[] = {
      {"A 3 kg object moves at 4 m/s. What is its kinetic energy?", "kinetic_energy", "E", "m=3 kg;v=4 m/s;", "",
       ""},
      {"A 3 kg ball has 24 J of kinetic energy. How fast is it moving?", "kinetic_energy", "v", "E=24 J;m=3 kg;", "",
       ""},
      {"What is the kinetic energy?", "kinetic_energy", "E", "", "m;v;", ""},
      {"A ball is thrown straight up at 20 m/s. How long does it take to reach 15 m?", "vertical_throw", "t",
       "y=15 m;u=20 m/s;", "", ""},
      {"On the moon a ball is thrown straight up at 20 m/s. How long does it take to reach 15 m?",
       "vertical_throw", "t", "y=15 m;u=20 m/s;", "g;", ""},
      {"A ball leaves the ground at 20 m/s. How long does it take to reach 15 m?", "vertical_throw", "t",
       "y=15 m;u=20 m/s;", "", "the situation 'thrown up' is not stated;"},
      {"What is the kinetic energy of a 3 kg object moving at [1, 2, 3] m/s?", "kinetic_energy", "E", "m=3 kg;",
       "v;", "a list of values;"},
      {"What is the level difference if the upstream level is 12.5 m and the downstream level is 10 m?",
       "level_difference", "dh", "h1=12.5 m;h2=10 m;", "", ""},
  };
  for (const Case& c : cases) expect_reading(fixture(), c);
}

TEST(AskRelationReader, AskedWordsAndExponents) {
  // Works on a copy, so the added label does not reach the shared fixture used by the other tests.
  qv::Model model = fixture();
  model.labels["pressure"] = qv::Label{"pressure", "plain"};
  // An extra asked word such as "loss" must raise a doubt, because it may change the quantity
  // meant, while "value" adds nothing and passes.
  const Case cases[] = {
      // The "3" after "^" belongs to the unit, not to the stated values.
      {"What is the pressure of 2 mol in 3 m^3 at 300 K?", "ideal_gas", "p", "V=3 m^3;n=2 mol;T=300 K;", "", ""},
      {"What is the kinetic energy loss?", "kinetic_energy", "E", "", "m;v;",
       "the asked 'loss' is not part of kinetic energy;"},
      {"What is the kinetic energy value?", "kinetic_energy", "E", "", "m;v;", ""},
      // Three lengths match "length": the description's words choose among them.
      {"What is the upstream level length if the level difference is 2 m and the downstream level is 10 m?",
       "level_difference", "h1", "dh=2 m;h2=10 m;", "", ""},
  };
  for (const Case& c : cases) expect_reading(model, c);
}

TEST(AskRelationReader, TermsLabelsAndExcludes) {
  qv::Model model = fixture();
  // The literals join into one JSON text. Some entries have the wrong shape on purpose, such as
  // the 7 among strings, the plain string for "sign" and the context entry without a phrase. The
  // reader must get past them and still use the good ones.
  const qv::Result<qv::Json, qv::JsonError> terms = qv::json_read(
      R"({"unsupported":["velocit",7],"refine":["get"],"sign":"decelerat",)"
      R"("context":[{"phrase":"moon","tag":"non_earth"},{"tag":"never"},5],)"
      R"("kind_tags":{"mass":"weighed","nothing":"x"},"role_default_tags":["weighed",3]})");
  ASSERT_TRUE(terms.ok());
  model.terms = terms.value();
  model.labels["final speed"] = qv::Label{"speed", "final"};
  for (qv::RelationSpec& r : model.relations) {
    // The context entry above tags "moon" as non_earth, so excluding that tag removes the relation
    // altogether. With the unchanged fixture, the same question still gives a reading that needs
    // g.
    if (r.key == "vertical_throw") r.excludes = {"non_earth"};
  }

  // Prefixes count only for sign and refine phrases of 6 bytes or more.
  const qv::RelationReadings words =
      read_question(model, "A 3 kg object has a velocity of 4 m/s; we get its kinetic energy. What is the kinetic energy?");
  // "velocity" begins with the unsupported entry "velocit" but brings no note, since that list is
  // not matched by prefix. "get" stands in the question as a whole word and is reported.
  EXPECT_EQ(joined(words.notes),
            "the wording 'get' is not read by this reader;the wording sets which state a stated quantity belongs "
            "to;");

  const qv::RelationReadings excluded =
      read_question(model, "On the moon a ball is thrown straight up at 20 m/s. How long does it take to reach 15 m?");
  EXPECT_EQ(reading_of(excluded, "vertical_throw"), nullptr);

  // An asked role other than "plain" matches only symbols of that role.
  const qv::RelationReadings final_speed = read_question(model, "A 3 kg ball has 24 J. What is the final speed?");
  EXPECT_TRUE(final_speed.readings.empty());
  EXPECT_EQ(joined(final_speed.notes), "the wording sets which state a stated quantity belongs to;");
}

TEST(AskRelationReader, NoReadingWithoutConfidence) {
  // Two lengths with about the same words around them: the value is not placed.
  const qv::RelationReadings margin =
      read_question(fixture(), "What is the level difference between a 12.5 m and a 10 m water surface?");
  EXPECT_EQ(reading_of(margin, "level_difference"), nullptr);

  // Every length matches and no description shares a word with the question.
  EXPECT_EQ(reading_of(read_question(fixture(), "What is the length?"), "level_difference"), nullptr);

  // With no asked quantity there is nothing to solve for, so a note takes the place of a reading.
  const qv::RelationReadings unnamed = read_question(fixture(), "How much does a 3 kg object weigh?");
  EXPECT_TRUE(unnamed.readings.empty());
  EXPECT_EQ(joined(unnamed.notes), "the asked quantity is not named;");
}

TEST(AskRelationReader, ContextWording) {
  const qv::RelationReadings read_q = read_question(
      fixture(), "A car decelerating to its maximum height relative to the ground at [1, 2] m/s and [3] m. What is "
                 "the kinetic energy?");
  // The notes do not follow the order of the question, where "decelerating" comes first. Each list
  // gets its own note, even [3] with its single value.
  EXPECT_EQ(joined(read_q.notes),
            "the wording 'relative to the ground' is not read by this reader;the wording 'decelerat' is not read by "
            "this reader;the wording 'maximum height' is not read by this reader;a list of values;a list of "
            "values;");
}

TEST(AskRelationReader, ImpliedValueFillsFreeSymbol) {
  const qv::RelationReadings read_q =
      read_question(fixture(), "A ball is thrown straight up from rest. How long does it take to reach 15 m?");
  const qv::Reading* r = reading_of(read_q, "vertical_throw");
  ASSERT_NE(r, nullptr);
  // No speed is written. "From rest" supplies u as zero, and it takes the same place after y as a
  // stated speed would.
  EXPECT_EQ(inputs_text(*r), "y=15 m;u=0.0 m/s;");
}

TEST(AskRelationReader, AskAnswersFromReadings) {
  // The values fit together: half of 3 kg times 4 m/s squared is 24 J. The next question starts
  // from that energy, and since v squared is 2 * 24 / 3 = 16, both 4 and -4 solve it, so ask
  // reports the pair instead of choosing.
  const qv::Json solved = qv::ask(fixture(), "A 3 kg object moves at 4 m/s. What is its kinetic energy?");
  EXPECT_EQ(solved.find("outcome")->as_string(), "SOLVED");
  EXPECT_EQ(solved.find("message")->as_string(), "Kinetic energy.");

  const qv::Json two = qv::ask(fixture(), "A 3 kg ball has 24 J of kinetic energy. How fast is it moving?");
  EXPECT_EQ(two.find("outcome")->as_string(), "AMBIGUOUS");

  EXPECT_EQ(two.find("message")->as_string(),
            "Kinetic energy: these inputs allow 2 values of speed (v): 4 m/s, -4 m/s. The formula alone cannot choose "
            "between them; use a capability or a condition that tells them apart.");

  // The throw question has no word of the relation's index, so ask finds no
  // candidate; its reading, once made, is answered with the solve's two times.
  const qv::RelationReadings throw_read = read_question(
      fixture(), "A ball is thrown straight up at 20 m/s. How long does it take to reach 15 m?");
  const qv::Reading* throw_reading = reading_of(throw_read, "vertical_throw");
  ASSERT_NE(throw_reading, nullptr);
  // The height equation 15 = 20 t - g t^2 / 2 has two roots. With g = 9.80665 m/s^2 the square
  // root term is about 10.286, so t is 9.714 / g = 0.9906 s on the way up and 30.286 / g = 3.088 s
  // on the way down.
  const qv::Json times = qv::answer_from_reading(fixture(), *throw_reading, "reader", {});
  EXPECT_EQ(times.find("outcome")->as_string(), "AMBIGUOUS");
  EXPECT_NE(times.find("message")->as_string().find("0.9906 s, 3.088 s"), std::string::npos);

  const qv::Json missing = qv::ask(fixture(), "What is the kinetic energy?");
  EXPECT_EQ(missing.find("outcome")->as_string(), "NEEDS_INPUT");
  EXPECT_EQ(qv::json_write(*missing.find("needs")), R"(["m","v"])");

  // The message lists the needs first and then the doubts, so the reader learns both what is
  // missing and why.
  const qv::Json list = qv::ask(fixture(), "What is the kinetic energy of a 3 kg object moving at [1, 2, 3] m/s?");
  EXPECT_EQ(list.find("message")->as_string(),
            "This looks like Kinetic energy, but the question could not be read completely (it needs: v; a list of "
            "values). Check the inputs and solve it from the form.");

  const qv::Json level = qv::ask(
      fixture(), "What is the level difference if the upstream level is 12.5 m and the downstream level is 10 m?");
  // The request repeats the key, the inputs as they were written and the target. The answer
  // follows from it: 12.5 - 10 = 2.5.
  EXPECT_EQ(qv::json_write(*level.find("request")),
            R"({"key":"level_difference","inputs":{"h1":"12.5 m","h2":"10 m"},"target":"dh"})");
  EXPECT_EQ(level.find("kind")->as_string(), "formula");
  EXPECT_EQ(level.find("answer")->find("value")->number_text(), "2.5");
}

}  // namespace
