// The answers of the numeric kernel and the symbolic algebra until those
// subsystems are built. No Mpf, Expr or Poly value can exist yet, so every
// answer is the one for "not that kind", and the functions that take such a
// value are never reached.

#include <cmath>

#include "qv/py_services.hpp"
#include "qv/py_text.hpp"

namespace qv {

std::optional<PyResult> mp_binop(const PyValue&, const PyValue&, std::string_view) {
  return std::nullopt;
}

double mpf_to_f64(const PyValue&) { return NAN; }

std::optional<int> mpf_compare_values(const PyValue&, const PyValue&) { return std::nullopt; }

bool mpf_truthy(const PyValue&) { return true; }

PyValue mpf_negate(const PyValue& mpf) { return mpf; }

PyValue mpf_absolute(const PyValue& mpf) { return mpf; }

}  // namespace qv
