#pragma once

#include "qv/runtime/py_value.hpp"

namespace qv {

PyResult py_add(const PyValue& a, const PyValue& b);
PyResult py_sub(const PyValue& a, const PyValue& b);
PyResult py_mul(const PyValue& a, const PyValue& b);
PyResult py_truediv(const PyValue& a, const PyValue& b);
PyResult py_mod(const PyValue& a, const PyValue& b);
PyResult py_pow(const PyValue& a, const PyValue& b);
PyResult py_neg(const PyValue& a);
PyResult py_abs(const PyValue& a);

}  // namespace qv
