/*
 * Holds the shared capability index to the model it is built from. Items follow the model's
 * procedures and templates follow its forms, position by position, so the tests walk each pair
 * with one counter. Question texts are tokenized and trimmed before a template is matched against
 * them, and the values read are compared with the inputs recorded in the form. Further tests
 * compare the embedded image with a fresh build and check ranked search results.
 */
#include "civil/question_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "civil/model_instance.hpp"
#include "qv/question/index_cache.hpp"
#include "qv/question/index_image.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/search_words.hpp"

// The question index over the real model: it grows with the model data.
namespace {

// Keeps the half-open token range [start, end) that trim_question picks.
std::vector<qv::Token> trimmed(const std::string& text) {
  std::vector<qv::Token> tokens = qv::tokenize_question(text);
  const auto [start, end] = qv::trim_question(tokens);
  return std::vector<qv::Token>(tokens.begin() + static_cast<long>(start), tokens.begin() + static_cast<long>(end));
}

// Every value read agrees with the recorded input of its symbol.
bool agrees_with(const qv::InputList& values, const qv::Json& recorded) {
  // The lookup below runs only from the values to the record, so without this check a recorded
  // symbol that was never read would go unnoticed.
  if (values.size() != recorded.size()) return false;
  return std::all_of(values.begin(), values.end(), [&](const auto& pair) {
    const qv::Json* r = recorded.find(pair.first);
    return r != nullptr && qv::values_agree(qv::input_value_to_json(pair.second), *r, false);
  });
}

TEST(ModelQuestionsIndex, ItemsAndVocabulary) {
  const auto index = civil::capability_index();
  const qv::Model& model = civil::shared_model();
  // Fatal on a mismatch, because the loop indexes items by procedure position.
  ASSERT_EQ(index->items.size(), model.procedures.size());
  for (std::size_t i = 0; i < model.procedures.size(); ++i) {
    EXPECT_EQ(index->items[i].key, model.procedures[i].key);
    EXPECT_EQ(index->items[i].fields.size(), 7u);
  }
  // The set sorts the words and drops repeats, so the vocabulary must be sorted, free of
  // duplicates and hold exactly the words of the fields.
  std::set<std::string> words;
  for (const auto& item : index->items) {
    for (const auto& field : item.fields) words.insert(field.words.begin(), field.words.end());
  }
  EXPECT_EQ(index->vocabulary, std::vector<std::string>(words.begin(), words.end()));
  // Compares the handles, not the contents: a second call must give the same index object.
  EXPECT_EQ(civil::capability_index(), index);
}

// The embedded index is the one the build made from the same model data:
// byte for byte what this process builds, and what the process shares.
TEST(ModelQuestionsIndex, EmbeddedIndexIsTheBuiltOne) {
  const qv::Model& model = civil::shared_model();
  const std::uint64_t fingerprint = qv::model_fingerprint(model);
  const std::span<const unsigned char> embedded = civil::question_index_image();
  // Built with an explicit length, so zero bytes in the image do not cut the string short.
  const std::string image(reinterpret_cast<const char*>(embedded.data()), embedded.size());
  ASSERT_TRUE(qv::read_index_image(embedded, fingerprint));
  // A plain comparison inside EXPECT_TRUE keeps a failure from printing both binary images.
  EXPECT_TRUE(qv::write_index_image(qv::build_capability_index(model), fingerprint) == image);
  EXPECT_TRUE(qv::write_index_image(*civil::capability_index(), fingerprint) == image);
}

TEST(ModelQuestionsIndex, EveryFormReadsItsOwnQuestions) {
  const qv::Model& model = civil::shared_model();
  const auto index = civil::capability_index();
  ASSERT_EQ(index->templates.size(), model.forms.size());
  for (std::size_t f = 0; f < model.forms.size(); ++f) {
    const qv::Json& form = model.forms[f];
    const qv::FormTemplate& made = index->templates[f];
    const std::string q = form.find("q")->as_string();
    const auto own = qv::match_documented_question(made, trimmed(q));
    ASSERT_TRUE(own) << q;
    // A form that is not solved must still match its own question, but with an empty list of
    // values; that differs from no match at all.
    if (made.outcome != "SOLVED") {
      EXPECT_TRUE(own->empty()) << q;
      continue;
    }
    EXPECT_TRUE(agrees_with(*own, *form.find("inputs"))) << q;
    const qv::Json* checks = form.find("checks");
    if (checks == nullptr) continue;
    for (const qv::Json& check : checks->items()) {
      const std::string cq = check.find("q")->as_string();
      const auto read = qv::match_documented_question(made, trimmed(cq));
      // A check question may go unmatched, but once it is read its values must be the recorded
      // ones.
      if (read) {
        EXPECT_TRUE(agrees_with(*read, *check.find("inputs"))) << cq;
      }
    }
  }
}

// Finds the first SOLVED template whose tokens, each followed by a space, start with the given
// text. The trailing space matters: "= 6 " does not match a token "60". The result refers into the
// index itself, so it relies on the index outliving the local handle.
const qv::FormTemplate& template_of(const std::string& question) {
  const auto index = civil::capability_index();
  for (const qv::FormTemplate& made : index->templates) {
    std::string text;
    for (const auto& t : made.tokens) text += t.text + " ";
    if (made.outcome == "SOLVED" && text.starts_with(question)) return made;
  }
  throw std::runtime_error("no template for " + question);
}

TEST(ModelQuestionsIndex, SpecificEnergyTemplate) {
  const qv::FormTemplate& made = template_of("Specific energy and alternate depth with discharge = 6 ");
  ASSERT_EQ(made.inputs.size(), 3u);
  for (const auto& input : made.inputs) {
    const auto* slot = std::get_if<qv::SlotSource>(&input.source);
    ASSERT_TRUE(slot) << input.symbol;
    EXPECT_EQ(slot->form.kind, qv::ValueForm::Kind::Plain);
    EXPECT_FALSE(slot->form.integer);
  }
  EXPECT_EQ(std::count(made.unit_marks.begin(), made.unit_marks.end(), true), 0);

  // A capital in "Discharge" is accepted, while a unit must match exactly: L/s is not converted to
  // m^3/s, and M is not m.
  const struct {
    const char* question;
    const char* values;
  } cases[] = {
      {"Specific energy and alternate depth with discharge = 8 m^3/s, width = 2.5 m and depth = 0.5 m?",
       R"([["Q",8.0],["b",2.5],["y",0.5]])"},
      {"Specific energy and alternate depth with Discharge = 8 m^3/s, width = 2.5 m and depth = 0.5 m?",
       R"([["Q",8.0],["b",2.5],["y",0.5]])"},
      {"Specific energy and alternate depth with discharge = 8 L/s, width = 2.5 m and depth = 0.5 m?", "none"},
      {"Specific energy and alternate depth with discharge = 8 m^3/s, width = 2.5 M and depth = 0.5 m?", "none"},
  };
  for (const auto& c : cases) {
    const auto values = qv::match_documented_question(made, trimmed(c.question));
    // Comparing the written JSON also fixes the order of the symbols and the number form: "8" in
    // the question comes out as 8.0.
    EXPECT_EQ(values ? qv::json_write(qv::input_list_to_json(*values)) : "none", c.values) << c.question;
  }
}

TEST(ModelQuestionsIndex, Search) {
  const qv::Json hits = qv::json_read(civil::search_capabilities("specific energy alternate depth", 3)).value();
  ASSERT_FALSE(hits.items().empty());
  EXPECT_EQ(hits.items()[0].find("key")->as_string(), "alternate_depth_rectangular");
  // An empty query gives an empty array, whatever room the limit leaves.
  EXPECT_EQ(civil::search_capabilities("", 10), "[]");
  EXPECT_EQ(qv::json_read(civil::search_capabilities("energy", 1)).value().size(), 1u);
}

}  // namespace
