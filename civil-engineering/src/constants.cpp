/*
 * Gives fixed numbers as Float values, each built on a thread's first call of its function and
 * reused by that thread afterwards.
 */
#include "civil/constants.hpp"

namespace civil {

Pv G() {
  thread_local const qv::PyResult slot = qv::PyValue::floating(9.81);
  return slot;
}

Pv GAMMA_W() {
  thread_local const qv::PyResult slot = qv::PyValue::floating(9810.0);
  return slot;
}

Pv RHO_W() {
  thread_local const qv::PyResult slot = qv::PyValue::floating(1000.0);
  return slot;
}

Pv EULER_GAMMA() {
  thread_local const qv::PyResult slot = qv::PyValue::floating(0.5772156649015329);
  return slot;
}

}  // namespace civil
