#include "qv/question/capability_words.hpp"

#include <gtest/gtest.h>

#include <string>

#include "question/index_cache_seam.hpp"
#include "question_fixture.hpp"
#include "qv/question/capability_index.hpp"
#include "qv/question/index_cache.hpp"
#include "qv/question/index_image.hpp"

namespace {

namespace fx = question_fixture;

// Meanings with and without asides, so that both ways of reading a meaning
// once are taken.
qv::Model channels_model() {
  qv::Model model;
  model.model = "channels";
  model.version = "1";
  qv::ProcedureSpec a = fx::procedure("critical_depth", "Critical depth of a rectangular channel", "open channels",
                                      {fx::input("b", "length", "bottom width"),
                                       fx::input("d_p", "length", "drainage path (half the layer for double drainage)"),
                                       fx::input("q_u", "number", "unit discharge (per metre of width)")});
  a.outputs = {fx::output("y_c", "critical depth (m)"), fx::output("E_c", "specific energy at critical depth"),
               fx::output("gamma_sub", "submerged (buoyant) unit weight (N/m^3)")};
  a.keywords = {"Froude number one"};
  qv::ProcedureSpec b = fx::procedure("broad_weir", "Broad-crested weir discharge", "weirs",
                                      {fx::input("H", "length", "head over the crest")});
  b.outputs = {fx::output("Q", "discharge over the weir")};
  model.procedures = {a, b};
  return model;
}

void expect_words_of(const qv::ProcedureWords& words, const qv::ProcedureSpec& procedure) {
  EXPECT_EQ(words.key, procedure.key);
  EXPECT_EQ(words.name, qv::name_words(procedure.name));
  EXPECT_EQ(words.name_last_head, qv::last_head_word(procedure.name));
  ASSERT_EQ(words.inputs.size(), procedure.inputs.size());
  for (std::size_t k = 0; k < procedure.inputs.size(); ++k) {
    const qv::InputSpec& input = procedure.inputs[k];
    EXPECT_EQ(words.inputs[k], qv::input_words(input)) << input.meaning;
    EXPECT_EQ(words.inputs_without_relations[k], qv::input_words_without_relations(input)) << input.meaning;
  }
  ASSERT_EQ(words.outputs.size(), procedure.outputs.size());
  for (std::size_t k = 0; k < procedure.outputs.size(); ++k) {
    const qv::OutputSpec& output = procedure.outputs[k];
    EXPECT_EQ(words.outputs[k], qv::output_words(output)) << output.meaning;
    EXPECT_EQ(words.outputs_without_asides[k], qv::output_words_without_asides(output)) << output.meaning;
    EXPECT_EQ(words.output_heads[k], qv::meaning_head_words(output.meaning)) << output.meaning;
    EXPECT_EQ(words.output_last_heads[k], qv::last_head_word(output.meaning)) << output.meaning;
    const std::vector<std::string> heads = qv::meaning_head_words(output.meaning);
    EXPECT_EQ(words.output_quantities[k], heads.empty() ? "" : qv::normalize_word(heads.back())) << output.meaning;
  }
}

// Each procedure gets the words of its own texts, the same as reading
// them on each use would give, whether it is one of the indexed Model's
// procedures or not.
TEST(QuestionsCapabilityWords, WordsOfEachProcedure) {
  const qv::Model model = channels_model();
  const qv::CapabilityIndex index = qv::build_capability_index(model);
  for (const qv::ProcedureSpec& procedure : model.procedures) {
    expect_words_of(*index.capability_words.of(procedure), procedure);
  }
  EXPECT_EQ(index.capability_words.of(model.procedures[0])->outputs_without_asides[2],
            (qv::WordSet{"submerged", "unit", "weight", "gamma", "sub"}));
  EXPECT_TRUE(index.capability_words.of(model.procedures[1])->name_qualifiers.contains("broad"));
  // The topic and keywords tell what a capability is about; its inputs do not.
  const qv::WordSet& about = index.capability_words.of(model.procedures[0])->about;
  EXPECT_TRUE(about.contains("open") && about.contains("froude") && about.contains("rectangular"));
  EXPECT_FALSE(about.contains("drainage"));

  // A copy is not a procedure of the Model: its words are made on use.
  const qv::ProcedureSpec copy = model.procedures[1];
  const auto made = index.capability_words.of(copy);
  EXPECT_NE(made.get(), index.capability_words.of(model.procedures[1]).get());
  expect_words_of(*made, copy);
}

// An image whose words are not those of the Model's procedures (a result
// the fingerprint does not count was added) is not used: the index is built.
TEST(QuestionsCapabilityWords, ImageOfOtherProceduresIsNotUsed) {
  qv::reset_index_cache();
  const qv::Model model = channels_model();
  qv::Model changed = model;
  changed.procedures[1].outputs.push_back(fx::output("V", "velocity over the crest"));
  const std::string image =
      qv::write_index_image(qv::build_capability_index(changed), qv::model_fingerprint(model));
  qv::register_index_image(model, {reinterpret_cast<const unsigned char*>(image.data()), image.size()});
  const auto index = qv::capability_index(model);
  EXPECT_FALSE(index->idf.contains("velocity"));
  expect_words_of(*index->capability_words.of(model.procedures[1]), model.procedures[1]);
  qv::reset_index_cache();
}

}  // namespace
