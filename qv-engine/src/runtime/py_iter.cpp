/*
 * Gives the items of an iterable value, either all at once as a vector or one at a time. A
 * ListIter over a list keeps the list and reads it under a shared borrow at each step; for other
 * kinds it walks a vector that py_iter filled beforehand.
 */
#include "qv/runtime/py_iter.hpp"

namespace qv {

Result<std::vector<PyValue>, PyError> py_iter(const PyValue& v) {
  std::vector<PyValue> items;
  switch (v.kind()) {
    case PyValueKind::Str: {
      // Valid UTF-8: every byte that is not a continuation byte starts a code point.
      const std::string& text = v.payload<StrObject>().text;
      // For "aé", bytes 61 C3 A9, the first pass takes i = 0, j = 1 and the second i = 1, j = 3.
      std::size_t i = 0;
      while (i < text.size()) {
        std::size_t j = i + 1;
        while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) ++j;
        items.push_back(py_new_str(std::string_view(text).substr(i, j - i)));
        i = j;
      }
      return items;
    }
    case PyValueKind::List: {
      QV_TRY(borrow, borrow_shared(v));
      return v.payload<ListObject>().items;
    }
    case PyValueKind::Tuple: return v.payload<TupleObject>().items;
    case PyValueKind::Dict: {
      QV_TRY(borrow, borrow_shared(v));
      const auto& pairs = v.payload<DictObject>().pairs;
      items.reserve(pairs.size());
      for (const auto& pair : pairs) items.push_back(pair.first);
      return items;
    }
    case PyValueKind::Set: {
      QV_TRY(borrow, borrow_shared(v));
      return v.payload<SetObject>().items;
    }
    default: return PyError::type("object is not iterable");
  }
}

Result<ListIter, PyError> list_iter_new(const PyValue& v) {
  ListIter it;
  if (v.is(PyValueKind::List)) {
    it.list_ = v;
    return it;
  }
  QV_TRY(items, py_iter(v));
  it.snapshot_ = std::move(items);
  return it;
}

std::optional<PyValue> ListIter::next() {
  if (list_.is(PyValueKind::List)) {
    Result<Borrow, PyError> borrow = borrow_shared(list_);
    // A list held by a writer cannot be read: the loop ends there.
    if (!borrow) return std::nullopt;
    const auto& items = list_.payload<ListObject>().items;
    // The size is compared afresh at each call, so items appended during the loop are visited too.
    uint64_t at = position_++;
    if (at < items.size()) return items[at];
    return std::nullopt;
  }
  // Each item is moved out, so the snapshot can be walked only once.
  if (position_ < snapshot_.size()) return std::move(snapshot_[position_++]);
  return std::nullopt;
}

}  // namespace qv
