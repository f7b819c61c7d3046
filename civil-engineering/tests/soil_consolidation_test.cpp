// Consolidation with time (degree, time, coefficient) and consolidation
// settlement of normally and overconsolidated clays.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "civil/pv.hpp"
#include "fast_path_runs.hpp"
#include "procedure_harness.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/runtime/work_limit.hpp"

namespace {

using civil::Pv;

double num(const Pv& v) {
  auto x = v.as_double();
  EXPECT_TRUE(x.ok());
  return x.ok() ? x.value() : std::nan("");
}

#define DEGREE "Average degree of consolidation after a time (Terzaghi): "
#define TIME "Time to reach a degree of consolidation: "
#define COEFFICIENT "Coefficient of consolidation from a consolidation time: "

const SolveCase CONSOLIDATION_WITH_TIME[] = {
    // The time factor's bounds are admitted.
    {"degree_of_consolidation", R"({"cv": 0.0001, "t": 1, "Hdr": 1})", "SOLVED",
     {{"Tv", "0.0001"}, {"U", "0.011283791671"}, {"U_percent", "1.1283791671"}}},
    {"degree_of_consolidation", R"({"cv": 5, "t": 1, "Hdr": 1})", "SOLVED",
     {{"Tv", "5.0"}, {"U", "0.999996444532"}, {"U_percent", "99.9996444532"}}},
    {"degree_of_consolidation", R"({"cv": 0.0000999999, "t": 1, "Hdr": 1})", "INVALID_INPUT",
     {{"message", DEGREE "the time factor must lie between 1e-4 and 5."}}},
    {"degree_of_consolidation", R"({"cv": 5.000001, "t": 1, "Hdr": 1})", "INVALID_INPUT",
     {{"message", DEGREE "the time factor must lie between 1e-4 and 5."}}},
    // The final settlement is checked after the time factor.
    {"degree_of_consolidation", R"({"cv": 1, "t": 1, "Hdr": 1, "Sc": 0})", "INVALID_INPUT",
     {{"message", DEGREE "Sc must be positive."}}},
    {"degree_of_consolidation", R"({"cv": 6, "t": 1, "Hdr": 1, "Sc": 0})", "INVALID_INPUT",
     {{"message", DEGREE "the time factor must lie between 1e-4 and 5."}}},
    {"degree_of_consolidation", R"({"cv": 1, "t": 1, "Hdr": 0})", "INVALID_INPUT",
     {{"message", DEGREE "Hdr must be positive."}}},
    // Hdr x Hdr underflows to zero: the division fails, on the input's account.
    {"degree_of_consolidation", R"({"cv": 1, "t": 1, "Hdr": 1e-200})", "INVALID_INPUT",
     {{"message", DEGREE "Hdr is out of the range this calculation can handle: a value overflowed or came out as zero."}}},
    // U from 1% to 99%, bounds included.
    {"consolidation_time", R"({"cv": 1e-7, "Hdr": 1, "U": 0.01})", "SOLVED",
     {{"Tv", "0.0000785398163397"}, {"t", "785.398163397"}, {"t_days", "0.0090902565208"}}},
    {"consolidation_time", R"({"cv": 1e-7, "Hdr": 1, "U": 0.99})", "SOLVED",
     {{"Tv", "1.78128799387"}, {"t", "17812879.9387"}, {"t_days", "206.167591883"}}},
    {"consolidation_time", R"({"cv": 1e-7, "Hdr": 1, "U": 0.0099})", "INVALID_INPUT",
     {{"message", TIME "the degree of consolidation must lie between 1% and 99%."}}},
    {"consolidation_time", R"({"cv": 1e-7, "Hdr": 1, "U": 0.991})", "INVALID_INPUT",
     {{"message", TIME "the degree of consolidation must lie between 1% and 99%."}}},
    {"coefficient_of_consolidation", R"({"Hdr": "0.01 m", "t": "750 s", "U": 0.01})", "SOLVED",
     {{"cv", "1.0471975512e-11"}, {"Tv", "0.0000785398163397"}, {"cv_m2_yr", "0.000330470414416"}}},
    {"coefficient_of_consolidation", R"({"Hdr": "0.01 m", "t": "750 s", "U": 0.99})", "SOLVED",
     {{"cv", "2.37505065849e-7"}, {"Tv", "1.78128799387"}, {"cv_m2_yr", "7.49508986603"}}},
    {"coefficient_of_consolidation", R"({"Hdr": "0.01 m", "t": "750 s", "U": 0.0099})", "INVALID_INPUT",
     {{"message", COEFFICIENT "the degree of consolidation must lie between 1% and 99%."}}},
    {"coefficient_of_consolidation", R"({"Hdr": "0.01 m", "t": "750 s", "U": 0.991})", "INVALID_INPUT",
     {{"message", COEFFICIENT "the degree of consolidation must lie between 1% and 99%."}}},
    // From the unrounded cv: the rounded one would end in 417.
    {"coefficient_of_consolidation", R"({"Hdr": "0.01 m", "t": "750 s", "U": 0.1})", "SOLVED",
     {{"cv_m2_yr", "0.0330470414416"}}},
    // Finiteness of every named input comes before any sign.
    {"coefficient_of_consolidation", R"({"Hdr": -1, "t": "1e400 s", "U": 0.5})", "INVALID_INPUT",
     {{"message", COEFFICIENT "t must be a finite number."}}},
};

TEST(ProceduresSoilConsolidation, ChecksAndBounds) { expect_solves(CONSOLIDATION_WITH_TIME); }

// The number of returned outputs of a solve.
std::size_t output_count(const qv::Json& answer) {
  const qv::Json* values = answer.find("values");
  return values != nullptr && values->is_array() ? values->size() : 0;
}

TEST(ProceduresSoilConsolidation, SettlementReachedOnlyWithAFinalSettlement) {
  // The worked questions: 2.5 m^2/yr for 1 yr over 3 m; 4 m^2/yr for 0.5 yr
  // over 2.5 m with 180 mm.
  const qv::Json without = solve_request("degree_of_consolidation",
                                         R"({"cv": 7.922021953507237e-08, "t": 31557600.0, "Hdr": 3.0})");
  EXPECT_EQ(output_count(without), 3u) << qv::json_write(without);
  const SolveCase with[] = {
      {"degree_of_consolidation", R"({"cv": 1.267523512561158e-07, "t": 15778800.0, "Hdr": 2.5, "Sc": 0.18})",
       "SOLVED", {{"Tv", "0.32"}, {"U", "0.631894580746"}, {"U_percent", "63.1894580746"}, {"St", "0.113741024534"}}},
  };
  expect_solves(with);
  EXPECT_EQ(output_count(solve_request(with[0].key, with[0].inputs)), 4u);
}

TEST(ProceduresSoilConsolidation, SeriesAndItsInverse) {
  double last = 0.0;
  for (double Tv : {1e-6, 1e-4, 0.01, 0.1, 0.5, 1.0, 2.0, 5.0}) {
    const double U = num(civil::u_from_tv(Tv));
    EXPECT_GT(U, last) << Tv;
    EXPECT_LT(U, 1.0) << Tv;
    last = U;
  }
  for (double U : {0.01, 0.2, 0.5, 0.9, 0.99}) {
    EXPECT_NEAR(num(civil::u_from_tv(civil::tv_from_u(U))), U, 1e-14) << U;
  }
}

TEST(ProceduresSoilConsolidation, SeriesAtTheLowerBracketEndRunsToItsBound) {
  // Thousands of terms of twelve counted operations each, ending on the
  // 1e-18 test; early on U is 2 sqrt(Tv / pi).
  const uint64_t before = qv::work_counter_read();
  const double U = num(civil::u_from_tv(1e-7));
  const uint64_t work = qv::work_counter_read() - before;
  EXPECT_NEAR(U, 2 * std::sqrt(1e-7 / M_PI), 1e-13);
  EXPECT_GT(work, 12u * 4000u);
  EXPECT_LT(work, 12u * 6000u);
}

TEST(ProceduresSoilConsolidation, SeriesOnFloatsCountsAsItsStepsOnRuntimeValues) {
  const auto text = [](const Pv& u) { return u.ok() ? qv::py_repr(u.value()) : "error: " + u.error().message; };
  // The series written on runtime values alone.
  const auto series = [](const Pv& Tv) -> Pv {
    Pv S = 0.0, m = 0;
    while (true) {
      PV_LET(M, (Pv(3.141592653589793) * (2 * m + 1)) / 2);
      PV_LET(T, (2 / (M * M)) * civil::exp(((-M) * M) * Tv));
      S = S + T;
      QV_TRY(small, (T < 1e-18).truth());
      if (small) break;
      m = m + 1;
    }
    return 1 - S;
  };
  // A few terms, some dozens, and a long run the thread keeps.
  for (double Tv : {4.0, 0.3, 0.002, 1e-4}) {
    expect_same_at_every_limit([&] { return text(civil::u_from_tv(Tv)); }, [&] { return text(series(Tv)); },
                               std::to_string(Tv));
  }
}

TEST(ProceduresSoilConsolidation, SeriesRepeatedAtOneTvCountsAndStopsAsAFreshRun) {
  // Value or error, units counted and whether the limit was hit, with the
  // limit `limit` units after the start.
  const auto run = [](double Tv, uint64_t limit) {
    const uint64_t before = qv::work_counter_read();
    qv::work_limit_set(limit == qv::WORK_UNLIMITED ? limit : before + limit);
    const Pv u = civil::u_from_tv(Tv);
    qv::work_limit_set(qv::WORK_UNLIMITED);
    const bool hit = qv::work_limit_hit_take();
    const std::string text = u.ok() ? std::to_string(num(u)) : u.error().message;
    return std::tuple(text, qv::work_counter_read() - before, hit);
  };
  const uint64_t units = std::get<1>(run(1e-7, qv::WORK_UNLIMITED));
  for (uint64_t limit : {qv::WORK_UNLIMITED, units, units - 1, units / 2}) {
    // Another long series in between: the first run at 1e-7 is a fresh one.
    (void)run(2e-7, qv::WORK_UNLIMITED);
    const auto fresh = run(1e-7, limit);
    const auto repeated = run(1e-7, limit);
    EXPECT_EQ(repeated, fresh) << limit;
    EXPECT_EQ(std::get<2>(fresh), limit < units) << limit;
  }
}

#define OC "Primary consolidation settlement of an overconsolidated clay: "
#define NC "Primary consolidation settlement of a normally consolidated clay: "
#define VOIDS_CLOSED "the load would close every void: the settlement formula does not apply."

const SolveCase SETTLEMENT[] = {
    {"consolidation_settlement_oc",
     R"({"Cc": 0.4, "Cs": 0.06, "e0": 1.1, "H": "5 m", "s0": "90 kPa", "ds": "150 kPa", "sp": "160 kPa"})", "SOLVED",
     {{"Sc", "0.203402742893"}, {"case", "passes the preconsolidation stress"}}},
    {"consolidation_settlement_oc",
     R"({"Cc": 0.35, "Cs": 0.05, "e0": 0.95, "H": "3 m", "s0": "70 kPa", "ds": "40 kPa", "sp": "130 kPa"})", "SOLVED",
     {{"Sc", "0.015099588088"}, {"case", "stays overconsolidated"}}},
    // Reaching the preconsolidation stress exactly stays on the swelling line.
    {"consolidation_settlement_oc",
     R"({"Cc": 0.4, "Cs": 0.06, "e0": 1.1, "H": "5 m", "s0": "90 kPa", "ds": "70 kPa", "sp": "160 kPa"})", "SOLVED",
     {{"Sc", "0.0356967818881"}, {"de", "0.014992648393"}, {"case", "stays overconsolidated"}}},
    // Starting at it: a swelling term of zero.
    {"consolidation_settlement_oc",
     R"({"Cc": 0.4, "Cs": 0.06, "e0": 1.1, "H": "5 m", "s0": "160 kPa", "ds": "50 kPa", "sp": "160 kPa"})", "SOLVED",
     {{"Sc", "0.112475535312"}, {"OCR", "1.0"}, {"case", "passes the preconsolidation stress"}}},
    {"consolidation_settlement_oc",
     R"({"Cc": 0.06, "Cs": 0.06, "e0": 1.1, "H": "5 m", "s0": "90 kPa", "ds": "150 kPa", "sp": "160 kPa"})",
     "INVALID_INPUT", {{"message", OC "the swelling index must be smaller than the compression index."}}},
    {"consolidation_settlement_oc",
     R"({"Cc": 0.4, "Cs": 0.06, "e0": 1.1, "H": "5 m", "s0": "200 kPa", "ds": "150 kPa", "sp": "160 kPa"})",
     "INVALID_INPUT",
     {{"message", OC "the preconsolidation stress cannot be below the present effective stress."}}},
    {"consolidation_settlement_oc",
     R"({"Cc": 0.04, "Cs": 0.06, "e0": 0, "H": "5 m", "s0": "90 kPa", "ds": "150 kPa", "sp": "160 kPa"})",
     "INVALID_INPUT", {{"message", OC "e0 must be positive."}}},
    // e_final from the unrounded de (the rounded one gives 0.908342635).
    {"consolidation_settlement_nc", R"({"Cc": 0.32, "e0": 0.92, "H": "4 m", "s0": "80 kPa", "ds": "7 kPa"})", "SOLVED",
     {{"de", "0.0116573650005"}, {"e_final", "0.908342634999"}}},
    // A change of void ratio beyond e0 would leave a negative void ratio.
    {"consolidation_settlement_nc", R"({"Cc": 2, "e0": 0.5, "H": "1 m", "s0": "1 kPa", "ds": "1000 kPa"})",
     "INVALID_INPUT", {{"message", NC VOIDS_CLOSED}}},
    {"consolidation_settlement_oc",
     R"({"Cc": 2, "Cs": 0.1, "e0": 0.5, "H": "1 m", "s0": "1 kPa", "ds": "1000 kPa", "sp": "2 kPa"})",
     "INVALID_INPUT", {{"message", OC VOIDS_CLOSED}}},
};

TEST(ProceduresSoilConsolidation, Settlement) { expect_solves(SETTLEMENT); }

}  // namespace
