// The formula path of solve on the relations fixture: one closed form with a
// refinement step, and two square-root forms with a defaulted symbol.

#include <benchmark/benchmark.h>

#include "qv/solver/solve.hpp"
#include "qv/testing/relations_fixture.hpp"

namespace {

void BM_SolveKineticEnergy(benchmark::State& state) {
  const qv::Model& model = relations_fixture::model();
  const qv::InputList inputs{{"m", qv::InputValue::text("3 kg")}, {"v", qv::InputValue::text("4 m/s")}};
  for (auto _ : state) benchmark::DoNotOptimize(qv::solve(model, "kinetic_energy", inputs, std::nullopt));
}
BENCHMARK(BM_SolveKineticEnergy);

void BM_SolveVerticalThrowTime(benchmark::State& state) {
  const qv::Model& model = relations_fixture::model();
  const qv::InputList inputs{{"u", qv::InputValue::text("20 m/s")}, {"y", qv::InputValue::text("-10 m")}};
  for (auto _ : state) benchmark::DoNotOptimize(qv::solve(model, "vertical_throw", inputs, std::nullopt));
}
BENCHMARK(BM_SolveVerticalThrowTime);

}  // namespace
