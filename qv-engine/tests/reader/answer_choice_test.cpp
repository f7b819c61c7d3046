/*
 * Checks how readings of a question become one JSON answer. A reading names a capability with the
 * inputs found, the inputs still needed and any doubts; answer_from_reading either solves it or
 * says why it cannot, and choose_reading picks among several readings or reports that they tie.
 * hold_asides_of_others is tested on its own and changes the readings in place. Many checks
 * compare the written JSON, so the order of members and the exact wording of messages are part of
 * what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "question/question_fixture.hpp"
#include "qv/reader/answer.hpp"
#include "qv/reader/choice.hpp"
#include "qv/solver/solve_json.hpp"
#include "qv/testing/relations_fixture.hpp"
#include "qv/testing/solve_fixture.hpp"

namespace {

using question_fixture::json;

// The defaults describe a reading that lacks nothing, doubts nothing and leaves no value unread,
// so reading("k1") counts as complete. A test passes just what should change that, and sets fields
// without a parameter here, such as unplaced or wordless, afterwards.
qv::Reading reading(std::string key, qv::InputList inputs = {}, std::vector<std::string> needs = {},
                    std::vector<qv::Doubt> doubts = {}, std::optional<std::string> target = std::nullopt,
                    std::uint64_t unread = 0, float score = 0.0f) {
  qv::Reading r;
  r.key = std::move(key);
  r.inputs = std::move(inputs);
  r.needs = std::move(needs);
  r.doubts = std::move(doubts);
  r.target = std::move(target);
  r.unread = unread;
  r.score = score;
  return r;
}

const qv::Model& relations_model() { return relations_fixture::model(); }

// An outcome tied to no capability still carries the usual members, with null or an empty object
// in them, so a client can read them without testing for their presence.
TEST(AskAnswer, PlainOutcome) {
  EXPECT_EQ(qv::json_write(qv::outcome_value("AMBIGUOUS", "Choose one.")),
            R"({"outcome":"AMBIGUOUS","capability":null,"inputs":{},"target":null,"message":"Choose one."})");
}

// Needs, unread values and doubts each stop the solve, and the message joins their reasons with
// semicolons inside one pair of brackets. The target "Q" appears at the top but is null in the
// request, because this capability is a procedure.
TEST(AskAnswer, FromReading) {
  const qv::Model& model = solve_fixture::model();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    qv::Reading reading;
    // The third case starts with b = "2 m" and ends with b = 3: the later value wins but stays in
    // the first position, ahead of v.
    const char* answer;  // the whole answer, or its beginning when it ends with "..."
  };
  const Case cases[] = {
      {"the needs, the unread values and a doubt in one message",
       reading("channel_flow", {{"b", qv::InputValue::text("2 m")}}, {"y", "v"},
               {{.kind = qv::DoubtKind::Negation, .words = "not"}}, "Q", 2),
       R"({"capability":"channel_flow","name":"Channel flow","kind":"procedure","inputs":{"b":"2 m"},"target":"Q",)"
       R"("request":{"key":"channel_flow","inputs":{"b":"2 m"},"target":null},"reading":"reader",)"
       R"("outcome":"NEEDS_INPUT","needs":["y","v"],"message":"This looks like Channel flow, but the question could )"
       R"(not be read completely (it needs: flow depth (y), mean velocity (v); type them as 'y = … m, v = … m/s'; )"
       R"(2 stated value(s) could not be placed; the word 'not' changes the meaning in a way the reader cannot )"
       R"(follow: state the value). )"
       R"(Check the inputs and solve it from the form."})"},
      {"a doubt alone",
       reading("channel_flow", {}, {}, {{qv::DoubtKind::ListsUnclear}}),
       R"({"capability":"channel_flow","name":"Channel flow","kind":"procedure","inputs":{},"target":null,)"
       R"("request":{"key":"channel_flow","inputs":{},"target":null},"reading":"reader","outcome":"NEEDS_INPUT",)"
       R"("needs":[],"message":"This looks like Channel flow, but the question could not be read completely )"
       R"((the words do not say which list is which: write each as name = [… , …]). Check the inputs and )"
       R"(solve it from the form."})"},
      {"a repeated name keeps its first place; a float that is not finite is null",
       reading("channel_flow",
               {{"b", qv::InputValue::text("2 m")}, {"v", qv::InputValue::real(inf)},
                {"b", qv::InputValue::integer(3)}},
               {"y"}),
       R"({"capability":"channel_flow","name":"Channel flow","kind":"procedure","inputs":{"b":3,"v":null},...)"},
      {"a key that is no capability", reading("nothing", {}, {"x"}),
       R"({"capability":"nothing","name":"","kind":"","inputs":{},"target":null,...)"},
  };
  for (const Case& c : cases) {
    // The empty alternatives leave no "alternatives" member in the answer, as the complete texts
    // above show.
    const std::string text = qv::json_write(qv::answer_from_reading(model, c.reading, "reader", {}));
    const std::string_view want(c.answer);
    if (want.ends_with("...")) {
      // Drops the three dots and compares the beginning, for cases where the rest of the answer is
      // not the point.
      EXPECT_TRUE(text.starts_with(want.substr(0, want.size() - 3))) << c.what << "\n" << text;
    } else {
      EXPECT_EQ(text, want) << c.what;
    }
  }
}

TEST(AskAnswer, SolvedAsTheSolveEntryAnswers) {
  const qv::Model& model = solve_fixture::model();
  const qv::Reading r = reading("channel_flow", {{"b", qv::InputValue::text("2 m")},
                                                 {"y", qv::InputValue::text("400 mm")},
                                                 {"v", qv::InputValue::real(1.5)}},
                                {}, {}, "Q");
  const qv::Json answer = qv::answer_from_reading(model, r, "form", qv::alternatives_list(model, {"root_terms"}));
  // The same inputs go directly to solve_json, and its text has to reappear unchanged as the
  // "answer" member. The expected string therefore holds no solver output of its own and survives
  // changes in how results are written.
  const std::string solved =
      qv::solve_json(model, R"({"key":"channel_flow","inputs":{"b":"2 m","y":"400 mm","v":1.5}})");
  EXPECT_EQ(qv::json_write(answer),
            R"({"capability":"channel_flow","name":"Channel flow","kind":"procedure",)"
            R"("inputs":{"b":"2 m","y":"400 mm","v":1.5},"target":"Q","request":{"key":"channel_flow",)"
            R"("inputs":{"b":"2 m","y":"400 mm","v":1.5},"target":null},"reading":"form",)"
            R"("alternatives":[{"capability":"root_terms","name":"Root terms"}],"outcome":"SOLVED",)"
            R"("message":"Channel flow.","answer":)" + solved + "}");

  // A rule of the capability broken: the solve's outcome and message at the top.
  const qv::Json invalid = qv::answer_from_reading(
      model, reading("typed_echo", {{"n", qv::InputValue::integer(0)}, {"method", qv::InputValue::text("fast")},
                                    {"loads", qv::InputValue::text("1 2")}}),
      "reader", {});
  EXPECT_EQ(invalid.find("outcome")->as_string(), "INVALID_INPUT");
  // The message is copied up from the nested answer, so a reader of the top level sees the
  // solver's own reason.
  EXPECT_EQ(*invalid.find("message"), *invalid.find("answer")->find("message"));
}

TEST(AskAnswer, AskedUnitLastWithAValueOnlyWhenSolved) {
  const qv::Model& model = solve_fixture::model();
  // Q = v b y = 1.5 m/s x 2 m x 0.4 m = 1.2 m^3/s, asked in L/s.
  qv::Reading r = reading("channel_flow", {{"b", qv::InputValue::text("2 m")},
                                           {"y", qv::InputValue::text("400 mm")},
                                           {"v", qv::InputValue::real(1.5)}},
                          {}, {}, "Q");
  // The factor is the size of the asked unit in the output's unit: 1 L/s is 0.001 m^3/s, so the
  // value shown is 1.2 / 0.001 = 1200.
  r.asked_unit = qv::AskedUnit{.unit = "L/s", .symbol = "Q", .of_kind = true, .factor = 0.001};
  qv::Json answer = qv::answer_from_reading(model, r, "reader", {});
  // A member added later lands behind asked_unit; asked_unit_last has to run after such additions
  // to bring it back to the end.
  answer.set("left_aside", qv::Json::array());
  qv::asked_unit_last(answer);
  EXPECT_EQ(answer.members().back().first, "asked_unit");
  EXPECT_EQ(qv::json_write(answer.members().back().second), R"({"symbol":"Q","unit":"L/s","value":1200.0})");

  // Refused: the unit asked is said, with no value.
  r.needs = {"y"};
  answer = qv::answer_from_reading(model, r, "reader", {});
  EXPECT_EQ(qv::json_write(answer.members().back().second), R"({"symbol":"Q","unit":"L/s"})");
  // An answer made ambiguous after it was solved keeps no value either.
  qv::Json ambiguous = json(R"({"outcome":"AMBIGUOUS","asked_unit":{"symbol":"Q","unit":"L/s","value":1.0},"alternatives":[]})");
  // Here the call does two things: it drops the value, since the outcome is not SOLVED, and moves
  // the member behind "alternatives".
  qv::asked_unit_last(ambiguous);
  EXPECT_EQ(qv::json_write(ambiguous), R"({"outcome":"AMBIGUOUS","alternatives":[],"asked_unit":{"symbol":"Q","unit":"L/s"}})");
}

TEST(AskAnswer, RelationsFirstAndTheirTarget) {
  const qv::Model& model = relations_model();
  // front() on an empty vector is undefined, so the test has to stop here if the fixture holds no
  // relation.
  ASSERT_FALSE(model.relations.empty());
  const std::string key = model.relations.front().key;
  const qv::KindName found = qv::capability_kind_name(model, key);
  EXPECT_EQ(found.kind, "formula");
  EXPECT_EQ(found.name, model.relations.front().name);
  // The need for "m" keeps the formula from being solved. Unlike a procedure, a formula passes its
  // target on in the request, so "E" appears there and not null.
  const qv::Json answer = qv::answer_from_reading(model, reading(key, {}, {"m"}, {}, "E"), "reader", {});
  EXPECT_EQ(qv::json_write(*answer.find("request")), R"({"key":")" + key + R"(","inputs":{},"target":"E"})");
  EXPECT_EQ(answer.find("kind")->as_string(), "formula");
}

// Removal fills the gap with the last member instead of shifting the rest: without "b", "d" takes
// its place ahead of "c". Removing "c", by then the last, moves nothing. Code that needs a fixed
// member order has to restore it after a removal.
TEST(AskAnswer, RemoveMemberMovesTheLast) {
  qv::Json object = json(R"({"a":1,"b":2,"c":3,"d":4})");
  qv::remove_member(object, "b");
  EXPECT_EQ(qv::json_write(object), R"({"a":1,"d":4,"c":3})");
  qv::remove_member(object, "c");
  EXPECT_EQ(qv::json_write(object), R"({"a":1,"d":4})");
}

// Capabilities for the choice: three outputs mean discharge.
const qv::Model& choice_model() {
  // Built once and shared by the tests below. The six procedures have the same two inputs and
  // differ in key, name and first output, so scores, needs and targets decide between them.
  static const qv::Model model = [] {
    qv::Model m = question_fixture::kinds_model();
    m.model = "choice";
    for (const char* key : {"k1", "k2", "k3", "k4", "k5", "k6"}) {
      qv::ProcedureSpec p = question_fixture::procedure(
          key, std::string("Name of ") + key, "",
          {question_fixture::input("b", "length", "b"), question_fixture::input("y", "length", "y")});
      // The symbol differs per key, Qk1 to Qk6, while the meaning is shared. Two targets can thus
      // be compared by their words although their symbols are unequal.
      p.outputs = {question_fixture::output(std::string("Q") + key, "channel discharge (m^3/s)"),
                   question_fixture::output("V", "mean velocity")};
      m.procedures.push_back(p);
    }
    // The sixth differs in its first word, which gives a target that shares "discharge" but not
    // the whole phrase.
    m.procedures[5].outputs[0].meaning = "pipe discharge";
    return m;
  }();
  return model;
}

// Without targets the second reading competes at 84% of the best score but not at 83%. When both
// seek the same thing the bound is lower: 50% competes and 49% does not. A target on one side
// alone does not lower it, so 5.0 against 10.0 fails there.
TEST(AskChoice, Competition) {
  const qv::Model& model = choice_model();
  struct Case {
    float a, b;
    std::optional<std::string> target_a, target_b;
    const char* key_b;
    bool compete;
  };
  const Case cases[] = {
      {10.0f, 8.4f, std::nullopt, std::nullopt, "k2", true},
      {10.0f, 8.3f, std::nullopt, std::nullopt, "k2", false},
      {10.0f, 5.0f, "V", "V", "k2", true},
      {10.0f, 4.9f, "V", "V", "k2", false},
      {10.0f, 5.0f, "V", std::nullopt, "k2", false},
      {10.0f, 5.0f, "Qk1", "Qk2", "k2", true},   // same head words: channel discharge
      {10.0f, 5.0f, "Qk1", "Qk6", "k6", false},  // pipe discharge
  };
  // The better reading is k1 throughout, so a tie lists the other as the alternative, while a
  // clear win lists none.
  for (const Case& c : cases) {
    const std::vector<qv::Reading> readings = {reading("k1", {}, {}, {}, c.target_a, 0, c.a),
                                               reading(c.key_b, {}, {}, {}, c.target_b, 0, c.b)};
    const qv::Json answer = qv::choose_reading(model, readings);
    const std::string text = qv::json_write(answer);
    if (c.compete) {
      EXPECT_EQ(answer.find("outcome")->as_string(), "AMBIGUOUS") << c.b << " " << text;
      EXPECT_EQ(answer.find("message")->as_string(),
                std::string("This question can be read by several capabilities (k1, ") + c.key_b + "): choose one.");
      // A tie is not solved, so the member with the solver's result has to be absent.
      EXPECT_EQ(answer.find("answer"), nullptr);
      EXPECT_EQ(qv::json_write(*answer.find("alternatives")),
                std::string(R"([{"capability":")") + c.key_b + R"(","name":"Name of )" + c.key_b + R"("}])");
    } else {
      EXPECT_NE(answer.find("outcome")->as_string(), "AMBIGUOUS") << c.b << " " << text;
      EXPECT_EQ(answer.find("capability")->as_string(), "k1");
      EXPECT_EQ(answer.find("alternatives"), nullptr);
    }
  }
}

// The words choose: a complete reading below one that lacks only what a
// value it leaves would give is not answered for a value it placed by its
// kind alone.
TEST(AskChoice, NumberPlacedByItsKindDecidesNothing) {
  // The top reading k2 scores 20 but lacks b and leaves two values unplaced; the complete reading
  // k1 scores less and uses both values. Each case changes what k2 lacks or doubts, how k1 placed
  // "425 mm", or the distance between the scores.
  const qv::Model& model = choice_model();
  struct Case {
    const char* what;
    std::vector<std::string> top_needs;
    std::vector<qv::Doubt> top_doubts;
    bool wordless;  // the complete reading placed "425 mm" by its kind alone
    float score;    // the complete reading's, below the top one's 20
    // When true, k2 stays the capability shown, with outcome AMBIGUOUS; when false, k1 is answered
    // although it scores lower.
    bool tie;       // else the complete one is answered
  };
  // In the first two cases the scores are 20 and 15 and the sole difference is whether words
  // support "425 mm" as y: without them it is a tie, with them k1 wins. In the third, words
  // support it, but 13 of 20 is too far behind to overrule the top. A top that also lacks x, or
  // that is doubted, cannot hold off the complete reading at 15.
  const Case cases[] = {
      {"the number alone would choose", {"b"}, {}, true, 15.0f, true},
      {"its own words placed it", {"b"}, {}, false, 15.0f, false},
      {"the words choose the other clearly", {"b", "x"}, {{qv::DoubtKind::SiblingWord}}, false, 13.0f, true},
      {"the top lacks an input no value left gives", {"b", "x"}, {}, true, 15.0f, false},
      {"the top is doubted by its words", {"b"}, {{qv::DoubtKind::SiblingWord}}, true, 15.0f, false},
  };
  for (const Case& c : cases) {
    // The count of 2 unread values agrees with the two texts listed in unplaced; the message
    // quotes those texts in place of the count.
    qv::Reading top = reading("k2", {}, c.top_needs, c.top_doubts, std::nullopt, 2, 20.0f);
    top.unplaced = {"0.25 m", "425 mm"};
    qv::Reading complete = reading("k1", {{"b", qv::InputValue::text("0.25 m")}, {"y", qv::InputValue::text("425 mm")}},
                                   {}, {}, std::nullopt, 0, c.score);
    // The pair has to repeat the symbol and the value text of the input it refers to. In the
    // offered reading, y then moves from "inputs" to "needs" and "425 mm" is reported as not
    // placed.
    if (c.wordless) complete.wordless = {{"y", "425 mm"}};
    const qv::Json answer = qv::choose_reading(model, {top, complete});
    EXPECT_EQ(answer.find("capability")->as_string(), c.tie ? "k2" : "k1") << c.what;
    // The comparison yields a bool checked against tie, so a case without a tie fails if the
    // outcome is AMBIGUOUS.
    EXPECT_EQ(answer.find("outcome")->as_string() == "AMBIGUOUS", c.tie) << c.what << "\n" << qv::json_write(answer);
    // A tie offers both readings, each with the values its words tie to its inputs.
    if (c.tie && c.wordless) {
      EXPECT_EQ(qv::json_write(*answer.find("readings")),
                R"([{"capability":"k2","name":"Name of k2","inputs":{},"needs":["b"],"message":"This looks like Name )"
                R"(of k2, but the question could not be read completely (it needs: b; type it as 'b = …'; '0.25 m', )"
                R"('425 mm' could not be placed). Check the inputs and solve it from the form."},)"
                R"({"capability":"k1","name":"Name of k1","inputs":{"b":"0.25 m"},"needs":["y"],"message":"This looks )"
                R"(like Name of k1, but the question could not be read completely (it needs: y; type it as 'y = …'; )"
                R"('425 mm' could not be placed). Check the inputs and solve it from the form."}])");
    }
  }
}

// With equal scores and the same need, the first reading is shown. The alternatives leave out the
// second k1, which repeats the capability shown, and stop at four, so k6 does not appear.
TEST(AskChoice, NoneComplete) {
  const qv::Model& model = choice_model();
  std::vector<qv::Reading> none_complete;
  for (const char* key : {"k1", "k2", "k1", "k3", "k4", "k5", "k6"}) none_complete.push_back(reading(key, {}, {"x"}));
  const qv::Json answer = qv::choose_reading(model, none_complete);
  EXPECT_EQ(answer.find("capability")->as_string(), "k1");
  EXPECT_EQ(answer.find("outcome")->as_string(), "NEEDS_INPUT");
  std::string alternatives;
  for (const qv::Json& a : answer.find("alternatives")->items()) alternatives += a.find("capability")->as_string();
  EXPECT_EQ(alternatives, "k2k3k4k5");
}

// An answer that offers other readings carries, for its own and each one
// offered, what it read and what keeps it from being solved, each as the
// audit leaves it; beside a refused reading, one offered shows only the
// values its words tie to its inputs.
TEST(AskChoice, OfferedReadingsSayWhatEachRead) {
  const qv::Model& model = choice_model();
  const auto text = [](const char* t) { return qv::InputValue::text(t); };
  // Read by its name, its width left between two lengths; the other reads a
  // freeboard as its depth by its kind alone.
  qv::Reading named = reading("k2", {{"Q", text("8 m3/s")}}, {"b"}, {}, std::nullopt, 2, 15.0f);
  // The two lengths could each be the width b, which is why b is in the needs of this reading and
  // both texts are left over.
  named.unplaced = {"3 m", "0.5 m"};
  named.named = 1.0f;
  qv::Reading by_kind =
      reading("k1", {{"Q", text("8 m3/s")}, {"b", text("3 m")}, {"y", text("0.5 m")}}, {}, {}, std::nullopt, 0, 10.0f);
  // Marks the depth as placed by its kind alone, so the offer beside a refused reading shows Q and
  // b but asks for y.
  by_kind.wordless = {{"y", "0.5 m"}};
  // Scores below the first reading, 9 against 15, yet is the one shown when no reading is
  // complete; the other two then follow as offers.
  qv::Reading fills_more = reading("k3", {{"b", text("3 m")}}, {"y"}, {}, std::nullopt, 0, 9.0f);
  fills_more.named = 1.0f;
  // Its name hardly said: shown, it would hold no value; chosen, its own.
  const qv::Reading unnamed = reading("k4", {{"b", text("3 m")}}, {"x", "y"}, {}, std::nullopt, 0, 8.0f);
  // An audit takes a reading and returns a changed copy. This one adds a doubt to k1 alone, so the
  // expected text shows that offered readings go through the audit too: the doubt appears in the
  // message of k1 and not in that of k2.
  const auto lists_unclear = [](const qv::Reading& r) {
    qv::Reading out = r;
    if (out.key == "k1") out.doubts.push_back({qv::DoubtKind::ListsUnclear});
    return out;
  };
  struct Case {
    const char* what;
    std::vector<qv::Reading> readings;
    qv::ReadingAudit audit;
    // Null means the member must be missing altogether, not present as an empty array.
    const char* offered;  // the answer's "readings", or null for none
  };
  // In the second case both readings are complete at 10 and 9, so they tie and both have empty
  // needs and an empty message. The default audit {} changes nothing. The last case has a single
  // reading, which leaves nothing to offer.
  const Case cases[] = {
      {"a top reading refused beside a complete one", {named, by_kind}, lists_unclear,
       R"([{"capability":"k2","name":"Name of k2","inputs":{"Q":"8 m3/s"},"needs":["b"],)"
       R"("message":"This looks like Name of k2, but the question could not be read completely (it needs: b; )"
       R"(type it as 'b = …'; '3 m', '0.5 m' could not be placed). Check the inputs and solve it from the form."},)"
       R"({"capability":"k1","name":"Name of k1","inputs":{"Q":"8 m3/s","b":"3 m"},"needs":["y"],)"
       R"("message":"This looks like Name of k1, but the question could not be read completely (it needs: y; )"
       R"(type it as 'y = …'; '0.5 m' could not be placed; the words do not say which list is which: write each )"
       R"(as name = [… , …]). Check the inputs and solve it from the form."}])"},
      {"complete readings that compete", {reading("k1", {{"b", text("3 m")}}, {}, {}, std::nullopt, 0, 10.0f),
                                          reading("k2", {{"y", text("2 m")}}, {}, {}, std::nullopt, 0, 9.0f)},
       {},
       R"([{"capability":"k1","name":"Name of k1","inputs":{"b":"3 m"},"needs":[],"message":""},)"
       R"({"capability":"k2","name":"Name of k2","inputs":{"y":"2 m"},"needs":[],"message":""}])"},
      // The one that fills more is shown, the top one offered.
      {"no reading complete", {named, fills_more, unnamed}, {},
       R"([{"capability":"k3","name":"Name of k3","inputs":{"b":"3 m"},"needs":["y"],)"
       R"("message":"This looks like Name of k3, but the question could not be read completely (it needs: y; )"
       R"(type it as 'y = …'). Check the inputs and solve it from the form."},)"
       R"({"capability":"k2","name":"Name of k2","inputs":{"Q":"8 m3/s"},"needs":["b"],)"
       R"("message":"This looks like Name of k2, but the question could not be read completely (it needs: b; )"
       R"(type it as 'b = …'; '3 m', '0.5 m' could not be placed). Check the inputs and solve it from the form."},)"
       R"({"capability":"k4","name":"Name of k4","inputs":{"b":"3 m"},"needs":["x","y"],)"
       R"("message":"This looks like Name of k4, but the question could not be read completely (it needs: x, y; )"
       R"(type them as 'x = …, y = …'). Check the inputs and solve it from the form."}])"},
      {"one reading, nothing offered", {named}, {}, nullptr},
  };
  for (const Case& c : cases) {
    const qv::Json answer = qv::choose_reading(model, c.readings, c.audit);
    const qv::Json* offered = answer.find("readings");
    if (c.offered == nullptr) {
      EXPECT_EQ(offered, nullptr) << c.what;
      // Skips the checks below, which read through the pointer and need it to be set.
      continue;
    }
    // Stops the whole test rather than this case alone, because the next lines dereference the
    // pointer.
    ASSERT_NE(offered, nullptr) << c.what;
    EXPECT_EQ(qv::json_write(*offered), c.offered) << c.what;
    // The answer's own reading is the first offered.
    EXPECT_EQ(*offered->items()[0].find("inputs"), *answer.find("inputs")) << c.what;
  }
}

// Asides complete a reading only where it is the best one lacking no input,
// clearly ahead of the next such one, they leave it complete and no reading
// is complete without asides; elsewhere they are values left unread.
TEST(AskChoice, AsidesOnlyForTheClearlyBest) {
  // Builds a reading with one value set aside, "45 ha" said of a reservoir, and an unread count of
  // 0. Taking the aside back turns that one value into unread = 1, which is how the cases tell the
  // two states apart.
  const auto with_aside = [](std::string key, std::vector<std::string> needs, float score) {
    qv::Reading r = reading(std::move(key), {}, std::move(needs), {}, std::nullopt, 0, score);
    r.aside = {{"45 ha", qv::AsideGround::SaidOf, "reservoir"}};
    return r;
  };
  struct Case {
    const char* what;
    std::vector<qv::Reading> readings;
    // One entry per reading in the same order; the loop indexes both lists together, so their
    // lengths must agree.
    std::vector<std::uint64_t> unread;  // per reading, after
    // Describes the first reading alone. Where the asides belong to a later one, as under a top
    // that lacks an input, it stays false.
    bool kept = false;                  // the top reading still has its asides
  };
  // A second reading at 18 against 20 is close, but it matters only if it lacks no input: then the
  // asides become unread values on k1, otherwise k1 keeps them. A reading that is complete without
  // asides wins even at 5 against 20. A reading that still lacks an input gets no help from its
  // asides and has them taken back.
  const Case cases[] = {
      {"the clearly best keeps them", {with_aside("k1", {}, 20.0f), reading("k2", {}, {"x"}, {}, {}, 0, 10.0f)}, {0, 0},
       true},
      {"a close second that lacks no input takes them back",
       {with_aside("k1", {}, 20.0f), reading("k2", {}, {}, {}, {}, 1, 18.0f)}, {1, 1}},
      {"a close second that lacks an input cannot win by them",
       {with_aside("k1", {}, 20.0f), reading("k2", {}, {"x"}, {}, {}, 0, 18.0f)}, {0, 0}, true},
      {"the best lacking no input keeps them under tops that lack inputs",
       {reading("k0", {}, {"x"}, {}, {}, 0, 21.0f), with_aside("k1", {}, 20.0f), reading("k2", {}, {"y"}, {}, {}, 0, 5.0f)},
       {0, 0, 0}},
      {"a reading complete without them wins", {with_aside("k1", {}, 20.0f), reading("k2", {}, {}, {}, {}, 0, 5.0f)},
       {1, 0}},
      {"the top left incomplete takes them back",
       {with_aside("k1", {"x"}, 20.0f), reading("k2", {}, {"y"}, {}, {}, 0, 10.0f)}, {1, 0}},
      {"below the top, even incomplete", {reading("k1", {}, {"x"}, {}, {}, 1, 20.0f), with_aside("k2", {"y"}, 5.0f)},
       {1, 1}},
  };
  // Copies the case, since the call below changes the readings and the table is const.
  for (Case c : cases) {
    qv::hold_asides_of_others(c.readings);
    for (std::size_t i = 0; i < c.readings.size(); ++i) {
      EXPECT_EQ(c.readings[i].unread, c.unread[i]) << c.what << " " << i;
    }
    EXPECT_EQ(!c.readings.front().aside.empty(), c.kept) << c.what;
    // In these cases the last reading either had no asides or has lost them, so this holds
    // throughout the table.
    EXPECT_TRUE(c.readings.back().aside.empty()) << c.what;
  }
  // The best lacking no input, below a top that lacks inputs, kept its asides.
  std::vector<qv::Reading> under = {reading("k0", {}, {"x"}, {}, {}, 0, 21.0f), with_aside("k1", {}, 20.0f)};
  // k0 scores higher at 21 but lacks x, so k1 is the best reading that lacks no input. The table
  // above looks at the asides of the first and last readings; here they are checked on one that is
  // not the top.
  qv::hold_asides_of_others(under);
  EXPECT_FALSE(under[1].aside.empty());
  EXPECT_EQ(under[1].unread, 0u);
}

// The words come from the output's meaning without the unit in brackets: "channel discharge
// (m^3/s)" gives two words.
TEST(AskChoice, TargetWords) {
  const qv::Model& model = choice_model();
  EXPECT_EQ(qv::target_words(model, reading("k1", {}, {}, {}, "Qk1")),
            (std::vector<std::string>{"channel", "discharge"}));
  // There are no words to compare when the target is an output of another capability, when no
  // target was read, or when the key is unknown, even if the symbol "V" exists elsewhere.
  EXPECT_EQ(qv::target_words(model, reading("k1", {}, {}, {}, "Qk2")), std::nullopt);
  EXPECT_EQ(qv::target_words(model, reading("k1")), std::nullopt);
  EXPECT_EQ(qv::target_words(model, reading("none", {}, {}, {}, "V")), std::nullopt);
}

}  // namespace
