// Solves at the length bounds of the records' list inputs, each with the
// data that makes its procedure work hardest, through the JSON entry. The
// largest Hardy Cross network is in hardy_cross_bench.cpp.

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <string>

#include "civil/model_instance.hpp"
#include "qv/solver/solve_json.hpp"

namespace {

// "[f(0), f(1), ..., f(n - 1)]" with every digit of each number.
std::string list(int n, const std::function<double(int)>& f) {
  // f must give finite numbers, since a NaN or an infinity would print as a word that JSON does
  // not have. With n = 0 the result is "[]".
  std::string out = "[";
  for (int i = 0; i < n; ++i) {
    char digits[32];
    // Seventeen significant digits bring back the same double when read. The longest such text,
    // with sign, point and exponent, has 24 characters, so 32 bytes hold it and its terminator.
    std::snprintf(digits, sizeof digits, "%.17g", f(i));
    out += (i ? ", " : "") + std::string(digits);
  }
  return out + "]";
}

std::string constant(int n, double x) {
  return list(n, [x](int) { return x; });
}

// A value that wanders between lo and lo + span, repeatably.
double wobble(int i, double lo, double span) { return lo + span * (0.5 + 0.5 * std::sin(1.7 * i + 0.3 * i * i)); }

// The inputs come as JSON members without their outer braces, and neither argument is escaped. For
// example, key k with "a": 1 gives {"key": "k", "inputs": {"a": 1}}.
std::string request(const std::string& key, const std::string& inputs) {
  return R"({"key": ")" + key + R"(", "inputs": {)" + inputs + "}}";
}

// Solves once before timing, so that a request that fails is reported and not timed as if it were
// a solve.
void solve_at_bound(benchmark::State& state, const std::string& request) {
  const qv::Model& model = civil::shared_model();
  const std::string answer = qv::solve_json(model, request);
  // rfind from position 0 is a prefix test, so the outcome has to be the first member of the
  // answer, written without spaces.
  if (answer.rfind(R"({"outcome":"SOLVED")", 0) != 0) {
    // The start of the answer becomes the error message, cut to 200 characters because an answer
    // to a long list can be long itself.
    state.SkipWithError(answer.substr(0, 200).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(qv::solve_json(model, request));
}

// The request text is built inside the registered function, before the timed loop. Commas in it
// must stand within parentheses, as those of the request call do, or the preprocessor would split
// the argument.
#define AT_BOUND(name, text) BENCHMARK_CAPTURE(solve_at_bound, name, text)->Unit(benchmark::kMillisecond)

// Equal depths: the search for the contributing intervals runs to the last one.
AT_BOUND(phi_index, request("phi_index", R"("rain": )" + constant(10000, 5) +
                                             R"(, "dt": "1 h", "R": "49.995 m")"));
// Two lists of 1000 convolve to 1999 ordinates, from a million products when summed directly.
AT_BOUND(unit_hydrograph_convolution,
         request("unit_hydrograph_convolution", R"("excess": )" + list(1000, [](int i) { return wobble(i, 1, 1); }) +
                                                    R"(, "uh": )" + list(1000, [](int i) { return wobble(i, 1, 20); })));
// One excess depth: the most ordinates to fit, 100 unknowns.
AT_BOUND(unit_hydrograph_derivation,
         request("unit_hydrograph_derivation",
                 R"("dro": )" + list(100, [](int i) { return wobble(i, 5, 50); }) + R"(, "excess": [1.5])"));
// Gauges on a line across a round catchment: each cell loses a little of the
// boundary at each of the other gauges, so the clipped cells stay large.
AT_BOUND(thiessen_polygon_rainfall,
         request("thiessen_polygon_rainfall",
                 R"("gx": )" + list(50, [](int k) { return 10 * (k + 0.5) / 50; }) + R"(, "gy": )" +
                     list(50, [](int k) { return 5.0 + (k % 2) * 0.001; }) + R"(, "rain": )" +
                     list(50, [](int k) { return wobble(k, 20, 40); }) + R"(, "bx": )" +
                     list(500, [](int i) { return 5 + 5 * std::cos(2 * M_PI * i / 500); }) + R"(, "by": )" +
                     list(500, [](int i) { return 5 + 5 * std::sin(2 * M_PI * i / 500); })));
// 2KX = 4.8 h is less than dt = 6 h, and dt is less than 2K(1 - X) = 19.2 h, so the three routing
// coefficients are positive: about 0.05, 0.43 and 0.52.
AT_BOUND(muskingum_routing, request("muskingum_routing", R"("inflow": )" +
                                                             list(10000, [](int i) { return wobble(i, 10, 50); }) +
                                                             R"(, "K": "12 h", "X": "0.2", "dt": "6 h")"));
// The simulated series is the observed one moved by a step, so the errors are not zero, and the
// observations vary, which the efficiency's denominator needs.
AT_BOUND(nash_sutcliffe_efficiency,
         request("nash_sutcliffe_efficiency", R"("obs": )" + list(10000, [](int i) { return wobble(i, 10, 50); }) +
                                                  R"(, "sim": )" + list(10000, [](int i) { return wobble(i + 1, 10, 50); })));
// The two series share 9999 values, so their means and spreads almost agree and the correlation is
// what lowers the efficiency.
AT_BOUND(kling_gupta_efficiency,
         request("kling_gupta_efficiency", R"("obs": )" + list(10000, [](int i) { return wobble(i, 10, 50); }) +
                                               R"(, "sim": )" + list(10000, [](int i) { return wobble(i + 1, 10, 50); })));
// The peaks are not in order, so ranking them takes a real sort.
AT_BOUND(weibull_plotting_positions,
         request("weibull_plotting_positions", R"("peaks": )" + list(1000, [](int i) { return wobble(i, 300, 300); })));
AT_BOUND(gumbel_design_flood, request("gumbel_design_flood", R"("peaks": )" +
                                                                 list(1000, [](int i) { return wobble(i, 300, 300); }) +
                                                                 R"(, "T": 100)"));
// The peaks stay between 300 and 600, so each has a logarithm and their spread is not zero.
AT_BOUND(log_pearson_iii_design_flood,
         request("log_pearson_iii_design_flood",
                 R"("peaks": )" + list(1000, [](int i) { return wobble(i, 300, 300); }) + R"(, "T": 100)"));
// The wells stand at y = 500 and the point at y = 0, so no distance is below 500 m. r^2 S / (4 T
// t) then runs from about 0.009 to 0.046.
AT_BOUND(well_field_drawdown, request("well_field_drawdown", R"("wx": )" + list(100, [](int i) { return 10.0 * i; }) +
                                                                 R"(, "wy": )" + constant(100, 500) + R"(, "Qs": )" +
                                                                 constant(100, 100) +
                                                                 R"(, "T": "400 m^2/d", "S": "0.0003", "t": "5 d",)"
                                                                 R"( "x0": "1 m", "y0": "0 m")"));
// The drawdowns lie on a line that rises 0.3 per tenfold time, which gives a transmissivity near
// 0.183 * 2000 / 0.3 = 1220 m^2/d. Times start at 10, as zero has no logarithm.
AT_BOUND(cooper_jacob_analysis,
         request("cooper_jacob_analysis",
                 R"("times": )" + list(1000, [](int i) { return 10.0 * (i + 1); }) + R"(, "drawdowns": )" +
                     list(1000, [](int i) { return 0.5 + 0.3 * std::log10(10.0 * (i + 1)); }) +
                     R"(, "Q": "2000 m^3/d", "r": "50 m")"));
AT_BOUND(darcy_flow_layered_soil,
         request("darcy_flow_layered_soil", R"("H": )" + constant(100, 1) + R"(, "K": )" +
                                                list(100, [](int i) { return 1e-5 * (1 + i % 5); }) +
                                                R"(, "A": "10 m^2", "dh": "0.5 m")"));
// Lengths repeat after 7 pipes and diameters after 3, so 21 different pairs occur.
AT_BOUND(parallel_pipes_hazen_williams,
         request("parallel_pipes_hazen_williams", R"("Q": "0.3 m^3/s", "L": )" +
                                                      list(100, [](int i) { return 800 + i % 7 * 50; }) +
                                                      R"(, "D": )" + list(100, [](int i) { return 300 + i % 3 * 50; }) +
                                                      R"(, "C": )" + constant(100, 120)));
AT_BOUND(direct_shear_strength_parameters,
         request("direct_shear_strength_parameters",
                 R"("sigma": )" + list(100, [](int i) { return 50.0 + i; }) + R"(, "tau": )" +
                     list(100, [](int i) { return 20 + 0.6 * (50 + i) + wobble(i, 0, 1); })));
// All points lie on s1 = 3 s3 + 30, which means a friction angle of 30 degrees and a cohesion of
// 30 / (2 sqrt 3) = 8.66.
AT_BOUND(triaxial_strength_parameters,
         request("triaxial_strength_parameters", R"("s3": )" + list(100, [](int i) { return 100.0 + i; }) +
                                                     R"(, "s1": )" + list(100, [](int i) { return 3 * (100.0 + i) + 30; })));
// The depth 99.5 m falls in the last of the 100 layers, so the sum passes through all of them.
AT_BOUND(effective_stress_at_depth, request("effective_stress_at_depth", R"("H": )" + constant(100, 1) +
                                                                             R"(, "gam": )" + constant(100, 18) +
                                                                             R"(, "zw": "3 m", "z": "99.5 m")"));
// The percentages are 99.5 - i, so 60, 30 and 10 each fall halfway between two points and need
// interpolation.
AT_BOUND(grain_size_coefficients,
         request("grain_size_coefficients",
                 R"("sizes": )" + list(100, [](int i) { return 10 * std::pow(0.95, i); }) + R"(, "passing": )" +
                     list(100, [](int i) { return 99 * (1 - i / 99.0) + 0.5; })));
// The blows run from 10 to 39.7, so 25 lies inside the data. The water content there is near 42.5,
// above the plastic limit of 21.
AT_BOUND(liquid_limit_flow_curve,
         request("liquid_limit_flow_curve", R"("blows": )" + list(100, [](int i) { return 10 + 0.3 * i; }) +
                                                R"(, "w": )" + list(100, [](int i) { return 45 - 0.05 * i; }) +
                                                R"(, "PL": 21)"));
// The parabola peaks at w = 12 (i = 50) with 1.84, inside the range of 8 to 15.92.
AT_BOUND(proctor_compaction_optimum,
         request("proctor_compaction_optimum",
                 R"("w": )" + list(100, [](int i) { return 8 + 8 * i / 100.0; }) + R"(, "rho_d": )" +
                     list(100, [](int i) { return 1.84 - 0.005 * std::pow(8 + 8 * i / 100.0 - 12, 2); }) +
                     R"(, "Gs": 2.68)"));
AT_BOUND(levelling_rise_and_fall,
         request("levelling_rise_and_fall", R"("readings": )" + list(1000, [](int i) { return wobble(i, 1, 1); }) +
                                                R"(, "sights": "BS)" + [] {
                                                  std::string middle;
                                                  // With the BS before and the FS after, the 998
                                                  // middle sights make 1000, one per reading. Starting
                                                  // with FS and ending with BS keeps the two
                                                  // alternating throughout.
                                                  for (int i = 0; i < 998; ++i) middle += i % 2 ? " BS" : " FS";
                                                  return middle;
                                                }() + R"( FS", "RL0": "100 m")"));
// The azimuths turn through almost a full circle, up to 359.14 degrees, so the traverse nearly
// closes: about 279 of 100000 is left to distribute.
AT_BOUND(traverse_bowditch_adjustment,
         request("traverse_bowditch_adjustment", R"("az": )" + list(1000, [](int i) { return 359.0 * i / 1000 + 0.5; }) +
                                                     R"(, "d": )" + constant(1000, 100)));
// 1000 offsets bound 999 strips, an odd number, which Simpson's rule alone cannot cover.
AT_BOUND(area_from_offsets, request("area_from_offsets", R"("offsets": )" +
                                                             list(1000, [](int i) { return wobble(i, 1, 1); }) +
                                                             R"(, "d": "10 m")"));
AT_BOUND(earthwork_volume_end_areas,
         request("earthwork_volume_end_areas",
                 R"("areas": )" + list(1000, [](int i) { return wobble(i, 10, 1); }) + R"(, "d": "20 m")"));

}  // namespace
