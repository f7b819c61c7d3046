// The hardy_cross_network procedure and its loop check, which takes the
// network the balance read when it checks the same request.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "civil/toolkit.hpp"
#include "procedures/pipe_flow/network_parts.hpp"
#include "procedures/pipe_flow/pipe_flow.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/runtime/work_limit.hpp"
#include "qv/solver/py_boundary.hpp"

namespace civil {

namespace {

// A key's bytes, kept by the thread: a key made again reuses them.
struct KeyBytes {
  std::vector<char> bytes;
  std::size_t size = 0;
};

// Where content_key writes: a key being made.
struct KeyWriter {
  KeyBytes& key;
  void put(const void* bytes, std::size_t n) {
    if (key.bytes.size() - key.size < n) key.bytes.resize(std::max(2 * key.bytes.size(), key.size + n));
    std::memcpy(key.bytes.data() + key.size, bytes, n);
    key.size += n;
  }
};

// Where content_key compares instead: a key made before, from its start.
struct KeyReader {
  std::string_view key;
  std::size_t at = 0;
  bool same = true;
  void put(const void* bytes, std::size_t n) {
    same = same && key.size() - at >= n && std::memcmp(key.data() + at, bytes, n) == 0;
    at += n;
  }
};

// The exact content of a request's value (kinds, bits and texts) put to
// out: two reads of one request give the same bytes and no other pair of
// values does. False for a kind a request does not give.
template <class Out>
bool content_key(const qv::PyValue& v, Out& out) {
  using K = qv::PyValueKind;
  const auto put = [&out](const auto& word) { out.put(&word, sizeof word); };
  put(static_cast<char>(v.kind()));
  switch (v.kind()) {
    case K::None: return true;
    case K::Bool: put(v.as_bool() ? '1' : '0'); return true;
    case K::Int: put(v.as_int()); return true;
    case K::Float: put(v.as_float()); return true;
    case K::Str: {
      const std::string& text = v.payload<qv::StrObject>().text;
      put(text.size());
      out.put(text.data(), text.size());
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

// The key of a network's five inputs put to out; false when one cannot be
// keyed.
template <class Out>
bool network_key(std::initializer_list<const Pv*> inputs, Out& out) {
  for (const Pv* input : inputs) {
    if (!input->ok() || !content_key(input->value(), out)) return false;
  }
  return true;
}

// The last network hardy_cross_balance read on this thread, by the key of
// its inputs, with the units parse_network and find_loops counted. The
// finisher's check of the same request reads that network again: it takes
// this one and counts the same units instead.
struct ReadNetwork {
  KeyBytes key;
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
  if (!network_fast_paths || last_read.key.size == 0) return nullptr;
  const uint64_t counter = qv::detail::work_counter;
  const uint64_t limit = qv::detail::work_limit;
  if (counter > limit || last_read.work > limit - counter) return nullptr;
  KeyReader read{std::string_view(last_read.key.bytes.data(), last_read.key.size)};
  if (!network_key(inputs, read) || !read.same || read.at != last_read.key.size) return nullptr;
  qv::detail::work_counter += last_read.work;
  return &last_read.network;
}

Pv hardy_cross_network(Pv pipes, Pv L, Pv D, Pv C, Pv demands) {
  return hardy_cross_balance(pipes, L, D, C, demands, HARDY_CROSS_SWEEPS, HARDY_CROSS_NEWTON_STEPS);
}

}  // namespace

void remember_network(std::initializer_list<const Pv*> inputs, const Pv& edges, const Pv& ks,
                      std::vector<std::vector<Unpacked>> loops, uint64_t work) {
  // The key is made in the bytes of the last one.
  last_read.key.size = 0;
  KeyWriter write{last_read.key};
  if (!network_key(inputs, write)) {
    last_read.key.size = 0;
    return;
  }
  last_read.network.edges = edges;
  last_read.network.ks = ks;
  last_read.network.loops = std::move(loops);
  last_read.work = work;
}

namespace {

// The loop check on the network's five inputs.
Pv check_network(const Pv& pipes, const Pv& L, const Pv& D, const Pv& C, const Pv& demands, const Pv& flows) {
  const NetworkLoops* network = network_read_before({&pipes, &L, &D, &C, &demands});
  std::optional<NetworkLoops> read_again;
  if (network == nullptr) {
    QV_TRY(read, read_network(pipes, L, D, C, demands));
    read_again = std::move(read);
    network = &*read_again;
  }
  QV_TRY(same_count, (len(flows) == len(network->edges)).truth());
  if (!same_count) return Pv(1.0);
  // The imbalance is a ratio of head losses: flows far outside every
  // engineering scale, and the coefficients, are scaled by powers of two
  // first, so that the head losses neither underflow nor overflow.
  const Pv scaled_flows = times_power_of_two(flows, -far_magnitude_exponent(flows));
  const Pv scaled_ks = times_power_of_two(network->ks, -magnitude_exponent(network->ks));
  double worst = 0.0;
  for (const std::vector<Unpacked>& items : network->loops) {
    double net_loss = 0.0;
    double total = 0.0;
    for (const Unpacked& es : items) {
      const auto pipe_loss = [&](auto type) -> typename decltype(type)::type {
        using N = typename decltype(type)::type;
        return hw_signed_loss(N(scaled_ks[es[0]]), N(scaled_flows[es[0]]));
      };
      PV_LET(h, network_fast_paths ? float_first(pipe_loss) : pipe_loss(std::type_identity<Pv>()));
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

// The input as the procedure got it; a missing one fails as looking it up
// in a Dict of the inputs fails.
Pv given_input(const qv::TypedInputs& inputs, std::string_view symbol) {
  const auto found = inputs.find(symbol);
  if (found != inputs.end()) return qv::py_from_input(found->second);
  return qv::PyError::key(qv::py_repr(qv::py_new_str(symbol)));
}

}  // namespace

Pv check_hardy_cross_network(Pv env, Pv flows) {
  return check_network(env["pipes"], env["L"], env["D"], env["C"], env["demands"], flows);
}

Pv check_hardy_cross_network(const qv::TypedInputs& inputs, Pv flows) {
  return check_network(given_input(inputs, "pipes"), given_input(inputs, "L"), given_input(inputs, "D"),
                       given_input(inputs, "C"), given_input(inputs, "demands"), flows);
}

void set_hardy_cross_fast_paths(bool on) { network_fast_paths = on; }

void add_hardy_cross_procedures(ProcedureRegistry& registry) {
  registry.add<hardy_cross_network>("hardy_cross_network");
}

}  // namespace civil
