/*
 * Checks how runtime values behave at their edges: conversion to 64-bit integers and to truth,
 * sharing of payloads, assignment, container borrows, the debug text of errors, the work budget
 * and the end of the process when memory runs out. The value tests build values with the
 * `py_new_*` constructors and then look straight into payloads and reference counts, so they pin
 * ownership as well as results. The work-limit test changes state that belongs to its thread and
 * puts the unlimited budget back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "qv/base/sanitizer.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_value.hpp"
#include "qv/runtime/work_limit.hpp"
#include "qv/symbolic/sym_runtime.hpp"

namespace qv {
namespace {

// A callable that records its own release.
class ProbeFunction : public PyFunction {
 public:
  // The destructor writes through this pointer, so the flag has to outlive the last reference to
  // the function. The test declares it outside the scope that holds the values.
  explicit ProbeFunction(bool* released) : released_(released) {}
  ~ProbeFunction() override { *released_ = true; }
  PyResult call(std::span<const PyValue>) const override { return PyValue::none(); }

 private:
  bool* released_;
};

// Computes 2 ** exp in GMP and passes it through `py_from_bigint`, so an exponent of 63 or more
// gives a number no int64_t can hold.
PyValue big_power_of_two(unsigned long exp) {
  BigInt n;
  mpz_ui_pow_ui(n.get(), 2, exp);
  return py_from_bigint(std::move(n));
}

TEST(RuntimeValue, AsInt) {
  EXPECT_EQ(*py_as_int(PyValue::boolean(true)), 1);
  EXPECT_EQ(*py_as_int(PyValue::integer(-7)), -7);
  // A float is refused even when it is whole; only booleans and integers convert in these cases.
  EXPECT_EQ(py_as_int(PyValue::floating(3.0)).error(), PyError::type("an integer is required"));
  EXPECT_EQ(py_as_int(py_new_str("3")).error(), PyError::type("an integer is required"));
  // 2 ** 63 is 9223372036854775808, one more than the largest int64_t, so this is the smallest
  // positive integer that has to be refused.
  EXPECT_EQ(py_as_int(big_power_of_two(63)).error(), PyError::unsupported("an integer beyond 64 bits"));
}

TEST(RuntimeValue, Truthiness) {
  struct Case {
    PyValue v;
    bool want;
  };
  // Numbers are false only when equal to zero, which takes in -0.0 and leaves NaN true. Containers
  // go by emptiness alone: a list holding None and a set holding 0 are both true.
  const Case cases[] = {
      {PyValue::none(), false},
      {PyValue::boolean(false), false},
      {PyValue::integer(0), false},
      {PyValue::integer(-1), true},
      {big_power_of_two(64), true},
      {PyValue::floating(-0.0), false},
      {PyValue::floating(NAN), true},
      {PyValue::complex(0.0, 0.0), false},
      {PyValue::complex(-0.0, -0.0), false},
      {PyValue::complex(NAN, 0.0), true},
      {PyValue::complex(0.0, 1.0), true},
      {py_new_fraction(Rational(BigInt(0), BigInt(5))), false},
      {py_new_fraction(Rational(BigInt(1), BigInt(5))), true},
      {py_new_str(""), false},
      {py_new_str("a"), true},
      {py_new_list({}), false},
      {py_new_list({PyValue::none()}), true},
      {py_new_tuple({}), false},
      {py_new_dict({}), false},
      {py_new_set({}), false},
      {py_new_set({PyValue::integer(0)}), true},
      {py_from_expr(expr_integer(0)), false},
      {py_from_expr(expr_symbol("x")), true},
  };
  // The index is the only clue to a failing row, counted from zero: "case 6" is the floating NaN.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(py_truthy(cases[i].v), cases[i].want) << "case " << i;
}

TEST(RuntimeValue, SharingIsVisibleThroughCopies) {
  PyValue list = py_new_list({PyValue::integer(1)});
  PyValue alias = list;  // one more reference to the same payload
  // The tuple gets its own item vector, filled before the push below. The list then has 2 items,
  // seen through `alias` too, while the tuple keeps 1.
  PyValue tuple = py_new_tuple(list.payload<ListObject>().items);
  list.payload<ListObject>().items.push_back(PyValue::integer(2));
  EXPECT_EQ(alias.payload<ListObject>().items.size(), 2u);
  EXPECT_EQ(tuple.payload<TupleObject>().items.size(), 1u);
  // The two holders are `list` and `alias`. The tuple shares the items, not the list itself, so it
  // adds nothing here.
  EXPECT_EQ(list.object()->refs, 2u);

  PyValue dict = py_new_dict({{py_new_str("b"), PyValue::integer(1)}, {py_new_str("a"), PyValue::integer(2)}});
  // Pairs keep the order in which they were given: "b" stays before "a", with no sorting by key.
  const auto& pairs = dict.payload<DictObject>().pairs;
  EXPECT_EQ(pairs[0].first.payload<StrObject>().text, "b");
  EXPECT_EQ(pairs[1].first.payload<StrObject>().text, "a");
}

TEST(RuntimeValue, LastReferenceReleasesNestedPayloads) {
  bool released = false;
  {
    PyValue inner = py_new_list({py_new_function(new ProbeFunction(&released))});
    // The function now hangs two lists deep. Leaving the scope has to release the outer list, then
    // the inner one, then the function, and the flag shows that the chain ran to its end.
    PyValue outer = py_new_list({std::move(inner)});
    EXPECT_FALSE(released);
  }
  EXPECT_TRUE(released);
}

// Assignment takes the new value before it lets the old one go: the new
// one may live inside the old payload, or be the same value.
TEST(RuntimeValue, AssignmentKeepsAValueHeldByTheOldPayload) {
  PyValue list = py_new_list({py_new_str("kept"), PyValue::complex(1.5, -2.0)});
  PyValue same = list;
  list = same;
  const PyValue& itself = list;  // `list = list`, which clang warns of
  list = itself;
  // Neither self-assignment may change the count. A reference dropped too early or taken twice
  // would show up as something other than 2.
  EXPECT_EQ(list.object()->refs, 2u);
  list = list.payload<ListObject>().items[0];  // the list's only other holder is `same`
  same = std::move(same.payload<ListObject>().items[1]);  // the last holder of the list
  ASSERT_TRUE(list.is(PyValueKind::Str));
  EXPECT_EQ(list.payload<StrObject>().text, "kept");
  // The string was also held by item 0 of the old list. That list is gone after the second
  // assignment, so a count above 1 would mean a leaked payload.
  EXPECT_EQ(list.object()->refs, 1u);
  ASSERT_TRUE(same.is(PyValueKind::Complex));
  EXPECT_EQ(same.real(), 1.5);
  EXPECT_EQ(same.imag(), -2.0);
  // Moving a value onto itself has to leave it intact instead of emptying it.
  PyValue& alias = same;
  same = std::move(alias);
  EXPECT_EQ(same.imag(), -2.0);
}

TEST(RuntimeValue, BorrowRefusalsAreErrors) {
  PyValue list = py_new_list({});
  {
    // The borrow lasts as long as this object, so the inner block decides when the list is free
    // again.
    Result<Borrow, PyError> writer = borrow_exclusive(list);
    ASSERT_TRUE(writer.ok());
    EXPECT_EQ(borrow_shared(list).error(), PyError::unsupported("container already borrowed"));
    EXPECT_EQ(borrow_exclusive(list).error(), PyError::unsupported("container already borrowed"));
  }
  {
    Result<Borrow, PyError> r1 = borrow_shared(list);
    Result<Borrow, PyError> r2 = borrow_shared(list);
    ASSERT_TRUE(r1.ok() && r2.ok());
    // Shared borrows are counted in the payload: two readers make 2, and an exclusive borrow is
    // refused until both have gone and the count is back at 0.
    EXPECT_EQ(list.payload<ListObject>().borrow, 2);
    EXPECT_FALSE(borrow_exclusive(list).ok());
  }
  EXPECT_EQ(list.payload<ListObject>().borrow, 0);
  EXPECT_TRUE(borrow_exclusive(list).ok());
  EXPECT_TRUE(borrow_exclusive(py_new_tuple({})).ok());  // nothing to guard
}

TEST(RuntimeValue, ErrorDebugText) {
  struct Case {
    PyError e;
    const char* want;
  };
  // A kind without a message prints its bare name; a message is quoted and escaped. The key
  // message is built with an explicit length of 4, because a plain C string would end before its
  // NUL. Printable text such as é and € stays as it is, while the no-break space U+00A0 is
  // escaped.
  const Case cases[] = {
      {PyError::index(), "Index"},
      {PyError::zero_division(), "ZeroDivision"},
      {PyError::overflow(), "Overflow"},
      {PyError::unsupported("work limit"), "Unsupported(\"work limit\")"},
      {PyError::value("a\nb \"q\""), "Value(\"a\\nb \\\"q\\\"\")"},
      {PyError::type("\\ \t \r"), "Type(\"\\\\ \\t \\r\")"},
      {PyError::key(std::string("'k'\0", 4)), "Key(\"'k'\\0\")"},
      {PyError::other("\a \x1b \x7f"), "Other(\"\\u{7} \\u{1b} \\u{7f}\")"},
      // U+0085 (a C1 control), U+00AD (format), U+0301 (combining), U+2028 (line separator).
      {PyError::value("\xc2\x85 \xc2\xad e\xcc\x81 \xe2\x80\xa8"),
       "Value(\"\\u{85} \\u{ad} e\\u{301} \\u{2028}\")"},
      {PyError::value("caf\xc3\xa9 \xe2\x82\xac"), "Value(\"caf\xc3\xa9 \xe2\x82\xac\")"},
      {PyError::value("\xc2\xa0"), "Value(\"\\u{a0}\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(fmt_py_error_debug(c.e), c.want);
}

TEST(RuntimeWorkLimit, GuardCountsAndFailsPastTheLimit) {
  // The limit is set relative to the present count, since work already counted on this thread is
  // not reset. With c + 3, three checks pass and the fourth fails.
  uint64_t c = work_counter_read();
  work_limit_set(c + 3);
  // Drops a hit that may be left from earlier work, so that the flag read below comes from this
  // test.
  work_limit_hit_clear();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(work_limit_check(), std::nullopt);
  EXPECT_EQ(work_limit_check(), PyError::unsupported("work limit"));
  EXPECT_EQ(work_limit_check(), PyError::unsupported("work limit"));
  // Refused checks are counted as well: three passed and two failed, which makes 5.
  EXPECT_EQ(work_counter_read() - c, 5u);

  // Another thread keeps its own unlimited budget.
  std::optional<PyError> other_thread;
  // The join comes before the result is read, so the write in the other thread is finished by
  // then.
  std::thread([&] { other_thread = work_limit_check(); }).join();
  EXPECT_EQ(other_thread, std::nullopt);

  work_limit_set(WORK_UNLIMITED);
  // The hit outlives the limit that caused it. Taking it also clears it, so the second call
  // returns false, and a passing check does not set it again.
  EXPECT_TRUE(work_limit_hit_take());
  EXPECT_FALSE(work_limit_hit_take());
  EXPECT_EQ(work_limit_check(), std::nullopt);
  EXPECT_FALSE(work_limit_hit_take());
}

TEST(RuntimeValueDeathTest, ExhaustedMemoryEndsTheProcessWithItsMessage) {
#if defined(QV_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer reports huge allocations itself";
#else
  // In this style the child process starts the test program anew and runs just this test, instead
  // of going on from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 2 ** 62 is the 4611686018427387904 in the messages. It stays below the largest size a
  // `std::vector<char>` allows on a 64-bit platform, so `reserve` gets as far as the allocation
  // instead of throwing a length error.
  const std::size_t huge = std::size_t{1} << 62;
  EXPECT_DEATH(alloc_or_abort(huge), "^memory allocation of 4611686018427387904 bytes failed\n$");
  EXPECT_DEATH(
      {
        std::vector<char> v;
        v.reserve(huge);
      },
      "^memory allocation of 4611686018427387904 bytes failed\n$");
  BigInt touch(1);  // GMP's functions are installed before any big integer exists
  void* (*gmp_alloc)(std::size_t) = nullptr;
  // GMP skips the null arguments, so this fetches only the allocation function and the death test
  // can call it directly.
  mp_get_memory_functions(&gmp_alloc, nullptr, nullptr);
  EXPECT_DEATH(gmp_alloc(huge), "^memory allocation of 4611686018427387904 bytes failed\n$");
#endif
}

}  // namespace
}  // namespace qv
