// The capabilities that bench/compare-peers sets against their CPython peers
// (plain Python, and numpy/scipy for the last twelve), each at two levels:
// the registered procedure on prepared runtime values (BM_Procedure/<key>)
// and solve_json on the request text (BM_SolveJson/<key>). Also the first
// load of the model from its embedded document.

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
    // The twelve capabilities of the numpy/scipy peers.
    {"theis_drawdown",
     R"({"key": "theis_drawdown", "inputs": {"Q": "0.0289352 m^3/s", "S": 0.0002, "T": "0.00578704 m^2/s", )"
     R"("r": "100 m", "t": "86400 s"}})"},
    {"well_field_drawdown",
     R"({"key": "well_field_drawdown", "inputs": {"Qs": [2000, 1500], "S": 0.0003, )"
     R"("T": "0.00462963 m^2/s", "t": "432000 s", "wx": [0, 200], "wy": [0, 0], "x0": "100 m", "y0": "50 m"}})"},
    {"cooper_jacob_analysis",
     R"({"key": "cooper_jacob_analysis", "inputs": {"Q": "0.0231481 m^3/s", )"
     R"("drawdowns": [0.62, 0.79, 1.02, 1.19, 1.36, 1.59], "r": "50 m", "times": [10, 20, 50, 100, 200, 500]}})"},
    {"log_pearson_iii_design_flood",
     R"({"key": "log_pearson_iii_design_flood", "inputs": {"T": 100, )"
     R"("peaks": [420, 380, 510, 290, 640, 455, 370, 520, 600, 330, 880, 410]}})"},
    {"muskingum_routing",
     R"({"key": "muskingum_routing", "inputs": {"K": "43200 s", "X": 0.2, "dt": "21600 s", )"
     R"("inflow": [10, 30, 68, 50, 40, 31, 23, 15, 10]}})"},
    {"unit_hydrograph_convolution",
     R"({"key": "unit_hydrograph_convolution", "inputs": {"excess": [1.5, 2.5, 1.0], )"
     R"("uh": [0, 10, 30, 22, 12, 5, 0]}})"},
    {"unit_hydrograph_derivation",
     R"({"key": "unit_hydrograph_derivation", "inputs": {"dro": [0, 15, 61, 77, 52, 29, 11, 3], )"
     R"("excess": [1.5, 2.0]}})"},
    {"green_ampt_infiltration",
     R"({"key": "green_ampt_infiltration", "inputs": {"K": "3.02778e-06 m/s", "dtheta": 0.247, )"
     R"("psi": "0.1101 m", "t": "3600 s"}})"},
    {"thiessen_polygon_rainfall",
     R"({"key": "thiessen_polygon_rainfall", "inputs": {"bx": [0, 10, 10, 0], "by": [0, 0, 10, 10], )"
     R"("gx": [2, 8, 5], "gy": [2, 3, 9], "rain": [45, 60, 38]}})"},
    {"terzaghi_bearing_capacity",
     R"({"key": "terzaghi_bearing_capacity", "inputs": {"B": "2 m", "Df": "1.5 m", "Nc": 37.16, )"
     R"("Ngamma": 19.13, "Nq": 22.46, "c": "20000 Pa", "gam": "18000 N/m^3", "shape": "square"}})"},
    {"consolidation_time",
     R"({"key": "consolidation_time", "inputs": {"Hdr": "2.5 m", "U": 0.9, "cv": "9.50643e-08 m^2/s"}})"},
    {"traverse_bowditch_adjustment",
     R"({"key": "traverse_bowditch_adjustment", "inputs": {"az": [45, 135.01, 225, 315], )"
     R"("d": [100, 100.02, 99.98, 100]}})"},
};

// The typed inputs that solve hands to the native hook for a request.
thread_local qv::TypedInputs captured;

// Keeps a copy of the typed inputs and then passes the call on to the ordinary dispatch, so the
// solve still runs to its end. The signature has no room for a context pointer, which is why the
// copy goes to the thread-local variable above; prepared_arguments reads it on the same thread.
void capture_inputs(qv::NativeResult& out, const std::string& key, const qv::TypedInputs& inputs) {
  captured = inputs;
  civil::dispatch_native(out, key, inputs);
}

// The runtime values of the procedure's parameters, in declared order, as
// dispatch makes them.
std::vector<qv::PyValue> prepared_arguments(const std::string& key, const char* request) {
  // Works on a copy of the model, because the next line replaces its hook. Set on the shared
  // model, the hook would also run in the BM_SolveJson loops and add a copy of the inputs to each
  // timed solve.
  qv::Model model = civil::shared_model();
  model.native_hook = capture_inputs;
  // Emptied first, so that a request that ends before the hook is reached does not leave the
  // inputs of an earlier key to be read as its own.
  captured.clear();
  (void)qv::solve_json(model, request);
  // The entry describes a run of rows in DISPATCH_INPUTS: with first = 10 and count = 3 the loop
  // reads rows 10, 11 and 12. The key has to be a known capability, since its index is used here
  // without a check.
  const civil::DispatchEntry& entry = civil::DISPATCH_TABLE[civil::capability_index(key)];
  std::vector<qv::PyValue> args;
  for (std::size_t k = entry.first; k < entry.first + entry.count; ++k) {
    const civil::DispatchInput& input = civil::DISPATCH_INPUTS[k];
    const auto found = captured.find(std::string(input.symbol));
    // A value stated in the request comes before the declared default. Each parameter adds exactly
    // one value, so position k - entry.first in the result belongs to row k.
    if (found != captured.end()) {
      args.push_back(qv::py_from_input(found->second));
    } else if (input.default_kind == civil::InputDefault::Float) {
      args.push_back(qv::PyValue::floating(input.default_number));
    } else if (input.default_kind == civil::InputDefault::Int) {
      // default_number serves both numeric kinds, so a whole-number default is cast back here. A
      // default of 2 reaches the procedure as the integer 2 and not as the float 2.0, which Python
      // code can tell apart.
      args.push_back(qv::PyValue::integer(static_cast<int64_t>(input.default_number)));
    } else if (input.default_kind == civil::InputDefault::Str) {
      args.push_back(qv::py_new_str(input.default_text));
    } else {
      // A parameter with neither a stated value nor a default of the three kinds above still gets
      // None. Leaving it out would shift the later arguments by one place.
      args.push_back(qv::PyValue::none());
    }
  }
  return args;
}

// Times the bare procedure, without JSON, units or the solver around it. Both the arguments and
// the procedure are looked up before the loop, so neither lookup is measured.
void procedure(benchmark::State& state, std::string key, const char* request) {
  const std::vector<qv::PyValue> prepared = prepared_arguments(key, request);
  const civil::ProcedureCall call = civil::procedure_registry().procedure(civil::capability_index(key));
  // Two copies are kept: prepared stays as it was made, while args is what the procedure receives
  // and may alter.
  std::vector<qv::PyValue> args = prepared;
  // One trial call before timing, so that a failing example is reported as an error instead of as
  // a fast time. The return matters, because the timed loop must not be run after SkipWithError.
  if (!call(args).ok()) {
    state.SkipWithError("the example failed");
    return;
  }
  for (auto _ : state) {
    // Restores the arguments before each call, so that all iterations start from the same slots
    // even if the last call replaced some. Assigning element by element keeps the vector's
    // storage; the value copies do count in the measured time.
    for (std::size_t i = 0; i < prepared.size(); ++i) args[i] = prepared[i];
    qv::PyResult r = call(args);
    benchmark::DoNotOptimize(r);
  }
}

void solve_json(benchmark::State& state, const char* request) {
  const qv::Model& model = civil::shared_model();
  // rfind with position 0 can match only at the very start, so this is a prefix test that does not
  // search the rest of the text. Any other outcome stops the benchmark before timing.
  if (qv::solve_json(model, request).rfind(R"({"outcome":"SOLVED")", 0) != 0) {
    state.SkipWithError("the example was not solved");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(qv::solve_json(model, request));
}

void BM_ModelLoad(benchmark::State& state) {
  for (auto _ : state) {
    // The model is destroyed at the end of each iteration, so the time covers freeing it as well
    // as building it.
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

// The initializer registers the benchmarks before main starts; the value itself carries no
// information. REQUESTS is defined above it in the same file and is therefore ready when this
// runs.
const bool REGISTERED = [] {
  // The name joins the level and the key, as in BM_Procedure/consolidation_time, which allows a
  // filter to pick one capability at both levels. Two separate loops list all procedures before
  // the first solve_json row.
  for (const auto& [key, request] : REQUESTS) {
    benchmark::RegisterBenchmark((std::string("BM_Procedure/") + key).c_str(), procedure, std::string(key), request);
  }
  for (const auto& [key, request] : REQUESTS) {
    // Only the pointer to the request is stored. That is enough because it points to a string
    // literal, which lives as long as the program.
    benchmark::RegisterBenchmark((std::string("BM_SolveJson/") + key).c_str(), solve_json, request);
  }
  return true;
}();

}  // namespace
