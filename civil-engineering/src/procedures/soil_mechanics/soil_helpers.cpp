/*
 * Gives the soil procedures two shared constants and two functions wrapped as runtime values,
 * which callers apply to Pv arguments.
 */
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

Pv RHO_W() {
  thread_local const qv::PyResult slot = qv::PyValue::floating(1000.0);
  return slot;
}

Pv SECONDS_PER_YEAR() {
  thread_local const qv::PyResult slot = qv::PyValue::floating(31557600.0);
  return slot;
}

Pv size_at_percent(const Pv& curve) {
  // The lambda holds its own copy of curve. With points (0.1, 20) and (1, 60), P = 40 lies
  // halfway, so the log goes from -1 to -0.5 and the size is about 0.316.
  return function([curve](const Pv& P) -> Pv {
    QV_TRY(pairs, iterate(zip(curve, curve.slice(1, std::nullopt))));
    for (const Pv& pair : pairs) {
      QV_TRY(ends, unpack(pair, 2));
      QV_TRY(first, unpack(ends[0], 2));
      QV_TRY(second, unpack(ends[1], 2));
      const Pv& d1 = first[0];
      const Pv& p1 = first[1];
      const Pv& d2 = second[0];
      const Pv& p2 = second[1];
      QV_TRY(inside, and_(p1 <= P, [&] { return P <= p2; }).truth());
      if (inside) return pow(10, log10(d1) + ((P - p1) / (p2 - p1)) * (log10(d2) - log10(d1)));
    }
    return value_error("percentage outside the curve");
  });
}

Pv clay_log_term() {
  return function([](const Pv& x) -> Pv { return x * log(x) - x; });
}

}  // namespace civil
