/*
 * Checks how JSON values are written as text for people, and how the placeholders of an
 * explanation template are filled from a record of inputs and outputs. Both functions return an
 * optional text, which is flattened to a plain string so that a refusal can stand in the same
 * table as a result. The texts are compared exactly, so a change in number format or spacing shows
 * up here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "qv/base/json.hpp"
#include "qv/solver/explain.hpp"

namespace {

qv::Json parse(std::string_view text) { return qv::json_read(text).value(); }

std::string shown(std::optional<std::string> text) { return text ? *text : "<none>"; }

TEST(SolverExplain, ValueToText) {
  struct Case {
    const char* json;
    const char* text;
  };
  // Integers keep all their digits, while floats get six significant ones: 0.1234567 becomes
  // 0.123457. An object with just numeric "re" and "im" reads as a complex number, a third key
  // makes it a plain map, and a null inside a list or map empties the whole result.
  const Case cases[] = {
      {"null", "<none>"},
      {"true", "yes"},
      {"false", "no"},
      {"12", "12"},
      {"-0", "0"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"1.0", "1"},
      {"1e-7", "1e-07"},
      {"0.1234567", "0.123457"},
      {"-0.0", "-0"},
      {"1234567.0", "1.23457e+06"},
      {"1E400", "inf"},
      {R"("a \"b\"")", R"(a "b")"},
      {"[1, 2.5]", "[1, 2.5]"},
      {"[1, null]", "<none>"},
      {"[]", "[]"},
      {R"({"re": 1, "im": -2})", "1 - 2i"},
      {R"({"im": 2.25, "re": 0.5})", "0.5 + 2.25i"},
      {R"({"re": 1, "im": -0.0})", "1 - 0i"},
      {R"({"re": 1, "im": "x"})", "<none>"},
      {R"({"re": 1, "im": 2, "t": 3})", "{re: 1, im: 2, t: 3}"},
      {R"({"a": [true], "b": {"c": "d"}})", "{a: [yes], b: {c: d}}"},
      {R"({"a": null})", "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(qv::value_to_text(parse(c.json))), c.text) << c.json;
}

TEST(SolverExplain, RenderExplanation) {
  // "x" is both an input and an output, with different values, so that "{val:x}" shows which map
  // is asked first: the output wins, and "{val:n}" falls back to the input.
  const qv::Json values = parse(R"({
    "inputs": {"n": {"value": 12}, "x": {"value": 2, "unit": "m"}, "one": {"value": 1.0, "unit": "1"}, "e": {"value": 60, "unit": ""},
               "big": {"value": 123456789, "unit": null}, "odd": {"value": 3, "unit": 5}, "bad": 4,
               "none": {"value": null}, "nov": {"unit": "m"},
               "twelve": {"value": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]},
               "peaks": {"value": [[1, 2], 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13.25], "unit": "m^3/s"}},
    "outputs": {"Q": {"value": 0.1234567, "unit": "m^3/s"}, "k": {"value": 0.1234567, "unit": "1"},
                "x": {"value": 1e-7, "unit": "s"}}
  })");
  struct Case {
    const char* template_text;
    const char* text;
  };
  // One well-formed placeholder that cannot be filled empties the whole text, while braces that
  // form no placeholder stay as written. Of the 13 peaks, five are shown at each end and 13 - 10 =
  // 3 are counted; the inner [1, 2] is one item.
  const Case cases[] = {
      {"No placeholders at all.", "No placeholders at all."},
      {"A set {a, b}, {x}, {in:a b}, {IN:x}, {in:1x}, {in:x", "A set {a, b}, {x}, {in:a b}, {IN:x}, {in:1x}, {in:x"},
      {"}{", "}{"},
      {"The discharge is {out:Q}.", "The discharge is 0.123457 m^3/s."},
      {"{out:k}", "0.123457"},
      {"n = {in:n}, {in:one}, {in:big}, {in:odd}", "n = 12, 1, 123456789, 3 5"},
      {"C is {in:e}.", "C is 60."},
      {"{val:x} vs {in:x}", "1e-07 s vs 2 m"},
      {"{val:n}", "12"},
      {"{unit:Q} / {unit:x} / {unit:odd}", "m^3/s / s / 5"},
      {"{unit:n}", "<none>"},
      {"{unit:k}", "<none>"},
      {"{out:n}", "<none>"},
      {"{in:Q}", "<none>"},
      {"{in:missing} then {out:Q}", "<none>"},
      {"{in:none}", "<none>"},
      {"{in:nov}", "<none>"},
      {"{in:bad}", "<none>"},
      {"{x:in:n} {in:n}", "{x:in:n} 12"},
      {"{{in:n}}", "{12}"},
      // Long lists where people read them: the ends and the count of the rest.
      {"{in:twelve}", "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]"},
      {"{in:peaks}", "[[1, 2], 2, 3, 4, 5, \u2026 3 more, 9, 10, 11, 12, 13.25] m^3/s"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(qv::render_explanation(c.template_text, values)), c.text) << c.template_text;

  // Missing or mistyped maps count as empty.
  EXPECT_EQ(shown(qv::render_explanation("{in:n}", parse(R"({"inputs": []})"))), "<none>");
  // A template without placeholders needs no values, so even null will do.
  EXPECT_EQ(shown(qv::render_explanation("plain", parse("null"))), "plain");
}

}  // namespace
