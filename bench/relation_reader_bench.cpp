// The relation reader on the kinetic-energy question of the relations
// fixture, with the tokens and candidates made beforehand as ask makes them.

#include <benchmark/benchmark.h>

#include <vector>

#include "qv/question/capability_index.hpp"
#include "qv/question/scoring.hpp"
#include "qv/question/search_words.hpp"
#include "qv/reader/ask.hpp"
#include "qv/reader/relation_reader.hpp"
#include "qv/testing/relations_fixture.hpp"

namespace {

void BM_ReadRelationsKineticEnergy(benchmark::State& state) {
  const qv::Model& model = relations_fixture::model();
  // Built directly and outside the loop, as are the tokens and candidates, so their cost stays out
  // of the figure.
  const qv::CapabilityIndex index = qv::build_capability_index(model);
  const std::vector<qv::Token> tokens =
      qv::tokenize_question("A 3 kg object moves at 4 m/s. What is its kinetic energy?");
  const auto [start, end] = qv::trim_question(tokens);
  std::vector<std::vector<qv::WordVariant>> queries;
  for (std::string& w : qv::question_words(std::span<const qv::Token>(tokens.data() + start, end - start))) {
    // Each word becomes a query with a single variant, the word itself at weight 1.0, so no other
    // spellings take part in the scoring.
    queries.push_back({qv::WordVariant{std::move(w), 1.0f}});
  }
  const std::vector<qv::Candidate> candidates = qv::score_capabilities(index, queries);
  // Scoring used the trimmed words, but the reader gets the whole token list. Making the question
  // from it happens inside the timed call.
  for (auto _ : state) benchmark::DoNotOptimize(qv::read_relations(model, index, qv::question_of(tokens), candidates));
}
BENCHMARK(BM_ReadRelationsKineticEnergy);

}  // namespace
