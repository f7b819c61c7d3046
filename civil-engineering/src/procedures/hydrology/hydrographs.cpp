#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "civil/num.hpp"
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/hydrology/hydrology.hpp"
#include "qv/runtime/py_builtins.hpp"

namespace civil {

namespace {

Pv no() { return Pv::boolean(false); }
Pv yes() { return Pv::boolean(true); }

// sum(term(i) for i in range(start, stop)), in ascending i.
template <class F>
Pv sum_of(int64_t start, int64_t stop, F term) {
  std::vector<qv::PyValue> terms;
  terms.reserve(static_cast<std::size_t>(std::max<int64_t>(stop - start, 0)));
  bool floats = true;
  for (int64_t i = start; i < stop; ++i) {
    PV_LET(v, term(i));
    floats = floats && v.is(qv::PyValueKind::Float);
    terms.push_back(std::move(v).value());
  }
  if (!floats || terms.empty()) return sum(list(std::move(terms)));
  // Floats alone take sum()'s compensated phase from 0, which counts no work.
  qv::CompensatedSum total(0.0);
  for (const qv::PyValue& x : terms) total.add(x.as_float());
  return total.total();
}

// The convolution's ordinates, the flows with the base flow added and the
// period of the first largest flow, from Float excesses, ordinates and base
// flow on doubles: the same sums, with their units (each product, each
// addition, each comparison of the largest flow) counted at once. False,
// counting nothing, for any other base flow, or where the work limit would
// stop the steps.
bool float_convolution(const Pv& P, const Pv& U, const Pv& baseflow, Pv& DRO, Pv& total, Pv& j) {
  if (!hydrology_fast_paths || !baseflow.is(qv::PyValueKind::Float)) return false;
  const std::vector<qv::PyValue>& p = *Pv::sequence_items(P.value());
  const std::vector<qv::PyValue>& u = *Pv::sequence_items(U.value());
  const std::size_t n = p.size(), m = u.size(), count = n + m - 1;
  // Each pair of an excess and an ordinate meets in one product.
  if (!detail::count_units(n * m + count + (count - 1))) return false;
  const double base = baseflow.value().as_float();
  std::vector<qv::PyValue> ordinates, flows;
  ordinates.reserve(count);
  flows.reserve(count);
  std::size_t best = 0;
  for (std::size_t k = 0; k < count; ++k) {
    qv::CompensatedSum d(0.0);
    for (std::size_t i = k + 1 > m ? k + 1 - m : 0; i < std::min(n, k + 1); ++i) {
      d.add(p[i].as_float() * u[k - i].as_float());
    }
    ordinates.push_back(qv::PyValue::floating(d.total()));
    flows.push_back(qv::PyValue::floating(d.total() + base));
    if (flows[best].as_float() < flows[k].as_float()) best = k;
  }
  DRO = list(std::move(ordinates));
  total = list(std::move(flows));
  j = Pv(static_cast<int64_t>(best));
  return true;
}

// Excess depths (cm) and ordinates (m^3/s per cm) share one period.
qv::PyResult unit_hydrograph_convolution(Pv excess, Pv uh, Pv baseflow) {
  PV_LET(P, numbers("excess", excess, Pv::none(), no(), yes()));
  PV_LET(U, numbers("uh", uh, Pv::none(), no(), yes()));
  PV_TRY(require_finite({{"baseflow", baseflow}}));
  PV_TRY(require(0 <= baseflow, "the base flow must be zero or positive"));
  QV_TRY(n, len(P).as_int());
  QV_TRY(m, len(U).as_int());
  Pv DRO, total, j;
  if (!float_convolution(P, U, baseflow, DRO, total, j)) {
    std::vector<qv::PyValue> ordinates;
    for (int64_t k = 0; k < n + m - 1; ++k) {
      PV_LET(d,
             sum_of(std::max<int64_t>(0, k - m + 1), std::min(n, k + 1), [&](int64_t i) { return P[i] * U[k - i]; }));
      ordinates.push_back(std::move(d).value());
    }
    DRO = list(std::move(ordinates));
    PV_TRY(DRO);
    total = collect(DRO, [&](const Pv& d) { return d + baseflow; });
    PV_TRY(total);
    // Of equal largest ordinates the first wins.
    j = max_by(list(range_list(0, n + m - 1, 1)), function([total](const Pv& i) { return total[i]; }));
    PV_TRY(j);
  }
  return dict({{"DRO", clean(DRO)}, {"total", clean(total)}, {"peak", clean(total[j])}, {"peak_period", j + 1}});
}

// The least squares of unit_hydrograph_derivation on Floats, unit for unit:
// the normal equations, their solution and the rms misfit. False with the
// work count as it was where the runtime would stop (a singular system, an
// overflowing square, the work limit); the general run then gives its own
// answer.
bool machine_least_squares(const Pv& Q, const Pv& P, int64_t rows, int64_t cols, int64_t periods, Pv& u, Pv& rms) {
  if (!hydrology_fast_paths) return false;
  const std::vector<qv::PyValue>& q = *Pv::sequence_items(Q.value());
  const std::vector<qv::PyValue>& p = *Pv::sequence_items(P.value());
  for (const std::vector<qv::PyValue>* items : {&q, &p}) {
    for (const qv::PyValue& v : *items)
      if (!v.is(qv::PyValueKind::Float)) return false;
  }
  const std::size_t m = static_cast<std::size_t>(rows), n = static_cast<std::size_t>(cols);
  // The convolution matrix A as doubles, column by column (A(r, j) at
  // j * m + r), 0.0 outside the excess periods, and the runoffs: the
  // products below read them in place. The thread's storage is refilled
  // from call to call.
  thread_local std::vector<double> A, runoff;
  A.assign(m * n, 0.0);
  runoff.resize(m);
  for (std::size_t r = 0; r < m; ++r) {
    runoff[r] = q[r].as_float();
    for (std::size_t j = 0; j < n && j <= r; ++j) {
      if (r - j < static_cast<std::size_t>(periods)) A[j * m + r] = p[r - j].as_float();
    }
  }
  // sum(term(i) for i in range(count)) of Float products, from 0.0 as sum()
  // takes them. A product of Floats always finishes, and sum() counts no
  // work: the products' units are counted by the caller.
  const auto sum_of = [](std::size_t count, auto term) {
    qv::CompensatedSum total(0.0);
    for (std::size_t i = 0; i < count; ++i) total.add(term(i));
    return total.total();
  };
  std::vector<Fl> x;
  const Fl root = machine_run_fl([&]() -> Fl {
    // The thread's rows are refilled from call to call: their storage stays.
    thread_local std::vector<std::vector<Fl>> M;
    M.resize(n);
    for (std::vector<Fl>& row : M) row.assign(n + 1, Fl());
    for (std::size_t j = 0; j < n; ++j) {
      const double* Aj = &A[j * m];
      for (std::size_t k = 0; k < n; ++k) {
        const double* Ak = &A[k * m];
        M[j][k] = sum_of(m, [&](std::size_t r) { return Aj[r] * Ak[r]; });
      }
      M[j][n] = sum_of(m, [&](std::size_t r) { return Aj[r] * runoff[r]; });
    }
    qv::detail::work_counter += n * (n + 1) * m;
    PV_TRY(machine_solve_linear(M, x));
    std::vector<Fl> squares;
    squares.reserve(m);
    for (std::size_t r = 0; r < m; ++r) {
      const Fl fitted = sum_of(n, [&](std::size_t j) { return A[j * m + r] * x[j].as_float(); });
      squares.push_back(pow(fitted - Fl(runoff[r]), 2));
    }
    qv::detail::work_counter += m * n;
    return sqrt(sum(std::span<const Fl>(squares)) / rows);
  });
  if (!root.ok()) return false;
  std::vector<qv::PyValue> ordinates;
  ordinates.reserve(n);
  for (const Fl& v : x) ordinates.push_back(qv::PyValue::floating(v.as_float()));
  u = list(std::move(ordinates));
  rms = Pv(root.as_float());
  return true;
}

// The largest runoff's size and the ordinates chopped against it per unit
// of the excess depth, from Float runoffs, ordinates and depth on doubles:
// the comparisons of the largest (one per runoff after the first), the
// division and each chop's two units counted at once. False, counting nothing, for other kinds or where the work limit
// would stop the steps.
bool float_chopped_ordinates(const Pv& Q, const Pv& u, const Pv& depth, Pv& scale, Pv& ordinates) {
  const std::vector<qv::PyValue>* q = hydrology_fast_paths ? Pv::sequence_items(Q.value()) : nullptr;
  const std::vector<qv::PyValue>* x = hydrology_fast_paths && u.ok() ? Pv::sequence_items(u.value()) : nullptr;
  if (q == nullptr || x == nullptr || q->empty() || !depth.is(qv::PyValueKind::Float)) return false;
  const auto floats = [](const std::vector<qv::PyValue>& items) {
    return std::all_of(items.begin(), items.end(), [](const qv::PyValue& v) { return v.is(qv::PyValueKind::Float); });
  };
  if (!floats(*q) || !floats(*x) || !detail::count_units((q->size() - 1) + 1 + 2 * x->size())) return false;
  // max() keeps the first of equal sizes; a NaN compares false.
  double largest = std::fabs((*q)[0].as_float());
  for (std::size_t i = 1; i < q->size(); ++i) {
    const double size = std::fabs((*q)[i].as_float());
    if (largest < size) largest = size;
  }
  const double bound = 1e-12 * std::fabs(largest / depth.value().as_float());
  std::vector<qv::PyValue> out;
  out.reserve(x->size());
  for (const qv::PyValue& v : *x) {
    out.push_back(std::fabs(v.as_float()) <= bound ? qv::PyValue::floating(0.0) : v);
  }
  scale = Pv(largest);
  ordinates = list(std::move(out));
  return true;
}

// Least squares on the convolution system, (A^T A) u = A^T Q. Negative
// ordinates of the solution are kept: no clipping, no scaling to unit volume.
qv::PyResult unit_hydrograph_derivation(Pv dro, Pv excess) {
  PV_LET(Q_given, numbers("dro", dro, Pv::none(), no(), no()));
  PV_LET(P_given, numbers("excess", excess, Pv::none(), no(), yes()));
  // The ordinates scale with the runoff and inversely with the excess: a
  // runoff or an excess far outside every scale, whose normal equations
  // would underflow or overflow, is solved scaled by a power of two each,
  // and the ordinates and the misfit scaled back.
  const int eQ = far_magnitude_exponent(Q_given), eP = far_magnitude_exponent(P_given);
  const Pv Q = eQ == 0 ? Q_given : times_power_of_two(Q_given, -eQ);
  const Pv P = eP == 0 ? P_given : times_power_of_two(P_given, -eP);
  PV_LET(n, len(P));
  PV_LET(N, len(Q));
  PV_LET(m, N - n + 1);
  PV_TRY(require(2 <= m, "the runoff hydrograph must have at least n + 1 ordinates for n excess periods"));
  PV_TRY(require(0 < sum(P), "the excess rainfall must not be all zero"));
  QV_TRY(periods, n.as_int());
  QV_TRY(rows, N.as_int());
  QV_TRY(cols, m.as_int());
  Pv u, rms;
  if (!machine_least_squares(Q, P, rows, cols, periods, u, rms)) {
    std::vector<std::vector<Pv>> A(static_cast<std::size_t>(rows));
    for (int64_t r = 0; r < rows; ++r) {
      for (int64_t j = 0; j < cols; ++j) {
        const bool inside = 0 <= r - j && r - j < periods;
        A[r].push_back(inside ? P[r - j] : Pv(0.0));
        PV_TRY(A[r].back());
      }
    }
    // The normal equations, every sum in ascending r.
    std::vector<qv::PyValue> M_rows, v_items;
    for (int64_t j = 0; j < cols; ++j) {
      std::vector<qv::PyValue> row;
      for (int64_t k = 0; k < cols; ++k) {
        PV_LET(entry, sum_of(0, rows, [&](int64_t r) { return A[r][j] * A[r][k]; }));
        row.push_back(std::move(entry).value());
      }
      M_rows.push_back(list(std::move(row)).value());
      PV_LET(vj, sum_of(0, rows, [&](int64_t r) { return A[r][j] * Q[r]; }));
      v_items.push_back(std::move(vj).value());
    }
    u = solve_linear(list(std::move(M_rows)), list(std::move(v_items)));
    PV_TRY(u);
    std::vector<qv::PyValue> squares;
    for (int64_t r = 0; r < rows; ++r) {
      PV_LET(fitted, sum_of(0, cols, [&](int64_t j) { return A[r][j] * u[j]; }));
      PV_LET(square, pow(fitted - Q[r], 2));
      squares.push_back(std::move(square).value());
    }
    PV_LET(misfit, sum(list(std::move(squares))));
    rms = sqrt(misfit / N);
    PV_TRY(rms);
  }
  if (eQ != 0 || eP != 0) {
    u = times_power_of_two(u, eQ - eP);
    rms = Pv(std::ldexp(rms.value().as_float(), eQ));
  }
  // Residues below 1e-12 of the largest runoff per unit of excess become
  // 0.0 (the ordinates are runoff per unit of excess: against the runoff
  // itself, every ordinate of a runoff given in small units was chopped);
  // the peak is the raw largest ordinate.
  PV_LET(depth, sum(P_given));
  Pv scale, ordinates;
  if (!float_chopped_ordinates(Q_given, u, depth, scale, ordinates)) {
    scale = max_of(collect(Q_given, [](const Pv& q) { return abs(q); }));
    PV_TRY(scale);
    PV_LET(ordinate_scale, scale / depth);
    ordinates = collect(u, [&](const Pv& x) { return chop(x, ordinate_scale); });
    PV_TRY(ordinates);
  }
  return dict({{"uh", clean(ordinates)}, {"rms_residual", clean(chop(rms, scale))}, {"peak", clean(max_of(u))}});
}

// The routing coefficients from Float K, X and dt on doubles, with their 17
// units and the 3 of the check that none is negative counted at once. False,
// counting nothing, for other kinds, a negative coefficient (its error comes
// from the general steps) or where the work limit would stop the steps.
bool float_muskingum_coefficients(const Pv& K, const Pv& X, const Pv& dt, Pv& C0, Pv& C1, Pv& C2) {
  using qv::PyValueKind;
  if (!hydrology_fast_paths || !K.is(PyValueKind::Float) || !X.is(PyValueKind::Float) || !dt.is(PyValueKind::Float)) {
    return false;
  }
  const double k = K.value().as_float(), x = X.value().as_float(), t = dt.value().as_float();
  const double D = (2 * k) * (1 - x) + t;
  if (D == 0.0) return false;
  const double c0 = (t - (2 * k) * x) / D;
  const double c1 = (t + (2 * k) * x) / D;
  const double c2 = ((2 * k) * (1 - x) - t) / D;
  // min() of the three compares the later ones with the least so far.
  double least = c0;
  if (c1 < least) least = c1;
  if (c2 < least) least = c2;
  if (!(-1e-12 <= least) || !detail::count_units(17 + 3)) return false;
  C0 = Pv(c0);
  C1 = Pv(c1);
  C2 = Pv(c2);
  return true;
}

// The routing steps after the first outflow, from Float coefficients and
// Float inflows, their 5 units each counted at once. False, counting
// nothing, for other kinds or where the work limit would stop the steps.
bool float_muskingum_steps(const Pv& I, const Pv& C0, const Pv& C1, const Pv& C2, std::vector<qv::PyValue>& out) {
  using qv::PyValueKind;
  if (!hydrology_fast_paths || !C0.is(PyValueKind::Float) || !C1.is(PyValueKind::Float) ||
      !C2.is(PyValueKind::Float) || !out.back().is(PyValueKind::Float)) {
    return false;
  }
  const std::vector<qv::PyValue>& inflow = *Pv::sequence_items(I.value());
  for (const qv::PyValue& v : inflow) {
    if (!v.is(PyValueKind::Float)) return false;
  }
  if (!detail::count_units(5 * (inflow.size() - 1))) return false;
  const double c0 = C0.value().as_float(), c1 = C1.value().as_float(), c2 = C2.value().as_float();
  double previous = out.back().as_float();
  for (std::size_t k = 1; k < inflow.size(); ++k) {
    previous = (c0 * inflow[k].as_float() + c1 * inflow[k - 1].as_float()) + c2 * previous;
    out.push_back(qv::PyValue::floating(previous));
  }
  return true;
}

qv::PyResult muskingum_routing(Pv inflow, Pv K, Pv X, Pv dt, Pv O1) {
  PV_LET(I, numbers("inflow", inflow, Pv::none(), no(), yes()));
  PV_TRY(require_positive({{"K", K}, {"dt", dt}}));
  PV_TRY(require_finite({{"X", X}}));
  PV_TRY(require(and_(0 <= X, [&] { return X <= 0.5; }), "the weighting factor X must lie between 0 and 0.5"));
  PV_LET(count, len(I));
  PV_TRY(require(2 <= count, "give at least two inflow ordinates"));
  Pv C0, C1, C2;
  if (!float_muskingum_coefficients(K, X, dt, C0, C1, C2)) {
    PV_LET(D, (2 * K) * (1 - X) + dt);
    C0 = (dt - (2 * K) * X) / D;
    PV_TRY(C0);
    C1 = (dt + (2 * K) * X) / D;
    PV_TRY(C1);
    C2 = ((2 * K) * (1 - X) - dt) / D;
    PV_TRY(C2);
    // Rounding may leave a coefficient a hair below zero; that passes as it is.
    PV_TRY(require(Pv(-1e-12) <= min_of(list({C0, C1, C2})),
                   "a routing coefficient is negative: choose 2 K X <= dt <= 2 K (1 - X)"));
  }
  QV_TRY(absent, is_(O1, Pv::none()).truth());
  PV_LET(first, absent ? I[0] : float_(O1));
  QV_TRY(steps, count.as_int());
  std::vector<qv::PyValue> out;
  out.reserve(static_cast<std::size_t>(steps));
  out.push_back(first.value());
  if (!float_muskingum_steps(I, C0, C1, C2, out)) {
    for (int64_t k = 1; k < steps; ++k) {
      PV_LET(next, (C0 * I[k] + C1 * I[k - 1]) + C2 * Pv(out.back()));
      out.push_back(std::move(next).value());
    }
  }
  PV_LET(outflow, list(std::move(out)));
  PV_LET(peak, max_of(outflow));
  return dict({{"outflow", clean(outflow)},
               {"C0", clean(C0)},
               {"C1", clean(C1)},
               {"C2", clean(C2)},
               {"peak_outflow", clean(peak)},
               {"attenuation", clean(max_of(I) - peak)}});
}

}  // namespace

void add_hydrograph_procedures(ProcedureRegistry& registry) {
  registry.add<unit_hydrograph_convolution>("unit_hydrograph_convolution");
  registry.add<unit_hydrograph_derivation>("unit_hydrograph_derivation");
  registry.add<muskingum_routing>("muskingum_routing");
}

}  // namespace civil
