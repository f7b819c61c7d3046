// The ten capabilities that bench/compare-peers sets against their plain
// CPython peers, each at two levels: the registered procedure on prepared
// runtime values (BM_Procedure/<key>) and solve_json on the request text
// (BM_SolveJson/<key>). Also the first load of the model from its embedded
// document.

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "civil/dispatch.hpp"
#include "civil/model_data.hpp"
#include "civil/model_instance.hpp"
#include "qv/base/json.hpp"
#include "qv/solver/py_boundary.hpp"
#include "qv/runtime/py_value.hpp"
#include "qv/solver/solve_json.hpp"

namespace {

// The structured examples, as the peers' requests state them.
const std::pair<const char*, const char*> REQUESTS[] = {
    {"rectangular_weir_discharge",
     R"({"key": "rectangular_weir_discharge", "inputs": {"Cd": 0.62, "b": "2 m", "H": "0.35 m"}})"},
    {"manning_trapezoidal_discharge",
     R"({"key": "manning_trapezoidal_discharge", "inputs": {"b": "4 m", "y": "1.5 m", "z": 2, "S": 0.0008, "n": 0.025}})"},
    {"normal_depth_rectangular",
     R"({"key": "normal_depth_rectangular", "inputs": {"Q": "10 m^3/s", "b": "4 m", "S": 0.0005, "n": 0.015}})"},
    {"normal_depth_trapezoidal",
     R"({"key": "normal_depth_trapezoidal", "inputs": {"Q": "20 m^3/s", "b": "5 m", "z": 2, "S": 0.0004, "n": 0.025}})"},
    {"critical_depth_trapezoidal",
     R"({"key": "critical_depth_trapezoidal", "inputs": {"Q": "15 m^3/s", "b": "3 m", "z": 2}})"},
    {"gradually_varied_flow_length",
     R"({"key": "gradually_varied_flow_length", "inputs": {"Q": "20 m^3/s", "b": "5 m", "S0": 0.0004, "n": 0.015, )"
     R"("y1": "4 m", "y2": "3 m"}})"},
    {"hazen_williams_head_loss",
     R"({"key": "hazen_williams_head_loss", "inputs": {"Q": "0.05 m^3/s", "D": "0.3 m", "L": "1000 m", "C": 120}})"},
    {"parallel_pipes_hazen_williams",
     R"({"key": "parallel_pipes_hazen_williams", "inputs": {"Q": "0.3 m^3/s", "L": [800, 1200], "D": [300, 400], )"
     R"("C": [120, 110]}})"},
    {"three_reservoir_problem",
     R"({"key": "three_reservoir_problem", "inputs": {"z": [120, 90, 40], "L": [2000, 1500, 2500], )"
     R"("D": [400, 300, 350], "C": [120, 120, 120]}})"},
    {"hardy_cross_network",
     R"({"key": "hardy_cross_network", "inputs": {"pipes": "1-2, 2-3, 3-4, 4-1, 2-4", "L": [600, 500, 600, 500, 780], )"
     R"("D": [300, 250, 200, 250, 200], "C": [120, 120, 120, 120, 120], "demands": [0, 0.04, 0.05, 0.03]}})"},
};

// The typed inputs that solve hands to the native hook for a request.
thread_local qv::TypedInputs captured;

void capture_inputs(qv::NativeResult& out, const std::string& key, const qv::TypedInputs& inputs) {
  captured = inputs;
  civil::dispatch_native(out, key, inputs);
}

// The runtime values of the procedure's parameters, in declared order, as
// dispatch makes them.
std::vector<qv::PyValue> prepared_arguments(const std::string& key, const char* request) {
  qv::Model model = civil::shared_model();
  model.native_hook = capture_inputs;
  captured.clear();
  (void)qv::solve_json(model, request);
  const civil::DispatchEntry& entry = civil::DISPATCH_TABLE[civil::capability_index(key)];
  std::vector<qv::PyValue> args;
  for (std::size_t k = entry.first; k < entry.first + entry.count; ++k) {
    const civil::DispatchInput& input = civil::DISPATCH_INPUTS[k];
    const auto found = captured.find(std::string(input.symbol));
    if (found != captured.end()) {
      args.push_back(qv::py_from_input(found->second));
    } else if (input.default_kind == civil::InputDefault::Float) {
      args.push_back(qv::PyValue::floating(input.default_number));
    } else if (input.default_kind == civil::InputDefault::Int) {
      args.push_back(qv::PyValue::integer(static_cast<int64_t>(input.default_number)));
    } else if (input.default_kind == civil::InputDefault::Str) {
      args.push_back(qv::py_new_str(input.default_text));
    } else {
      args.push_back(qv::PyValue::none());
    }
  }
  return args;
}

void procedure(benchmark::State& state, std::string key, const char* request) {
  const std::vector<qv::PyValue> prepared = prepared_arguments(key, request);
  const civil::ProcedureCall call = civil::procedure_registry().procedure(civil::capability_index(key));
  std::vector<qv::PyValue> args = prepared;
  if (!call(args).ok()) {
    state.SkipWithError("the example failed");
    return;
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < prepared.size(); ++i) args[i] = prepared[i];
    qv::PyResult r = call(args);
    benchmark::DoNotOptimize(r);
  }
}

void solve_json(benchmark::State& state, const char* request) {
  const qv::Model& model = civil::shared_model();
  if (qv::solve_json(model, request).rfind(R"({"outcome":"SOLVED")", 0) != 0) {
    state.SkipWithError("the example was not solved");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(qv::solve_json(model, request));
}

void BM_ModelLoad(benchmark::State& state) {
  for (auto _ : state) {
    qv::Model model = civil::load_model_data(civil::model_data_json());
    benchmark::DoNotOptimize(model);
  }
}
BENCHMARK(BM_ModelLoad)->Unit(benchmark::kMicrosecond);

// The general JSON reader on the model document: its whole tree, read and
// freed.
void BM_ModelDocumentRead(benchmark::State& state) {
  for (auto _ : state) {
    auto document = qv::json_read(civil::model_data_json());
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BM_ModelDocumentRead)->Unit(benchmark::kMicrosecond);

const bool REGISTERED = [] {
  for (const auto& [key, request] : REQUESTS) {
    benchmark::RegisterBenchmark((std::string("BM_Procedure/") + key).c_str(), procedure, std::string(key), request);
  }
  for (const auto& [key, request] : REQUESTS) {
    benchmark::RegisterBenchmark((std::string("BM_SolveJson/") + key).c_str(), solve_json, request);
  }
  return true;
}();

}  // namespace
