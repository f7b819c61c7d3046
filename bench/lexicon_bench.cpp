#include <benchmark/benchmark.h>

#include <cstddef>
#include <string_view>

#include "qv/question/lexicon.hpp"

// Words of a question as the reader meets them: lemmas, inflections,
// irregular forms, collocations, a hyphenated word and words WordNet lacks.
namespace {

constexpr std::string_view WORDS[] = {
    "what",  "is",        "the",      "flow",     "through", "a",        "penstock", "of",       "diameter",
    "reaches", "geese",   "drowned",  "higher",   "quickly", "eat up",   "cross-sections", "millrace", "florp",
    "kelsworth", "dischrage", "pipes", "measured", "channels", "Manning", "roughness", "coefficient", "depths",
};

void BM_LexiconLookUpWord(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::look_up_word(WORDS[i]));
    i = (i + 1) % std::size(WORDS);
  }
}
BENCHMARK(BM_LexiconLookUpWord);

void BM_LexiconParts(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::lexicon_parts(WORDS[i]));
    i = (i + 1) % std::size(WORDS);
  }
}
BENCHMARK(BM_LexiconParts);

}  // namespace
