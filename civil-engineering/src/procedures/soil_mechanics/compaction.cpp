#include <algorithm>

// The optimum of a compaction test: the vertex of the least-squares parabola
// through water content (%) against dry density (Mg/m^3).

#include <vector>

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

namespace {

// The compensated sum of the values each item gives, in item order.
template <class F>
Pv sum_over(const std::vector<Pv>& items, F term) {
  std::vector<qv::PyValue> terms;
  terms.reserve(items.size());
  for (const Pv& item : items) {
    PV_LET(t, term(item));
    terms.push_back(std::move(t).value());
  }
  return sum(list(std::move(terms)));
}

Pv proctor_compaction_optimum(Pv w, Pv rho_d, Pv Gs) {
  PV_LET(W, numbers("water contents", w, Pv::none(), Pv::boolean(true), Pv::boolean(false)));
  PV_LET(R, numbers("dry densities", rho_d, len(W), Pv::boolean(true), Pv::boolean(false)));
  PV_TRY(require(3 <= len(W), "give at least three compaction points"));
  QV_TRY(ws, iterate(W));
  // A parabola needs three different water contents; fewer would meet the
  // linear solver's refusal, worded for pipe loops. Compared in C++, so the
  // work count of an answer stays as it was.
  std::vector<double> distinct;
  for (const Pv& wk : ws) {
    QV_TRY(v, wk.as_double());
    if (std::find(distinct.begin(), distinct.end(), v) == distinct.end()) distinct.push_back(v);
  }
  if (distinct.size() < 3) return qv::PyError::value("give at least three different water contents");
  QV_TRY(pairs, iterate(zip(W, R)));
  // Normal equations of rho_d = c0 + c1 w + c2 w^2 on the unscaled percents.
  std::vector<qv::PyValue> A;
  for (int i = 0; i < 3; ++i) {
    std::vector<qv::PyValue> row;
    for (int j = 0; j < 3; ++j) {
      PV_LET(a, sum_over(ws, [&](const Pv& wk) { return pow(wk, i + j); }));
      row.push_back(std::move(a).value());
    }
    PV_LET(r, list(std::move(row)));
    A.push_back(std::move(r).value());
  }
  std::vector<qv::PyValue> b;
  for (int i = 0; i < 3; ++i) {
    PV_LET(bi, sum_over(pairs, [&](const Pv& pair) { return pair[1] * pow(pair[0], i); }));
    b.push_back(std::move(bi).value());
  }
  QV_TRY(c, unpack(solve_linear(list(std::move(A)), list(std::move(b))), 3));
  const Pv& c0 = c[0];
  const Pv& c1 = c[1];
  const Pv& c2 = c[2];
  PV_TRY(require(c2 < 0, "the points do not form a peak (the fitted parabola opens upward)"));
  PV_LET(w_opt, (-c1) / (2 * c2));
  PV_TRY(require(and_(min_of(W) <= w_opt, [&] { return w_opt <= max_of(W); }),
                 "the fitted optimum lies outside the tested water contents"));
  PV_LET(rho_dmax, (c0 + c1 * w_opt) + (c2 * w_opt) * w_opt);
  PV_LET(out, dict({{"w_opt", clean(w_opt)}, {"rho_dmax", clean(rho_dmax)}}));
  // Without Gs the answer holds no zero-air-voids density at all.
  QV_TRY(absent, is_(Gs, Pv::none()).truth());
  if (absent) return out;
  PV_TRY(require_finite({{"Gs", Gs}}));
  PV_TRY(require(and_(2.0 <= Gs, [&] { return Gs <= 3.0; }), "the specific gravity must lie between 2.0 and 3.0"));
  // The density of water is 1.0 Mg/m^3; the optimum turns into a fraction here only.
  PV_LET(rho_zav, (Gs * 1.0) / (1 + (w_opt / 100) * Gs));
  PV_TRY(out.set("rho_zav", clean(rho_zav)));
  return out;
}

}  // namespace

void add_compaction_procedures(ProcedureRegistry& registry) {
  registry.add<proctor_compaction_optimum>("proctor_compaction_optimum");
}

}  // namespace civil
