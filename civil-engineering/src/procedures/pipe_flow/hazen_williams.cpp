// Pipes by the Hazen-Williams formula: the pipe coefficient and its checks,
// single pipes, pipes in parallel and the three-reservoir junction.

#include "procedures/pipe_flow/pipe_flow.hpp"

#include <array>
#include <cmath>
#include <type_traits>

#include "civil/num.hpp"
#include "civil/toolkit.hpp"
#include "procedures/pipe_flow/network_parts.hpp"

namespace civil {

namespace {

const Pv PI = 3.141592653589793;

// max(x) or min(x) over the items of one iterable.
Pv extreme(const Pv& x, bool maximum) { return maximum ? max_of(x) : min_of(x); }

// The flow from reservoir level zi through a pipe of coefficient k to a
// junction at head h: copysign((|zi - h| / k)^(1/1.852), zi - h), on Pv,
// Num or Fl; inlined, as the bisection's steps call it three times each.
template <class N>
[[gnu::always_inline]] inline N reservoir_flow(const N& zi, const N& k, const N& h) {
  PV_LET_ANY(a, abs(zi - h));
  PV_LET_ANY(q, pow(a / k, 1 / N(1.852)));
  return copysign(q, zi - h);
}

// [d / 1000 for d in D]: millimetres to metres.
Pv metres(const std::vector<qv::PyValue>& D, std::vector<qv::PyValue>& out) {
  out.clear();
  out.reserve(D.size());
  for (const qv::PyValue& d : D) {
    PV_LET(m, Pv(d) / 1000);
    out.push_back(std::move(m).value());
  }
  return Pv::none();
}

// check_hazen_williams(L[i], D[i], C[i]) for every pipe, then hw_k(L[i],
// D[i], C[i]) for every pipe into ks; each list holds the n pipes.
Pv checked_coefficients(const std::vector<qv::PyValue>& L, const std::vector<qv::PyValue>& D,
                        const std::vector<qv::PyValue>& C, std::vector<qv::PyValue>& ks) {
  const std::size_t n = L.size();
  for (std::size_t i = 0; i < n; ++i) PV_TRY(check_hazen_williams(Pv(L[i]), Pv(D[i]), Pv(C[i])));
  ks.clear();
  ks.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    PV_LET(k, hw_k(Pv(L[i]), Pv(D[i]), Pv(C[i])));
    ks.push_back(std::move(k).value());
  }
  return Pv::none();
}

// The checked pipes of L (L_length entries, None: any number), D (mm) and
// C (n entries each) as their coefficients ks.
Pv pipe_coefficients(const Pv& L, const Pv& D, const Pv& C, const Pv& L_length, const Pv& n,
                     std::vector<qv::PyValue>& ks) {
  const Pv yes = Pv::boolean(true);
  const Pv no = Pv::boolean(false);
  // The thread's lists, emptied after each call: their storage serves every call.
  struct Lists {
    std::vector<qv::PyValue> Ls, Dmm, Ds, Cs;
    void clear() {
      Ls.clear();
      Dmm.clear();
      Ds.clear();
      Cs.clear();
    }
  };
  thread_local Lists lists;
  struct Emptied {
    Lists& lists;
    ~Emptied() { lists.clear(); }
  } emptied{lists};
  PV_TRY(number_items("L", L, L_length, yes, no, lists.Ls));
  PV_TRY(number_items("D", D, n, yes, no, lists.Dmm));
  PV_TRY(metres(lists.Dmm, lists.Ds));
  PV_TRY(number_items("C", C, n, yes, no, lists.Cs));
  return checked_coefficients(lists.Ls, lists.Ds, lists.Cs, ks);
}

Pv pipe_velocity(const Pv& Q, const Pv& D) {
  return float_first([&](auto type) -> typename decltype(type)::type {
    using N = typename decltype(type)::type;
    return N(Q) / (((N(PI) * N(D)) * N(D)) / 4);
  });
}

Pv hazen_williams_head_loss(Pv Q, Pv D, Pv L, Pv C) {
  PV_TRY(require_positive({{"Q", Q}}));
  PV_TRY(check_hazen_williams(L, D, C));
  PV_LET(k, hw_k(L, D, C));
  PV_LET(hf, float_first([&](auto type) -> typename decltype(type)::type {
           using N = typename decltype(type)::type;
           return N(k) * pow(N(Q), 1.852);
         }));
  PV_LET(hf_out, clean(hf));
  PV_LET(V_out, clean(pipe_velocity(Q, D)));
  PV_LET(Sf_out, clean(hf / L));
  return dict({{"hf", hf_out}, {"V", V_out}, {"Sf", Sf_out}});
}

Pv hazen_williams_flow(Pv hf, Pv D, Pv L, Pv C) {
  PV_TRY(require_positive({{"hf", hf}}));
  PV_TRY(check_hazen_williams(L, D, C));
  PV_LET(k, hw_k(L, D, C));
  PV_LET(Q, pow(hf / k, Pv(1) / 1.852));
  PV_LET(Q_out, clean(Q));
  PV_LET(V_out, clean(pipe_velocity(Q, D)));
  return dict({{"Q", Q_out}, {"V", V_out}});
}

// The common head loss and the pipes' flows from a Float discharge and
// Float coefficients on doubles, with the same powers: each pipe's exponent
// (1 unit) and flow (2), and Q / S (1), counted at once, the flows written
// to the empty `flows`. False, counting nothing and leaving it empty, for
// other kinds, a power the runtime refuses or where the work limit would
// stop the steps.
bool float_parallel_flows(const Pv& Q, const std::vector<qv::PyValue>& ks, Pv& hf, std::vector<qv::PyValue>& flows) {
  if (!network_fast_paths || !Q.is(qv::PyValueKind::Float) || ks.empty()) return false;
  qv::CompensatedSum S(0.0);
  for (const qv::PyValue& k : ks) {
    double p;
    // A zero coefficient divides by zero below.
    if (!k.is(qv::PyValueKind::Float) || k.as_float() == 0.0 || !detail::float_power(k.as_float(), -1 / 1.852, p)) {
      return false;
    }
    S.add(p);
  }
  double loss;
  if (S.total() == 0.0 || !detail::float_power(Q.value().as_float() / S.total(), 1.852, loss)) return false;
  flows.reserve(ks.size());
  for (const qv::PyValue& k : ks) {
    double q;
    if (!detail::float_power(loss / k.as_float(), 1 / 1.852, q)) {
      flows.clear();
      return false;
    }
    flows.push_back(qv::PyValue::floating(q));
  }
  if (!detail::count_units(3 * ks.size() + 1)) {
    flows.clear();
    return false;
  }
  hf = Pv(loss);
  return true;
}

Pv parallel_pipes_hazen_williams(Pv Q, Pv L, Pv D, Pv C) {
  PV_TRY(require_positive({{"Q", Q}}));
  PV_LET(n, len(L));
  PV_TRY(require(2 <= n, "give at least two pipes"));
  std::vector<qv::PyValue> ks;
  PV_TRY(pipe_coefficients(L, D, C, Pv::none(), n, ks));
  // A coefficient beyond the double range at either end takes its pipe's
  // flow, or all the others', to zero.
  for (const qv::PyValue& k : ks) {
    if (k.is(qv::PyValueKind::Float) && (below_normal(Pv(k)) || !std::isfinite(k.as_float()))) return out_of_range();
  }
  Pv hf;
  std::vector<qv::PyValue> flows;
  if (!float_parallel_flows(Q, ks, hf, flows)) {
    std::vector<qv::PyValue> powers;
    powers.reserve(ks.size());
    for (const qv::PyValue& k : ks) {
      PV_LET(p, pow(Pv(k), -Pv(1) / 1.852));
      powers.push_back(std::move(p).value());
    }
    PV_LET(S, sum(list(std::move(powers))));
    hf = pow(Q / S, 1.852);
    PV_TRY(hf);
    flows.reserve(ks.size());
    for (const qv::PyValue& k : ks) {
      PV_LET(q, pow(hf / Pv(k), Pv(1) / 1.852));
      flows.push_back(std::move(q).value());
    }
  }
  // A head loss below the normal range (a tiny Q, or a pipe so short that
  // its k underflowed) leaves the flows no digits: they no longer add up to Q.
  if (below_normal(hf)) return out_of_range();
  PV_LET(hf_out, clean(hf));
  // clean() of the List of flows, without the List: item by item.
  for (qv::PyValue& q : flows) {
    PV_LET(c, clean(Pv(q)));
    q = std::move(c).value();
  }
  return dict({{"hf", hf_out}, {"flows", list(std::move(flows))}});
}

Pv three_reservoir_problem(Pv z, Pv L, Pv D, Pv C) {
  PV_LET(zs, numbers("z", z, 3, Pv::boolean(false), Pv::boolean(false)));
  std::vector<qv::PyValue> k_items;
  PV_TRY(pipe_coefficients(L, D, C, 3, 3, k_items));
  const Pv ks = list(std::move(k_items));
  PV_LET(top, extreme(zs, true));
  PV_LET(bottom, extreme(zs, false));
  PV_TRY(require(1e-6 < top - bottom, "the reservoir levels must differ"));
  const Pv balance = junction_residual(zs, ks);
  PV_LET(h, bisect(balance, extreme(zs, false), extreme(zs, true), 300));
  std::vector<qv::PyValue> flows;
  flows.reserve(3);
  for (int i = 0; i < 3; ++i) {
    const auto flow = [&](auto type) -> typename decltype(type)::type {
      using N = typename decltype(type)::type;
      return reservoir_flow<N>(N(zs[i]), N(ks[i]), N(h));
    };
    PV_LET(q, network_fast_paths ? float_first(flow) : flow(std::type_identity<Pv>()));
    flows.push_back(std::move(q).value());
  }
  std::vector<qv::PyValue> sizes;
  sizes.reserve(3);
  for (const qv::PyValue& q : flows) {
    PV_LET(a, abs(Pv(q)));
    sizes.push_back(std::move(a).value());
  }
  PV_LET(scale, extreme(list(std::move(sizes)), true));
  std::vector<qv::PyValue> chopped;
  chopped.reserve(3);
  for (const qv::PyValue& q : flows) {
    PV_LET(c, chop(Pv(q), scale));
    chopped.push_back(std::move(c).value());
  }
  PV_LET(h_out, clean(h));
  PV_LET(flows_out, clean(list(std::move(chopped))));
  return dict({{"h_junction", h_out}, {"flows", flows_out}});
}

}  // namespace

Pv HW_SI_COEFF() {
  thread_local const qv::PyResult slot = qv::PyValue::floating(10.666829500036352);
  return slot;
}

Pv hw_k(const Pv& L, const Pv& D, const Pv& C) {
  return float_first([&](auto type) -> typename decltype(type)::type {
    using N = typename decltype(type)::type;
    PV_LET_ANY(a, N(HW_SI_COEFF()) * N(L));
    PV_LET_ANY(b, pow(N(C), 1.852));
    PV_LET_ANY(d, pow(N(D), 4.871));
    PV_LET_ANY(e, b * d);
    return a / e;
  });
}

Pv check_hazen_williams(const Pv& L, const Pv& D, const Pv& C) {
  // Floats that pass, the usual inputs: the 6 comparisons counted at once.
  if (L.is(qv::PyValueKind::Float) && D.is(qv::PyValueKind::Float) && C.is(qv::PyValueKind::Float)) {
    const double length = L.value().as_float(), diameter = D.value().as_float(), c = C.value().as_float();
    if (std::isfinite(length) && std::isfinite(diameter) && std::isfinite(c) && 0 < length && 0 < diameter &&
        40 <= c && c <= 160 && diameter <= 5 && detail::count_units(6)) {
      return Pv::none();
    }
  }
  PV_TRY(require_positive({{"L", L}, {"D", D}, {"C", C}}));
  PV_TRY(require(and_(40 <= C, [&] { return C <= 160; }), "the Hazen-Williams C must lie between 40 and 160"));
  PV_TRY(require(D <= 5, "the diameter must not exceed 5 m"));
  return Pv::none();
}

Pv junction_residual(const Pv& z, const Pv& ks) {
  const auto residual = [](const auto& h, const auto& z0, const auto& z1, const auto& z2, const auto& k0,
                           const auto& k1, const auto& k2) -> std::decay_t<decltype(h)> {
    using N = std::decay_t<decltype(h)>;
    PV_LET_ANY(q0, reservoir_flow<N>(z0, k0, h));
    PV_LET_ANY(q1, reservoir_flow<N>(z1, k1, h));
    PV_LET_ANY(q2, reservoir_flow<N>(z2, k2, h));
    if constexpr (std::is_same_v<N, Pv>) {
      return sum(list({q0, q1, q2}));
    } else {
      return sum(std::array<N, 3>{q0, q1, q2});
    }
  };
  // The levels and coefficients as numbers of their own, read once: the
  // bisection then keeps them in registers for all its steps.
  const Pv z0 = z[0], z1 = z[1], z2 = z[2];
  const Pv k0 = ks[0], k1 = ks[1], k2 = ks[2];
  if (!network_fast_paths) {
    return function([=](const Pv& h) { return residual(h, z0, z1, z2, k0, k1, k2); });
  }
  return float_machine_function(residual, z0, z1, z2, k0, k1, k2);
}

void add_hazen_williams_procedures(ProcedureRegistry& registry) {
  registry.add<hazen_williams_head_loss>("hazen_williams_head_loss");
  registry.add<hazen_williams_flow>("hazen_williams_flow");
  registry.add<parallel_pipes_hazen_williams>("parallel_pipes_hazen_williams");
  registry.add<three_reservoir_problem>("three_reservoir_problem");
}

}  // namespace civil
