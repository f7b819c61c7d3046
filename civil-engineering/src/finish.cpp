#include "civil/finish.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "civil/constants.hpp"
#include "procedures/open_channel/open_channel.hpp"
#include "procedures/pipe_flow/pipe_flow.hpp"
#include "qv/base/number_text.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/solver/py_boundary.hpp"

namespace civil {

namespace {

using K = qv::PyValueKind;

// Read anew each time: the variable may be set or cleared while running.
bool debug_enabled() { return std::getenv("QV_DEBUG") != nullptr; }

// One whole line, not interleaved with another thread's.
void debug_line(const std::string& text) {
  const std::string line = text + "\n";
  flockfile(stderr);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  funlockfile(stderr);
}

using Check = Pv (*)(const qv::TypedInputs& inputs, Pv outputs);

// Whether a value holds no infinite or NaN Float, in a List or Tuple too.
bool all_finite(const qv::PyValue& v) {
  if (v.is(K::Float)) return std::isfinite(v.as_float());
  if (const std::vector<qv::PyValue>* items = Pv::sequence_items(v)) {
    for (const qv::PyValue& item : *items)
      if (!all_finite(item)) return false;
  }
  return true;
}

// Whether a value holds no Float below the normal range but zero (a
// subnormal keeps too few digits to be an answer), in a List or Tuple too.
bool none_subnormal(const qv::PyValue& v) {
  if (v.is(K::Float)) return std::fpclassify(v.as_float()) != FP_SUBNORMAL;
  if (const std::vector<qv::PyValue>* items = Pv::sequence_items(v)) {
    for (const qv::PyValue& item : *items)
      if (!none_subnormal(item)) return false;
  }
  return true;
}

// A number far from every engineering scale, whose products or quotients
// leave the double range.
bool extreme(double v) { return v != 0.0 && !(1e-100 <= std::fabs(v) && std::fabs(v) <= 1e100); }

bool extreme_input(const qv::CoercedValue& v) {
  using CK = qv::CoercedValue::Kind;
  switch (v.kind()) {
    case CK::Float: return extreme(v.as_float());
    case CK::Vector:
      for (const double x : v.as_vector())
        if (extreme(x)) return true;
      return false;
    case CK::Matrix:
      for (const auto& row : v.as_matrix())
        for (const double x : row)
          if (extreme(x)) return true;
      return false;
    default: return false;
  }
}

// The refusal of an overflow or a division by zero, naming the inputs far
// outside any engineering scale (in SI units) when there are such.
std::string out_of_range_sentence(const qv::TypedInputs& inputs) {
  std::vector<std::string> names;
  for (const auto& [symbol, value] : inputs) {
    if (extreme_input(value)) names.emplace_back(symbol);
  }
  const std::string tail = "out of the range this calculation can handle: a value overflowed or came out as zero";
  if (names.empty()) return "these inputs are " + tail;
  std::string list = names[0];
  for (std::size_t i = 1; i < names.size(); ++i) list += (i + 1 == names.size() ? " and " : ", ") + names[i];
  return list + (names.size() == 1 ? " is " : " are ") + tail;
}

// What every finisher does first: a Value error becomes INVALID_INPUT with
// its message, any other failure or a result that is not a Dict no answer
// (nothing returned then, the final result is written); otherwise `out`
// holds the outputs as JSON values in the Dict's order with no residual,
// and the Dict is returned for a check and to be recycled.
std::optional<qv::PyValue> take_outputs(qv::NativeResult& out, qv::PyResult result, const qv::TypedInputs& inputs) {
  if (!result.ok()) {
    qv::PyError error = std::move(result).error();
    if (error.kind == qv::PyErrorKind::Value) {
      out = qv::NativeResult::invalid(std::move(error.message));
    } else if (error.kind == qv::PyErrorKind::ZeroDivision || error.kind == qv::PyErrorKind::Overflow) {
      // The procedures' own checks leave only inputs at the ends of the
      // number range to overflow or divide by zero: the inputs' fault.
      out = qv::NativeResult::invalid(out_of_range_sentence(inputs));
    } else {
      if (debug_enabled()) debug_line("internal error: " + qv::fmt_py_error_debug(error));
      out = qv::NativeResult::no_answer();
    }
    return std::nullopt;
  }
  qv::PyValue dict = std::move(result).value();
  if (!dict.is(K::Dict)) {
    out = qv::NativeResult::no_answer();
    return std::nullopt;
  }
  const auto& pairs = dict.payload<qv::DictObject>().pairs;
  // An output that overflowed would come back as null in a solved answer.
  for (const auto& [key, value] : pairs) {
    if (value.is(K::Float) ? !std::isfinite(value.as_float()) : !all_finite(value)) {
      out = qv::NativeResult::invalid(
          (key.is(K::Str) ? key.payload<qv::StrObject>().text : qv::py_str(key)) +
          " comes out beyond the largest number this program can hold with these inputs; check that they lie in a "
          "sensible range");
      return std::nullopt;
    }
  }
  // An output that underflowed past the normal range lost its digits there.
  for (const auto& [key, value] : pairs) {
    if (!none_subnormal(value)) {
      out = qv::NativeResult::invalid(out_of_range_sentence(inputs));
      return std::nullopt;
    }
  }
  auto reading = qv::borrow_shared(dict);
  if (!reading.ok()) {
    // Nothing else holds the Dict now; a refused borrow is an internal fault.
    if (debug_enabled()) debug_line("internal error: " + qv::fmt_py_error_debug(reading.error()));
    out = qv::NativeResult::no_answer();
    return std::nullopt;
  }
  // Written over the entries an earlier result left in the thread's list.
  qv::NamedJsonList& values = out.set_outputs(qv::take_spare_named_list(), 0.0).values;
  values.resize(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto& [key, value] = pairs[i];
    auto& [name, json] = values[i];
    if (!key.is(K::Str)) {
      name = qv::py_str(key);
    } else if (const std::string& text = key.payload<qv::StrObject>().text; name != text) {
      // The names are mostly those the last result of the thread left.
      name.assign(text);
    }
    qv::py_to_json_into(value, json);
  }
  return dict;
}

Pv check_environment(const qv::TypedInputs& inputs) {
  std::vector<std::pair<qv::PyValue, qv::PyValue>> pairs;
  pairs.reserve(inputs.size());
  for (const auto& [symbol, value] : inputs) pairs.emplace_back(qv::py_new_str(symbol), qv::py_from_input(value));
  return qv::py_new_dict(std::move(pairs));
}

// The residual of the finisher's check on the outputs in `out`: 1.0 when
// the check gave no number.
void write_checked(qv::NativeResult& out, const Pv& residual_value) {
  double residual = 1.0;
  qv::Result<double, qv::PyError> r = residual_value.as_double();
  if (r.ok()) {
    residual = r.value();
  } else if (debug_enabled()) {
    debug_line("check error: " + qv::fmt_py_error_debug(r.error()));
  }
  // The environment is read only for a failed check: it is a scan of every variable.
  if (!(residual <= 1e-9) && debug_enabled()) debug_line("check failed: residual " + plain_decimal(residual));
  out.as_outputs().residual = residual;
}

void finish_checked(qv::NativeResult& out, qv::PyResult result, const qv::TypedInputs& inputs, Check check) {
  std::optional<qv::PyValue> dict = take_outputs(out, std::move(result), inputs);
  if (!dict) return;
  write_checked(out, check(inputs, Pv(*dict)));
  recycle_dict(std::move(*dict));
}

// The input as the procedure got it; one that was not given fails as
// looking it up in a Dict of the inputs fails.
template <std::size_t N>
Pv given(const qv::TypedInputs& inputs, const char (&symbol)[N]) {
  const auto found = inputs.find(std::string_view(symbol, N - 1));
  // A Float, the usual input, without the general conversion's call.
  if (found != inputs.end() && found->second.kind() == qv::CoercedValue::Kind::Float) {
    return Pv(qv::PyValue::floating(found->second.as_float()));
  }
  if (found != inputs.end()) return qv::py_from_input(found->second);
  return check_environment(inputs)[symbol];
}

// The value of `symbol` in a Dict whose keys before it are Str values, as
// the procedures write them (only a Str equals a Str), read in place; null
// for any other case.
const qv::PyValue* output_in_place(const Pv& outputs, std::string_view symbol) {
  if (!outputs.is(K::Dict) || outputs.value().payload<qv::DictObject>().borrow < 0) return nullptr;
  for (const auto& [key, value] : outputs.value().payload<qv::DictObject>().pairs) {
    if (!key.is(K::Str)) return nullptr;
    const std::string& text = key.payload<qv::StrObject>().text;
    if (text.size() == symbol.size() && std::memcmp(text.data(), symbol.data(), symbol.size()) == 0) return &value;
  }
  return nullptr;
}

// outputs[symbol]; a missing symbol fails as the runtime's lookup fails.
template <std::size_t N>
Pv output(const Pv& outputs, const char (&symbol)[N]) {
  if (const qv::PyValue* found = output_in_place(outputs, std::string_view(symbol, N - 1))) return Pv(*found);
  return outputs[symbol];
}

}  // namespace

void finish_native_result(qv::NativeResult& out, qv::PyResult result, const qv::TypedInputs& inputs) {
  std::optional<qv::PyValue> dict = take_outputs(out, std::move(result), inputs);
  if (dict) recycle_dict(std::move(*dict));
}

void finish_with_manning_check(qv::NativeResult& out, qv::PyResult result, const qv::TypedInputs& inputs) {
  finish_checked(out, std::move(result), inputs, check_normal_depth_rectangular);
}

void finish_with_critical_check(qv::NativeResult& out, qv::PyResult result, const qv::TypedInputs& inputs) {
  finish_checked(out, std::move(result), inputs, check_critical_depth_trapezoidal);
}

void finish_with_network_check(qv::NativeResult& out, qv::PyResult result, const qv::TypedInputs& inputs) {
  Pv flows = qv::PyError::type("the procedure gave no flows to check");
  if (result.ok() && result.value().is(K::Tuple)) {
    auto parts = unpack(Pv(std::move(result)), 2);
    if (!parts.ok()) {
      out = qv::NativeResult::no_answer();
      return;
    }
    result = std::move(parts.value()[0]).result();
    flows = std::move(parts.value()[1]);
  }
  std::optional<qv::PyValue> dict = take_outputs(out, std::move(result), inputs);
  if (!dict) return;
  write_checked(out, check_hardy_cross_network(inputs, flows));
  recycle_dict(std::move(*dict));
}

Pv check_normal_depth_rectangular(const qv::TypedInputs& inputs, Pv outputs) {
  const Pv Q = given(inputs, "Q");
  const Pv b = given(inputs, "b");
  const Pv S = given(inputs, "S");
  const Pv n = given(inputs, "n");
  const Pv yn = output(outputs, "yn");
  PV_LET(A, b * yn);
  PV_LET(P, b + 2 * yn);
  PV_LET(R, A / P);
  PV_LET(V, manning_v(R, S, n));
  PV_LET(Q_check, (V * b) * yn);
  return relative_residual(Q_check, Q);
}

Pv check_critical_depth_trapezoidal(const qv::TypedInputs& inputs, Pv outputs) {
  // On the problem scaled as the procedure solved it (Ac scales as b).
  const Pv Q0 = given(inputs, "Q"), b0 = given(inputs, "b"), z0 = given(inputs, "z");
  const int e = critical_scale_exponent(Q0, b0, z0);
  const Pv Q = scaled_by_power_of_two(Q0, -e);
  const Pv b = scaled_by_power_of_two(b0, -e);
  const Pv z = scaled_by_power_of_two(z0, -e);
  const Pv yc = output(outputs, "yc");
  const Pv Ac = scaled_by_power_of_two(output(outputs, "Ac"), -e);
  PV_LET(Q2, pow(Q, 2));
  PV_LET(T, b + (2 * z) * yc);
  PV_LET(left, Q2 * T);
  PV_LET(right, G() * pow(Ac, 3));
  return relative_residual(left, right);
}

Pv relative_residual(Pv a, Pv b) {
  if (!a.ok()) return a;
  if (!b.ok()) return b;
  const bool a_seq = a.is(K::List) || a.is(K::Tuple);
  const bool b_seq = b.is(K::List) || b.is(K::Tuple);
  if (a_seq || b_seq) {
    if (!(a_seq && b_seq)) return Pv(1.0);
    QV_TRY(same_length, (len(a) == len(b)).truth());
    if (!same_length) return Pv(1.0);
    QV_TRY(pairs, iterate(zip(a, b)));
    double worst = 0.0;
    for (const Pv& pair : pairs) {
      QV_TRY(ab, unpack(pair, 2));
      PV_LET(r, relative_residual(ab[0], ab[1]));
      QV_TRY(value, r.as_double());
      if (value > worst) worst = value;
    }
    return Pv(worst);
  }
  auto as_float = [](const Pv& v) -> qv::Result<std::optional<double>, qv::PyError> {
    Pv f = float_(v);
    if (f.ok()) return std::optional<double>(f.value().as_float());
    const qv::PyError& e = f.error();
    if (e.kind == qv::PyErrorKind::Value || e.kind == qv::PyErrorKind::Type ||
        (e.kind == qv::PyErrorKind::Other && e.message == "TypeError"))
      return std::optional<double>();
    return e;
  };
  QV_TRY(x, as_float(a));
  if (!x) return Pv(1.0);
  QV_TRY(y, as_float(b));
  if (!y) return Pv(1.0);
  if (!std::isfinite(*x) || !std::isfinite(*y)) return Pv(1.0);
  const double d = std::fabs(*x - *y);
  if (d <= 1e-15) return Pv(0.0);
  return Pv(d / std::fmax(std::fabs(*x), std::fabs(*y)));
}

std::string plain_decimal(double x) { return qv::plain_decimal(x, "NaN"); }

}  // namespace civil
