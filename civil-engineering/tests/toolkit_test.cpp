/*
 * Checks the Pv value layer and the numeric helpers built on it against the results, error kinds
 * and operation counts expected of Python. Most tests turn a result into text with repr() or
 * sentence() and compare it with a literal, so a failed value shows up as a readable mismatch.
 * Many also read the work counter before and after a call, because the number of counted
 * operations is part of the behaviour. The counter and its limit are shared state: a test that
 * sets a limit puts WORK_UNLIMITED back before it goes on. The tests on recycled Dicts likewise
 * depend on the exact order in which values are made, held and given back.
 */
#include "civil/toolkit.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "civil/constants.hpp"
#include "civil/num.hpp"
#include "civil/pv.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/runtime/work_limit.hpp"

namespace {

using civil::Pv;
using qv::PyErrorKind;
using K = qv::PyValueKind;

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Accepts failed values too: their error is written out, where value() would have nothing to
// return.
std::string repr(const Pv& v) { return v.ok() ? qv::py_repr(v.value()) : "error " + qv::fmt_py_error_debug(v.error()); }

// Gives the message for Value errors only. Any other outcome turns into text that no expected
// sentence matches, so a Type error with the right wording cannot pass.
std::string sentence(const Pv& v) {
  if (v.ok() || v.error().kind != PyErrorKind::Value) return "not a Value error: " + repr(v);
  return v.error().message;
}

// The double parameter forces Floats, where civil::list({1, 2}) would hold Ints.
Pv floats(std::initializer_list<double> xs) {
  std::vector<qv::PyValue> items;
  for (double x : xs) items.push_back(qv::PyValue::floating(x));
  return civil::list(std::move(items));
}

// Yields a finished Dict value. require_positive() and require_finite() also accept a braced list
// directly, so going through this function is what selects their Dict form.
Pv check_dict(std::initializer_list<civil::DictEntry> pairs) { return civil::dict(pairs); }

// The layer keeps Python's number kinds and counts exactly the runtime's
// counted operations (+ - * / < <=).
TEST(ModelPv, OperatorsKeepKindsAndCountWork) {
  const Pv two = 2;
  const Pv x = 1.5;
  // Returns the value together with the units it used. The counter only grows as operations run,
  // so the difference of two readings is the cost of f alone.
  auto run = [](auto f) {
    const uint64_t before = qv::work_counter_read();
    Pv v = f();
    return std::make_pair(v, qv::work_counter_read() - before);
  };
  struct Case {
    std::function<Pv()> f;
    const char* repr;
    uint64_t units;
  };
  // -2 % 3 is 1 as in Python, where C++ would give -2. The formatted case costs one unit, for its
  // division. In the last case x < 1 is false, so and_() does not call the closure: there is no
  // division error and only the comparison is counted.
  const std::vector<Case> cases = {
      {[&] { return two * 3; }, "6", 1},
      {[&] { return two / 4; }, "0.5", 1},
      {[&] { return two * x + 1; }, "4.0", 2},
      {[&] { return -two % 3; }, "1", 0},
      {[&] { return civil::pow(two, 10); }, "1024", 0},
      {[&] { return civil::pow(Pv(2.0), 3); }, "8.0", 0},
      {[&] { return x > two; }, "False", 1},
      {[&] { return x >= 1.5; }, "True", 1},
      {[&] { return two == 2.0; }, "True", 0},
      {[&] { return two != 2.0; }, "False", 0},
      {[&] { return civil::fstr(Pv("b"), " is ", 2.0); }, "'b is 2.0'", 0},
      {[&] { return civil::format(Pv(2.0) / 3.0, ".3f"); }, "'0.667'", 1},
      {[&] { return civil::list({1, 2}).method("index", 2); }, "1", 0},
      {[&] { return civil::and_(x < 1, [&] { return x / 0; }); }, "False", 1},
  };
  for (const Case& c : cases) {
    auto [v, units] = run(c.f);
    EXPECT_EQ(repr(v), c.repr);
    EXPECT_EQ(units, c.units) << c.repr;
  }
}

TEST(ModelPv, ErrorsPropagateLeftFirstWithoutRunningTheRuntime) {
  // The failed value that the rest of the test passes through operators and containers.
  const Pv bad = Pv(1) / 0;
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind, PyErrorKind::ZeroDivision);
  const uint64_t before = qv::work_counter_read();
  // Multiplying a number by this text after a successful sum would be another matter; here both
  // operators just hand on the failure from their left side, so the counter stands still.
  const Pv chained = (bad + 1) * Pv("a");
  EXPECT_EQ(qv::work_counter_read(), before);
  EXPECT_EQ(chained.error().kind, PyErrorKind::ZeroDivision);
  EXPECT_EQ(((Pv("a") - 1) + bad).error().kind, PyErrorKind::Type);  // the left error wins
  EXPECT_EQ(civil::dict({{"x", 1}, {"y", bad}}).error().kind, PyErrorKind::ZeroDivision);
  // A container built from a failed item is itself the failure, so even reading entry 0, which was
  // a good 1, gives the division error.
  EXPECT_EQ(civil::list({1, bad})[0].error().kind, PyErrorKind::ZeroDivision);
  EXPECT_EQ(Pv(1.0)[0].error().kind, PyErrorKind::Type);
}

// dict() refills the Dict the thread got back, whose keys were another
// call's: whatever those were, the Dict holds exactly the keys written.
TEST(ModelPv, DictRefilledAfterAnotherHoldsItsOwnKeys) {
  // A writable array, so that a key can keep its address while its text changes. A refill that
  // recognised keys by pointer alone would leave the old text in place.
  char name[] = "ab";
  // The shapes differ in size, key order and kind of key, and share some names at different
  // positions: Q is first in shape 1 and second in shape 2. Shape 4 spells ab as a literal, shape
  // 3 through the array.
  auto make = [&](int shape) -> Pv {
    switch (shape) {
      case 0: return civil::dict({{"Q", 1.5}, {"L_eff", civil::list({2.0})}});
      case 1: return civil::dict({{"Q", 2.5}});
      case 2: return civil::dict({{"L_eff", 1}, {"Q", 2}, {"extra", "x"}});
      case 3: return civil::dict({{name, 1.0}, {Pv(7), Pv::none()}});
      default: return civil::dict({{"ab", Pv::boolean(true)}, {"Q", 0.5}});
    }
  };
  const char* const expected[] = {"{'Q': 1.5, 'L_eff': [2.0]}", "{'Q': 2.5}", "{'L_eff': 1, 'Q': 2, 'extra': 'x'}",
                                  "{'ab': 1.0, 7: None}", "{'ab': True, 'Q': 0.5}"};
  // Every shape follows every shape, itself included, so a Dict is refilled with more, fewer, the
  // same and different keys.
  for (int before = 0; before < 5; ++before) {
    for (int shape = 0; shape < 5; ++shape) {
      civil::recycle_dict(make(before).value());
      // Changed after the first Dict was recycled and before the next is made. With before = 3 and
      // shape = 3, the recycled Dict had the key ab from this array, and the new one must say ac
      // although the address is the same.
      if (shape == 3) name[1] = before % 2 == 0 ? 'b' : 'c';
      std::string want = expected[shape];
      if (shape == 3 && name[1] == 'c') want = "{'ac': 1.0, 7: None}";
      EXPECT_EQ(repr(make(shape)), want) << before << " then " << shape;
    }
  }
  // The Dict of a failed value is never made: the value is the result.
  const Pv bad = Pv(1) / 0;
  EXPECT_EQ(civil::dict({{Pv(1) / 0, 1}, {"y", 2}}).error().kind, PyErrorKind::ZeroDivision);
  // Two entries fail here, a value and then a key. The earlier failure is the result, so the Type
  // error of the third entry does not show.
  EXPECT_EQ(civil::dict({{"x", 1}, {"y", bad}, {Pv("a") - 1, 2}}).error().kind, PyErrorKind::ZeroDivision);
}

// A cleaned List that only the recycled Dict held is refilled by the next
// clean; one held elsewhere too keeps its items.
TEST(ModelPv, ListOutputsRefilledOnlyWhenNothingElseHoldsThem) {
  // Two owners, this variable and the Dict of the next line. Recycling the Dict removes one of
  // them, and a refill in place would then overwrite what this variable still shows.
  const Pv held = civil::clean(floats({1.0, 2.0}));
  civil::recycle_dict(civil::dict({{"xs", held}}).value());
  const Pv first = civil::clean(floats({3.0, 1.0 / 3.0, 5.0}));
  EXPECT_EQ(repr(held), "[1.0, 2.0]");
  EXPECT_EQ(repr(first), "[3.0, 0.333333333333, 5.0]");
  // Identity is compared by address. The pointer owns nothing, so it means something only while
  // first keeps the List alive.
  const qv::PyObject* first_list = first.value().object();
  civil::recycle_dict(civil::dict({{"xs", first}, {"n", 1}}).value());
  EXPECT_EQ(repr(first), "[3.0, 0.333333333333, 5.0]");

  // first still holds its List, so this clean has to use another object.
  EXPECT_NE(civil::clean(floats({6.0})).value().object(), first_list);

  Pv made = civil::dict({{"xs", civil::clean(floats({4.0}))}});
  // Notes the address of a List whose only owner is the Dict; no Pv in this test holds it.
  const qv::PyObject* alone = made.value().payload<qv::DictObject>().pairs[0].second.object();
  // Moved, not copied: a second owner of the Dict left behind here would keep it, and the List in
  // it, from being free for reuse.
  civil::recycle_dict(std::move(made).value());
  // The input is a Tuple of another length with a nested List, so the reused List has to change
  // its size and the kind of its items. The inner List is cleaned to a List of its own.
  const Pv refilled = civil::clean(civil::tuple({7, civil::list({8.0})}));
  EXPECT_EQ(repr(refilled), "[7.0, [8.0]]");
  // The same address as before shows that the List was refilled and not allocated again.
  EXPECT_EQ(refilled.value().object(), alone);
}

// A small procedure body in the usual style. PV_TRY leaves the function with the error if the
// check fails, PV_LET does the same or binds the value to a name, and QV_TRY unwraps a truth test
// into a C++ bool. For 4, half is 2.0 and equals int 2, so 2.0 is returned; for 3, 1.5 differs
// from 1 and the result is odd.
qv::PyResult early_return(Pv x) {
  PV_TRY(civil::require(x > 0, "x must be positive"));
  PV_LET(half, x / 2);
  QV_TRY(whole, (half == civil::int_(half)).truth());
  return whole ? half : Pv("odd");
}

TEST(ModelPv, ProcedureBodiesReturnErrorsEarly) {
  EXPECT_EQ(repr(early_return(4)), "2.0");
  EXPECT_EQ(repr(early_return(3)), "'odd'");
  EXPECT_EQ(sentence(early_return(-1)), "x must be positive");
  // The comparison of a text with 0 fails before require() can judge it, and its Type error comes
  // out in place of the sentence.
  EXPECT_EQ(early_return("a").error().kind, PyErrorKind::Type);
}

TEST(ModelPv, WorkLimitStopsAProcedure) {
  // The limit is an absolute reading of the counter, so the room of three units is added to the
  // present count. The first three additions succeed, the fourth passes the limit, and the fifth
  // receives the failed r.
  qv::work_limit_set(qv::work_counter_read() + 3);
  Pv r = 0.0;
  for (int i = 0; i < 5; ++i) r = r + 1.0;
  // Lifted before the checks, so that neither they nor later tests run under the limit.
  qv::work_limit_set(qv::WORK_UNLIMITED);
  EXPECT_TRUE(qv::work_limit_hit_take());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), qv::PyError::unsupported("work limit"));
}

TEST(ModelPv, FunctionValuesAndSlicesSetAndMethods) {
  const Pv offset = 10;
  // The closure copies offset, so the Function does not depend on the local variable. f(2, 3) is 2
  // * 3 + 10 = 16, and a call with one argument is a Type error, as in Python.
  const Pv f = civil::function([offset](const Pv& a, const Pv& b) { return a * b + offset; });
  EXPECT_EQ(repr(f(2, 3)), "16");
  EXPECT_EQ(f(2).error().kind, PyErrorKind::Type);
  const Pv xs = civil::list({1, 2, 3});
  // With both ends left out this is xs[:], a new List, so setting an entry of the copy leaves xs
  // alone.
  const Pv copy = xs.slice(std::nullopt, std::nullopt);
  ASSERT_TRUE(copy.set(0, 9).ok());
  EXPECT_EQ(repr(xs), "[1, 2, 3]");
  EXPECT_EQ(repr(copy), "[9, 2, 3]");
  // Copying a Pv shares the List, in contrast to the slice above.
  Pv grown = xs;
  grown += civil::list({4});
  EXPECT_EQ(repr(xs), "[1, 2, 3, 4]");  // += on a List extends it in place, as in Python
  // -3 and 3 have the same key 3; the first of equal keys wins, as with Python's max().
  EXPECT_EQ(repr(civil::max_by(civil::list({-3, 2, 3}), civil::function([](const Pv& v) { return civil::abs(v); }))),
            "-3");
}

TEST(ModelConstants, FloatsPerThread) {
  EXPECT_EQ(repr(civil::G()), "9.81");
  EXPECT_EQ(repr(civil::GAMMA_W() / 10), "981.0");
  EXPECT_EQ(repr(civil::GAMMA_W() * 2), "19620.0");
  EXPECT_EQ(repr(civil::EULER_GAMMA()), "0.5772156649015329");
  std::string other;
  // Joined at once, so that other is complete before it is read and the reference captured by the
  // lambda stays valid.
  std::thread([&] { other = repr(civil::G()); }).join();
  EXPECT_EQ(other, "9.81");
}

TEST(ModelToolkit, Require) {
  // Every value that Python treats as false has to fail. NaN, tested below, is true in Python
  // because it is not equal to zero.
  for (const Pv& falsy : {Pv(), Pv::boolean(false), Pv(0), Pv(0.0), Pv(""), civil::list({})}) {
    EXPECT_EQ(sentence(civil::require(falsy, "must hold")), "must hold") << repr(falsy);
  }
  for (const Pv& truthy : {Pv("x"), Pv(NaN)}) EXPECT_EQ(repr(civil::require(truthy, "m")), "None");
  EXPECT_EQ(sentence(civil::require(0, 42)), "42");  // the message through str()
}

TEST(ModelToolkit, RequireFiniteAndPositive) {
  struct Case {
    Pv dict;
    bool positive;
    const char* error;  // nullptr: passes
  };
  // The first row fixes the order: a is negative and b infinite, yet b is reported, so all entries
  // are checked for being finite before any is checked for its sign. A Bool is no number here. An
  // Int of four times INT64_MAX does not fit 64 bits and still counts as finite.
  const std::vector<Case> cases = {
      {check_dict({{"a", -1.0}, {"b", INF}}), true, "b must be a finite number"},
      {check_dict({{"a", 0.0}}), true, "a must be positive"},
      {check_dict({{"a", -0.0}}), true, "a must be positive"},
      {check_dict({{"a", 1e-300}, {"b", 5}}), true, nullptr},
      {check_dict({{"x", Pv::boolean(true)}}), false, "x must be a finite number"},
      {check_dict({{"x", "text"}}), false, "x must be a finite number"},
      {check_dict({{"x", Pv()}}), false, "x must be a finite number"},
      {check_dict({{"x", NaN}}), false, "x must be a finite number"},
      {check_dict({{"x", 5}, {"y", -2.0}}), false, nullptr},
      {check_dict({{"x", 5}, {"y", -2.0}}), true, "y must be positive"},
      {check_dict({{"x", Pv(INT64_MAX) * 4}, {"y", 0}}), true, "y must be positive"},
      {check_dict({{"x", Pv(INT64_MIN) * 4}}), true, "x must be positive"},
  };
  for (const Case& c : cases) {
    const Pv r = c.positive ? civil::require_positive(c.dict) : civil::require_finite(c.dict);
    if (c.error) EXPECT_EQ(sentence(r), c.error) << repr(c.dict);
    else EXPECT_EQ(repr(r), "None") << repr(c.dict);
  }
  // The same checks on a list written in place: the same sentences and work.
  for (const Case& c : cases) {
    const auto& pairs = c.dict.value().payload<qv::DictObject>().pairs;
    // The closure below writes out one or two entries by hand, since a braced list has a fixed
    // length in the source. A longer case in the table would need a further branch.
    ASSERT_LE(pairs.size(), 2u);
    std::vector<std::string> names;
    for (const auto& [key, value] : pairs) names.push_back(qv::py_str(key));
    auto in_place = [&]() -> Pv {
      const Pv a = pairs[0].second;
      if (pairs.size() == 1) {
        return c.positive ? civil::require_positive({{names[0], a}}) : civil::require_finite({{names[0], a}});
      }
      const Pv b = pairs[1].second;
      return c.positive ? civil::require_positive({{names[0], a}, {names[1], b}})
                        : civil::require_finite({{names[0], a}, {names[1], b}});
    };
    // Both forms run back to back from this reading. The second cost is the total less the first,
    // which must equal the first.
    const uint64_t before = qv::work_counter_read();
    const Pv listed = in_place();
    const uint64_t listed_work = qv::work_counter_read() - before;
    const Pv from_dict = c.positive ? civil::require_positive(c.dict) : civil::require_finite(c.dict);
    EXPECT_EQ(qv::work_counter_read() - before - listed_work, listed_work) << repr(c.dict);
    // A message is wrapped as a text value, so that both outcomes go through the same repr().
    EXPECT_EQ(repr(listed.ok() ? listed : Pv(listed.error().message)),
              repr(from_dict.ok() ? from_dict : Pv(from_dict.error().message)));
  }
  // The work limit stops both forms at the same value and count (all
  // Floats take a path of their own).
  for (const Pv& b : {Pv(3), Pv(3.5)}) {
    for (uint64_t limit = 0; limit < 3; ++limit) {
      // Counting starts before the Dict is built, so the equality below also requires that
      // building it costs no units. The outcome is the text, the units and whether the limit was
      // hit.
      auto run = [&](bool listed) {
        qv::work_limit_set(qv::work_counter_read() + limit);
        const uint64_t start = qv::work_counter_read();
        const Pv a = 2.0;
        const Pv r = listed ? civil::require_positive({{"a", a}, {"b", b}})
                            : civil::require_positive(check_dict({{"a", a}, {"b", b}}));
        const uint64_t counted = qv::work_counter_read() - start;
        qv::work_limit_set(qv::WORK_UNLIMITED);
        return std::tuple(repr(r.ok() ? r : Pv(r.error().message)), counted, qv::work_limit_hit_take());
      };
      EXPECT_EQ(run(true), run(false)) << "limit " << limit << ", b = " << repr(b);
    }
  }
  // A failed value is the answer before any check, as dict() would give it.
  EXPECT_EQ(civil::require_positive({{"a", -1.0}, {"b", Pv(1) / 0}}).error().kind, PyErrorKind::ZeroDivision);
  // A Float has no entries to go through. The failure must not be a Value error, whose message
  // would read like a sentence about the input.
  const Pv not_a_dict = civil::require_finite(Pv(1.0));
  EXPECT_FALSE(not_a_dict.ok());
  EXPECT_NE(not_a_dict.error().kind, PyErrorKind::Value);
}

TEST(ModelToolkit, Numbers) {
  const Pv no = Pv::boolean(false);
  const Pv yes = Pv::boolean(true);
  struct Case {
    Pv value;
    Pv length;
    Pv positive;
    Pv nonneg;
    const char* expected;  // the result's repr or the Value error's sentence
  };
  // Three rows settle which rule speaks first: a NaN in a list of the wrong length is reported as
  // not finite, and a zero with both flags on as not positive. A Tuple is accepted and comes back
  // as a List of Floats. With nonneg, -0.0 passes and keeps its sign.
  const std::vector<Case> cases = {
      {civil::list({}), Pv(), no, no, "q must be a list of numbers"},
      {Pv("1, 2"), Pv(), no, no, "q must be a list of numbers"},
      {civil::tuple({1, 2}), Pv(), no, no, "[1.0, 2.0]"},
      {civil::list({1.0, Pv::boolean(true)}), Pv(), no, no, "q must hold finite numbers"},
      {floats({1.0, NaN}), Pv(), no, no, "q must hold finite numbers"},
      {floats({1.0, -2.0}), Pv(), yes, no, "every entry of q must be positive"},
      {floats({0.0}), Pv(), yes, no, "every entry of q must be positive"},
      {floats({0.0}), Pv(), no, yes, "[0.0]"},
      {floats({-0.5}), Pv(), no, yes, "every entry of q must be zero or positive"},
      {floats({0.0}), Pv(), yes, yes, "every entry of q must be positive"},
      {floats({1.0, 2.0}), 3, no, no, "q must have 3 entries"},
      {floats({1.0, NaN}), 3, no, no, "q must hold finite numbers"},
      {civil::list({1, 2, 3}), 3, no, no, "[1.0, 2.0, 3.0]"},
      {civil::list({Pv(INT64_MAX) * 4, 1}), Pv(), yes, yes, "[3.6893488147419103e+19, 1.0]"},
      {civil::list({Pv(INT64_MIN) * 4}), Pv(), no, yes, "every entry of q must be zero or positive"},
      {civil::list({0, -0.0}), Pv(), no, yes, "[0.0, -0.0]"},
      {civil::list({-0.0}), Pv(), yes, no, "every entry of q must be positive"},
  };
  for (const Case& c : cases) {
    const Pv r = civil::numbers("q", c.value, c.length, c.positive, c.nonneg);
    EXPECT_EQ(r.ok() ? repr(r) : sentence(r), c.expected) << repr(c.value);
  }
  // 0 < len(value), then one comparison per check and entry, as written.
  const uint64_t before = qv::work_counter_read();
  // One unit for the length, then two entries with two checks each: 1 + 2 * 2 = 5.
  ASSERT_TRUE(civil::numbers("q", civil::list({1.0, 2}), Pv(), yes, yes).ok());
  EXPECT_EQ(qv::work_counter_read() - before, 5u);
  // The count started at before and five units are already used, so a limit of before + 7 leaves
  // room for two more: the second call stops inside its checks.
  qv::work_limit_set(before + 7);
  const Pv stopped = civil::numbers("q", civil::list({1.0, 2}), Pv(), yes, yes);
  qv::work_limit_set(qv::WORK_UNLIMITED);
  EXPECT_TRUE(qv::work_limit_hit_take());
  EXPECT_EQ(stopped.ok() ? repr(stopped) : stopped.error().message, "work limit");
}

TEST(ModelToolkit, Clean) {
  struct Case {
    Pv x;
    const char* expected;
  };
  // Floats are rounded to 12 significant digits, which turns 0.30000000000000004 into 0.3. Ints
  // turn into Floats, -0.0 loses its sign and a Tuple comes back as a List, at any depth. Bools
  // and texts pass through unchanged.
  const std::vector<Case> cases = {
      {Pv::boolean(true), "True"},
      {"abc", "'abc'"},
      {5, "5.0"},
      {-0.0, "0.0"},
      {INF, "inf"},
      {NaN, "nan"},
      {Pv(0.1) + 0.2, "0.3"},
      {Pv(2) / 3, "0.666666666667"},
      {1e20, "1e+20"},
      {civil::list({1, civil::tuple({2, "a"}), Pv::boolean(true)}), "[1.0, [2.0, 'a'], True]"},
  };
  for (const Case& c : cases) EXPECT_EQ(repr(civil::clean(c.x)), c.expected) << repr(c.x);
  EXPECT_EQ(civil::clean(Pv()).error(), qv::PyError::type("a number is required"));
  EXPECT_EQ(civil::clean(check_dict({{"a", 1}})).error(), qv::PyError::type("a number is required"));
  // One item that cannot be cleaned fails the whole List; no partial List is returned.
  EXPECT_EQ(civil::clean(civil::list({1.0, Pv()})).error(), qv::PyError::type("a number is required"));
}

// A list is cleaned item by item as clean() cleans each item alone: the
// same values, the same work, and under a work limit the same stop.
TEST(ModelToolkit, CleanListMatchesItsItems) {
  // Kinds that might be handled differently inside a List stand side by side: signed zeros,
  // infinities, NaN, a subnormal, the most negative double, an Int, a Bool, a text and a nested
  // Tuple.
  const std::vector<Pv> items = {0.1 + 0.2,  -0.0, 0.0,   INF,      -INF, NaN, 1e-310, -1.7976931348623157e308,
                                 2.0 / 3.0, 5,    1e300, -2.5e-7, Pv::boolean(false), "s", civil::tuple({1.0 / 3.0})};
  std::vector<qv::PyValue> values;
  for (const Pv& item : items) values.push_back(item.value());
  const Pv sequences[] = {civil::list(values), Pv(qv::py_new_tuple(values))};
  for (const Pv& sequence : sequences) {
    // The expected text is joined by hand from the items cleaned one at a time, in the form in
    // which a List prints. The Tuple input has to print the same way, since it is cleaned to a
    // List.
    std::string each = "[";
    uint64_t each_units = 0;
    for (const Pv& item : items) {
      const uint64_t before = qv::work_counter_read();
      each += (each.size() > 1 ? ", " : "") + repr(civil::clean(item));
      each_units += qv::work_counter_read() - before;
    }
    each += "]";
    const uint64_t before = qv::work_counter_read();
    EXPECT_EQ(repr(civil::clean(sequence)), each);
    EXPECT_EQ(qv::work_counter_read() - before, each_units);
    // Tries every limit that is too small for the full run, so that the stop falls once on each
    // counted operation.
    for (uint64_t room = 0; room < each_units; ++room) {
      qv::work_limit_set(qv::work_counter_read() + room);
      const uint64_t start = qv::work_counter_read();
      const Pv stopped = civil::clean(sequence);
      const uint64_t counted = qv::work_counter_read() - start;
      qv::work_limit_set(qv::WORK_UNLIMITED);
      EXPECT_TRUE(qv::work_limit_hit_take());
      EXPECT_EQ(repr(stopped), "error " + qv::fmt_py_error_debug(qv::PyError::unsupported("work limit"))) << room;
      // The operation that passes the limit is counted before it fails, and nothing after it is:
      // hence one more than the room.
      EXPECT_EQ(counted, room + 1) << room;
    }
  }
}

TEST(ModelToolkit, ChopAndRangeList) {
  struct Case {
    Pv x, scale;
    const char* expected;
  };
  // The cut lies around 1e-12 times the scale. With scale 1, -1e-12 becomes 0.0 and 2e-12 stays;
  // with scale 1e20 even 5 is negligible; with scale 0 a value of 1e-300 stays. What is kept is
  // returned unchanged, so 3 remains an Int and NaN remains NaN.
  const std::vector<Case> cases = {
      {1e-13, 1.0, "0.0"},  {-1e-12, 1.0, "0.0"}, {2e-12, 1.0, "2e-12"}, {5, 1e20, "0.0"},
      {0.0, 0.0, "0.0"},    {1e-300, 0.0, "1e-300"}, {NaN, 1.0, "nan"},   {3, 1, "3"},
  };
  for (const Case& c : cases) EXPECT_EQ(repr(civil::chop(c.x, c.scale)), c.expected) << repr(c.x);
  EXPECT_EQ(civil::chop("a", 1.0).error().kind, PyErrorKind::Type);

  auto ints = [](std::vector<qv::PyValue> v) { return repr(civil::list(std::move(v))); };
  EXPECT_EQ(ints(civil::range_list(2, 5, 1)), "[2, 3, 4]");
  EXPECT_EQ(ints(civil::range_list(5, 5, 1)), "[]");
  EXPECT_EQ(ints(civil::range_list(5, 2, 1)), "[]");
  EXPECT_EQ(ints(civil::range_list(5, 2, -1)), "[5, 4, 3]");
  // A step of zero gives an empty list here, where Python's range() would raise an error.
  EXPECT_EQ(ints(civil::range_list(1, 2, 0)), "[]");
  // The next value would be past INT64_MAX, so the list has to end without computing it in 64
  // bits.
  EXPECT_EQ(ints(civil::range_list(INT64_MAX - 1, INT64_MAX, 5)), "[9223372036854775806]");
}

TEST(ModelToolkit, Bisect) {
  const Pv square_minus_two = civil::function([](const Pv& r) { return r * r - 2; });
  // A limit of 300 halvings is far more than a double can use, so the loop is ended by the
  // precision of the interval and not by the count.
  EXPECT_EQ(repr(civil::bisect(square_minus_two, 0.0, 2.0, 300)), "1.414213562373095");
  // With no steps allowed, the answer is the midpoint of the starting interval.
  EXPECT_EQ(repr(civil::bisect(square_minus_two, 0.0, 2.0, 0)), "1.0");
  const Pv minus_two = civil::function([](const Pv& r) { return r - 2; });
  EXPECT_EQ(repr(civil::bisect(minus_two, 0.0, 8.0, 300)), "2.0");
  EXPECT_EQ(repr(civil::bisect(minus_two, 2, 8.0, 300)), "2");  // an end root comes back as given
  // The function is 1 at 3.0 and 6 at 8.0, so there is no change of sign to bracket a root.
  EXPECT_EQ(sentence(civil::bisect(minus_two, 3.0, 8.0, 300)), "no root in the admissible range");
  // The bracket test multiplies the end values: an underflowing product refuses.
  const Pv tiny = civil::function([](const Pv& r) { return r * 1e-200; });
  // The end values are -1e-200 and 1e-200. Their product is too small for a double and becomes
  // -0.0, which is not below zero, although the root at 0 is there.
  EXPECT_EQ(sentence(civil::bisect(tiny, -1.0, 1.0, 300)), "no root in the admissible range");
  EXPECT_EQ(civil::bisect(1.0, 0.0, 1.0, 5).error(), qv::PyError::type("object is not callable"));
  EXPECT_EQ(civil::bisect(minus_two, 0.0, 8.0, 2.5).error().kind, PyErrorKind::Type);
  const Pv failing = civil::function([](const Pv& r) { return r / 0; });
  EXPECT_EQ(civil::bisect(failing, 0.0, 1.0, 5).error().kind, PyErrorKind::ZeroDivision);
}

// A closure given both ways: as a plain Function, and as a machine closure
// that bisect runs on doubles.
template <class F>
std::pair<Pv, Pv> both_ways(F body) {
  // The body is generic, so one source runs on Pv and on the type the machine closure is called
  // with. The trailing return type makes the result the same type as the argument, so bodies that
  // return a plain constant such as -1 still fit.
  return {civil::function([body](const Pv& x) { return body(x); }),
          civil::machine_function([body](const auto& x) -> std::decay_t<decltype(x)> { return body(x); })};
}

// bisect takes Float steps on doubles: each closure, given either way, must
// give the root and count the work that the runtime's operations would. The
// outcomes come from a CPython transcription of the halving loop in which
// every arithmetic operation and every < counts one unit (== and truth tests
// none), an operation on an error gives that error uncounted, and one past
// the limit fails with "work limit".
TEST(ModelToolkit, BisectFloatStepsCountAsTheRuntimeOperations) {
  // The result's repr or the error's message, the units counted and whether
  // the limit was hit: without a limit, then with the limit at 9, 10, 40
  // and 41 units.
  using Outcome = std::tuple<std::string, uint64_t, bool>;
  constexpr std::array<uint64_t, 5> LIMITS = {qv::WORK_UNLIMITED, 9, 10, 40, 41};
  struct Case {
    const char* name;
    std::pair<Pv, Pv> f;
    Pv lo, hi;
    int64_t steps;
    std::array<Outcome, 5> outcomes;  // one for each of LIMITS
  };
  // Five operations a call: three multiplications and two subtractions. The two ends and the
  // bracket test cost 5 + 5 + 2 = 12 units, a full step 2 for the midpoint, 5 for the call and 2
  // for the sides. Seven steps and a last midpoint make 12 + 7 * 9 + 2 = 77.
  const auto cubic = both_ways([](const auto& x) { return x * x * x - 2.0 * x - 5; });
  // Int values below 1, Floats above: the loop changes paths midway.
  const auto mixed = both_ways([](const auto& x) -> std::decay_t<decltype(x)> {
    // A failed comparison, for example under a spent limit, leaves the closure here as an error
    // instead of being taken for false.
    QV_TRY(low, (x < 1).truth());
    if (low) return -1;
    return x - 1.5;
  });
  const auto nan_left = both_ways([](const auto& x) -> std::decay_t<decltype(x)> {
    // At the left end -1.0 this gives NaN. The product of the end values is then NaN, the test for
    // being below zero is false, and the interval is refused after 1 + 2 + 2 = 5 units.
    QV_TRY(low, (x < 0.25).truth());
    if (low) return NaN;
    return x - 0.5;
  });
  // A root at -0.0, a root hit exactly at a midpoint, and a zero divisor
  // the machine run hands to the runtime.
  const auto odd = both_ways([](const auto& x) { return x * 3.0; });
  const auto exact = both_ways([](const auto& x) { return x - 0.75; });
  // The midpoints 0.5 and 0.75 lead to 0.625, where the divisor is exactly zero. The second term
  // is still computed and counted: 10 units at the start, 8 for each of two full steps, 2 for the
  // midpoint and 3 for this call make 31.
  const auto pole = both_ways([](const auto& x) { return 1.0 / (x - 0.625) + 0.0 * x; });
  const Outcome at_9 = {"work limit", 10, true}, at_10 = {"work limit", 11, true};
  // Both comparisons of the sides are made: the limit at 41 counts 43.
  const Outcome at_40 = {"work limit", 41, true}, at_41 = {"work limit", 43, true};
  // For the mixed closure on [0, 4]: 5 units at the start, 6 each for the midpoints 2.0 and 1.0,
  // and 4 for 1.5, where the value is zero and the search ends: 21. For the root at 0.75: 4 + 5 +
  // 3 = 12.
  const Outcome mixed_root = {"1.5", 21, false}, midpoint_root = {"0.75", 12, false};
  const Outcome no_root = {"no root in the admissible range", 5, false}, negative_zero = {"0.0", 7, false};
  const Outcome division_by_zero = {"", 31, false};  // a ZeroDivisionError carries no message
  const Case cases[] = {
      {"cubic", cubic, 0.0, 3.0, 300, {{{"2.094551481542327", 493, false}, at_9, at_10, at_40, at_41}}},
      {"cubic, 7 steps", cubic, 0.0, 3.0, 7, {{{"2.09765625", 77, false}, at_9, at_10, at_40, at_41}}},
      {"cubic, Int ends", cubic, 0, 3, 300, {{{"2.094551481542327", 493, false}, at_9, at_10, at_40, at_41}}},
      {"mixed kinds", mixed, 0.0, 4.0, 300,
       {{mixed_root, {"work limit", 11, true}, at_10, mixed_root, mixed_root}}},
      {"NaN values", nan_left, -1.0, 1.0, 300, {{no_root, no_root, no_root, no_root, no_root}}},
      {"root at -0.0", odd, -1.0, 1.0, 300,
       {{negative_zero, negative_zero, negative_zero, negative_zero, negative_zero}}},
      {"root at a midpoint", exact, 0.0, 1.0, 300, {{midpoint_root, at_9, at_10, midpoint_root, midpoint_root}}},
      {"pole", pole, 0.0, 1.0, 300, {{division_by_zero, at_9, at_10, division_by_zero, division_by_zero}}},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < LIMITS.size(); ++i) {
      const uint64_t limit = LIMITS[i];
      auto run = [&](const Pv& f) {
        // A limit is set relative to the present count. WORK_UNLIMITED is passed as it is, since
        // adding the count to it would give another number.
        qv::work_limit_set(limit == qv::WORK_UNLIMITED ? limit : qv::work_counter_read() + limit);
        const uint64_t before = qv::work_counter_read();
        // r is turned into text only after the limit is lifted and the units are read, so that
        // reporting does not affect the measurement.
        const Pv r = civil::bisect(f, c.lo, c.hi, c.steps);
        const uint64_t used = qv::work_counter_read() - before;
        qv::work_limit_set(qv::WORK_UNLIMITED);
        const bool hit = qv::work_limit_hit_take();
        return Outcome(r.ok() ? repr(r) : r.error().message, used, hit);
      };
      EXPECT_EQ(run(c.f.first), c.outcomes[i]) << c.name << " with a limit of " << limit;
      EXPECT_EQ(run(c.f.second), c.outcomes[i]) << c.name << ", a machine closure, with a limit of " << limit;
    }
  }
}

TEST(ModelToolkit, SolveLinear) {
  // The first pivot position holds 0, so the rows have to be exchanged before any division. The
  // system says x2 = 2 and x1 = 3.
  const Pv A = civil::list({floats({0.0, 1.0}), floats({1.0, 0.0})});
  const Pv b = floats({2.0, 3.0});
  EXPECT_EQ(repr(civil::solve_linear(A, b)), "[3.0, 2.0]");
  EXPECT_EQ(repr(A), "[[0.0, 1.0], [1.0, 0.0]]");  // the arguments stay as they were
  // The second row is twice the first, so elimination leaves 0 as the second pivot. That is
  // refused even though the right-hand sides contradict each other.
  EXPECT_EQ(sentence(civil::solve_linear(civil::list({floats({1.0, 2.0}), floats({2.0, 4.0})}), floats({1.0, 5.0}))),
            "singular loop system");
  const Pv nan_pivot = civil::list({floats({NaN, 1.0}), floats({1.0, 0.0})});
  // The NaN key stays the best (NaN < 1 is false) and fails the pivot test.
  EXPECT_EQ(sentence(civil::solve_linear(nan_pivot, b)), "singular loop system");
  // Equal magnitudes keep the lower row as pivot: x = (b0 - b1) / 2, (b0 + b1) / 2.
  EXPECT_EQ(repr(civil::solve_linear(civil::list({floats({1.0, 1.0}), floats({-1.0, 1.0})}), floats({3.0, 1.0}))),
            "[1.0, 2.0]");
  // Int coefficients; the values are those of the same elimination in CPython.
  const Pv A3 = civil::list({civil::list({2, 1, -1}), civil::list({-3, -1, 2}), civil::list({-2, 1, 2})});
  // Compared to the last digit: a different order of operations or another choice of pivot would
  // round differently, while the exact solution is 2, 3, -1.
  EXPECT_EQ(repr(civil::solve_linear(A3, civil::list({8, -11, -3}))), "[2.0, 3.0000000000000004, -0.9999999999999999]");
  EXPECT_EQ(repr(civil::solve_linear(civil::list({}), civil::list({}))), "[]");
  // The rows have to be Lists; a Tuple as a row is a Type error.
  EXPECT_EQ(civil::solve_linear(civil::list({civil::tuple({1.0})}), floats({1.0})).error().kind, PyErrorKind::Type);
}

TEST(ModelToolkit, LinearFitMeanStdPolygonArea) {
  // The result is the slope and then the intercept: the points lie on y = 2 x + 1.
  EXPECT_EQ(repr(civil::linear_fit(civil::list({0, 1, 2}), civil::list({1, 3, 5}))), "(2.0, 1.0)");
  EXPECT_EQ(sentence(civil::linear_fit(civil::list({1, 1}), civil::list({2, 3}))), "the times must not all be equal");
  // Equal times whose mean is inexact leave sxx a rounding residue (5.8e-34)
  // above zero: still refused, not fitted to a noise slope.
  EXPECT_EQ(sentence(civil::linear_fit(floats({0.1, 0.1, 0.1}), floats({1.0, 2.0, 3.0}))),
            "the times must not all be equal");
  EXPECT_EQ(civil::linear_fit(civil::list({}), civil::list({})).error().kind, PyErrorKind::ZeroDivision);

  // The deviation uses n - 1: the squares sum to 5, and the root of 5/3 is 1.29099. One value
  // therefore divides by zero at this step, while an empty List already does so in the mean.
  EXPECT_EQ(repr(civil::mean_std(floats({1.0, 2.0, 3.0, 4.0}))), "(2.5, 1.2909944487358056)");
  EXPECT_EQ(civil::mean_std(floats({1.0})).error().kind, PyErrorKind::ZeroDivision);
  EXPECT_EQ(civil::mean_std(civil::list({})).error().kind, PyErrorKind::ZeroDivision);

  // The clockwise order keeps the first corner and reverses the rest, so only the direction
  // changes. The area is signed: anticlockwise gives 1.0 and clockwise -1.0.
  auto square = [](bool clockwise) {
    Pv pts = civil::list({civil::list({0, 0}), civil::list({1, 0}), civil::list({1, 1}), civil::list({0, 1})});
    return clockwise ? civil::list({pts[0], pts[3], pts[2], pts[1]}) : pts;
  };
  EXPECT_EQ(repr(civil::polygon_area(square(false))), "1.0");
  EXPECT_EQ(repr(civil::polygon_area(square(true))), "-1.0");
  // Two points run out and back along one line, so the terms cancel and the area is 0.0 without an
  // error.
  EXPECT_EQ(repr(civil::polygon_area(civil::list({civil::tuple({0.0, 0.0}), civil::tuple({1.0, 1.0})}))), "0.0");
}

}  // namespace
