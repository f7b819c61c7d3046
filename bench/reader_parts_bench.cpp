/*
 * Times the steps of reading a question one by one, each on input prepared before its loop. The
 * value passes and the asked result use a small hand-built model with one procedure and one fixed
 * question, so their figures do not move when the embedded model changes. The benchmarks for
 * corrections and stated values take their word lists from the embedded model's index and are run
 * at two sentence lengths. The two assignment benchmarks need no model, only a made-up score
 * matrix. Where a step changes its input, the loop gives it a new copy, and that copy is part of
 * the time.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "civil/model_instance.hpp"
#include "qv/question/index_cache.hpp"
#include "qv/reader/asked_result.hpp"
#include "qv/reader/plain_text.hpp"
#include "qv/reader/revisions.hpp"
#include "qv/reader/single_numbers.hpp"
#include "qv/reader/stated_values.hpp"
#include "qv/reader/stated_lists.hpp"
#include "qv/reader/symbol_values.hpp"
#include "qv/reader/value_windows.hpp"

// The parts of one question reading: the three value passes, the asked
// result and the assignment of values, with the index built before timing;
// the text and the corrections read before them.
namespace {

// Sets the fields that differ between the inputs and marks each one as a number; the other fields
// keep their defaults.
qv::InputSpec input(const char* symbol, const char* kind, const char* meaning) {
  qv::InputSpec spec;
  spec.symbol = symbol;
  spec.kind = kind;
  spec.meaning = meaning;
  spec.type = "number";
  return spec;
}

const qv::Model& bench_model() {
  // Built on the first call and kept until the program ends, so references into it, such as the
  // procedure the benchmarks hold, stay valid.
  static const qv::Model model = [] {
    qv::Model m;
    m.model = "reader_bench";
    m.version = "1";
    qv::QuantityKind length{"length", "m", {}, false};
    length.dim.exponents[1] = {1, 1};
    qv::QuantityKind flow{"flow_rate", "m^3/s", {}, false};
    // Each exponent is a numerator and a denominator. Slot 1 is length and slot 2 is time, so
    // m^3/s is written as 3/1 and -1/1, and the plain length above as 1/1 in slot 1.
    flow.dim.exponents[1] = {3, 1};
    flow.dim.exponents[2] = {-1, 1};
    m.kinds.emplace("length", length);
    m.kinds.emplace("flow_rate", flow);
    qv::ProcedureSpec p;
    p.key = "channel_flow";
    p.name = "Flow in a rectangular channel";
    // Names the main result by its symbol, so it has to agree with the symbol of one of the
    // outputs added below.
    p.primary = "V";
    p.inputs = {input("Q", "flow_rate", "discharge"), input("b", "length", "channel width"),
                input("y", "length", "flow depth"), input("n", "dimensionless", "manning roughness"),
                input("S", "slope", "bed slope")};
    qv::OutputSpec v;
    v.symbol = "V";
    v.meaning = "mean velocity";
    qv::OutputSpec e;
    e.symbol = "E";
    e.meaning = "specific energy";
    p.outputs = {v, e};
    m.procedures = {p};
    return m;
  }();
  return model;
}

const std::vector<qv::Token>& bench_tokens() {
  // States four of the five inputs (b = 3 m, Q = 2 m^3/s, y = 0.8 m, S = 0.2 %) and leaves n
  // unstated, so the passes also meet an input that has no value in the text.
  static const std::vector<qv::Token> tokens = qv::tokenize_question(
      "Find the velocity in a channel 3 m wide carrying 2 m^3/s at a depth of 0.8 m and slope 0.2 %.");
  return tokens;
}

void BM_ReaderValuePasses(benchmark::State& state) {
  const auto index = qv::capability_index(bench_model());
  const qv::ProcedureSpec& p = bench_model().procedures.front();
  const auto& tokens = bench_tokens();
  for (auto _ : state) {
    const qv::Question question = qv::question_of(tokens);
    // The state is made anew in each iteration because the passes record their findings in it; a
    // reused one would begin with its inputs already filled. Its construction is therefore part of
    // the time.
    qv::ReadingState reading(question, p, *index, bench_model().kinds);
    // The three passes run in turn on the same state, so a later pass sees what the earlier ones
    // have placed.
    qv::assign_symbol_values(reading);
    qv::place_lists(reading);
    qv::place_single_numbers(reading);
    benchmark::DoNotOptimize(reading.inputs.size());
  }
}
BENCHMARK(BM_ReaderValuePasses);

void BM_ReaderAskedResult(benchmark::State& state) {
  const qv::ProcedureSpec& p = bench_model().procedures.front();
  const auto& tokens = bench_tokens();
  for (auto _ : state) benchmark::DoNotOptimize(qv::asked_result(p, tokens));
}
BENCHMARK(BM_ReaderAskedResult);

void BM_ReaderAssignValues(benchmark::State& state) {
  qv::ScoreMatrix matrix(12, std::vector<float>(12, 0.0f));
  for (std::size_t r = 0; r < 12; ++r) {
    // The diagonal gets 2.0 and the other cells 0.0 to 0.4; row 1, column 2 gives (7 + 6) % 5 = 3,
    // so 0.3. The 1.5 passed below lies between the two groups, which makes the diagonal the clear
    // pairing.
    for (std::size_t c = 0; c < 12; ++c) matrix[r][c] = r == c ? 2.0f : static_cast<float>((r * 7 + c * 3) % 5) * 0.1f;
  }
  for (auto _ : state) benchmark::DoNotOptimize(qv::assign_values(matrix, 1.5f));
}
BENCHMARK(BM_ReaderAssignValues);

// The same matrix through the assignment that is best for all values
// together, which the single numbers take.
void BM_ReaderAssignBest(benchmark::State& state) {
  qv::ScoreMatrix matrix(12, std::vector<float>(12, 0.0f));
  for (std::size_t r = 0; r < 12; ++r) {
    for (std::size_t c = 0; c < 12; ++c) matrix[r][c] = r == c ? 2.0f : static_cast<float>((r * 7 + c * 3) % 5) * 0.1f;
  }
  for (auto _ : state) benchmark::DoNotOptimize(qv::assign_best(matrix, 1.5f));
}
BENCHMARK(BM_ReaderAssignBest);

// One sentence of `clauses` clauses that corrects nothing, the common case:
// reading it for corrections and for its values should cost in proportion
// to its length, so 32 clauses cost about eight times 4, not 64 times.
std::vector<qv::Token> long_sentence(std::size_t clauses) {
  std::string text = "A channel 3 m wide carries 2 m^3/s";
  for (std::size_t k = 0; k < clauses; ++k) {
    // The depth runs through 0.1 to 0.9 and starts again at k = 9, so its length stays the same.
    // The reach number is different in each clause, which keeps the clauses from being identical.
    text += ", at a depth of 0." + std::to_string(k % 9 + 1) + " m on reach " + std::to_string(k);
  }
  text += ". What is the velocity?";
  return qv::tokenize_question(text);
}

void BM_ReaderRevisionsNone(benchmark::State& state) {
  const std::vector<qv::Token> tokens = long_sentence(static_cast<std::size_t>(state.range(0)));
  // The model's own revising words and case nouns.
  civil::ensure_model_loaded();
  const std::shared_ptr<const qv::CapabilityIndex> index = qv::capability_index(civil::shared_model());
  for (auto _ : state) {
    // Both readers get a copy, so changes they make to the tokens cannot carry over into the next
    // iteration. Copying also grows in proportion to the length, so it does not disturb the
    // comparison of 4 and 32 clauses.
    std::vector<qv::Token> copy = tokens;
    benchmark::DoNotOptimize(qv::read_revisions(copy, index->model_words));
    benchmark::DoNotOptimize(qv::read_cases(copy, index->model_words));
  }
}
BENCHMARK(BM_ReaderRevisionsNone)->Arg(4)->Arg(32);

void BM_ReaderStatedValues(benchmark::State& state) {
  const std::vector<qv::Token> tokens = long_sentence(static_cast<std::size_t>(state.range(0)));
  civil::ensure_model_loaded();
  // Holding the shared pointer keeps the index alive, and with it the word lists that the loop
  // passes by member.
  const std::shared_ptr<const qv::CapabilityIndex> index = qv::capability_index(civil::shared_model());
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::stated_values(tokens, index->model_words, index->capability_words.procedures));
  }
}
BENCHMARK(BM_ReaderStatedValues)->Arg(4)->Arg(32);

// A question with no markup, as most are: one look at its characters.
void BM_ReaderMakePlain(benchmark::State& state) {
  const std::u32string text =
      U"Manning n from chezy with Chezy C = 60 m^0.5/s and hydraulic radius = 1.2 m. A rectangular channel with "
      U"b = 3 m carries Q = 8 m^3/s. What is its critical depth?";
  for (auto _ : state) {
    // Both calls below work in place, so each iteration starts again from the untouched text.
    std::u32string plain = text;
    qv::make_plain(plain);
    qv::lower_shouting(plain);
    benchmark::DoNotOptimize(plain);
  }
}
BENCHMARK(BM_ReaderMakePlain);

}  // namespace
