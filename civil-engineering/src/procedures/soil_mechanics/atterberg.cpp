// Consistency limits of a fine soil: the plasticity, liquidity and
// consistency indices, and the liquid limit from Casagrande cup tests.
// Limits and water contents are in percent here.

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

namespace {

const char* const PLASTIC_BELOW_LIQUID = "the plastic limit must lie below the liquid limit";

Pv plasticity_liquidity_index(Pv LL, Pv PL, Pv w) {
  PV_TRY(require_finite({{"LL", LL}, {"PL", PL}}));
  PV_TRY(require(and_(5 <= LL, [&] { return LL <= 1000; }), "give the liquid limit in percent (5 to 1000)"));
  PV_TRY(require(and_(0 <= PL, [&] { return PL < LL; }), PLASTIC_BELOW_LIQUID));
  PV_LET(PI, LL - PL);
  PV_LET(out, dict({{"PI", clean(PI)}, {"A_line_PI", clean(0.73 * (LL - 20))}}));
  // Without a water content the answer holds no LI and CI at all.
  QV_TRY(absent, is_(w, Pv::none()).truth());
  if (absent) return out;
  PV_TRY(require_finite({{"w", w}}));
  PV_TRY(require(and_(0 <= w, [&] { return w <= 2000; }), "give the natural water content in percent"));
  PV_TRY(out.set("LI", clean((w - PL) / PI)));
  PV_TRY(out.set("CI", clean((LL - w) / PI)));
  return out;
}

Pv liquid_limit_flow_curve(Pv blows, Pv w, Pv PL) {
  PV_LET(N, numbers("blows", blows, Pv::none(), Pv::boolean(true), Pv::boolean(false)));
  PV_LET(W, numbers("water contents", w, len(N), Pv::boolean(true), Pv::boolean(false)));
  PV_TRY(require(2 <= len(N), "give at least two cup tests"));
  QV_TRY(counts, iterate(N));
  std::vector<qv::PyValue> logs;
  for (const Pv& n : counts) {
    PV_LET(x, log10(n));
    logs.push_back(std::move(x).value());
  }
  // Equal blow counts would meet the fit's refusal, worded for times;
  // compared in C++, so the work count of an answer stays as it was.
  bool all_equal = true;
  for (const Pv& n : counts) {
    QV_TRY(a, n.as_double());
    QV_TRY(b, counts.front().as_double());
    all_equal = all_equal && a == b;
  }
  if (all_equal) return qv::PyError::value("the blow counts must not all be equal");
  QV_TRY(line, unpack(linear_fit(list(std::move(logs)), W), 2));
  const Pv& b = line[0];
  const Pv& a = line[1];
  PV_TRY(require(b < 0, "the water content must fall as the number of blows rises"));
  PV_LET(LL, a + b * log10(25));
  PV_LET(out, dict({{"LL", clean(LL)}, {"flow_index", clean(-b)}}));
  QV_TRY(absent, is_(PL, Pv::none()).truth());
  if (absent) return out;
  PV_TRY(require_finite({{"PL", PL}}));
  PV_TRY(require(and_(0 <= PL, [&] { return PL < LL; }), PLASTIC_BELOW_LIQUID));
  PV_TRY(out.set("PI", clean(LL - PL)));
  return out;
}

}  // namespace

void add_atterberg_procedures(ProcedureRegistry& registry) {
  registry.add<plasticity_liquidity_index>("plasticity_liquidity_index");
  registry.add<liquid_limit_flow_curve>("liquid_limit_flow_curve");
}

}  // namespace civil
