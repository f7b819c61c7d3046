// The Hardy Cross loop finder: a breadth-first tree from the source and
// one loop for each pipe outside it.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "civil/toolkit.hpp"
#include "procedures/pipe_flow/network_parts.hpp"
#include "procedures/pipe_flow/pipe_flow.hpp"
#include "qv/runtime/py_builtins.hpp"
#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_iter.hpp"
#include "qv/runtime/work_limit.hpp"

namespace civil {

namespace {

// The runtime's `item in container`, as a C++ truth value.
qv::Result<bool, qv::PyError> contains(const Pv& container, const Pv& item) {
  // A failed operand is passed on as it stands, the container's error before the item's, so
  // value() is reached only when both hold a value.
  if (!container.ok()) return container.error();
  if (!item.ok()) return item.error();
  return qv::py_contains(container.value(), item.value());
}

// Calls the List's own append, which changes the List in place. find_loops relies on this: it
// appends through adj[...] and order and reads the same Lists again later.
Pv append(const Pv& list_value, const Pv& item) { return list_value.method("append", item); }

// find_loops on C++ numbers for edges that are (a, b) Int pairs of nodes
// 1..N with a != b, in a connected network: the same Dicts and Lists in the
// same order. Its only counted units are the sign sums of the loops, one per
// step up the tree; they are counted when they all fit within the work
// limit. Otherwise nothing is counted and the general run decides.
std::optional<Pv> machine_find_loops(const Pv& edges, const Pv& N) {
  // Leaving with nullopt is no refusal: find_loops then runs its general steps on the same inputs,
  // and those word the errors.
  if (!network_fast_paths || !N.is(qv::PyValueKind::Int) || !edges.ok()) return std::nullopt;
  const std::vector<qv::PyValue>* items = Pv::sequence_items(edges.value());
  const int64_t n = N.value().as_int();
  // The cap of 2^20 nodes bounds the arrays of n + 1 entries made below before a single pipe has
  // been read.
  if (items == nullptr || n < 1 || n > int64_t{1} << 20) return std::nullopt;
  // A step to node `to` through `pipe`: sign is 1 when the step runs from the pipe's first node to
  // its second and -1 when it runs against it.
  struct Link {
    int64_t to, pipe, sign;
  };
  std::vector<std::pair<int64_t, int64_t>> ends;
  ends.reserve(items->size());
  // Nodes index these arrays directly, so each has n + 1 entries and entry 0 stays unused.
  std::vector<std::vector<Link>> adj(static_cast<std::size_t>(n) + 1);
  for (const qv::PyValue& edge : *items) {
    if (!edge.is(qv::PyValueKind::Tuple)) return std::nullopt;
    const std::vector<qv::PyValue>& ab = edge.payload<qv::TupleObject>().items;
    if (ab.size() != 2 || !ab[0].is(qv::PyValueKind::Int) || !ab[1].is(qv::PyValueKind::Int)) return std::nullopt;
    const int64_t a = ab[0].as_int();
    const int64_t b = ab[1].as_int();
    // Must come before adj is indexed, since a node outside 1..n would reach past the array.
    if (a < 1 || a > n || b < 1 || b > n || a == b) return std::nullopt;
    // Each edge is either stored or ends the run, so the count of stored ends is also this pipe's
    // index in `edges`.
    const auto k = static_cast<int64_t>(ends.size());
    ends.emplace_back(a, b);
    adj[static_cast<std::size_t>(a)].push_back({b, k, 1});
    adj[static_cast<std::size_t>(b)].push_back({a, k, -1});
  }

  // Breadth-first from node 1; parent_of[v] is v's link towards node 1.
  std::vector<std::optional<Link>> parent_of(static_cast<std::size_t>(n) + 1);
  std::vector<bool> reached(static_cast<std::size_t>(n) + 1, false);
  // One array serves as the search's queue and as the order returned. The loop below tests size()
  // afresh at each step, so nodes pushed during the walk are visited too.
  std::vector<int64_t> order{1};
  reached[1] = true;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const int64_t u = order[i];
    for (const Link& link : adj[static_cast<std::size_t>(u)]) {
      if (reached[static_cast<std::size_t>(link.to)]) continue;
      // Marked when found, not when visited, so a node enters the queue once. With two pipes
      // between nodes 1 and 2, the first becomes the tree pipe and the second closes a loop.
      reached[static_cast<std::size_t>(link.to)] = true;
      // `to` now names the parent u, but the sign is kept as found, for the step from u down to
      // this node. A walk up the tree therefore runs against it.
      parent_of[static_cast<std::size_t>(link.to)] = Link{u, link.pipe, link.sign};
      order.push_back(link.to);
    }
  }
  if (static_cast<int64_t>(order.size()) != n) return std::nullopt;  // the general run reports it
  std::vector<bool> in_tree(ends.size(), false);
  // Starts at 1 because order[0] is node 1, which has no parent link to read.
  for (std::size_t i = 1; i < order.size(); ++i) {
    in_tree[static_cast<std::size_t>(parent_of[static_cast<std::size_t>(order[i])]->pipe)] = true;
  }

  // Each loop's signs by pipe in the order the general run first sets them.
  std::vector<std::vector<std::pair<int64_t, int64_t>>> loops;
  uint64_t units = 0;
  for (std::size_t k = 0; k < ends.size(); ++k) {
    if (in_tree[k]) continue;
    // The pipe outside the tree comes first with sign 1, which sets the loop's direction: along
    // this pipe from a to b, up the tree from b, and back down to a.
    std::vector<std::pair<int64_t, int64_t>> loop{{static_cast<int64_t>(k), 1}};
    // Sums the signs of a pipe met twice and keeps its first position, as setting an existing Dict
    // key does. A sum of 0 stays in place until the Dicts are built.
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
      // The climb from b goes against the stored signs, so they are subtracted; the way down to a
      // goes with them, so they are added. For pipes (1,2), (1,3), (2,3), pipe 2 is outside the
      // tree: b = 3 gives pipe 1 the sign -1, a = 2 gives pipe 0 the sign 1, and the loop is {2:
      // 1, 1: -1, 0: 1}.
      int64_t x = direction < 0 ? ends[k].second : ends[k].first;
      // The climb ends at node 1, the one reached node without a parent link.
      while (const std::optional<Link>& up = parent_of[static_cast<std::size_t>(x)]) {
        add(up->pipe, direction * up->sign);
        ++units;
        x = up->to;
      }
    }
    loops.push_back(std::move(loop));
  }
  // The first test keeps the subtraction in the second from going below zero.
  if (qv::detail::work_counter > qv::detail::work_limit || units > qv::detail::work_limit - qv::detail::work_counter) {
    return std::nullopt;
  }
  // From here on nothing falls back to the general run, so the units cannot be counted twice.
  qv::detail::work_counter += units;

  std::vector<std::pair<qv::PyValue, qv::PyValue>> parent_pairs;
  parent_pairs.reserve(order.size());
  std::vector<qv::PyValue> order_items;
  order_items.reserve(order.size());
  for (const int64_t v : order) {
    // Empty for node 1 alone, whose entry in the parent Dict becomes None.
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
    kept.reserve(loop.size());
    for (const auto& [pipe, sign] : loop) {
      // Pipes that both climbs share cancel out. For pipes (1,2), (2,3), (2,4), (3,4), the loop of
      // pipe 3 meets pipe 0 from either end, -1 + 1 = 0, and leaves it out.
      if (sign != 0) kept.emplace_back(qv::PyValue::integer(pipe), qv::PyValue::integer(sign));
    }
    loop_dicts.push_back(qv::py_new_dict(std::move(kept)));
  }
  return tuple({Pv(qv::py_new_dict(std::move(parent_pairs))), Pv(qv::py_new_list(std::move(order_items))),
                Pv(qv::py_new_list(std::move(loop_dicts)))});
}

}  // namespace

qv::Result<std::vector<Unpacked>, qv::PyError> loop_items(const Pv& loop) {
  // A Dict, as find_loops makes them, is read in place: its items() counts
  // nothing and cannot fail.
  if (network_fast_paths && loop.is(qv::PyValueKind::Dict)) {
    const std::vector<std::pair<qv::PyValue, qv::PyValue>>& entries = loop.value().payload<qv::DictObject>().pairs;
    std::vector<Unpacked> pairs;
    pairs.reserve(entries.size());
    for (const auto& [key, value] : entries) {
      Unpacked& pair = pairs.emplace_back(2);
      pair[0] = Pv(key);
      pair[1] = Pv(value);
    }
    return pairs;
  }
  // Any other value goes through its items() method, and the first failure in the call or in
  // unpacking an entry is returned.
  QV_TRY(entries, iterate(loop.method("items")));
  std::vector<Unpacked> pairs;
  pairs.reserve(entries.size());
  for (const Pv& entry : entries) {
    QV_TRY(pair, unpack(entry, 2));
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

Pv find_loops(const Pv& edges, const Pv& N) {
  if (std::optional<Pv> found = machine_find_loops(edges, N)) return std::move(*found);
  QV_TRY(n, N.as_int());
  std::vector<std::pair<qv::PyValue, qv::PyValue>> adj_pairs;
  // Every node gets a List before the pipes are read, so a node without pipes can still be looked
  // up. The range's end is exclusive, hence n + 1.
  for (const qv::PyValue& v : range_list(1, n + 1, 1)) adj_pairs.emplace_back(v, qv::py_new_list({}));
  const Pv adj = qv::py_new_dict(std::move(adj_pairs));

  // The (pipe index, edge) pairs are kept in a vector because the loop pass below goes through
  // them a second time.
  QV_TRY(numbered, iterate(enumerate(edges)));
  for (const Pv& entry : numbered) {
    QV_TRY(kp, unpack(entry, 2));
    QV_TRY(ab, unpack(kp[1], 2));
    PV_TRY(append(adj[ab[0]], tuple({ab[1], kp[0], 1})));
    PV_TRY(append(adj[ab[1]], tuple({ab[0], kp[0], -Pv(1)})));
  }

  // The keys double as the set of reached nodes. Node 1 is entered at the start with None, so no
  // link can give it a parent, and None later ends the climbs.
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
  // parent has one key for each node reached from node 1. With N = 4 and pipes (1,2) and (3,4) it
  // holds 2, and the network is refused.
  PV_TRY(require(len(parent) == N, "the network must be connected"));

  // Skips node 1, whose None parent has no pipe to read.
  QV_TRY(reached_nodes, iterate(order.slice(1, std::nullopt)));
  std::vector<Pv> tree_pipes;
  tree_pipes.reserve(reached_nodes.size());
  // A failed lookup is stored like any other item; list_of then returns the first one.
  for (const Pv& v : reached_nodes) tree_pipes.push_back(parent[v][1]);
  PV_LET(tree_list, list_of(std::move(tree_pipes)));
  const Pv tree = qv::py_set(tree_list.value());

  // Lists the steps from x0 up to node 1 as (pipe, sign, parent, child), nearest step first; for
  // node 1 itself the List is empty. The loops below use the pipe and the sign.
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
      // get(..., 0) starts a pipe not yet in the loop at zero. Signs are subtracted here because
      // the climb from b runs against them.
      PV_TRY(loop.set(ksuy[0], loop.method("get", ksuy[0], 0) - ksuy[1]));
    }
    QV_TRY(up_from_a, iterate(tree_path(ab[0])));
    for (const Pv& step : up_from_a) {
      QV_TRY(ksuy, unpack(step, 4));
      // Adding undoes the subtraction on the stretch both climbs share, leaving zeros there.
      PV_TRY(loop.set(ksuy[0], loop.method("get", ksuy[0], 0) + ksuy[1]));
    }
    QV_TRY(entries, iterate(loop.method("items")));
    // The Dict made from these is never empty: the loop's own pipe is outside the tree, so no
    // climb touches its 1.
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

}  // namespace civil
