// Terzaghi's bearing capacity checks its inputs, reads its shape factors and
// runs its formula on doubles first; it is held here to the same result and
// work as the same steps on Pv alone, at every work limit.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "civil/dispatch.hpp"
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "fast_path_runs.hpp"
#include "procedures/foundations/foundations.hpp"
#include "qv/runtime/py_text.hpp"

namespace {

using civil::Pv;

std::string text_of(const Pv& r) { return r.ok() ? qv::py_repr(r.value()) : "error: " + r.error().message; }

// The procedure's steps on Pv alone, in its order.
Pv terzaghi_on_pv(Pv c, Pv gam, Pv B, Pv Df, Pv Nc, Pv Nq, Pv Ngamma, Pv shape, Pv FS) {
  using civil::and_;
  using civil::require;
  PV_TRY(civil::require_finite({{"c", c}, {"Df", Df}, {"Nc", Nc}, {"Nq", Nq}, {"Ngamma", Ngamma}}));
  PV_TRY(civil::require_positive({{"gam", gam}, {"B", B}, {"FS", FS}}));
  PV_TRY(require(and_(0 <= c, [&] { return 0 <= Df; }), "c and Df must be zero or positive"));
  PV_TRY(require(and_(5.14 <= Nc, [&] { return and_(1 <= Nq, [&] { return 0 <= Ngamma; }); }),
                 "the bearing capacity factors must satisfy Nc >= 5.14, Nq >= 1, Ngamma >= 0"));
  const Pv factors = civil::TERZAGHI_SHAPE_FACTORS();
  PV_TRY(require(civil::in_(shape, factors), "the footing must be strip, square or circular"));
  QV_TRY(shape_factors, civil::unpack(factors[shape], 2));
  PV_LET(q, gam * Df);
  PV_LET(qu, (((shape_factors[0] * c) * Nc) + (q * Nq)) + (((shape_factors[1] * gam) * B) * Ngamma));
  return civil::dict({{"qu", civil::clean(qu)}, {"qa", civil::clean(qu / FS)}, {"q_net", civil::clean(qu - q)}});
}

TEST(ProceduresFoundationsFastPaths, TerzaghiAgreesWithItsPvRun) {
  struct Case {
    const char* name;
    std::vector<Pv> inputs;  // c, gam, B, Df, Nc, Nq, Ngamma, shape, FS
  };
  const Case CASES[] = {
      {"square", {20000.0, 18000.0, 2.0, 1.5, 37.16, 22.46, 19.13, "square", 3.0}},
      {"strip", {20000.0, 18000.0, 2.0, 1.5, 37.16, 22.46, 19.13, "strip", 3.0}},
      // Int inputs mix in; q is 0 and c * Nc an Int product.
      {"circular, Ints", {0, 18000, 2, 0, 6, 1, 0, "circular", 2}},
      {"an Int too large for doubles", {int64_t{1} << 60, 18000.0, 2.0, 1.5, 37.16, 22.46, 19.13, "square", 3.0}},
      {"a shape in capitals", {20000.0, 18000.0, 2.0, 1.5, 37.16, 22.46, 19.13, "Square", 3.0}},
      {"a shape that is no text", {20000.0, 18000.0, 2.0, 1.5, 37.16, 22.46, 19.13, 1, 3.0}},
      {"an overflow", {1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, "square", 1e-300}},
      // Each check fails on Floats.
      {"a negative depth", {20000.0, 18000.0, 2.0, -1.5, 37.16, 22.46, 19.13, "square", 3.0}},
      {"Nc below 5.14", {20000.0, 18000.0, 2.0, 1.5, 5.0, 22.46, 19.13, "square", 3.0}},
      {"Ngamma below 0", {20000.0, 18000.0, 2.0, 1.5, 37.16, 22.46, -0.5, "strip", 3.0}},
      {"a zero width", {20000.0, 18000.0, 0.0, 1.5, 37.16, 22.46, 19.13, "strip", 3.0}},
      {"an infinite Nq", {20000.0, 18000.0, 2.0, 1.5, 37.16, INFINITY, 19.13, "circular", 3.0}},
  };
  const auto& procedure =
      civil::procedure_registry().procedure(civil::capability_index("terzaghi_bearing_capacity"));
  for (const Case& c : CASES) {
    const auto fast = [&] {
      std::vector<qv::PyValue> args;
      for (const Pv& input : c.inputs) args.push_back(input.value());
      return text_of(Pv(procedure(args)));
    };
    const auto general = [&] {
      const std::vector<Pv>& v = c.inputs;
      return text_of(terzaghi_on_pv(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]));
    };
    const RunOutcome unlimited = measured_run(general, qv::WORK_UNLIMITED);
    ASSERT_EQ(measured_run(fast, qv::WORK_UNLIMITED), unlimited) << c.name;
    for (uint64_t limit = 0; limit < std::get<1>(unlimited); ++limit) {
      ASSERT_EQ(measured_run(fast, limit), measured_run(general, limit)) << c.name << ", work limit " << limit;
    }
  }
}

}  // namespace
