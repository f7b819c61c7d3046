// The checks of Manning's slope and roughness, of a trapezoid's width and
// side slope, of a Hazen-Williams pipe and of a rectangular weir decide
// Floats on doubles; they are held here to the same result and work as their
// steps on Pv alone, at every work limit.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "civil/constants.hpp"
#include "civil/dispatch.hpp"
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "fast_path_runs.hpp"
#include "procedures/open_channel/open_channel.hpp"
#include "procedures/pipe_flow/pipe_flow.hpp"
#include "qv/runtime/py_text.hpp"

namespace {

using civil::Pv;

// Runs each procedure beside a plain version written out step by step, and hands both to
// expect_same_at_every_limit with a label that names the case. This function turns either outcome
// into text, so a wrong message or a wrong number type counts as a difference too. The tables sit
// on and around the limits of the rules and mix Int with Float arguments. Any change to a rule,
// its wording or its order must be made in the procedure and in its steps here together.
std::string text_of(const Pv& r) { return r.ok() ? qv::py_repr(r.value()) : "error: " + r.error().message; }

TEST(ProceduresChecksFastPaths, ChecksAgreeWithTheirPvSteps) {
  using civil::and_;
  using civil::require;
  // S must stay below 1, so 1.0 is refused, while 0.005 and 0.2 are both allowed for n. The rows
  // with Int 1 and Int 0 cover arguments that are not Floats.
  const std::pair<Pv, Pv> MANNING[] = {
      {0.0005, 0.015}, {0.0, 0.015},  {-1e-9, 0.015},   {1.0, 0.015}, {0.0005, 0.004}, {0.0005, 0.2},
      {0.0005, 0.21},  {NAN, 0.015},  {0.0005, INFINITY}, {1, 0.015},  {0.0005, 0},     {0.5, 0.005},
  };
  // Plain references: clang 14 cannot capture structured bindings.
  for (const auto& pair : MANNING) {
    const Pv &S = pair.first, &n = pair.second;
    const auto general = [&] {
      // PV_TRY leaves the enclosing function when a step fails, so the steps need a lambda that
      // returns a Pv. The outer one then makes text of whatever came back.
      const auto steps = [&]() -> Pv {
        PV_TRY(civil::require_positive({{"S", S}, {"n", n}}));
        PV_TRY(require(S < 1, "the slope S is a fraction (m/m) below 1"));
        // The upper bound is passed as a lambda so that it can be skipped once the lower one
        // fails. Writing both comparisons out directly would change the work that is being
        // compared.
        PV_TRY(require(and_(0.005 <= n, [&] { return n <= 0.2; }), "Manning's n must lie between 0.005 and 0.2"));
        return Pv::none();
      };
      return text_of(steps());
    };
    expect_same_at_every_limit([&] { return text_of(civil::check_manning(S, n)); }, general,
                               "Manning " + text_of(S) + ", " + text_of(n));
  }
  // Zero is allowed for b or z but not for both: 0 with 1.5 passes, and 0 with 0 does not, whether
  // given as Int or Float.
  const std::pair<Pv, Pv> TRAPEZOIDS[] = {
      {4.0, 2.0}, {4.0, 2},     {0.0, 1.5},  {0.0, 0},        {0.0, 0.0}, {-1.0, 2.0},
      {4.0, -2},  {4.0, -0.5},  {NAN, 2.0},  {4.0, INFINITY}, {4.0, int64_t{1} << 40}, {3, 1.0},
  };
  for (const auto& pair : TRAPEZOIDS) {
    const Pv &b = pair.first, &z = pair.second;
    const auto general = [&] {
      const auto steps = [&]() -> Pv {
        // Tests finiteness only, because a positivity test here would refuse the valid case of b =
        // 0.
        PV_TRY(civil::require_finite({{"b", b}, {"z", z}}));
        return require(and_(0 <= b, [&] { return and_(0 <= z, [&] { return 0 < b + z; }); }),
                       "need b >= 0, z >= 0 and not both zero");
      };
      return text_of(steps());
    };
    expect_same_at_every_limit([&] { return text_of(civil::check_trapezoid(b, z)); }, general,
                               "trapezoid " + text_of(b) + ", " + text_of(z));
  }
  struct Pipe {
    Pv L, D, C;
  };
  const Pipe PIPES[] = {
      {1000.0, 0.3, 120.0}, {1000.0, 5.0, 40.0}, {1000.0, 5.01, 160.0}, {0.0, 0.3, 120.0},
      {1000.0, -0.3, 120.0}, {1000.0, 0.3, 39.9}, {1000.0, 0.3, 160.5}, {INFINITY, 0.3, 120.0},
      {1000.0, 0.3, NAN},   {1000, 0.3, 120},     {1000.0, 0.3, 120},
  };
  for (const Pipe& p : PIPES) {
    const auto general = [&] {
      const auto steps = [&]() -> Pv {
        PV_TRY(civil::require_positive({{"L", p.L}, {"D", p.D}, {"C", p.C}}));
        // The range of C comes before the limit on D, so a pipe that breaks both is reported for
        // C.
        PV_TRY(require(and_(40 <= p.C, [&] { return p.C <= 160; }),
                       "the Hazen-Williams C must lie between 40 and 160"));
        PV_TRY(require(p.D <= 5, "the diameter must not exceed 5 m"));
        return Pv::none();
      };
      return text_of(steps());
    };
    expect_same_at_every_limit([&] { return text_of(civil::check_hazen_williams(p.L, p.D, p.C)); }, general,
                               "pipe " + text_of(p.L) + ", " + text_of(p.D) + ", " + text_of(p.C));
  }
}

// The rectangular weir checks its Floats on doubles.
TEST(ProceduresChecksFastPaths, WeirAgreesWithItsPvSteps) {
  using civil::and_;
  using civil::require;
  const auto on_pv = [](Pv Cd, Pv b, Pv H, Pv contractions) -> Pv {
    PV_TRY(civil::require_positive({{"Cd", Cd}, {"b", b}, {"H", H}}));
    PV_TRY(require(Cd <= 1.0, "the discharge coefficient must not exceed 1"));
    PV_TRY(require(civil::or_(contractions == 0,
                              [&] { return civil::or_(contractions == 1, [&] { return contractions == 2; }); }),
                   "the number of end contractions is 0, 1 or 2"));
    // With b = 2, two contractions and H = 0.35 this is 2 - 0.2 * 0.35 = 1.93. In the short crest
    // case 0.05 - 0.07 is negative and the next step refuses it. The grouping matters, since
    // another order of multiplication may round differently.
    PV_LET(L_eff, b - ((0.1 * contractions) * H));
    PV_TRY(require(0 < L_eff, "the effective crest length b - 0.1 n H must be positive"));
    PV_LET(Q, Pv(2.0) / 3.0 * Cd * L_eff * sqrt(2 * civil::G()) * pow(H, 1.5));
    PV_LET(cQ, civil::clean(Q));
    PV_LET(cL, civil::clean(L_eff));
    // The text prints the keys in the order given, so Q has to stay before L_eff.
    return civil::dict({{"Q", cQ}, {"L_eff", cL}});
  };
  struct Case {
    const char* name;
    Pv Cd, b, H, contractions;
  };
  const Case CASES[] = {
      {"example", 0.62, 2.0, 0.35, 0},
      {"two contractions", 0.62, 2.0, 0.35, 2},
      {"three contractions", 0.62, 2.0, 0.35, 3},
      {"a Float count", 0.62, 2.0, 0.35, 1.0},
      {"Cd above 1", 1.01, 2.0, 0.35, 0},
      {"Cd of 1", 1.0, 2.0, 0.35, 1},
      {"a zero head", 0.62, 2.0, 0.0, 0},
      {"a crest too short", 0.62, 0.05, 0.35, 2},
      {"an infinite width", 0.62, INFINITY, 0.35, 0},
  };
  // Fetched from the registry by its key, so the procedure tested is the one that requests reach.
  const auto procedure = civil::procedure_registry().procedure(civil::capability_index("rectangular_weir_discharge"));
  for (const Case& c : CASES) {
    const auto fast = [&] {
      // The arguments are given by position, in the same order as the parameters of on_pv, and are
      // built again for every run.
      std::vector<qv::PyValue> args = {c.Cd.value(), c.b.value(), c.H.value(), c.contractions.value()};
      return text_of(Pv(procedure(args)));
    };
    expect_same_at_every_limit(fast, [&] { return text_of(on_pv(c.Cd, c.b, c.H, c.contractions)); }, c.name);
  }
}

}  // namespace
