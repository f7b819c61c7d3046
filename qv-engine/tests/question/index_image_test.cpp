/*
 * Builds a capability index from a model, writes it as a byte image and reads it back, checking
 * that nothing is lost and that a damaged or mismatched image is refused. A fingerprint of the
 * model goes into the writer and again into the reader, and the two must match for a load. The
 * round-trip and refusal tests share one model with varied content, while the cache test uses a
 * small one whose wording shows which index was handed out. The cache is shared by the whole
 * process, so its test resets it before, between and after its steps.
 */
#include "qv/question/index_image.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "question/index_cache_seam.hpp"
#include "question_fixture.hpp"
#include "qv/question/index_cache.hpp"
#include "qv/testing/relations_fixture.hpp"

namespace {

using question_fixture::json;

// Returns a view, not a copy, so the string must outlive the span. A temporary passed straight
// into a read call is fine, because it lives until the end of the full expression.
std::span<const unsigned char> bytes_of(const std::string& image) {
  return {reinterpret_cast<const unsigned char*>(image.data()), image.size()};
}

// Relation and procedure items, and templates with list, unit, percent,
// whole-number and text slots, fixed values of every JSON kind and a target.
qv::Model mixed_model() {
  qv::Model model = relations_fixture::model();
  qv::ProcedureSpec p = question_fixture::procedure(
      "cooper_jacob", "Cooper-Jacob analysis", "groundwater",
      {question_fixture::input("t", "time", "times", true, "vector"),
       question_fixture::input("r", "length", "distance to the well", false)});
  p.keywords = {"drawdown", "pumping test"};
  p.method = "Straight line through the late drawdowns.";
  model.procedures.push_back(p);
  // Assignment replaces any forms the fixture brought, which is why exactly four templates are
  // expected later. Inputs hold converted values: 2000 m^3/d is 2000 / 86400 = 0.0231481..., 10 mm
  // is 0.01 and 12.5 min is 750. Each entry under "checks" repeats its question with one value
  // changed, such as distance 50 to 51 with "r" 50.0 to 51.0, so question and inputs must be
  // edited together.
  model.forms = {
      json(R"({"q": "Cooper jacob analysis with times = [10, 20, 50], drawdowns = [0.62, 0.79, 1.02], pumping rate = 2000 m^3/d and distance = 50 m.",
               "outcome": "SOLVED", "key": "cooper_jacob", "target": "T",
               "inputs": {"t": "10, 20, 50", "s": "0.62, 0.79, 1.02", "Qp": 0.023148148148148147, "r": 50.0},
               "checks": [
                 {"q": "Cooper jacob analysis with times = [10, 20, 50], drawdowns = [0.63, 0.79, 1.02], pumping rate = 2000 m^3/d and distance = 50 m.",
                  "inputs": {"t": "10, 20, 50", "s": "0.63, 0.79, 1.02", "Qp": 0.023148148148148147, "r": 50.0}},
                 {"q": "Cooper jacob analysis with times = [10, 20, 50], drawdowns = [0.62, 0.79, 1.02], pumping rate = 2000 m^3/d and distance = 51 m.",
                  "inputs": {"t": "10, 20, 50", "s": "0.62, 0.79, 1.02", "Qp": 0.023148148148148147, "r": 51.0}}]})"),
      json(R"({"q": "Consolidation with depth = 10 mm, time = 12.5 min, layers = 3 and degree = 50 %.", "outcome": "SOLVED",
               "key": "k", "inputs": {"H": 0.01, "t": 750.0, "N": 3, "U": 0.5, "flags": [true, null, {"a": 1e999, "b": "x"}]},
               "checks": [{"q": "Consolidation with depth = 11 mm, time = 12.5 min, layers = 3 and degree = 50 %.",
                           "inputs": {"H": 0.011, "t": 750.0, "N": 3, "U": 0.5, "flags": [true, null, {"a": 1e999, "b": "x"}]}},
                          {"q": "Consolidation with depth = 10 mm, time = 12.5 min, layers = 4 and degree = 50 %.",
                           "inputs": {"H": 0.01, "t": 750.0, "N": 4, "U": 0.5, "flags": [true, null, {"a": 1e999, "b": "x"}]}},
                          {"q": "Consolidation with depth = 10 mm, time = 12.5 min, layers = 3 and degree = 51 %.",
                           "inputs": {"H": 0.01, "t": 750.0, "N": 3, "U": 0.51, "flags": [true, null, {"a": 1e999, "b": "x"}]}}]})"),
      json(R"({"q": "Width = 2 m.", "outcome": "SOLVED", "key": "k", "inputs": {"b": "2 m"}})"),
      json(R"({"q": "Please, what's the δ-value?", "outcome": "NEEDS_INPUT"})"),
  };
  // Reader words of every sort.
  qv::Json terms = *model.terms;
  // Works on a copy of the fixture's terms and sets just the "reader" key, so the other terms stay
  // as the fixture gave them. The copy is wrapped and put back into the model below.
  terms.set("reader", json(R"({"measures": {"wide": "width"}, "measured_nouns": ["radius"],
      "sized_nouns": [{"nouns": ["pipe"], "units": ["mm"], "measure": "diameter"}],
      "layer_nouns": [{"nouns": ["layer"], "unit": "m", "measure": "thickness"}],
      "stated_values": [{"phrase": "hourly", "input": "interval", "value": 1, "unit": "h"}],
      "refused_units": ["psi"], "ambiguous_units": [{"name": "in", "before": ["of"]}], "place_words": ["below"],
      "time_steps": {"nouns": ["step"], "qualifiers": ["time"], "inputs": ["interval"]},
      "qualified_quantities": [{"quantity": "slope", "qualifier": "side", "other": "bed"}],
      "area_sides": ["width", "length"], "other_quantities": ["bulk"],
      "ratios": {"inputs": ["slope"], "not_inputs": ["angle"], "run_first_meaning": "horizontal per",
                 "run_first_words": ["side", "bank"]},
      "reversing_words": ["inject"], "dropped_subscripts": [{"after": ["σ"], "letters": ["v"]}],
      "output_names": [{"capability": "cooper_jacob", "output": "T", "names": ["RL of the last point", "the total thrust"]}]})"));
  model.terms = qv::DeferredJson(std::move(terms));
  return model;
}

// Merges the words of an item's fields into one set. Order, repeats and the field a word came from
// are lost, so comparing two results shows only that the same words occur somewhere in both items.
std::set<std::string> words_of(const qv::IndexItem& item) {
  std::set<std::string> all;
  for (const qv::WordField& field : item.fields) all.insert(field.words.begin(), field.words.end());
  return all;
}

TEST(QuestionsIndexImage, LoadsTheIndexItWasWrittenFrom) {
  const qv::Model model = mixed_model();
  const std::uint64_t fingerprint = qv::model_fingerprint(model);
  const qv::CapabilityIndex built = qv::build_capability_index(model);
  // These are assertions rather than expectations because the checks below index into the items
  // and templates; a shorter list must stop the test here.
  ASSERT_GT(built.items.size(), 1u);
  ASSERT_EQ(built.templates.size(), 4u);
  const std::string image = qv::write_index_image(built, fingerprint);

  // The same fingerprint that was written is passed in, since the reader returns nothing for a
  // different one.
  const std::optional<qv::CapabilityIndex> loaded = qv::read_index_image(bytes_of(image), fingerprint);
  ASSERT_TRUE(loaded);
  // The image is canonical, so writing the loaded index gives it back.
  EXPECT_EQ(qv::write_index_image(*loaded, fingerprint), image);
  // And the hashed tables compare equal as tables.
  EXPECT_EQ(loaded->idf, built.idf);
  EXPECT_EQ(loaded->symbols, built.symbols);
  EXPECT_EQ(loaded->signatures, built.signatures);
  EXPECT_EQ(loaded->vocabulary, built.vocabulary);
  // The size is asserted before the first element is read, so a lost list ends the test instead of
  // indexing past its end.
  ASSERT_EQ(loaded->model_words.stated_values.size(), 1u);
  EXPECT_EQ(loaded->model_words.stated_values[0].unit, "h");
  EXPECT_EQ(loaded->model_words.dropped_subscripts[0].after, (std::vector<std::string>{"σ"}));
  // A plain name's words as the reader compares them: stop words are no
  // pieces of it.
  ASSERT_EQ(loaded->model_words.output_names.size(), 1u);
  // The two lists run in parallel, one entry for each name in the model. "RL of the last point" is
  // lowercased to five words in the first and keeps three in the second, where "of" and "the" are
  // gone.
  const qv::OutputNames& names = loaded->model_words.output_names[0];
  using Words = std::vector<std::vector<std::string>>;
  EXPECT_EQ(names.lowers, (Words{{"rl", "of", "the", "last", "point"}, {"the", "total", "thrust"}}));
  EXPECT_EQ(names.pieces, (Words{{"rl", "last", "point"}, {"total", "thrust"}}));
  ASSERT_EQ(loaded->items.size(), built.items.size());
  // Items and name words share the same index, so a single loop covers both. The idf totals are
  // compared exactly, with no tolerance: a value rounded on its way through the image would fail.
  for (std::size_t i = 0; i < built.items.size(); ++i) {
    EXPECT_EQ(loaded->items[i].kind, built.items[i].kind);
    EXPECT_EQ(words_of(loaded->items[i]), words_of(built.items[i])) << built.items[i].key;
    EXPECT_EQ(loaded->name_words[i].idf_total, built.name_words[i].idf_total);
  }
  // The first template comes from the Cooper-Jacob form, the one form here that names a target.
  const qv::FormTemplate& first = loaded->templates[0];
  EXPECT_EQ(first.target, std::optional<std::string>("T"));
  EXPECT_EQ(first.unit_marks, built.templates[0].unit_marks);
  ASSERT_EQ(first.tokens.size(), built.templates[0].tokens.size());
  for (std::size_t t = 0; t < first.tokens.size(); ++t) {
    const qv::Token& a = first.tokens[t];
    const qv::Token& b = built.templates[0].tokens[t];
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.kind, b.kind);
    // NaN never compares equal, even to itself, so its presence is compared first and the values
    // are compared only where the built token holds a real number.
    EXPECT_EQ(std::isnan(a.number), std::isnan(b.number));
    if (!std::isnan(b.number)) {
      EXPECT_EQ(a.number, b.number);
    }
  }
  ASSERT_EQ(loaded->templates[1].inputs.size(), built.templates[1].inputs.size());
  for (std::size_t i = 0; i < built.templates[1].inputs.size(); ++i) {
    // Only inputs with a fixed value are compared; get_if gives null for the other kinds and they
    // are skipped. On the loaded side std::get throws if the input came back as another kind, so a
    // changed kind fails the test as well.
    const auto* fixed = std::get_if<qv::FixedSource>(&built.templates[1].inputs[i].source);
    if (fixed == nullptr) continue;
    EXPECT_EQ(std::get<qv::FixedSource>(loaded->templates[1].inputs[i].source).value, fixed->value);
  }
}

TEST(QuestionsIndexImage, RefusesWhatIsNotAWholeImageOfTheModel) {
  const qv::Model model = mixed_model();
  const std::uint64_t fingerprint = qv::model_fingerprint(model);
  const std::string image = qv::write_index_image(qv::build_capability_index(model), fingerprint);
  // The bytes are intact here and only the expected fingerprint differs, so the refusal comes from
  // that comparison alone.
  EXPECT_FALSE(qv::read_index_image(bytes_of(image), fingerprint + 1));
  // Tries every proper prefix, from zero bytes to one byte short of the whole. The loop stops at
  // the first prefix that loads and prints its length.
  for (std::size_t n = 0; n < image.size(); ++n) {
    ASSERT_FALSE(qv::read_index_image(bytes_of(image.substr(0, n)), fingerprint)) << n;
  }
  // One extra byte at the end must also be refused: the reader has to consume the image exactly,
  // not merely find a valid start.
  EXPECT_FALSE(qv::read_index_image(bytes_of(image + '\0'), fingerprint));
  std::string other_magic = image;
  other_magic[0] = 'X';
  EXPECT_FALSE(qv::read_index_image(bytes_of(other_magic), fingerprint));
  // A plain name without its words would be read past its lists' end.
  qv::CapabilityIndex short_names = qv::build_capability_index(model);
  ASSERT_FALSE(short_names.model_words.output_names.empty());
  // Leaves two names with two lowercased lists but a single list of pieces. The writer still
  // produces an image of this index, so the mismatch has to be caught on reading.
  short_names.model_words.output_names[0].pieces.pop_back();
  EXPECT_FALSE(qv::read_index_image(bytes_of(qv::write_index_image(short_names, fingerprint)), fingerprint));
}

TEST(QuestionsIndexImage, CacheLoadsARegisteredImageOfTheSameModel) {
  // Starts from an empty cache, so that an index left by another test in the process cannot answer
  // the lookups below.
  qv::reset_index_cache();
  qv::Model model;
  model.model = "weirs";
  model.version = "1";
  model.procedures = {question_fixture::procedure("weir", "Weir", "hydraulics")};
  model.procedures[0].method = "sharp crest";
  // The method does not enter the fingerprint, so this image passes for the
  // model's own and shows which index the cache handed out.
  qv::Model marked = model;
  marked.procedures[0].method = "broad crest";
  // The index is built from the "broad crest" model but stamped with the fingerprint of the "sharp
  // crest" one. Finding "broad" afterwards is possible only if the image was used, since an index
  // built from the model itself would hold "sharp".
  const std::string image =
      qv::write_index_image(qv::build_capability_index(marked), qv::model_fingerprint(model));
  qv::register_index_image(model, bytes_of(image));
  EXPECT_TRUE(qv::capability_index(model)->idf.contains("broad"));

  // An image of another Model is ignored, and so is one registered for
  // another address.
  qv::reset_index_cache();
  // The version does enter the fingerprint, so the image written next belongs to a different
  // model. Its method still says "broad crest", which makes a wrongly accepted image visible.
  marked.version = "2";
  const std::string foreign =
      qv::write_index_image(qv::build_capability_index(marked), qv::model_fingerprint(marked));
  qv::register_index_image(model, bytes_of(foreign));
  EXPECT_TRUE(qv::capability_index(model)->idf.contains("sharp"));
  // The twin has the same content as the model but its own address, and the lookup must still give
  // an index with the model's own words.
  const qv::Model twin = model;
  EXPECT_TRUE(qv::capability_index(twin)->idf.contains("sharp"));
  // The registered bytes belong to strings local to this test, so the cache is cleared before they
  // go out of scope.
  qv::reset_index_cache();
}

}  // namespace
