// The formula path of solve on the relations fixture: one closed form with a
// refinement step, and two square-root forms with a defaulted symbol.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "qv/solver/solve.hpp"

namespace {

const qv::Model& relations() {
  static const qv::Model model = [] {
    std::ifstream file(QV_FIXTURE_DIR "/relations_fixture.json", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    auto loaded = qv::load_pack(text.str());
    if (!loaded.ok()) throw std::runtime_error("relations fixture: " + loaded.error());
    return std::move(loaded).value();
  }();
  return model;
}

void BM_SolveKineticEnergy(benchmark::State& state) {
  const qv::Model& model = relations();
  const qv::InputList inputs{{"m", qv::InputValue::text("3 kg")}, {"v", qv::InputValue::text("4 m/s")}};
  for (auto _ : state) benchmark::DoNotOptimize(qv::solve(model, "kinetic_energy", inputs, std::nullopt));
}
BENCHMARK(BM_SolveKineticEnergy);

void BM_SolveVerticalThrowTime(benchmark::State& state) {
  const qv::Model& model = relations();
  const qv::InputList inputs{{"u", qv::InputValue::text("20 m/s")}, {"y", qv::InputValue::text("-10 m")}};
  for (auto _ : state) benchmark::DoNotOptimize(qv::solve(model, "vertical_throw", inputs, std::nullopt));
}
BENCHMARK(BM_SolveVerticalThrowTime);

}  // namespace
