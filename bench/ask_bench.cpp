#include <benchmark/benchmark.h>

#include <string>

#include "civil/model_instance.hpp"
#include "qv/question/index_cache.hpp"
#include "qv/reader/ask.hpp"
#include "qv/reader/procedure_reader.hpp"
#include "qv/solver/solve.hpp"

// The question reader on the embedded model, with the index built before
// timing: a worked question (its template, then the solve), a question in
// words read against its candidates, and one procedure reading.
namespace {

const qv::Model& model() {
  civil::ensure_model_loaded();
  const qv::Model& m = civil::shared_model();
  qv::capability_index(m);
  return m;
}

void BM_AskWorkedQuestion(benchmark::State& state) {
  const qv::Model& m = model();
  const std::string q = "Manning n from chezy with Chezy C = 60 m^0.5/s and hydraulic radius = 1.2 m.";
  for (auto _ : state) benchmark::DoNotOptimize(qv::ask(m, q));
}
BENCHMARK(BM_AskWorkedQuestion);

void BM_AskInWords(benchmark::State& state) {
  const qv::Model& m = model();
  const std::string q = "A rectangular channel with b = 3 m carries Q = 8 m^3/s. What is its critical depth?";
  for (auto _ : state) benchmark::DoNotOptimize(qv::ask(m, q));
}
BENCHMARK(BM_AskInWords);

void BM_ReadProcedure(benchmark::State& state) {
  const qv::Model& m = model();
  const auto index = qv::capability_index(m);
  const qv::ProcedureSpec& p = *qv::find_capability(m.procedures, "critical_depth_rectangular");
  const auto tokens =
      qv::tokenize_question("A rectangular channel with b = 3 m carries Q = 8 m^3/s. What is its critical depth?");
  // The question's clause and words are made once per question, here once per reading.
  for (auto _ : state) benchmark::DoNotOptimize(qv::read_procedure(m, *index, p, qv::question_of(tokens, *index)));
}
BENCHMARK(BM_ReadProcedure);

}  // namespace
