// Pipes by the Hazen-Williams formula: the pipe coefficient and its checks,
// single pipes, pipes in parallel and the three-reservoir junction.

#include "procedures/pipe_flow/pipe_flow.hpp"

#include <array>
#include <cmath>
#include <type_traits>

#include "civil/num.hpp"
#include "civil/toolkit.hpp"
#include "qv/runtime/py_compare.hpp"

namespace civil {

namespace {

// hw_k on Pv, Num or Fl, with the coefficient given.
template <class N>
N hw_k_of(const N& coefficient, const N& L, const N& D, const N& C) {
  PV_LET_ANY(a, coefficient * L);
  PV_LET_ANY(b, pow(C, 1.852));
  PV_LET_ANY(d, pow(D, 4.871));
  PV_LET_ANY(e, b * d);
  return a / e;
}

const Pv PI = 3.141592653589793;

// max(x) or min(x) over the items of one iterable.
Pv extreme(const Pv& x, bool maximum) {
  if (!x.ok()) return x;
  return qv::py_min_max(std::span<const qv::PyValue>(&x.value(), 1), maximum);
}

// The flow from reservoir level zi through a pipe of coefficient k to a
// junction at head h: copysign((|zi - h| / k)^(1/1.852), zi - h), on Pv or
// Num.
template <class N>
N reservoir_flow(const N& zi, const N& k, const N& h) {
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
  std::vector<qv::PyValue> Ls, Dmm, Ds, Cs;
  PV_TRY(number_items("L", L, L_length, yes, no, Ls));
  PV_TRY(number_items("D", D, n, yes, no, Dmm));
  PV_TRY(metres(Dmm, Ds));
  PV_TRY(number_items("C", C, n, yes, no, Cs));
  return checked_coefficients(Ls, Ds, Cs, ks);
}

Pv pipe_velocity(const Pv& Q, const Pv& D) {
  return float_first([&](auto type) -> typename decltype(type)::type {
    using N = typename decltype(type)::type;
    return N(Q) / (((N(PI) * N(D)) * N(D)) / 4);
  });
}

using K = qv::PyValueKind;

// The items of a List whose entries are all Floats, or null.
const std::vector<qv::PyValue>* float_list_items(const Pv& x) {
  if (!x.is(K::List)) return nullptr;
  const std::vector<qv::PyValue>* items = Pv::sequence_items(x.value());
  if (items == nullptr) return nullptr;
  for (const qv::PyValue& item : *items) {
    if (!item.is(K::Float)) return nullptr;
  }
  return items;
}

// number_items(name, x, length, True, False) on the entries of a List of
// Floats, each comparison counted: 0 < len(x), then 0 < every entry. False
// where it would refuse.
bool positive_floats(const std::vector<qv::PyValue>& items) {
  detail::count_unit_unchecked();
  if (items.empty()) return false;
  for (const qv::PyValue& item : items) {
    const double x = item.as_float();
    if (!std::isfinite(x)) return false;
    detail::count_unit_unchecked();
    if (!(0 < x)) return false;
  }
  return true;
}

// check_hazen_williams on Floats, each comparison counted; false where it
// would refuse.
bool hazen_williams_checks_pass(Fl L, Fl D, Fl C) {
  for (const Fl& x : {L, D, C}) {
    if (!std::isfinite(x.as_float())) return false;
  }
  for (const Fl& x : {L, D, C}) {
    if ((x <= 0).as_bool()) return false;
  }
  if (!(40 <= C).as_bool() || !(C <= 160).as_bool()) return false;
  return (D <= 5).as_bool();
}

// The head loss of hazen_williams_head_loss on Floats: its checks, each
// comparison counted as the runtime counts it, then k |Q|^1.852. Lost where
// the procedure would refuse.
Fl head_loss_on_floats(const Pv& Q, const Pv& D, const Pv& L, const Pv& C) {
  for (const Pv* x : {&Q, &D, &L, &C}) {
    if (!x->is(K::Float)) return Fl::lost();
  }
  const Fl q(Q);
  if (!std::isfinite(q.as_float()) || (q <= 0).as_bool()) return Fl::lost();
  if (!hazen_williams_checks_pass(Fl(L), Fl(D), Fl(C))) return Fl::lost();
  PV_LET_ANY(k, hw_k_of(Fl(HW_SI_COEFF()), Fl(L), Fl(D), Fl(C)));
  return k * pow(q, 1.852);
}

Pv hazen_williams_head_loss(Pv Q, Pv D, Pv L, Pv C) {
  Pv hf;
  if (const Fl fast = machine_run_fl([&] { return head_loss_on_floats(Q, D, L, C); }); fast.ok()) {
    hf = Pv(fast.as_float());
  } else {
    PV_TRY(require_positive({{"Q", Q}}));
    PV_TRY(check_hazen_williams(L, D, C));
    PV_LET(k, hw_k(L, D, C));
    hf = float_first([&](auto type) -> typename decltype(type)::type {
      using N = typename decltype(type)::type;
      return N(k) * pow(N(Q), 1.852);
    });
    PV_TRY(hf);
  }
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

// parallel_pipes_hazen_williams on a Float Q and Lists of Floats, its
// operations in the same order, each counted as the runtime counts it; the
// head loss, with the flows in `flows`. Lost where the procedure would
// refuse: it then runs on runtime values and gives the refusal.
Fl parallel_on_floats(const Pv& Q, const Pv& L, const Pv& D, const Pv& C, std::vector<double>& flows) {
  if (!Q.is(K::Float) || !std::isfinite(Q.value().as_float())) return Fl::lost();
  const Fl q = Q.value().as_float();
  if ((q <= 0).as_bool()) return Fl::lost();
  const std::vector<qv::PyValue>* Ls = float_list_items(L);
  const std::vector<qv::PyValue>* Ds = float_list_items(D);
  const std::vector<qv::PyValue>* Cs = float_list_items(C);
  if (Ls == nullptr || Ds == nullptr || Cs == nullptr) return Fl::lost();
  const std::size_t n = Ls->size();
  // 2 <= n
  detail::count_unit_unchecked();
  if (n < 2) return Fl::lost();
  if (!positive_floats(*Ls) || !positive_floats(*Ds) || Ds->size() != n) return Fl::lost();
  // [d / 1000 for d in D], kept in flows until the flows are known.
  flows.clear();
  for (const qv::PyValue& d : *Ds) flows.push_back((Fl(d.as_float()) / 1000).as_float());
  if (!positive_floats(*Cs) || Cs->size() != n) return Fl::lost();
  for (std::size_t i = 0; i < n; ++i) {
    if (!hazen_williams_checks_pass((*Ls)[i].as_float(), flows[i], (*Cs)[i].as_float())) return Fl::lost();
  }
  const Fl coefficient(HW_SI_COEFF());
  // The ks replace the diameters.
  for (std::size_t i = 0; i < n; ++i) {
    const Fl k = hw_k_of(coefficient, Fl((*Ls)[i].as_float()), Fl(flows[i]), Fl((*Cs)[i].as_float()));
    if (!k.ok()) return k;
    flows[i] = k.as_float();
  }
  qv::CompensatedSum total(0.0);
  for (const double k : flows) {
    const Fl p = pow(Fl(k), -Fl(1.0) / 1.852);
    if (!p.ok()) return p;
    total.add(p.as_float());
  }
  const Fl hf = pow(q / total.total(), 1.852);
  if (!hf.ok()) return hf;
  for (double& k : flows) {
    const Fl f = pow(hf / k, Fl(1.0) / 1.852);
    if (!f.ok()) return f;
    k = f.as_float();
  }
  return hf;
}

Pv parallel_pipes_hazen_williams(Pv Q, Pv L, Pv D, Pv C) {
  thread_local std::vector<double> fast_flows;
  const Fl fast_hf = machine_run_fl([&] { return parallel_on_floats(Q, L, D, C, fast_flows); });
  if (fast_hf.ok()) {
    PV_LET(hf_out, clean(Pv(fast_hf.as_float())));
    std::vector<qv::PyValue> flows;
    flows.reserve(fast_flows.size());
    for (const double q : fast_flows) {
      PV_LET(c, clean(Pv(q)));
      flows.push_back(std::move(c).value());
    }
    return dict({{"hf", hf_out}, {"flows", list(std::move(flows))}});
  }
  PV_TRY(require_positive({{"Q", Q}}));
  PV_LET(n, len(L));
  PV_TRY(require(2 <= n, "give at least two pipes"));
  std::vector<qv::PyValue> ks;
  PV_TRY(pipe_coefficients(L, D, C, Pv::none(), n, ks));
  std::vector<qv::PyValue> powers;
  powers.reserve(ks.size());
  for (const qv::PyValue& k : ks) {
    PV_LET(p, pow(Pv(k), -Pv(1) / 1.852));
    powers.push_back(std::move(p).value());
  }
  PV_LET(S, sum(list(std::move(powers))));
  PV_LET(hf, pow(Q / S, 1.852));
  std::vector<qv::PyValue> flows;
  flows.reserve(ks.size());
  for (const qv::PyValue& k : ks) {
    PV_LET(q, pow(hf / Pv(k), Pv(1) / 1.852));
    flows.push_back(std::move(q).value());
  }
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
    PV_LET(q, reservoir_flow(zs[i], ks[i], h));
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
    return hw_k_of(N(HW_SI_COEFF()), N(L), N(D), N(C));
  });
}

Pv check_hazen_williams(const Pv& L, const Pv& D, const Pv& C) {
  PV_TRY(require_positive({{"L", L}, {"D", D}, {"C", C}}));
  PV_TRY(require(and_(40 <= C, [&] { return C <= 160; }), "the Hazen-Williams C must lie between 40 and 160"));
  PV_TRY(require(D <= 5, "the diameter must not exceed 5 m"));
  return Pv::none();
}

Pv junction_residual(const Pv& z, const Pv& ks) {
  return float_machine_function(
      [](const auto& h, const auto& z, const auto& ks) -> std::decay_t<decltype(h)> {
        using N = std::decay_t<decltype(h)>;
        std::array<N, 3> terms = {N(0.0), N(0.0), N(0.0)};
        for (int i = 0; i < 3; ++i) {
          PV_LET_ANY(q, reservoir_flow<N>(z[i], ks[i], h));
          terms[i] = q;
        }
        if constexpr (std::is_same_v<N, Pv>) {
          return sum(list({terms[0], terms[1], terms[2]}));
        } else {
          return sum(terms);
        }
      },
      Items<3>{z}, Items<3>{ks});
}

void add_hazen_williams_procedures(ProcedureRegistry& registry) {
  registry.add<hazen_williams_head_loss>("hazen_williams_head_loss");
  registry.add<hazen_williams_flow>("hazen_williams_flow");
  registry.add<parallel_pipes_hazen_williams>("parallel_pipes_hazen_williams");
  registry.add<three_reservoir_problem>("three_reservoir_problem");
}

}  // namespace civil
