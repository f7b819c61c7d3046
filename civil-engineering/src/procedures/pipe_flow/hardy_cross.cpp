// Pipe networks by the Hardy Cross method: the network reader, the loop
// finder, the balance and its loop check.

#include <cmath>
#include <span>
#include <type_traits>

#include "civil/toolkit.hpp"
#include "procedures/pipe_flow/pipe_flow.hpp"
#include "qv/runtime/py_builtins.hpp"
#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_iter.hpp"

namespace civil {

namespace {

// The runtime's `item in container`, as a C++ truth value.
qv::Result<bool, qv::PyError> contains(const Pv& container, const Pv& item) {
  if (!container.ok()) return container.error();
  if (!item.ok()) return item.error();
  return qv::py_contains(container.value(), item.value());
}

// all(flags).
qv::Result<bool, qv::PyError> all_true(const std::vector<Pv>& flags) {
  for (const Pv& f : flags) {
    QV_TRY(t, f.truth());
    if (!t) return false;
  }
  return true;
}

Pv append(const Pv& list_value, const Pv& item) { return list_value.method("append", item); }

// A List of Floats made of C++-side items.
Pv list_of(std::vector<Pv> items) {
  std::vector<qv::PyValue> out;
  out.reserve(items.size());
  for (Pv& item : items) {
    if (!item.ok()) return item;
    out.push_back(std::move(item).value());
  }
  return list(std::move(out));
}

// The loop's (pipe index, sign) pairs in key order.
qv::Result<std::vector<Unpacked>, qv::PyError> loop_items(const Pv& loop) {
  QV_TRY(entries, iterate(loop.method("items")));
  std::vector<Unpacked> pairs;
  pairs.reserve(entries.size());
  for (const Pv& entry : entries) {
    QV_TRY(pair, unpack(entry, 2));
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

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

Pv hardy_cross_network(Pv pipes, Pv L, Pv D, Pv C, Pv demands) {
  return hardy_cross_balance(pipes, L, D, C, demands, HARDY_CROSS_SWEEPS, HARDY_CROSS_NEWTON_STEPS);
}

}  // namespace

Pv parse_network(const Pv& pipes, const Pv& L, const Pv& D, const Pv& C, const Pv& demands) {
  const Pv yes = Pv::boolean(true);
  const Pv no = Pv::boolean(false);
  PV_LET(m, len(pipes));
  PV_LET(Ls, numbers("L", L, m, yes, no));
  PV_LET(Dmm, numbers("D", D, m, yes, no));
  QV_TRY(d_items, iterate(Dmm));
  std::vector<Pv> ds;
  ds.reserve(d_items.size());
  for (const Pv& d : d_items) ds.push_back(d / 1000);
  PV_LET(Ds, list_of(std::move(ds)));
  PV_LET(Cs, numbers("C", C, m, yes, no));
  QV_TRY(count, m.as_int());
  for (int64_t i = 0; i < count; ++i) PV_TRY(check_hazen_williams(Ls[i], Ds[i], Cs[i]));

  QV_TRY(pipe_items, iterate(pipes));
  std::vector<Pv> ends;
  std::vector<Pv> flags;
  for (const Pv& pipe : pipe_items) {
    QV_TRY(two, iterate(pipe.slice(std::nullopt, 2)));
    for (const Pv& item : two) {
      PV_LET(flag, str(item).method("isdigit"));
      ends.push_back(item);
      flags.push_back(std::move(flag));
    }
  }
  QV_TRY(all_digits, all_true(flags));
  Pv names;
  if (all_digits) {
    std::vector<Pv> numbers_of_ends;
    numbers_of_ends.reserve(ends.size());
    for (const Pv& item : ends) numbers_of_ends.push_back(int_(item));
    PV_LET(as_list, list_of(std::move(numbers_of_ends)));
    names = qv::py_set(as_list.value());
  } else {
    names = list({-Pv(1)});
  }
  PV_LET(sorted_names, Pv(qv::py_sorted(names.value(), false)));
  PV_TRY(require(and_(sorted_names != list({-Pv(1)}),
                      [&]() -> Pv {
                        PV_LET(size, len(sorted_names));
                        QV_TRY(n, (size + 1).as_int());
                        return sorted_names == list(range_list(1, n, 1));
                      }),
                 "name the nodes 1, 2, ..., N (node 1 is the source)"));
  PV_LET(N, len(sorted_names));
  PV_LET(ds_, numbers("demands", demands, N, no, yes));
  PV_TRY(require(ds_[0] == 0, "node 1 is the source: its demand entry must be 0"));
  PV_TRY(require(0 < sum(ds_), "give at least one positive demand"));

  std::vector<Pv> edges;
  edges.reserve(pipe_items.size());
  for (const Pv& pipe : pipe_items) edges.push_back(tuple({int_(pipe[0]), int_(pipe[1])}));
  PV_LET(edge_list, list_of(edges));
  std::vector<Pv> distinct;
  distinct.reserve(edges.size());
  for (const Pv& edge : edges) {
    QV_TRY(ab, unpack(edge, 2));
    distinct.push_back(ab[0] != ab[1]);
  }
  QV_TRY(all_distinct, all_true(distinct));
  PV_TRY(require(Pv::boolean(all_distinct), "a pipe must join two different nodes"));

  std::vector<Pv> ks;
  ks.reserve(static_cast<std::size_t>(count));
  for (int64_t i = 0; i < count; ++i) ks.push_back(hw_k(Ls[i], Ds[i], Cs[i]));
  PV_LET(k_list, list_of(std::move(ks)));
  return tuple({edge_list, k_list, ds_, N});
}

Pv find_loops(const Pv& edges, const Pv& N) {
  QV_TRY(n, N.as_int());
  std::vector<std::pair<qv::PyValue, qv::PyValue>> adj_pairs;
  for (const qv::PyValue& v : range_list(1, n + 1, 1)) adj_pairs.emplace_back(v, qv::py_new_list({}));
  const Pv adj = qv::py_new_dict(std::move(adj_pairs));

  QV_TRY(numbered, iterate(enumerate(edges)));
  for (const Pv& entry : numbered) {
    QV_TRY(kp, unpack(entry, 2));
    QV_TRY(ab, unpack(kp[1], 2));
    PV_TRY(append(adj[ab[0]], tuple({ab[1], kp[0], 1})));
    PV_TRY(append(adj[ab[1]], tuple({ab[0], kp[0], -Pv(1)})));
  }

  const Pv parent = dict({{1, Pv::none()}});
  const Pv order = list({1});
  // Walks the live List: the nodes appended while searching are visited in turn.
  QV_TRY(walk, qv::list_iter_new(order.value()));
  while (std::optional<qv::PyValue> next = qv::list_iter_next(walk)) {
    const Pv u(std::move(*next));
    QV_TRY(links, iterate(adj[u]));
    for (const Pv& link : links) {
      QV_TRY(vks, unpack(link, 3));
      QV_TRY(reached, contains(parent, vks[0]));
      if (reached) continue;
      PV_TRY(parent.set(vks[0], tuple({u, vks[1], vks[2]})));
      PV_TRY(append(order, vks[0]));
    }
  }
  PV_TRY(require(len(parent) == N, "the network must be connected"));

  QV_TRY(reached_nodes, iterate(order.slice(1, std::nullopt)));
  std::vector<Pv> tree_pipes;
  tree_pipes.reserve(reached_nodes.size());
  for (const Pv& v : reached_nodes) tree_pipes.push_back(parent[v][1]);
  PV_LET(tree_list, list_of(std::move(tree_pipes)));
  const Pv tree = qv::py_set(tree_list.value());

  const Pv tree_path = function([parent = Pv(parent)](const Pv& x0) -> Pv {
    Pv x = x0;
    const Pv out = list(std::vector<qv::PyValue>{});
    for (;;) {
      QV_TRY(at_root, is_(parent[x], Pv::none()).truth());
      if (at_root) break;
      QV_TRY(uks, unpack(parent[x], 3));
      PV_TRY(append(out, tuple({uks[1], uks[2], uks[0], x})));
      x = uks[0];
    }
    return out;
  });

  const Pv loops = list(std::vector<qv::PyValue>{});
  for (const Pv& entry : numbered) {
    QV_TRY(kp, unpack(entry, 2));
    QV_TRY(ab, unpack(kp[1], 2));
    QV_TRY(in_tree, contains(tree, kp[0]));
    if (in_tree) continue;
    const Pv loop = dict({{kp[0], 1}});
    QV_TRY(up_from_b, iterate(tree_path(ab[1])));
    for (const Pv& step : up_from_b) {
      QV_TRY(ksuy, unpack(step, 4));
      PV_TRY(loop.set(ksuy[0], loop.method("get", ksuy[0], 0) - ksuy[1]));
    }
    QV_TRY(up_from_a, iterate(tree_path(ab[0])));
    for (const Pv& step : up_from_a) {
      QV_TRY(ksuy, unpack(step, 4));
      PV_TRY(loop.set(ksuy[0], loop.method("get", ksuy[0], 0) + ksuy[1]));
    }
    QV_TRY(entries, iterate(loop.method("items")));
    std::vector<std::pair<qv::PyValue, qv::PyValue>> kept_pairs;
    for (const Pv& e : entries) {
      QV_TRY(kc, unpack(e, 2));
      QV_TRY(nonzero, kc[1].truth());
      if (nonzero) kept_pairs.emplace_back(kc[0].value(), kc[1].value());
    }
    PV_TRY(append(loops, Pv(qv::py_new_dict(std::move(kept_pairs)))));
  }
  return tuple({parent, order, loops});
}

Pv hardy_cross_balance(const Pv& pipes, const Pv& L, const Pv& D, const Pv& C, const Pv& demands,
                       int64_t sweeps, int64_t newton_steps) {
  PV_LET(network, parse_network(pipes, L, D, C, demands));
  QV_TRY(net, unpack(network, 4));
  const Pv& edges = net[0];
  const Pv& ks = net[1];
  const Pv& ds = net[2];
  const Pv& N = net[3];
  PV_LET(search, find_loops(edges, N));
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
  const Pv need = qv::py_new_dict(std::move(need_values));

  // Each tree pipe carries the whole demand beyond it; the others start empty.
  QV_TRY(beyond_source, iterate(order.slice(1, std::nullopt)));
  for (auto v = beyond_source.rbegin(); v != beyond_source.rend(); ++v) {
    QV_TRY(pes, unpack(parent[*v], 3));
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
  for (int64_t sweep = 1; sweep <= sweeps; ++sweep) {
    it = sweep;
    Pv worst = 0.0;
    for (const std::vector<Unpacked>& items : loop_pairs) {
      PV_LET(F, loop_head_loss(items, ks, Q));
      PV_LET(G, loop_slope(items, ks, Q, scale));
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
        PV_LET(F, loop_head_loss(items, ks, Q));
        minus_F.push_back(-F);
      }
      std::vector<Pv> rows;
      rows.reserve(loop_pairs.size());
      for (const std::vector<Unpacked>& a_items : loop_pairs) {
        std::vector<Pv> row;
        row.reserve(loop_list.size());
        for (const Pv& b : loop_list) {
          PV_LET(entry, newton_entry(a_items, b, ks, Q));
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

  const Pv H = dict({{1, 0.0}});
  for (const Pv& v : beyond_source) {
    QV_TRY(pes, unpack(parent[v], 3));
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

Pv check_hardy_cross_network(Pv env, Pv flows) {
  PV_LET(network, parse_network(env["pipes"], env["L"], env["D"], env["C"], env["demands"]));
  QV_TRY(net, unpack(network, 4));
  PV_LET(search, find_loops(net[0], net[3]));
  QV_TRY(found, unpack(search, 3));
  QV_TRY(same_count, (len(flows) == len(net[0])).truth());
  if (!same_count) return Pv(1.0);
  QV_TRY(loop_list, iterate(found[2]));
  double worst = 0.0;
  for (const Pv& loop : loop_list) {
    QV_TRY(items, loop_items(loop));
    double net_loss = 0.0;
    double total = 0.0;
    for (const Unpacked& es : items) {
      PV_LET(h, hw_signed_loss(net[1][es[0]], flows[es[0]]));
      QV_TRY(loss, h.as_double());
      QV_TRY(sign, es[1].as_double());
      net_loss += sign * loss;
      total += std::fabs(loss);
    }
    if (!std::isfinite(net_loss) || !std::isfinite(total)) return Pv(1.0);
    // A loop whose pipes all carry no flow is balanced.
    const double imbalance = total > 0.0 ? std::fabs(net_loss) / total : std::fabs(net_loss);
    worst = std::fmax(worst, imbalance);
  }
  return Pv(worst);
}

void add_hardy_cross_procedures(ProcedureRegistry& registry) {
  registry.add<hardy_cross_network>("hardy_cross_network");
}

}  // namespace civil
