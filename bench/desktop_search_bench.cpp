// The side panel's search and the ask box on the embedded model, loaded and
// indexed before timing.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <variant>

#include "ask.hpp"
#include "search.hpp"

namespace {

constexpr std::size_t PANEL_LIMIT = 60;

void warm_up() { benchmark::DoNotOptimize(desktop::search_this_model("warm up", PANEL_LIMIT)); }

// The panel asks again every frame with the same text: the cached answer.
void BM_SearchThisModelCacheHit(benchmark::State& state) {
  // Words many capabilities share, so the panel fills.
  const std::string query = "depth of flow in a channel with soil";
  const std::size_t found = desktop::search_this_model(query, PANEL_LIMIT).size();
  if (found != PANEL_LIMIT) state.SkipWithError("the query does not fill the panel");
  for (auto _ : state) benchmark::DoNotOptimize(desktop::search_this_model(query, PANEL_LIMIT));
  state.counters["entries"] = static_cast<double>(found);
}
BENCHMARK(BM_SearchThisModelCacheHit);

// Each keystroke changes the text: every call ranks again.
void BM_SearchThisModelCacheMiss(benchmark::State& state) {
  warm_up();
  const std::string queries[] = {"channel flow", "soil settlement"};
  std::size_t turn = 0;
  for (auto _ : state) benchmark::DoNotOptimize(desktop::search_this_model(queries[turn++ % 2], PANEL_LIMIT));
}
BENCHMARK(BM_SearchThisModelCacheMiss);

void ask_bench(benchmark::State& state, const std::string& question) {
  warm_up();
  const desktop::AskResult first = desktop::ask_in_words(question);
  const auto* reading = std::get_if<desktop::AskReading>(&first);
  if (!reading || !reading->answered) state.SkipWithError("the question is not answered");
  for (auto _ : state) benchmark::DoNotOptimize(desktop::ask_in_words(question));
}

void BM_AskInWordsWorked(benchmark::State& state) {
  ask_bench(state, "Manning n from chezy with Chezy C = 60 m^0.5/s and hydraulic radius = 1.2 m.");
}
BENCHMARK(BM_AskInWordsWorked);

void BM_AskInWordsReworded(benchmark::State& state) {
  ask_bench(state, "A rectangular channel with b = 3 m carries Q = 8 m^3/s. What is its critical depth?");
}
BENCHMARK(BM_AskInWordsReworded);

}  // namespace
