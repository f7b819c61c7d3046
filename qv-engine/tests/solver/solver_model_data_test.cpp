/*
 * Checks how the JSON text of a model pack is loaded into a model, and which faults make the load
 * fail with which message. One helper returns the error text and another the loaded model, and the
 * tests then walk its kinds, procedures and relations field by field. Much of what is fixed here
 * is the line between entries that are refused and entries that are quietly dropped or given
 * defaults. The last tests cover the list of forms, which is counted from the text at first and
 * read when it is first used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qv/solver/model_data.hpp"

namespace {

using qv::SmallRational;

std::string load_error(std::string_view text) {
  auto model = qv::load_pack(text);
  return model.ok() ? "<ok>" : model.error();
}

// A failed load is recorded and an empty model returned, so the test carries on. That is why
// callers assert the size of a list before they index into it.
qv::Model load(std::string_view text) {
  auto model = qv::load_pack(text);
  EXPECT_TRUE(model.ok()) << (model.ok() ? "" : model.error());
  return model.ok() ? std::move(model).value() : qv::Model();
}

// A relation with one symbol and one form; `extra` goes inside the relation.
std::string with_relation(std::string_view symbol, std::string_view extra = "") {
  // "symbol" is the whole JSON definition of x. "extra" follows the last member directly, so it
  // must bring its own leading comma. It may repeat a key that is already there, such as "order";
  // the rows that do so count on the later one being read.
  return std::string(R"({"kinds": {}, "relations": [{"key": "r1", "order": ["x"], "symbols": {"x": )") +
         std::string(symbol) +
         R"(}, "forms": {"x": [{"form": {"s": "x"}, "terms": [], "bounded_terms": []}]},)"
         R"( "residual_terms": [], "residual_bounded": [])" +
         std::string(extra) + "}]}";
}

TEST(SolverModelData, LoadErrorTexts) {
  struct Case {
    std::string text;
    std::string error;
  };
  // A text with several faults shows the order of the checks: without kinds, the load reports that
  // before it looks at relations, and a relation's symbols are asked for before its forms. Number
  // texts are read strictly, so "1_0" is refused, and a blank text has a message of its own.
  const Case cases[] = {
      {R"({"relations": [], "procedures": []})", "no kinds"},
      {R"([1, 2])", "no kinds"},
      {R"({"kinds": [], "relations": []})", "no kinds"},
      {R"({"kinds": {}, "procedures": []})", "no relations"},
      // A kind's dimension must be readable as written: an exponent written as
      // a number would otherwise leave the kind without the dimension of its unit.
      {R"({"kinds": {"length": {"dim": ["0", "1/0"]}}, "relations": []})",
       R"(bad dimension of length: its "dim" ["0","1/0"] must list each exponent as a text such as "1", "-2" or "1/2")"},
      {R"({"kinds": {"mass": {"dim": [1.5], "unit": "kg"}}, "relations": []})",
       R"(bad dimension of mass: its "dim" [1.5] must list each exponent as a text such as "1", "-2" or "1/2")"},
      {R"({"kinds": {"e": {"dim": [7, "0", "1"]}}, "relations": []})",
       R"(bad dimension of e: its "dim" [7,"0","1"] must list each exponent as a text such as "1", "-2" or "1/2")"},
      {R"({"kinds": {"mass": {"dim": "1", "unit": "kg"}}, "relations": []})",
       R"(bad dimension of mass: its "dim" "1" must list each exponent as a text such as "1", "-2" or "1/2")"},
      // Nor may it differ from its unit's, which a quantity input reads values against.
      {R"({"kinds": {"mass": {"dim": [], "unit": "kg"}}, "relations": [],
          "procedures": [{"key": "p", "inputs": [{"symbol": "m", "kind": "mass"}]}]})",
       R"(bad dimension of mass: its "dim" gives ["0","0","0","0","0","0","0","0"], but its unit kg has )"
       R"(["1","0","0","0","0","0","0","0"])"},
      {R"({"kinds": {}, "relations": [{}]})", "no symbols"},
      {R"({"kinds": {}, "relations": [{"symbols": {}}]})", "no forms"},
      {R"({"kinds": {}, "relations": [{"symbols": {}, "forms": {"a": {}}}]})", "bad forms"},
      {R"({"kinds": {}, "relations": [{"symbols": {}, "forms": {"a": [{"form": {"n": 1}}]}}]})", "expected a list"},
      {R"({"kinds": {}, "relations": [{"symbols": {}, "forms": {"a": [{"terms": []}]}}]})",
       "an expression node must be an object"},
      {R"({"kinds": {}, "relations": [{"symbols": {}, "forms": {}}]})", "expected a list"},
      {with_relation(R"({"default": {"unit": "m"}})"), "r1: bad default"},
      {with_relation(R"({"default": {"value": [2]}})"), "r1: bad default"},
      {with_relation(R"({"default": {"value": "two"}})"), "invalid float literal"},
      {with_relation(R"({"default": {"value": "1_0"}})"), "invalid float literal"},
      {with_relation(R"({"default": {"value": "  "}})"), "cannot parse float from empty string"},
      {with_relation("{}", R"(, "order": ["x", "y"])"), "r1: unknown symbol y"},
      {with_relation("{}", R"(, "residual_bounded": {})"), "expected a list"},
      {with_relation("{}", R"(, "residual_terms": [{"f": "sqrt", "a": []}])"), "unsupported function sqrt"},
      {R"({"kinds": {}, "relations": [], "procedures": [{"outputs": [{"expr": {"q": [1]}}]}]})", "bad rational"},
      {R"({"kinds": {}, "relations": [], "procedures": [{"conditions": [{"text": "x > 0", "op": ">"}]}]})",
       "an expression node must be an object"},
      {R"({"kinds": {}, "relations": [], "procedures": [{"equations": [{"lhs": {"n": 1}}]}]})",
       "an expression node must be an object"},
      {R"({"kinds": {}, "relations": [], "procedures": [{"equations": [{"lhs": {"n": 1}, "rhs": {"z": 1}}]}]})",
       "unknown expression node"},
  };
  for (const Case& c : cases) EXPECT_EQ(load_error(c.text), c.error) << c.text;
  // A syntax error gives the JSON reader's message, which names where it is.
  std::string syntax = load_error("{\"kinds\": {},\n \"relations\": [,]}");
  // Only the mention of a line is checked, which leaves the reader free to word the rest of its
  // message.
  EXPECT_NE(syntax.find("line"), std::string::npos) << syntax;
}

TEST(SolverModelData, KindsAndDimensions) {
  // These kinds lie at the edge of what loads. "b" has more than eight exponents, of which the
  // surplus is ignored even though "x" is no number, and its unit is kept as text although it
  // cannot be read. "f" is no object but still becomes a kind.
  qv::Model model = load(R"({
    "kinds": {
      "a": {"dim": ["0", "1", "-2"], "unit": "m/s^2"},
      "b": {"dim": ["1", "2", "3", "4", "5", "6", "7", "8", "9", "x"], "unit": "not parsed ***"},
      "c": {"dim": ["0", "1/2"], "difference": true},
      "d": {"dim": ["0", "0.5"], "difference": "yes"},
      "e": {"dim": null, "unit": "1"},
      "f": 5
    },
    "relations": [], "skipped": [1, 2], "extra": true})");
  ASSERT_EQ(model.kinds.size(), 6u);
  const auto& a = model.kinds.at("a");
  EXPECT_EQ(a.name, "a");
  EXPECT_EQ(a.unit, "m/s^2");
  EXPECT_EQ(a.dim.exponents[1], (SmallRational{1, 1}));
  EXPECT_EQ(a.dim.exponents[2], (SmallRational{-2, 1}));
  // A list shorter than eight is filled up with 0/1, so dimensions of different written length can
  // be compared.
  EXPECT_EQ(a.dim.exponents[7], (SmallRational{0, 1}));
  EXPECT_FALSE(a.difference);
  EXPECT_EQ(model.kinds.at("b").dim.exponents[7], (SmallRational{8, 1}));
  EXPECT_EQ(model.kinds.at("b").unit, "not parsed ***");
  EXPECT_EQ(model.kinds.at("c").dim.exponents[1], (SmallRational{1, 2}));
  EXPECT_TRUE(model.kinds.at("c").difference);
  // "0.5" and "1/2" read as the same fraction, so the two dimensions are equal.
  EXPECT_EQ(model.kinds.at("d").dim, model.kinds.at("c").dim);
  // Only the JSON value true sets the flag; the text "yes" does not.
  EXPECT_FALSE(model.kinds.at("d").difference);
  EXPECT_EQ(model.kinds.at("e").dim, qv::Dimension{});
  EXPECT_EQ(model.kinds.at("f").dim, qv::Dimension{});
  EXPECT_TRUE(model.relations.empty());
  EXPECT_TRUE(model.procedures.empty());
  // The pointer can be followed even when the pack has no "terms"; it then leads to a JSON null.
  EXPECT_TRUE(model.terms->is_null());
  EXPECT_EQ(model.native_hook, nullptr);
}

TEST(SolverModelData, ProceduresAndTheirInputs) {
  // The fixture mixes well-formed entries with wrong types and numbers at the limits of their
  // ranges. None of these may fail the load; the checks below say what becomes of each one.
  qv::Model model = load(R"json({
    "model": "m1", "distribution": "d1", "version": "1.0", "kinds": {}, "relations": [],
    "terms": {"sign": [1]}, "forms": [{"q": "?"}, 3],
    "labels": {"flow": ["flow_rate", "plain"], "one": ["x"], "three": ["a", "b", "c"], "num": ["length", 2], "s": "x"},
    "procedures": [
      {"key": "p1", "name": "P one", "method": "Q = v A", "primary": "Q", "native": true, "topic": "t",
       "assumptions": ["a1", 2, "a2"], "structured_example": "solve('p1')", "keywords": ["k"],
       "templates": ["t1", "t2"], "questions": ["q1"],
       "inputs": [
         {"symbol": "n", "kind": "integer", "meaning": "count", "type": "integer", "min": 3, "max": 2.5},
         {"symbol": "b", "required": false, "min": "3", "max": 1e999, "min_length": 2, "max_length": 2.0},
         {"symbol": "c", "type": "choice", "choices": ["strip", 1, "square"], "min": -0, "min_length": -1,
          "max_length": 18446744073709551615},
         {"symbol": "d", "min": 9223372036854775807, "max": 1e300, "max_length": 18446744073709551616},
         "not an object"
       ],
       "outputs": [{"symbol": "Q", "kind": "flow_rate", "meaning": "discharge", "expr": null},
                   {"symbol": "v", "expr": {"*": [{"s": "Q"}, {"n": 2}]}}, {"symbol": "w"}],
       "conditions": [{"text": "Q > 0", "diff": {"s": "Q"}, "op": ">"}],
       "equations": [{"lhs": {"s": "Q"}, "rhs": {"n": 1}}]},
      "not an object"
    ]})json");
  EXPECT_EQ(model.model, "m1");
  EXPECT_EQ(model.distribution, "d1");
  EXPECT_EQ(model.version, "1.0");
  EXPECT_EQ(model.forms.size(), 2u);
  EXPECT_TRUE(model.terms->is_object());
  // A label must be a list of exactly two entries, which drops "one", "three" and "s". In "num"
  // the second entry is no text, so the label stays but its role is empty.
  ASSERT_EQ(model.labels.size(), 2u);
  EXPECT_EQ(model.labels.at("flow").kind, "flow_rate");
  EXPECT_EQ(model.labels.at("flow").role, "plain");
  EXPECT_EQ(model.labels.at("num").kind, "length");
  EXPECT_EQ(model.labels.at("num").role, "");

  // An entry that is no object still takes its place in the list with default values, so positions
  // match those in the pack. The same holds for the fifth input.
  ASSERT_EQ(model.procedures.size(), 2u);
  const qv::ProcedureSpec& p = model.procedures[0];
  EXPECT_EQ(p.key, "p1");
  EXPECT_EQ(p.name, "P one");
  EXPECT_EQ(p.method, "Q = v A");
  EXPECT_EQ(p.primary, "Q");
  EXPECT_TRUE(p.native);
  // The 2 between the two texts is dropped, and the order of the rest is kept.
  EXPECT_EQ(p.assumptions, (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(p.structured_example, "solve('p1')");
  EXPECT_EQ(p.templates.size(), 2u);
  ASSERT_EQ(p.inputs.size(), 5u);

  const qv::InputSpec& n = p.inputs[0];
  EXPECT_TRUE(n.required);
  EXPECT_EQ(n.type, "integer");
  // Both bounds are kept as given, though the minimum 3 lies above the maximum 2.5: the load does
  // not compare them. Each bound has its value as a double and also a text.
  ASSERT_TRUE(n.min && n.max);
  EXPECT_EQ(n.min->value, 3.0);
  EXPECT_EQ(n.min->text, "3");
  EXPECT_EQ(n.max->value, 2.5);
  EXPECT_EQ(n.max->text, "2.5");

  const qv::InputSpec& b = p.inputs[1];
  EXPECT_FALSE(b.required);
  EXPECT_FALSE(b.min);  // a string is no bound
  EXPECT_FALSE(b.max);  // nor is a number beyond the double range
  // A length must be written as a whole number: 2 is taken, while 2.0 counts as no limit.
  EXPECT_EQ(b.min_length, 2u);
  EXPECT_FALSE(b.max_length);

  const qv::InputSpec& c = p.inputs[2];
  EXPECT_EQ(c.choices, (std::vector<std::string>{"strip", "square"}));
  // The integer -0 is written without its sign.
  EXPECT_EQ(c.min->text, "0");
  // A negative length is dropped like a missing one.
  EXPECT_FALSE(c.min_length);
  // 2^64 - 1 is the largest length that fits. The next input asks for 2^64, which is dropped
  // rather than wrapped round to 0.
  EXPECT_EQ(c.max_length, UINT64_MAX);

  const qv::InputSpec& d = p.inputs[3];
  // The text has to come from the integer, not from the double: 2^63 - 1 has no exact double and
  // would round to 9223372036854775808.
  EXPECT_EQ(d.min->text, "9223372036854775807");
  EXPECT_EQ(d.max->text, "1e+300");
  EXPECT_FALSE(d.max_length);

  EXPECT_EQ(p.inputs[4].symbol, "");
  EXPECT_TRUE(p.inputs[4].required);

  ASSERT_EQ(p.outputs.size(), 3u);
  // An "expr" of null means the same as none at all, as with the third output.
  EXPECT_FALSE(p.outputs[0].expr);
  ASSERT_TRUE(p.outputs[1].expr);
  EXPECT_EQ(p.outputs[1].expr->kind, qv::ExprTree::Kind::Product);
  EXPECT_FALSE(p.outputs[2].expr);
  ASSERT_EQ(p.conditions.size(), 1u);
  EXPECT_EQ(p.conditions[0].op, ">");
  EXPECT_EQ(p.conditions[0].text, "Q > 0");
  EXPECT_EQ(p.equations.size(), 1u);

  EXPECT_EQ(model.procedures[1].key, "");
  EXPECT_FALSE(model.procedures[1].native);
}

// Each output carries its kind's SI unit from the load on: none for
// "number", for a kind the model lacks, or for an output without a kind.
TEST(SolverModelData, OutputsCarryTheirUnits) {
  qv::Model model = load(R"({
    "kinds": {"flow_rate": {"dim": ["0", "3", "-1"], "unit": "m^3/s"}, "number": {"dim": [], "unit": "1"}},
    "relations": [],
    "procedures": [{"key": "p", "outputs": [{"symbol": "Q", "kind": "flow_rate"}, {"symbol": "n", "kind": "number"},
                                            {"symbol": "x", "kind": "unknown"}, {"symbol": "w"}]}]})");
  ASSERT_EQ(model.procedures.size(), 1u);
  std::vector<std::optional<std::string>> units;
  for (const qv::OutputSpec& output : model.procedures[0].outputs) units.push_back(output.unit);
  // The comparison is between optionals, so the empty texts must really be set; an output whose
  // unit was left unset would fail here.
  EXPECT_EQ(units, (std::vector<std::optional<std::string>>{"m^3/s", "", "", ""}));
}

// Each quantity input carries its kind and that kind's unit read, and each
// choice input its choices lowered, from the load on.
TEST(SolverModelData, InputsCarryTheirKindsAndLoweredChoices) {
  // The inputs cover a readable unit, an unreadable one, the kind "number", an unknown kind, a
  // choice and a vector. Only the first may end up with both a kind and a read unit.
  qv::Model model = load(R"({
    "kinds": {"length": {"dim": ["0", "1"], "unit": "m"}, "odd": {"dim": ["0", "1"], "unit": "furlong"},
              "number": {"dim": [], "unit": "1"}},
    "relations": [],
    "procedures": [{"key": "p", "inputs": [
      {"symbol": "L", "kind": "length"}, {"symbol": "F", "kind": "odd", "type": "number"},
      {"symbol": "n", "kind": "number"}, {"symbol": "x", "kind": "unknown"},
      {"symbol": "c", "type": "choice", "choices": ["Strip", "\u00C9TOILE"]},
      {"symbol": "v", "kind": "length", "type": "vector"}]}]})");
  ASSERT_EQ(model.procedures.size(), 1u);
  const std::vector<qv::InputSpec>& inputs = model.procedures[0].inputs;
  ASSERT_EQ(inputs.size(), 6u);
  const auto& length = inputs[0].quantity;
  // The quantity, its kind and its unit can each be missing, so all three are asserted before they
  // are followed.
  ASSERT_TRUE(length && length->kind && length->si_unit);
  EXPECT_EQ(length->kind->unit, "m");
  EXPECT_TRUE(length->si_unit->dim == model.kinds.at("length").dim);
  // The metre is itself the SI unit of length, hence the factor 1.
  EXPECT_EQ(length->si_unit->factor, 1.0);
  // A unit that does not read is read again, for its error, at each solve.
  ASSERT_TRUE(inputs[1].quantity && inputs[1].quantity->kind);
  // The kind is set all the same, so code that finds a kind must not take the unit for granted.
  EXPECT_FALSE(inputs[1].quantity->si_unit);
  // "number" and an unknown kind end up alike: the input is still a quantity, but one without a
  // kind.
  for (std::size_t plain : {2, 3}) {
    ASSERT_TRUE(inputs[plain].quantity) << plain;
    EXPECT_FALSE(inputs[plain].quantity->kind) << plain;
  }
  EXPECT_FALSE(inputs[4].quantity);
  // Lowering reaches beyond ASCII. The escape in the pack sits in a raw string and is decoded by
  // the JSON reader, while the one expected here is encoded by the compiler, so the two agree only
  // if both give UTF-8.
  EXPECT_EQ(inputs[4].lowered_choices, (std::vector<std::string>{"strip", "\u00E9toile"}));
  // A vector is no quantity input, even though its kind is a known one.
  EXPECT_FALSE(inputs[5].quantity);
}

TEST(SolverModelData, Relations) {
  // The symbols are listed in another order than "order" gives, and some optional parts have the
  // wrong type on purpose, such as a text for the default of "m" or a number for an "alt".
  qv::Model model = load(R"({"kinds": {}, "relations": [{
      "key": "r1", "name": "R", "equation": "F = m a", "lhs": "F", "family": "mech",
      "order": ["F", "m", "a"],
      "symbols": {"a": {"kind": "acceleration", "role": "", "default": {"value": " 2.5 ", "unit": "m/s^2"}},
                  "F": {"kind": "force", "desc": "net force", "sign": "positive",
                        "default": {"value": 1e999, "assumption": "unit force", "unless": ["x", 3]}},
                  "m": {"default": "heavy"},
                  "unused": {"default": {}}},
      "forms": {"F": [{"form": {"*": [{"s": "m"}, {"s": "a"}]}, "terms": [{"s": "m"}], "bounded_terms": [],
                       "alt": {"n": 1}, "variants": [{"n": 2}, {"n": 3}]}],
                "m": [{"form": {"s": "F"}, "terms": [], "bounded_terms": [], "alt": 5, "variants": {}}]},
      "assumptions": ["rigid"], "requires": ["r"], "excludes": ["e"], "dimensions_consistent": true,
      "residual_terms": [{"n": 1}], "residual_bounded": [], "examples": ["ex"]}]})");
  ASSERT_EQ(model.relations.size(), 1u);
  const qv::RelationSpec& r = model.relations[0];
  EXPECT_EQ(r.key, "r1");
  EXPECT_EQ(r.equation, "F = m a");
  EXPECT_EQ(r.family, "mech");
  // "order" decides which symbols are taken and in what sequence: F, m, a, although "a" is listed
  // first. "unused" is not named there, so its empty default, which lacks a value, does not fail
  // the load.
  ASSERT_EQ(r.symbols.size(), 3u);
  EXPECT_EQ(r.symbols[0].name, "F");
  EXPECT_EQ(r.symbols[0].sign, "positive");
  // A missing role becomes "plain", and so does the empty role given for "a".
  EXPECT_EQ(r.symbols[0].role, "plain");
  ASSERT_TRUE(r.symbols[0].default_value);
  EXPECT_EQ(r.symbols[0].default_value->value, 0.0);  // a number beyond the double range
  EXPECT_EQ(r.symbols[0].default_value->assumption, "unit force");
  // The 3 in "unless" is no text and is left out.
  EXPECT_EQ(r.symbols[0].default_value->unless, (std::vector<std::string>{"x"}));
  EXPECT_EQ(r.symbols[1].name, "m");
  // A default that is no object counts as none, unlike an object without a usable value, which
  // fails the load.
  EXPECT_FALSE(r.symbols[1].default_value);
  EXPECT_EQ(r.symbols[1].sign, "any");
  // The value was given as the text " 2.5 ", so blanks around a number are accepted.
  EXPECT_EQ(r.symbols[2].default_value->value, 2.5);
  EXPECT_EQ(r.symbols[2].default_value->unit, "m/s^2");
  EXPECT_FALSE(r.symbols[2].default_value->assumption);
  EXPECT_EQ(r.symbols[2].role, "plain");
  ASSERT_EQ(r.forms.size(), 2u);
  const qv::RelationForm& f = r.forms.at("F").at(0);
  EXPECT_TRUE(f.alt);
  EXPECT_EQ(f.variants.size(), 2u);
  EXPECT_EQ(f.terms.size(), 1u);
  const qv::RelationForm& m = r.forms.at("m").at(0);
  // Only "alt" and "variants" are lenient like this: 5 and {} simply leave them empty, whereas a
  // faulty "form" or "terms" fails the load.
  EXPECT_FALSE(m.alt);
  EXPECT_TRUE(m.variants.empty());
  EXPECT_EQ(r.requirements, (std::vector<std::string>{"r"}));
  EXPECT_TRUE(r.dimensions_consistent);
  EXPECT_EQ(r.residual_terms.size(), 1u);
  EXPECT_EQ(r.examples, (std::vector<std::string>{"ex"}));
}

}  // namespace

TEST(SolverModelData, FormsAreReadWhenFirstUsed) {
  // The model keeps its own copy of the forms' text: the caller's text may
  // be gone before the forms are first used.
  auto text = std::make_unique<std::string>(
      R"({"kinds": {}, "relations": [], "forms": [{"q": "Weir head?", "outcome": "NEEDS_INPUT"}, [1, 2]]})");
  auto loaded = qv::load_pack(*text);
  ASSERT_TRUE(loaded.ok());
  // Overwriting the text before it is freed makes a leftover reference show itself: it would read
  // blanks instead of happening to find the old bytes still in place.
  std::fill(text->begin(), text->end(), ' ');
  text.reset();
  // The copy is made before any form has been read, so both the copy and the original have to be
  // able to read the forms afterwards.
  const qv::Model copy = loaded.value();
  ASSERT_EQ(copy.forms.size(), 2u);
  EXPECT_EQ(qv::json_write(copy.forms[0]), R"({"q":"Weir head?","outcome":"NEEDS_INPUT"})");
  EXPECT_EQ(qv::json_write(loaded.value().forms[1]), "[1,2]");

  // Forms that are no list are none; faulty ones fail the load like any fault.
  EXPECT_TRUE(load(R"({"kinds": {}, "relations": [], "forms": {"q": 1}})").forms.empty());
  // The column counts from the start of the whole pack, not of the forms: the bracket after the
  // stray comma is character 51.
  EXPECT_EQ(load_error(R"({"kinds": {}, "relations": [], "forms": [{"q": 1},]})"),
            "trailing comma at line 1 column 51");
}

// The form count comes from the text, before the forms are read; it must be
// the count the reading gives, whatever the forms' texts hold.
TEST(SolverModelData, FormsAreCountedWithoutReadingThem) {
  // The texts try to mislead a count made from brackets and commas alone. The third holds both
  // inside strings and nested lists but is a single form, and the fourth has seven items, among
  // them an escaped quote and a string that ends in an escaped backslash.
  const char* const lists[] = {
      "[]",
      " [ ] ",
      R"([{"q": "a ] b, [c", "inputs": {"x": [1, [2, {"y": "]"}]]}}])",
      R"([1, "two, \"three\"", [4, 5], {"q": "\\"}, null, true, -0.5e3])",
      "[\n  {\"q\": \"?\"} ,\n  {\"q\": \"??\"}\n]",
  };
  for (const char* list : lists) {
    const std::string text = std::string(R"({"kinds": {}, "relations": [], "forms": )") + list + "}";
    // Both kinds of source must give the same count. "text" is declared outside this loop and so
    // outlives each pack loaded from it, whether or not the pack keeps a copy.
    for (const qv::PackText source : {qv::PackText::Transient, qv::PackText::Embedded}) {
      auto loaded = qv::load_pack(text, source);
      ASSERT_TRUE(loaded.ok()) << list;
      const qv::FormList& forms = loaded.value().forms;
      // The size is taken before the forms are walked, while it still comes from the text. Walking
      // them reads them, and the size is then asked for again to show that it has not changed.
      const std::size_t counted = forms.size();
      EXPECT_EQ(counted, static_cast<std::size_t>(std::distance(forms.begin(), forms.end()))) << list;
      EXPECT_EQ(forms.size(), counted) << list;
    }
  }
  // A list built from values counts a null as an item like any other.
  EXPECT_EQ(qv::FormList({qv::Json("a"), qv::Json()}).size(), 2u);
  EXPECT_EQ(qv::FormList().size(), 0u);
}
