// The Hardy Cross network reader: the pipes' checks, the node names, the
// demands and each pipe's Hazen-Williams coefficient.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "civil/toolkit.hpp"
#include "procedures/pipe_flow/network_parts.hpp"
#include "procedures/pipe_flow/pipe_flow.hpp"
#include "qv/runtime/py_builtins.hpp"
#include "qv/runtime/py_compare.hpp"

namespace civil {

namespace {

// all(flags).
qv::Result<bool, qv::PyError> all_true(const std::vector<Pv>& flags) {
  // Stops at the first false flag or failed one, whichever comes first, so later flags are not
  // looked at. An empty list gives true.
  for (const Pv& f : flags) {
    QV_TRY(t, f.truth());
    if (!t) return false;
  }
  return true;
}

// The pipes' end nodes as numbers, when every pipe is a List or Tuple whose
// first two items are Strs of 1 to 18 ASCII digits and the names are
// exactly 1..N: the network reader's names check then passes, and its
// Ints are these.
struct NodePairs {
  // One pair for each pipe, in the order of `pipes`, so that a pair's position is its pipe's
  // index.
  std::vector<std::pair<int64_t, int64_t>> pairs;
  // N, the count of distinct names and also the largest of them.
  int64_t nodes = 0;
};

// Leading zeros are accepted and dropped, so "07" reads as 7. Anything but a Str of digits gives
// nullopt, not an error.
std::optional<int64_t> ascii_number(const qv::PyValue& v) {
  if (!v.is(qv::PyValueKind::Str)) return std::nullopt;
  const std::string& text = v.payload<qv::StrObject>().text;
  // Eighteen digits reach at most 10^18 - 1, which fits in int64_t, so the sum below cannot
  // overflow.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Settles only the plain case: the first thing that does not fit gives nullopt, and parse_network
// reads the names the general way.
std::optional<NodePairs> machine_node_pairs(const Pv& pipes) {
  if (!network_fast_paths || !pipes.ok()) return std::nullopt;
  const std::vector<qv::PyValue>* items = Pv::sequence_items(pipes.value());
  if (items == nullptr || items->empty()) return std::nullopt;
  NodePairs out;
  out.pairs.reserve(items->size());
  std::vector<int64_t> names;
  names.reserve(2 * items->size());
  for (const qv::PyValue& pipe : *items) {
    const std::vector<qv::PyValue>* ends = Pv::sequence_items(pipe);
    // Items after the first two are ignored, as they are by the general reading's slice.
    if (ends == nullptr || ends->size() < 2) return std::nullopt;
    const std::optional<int64_t> a = ascii_number((*ends)[0]);
    const std::optional<int64_t> b = ascii_number((*ends)[1]);
    if (!a || !b) return std::nullopt;
    out.pairs.emplace_back(*a, *b);
    names.push_back(*a);
    names.push_back(*b);
  }
  // Sorted and without repeats, the names are 1..N exactly when each equals its position plus one.
  // Names 1, 2, 2, 3 become 1, 2, 3 and pass; 1, 3 fails at the second position, and a 0 at the
  // first.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] != static_cast<int64_t>(i) + 1) return std::nullopt;
  }
  out.nodes = static_cast<int64_t>(names.size());
  return out;
}

}  // namespace

// Unwraps the items in order and returns the first failed one in place of a List, so callers may
// collect results unchecked and test once here.
Pv list_of(std::vector<Pv> items) {
  std::vector<qv::PyValue> out;
  out.reserve(items.size());
  for (Pv& item : items) {
    if (!item.ok()) return item;
    out.push_back(std::move(item).value());
  }
  return list(std::move(out));
}

// The order of the steps decides which error is reported when several rules are broken: the pipes'
// numbers and limits first, then node names, demands and self-joined pipes, and the coefficients
// last.
Pv parse_network(const Pv& pipes, const Pv& L, const Pv& D, const Pv& C, const Pv& demands) {
  const Pv yes = Pv::boolean(true);
  const Pv no = Pv::boolean(false);
  // The number of pipes, which number_items is given as the length for L, D and C alike.
  PV_LET(m, len(pipes));
  // The pipes' numbers as numbers() reads them, without their Lists.
  std::vector<qv::PyValue> Ls, Dmm, Ds, Cs;
  PV_TRY(number_items("L", L, m, yes, no, Ls));
  PV_TRY(number_items("D", D, m, yes, no, Dmm));
  // Every division is taken before the first failed one is reported.
  std::vector<Pv> metres;
  metres.reserve(Dmm.size());
  for (const qv::PyValue& d : Dmm) metres.push_back(Pv(d) / 1000);
  Ds.reserve(metres.size());
  for (Pv& d : metres) {
    PV_TRY(d);
    Ds.push_back(std::move(d).value());
  }
  PV_TRY(number_items("C", C, m, yes, no, Cs));
  QV_TRY(count, m.as_int());
  // Ds is in metres by now, the unit in which the check limits the diameter.
  for (int64_t i = 0; i < count; ++i) PV_TRY(check_hazen_williams(Pv(Ls[i]), Pv(Ds[i]), Pv(Cs[i])));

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
    // Filled side by side, with one flag for each end, so the flags can all be judged before a
    // name is turned into a number.
    std::vector<Pv> ends;
    std::vector<Pv> flags;
    for (const Pv& pipe : pipe_items) {
      QV_TRY(two, iterate(pipe.slice(std::nullopt, 2)));
      for (const Pv& item : two) {
        // Goes through str(), so an Int 3 passes like the text "3", while -1 and 1.0 fail on their
        // sign and point.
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
      // A name that is not all digits puts this marker in place of the names. No digit name can
      // give -1, so the test below refuses it with the same message as a gap in the numbering.
      names = list({-Pv(1)});
    }
    PV_LET(sorted_names, Pv(qv::py_sorted(names.value(), false)));
    PV_TRY(require(and_(sorted_names != list({-Pv(1)}),
                        [&]() -> Pv {
                          PV_LET(size, len(sorted_names));
                          QV_TRY(n, (size + 1).as_int());
                          // Distinct sorted names without a gap equal 1..size. Names 1, 2, 4 have
                          // size 3 and are compared with 1, 2, 3, so they are refused.
                          return sorted_names == list(range_list(1, n, 1));
                        }),
                   "name the nodes 1, 2, ..., N (node 1 is the source)"));
    N = len(sorted_names);
  }
  PV_LET(ds_, numbers("demands", demands, N, no, yes));
  // Demands are in node order, so entry 0 belongs to node 1.
  PV_TRY(require(ds_[0] == 0, "node 1 is the source: its demand entry must be 0"));
  PV_TRY(require(0 < sum(ds_), "give at least one positive demand"));

  Pv edge_list;
  bool all_distinct = true;
  if (named) {
    std::vector<qv::PyValue> edges;
    edges.reserve(named->pairs.size());
    for (const auto& [a, b] : named->pairs) {
      edges.push_back(qv::py_new_tuple({qv::PyValue::integer(a), qv::PyValue::integer(b)}));
      // Only noted here; the refusal waits until all edges are built, so both ways of reading the
      // names give it at the same point.
      all_distinct = all_distinct && a != b;
    }
    edge_list = list(std::move(edges));
  } else {
    std::vector<Pv> edges;
    edges.reserve(pipe_items.size());
    // A failed lookup or conversion is not tested here; list_of picks out the first one, before
    // any edge is unpacked below.
    for (const Pv& pipe : pipe_items) edges.push_back(tuple({int_(pipe[0]), int_(pipe[1])}));
    edge_list = list_of(edges);
    PV_TRY(edge_list);
    std::vector<Pv> distinct;
    distinct.reserve(edges.size());
    for (const Pv& edge : edges) {
      QV_TRY(ab, unpack(edge, 2));
      // All the comparisons are made before the first result is judged.
      distinct.push_back(ab[0] != ab[1]);
    }
    QV_TRY(all_differ, all_true(distinct));
    all_distinct = all_differ;
  }
  PV_TRY(require(Pv::boolean(all_distinct), "a pipe must join two different nodes"));

  std::vector<Pv> ks;
  ks.reserve(static_cast<std::size_t>(count));
  // In pipe order, so that ks[i] belongs to edge i.
  for (int64_t i = 0; i < count; ++i) ks.push_back(hw_k(Pv(Ls[i]), Pv(Ds[i]), Pv(Cs[i])));
  PV_LET(k_list, list_of(std::move(ks)));
  return tuple({edge_list, k_list, ds_, N});
}

}  // namespace civil
