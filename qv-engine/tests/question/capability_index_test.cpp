/*
 * Pins down how a Model becomes a capability index and how finished indexes are cached. The build
 * tests pass small Models straight to the builder and check fields, weights, word rarity and input
 * signatures against exact values. The cache tests go through the caching lookup, whose entries
 * outlive a single test, so the two that fill it reset it before and after. Between them stands a
 * check of the fingerprint, which uses fixed numbers and needs no cache.
 */
#include "qv/question/capability_index.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <stdexcept>

#include "question/index_cache_seam.hpp"
#include "question/siphash.hpp"
#include "question_fixture.hpp"
#include "qv/question/index_cache.hpp"

namespace {

namespace fx = question_fixture;

// The first procedure fills nearly every text, while the second leaves its topic and keywords
// empty to show the defaults. Each call returns a new Model with equal content, which the cache
// tests use to get equal Models at different addresses.
qv::Model pipes_model() {
  qv::Model model;
  model.model = "pipes";
  model.version = "1";
  qv::ProcedureSpec a = fx::procedure("manning_trapezoidal_discharge", "Pipe flow", "pipe_flow",
                                      {fx::input("D", "length", "pipe diameter", true, ""),
                                       fx::input("n", "number", "roughness", false)});
  a.method = "Uses friction with flows";
  a.keywords = {"full pipe"};
  a.templates = {"Pipe flow with D = {D}"};
  a.outputs = {fx::output("Q", "discharge")};
  qv::ProcedureSpec b = fx::procedure("b_weir", "Weir", "", {fx::input("H", "length", "head", false)});
  b.method = "flow over weir";
  model.procedures = {a, b};
  model.forms = {fx::json(R"({"q": "Weir head?", "outcome": "NEEDS_INPUT"})"), fx::json(R"({"outcome": "X"})")};
  return model;
}

// Comparing as sets leaves the order and repetition of words within a field out of the checks.
std::set<std::string> field_words(const qv::IndexItem& item, std::size_t field) {
  return std::set<std::string>(item.fields[field].words.begin(), item.fields[field].words.end());
}

TEST(QuestionsIndex, ProcedureItems) {
  const qv::CapabilityIndex index = qv::build_capability_index(pipes_model());
  ASSERT_EQ(index.items.size(), 2u);
  const qv::IndexItem& a = index.items[0];
  EXPECT_EQ(a.key, "manning_trapezoidal_discharge");
  EXPECT_EQ(a.topic, "pipe flow");
  EXPECT_EQ(a.kind, "procedure");
  ASSERT_EQ(a.fields.size(), 7u);
  // The checks below reach fields by number, so the order of the fields matters as much as their
  // weights.
  const float weights[] = {4.0f, 3.5f, 3.0f, 2.0f, 1.5f, 1.0f, 0.7f};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(a.fields[i].weight, weights[i]);
  // The key is split at its underscores.
  EXPECT_EQ(field_words(a, 1), (std::set<std::string>{"manning", "trapezoidal", "discharge"}));
  // The meanings of inputs and outputs share one field: "pipe diameter" and "roughness" from the
  // inputs, "discharge" from the output.
  EXPECT_EQ(field_words(a, 4), (std::set<std::string>{"pipe", "diameter", "roughness", "discharge"}));
  // From "Uses friction with flows", "uses" and "with" are dropped and "flows" is reduced to
  // "flow".
  EXPECT_EQ(field_words(a, 6), (std::set<std::string>{"friction", "flow"}));
  EXPECT_EQ(a.snippets, (std::vector<std::string>{"Pipe flow with D = {D}", "Uses friction with flows"}));

  const qv::IndexItem& b = index.items[1];
  // The second procedure has an empty topic, which is replaced by "other".
  EXPECT_EQ(b.topic, "other");
  EXPECT_TRUE(b.fields[3].words.empty());
  EXPECT_EQ(b.snippets, (std::vector<std::string>{"flow over weir"}));

  // Every field word is in the vocabulary, sorted, and nothing else is.
  std::set<std::string> all;
  for (const auto& item : index.items) {
    for (const auto& field : item.fields) all.insert(field.words.begin(), field.words.end());
  }
  EXPECT_EQ(index.vocabulary, std::vector<std::string>(all.begin(), all.end()));
  EXPECT_EQ(index.idf.size(), all.size());

  // "flow" is in both items (in a's name and method it counts once); "weir"
  // in one of N = 2.
  EXPECT_EQ(index.idf.at("flow"), 0.6931472f);
  // The values fit ln(1 + N / count): with N = 2, a word in both items gives ln 2 = 0.693 and a
  // word in one gives ln 3 = 1.099.
  EXPECT_EQ(index.idf.at("weir"), 1.0986123f);
  EXPECT_EQ(index.name_words[0].words, (std::vector<std::string>{"flow", "pipe"}));
  // "flow" is in both items and "pipe" only in the first, so the total is ln 2 + ln 3.
  EXPECT_EQ(index.name_words[0].idf_total, 0.6931472f + 1.0986123f);
  // Input symbols are stored in lower case; the output symbol Q is not among them.
  EXPECT_EQ(index.symbols, (qv::WordSet{"d", "n", "h"}));
  // Only the form that has a question gives a template; the one with just an outcome is passed
  // over.
  EXPECT_EQ(index.templates.size(), 1u);
}

TEST(QuestionsIndex, Signatures) {
  const qv::CapabilityIndex index = qv::build_capability_index(pipes_model());
  using Sig = qv::InputSignature;
  // A missing signature reads as an empty list, so a wrong expectation fails the comparison
  // instead of dereferencing the end iterator.
  const auto keys = [&](const Sig& sig) {
    const auto it = index.signatures.find(sig);
    return it == index.signatures.end() ? std::vector<std::string>{} : it->second;
  };
  // D alone makes this signature. The next one takes in n as well and carries the "*", "all" pair.
  EXPECT_EQ(keys(Sig{{"number", "length"}}), (std::vector<std::string>{"manning_trapezoidal_discharge"}));
  EXPECT_EQ(keys(Sig{{"number", "length"}, {"number", "number"}, {"*", "all"}}),
            (std::vector<std::string>{"manning_trapezoidal_discharge"}));
  EXPECT_EQ(keys(Sig{}), (std::vector<std::string>{"b_weir"}));
  // H is a length just as D is, so only the "*", "all" pair keeps this signature apart from the
  // one D makes alone.
  EXPECT_EQ(keys(Sig{{"number", "length"}, {"*", "all"}}), (std::vector<std::string>{"b_weir"}));
  EXPECT_EQ(index.signatures.size(), 4u);
  EXPECT_EQ(qv::input_type_kinds({}, false), Sig{});
}

TEST(QuestionsIndex, RelationItemsAndEmptyModels) {
  qv::Model model = fx::kinds_model();
  model.relations.push_back(fx::relation());
  model.procedures.push_back(fx::procedure("p", "Sum check"));
  const qv::CapabilityIndex index = qv::build_capability_index(model);
  ASSERT_EQ(index.items.size(), 2u);
  // The relation comes before the procedure in the items. Its fields are laid out differently: six
  // instead of seven, with weight 1.5 at position 3 rather than 4.
  const qv::IndexItem& r = index.items[0];
  EXPECT_EQ(r.kind, "formula");
  EXPECT_EQ(r.topic, "formulas");
  EXPECT_EQ(r.method, "c = a + b");
  ASSERT_EQ(r.fields.size(), 6u);
  EXPECT_EQ(r.fields[3].weight, 1.5f);
  EXPECT_TRUE(field_words(r, 3).contains("temperature"));
  EXPECT_EQ(field_words(r, 5), (std::set<std::string>{"steady", "state"}));
  EXPECT_EQ(r.snippets, (std::vector<std::string>{"Sum of lengths a = 2 m", "c = a + b"}));
  EXPECT_TRUE(index.symbols.contains("dt"));
  // "sum" is in both items: ln 2; relations add no signature.
  EXPECT_EQ(index.idf.at("sum"), 0.6931472f);
  EXPECT_EQ(index.signatures.size(), 2u);

  // A Model without procedures or relations still gets a template from its form.
  qv::Model empty;
  empty.forms = {fx::json(R"({"q": "Anything?", "outcome": "NEEDS_INPUT"})")};
  const qv::CapabilityIndex none = qv::build_capability_index(empty);
  EXPECT_TRUE(none.items.empty() && none.idf.empty() && none.vocabulary.empty() && none.name_words.empty());
  EXPECT_EQ(none.templates.size(), 1u);

  // One word of one item among 88: ln 89.
  qv::Model many;
  for (int i = 0; i < 88; ++i) many.procedures.push_back(fx::procedure("k" + std::to_string(i), "common"));
  many.procedures[0].method = "unique";
  const qv::CapabilityIndex wide = qv::build_capability_index(many);
  // ln(1 + 88 / 1) = ln 89, while "common", found in all 88 items, gives ln(1 + 88 / 88) = ln 2.
  EXPECT_EQ(wide.idf.at("unique"), 4.4886365f);
  EXPECT_EQ(wide.idf.at("common"), 0.6931472f);
}

TEST(QuestionsIndexCache, Fingerprint) {
  // Checking the hash by itself tells a change in the hash from a change in what the fingerprint
  // reads.
  EXPECT_EQ(qv::siphash13("abc"), 13851880170939887858ull);
  qv::Model model;
  model.model = "m";
  model.version = "1";
  model.forms = {qv::Json(), qv::Json()};
  qv::ProcedureSpec p = fx::procedure("a_b", "A b", "", {fx::input("x", "", ""), fx::input("y", "", ""),
                                                         fx::input("z", "", "")});
  p.templates = {"t1", "t2"};
  p.method = "not hashed";
  model.procedures = {p};
  EXPECT_EQ(qv::model_fingerprint(model), 7209553430945410671ull);
  model.procedures[0].inputs.push_back(fx::input("w", "", ""));
  EXPECT_EQ(qv::model_fingerprint(model), 11660304416226278452ull);
  const std::uint64_t before = qv::model_fingerprint(model);
  // Neither outputs nor the distribution count, so equal fingerprints do not prove that two Models
  // are equal.
  model.procedures[0].outputs.push_back(fx::output("Q", "q"));
  model.distribution = "other";
  EXPECT_EQ(qv::model_fingerprint(model), before);
  model.relations.push_back(fx::relation());
  EXPECT_NE(qv::model_fingerprint(model), before);
}

TEST(QuestionsIndexCache, SharesAndEvicts) {
  qv::reset_index_cache();
  const qv::Model model = pipes_model();
  const auto first = qv::capability_index(model);
  // Shared pointers compare by address, so this demands the very same index and not just an equal
  // one.
  EXPECT_EQ(qv::capability_index(model), first);
  EXPECT_EQ(qv::index_cache_entry_count(), 1u);
  // An equal Model at another address gets its own entry.
  const qv::Model twin = pipes_model();
  EXPECT_NE(qv::capability_index(twin), first);

  // The deque keeps these Models alive to the end of the test, so no later Model can take over one
  // of their addresses.
  std::deque<qv::Model> others;
  // With model and twin already cached, 62 more bring the cache to exactly 64 entries.
  for (int i = 0; i < 62; ++i) others.push_back(pipes_model());
  for (const qv::Model& other : others) qv::capability_index(other);
  EXPECT_EQ(qv::index_cache_entry_count(), 64u);
  // This hit does not renew the entry: the next insertion still evicts it, so the order of
  // eviction is that of insertion, not of last use.
  EXPECT_EQ(qv::capability_index(model), first);
  // The 65th evicts the oldest; the caller's reference stays valid.
  const qv::Model last = pipes_model();
  qv::capability_index(last);
  EXPECT_EQ(qv::index_cache_entry_count(), 64u);
  const auto rebuilt = qv::capability_index(model);
  // Holding first keeps its address occupied, so a different pointer proves that the index was
  // built again.
  EXPECT_NE(rebuilt, first);
  EXPECT_EQ(first->items.size(), 2u);
  qv::reset_index_cache();
}

TEST(QuestionsIndexCache, PoisonedLockTurnsTheCacheOff) {
  qv::reset_index_cache();
  const qv::Model model = pipes_model();
  const auto cached = qv::capability_index(model);
  // The fault is thrown during the lookup and reaches the caller. Removing it afterwards does not
  // undo the poisoning.
  qv::set_index_cache_lookup_fault([] { throw std::runtime_error("fault"); });
  EXPECT_THROW(qv::capability_index(model), std::runtime_error);
  qv::set_index_cache_lookup_fault(nullptr);
  EXPECT_TRUE(qv::index_cache_poisoned());
  // The returned shared pointer dies at the end of this statement, so the weak one survives only
  // if the cache kept a reference.
  std::weak_ptr<const qv::CapabilityIndex> fresh = qv::capability_index(model);
  // Nothing holds the uncached index.
  EXPECT_TRUE(fresh.expired());
  const auto a = qv::capability_index(model);
  const auto b = qv::capability_index(model);
  EXPECT_NE(a, b);
  EXPECT_NE(a, cached);
  // The entry made before the fault is still counted, though lookups no longer return it.
  EXPECT_EQ(qv::index_cache_entry_count(), 1u);
  qv::reset_index_cache();
}

}  // namespace
