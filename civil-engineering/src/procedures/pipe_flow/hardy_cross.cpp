// Pipe networks by the Hardy Cross method: the network reader, the loop
// finder, the balance and its loop check.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "civil/toolkit.hpp"
#include "procedures/pipe_flow/pipe_flow.hpp"
#include "qv/runtime/py_builtins.hpp"
#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_iter.hpp"
#include "qv/runtime/work_limit.hpp"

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

// Off in tests only, to hold the fast paths to the general runs.
thread_local bool fast_paths = true;

// The pipes' end nodes as numbers, when every pipe is a List or Tuple whose
// first two items are Strs of 1 to 18 ASCII digits and the names are
// exactly 1..N: the network reader's names check then passes, and its
// Ints are these.
struct NodePairs {
  std::vector<std::pair<int64_t, int64_t>> pairs;
  int64_t nodes = 0;
};

std::optional<int64_t> ascii_number(const qv::PyValue& v) {
  if (!v.is(qv::PyValueKind::Str)) return std::nullopt;
  const std::string& text = v.payload<qv::StrObject>().text;
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::optional<NodePairs> machine_node_pairs(const Pv& pipes) {
  if (!fast_paths || !pipes.ok()) return std::nullopt;
  const std::vector<qv::PyValue>* items = Pv::sequence_items(pipes.value());
  if (items == nullptr || items->empty()) return std::nullopt;
  NodePairs out;
  out.pairs.reserve(items->size());
  std::vector<int64_t> names;
  names.reserve(2 * items->size());
  for (const qv::PyValue& pipe : *items) {
    const std::vector<qv::PyValue>* ends = Pv::sequence_items(pipe);
    if (ends == nullptr || ends->size() < 2) return std::nullopt;
    const std::optional<int64_t> a = ascii_number((*ends)[0]);
    const std::optional<int64_t> b = ascii_number((*ends)[1]);
    if (!a || !b) return std::nullopt;
    out.pairs.emplace_back(*a, *b);
    names.push_back(*a);
    names.push_back(*b);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] != static_cast<int64_t>(i) + 1) return std::nullopt;
  }
  out.nodes = static_cast<int64_t>(names.size());
  return out;
}

// find_loops on C++ numbers for edges that are (a, b) Int pairs of nodes
// 1..N with a != b, in a connected network: the same Dicts and Lists in the
// same order. Its only counted units are the sign sums of the loops, one per
// step up the tree; they are counted when they all fit within the work
// limit. Otherwise nothing is counted and the general run decides.
std::optional<Pv> machine_find_loops(const Pv& edges, const Pv& N) {
  if (!fast_paths || !N.is(qv::PyValueKind::Int) || !edges.ok()) return std::nullopt;
  const std::vector<qv::PyValue>* items = Pv::sequence_items(edges.value());
  const int64_t n = N.value().as_int();
  if (items == nullptr || n < 1 || n > int64_t{1} << 20) return std::nullopt;
  struct Link {
    int64_t to, pipe, sign;
  };
  std::vector<std::pair<int64_t, int64_t>> ends;
  ends.reserve(items->size());
  std::vector<std::vector<Link>> adj(static_cast<std::size_t>(n) + 1);
  for (const qv::PyValue& edge : *items) {
    if (!edge.is(qv::PyValueKind::Tuple)) return std::nullopt;
    const std::vector<qv::PyValue>& ab = edge.payload<qv::TupleObject>().items;
    if (ab.size() != 2 || !ab[0].is(qv::PyValueKind::Int) || !ab[1].is(qv::PyValueKind::Int)) return std::nullopt;
    const int64_t a = ab[0].as_int();
    const int64_t b = ab[1].as_int();
    if (a < 1 || a > n || b < 1 || b > n || a == b) return std::nullopt;
    const auto k = static_cast<int64_t>(ends.size());
    ends.emplace_back(a, b);
    adj[static_cast<std::size_t>(a)].push_back({b, k, 1});
    adj[static_cast<std::size_t>(b)].push_back({a, k, -1});
  }

  // Breadth-first from node 1; parent_of[v] is v's link towards node 1.
  std::vector<std::optional<Link>> parent_of(static_cast<std::size_t>(n) + 1);
  std::vector<bool> reached(static_cast<std::size_t>(n) + 1, false);
  std::vector<int64_t> order{1};
  reached[1] = true;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const int64_t u = order[i];
    for (const Link& link : adj[static_cast<std::size_t>(u)]) {
      if (reached[static_cast<std::size_t>(link.to)]) continue;
      reached[static_cast<std::size_t>(link.to)] = true;
      parent_of[static_cast<std::size_t>(link.to)] = Link{u, link.pipe, link.sign};
      order.push_back(link.to);
    }
  }
  if (static_cast<int64_t>(order.size()) != n) return std::nullopt;  // the general run reports it
  std::vector<bool> in_tree(ends.size(), false);
  for (std::size_t i = 1; i < order.size(); ++i) {
    in_tree[static_cast<std::size_t>(parent_of[static_cast<std::size_t>(order[i])]->pipe)] = true;
  }

  // Each loop's signs by pipe in the order the general run first sets them.
  std::vector<std::vector<std::pair<int64_t, int64_t>>> loops;
  uint64_t units = 0;
  for (std::size_t k = 0; k < ends.size(); ++k) {
    if (in_tree[k]) continue;
    std::vector<std::pair<int64_t, int64_t>> loop{{static_cast<int64_t>(k), 1}};
    const auto add = [&loop](int64_t pipe, int64_t sign) {
      for (auto& entry : loop) {
        if (entry.first == pipe) {
          entry.second += sign;
          return;
        }
      }
      loop.emplace_back(pipe, sign);
    };
    // Up the tree from b, then from a: loop[pipe] = loop.get(pipe, 0) -/+ sign.
    for (const int64_t direction : {-1, 1}) {
      int64_t x = direction < 0 ? ends[k].second : ends[k].first;
      while (const std::optional<Link>& up = parent_of[static_cast<std::size_t>(x)]) {
        add(up->pipe, direction * up->sign);
        ++units;
        x = up->to;
      }
    }
    loops.push_back(std::move(loop));
  }
  if (qv::detail::work_counter > qv::detail::work_limit || units > qv::detail::work_limit - qv::detail::work_counter) {
    return std::nullopt;
  }
  qv::detail::work_counter += units;

  std::vector<std::pair<qv::PyValue, qv::PyValue>> parent_pairs;
  parent_pairs.reserve(order.size());
  std::vector<qv::PyValue> order_items;
  order_items.reserve(order.size());
  for (const int64_t v : order) {
    const std::optional<Link>& up = parent_of[static_cast<std::size_t>(v)];
    parent_pairs.emplace_back(qv::PyValue::integer(v),
                              up ? qv::py_new_tuple({qv::PyValue::integer(up->to), qv::PyValue::integer(up->pipe),
                                                     qv::PyValue::integer(up->sign)})
                                 : qv::PyValue::none());
    order_items.push_back(qv::PyValue::integer(v));
  }
  std::vector<qv::PyValue> loop_dicts;
  loop_dicts.reserve(loops.size());
  for (const auto& loop : loops) {
    std::vector<std::pair<qv::PyValue, qv::PyValue>> kept;
    for (const auto& [pipe, sign] : loop) {
      if (sign != 0) kept.emplace_back(qv::PyValue::integer(pipe), qv::PyValue::integer(sign));
    }
    loop_dicts.push_back(qv::py_new_dict(std::move(kept)));
  }
  return tuple({Pv(qv::py_new_dict(std::move(parent_pairs))), Pv(qv::py_new_list(std::move(order_items))),
                Pv(qv::py_new_list(std::move(loop_dicts)))});
}

// One (pipe, sign) pair of a loop, read once for the machine run.
struct Term {
  std::size_t pipe;
  Num sign;
};

// Loop a's net head loss on machine numbers, as loop_head_loss.
Num machine_head_loss(const std::vector<Term>& loop, const std::vector<Num>& ks, const std::vector<Num>& Q,
                      std::vector<Num>& terms) {
  terms.clear();
  for (const Term& t : loop) terms.push_back(t.sign * hw_signed_loss(ks[t.pipe], Q[t.pipe]));
  return sum(std::span<const Num>(terms));
}

// Q[e] = Q[e] + s * dQ around a loop, as correct; lost when a flow is.
Num machine_correct(const std::vector<Term>& loop, std::vector<Num>& Q, Num dQ) {
  for (const Term& t : loop) {
    Q[t.pipe] = Q[t.pipe] + t.sign * dQ;
    if (!Q[t.pipe].ok()) return Q[t.pipe];
  }
  return 0;
}

// solve_linear on machine numbers, counting its units in its order: the
// rows it joins to b, the pivot search, the elimination, the List of
// zeros and the back substitution. A singular system is lost (the general
// run reports it).
Num machine_solve(std::vector<std::vector<Num>>& M, std::vector<Num>& x) {
  const std::size_t n = M.size();
  for (std::size_t r = 0; r < n; ++r) {
    if (!detail::count_unit()) return Num::lost();  // row[:] + [b[r]]
  }
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t p = k;
    Num best = abs(M[k][k]);
    for (std::size_t r = k + 1; r < n; ++r) {
      const Num key = abs(M[r][k]);
      QV_TRY(better, (best < key).truth());
      if (better) {
        p = r;
        best = key;
      }
    }
    QV_TRY(nonsingular, (Num(1e-300) < abs(M[p][k])).truth());
    if (!nonsingular) return Num::lost();
    std::swap(M[k], M[p]);
    for (std::size_t i = k + 1; i < n; ++i) {
      const Num f = M[i][k] / M[k][k];
      QV_TRY(nonzero, f.truth());
      if (!nonzero) continue;
      for (std::size_t j = k; j <= n; ++j) M[i][j] = M[i][j] - f * M[k][j];
    }
  }
  if (!detail::count_unit()) return Num::lost();  // [0.0] * n
  x.assign(n, Num(0.0));
  std::vector<Num> products;
  for (std::size_t i = n; i-- > 0;) {
    products.clear();
    for (std::size_t j = i + 1; j < n; ++j) products.push_back(M[i][j] * x[j]);
    // sum() of no items is the Int 0.
    const Num s = products.empty() ? Num(0) : sum(std::span<const Num>(products));
    x[i] = (M[i][n] - s) / M[i][i];
    if (!x[i].ok()) return x[i];
  }
  return 0;
}

// The sweeps and the Newton finish of hardy_cross_balance on machine
// numbers, with the same operations in the same order. On success Q is a
// new List of the balanced flows and it the sweeps made; otherwise nothing
// changed, the work count included, and the general run takes over.
bool machine_balance(const std::vector<std::vector<Unpacked>>& loop_pairs, const Pv& ks_list, const Pv& scale_value,
                     int64_t sweeps, int64_t newton_steps, Pv& Q_list, int64_t& it_out) {
  if (!fast_paths) return false;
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

  // Each (pipe, sign) pair with its pipe an index into both Lists; the
  // Newton matrix reads loop b's sign of a pipe as b.get(pipe, 0).
  const std::size_t pipes = std::min(Q.size(), ks.size());
  std::vector<std::vector<Term>> loops;
  loops.reserve(loop_pairs.size());
  std::vector<std::vector<Num>> signs(loop_pairs.size(), std::vector<Num>(pipes, Num(0)));
  for (std::size_t b = 0; b < loop_pairs.size(); ++b) {
    std::vector<Term> loop;
    loop.reserve(loop_pairs[b].size());
    for (const Unpacked& es : loop_pairs[b]) {
      if (!es[0].is(qv::PyValueKind::Int)) return false;
      const int64_t e = es[0].value().as_int();
      const Num sign(es[1]);
      if (e < 0 || static_cast<std::size_t>(e) >= pipes || !sign.ok()) return false;
      loop.push_back({static_cast<std::size_t>(e), sign});
      signs[b][static_cast<std::size_t>(e)] = sign;
    }
    loops.push_back(std::move(loop));
  }

  int64_t it = 0;
  const Num balanced = machine_run([&]() -> Num {
    std::vector<Num> terms;
    for (int64_t sweep = 1; sweep <= sweeps; ++sweep) {
      it = sweep;
      Num worst = 0.0;
      for (const std::vector<Term>& loop : loops) {
        const Num F = machine_head_loss(loop, ks, Q, terms);
        terms.clear();
        for (const Term& t : loop) {
          terms.push_back((1.852 * ks[t.pipe]) * pow(max(abs(Q[t.pipe]), 1e-12 * scale), 0.852));
        }
        const Num G = sum(std::span<const Num>(terms));
        const Num dQ = (-F) / G;
        if (!dQ.ok()) return dQ;
        PV_TRY(machine_correct(loop, Q, dQ));
        worst = max(worst, abs(dQ));
      }
      QV_TRY(settled, (worst < 1e-6 * scale).truth());
      if (settled) break;
    }
    if (loops.empty()) return 0;

    // The Newton matrix with -F as its last column, as solve_linear joins them.
    const std::size_t n = loops.size();
    std::vector<std::vector<Num>> M(n, std::vector<Num>(n + 1));
    std::vector<Num> dq;
    std::vector<Num> powers;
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
            terms.push_back((((t.sign * signs[b][t.pipe]) * 1.852) * ks[t.pipe]) * powers[i]);
          }
          M[a][b] = sum(std::span<const Num>(terms));
        }
      }
      for (const std::vector<Num>& row : M)
        for (const Num& v : row)
          if (!v.ok()) return Num::lost();
      PV_TRY(machine_solve(M, dq));
      for (std::size_t a = 0; a < n; ++a) PV_TRY(machine_correct(loops[a], Q, dq[a]));
      // max() of the sizes: the first of equal ones.
      Num largest = abs(dq[0]);
      for (std::size_t a = 1; a < n; ++a) {
        const Num size = abs(dq[a]);
        QV_TRY(larger, (largest < size).truth());
        if (larger) largest = size;
      }
      QV_TRY(done, (largest <= 1e-15 * scale).truth());
      if (done) break;
    }
    return 0;
  });
  if (!balanced.ok()) return false;
  std::vector<qv::PyValue> flows;
  flows.reserve(Q.size());
  for (const Num& v : Q) flows.push_back(v.value());
  Q_list = list(std::move(flows));
  it_out = it;
  return true;
}

// The exact content of a request's value (kinds, bits and texts) appended to
// out: two reads of one request give the same text and no other pair of
// values does. False for a kind a request does not give.
bool content_key(const qv::PyValue& v, std::string& out) {
  using K = qv::PyValueKind;
  const auto put = [&out](const auto& word) { out.append(reinterpret_cast<const char*>(&word), sizeof word); };
  out += static_cast<char>(v.kind());
  switch (v.kind()) {
    case K::None: return true;
    case K::Bool: out += v.as_bool() ? '1' : '0'; return true;
    case K::Int: put(v.as_int()); return true;
    case K::Float: put(v.as_float()); return true;
    case K::Str: {
      const std::string& text = v.payload<qv::StrObject>().text;
      put(text.size());
      out += text;
      return true;
    }
    case K::List:
    case K::Tuple: {
      const std::vector<qv::PyValue>* items = Pv::sequence_items(v);
      if (items == nullptr) return false;
      put(items->size());
      for (const qv::PyValue& item : *items)
        if (!content_key(item, out)) return false;
      return true;
    }
    default: return false;
  }
}

// The key of a network's five inputs; empty when one cannot be keyed.
std::string network_key(std::initializer_list<const Pv*> inputs) {
  std::string key;
  for (const Pv* input : inputs) {
    if (!input->ok() || !content_key(input->value(), key)) return {};
  }
  return key;
}

// What the loop check reads of a network: its edges, the pipes' k and each
// loop's (pipe index, sign) pairs.
struct NetworkLoops {
  Pv edges;
  Pv ks;
  std::vector<std::vector<Unpacked>> loops;
};

// The last network hardy_cross_balance read on this thread, by the key of
// its inputs, with the units parse_network and find_loops counted. The
// finisher's check of the same request reads that network again: it takes
// this one and counts the same units instead.
struct ReadNetwork {
  std::string key;
  NetworkLoops network;
  uint64_t work = 0;
};
thread_local ReadNetwork last_read;

// The network of the check's inputs as parse_network and find_loops read it.
qv::Result<NetworkLoops, qv::PyError> read_network(const Pv& pipes, const Pv& L, const Pv& D, const Pv& C,
                                                   const Pv& demands) {
  PV_LET(network, parse_network(pipes, L, D, C, demands));
  QV_TRY(net, unpack(network, 4));
  PV_LET(search, find_loops(net[0], net[3]));
  QV_TRY(found, unpack(search, 3));
  QV_TRY(loop_list, iterate(found[2]));
  NetworkLoops out{net[0], net[1], {}};
  out.loops.reserve(loop_list.size());
  for (const Pv& loop : loop_list) {
    QV_TRY(items, loop_items(loop));
    out.loops.push_back(std::move(items));
  }
  return out;
}

// The network the balance last read, when these are the inputs it read and
// its units fit within the work limit: they are then counted. Null
// otherwise, with nothing counted.
const NetworkLoops* network_read_before(std::initializer_list<const Pv*> inputs) {
  if (!fast_paths || last_read.key.empty()) return nullptr;
  const uint64_t counter = qv::detail::work_counter;
  const uint64_t limit = qv::detail::work_limit;
  if (counter > limit || last_read.work > limit - counter) return nullptr;
  if (network_key(inputs) != last_read.key) return nullptr;
  qv::detail::work_counter += last_read.work;
  return &last_read.network;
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

  // Ends named in ASCII digits are read in C++; any other name by the
  // general reading, which also words every refusal of the names.
  const std::optional<NodePairs> named = machine_node_pairs(pipes);
  std::vector<Pv> pipe_items;
  if (!named) {
    QV_TRY(items, iterate(pipes));
    pipe_items = std::move(items);
  }
  Pv N;
  if (named) {
    PV_TRY(Pv(named->nodes) + 1);  // the unit of the names check's len(names) + 1
    N = Pv(named->nodes);
  } else {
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
    N = len(sorted_names);
  }
  PV_LET(ds_, numbers("demands", demands, N, no, yes));
  PV_TRY(require(ds_[0] == 0, "node 1 is the source: its demand entry must be 0"));
  PV_TRY(require(0 < sum(ds_), "give at least one positive demand"));

  Pv edge_list;
  bool all_distinct = true;
  if (named) {
    std::vector<qv::PyValue> edges;
    edges.reserve(named->pairs.size());
    for (const auto& [a, b] : named->pairs) {
      edges.push_back(qv::py_new_tuple({qv::PyValue::integer(a), qv::PyValue::integer(b)}));
      all_distinct = all_distinct && a != b;
    }
    edge_list = list(std::move(edges));
  } else {
    std::vector<Pv> edges;
    edges.reserve(pipe_items.size());
    for (const Pv& pipe : pipe_items) edges.push_back(tuple({int_(pipe[0]), int_(pipe[1])}));
    edge_list = list_of(edges);
    PV_TRY(edge_list);
    std::vector<Pv> distinct;
    distinct.reserve(edges.size());
    for (const Pv& edge : edges) {
      QV_TRY(ab, unpack(edge, 2));
      distinct.push_back(ab[0] != ab[1]);
    }
    QV_TRY(all_differ, all_true(distinct));
    all_distinct = all_differ;
  }
  PV_TRY(require(Pv::boolean(all_distinct), "a pipe must join two different nodes"));

  std::vector<Pv> ks;
  ks.reserve(static_cast<std::size_t>(count));
  for (int64_t i = 0; i < count; ++i) ks.push_back(hw_k(Ls[i], Ds[i], Cs[i]));
  PV_LET(k_list, list_of(std::move(ks)));
  return tuple({edge_list, k_list, ds_, N});
}

Pv find_loops(const Pv& edges, const Pv& N) {
  if (std::optional<Pv> found = machine_find_loops(edges, N)) return std::move(*found);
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
  const uint64_t work_before_reading = qv::work_counter_read();
  PV_LET(network, parse_network(pipes, L, D, C, demands));
  QV_TRY(net, unpack(network, 4));
  const Pv& edges = net[0];
  const Pv& ks = net[1];
  const Pv& ds = net[2];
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
  if (fast_paths) {
    std::string key = network_key({&pipes, &L, &D, &C, &demands});
    if (!key.empty()) last_read = {std::move(key), {edges, ks, loop_pairs}, reading_work};
  }

  int64_t it = 0;
  // The sweeps and the Newton finish on machine numbers when they can; the
  // general run below otherwise, from the same flows and work count.
  if (!machine_balance(loop_pairs, ks, scale, sweeps, newton_steps, Q, it)) {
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
  const Pv pipes = env["pipes"];
  const Pv L = env["L"];
  const Pv D = env["D"];
  const Pv C = env["C"];
  const Pv demands = env["demands"];
  const NetworkLoops* network = network_read_before({&pipes, &L, &D, &C, &demands});
  std::optional<NetworkLoops> read_again;
  if (network == nullptr) {
    QV_TRY(read, read_network(pipes, L, D, C, demands));
    read_again = std::move(read);
    network = &*read_again;
  }
  QV_TRY(same_count, (len(flows) == len(network->edges)).truth());
  if (!same_count) return Pv(1.0);
  double worst = 0.0;
  for (const std::vector<Unpacked>& items : network->loops) {
    double net_loss = 0.0;
    double total = 0.0;
    for (const Unpacked& es : items) {
      PV_LET(h, hw_signed_loss(network->ks[es[0]], flows[es[0]]));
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

void set_hardy_cross_fast_paths(bool on) { fast_paths = on; }

void add_hardy_cross_procedures(ProcedureRegistry& registry) {
  registry.add<hardy_cross_network>("hardy_cross_network");
}

}  // namespace civil
