// The question index over the embedded model: the one build beside loading
// the image the build embedded, the cached lookup, searches as the user
// types, and one question against every documented-question template.

#include <benchmark/benchmark.h>

#include <optional>

#include "civil/model_data.hpp"
#include "civil/model_instance.hpp"
#include "civil/question_index.hpp"
#include "qv/question/index_cache.hpp"
#include "qv/question/index_image.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/search.hpp"
#include "qv/question/search_words.hpp"

namespace {

// Loads the model before handing out the reference, so the benchmarks that call this ahead of
// their loop do not time the load.
const qv::Model& loaded_model() {
  civil::ensure_model_loaded();
  return civil::shared_model();
}

// Calls the builder itself and not the cached lookup, so each iteration pays for a full build.
void BM_QuestionIndexBuild(benchmark::State& state) {
  const qv::Model& model = loaded_model();
  for (auto _ : state) benchmark::DoNotOptimize(qv::build_capability_index(model));
}
BENCHMARK(BM_QuestionIndexBuild)->Unit(benchmark::kMillisecond);

void BM_QuestionIndexLoad(benchmark::State& state) {
  // Computed once, outside the loop: the figure is for reading the image alone.
  // BM_QuestionIndexFirstLookup includes the fingerprint.
  const std::uint64_t fingerprint = qv::model_fingerprint(loaded_model());
  const std::span<const unsigned char> image = civil::question_index_image();
  for (auto _ : state) benchmark::DoNotOptimize(qv::read_index_image(image, fingerprint));
  // Iterations times image size lets the report give a rate in bytes per second, which stays
  // comparable when the image grows.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_QuestionIndexLoad)->Unit(benchmark::kMillisecond);

// What the first lookup of a one-shot process pays: the fingerprint, whose
// form count reads the deferred forms of a fresh model, and the load.
void BM_QuestionIndexFirstLookup(benchmark::State& state) {
  const std::span<const unsigned char> image = civil::question_index_image();
  std::optional<qv::Model> model;
  for (auto _ : state) {
    // The clock is stopped while emplace destroys the last model and loads a new one. A new model
    // is needed each time, because on a used one the deferred forms would already have been read
    // and the fingerprint would look cheaper.
    state.PauseTiming();
    model.emplace(civil::load_model_data(civil::model_data_json()));
    state.ResumeTiming();
    benchmark::DoNotOptimize(qv::read_index_image(image, qv::model_fingerprint(*model)));
  }
}
BENCHMARK(BM_QuestionIndexFirstLookup)->Unit(benchmark::kMillisecond);

void BM_QuestionIndexCacheHit(benchmark::State& state) {
  const qv::Model& model = loaded_model();
  // Fills the cache before timing, so the first measured lookup is a hit like the rest.
  qv::capability_index(model);
  for (auto _ : state) benchmark::DoNotOptimize(qv::capability_index(model));
}
BENCHMARK(BM_QuestionIndexCacheHit)->Unit(benchmark::kMicrosecond);

void BM_QuestionSearchThreeWords(benchmark::State& state) {
  const qv::Model& model = loaded_model();
  for (auto _ : state) benchmark::DoNotOptimize(qv::search_capabilities(model, "manning pipe discharge", 10));
}
BENCHMARK(BM_QuestionSearchThreeWords)->Unit(benchmark::kMicrosecond);

void BM_QuestionSearchTwelveMisspeltWords(benchmark::State& state) {
  const qv::Model& model = loaded_model();
  // All twelve words are misspelt, so the search cannot rely on exact matches. The space that ends
  // the first literal keeps its last word apart from the first word of the second.
  const char* query =
      "consolidaton settlemnt permeabilty dischargee velocitty infiltraton evaporaton "
      "groundwaterr transmisivity drawdownn triangulaton elevaton";
  for (auto _ : state) benchmark::DoNotOptimize(qv::search_capabilities(model, query, 10));
}
BENCHMARK(BM_QuestionSearchTwelveMisspeltWords)->Unit(benchmark::kMicrosecond);

void BM_QuestionMatchAllTemplates(benchmark::State& state) {
  const auto index = qv::capability_index(loaded_model());
  std::vector<qv::Token> tokens = qv::tokenize_question(
      "Specific energy and alternate depth with discharge = 8 m^3/s, width = 2.5 m and depth = 0.5 m?");
  const auto [start, end] = qv::trim_question(tokens);
  // The trimmed question is the half-open range [start, end) of tokens. The span only points into
  // that vector, so tokens must stay alive and unchanged during the loop.
  const std::span<const qv::Token> span(tokens.data() + start, end - start);
  for (auto _ : state) {
    std::size_t matches = 0;
    // Tries every template without stopping at the first match. The count gives each result a use,
    // so the calls cannot be dropped as dead code.
    for (const qv::FormTemplate& form : index->templates) matches += qv::match_documented_question(form, span) ? 1 : 0;
    benchmark::DoNotOptimize(matches);
  }
}
BENCHMARK(BM_QuestionMatchAllTemplates)->Unit(benchmark::kMicrosecond);

}  // namespace
