// The Hardy Cross balance: loop corrections sweep by sweep, then Newton
// steps on all loops together.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "civil/toolkit.hpp"
#include "procedures/pipe_flow/network_parts.hpp"
#include "procedures/pipe_flow/pipe_flow.hpp"
#include "qv/runtime/py_builtins.hpp"
#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/work_limit.hpp"

namespace civil {

namespace {

// sum(term(N, es) for es in items) as the runtime sums a List, on machine
// numbers first (N is Num, then Pv).
template <class Term>
Pv loop_sum(const std::vector<Unpacked>& items, Term term) {
  return machine_first([&](auto type) -> typename decltype(type)::type {
    using N = typename decltype(type)::type;
    std::vector<N> terms;
    terms.reserve(items.size());
    for (const Unpacked& es : items) {
      PV_LET_ANY(t, term(type, es));
      terms.push_back(std::move(t));
    }
    if constexpr (std::is_same_v<N, Pv>) {
      return sum(list_of(std::move(terms)));
    } else {
      return sum(std::span<const Num>(terms));
    }
  });
}

// The net head loss around a loop: sum of s * hw_signed_loss(ks[e], Q[e]).
Pv loop_head_loss(const std::vector<Unpacked>& items, const Pv& ks, const Pv& Q) {
  return loop_sum(items, [&](auto type, const Unpacked& es) {
    using N = typename decltype(type)::type;
    return N(es[1]) * hw_signed_loss(N(ks[es[0]]), N(Q[es[0]]));
  });
}

// The loop's slope dF/dQ: sum of 1.852 ks[e] max(|Q[e]|, 1e-12 scale)^0.852.
Pv loop_slope(const std::vector<Unpacked>& items, const Pv& ks, const Pv& Q, const Pv& scale) {
  return loop_sum(items, [&](auto type, const Unpacked& es) {
    using N = typename decltype(type)::type;
    return (1.852 * N(ks[es[0]])) * pow(max(abs(N(Q[es[0]])), 1e-12 * N(scale)), 0.852);
  });
}

// One entry of the loops' Newton matrix: how loop a's head loss changes
// with loop b's correction.
Pv newton_entry(const std::vector<Unpacked>& a_items, const Pv& b, const Pv& ks, const Pv& Q) {
  return loop_sum(a_items, [&](auto type, const Unpacked& es) {
    using N = typename decltype(type)::type;
    return (((N(es[1]) * N(b.method("get", es[0], 0))) * 1.852) * N(ks[es[0]])) * pow(abs(N(Q[es[0]])), 0.852);
  });
}

// Q[e] = Q[e] + s * dQ for each (e, s) of a loop.
Pv correct(const std::vector<Unpacked>& items, const Pv& Q, const Pv& dQ) {
  for (const Unpacked& es : items) PV_TRY(Q.set(es[0], Q[es[0]] + es[1] * dQ));
  return Pv::none();
}

// One (pipe, sign) pair of a loop, read once for the machine runs: the
// sign is the loop's Int, and as an Fl the double it joins a Float as.
struct Term {
  std::size_t pipe;
  Num sign;
  Fl fl_sign;
};

template <class N>
const N& sign_of(const Term& t) {
  if constexpr (std::is_same_v<N, Fl>) {
    return t.fl_sign;
  } else {
    return t.sign;
  }
}

// A number of the balance as the run takes it (Fl or Num).
template <class N>
N run_number(const Num& v) {
  if constexpr (std::is_same_v<N, Fl>) {
    // An Int joins a Float as its double; a Bool takes the runtime's ladder.
    if (!v.ok() || v.is_bool() || !detail::exact_double(v)) return Fl::lost();
    return Fl(v.as_double());
  } else {
    return v;
  }
}

// max(a, b): b when a < b (one counted comparison), else a.
template <class N>
N larger(const N& a, const N& b) {
  QV_TRY(less, (a < b).truth());
  return less ? b : a;
}

// Loop a's net head loss on machine numbers, as loop_head_loss.
template <class N>
N machine_head_loss(const std::vector<Term>& loop, const std::vector<N>& ks, const std::vector<N>& Q,
                    std::vector<N>& terms) {
  terms.clear();
  for (const Term& t : loop) terms.push_back(sign_of<N>(t) * hw_signed_loss(ks[t.pipe], Q[t.pipe]));
  return sum(std::span<const N>(terms));
}

// Q[e] = Q[e] + s * dQ around a loop, as correct; lost when a flow is.
template <class N>
N machine_correct(const std::vector<Term>& loop, std::vector<N>& Q, const N& dQ) {
  for (const Term& t : loop) {
    Q[t.pipe] = Q[t.pipe] + sign_of<N>(t) * dQ;
    if (!Q[t.pipe].ok()) return Q[t.pipe];
  }
  return N(0.0);
}

// The network of machine_balance: each loop's (pipe, sign) pairs, and
// signs[b][pipe], loop b's sign of a pipe as the Newton matrix reads it
// (b.get(pipe, 0)).
struct MachineLoops {
  std::vector<std::vector<Term>> loops;
  std::vector<std::vector<Num>> signs;
};

// The sweeps and the Newton finish of hardy_cross_balance on N, with the
// same operations in the same order; Q holds the flows, it the sweeps made.
template <class N>
N balance_run(const MachineLoops& network, const std::vector<N>& ks, const N& scale, int64_t sweeps,
              int64_t newton_steps, std::vector<N>& Q, int64_t& it) {
  const std::vector<std::vector<Term>>& loops = network.loops;
  std::vector<N> terms;
  for (int64_t sweep = 1; sweep <= sweeps; ++sweep) {
    it = sweep;
    N worst = 0.0;
    for (const std::vector<Term>& loop : loops) {
      const N F = machine_head_loss(loop, ks, Q, terms);
      terms.clear();
      for (const Term& t : loop) {
        terms.push_back((1.852 * ks[t.pipe]) * pow(larger(abs(Q[t.pipe]), 1e-12 * scale), 0.852));
      }
      const N G = sum(std::span<const N>(terms));
      const N dQ = (-F) / G;
      if (!dQ.ok()) return dQ;
      PV_TRY(machine_correct(loop, Q, dQ));
      worst = larger(worst, abs(dQ));
    }
    QV_TRY(settled, (worst < 1e-6 * scale).truth());
    if (settled) break;
  }
  if (loops.empty()) return N(0.0);

  // The Newton matrix with -F as its last column, as solve_linear joins them.
  const std::size_t n = loops.size();
  std::vector<std::vector<N>> M(n, std::vector<N>(n + 1));
  std::vector<N> dq;
  std::vector<N> powers;
  for (int64_t step = 0; step < newton_steps; ++step) {
    for (std::size_t a = 0; a < n; ++a) M[a][n] = -machine_head_loss(loops[a], ks, Q, terms);
    for (std::size_t a = 0; a < n; ++a) {
      // A power counts nothing: each is taken once for the whole row.
      powers.clear();
      for (const Term& t : loops[a]) powers.push_back(pow(abs(Q[t.pipe]), 0.852));
      for (std::size_t b = 0; b < n; ++b) {
        terms.clear();
        for (std::size_t i = 0; i < loops[a].size(); ++i) {
          const Term& t = loops[a][i];
          // The two signs multiply as the runtime's Ints do, then join the run.
          const N s = run_number<N>(t.sign * network.signs[b][t.pipe]);
          terms.push_back(((s * 1.852) * ks[t.pipe]) * powers[i]);
        }
        M[a][b] = sum(std::span<const N>(terms));
      }
    }
    for (const std::vector<N>& row : M)
      for (const N& v : row)
        if (!v.ok()) return N::lost();
    PV_TRY(machine_solve_linear(M, dq));
    for (std::size_t a = 0; a < n; ++a) PV_TRY(machine_correct(loops[a], Q, dq[a]));
    // max() of the sizes: the first of equal ones.
    N largest = abs(dq[0]);
    for (std::size_t a = 1; a < n; ++a) {
      const N size = abs(dq[a]);
      QV_TRY(is_larger, (largest < size).truth());
      if (is_larger) largest = size;
    }
    QV_TRY(done, (largest <= 1e-15 * scale).truth());
    if (done) break;
  }
  return N(0.0);
}

// hardy_cross_balance's sweeps and Newton finish on machine numbers: on
// Floats first (the usual flows), then on Num. On success Q is a new List
// of the balanced flows and it the sweeps made; otherwise nothing changed,
// the work count included, and the general run takes over.
bool machine_balance(const std::vector<std::vector<Unpacked>>& loop_pairs, const Pv& ks_list, const Pv& scale_value,
                     int64_t sweeps, int64_t newton_steps, Pv& Q_list, int64_t& it_out) {
  if (!network_fast_paths) return false;
  const std::vector<qv::PyValue>* q_items = Q_list.ok() ? Pv::sequence_items(Q_list.value()) : nullptr;
  const std::vector<qv::PyValue>* k_items = ks_list.ok() ? Pv::sequence_items(ks_list.value()) : nullptr;
  if (q_items == nullptr || k_items == nullptr) return false;
  std::vector<Num> Q;
  Q.reserve(q_items->size());
  for (const qv::PyValue& q : *q_items) Q.emplace_back(q);
  std::vector<Num> ks;
  ks.reserve(k_items->size());
  for (const qv::PyValue& k : *k_items) ks.emplace_back(k);
  const Num scale(scale_value);
  if (!scale.ok()) return false;
  for (const Num& v : Q)
    if (!v.ok()) return false;
  for (const Num& v : ks)
    if (!v.ok()) return false;

  // Each (pipe, sign) pair with its pipe an index into both Lists.
  const std::size_t pipes = std::min(Q.size(), ks.size());
  MachineLoops network;
  network.loops.reserve(loop_pairs.size());
  network.signs.assign(loop_pairs.size(), std::vector<Num>(pipes, Num(0)));
  bool fl_signs = true;
  for (std::size_t b = 0; b < loop_pairs.size(); ++b) {
    std::vector<Term> loop;
    loop.reserve(loop_pairs[b].size());
    for (const Unpacked& es : loop_pairs[b]) {
      if (!es[0].is(qv::PyValueKind::Int)) return false;
      const int64_t e = es[0].value().as_int();
      const Num sign(es[1]);
      if (e < 0 || static_cast<std::size_t>(e) >= pipes || !sign.ok()) return false;
      const Fl fl_sign = run_number<Fl>(sign);
      fl_signs = fl_signs && fl_sign.ok();
      loop.push_back({static_cast<std::size_t>(e), sign, fl_sign});
      network.signs[b][static_cast<std::size_t>(e)] = sign;
    }
    network.loops.push_back(std::move(loop));
  }

  // On Floats when the flows all are: the run writes them back as Floats.
  const auto all_floats = [](const std::vector<Num>& xs) {
    return std::all_of(xs.begin(), xs.end(), [](const Num& x) { return x.is_float(); });
  };
  if (fl_signs && all_floats(Q)) {
    std::vector<Fl> fl_Q(Q.size()), fl_ks(ks.size());
    for (std::size_t i = 0; i < Q.size(); ++i) fl_Q[i] = Fl(Q[i].as_float());
    for (std::size_t i = 0; i < ks.size(); ++i) fl_ks[i] = run_number<Fl>(ks[i]);
    int64_t it = 0;
    const Fl balanced = machine_run_fl(
        [&] { return balance_run<Fl>(network, fl_ks, run_number<Fl>(scale), sweeps, newton_steps, fl_Q, it); });
    if (balanced.ok()) {
      std::vector<qv::PyValue> flows;
      flows.reserve(fl_Q.size());
      for (const Fl& v : fl_Q) flows.push_back(qv::PyValue::floating(v.as_float()));
      Q_list = list(std::move(flows));
      it_out = it;
      return true;
    }
  }

  int64_t it = 0;
  const Num balanced =
      machine_run([&] { return balance_run<Num>(network, ks, scale, sweeps, newton_steps, Q, it); });
  if (!balanced.ok()) return false;
  std::vector<qv::PyValue> flows;
  flows.reserve(Q.size());
  for (const Num& v : Q) flows.push_back(v.value());
  Q_list = list(std::move(flows));
  it_out = it;
  return true;
}

// order[1:], the nodes after the source; a List, as find_loops makes it,
// is read in place.
qv::Result<std::vector<Pv>, qv::PyError> after_source(const Pv& order) {
  if (network_fast_paths && order.is(qv::PyValueKind::List)) {
    if (const std::vector<qv::PyValue>* items = Pv::sequence_items(order.value())) {
      return std::vector<Pv>(items->begin() + std::min<std::ptrdiff_t>(1, std::ssize(*items)), items->end());
    }
  }
  return iterate(order.slice(1, std::nullopt));
}

// The search tree's link (u, pipe, sign) of each node after the source, by
// node number, when the nodes are the Ints 1..n, each once after the
// source, and each links back to the source or a node before it, as
// find_loops makes them: the passes over the tree then need no Dict.
// Nothing otherwise.
using TreeLinks = std::vector<const std::vector<qv::PyValue>*>;
std::optional<TreeLinks> tree_by_number(const Pv& parent, const std::vector<Pv>& beyond_source, int64_t n) {
  if (!network_fast_paths || !parent.is(qv::PyValueKind::Dict) || n < 1 || n > int64_t{1} << 20 ||
      std::ssize(beyond_source) != n - 1) {
    return std::nullopt;
  }
  const auto node = [n](const qv::PyValue& v) -> std::optional<std::size_t> {
    if (!v.is(qv::PyValueKind::Int) || v.as_int() < 1 || v.as_int() > n) return std::nullopt;
    return static_cast<std::size_t>(v.as_int());
  };
  TreeLinks links(static_cast<std::size_t>(n) + 1, nullptr);
  for (const auto& [key, value] : parent.value().payload<qv::DictObject>().pairs) {
    if (!value.is(qv::PyValueKind::Tuple)) continue;
    const std::vector<qv::PyValue>& link = value.payload<qv::TupleObject>().items;
    if (const std::optional<std::size_t> v = node(key); v && link.size() == 3 && node(link[0])) links[*v] = &link;
  }
  std::vector<bool> reached(static_cast<std::size_t>(n) + 1, false);
  reached[1] = true;
  for (const Pv& v : beyond_source) {
    const std::optional<std::size_t> at = v.ok() ? node(v.value()) : std::nullopt;
    if (!at || reached[*at] || links[*at] == nullptr || !reached[*node((*links[*at])[0])]) return std::nullopt;
    reached[*at] = true;
  }
  return links;
}

// Values kept by node (the demand beyond each node, the heads): in a Dict,
// as the runtime keeps them, or by node number along a tree_by_number.
class NodeValues {
 public:
  explicit NodeValues(Pv dict) : dict_(std::move(dict)) {}
  explicit NodeValues(std::size_t n) : by_number_(true), slots_(n + 1) {}

  Pv operator[](const Pv& v) const { return by_number_ ? slots_[number(v)] : dict_[v]; }
  Pv set(const Pv& v, const Pv& x) {
    if (!by_number_) return dict_.set(v, x);
    if (!x.ok()) return x;
    slots_[number(v)] = x;
    return Pv::none();
  }

 private:
  static std::size_t number(const Pv& v) { return static_cast<std::size_t>(v.value().as_int()); }

  bool by_number_ = false;
  Pv dict_;
  std::vector<Pv> slots_;
};

}  // namespace

Pv hardy_cross_balance(const Pv& pipes, const Pv& L, const Pv& D, const Pv& C, const Pv& demands,
                       int64_t sweeps, int64_t newton_steps) {
  const uint64_t work_before_reading = qv::work_counter_read();
  PV_LET(network, parse_network(pipes, L, D, C, demands));
  QV_TRY(net, unpack(network, 4));
  const Pv& edges = net[0];
  const Pv& ks = net[1];
  // The balance is homogeneous in the pipe coefficients: it runs on them
  // scaled by the power of two that brings the largest near 1 (exactly, so
  // that the flows are those of the coefficients as given), lest the head
  // losses of pipes far too short or too long underflow or overflow. The
  // head losses reported take the coefficients as given.
  const int k_exponent = magnitude_exponent(ks);
  const Pv balance_ks = k_exponent == 0 ? ks : times_power_of_two(ks, -k_exponent);
  // The flows scale with the demands (the head losses as their 1.852th
  // power) and every tolerance is a multiple of the total demand: demands
  // far outside every engineering scale, whose head losses would underflow
  // or overflow, are balanced scaled by a power of two, and the flows
  // scaled back.
  const int e = far_magnitude_exponent(net[2]);
  const Pv ds = e == 0 ? net[2] : times_power_of_two(net[2], -e);
  const Pv& N = net[3];
  PV_LET(search, find_loops(edges, N));
  const uint64_t reading_work = qv::work_counter_read() - work_before_reading;
  QV_TRY(found, unpack(search, 3));
  const Pv& parent = found[0];
  const Pv& order = found[1];
  const Pv& loops = found[2];

  PV_LET(m, len(edges));
  PV_LET(Q, list({0.0}) * m);
  QV_TRY(n, N.as_int());
  std::vector<std::pair<qv::PyValue, qv::PyValue>> need_values;
  for (const qv::PyValue& v : range_list(1, n + 1, 1)) {
    PV_LET(d, ds[Pv(v) - 1]);
    need_values.emplace_back(v, std::move(d).value());
  }
  QV_TRY(beyond_source, after_source(order));
  const std::optional<TreeLinks> tree = tree_by_number(parent, beyond_source, n);
  const auto link = [&](const Pv& v) -> qv::Result<Unpacked, qv::PyError> {
    if (!tree) return unpack(parent[v], 3);
    Unpacked pes(3);
    std::copy_n((*tree)[static_cast<std::size_t>(v.value().as_int())]->begin(), 3, pes.begin());
    return pes;
  };
  NodeValues need =
      tree ? NodeValues(static_cast<std::size_t>(n)) : NodeValues(qv::py_new_dict(std::move(need_values)));
  if (tree) {
    for (auto& [v, d] : need_values) PV_TRY(need.set(Pv(v), Pv(std::move(d))));
  }

  // Each tree pipe carries the whole demand beyond it; the others start empty.
  for (auto v = beyond_source.rbegin(); v != beyond_source.rend(); ++v) {
    QV_TRY(pes, link(*v));
    PV_TRY(Q.set(pes[1], pes[2] * need[*v]));
    PV_TRY(need.set(pes[0], need[pes[0]] + need[*v]));
  }
  PV_LET(scale, sum(ds));

  QV_TRY(loop_list, iterate(loops));
  std::vector<std::vector<Unpacked>> loop_pairs;
  loop_pairs.reserve(loop_list.size());
  for (const Pv& loop : loop_list) {
    QV_TRY(items, loop_items(loop));
    loop_pairs.push_back(std::move(items));
  }

  int64_t it = 0;
  // The sweeps and the Newton finish on machine numbers when they can; the
  // general run below otherwise, from the same flows and work count.
  if (!machine_balance(loop_pairs, balance_ks, scale, sweeps, newton_steps, Q, it)) {
    for (int64_t sweep = 1; sweep <= sweeps; ++sweep) {
      it = sweep;
      Pv worst = 0.0;
      for (const std::vector<Unpacked>& items : loop_pairs) {
        PV_LET(F, loop_head_loss(items, balance_ks, Q));
        PV_LET(G, loop_slope(items, balance_ks, Q, scale));
        PV_LET(dQ, (-F) / G);
        PV_TRY(correct(items, Q, dQ));
        PV_LET(w, max(worst, abs(dQ)));
        worst = w;
      }
      QV_TRY(settled, (worst < 1e-6 * scale).truth());
      if (settled) break;
    }

    // The Newton finish on all loops together: the sweeps slow down near the balance.
    if (!loop_pairs.empty()) {
      for (int64_t step = 0; step < newton_steps; ++step) {
        std::vector<Pv> minus_F;
        minus_F.reserve(loop_pairs.size());
        for (const std::vector<Unpacked>& items : loop_pairs) {
          PV_LET(F, loop_head_loss(items, balance_ks, Q));
          minus_F.push_back(-F);
        }
        std::vector<Pv> rows;
        rows.reserve(loop_pairs.size());
        for (const std::vector<Unpacked>& a_items : loop_pairs) {
          std::vector<Pv> row;
          row.reserve(loop_list.size());
          for (const Pv& b : loop_list) {
            PV_LET(entry, newton_entry(a_items, b, balance_ks, Q));
            row.push_back(std::move(entry));
          }
          PV_LET(row_list, list_of(std::move(row)));
          rows.push_back(std::move(row_list));
        }
        PV_LET(dq, solve_linear(list_of(std::move(rows)), list_of(std::move(minus_F))));
        QV_TRY(dq_items, iterate(dq));
        std::vector<Pv> sizes;
        sizes.reserve(dq_items.size());
        for (std::size_t a = 0; a < loop_pairs.size() && a < dq_items.size(); ++a) {
          PV_TRY(correct(loop_pairs[a], Q, dq_items[a]));
        }
        for (const Pv& d : dq_items) sizes.push_back(abs(d));
        PV_LET(size_list, list_of(std::move(sizes)));
        PV_LET(largest, Pv(qv::py_min_max(std::span<const qv::PyValue>(&size_list.value(), 1), true)));
        QV_TRY(done, (largest <= 1e-15 * scale).truth());
        if (done) break;
      }
    }
  }

  if (e != 0) {
    Q = times_power_of_two(Q, e);
    scale = Pv(std::ldexp(scale.value().as_float(), e));
  }

  // The loops are not needed here any more: the check of the same request
  // takes them.
  if (network_fast_paths) {
    remember_network({&pipes, &L, &D, &C, &demands}, edges, ks, std::move(loop_pairs), reading_work);
  }

  NodeValues H = tree ? NodeValues(static_cast<std::size_t>(n)) : NodeValues(dict({{1, 0.0}}));
  if (tree) PV_TRY(H.set(1, 0.0));
  for (const Pv& v : beyond_source) {
    QV_TRY(pes, link(v));
    PV_TRY(H.set(v, H[pes[0]] - pes[2] * hw_signed_loss(ks[pes[1]], Q[pes[1]])));
  }
  QV_TRY(q_items, iterate(Q));
  std::vector<Pv> flows;
  flows.reserve(q_items.size());
  for (const Pv& q : q_items) flows.push_back(chop(q, scale));
  std::vector<Pv> head_loss;
  head_loss.reserve(static_cast<std::size_t>(n));
  for (const qv::PyValue& v : range_list(1, n + 1, 1)) head_loss.push_back(chop(-H[Pv(v)], 1.0));
  PV_LET(flows_out, clean(list_of(std::move(flows))));
  PV_LET(head_loss_out, clean(list_of(std::move(head_loss))));
  PV_LET(outputs, dict({{"flows", flows_out},
                        {"head_loss", head_loss_out},
                        {"loops", len(loops)},
                        {"iterations", it}}));
  return tuple({outputs, Q});
}

}  // namespace civil
