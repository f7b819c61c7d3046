#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "qv/runtime/py_value.hpp"

namespace qv {

// The items of any iterable, as a fresh sequence.
Result<std::vector<PyValue>, PyError> py_iter(const PyValue& v);

// The iterator of one for loop: a live list (sees appends made during the
// loop) or a snapshot of any other iterable.
class ListIter {
 public:
  std::optional<PyValue> next();

 private:
  friend Result<ListIter, PyError> list_iter_new(const PyValue& v);
  PyValue list_;                  // the live List, or None
  std::vector<PyValue> snapshot_;
  uint64_t position_ = 0;
};

Result<ListIter, PyError> list_iter_new(const PyValue& v);
inline std::optional<PyValue> list_iter_next(ListIter& it) { return it.next(); }

}  // namespace qv
