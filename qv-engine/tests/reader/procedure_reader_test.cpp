/*
 * Checks how one question is read against one chosen capability: which inputs get values, which
 * are still needed, what the target is, how well it fits and which doubts it raises. The free read
 * helper works on the shared reader_fixture model, while WordingModel builds a small model of its
 * own whose capabilities nearly collide in names, symbols and words. Both tokenize the question,
 * join the tokens with the index's model words and hand the result to read_procedure. Doubts are
 * compared by rendered text or by kind, so several tests pin the exact wording as well as the
 * decision.
 */
#include "qv/reader/procedure_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/question/matching.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/solver/solve.hpp"
#include "reader/reader_fixture.hpp"

namespace {

using reader_fixture::input;
using reader_fixture::output;

// Writes the inputs as one JSON list of name and value pairs, so a single comparison covers names,
// values and order.
std::string inputs_text(const qv::Reading& r) { return qv::json_write(qv::input_list_to_json(r.inputs)); }

qv::Reading read(const std::string& key, const std::string& question) {
  // The tokens stay in a local for the whole call, because the question handed to read_procedure
  // is built from them.
  const std::vector<qv::Token> tokens = qv::tokenize_question(question);
  return qv::read_procedure(reader_fixture::model(), reader_fixture::index(), reader_fixture::procedure(key),
                            qv::question_of(tokens, reader_fixture::index().model_words));
}

// The whole rendered text has to match. When the wording of a doubt changes, the cases that expect
// its absence need the new text too, since they pass with any text that does not occur.
bool has_doubt(const qv::Reading& r, const std::string& text) {
  return std::any_of(r.doubts.begin(), r.doubts.end(), [&](const qv::Doubt& d) { return qv::doubt_text(d) == text; });
}

// The floats are compared exactly, without a tolerance, so even a reordering of the arithmetic
// that shifts the last bit shows up here.
TEST(AskProcedureReader, MentionThreshold) {
  EXPECT_EQ(qv::mention_threshold(88), 1.9266788f);
  EXPECT_EQ(qv::mention_threshold(28), 1.0531499f);
}

TEST(AskProcedureReader, InputsInDeclaredOrderAndNeeds) {
  // The question states y, b, Q, but the procedure declares Q, b, y, n, S. The inputs must come
  // out in the declared order, and n and S, which get no value, become the needs in that same
  // order.
  const qv::Reading r =
      read("channel_flow", "What is the mean velocity in a channel with y = 1.2 m, b = 3 m and Q = 5 m^3/s?");
  EXPECT_EQ(r.key, "channel_flow");
  EXPECT_EQ(inputs_text(r), R"([["Q","5 m^3/s"],["b","3 m"],["y","1.2 m"]])");
  EXPECT_EQ(r.needs, (std::vector<std::string>{"n", "S"}));
  EXPECT_EQ(r.target, "V");
  EXPECT_EQ(r.unread, 0u);
  EXPECT_EQ(r.score, 0.0f);
  // The primary output, and "mean velocity" shared with the asked phrase.
  EXPECT_EQ(r.fit, 3.5f);
}

// A choice is found by its written value, with or without "method =", and DIRECT in capitals gives
// the declared spelling "direct". Two different values leave the input unset and raise a doubt
// instead of picking one. The third case also shows that "indirect" does not count as a mention of
// "direct".
TEST(AskProcedureReader, Choices) {
  struct Case {
    const char* question;
    const char* inputs;
    const char* doubt;  // expected among the doubts, or empty
  };
  const Case cases[] = {
      {"What is the group capacity of a pile group mix with N = 4 by the DIRECT method?",
       R"([["N",4.0],["method","direct"]])", ""},
      {"What is the group capacity of a pile group mix with N = 4, direct or indirect?", R"([["N",4.0]])",
       "several values of method are written"},
      {"What is the group capacity of a pile group mix with N = 4 and method = indirect?",
       R"([["N",4.0],["method","indirect"]])", ""},
  };
  for (const Case& c : cases) {
    const qv::Reading r = read("pile_mix", c.question);
    EXPECT_EQ(inputs_text(r), c.inputs) << c.question;
    if (*c.doubt) {
      EXPECT_TRUE(has_doubt(r, c.doubt)) << c.question;
    } else {
      // Rules out just the doubt about several values; other doubts of the reading are not looked
      // at.
      EXPECT_FALSE(has_doubt(r, "several values of method are written")) << c.question;
    }
  }
}

// The input p may be left out, but the question names its word "porosity" without a value, so the
// reading has to say that it was passed over.
TEST(AskProcedureReader, OptionalInputMentioned) {
  const qv::Reading r = read("pile_mix", "What is the group capacity of a pile group mix with N = 4 and porosity?");
  EXPECT_TRUE(has_doubt(r, "the question mentions 'porosity' of the optional input p, which is not read"));
  // A choice input is never mentioned, even when its word is written.
  const qv::Reading m = read("pile_mix", "What is the group capacity of a pile group mix by the method with N = 4?");
  // Compares the kind rather than one text, so a mention of whichever optional input would fail
  // the test.
  for (const qv::Doubt& d : m.doubts) EXPECT_NE(d.kind, qv::DoubtKind::OptionalMentioned) << qv::doubt_text(d);
}

// A model whose capabilities show the checks of the wording one by one.
struct WordingModel {
  qv::Model model;
  std::shared_ptr<const qv::CapabilityIndex> index;

  WordingModel() {
    model.model = "wording";
    model.version = "1";
    // This capability and channel_depth take the same inputs, E and q, and their names differ just
    // by "Alternate". That makes "alternate" the word that tells the two apart in the sibling
    // checks.
    qv::ProcedureSpec alternate = question_fixture::procedure(
        "alternate_depth", "Alternate depth in a channel", "hydraulics",
        {input("E", "length", "specific energy"), input("q", "flow_rate", "unit discharge")});
    alternate.primary = "y2";
    alternate.outputs = {output("y2", "alternate depth (m)")};
    qv::ProcedureSpec plain = question_fixture::procedure(
        "channel_depth", "Depth in a channel", "hydraulics",
        {input("E", "length", "specific energy"), input("q", "flow_rate", "unit discharge")});
    plain.primary = "y";
    // The output Q and the input q differ only in letter case, which is what the "Find Q." and
    // "Find q." cases rely on.
    plain.outputs = {output("y", "flow depth (m)"), output("Q", "discharge")};
    qv::ProcedureSpec loss = question_fixture::procedure("pipe_loss", "Pipe head loss", "pipes",
                                                         {input("L", "length", "pipe length")});
    loss.primary = "hf";
    loss.outputs = {output("hf", "head loss (m)")};
    // Puts EGL among the words of the model while pipe_loss never mentions it, so a question about
    // the EGL can be held against pipe_loss.
    qv::ProcedureSpec grade = question_fixture::procedure("energy_grade", "Energy grade line EGL", "pipes",
                                                          {input("z", "length", "elevation")});
    grade.primary = "H";
    grade.outputs = {output("H", "total head")};
    // Here "flow depth" describes the input y, not a result, so asking for it must be reported as
    // asking for an input.
    qv::ProcedureSpec critical = question_fixture::procedure(
        "critical", "Critical depth", "hydraulics",
        {input("Q", "flow_rate", "discharge"), input("y", "length", "flow depth")});
    critical.primary = "yc";
    critical.outputs = {output("yc", "critical depth")};
    model.procedures = {alternate, plain, loss, grade, critical};
    // The index is built from the model's procedures, so this has to follow their assignment.
    index = qv::capability_index(model);
  }

  qv::Reading read(const std::string& key, const std::string& question) const {
    const std::vector<qv::Token> tokens = qv::tokenize_question(question);
    // The result of find_capability is dereferenced unchecked, so the key must be one of the five
    // set up in the constructor.
    return qv::read_procedure(model, *index, *qv::find_capability(model.procedures, key),
                              qv::question_of(tokens, index->model_words));
  }
};

// Pairs of near-equal questions show where each doubt starts and stops. For example, "head losss"
// is one letter away from the known "head loss" and passes, while "friction" is reported. The
// first question appears twice because it must raise two separate doubts: one about the result and
// one about the sibling capability.
TEST(AskProcedureReader, WordingDoubts) {
  const WordingModel m;
  struct Case {
    const char* key;
    const char* question;
    const char* doubt;
    // False means that this one doubt is absent, not that the reading has none.
    bool present;
  };
  const Case cases[] = {
      {"alternate_depth", "What is the depth for E = 2 m and q = 1 m^2/s?",
       "the result is the 'alternate' one, which the question does not say", true},
      {"alternate_depth", "What is the alternate depth for E = 2 m and q = 1 m^2/s?",
       "the result is the 'alternate' one, which the question does not say", false},
      // The target's own symbol as declared names it; in another case it is
      // only a symbol.
      {"channel_depth", "Find Q.", "the asked quantity is written as the symbol 'q'", false},
      {"channel_depth", "Find q.", "the asked quantity is written as the symbol 'q'", true},
      // Naming no quantity asks for the primary output.
      {"channel_depth", "Given a channel with E = 2 m and q = 1 m^2/s.",
       "the question does not say which quantity it asks for", false},
      {"pipe_loss", "What is the head-loss of a pipe with L = 100 m?",
       "the asked 'head-loss' is not a word of this capability", false},
      // An asked quantity the capability never says blocks; a slip of the
      // pen over one it says does not.
      {"pipe_loss", "What is the friction of a pipe with L = 100 m?",
       "the asked 'friction' is not a word of this capability", true},
      {"pipe_loss", "What is the head losss of a pipe with L = 100 m?",
       "the asked 'head losss' is not a word of this capability", false},
      // A quantity it says only of an input is none of its results.
      {"pipe_loss", "What is the pipe length?", "the asked 'pipe length' is not a word of this capability", true},
      {"pipe_loss", "What is the discharge of a pipe with L = 100 m?",
       "the asked 'discharge' is not a word of this capability", true},
      {"channel_depth", "What is the flow depth of the reservoir with E = 2 m and q = 1 m^2/s?",
       "the question asks about a result of 'reservoir', which this capability does not name", false},
      {"critical", "What is the flow depth with Q = 2 m^3/s?", "the asked quantity is the input y", true},
      {"pipe_loss", "Find the head loss along the EGL for L = 100 m.",
       "the question asks about 'egl', which this capability does not mention", true},
      {"pipe_loss", "For the egl, find the head loss for L = 100 m.",
       "the question asks about 'egl', which this capability does not mention", false},
      {"channel_depth", "What is Q/A?", "the question asks about '/', which this capability does not mention", true},
      {"pipe_loss", "What is the ratio of head loss for L = 100 m?",
       "the question asks about 'ratio', which this capability does not mention", true},
      {"alternate_depth", "What is the depth for E = 2 m and q = 1 m^2/s?",
       "the question does not say 'alternate', which tells this capability from Depth in a channel", true},
  };
  for (const Case& c : cases) {
    const qv::Reading r = m.read(c.key, c.question);
    EXPECT_EQ(has_doubt(r, c.doubt), c.present) << c.question << " (" << c.key << ")";
  }
  // The capability without the telling word gets no doubt from its sibling.
  for (const qv::Doubt& d : m.read("channel_depth", "What is the flow depth for E = 2 m and q = 1 m^2/s?").doubts) {
    // Tested by kind, so a sibling doubt naming any other word would be caught as well.
    EXPECT_NE(d.kind, qv::DoubtKind::SiblingWord) << qv::doubt_text(d);
  }
}

TEST(AskProcedureReader, FitWithoutAskedWords) {
  const WordingModel m;
  // No asking verb: nothing asked is shared, the primary output adds 1.5.
  const qv::Reading given = m.read("alternate_depth", "Given a channel with E = 2 m and q = 1 m^2/s.");
  EXPECT_EQ(given.target, "y2");
  EXPECT_EQ(given.fit, 1.5f);
  // The discharge is the output Q, not the primary y, so the 1.5 is missing and the one shared
  // word "discharge" gives 1.0.
  EXPECT_EQ(m.read("channel_depth", "Given a channel with E = 2 m and q = 1 m^2/s, what is the discharge?").fit,
            1.0f);
  // 1.5 for the primary output plus 1 for each of the shared words "alternate" and "depth" makes
  // 3.5.
  EXPECT_EQ(m.read("alternate_depth", "What is the alternate depth for E = 2 m and q = 1 m^2/s?").fit, 3.5f);
}

}  // namespace
