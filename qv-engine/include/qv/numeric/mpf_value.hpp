#pragma once

// Multiprecision floats as runtime values: the Mpf payload, conversions to
// and from the other numeric kinds, the builtin mpf, precision scopes by
// name and the operators with an mpf operand.

#include <cstdint>
#include <optional>
#include <string_view>

#include "qv/numeric/mp_backend.hpp"
#include "qv/numeric/mp_context.hpp"
#include "qv/runtime/py_value.hpp"

namespace qv {

// The payload of the Mpf kind; never changed after it is made.
class MpfObject : public PyObject {
 public:
  explicit MpfObject(Mpf v) : value(std::move(v)) {}
  Mpf value;
};

// Wraps v as an Mpf value as it is, whatever the working precision.
PyValue py_new_mpf(Mpf v);

// The value as an mpf at max(working precision, 64) bits (an Mpf as it
// is); nothing for kinds that are not real numbers.
std::optional<Mpf> py_to_mpf(const PyValue& v);

// A Float at a working precision of 53 bits or fewer, else an Mpf rounded
// to the working precision.
PyValue py_from_mpf(const Mpf& v);

// The builtin mpf.
PyResult mpf_new(const PyValue& x);

// Enters the precision scope `name` ("workdps", "workprec", "extradps" or
// any other name, which adds) with argument n and gives the precision it
// replaced. A precision above MAX_WORKING_PRECISION is refused with
// Unsupported and nothing changes.
Result<uint64_t, PyError> mp_context_enter(std::string_view name, const PyValue& n);

}  // namespace qv
