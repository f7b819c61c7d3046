/*
 * Declares calls, subscripts, conversions and iteration helpers over PyValue, with errors handed
 * back as PyError values, and defines inline a running float sum that keeps its rounding loss
 * apart until the total is read.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "qv/runtime/py_value.hpp"

namespace qv {

PyResult py_call(const PyValue& f, std::span<const PyValue> args);
PyResult py_getitem(const PyValue& container, const PyValue& key);
std::optional<PyError> py_setitem(const PyValue& container, const PyValue& key, PyValue value);
PyResult py_slice(const PyValue& v, std::optional<int64_t> start, std::optional<int64_t> stop,
                  std::optional<int64_t> step);
PyResult py_len(const PyValue& v);
Result<bool, PyError> py_contains(const PyValue& container, const PyValue& item);
PyResult py_iadd(const PyValue& left, const PyValue& right);
PyResult py_int(const PyValue& v);
PyResult py_int_from_float(double x);
PyResult py_float(const PyValue& v);
PyResult py_sum(const PyValue& iterable, std::optional<PyValue> start);
// The float phase of sum(): Neumaier's compensated sum from `start`.
class CompensatedSum {
 public:
  explicit CompensatedSum(double start) : sum_(start) {}
  void add(double x) {
    const double t = sum_ + x;
    // Subtracting from the larger operand recovers the low bits that t lost: from 1e16, adding 1.0
    // leaves t at 1e16 and puts 1 in comp_, so adding -1e16 then totals 1, not 0.
    if (std::fabs(sum_) >= std::fabs(x)) comp_ += (sum_ - t) + x;
    else comp_ += (x - t) + sum_;
    sum_ = t;
  }
  // An infinite sum turns comp_ into NaN, so sum_ is returned alone; skipping a zero comp_ keeps a
  // sum of -0.0 negative.
  double total() const { return std::isfinite(comp_) && comp_ != 0.0 ? sum_ + comp_ : sum_; }

 private:
  double sum_;
  double comp_ = 0.0;
};
PyResult py_zip(std::span<const PyValue> iterables);
PyResult py_enumerate(const PyValue& iterable);
PyResult py_reversed(const PyValue& iterable);
PyResult py_dict_from(const PyValue& source, std::vector<std::pair<PyValue, PyValue>> keywords);
std::optional<PyValue> py_dict_pop_char(std::vector<std::pair<PyValue, PyValue>>& pairs, char key);

}  // namespace qv
