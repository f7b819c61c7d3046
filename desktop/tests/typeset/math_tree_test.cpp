/*
 * Checks the structural validation of math trees, the text form of floats used in messages, and
 * the measuring check built on both. A tree first has to have the right shape; only then is it
 * laid out, and its width, ascent and descent must describe a finite, non-empty box. Messages are
 * compared word for word, so any change of wording or number format shows up here.
 */
#include "fake_fonts.hpp"
#include "math_tree.hpp"
#include "typeset_check.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using desktop::check_math_node;
using desktop_testing::json;

struct CheckCase {
  const char* tree;
  const char* error;  // empty: accepted
};

// The argument count in a message leaves out the node's name, so ["^", x] has 1. Some nodes ignore
// surplus arguments, as "i" and "f" do, while others are matched by exact count. Null is accepted
// for the limits of "L" but not as the child of "q". Checking stops at the first error in reading
// order, and a rejected value is quoted with its number spelling kept, such as 2.50.
TEST(TypesetCheck, TreesAndTheirFirstErrors) {
  const CheckCase cases[] = {
      {R"~(["i"])~", "i: text"},
      {R"~(["i", 5])~", "i: text"},
      {R"~(["i", "x", 5])~", ""},
      {R"~(["t", "in ft"])~", ""},
      {R"~(["g"])~", "g: row"},
      {R"~(["g", "x"])~", "g: row"},
      {R"~(["g", []])~", ""},
      {R"~(["^", ["i", "x"]])~", "unknown node ^ with 1 arguments"},
      {R"~(["^_", ["i", "a"], ["i", "b"]])~", "unknown node ^_ with 2 arguments"},
      {R"~(["^_", ["i", "a"], ["i", "b"], ["n", "2"]])~", ""},
      {R"~(["ab"])~", "unknown node ab with 0 arguments"},
      {R"~(["x", 1])~", "unknown node x with 1 arguments"},
      {R"~(["L", "∑", null, null])~", ""},
      {R"~(["L", "∑", null])~", "unknown node L with 2 arguments"},
      {R"~(["L", 1, null, null])~", "L: text"},
      {R"~(["L", "∫", ["n", "0"], ["i"]])~", "i: text"},
      {R"~(["m", [[["i", "x"]]], "(", ")"])~", ""},
      {R"~(["m", [["i", "x"]], "(", ")"])~", "not a node: \"i\""},
      {R"~(["m", [5], "(", ")"])~", "m: row"},
      {R"~(["m", "rows", "(", ")"])~", "m: rows"},
      {R"~(["m", [], "(", 1])~", "m: text"},
      {R"~(["m", [], "("])~", "unknown node m with 2 arguments"},
      {R"~(["q", ["i", "x"], null])~", "not a node: null"},
      {R"~(["q"])~", "unknown node q with 0 arguments"},
      {R"~(["f", ["i", "a"], ["i", "b"], "x"])~", ""},
      {R"~(["f", ["i", "a"]])~", "unknown node f with 1 arguments"},
      {R"~(["s", "1"])~", "s: em"},
      {R"~(["s", 1e3])~", ""},
      {R"~(["a", "hat"])~", "unknown node a with 1 arguments"},
      {R"~(["a", 2, ["i", "x"]])~", "a: text"},
      {R"~(["d", "(", null, ["i", "x"]])~", "d: text"},
      {R"~(["g", [["x"], ["i"]]])~", "unknown node x with 0 arguments"},
      {"null", "not a node: null"},
      {"[1,2]", "not a node: [1,2]"},
      {"[]", "not a node: []"},
      {R"~(["g", [["n", 1.50]]])~", "n: text"},
      {R"~(["g", [[2.50, "x"]]])~", "not a node: [2.50,\"x\"]"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.tree);
    const auto error = check_math_node(json(c.tree));
    // An accepted tree returns no error, which value_or turns into the empty string used in the
    // table.
    EXPECT_EQ(error.value_or(""), c.error);
  }
}

// Floats are written without an exponent, so 1e20f shows the exact value of the nearest float. The
// sign of negative zero is kept.
TEST(TypesetCheck, FloatTexts) {
  EXPECT_EQ(desktop::float_text(0.0f), "0");
  EXPECT_EQ(desktop::float_text(-0.0f), "-0");
  EXPECT_EQ(desktop::float_text(10.8f), "10.8");
  EXPECT_EQ(desktop::float_text(-10.0f), "-10");
  EXPECT_EQ(desktop::float_text(1e20f), "100000002004087734272");
  EXPECT_EQ(desktop::float_text(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(desktop::float_text(std::numeric_limits<float>::infinity()), "inf");
  EXPECT_EQ(desktop::float_text(-std::numeric_limits<float>::infinity()), "-inf");
}

TEST(TypesetCheck, TypesetCheckMeasuresOrFails) {
  desktop_testing::FakeFonts fonts;
  // An empty row is a valid tree, so it passes the structure check and fails only on its measured
  // size, printed as width x ascent+descent.
  auto empty = desktop::typeset_check(fonts, json(R"~(["g", []])~"), 21.0f);
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), "empty or not finite: 0 x 0+0");

  auto bad = desktop::typeset_check(fonts, json(R"~(["g", "x"])~"), 21.0f);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "g: row");

  // A negative space can pull a row's width below zero.
  auto backwards = desktop::typeset_check(fonts, json(R"~(["g", [["i", "x"], ["s", -1]]])~"), 20.0f);
  ASSERT_FALSE(backwards.ok());
  EXPECT_EQ(backwards.error(), "empty or not finite: -10 x 10.8+0.39999998");

  // 1e999 is beyond the range of float and becomes infinity, which the finiteness test rejects.
  auto huge = desktop::typeset_check(fonts, json(R"~(["s", 1e999])~"), 20.0f);
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.error(), "empty or not finite: inf x 0+0");

  auto fine = desktop::typeset_check(fonts, json(R"~(["g", [["i", "x"], ["o", "+"], ["i", "y"]]])~"), 20.0f);
  ASSERT_TRUE(fine.ok());
  // The operator gets 0.22 em on each side, 4.4 at size 20, so the row is 38.8 wide.
  EXPECT_FLOAT_EQ(fine->width, 10 + 4.4f + 10 + 4.4f + 10);
  EXPECT_FLOAT_EQ(fine->ascent, 10.8f);
  EXPECT_FLOAT_EQ(fine->descent, 4.4f);
}

}  // namespace
