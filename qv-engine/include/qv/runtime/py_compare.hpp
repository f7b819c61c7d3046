#pragma once

#include <span>
#include <vector>

#include "qv/runtime/py_value.hpp"

namespace qv {

enum class Ordering : uint8_t { Less, Equal, Greater, Unordered };

bool py_eq(const PyValue& a, const PyValue& b);
PyResult py_lt(const PyValue& a, const PyValue& b);
PyResult py_le(const PyValue& a, const PyValue& b);
bool py_is(const PyValue& a, const PyValue& b);
Result<Ordering, PyError> py_compare(const PyValue& a, const PyValue& b);
Result<Ordering, PyError> py_compare_exact(const PyValue& a, const PyValue& b);
Ordering py_compare_mpf(const PyValue& a, const PyValue& b);
bool set_is_subset(const PyValue& a, const PyValue& b);

// Stable merge sort; comparisons may fail or contradict each other. The
// error of the last failing comparison is left in `error`.
void sort_values(std::vector<PyValue>& values, std::optional<PyError>& error);
PyResult py_sorted(const PyValue& iterable, bool reverse);
PyResult py_min_max(std::span<const PyValue> args, bool is_max);
PyResult py_min_max_key(const PyValue& iterable, const PyValue& key);
PyResult py_set(const PyValue& iterable);

}  // namespace qv
