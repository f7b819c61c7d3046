/*
 * Follows a computation from a capability's form, through the request JSON, to the outcome a page
 * shows. The earlier tests mostly build small forms by hand and look at one stage alone, such as
 * the request text or the reading of an outcome. The end-to-end tests mostly run compute_outcome
 * on the civil model, which returns the outcome together with the request it sent. That request is
 * also the key to the thread's last solution, so figures have to be asked for after their own
 * solve and before the next one.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "capability_form.hpp"
#include "civil/model_instance.hpp"
#include "compute.hpp"
#include "figure_render.hpp"
#include "qv/figures/figures_entry.hpp"
#include "qv/solver/last_solution.hpp"
#include "qv/solver/solve_json.hpp"

using desktop::build_capability_form;
using desktop::CapabilityForm;
using desktop::ComputeOutcome;
using desktop::FormInput;

namespace {

// Only the fields given here are set; meaning, required and the example fields keep the defaults
// of FormInput, and tests that need others assign them afterwards.
FormInput row(std::string symbol, std::string value, std::string unit = "", std::string si_unit = "",
              std::string type = "number") {
  FormInput input;
  input.symbol = std::move(symbol);
  input.value = std::move(value);
  input.unit = std::move(unit);
  input.si_unit = std::move(si_unit);
  input.input_type = std::move(type);
  return input;
}

// The key "k" is what ties such a form to a hand-made document: tests fill caps["k"] or
// explain["k"] so that read_outcome finds their entries.
CapabilityForm form_of(std::vector<FormInput> rows, std::optional<std::string> target = std::nullopt) {
  CapabilityForm form;
  form.key = "k";
  form.inputs = std::move(rows);
  form.target = std::move(target);
  form.model_id = "civil_engineering";
  return form;
}

// Relies on the civil model being the first entry, since the tests pass it together with forms
// built for civil_engineering.
const desktop::ModelEntry& civil_entry() { return desktop::model_entries()[0]; }

}  // namespace

TEST(ComputeForm, StartsFromTheWorkedExample) {
  const auto form = build_capability_form("manning_velocity");
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(form->model_id, "civil_engineering");
  EXPECT_FALSE(form->target.has_value());
  EXPECT_FALSE(form->choose_target);
  ASSERT_EQ(form->inputs.size(), 3u);
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> rows = {
      {"R", "0.8", "m", "m"}, {"S", "0.0005", "", ""}, {"n", "0.015", "", ""}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FormInput& input = form->inputs[i];
    EXPECT_EQ(input.symbol, std::get<0>(rows[i]));
    EXPECT_EQ(input.value, std::get<1>(rows[i]));
    EXPECT_EQ(input.unit, std::get<2>(rows[i]));
    EXPECT_EQ(input.si_unit, std::get<3>(rows[i]));
    // The form keeps the example beside the editable value and unit, so both pairs are equal until
    // a field is changed.
    EXPECT_EQ(input.example_value, input.value);
    EXPECT_EQ(input.example_unit, input.unit);
    EXPECT_EQ(input.input_type, "number");
    EXPECT_TRUE(input.required);
  }
  EXPECT_EQ(form->inputs[0].meaning, "hydraulic radius");
  // An unknown key gives no form at all, not an empty one.
  EXPECT_FALSE(build_capability_form("no_such_capability").has_value());

  // Values in the units the worked question states them in.
  const auto horton = build_capability_form("horton_infiltration");
  ASSERT_TRUE(horton.has_value());
  std::vector<std::pair<std::string, std::string>> stated;
  for (const FormInput& input : horton->inputs) stated.emplace_back(input.value, input.unit);
  EXPECT_EQ(stated, (std::vector<std::pair<std::string, std::string>>{
                        {"75", "mm/h"}, {"10", "mm/h"}, {"4", "1/h"}, {"1", "h"}}));
}

TEST(ComputeForm, AnOptionalInputWithoutExampleStartsEmpty) {
  const auto form = build_capability_form("terzaghi_bearing_capacity");
  // Skips instead of failing when no form can be built for this key, so the checks below only run
  // on real rows.
  if (!form) GTEST_SKIP() << "terzaghi_bearing_capacity has no model data yet";
  const auto fs = std::find_if(form->inputs.begin(), form->inputs.end(), [](const FormInput& i) { return i.symbol == "FS"; });
  ASSERT_NE(fs, form->inputs.end());
  // Being not required is what makes the empty start acceptable: a blank row is left out of the
  // request, and page_message does not ask for it.
  EXPECT_FALSE(fs->required);
  EXPECT_EQ(fs->value, "");
}

TEST(ComputeForm, ARelationOffersItsTarget) {
  // The model is made by hand to reach the fallbacks. The kind "cross_area" of A is not
  // registered, so A has no SI unit, and its empty meaning is replaced by the kind's name with a
  // space for the underscore. The kind "length" is registered with the unit "m".
  qv::Model model;
  qv::QuantityKind length;
  length.name = "length";
  length.unit = "m";
  model.kinds["length"] = length;
  qv::RelationSpec relation;
  relation.key = "rel";
  relation.lhs = "A";
  relation.symbols.push_back({"A", "cross_area", "", "plain", "any", std::nullopt});
  relation.symbols.push_back({"b", "length", "width", "plain", "any", qv::SymbolDefault{}});
  model.relations.push_back(relation);
  desktop::ModelDocument document;
  // The example's unit is left empty, so the "m" expected for b below has to come from its kind. b
  // also has a default value, which is why it is not required.
  document.caps["rel"].example["b"] = {"2", ""};
  document.caps["rel"].target = "b";

  const auto form = build_capability_form(model, &document, "civil_engineering", "rel");
  ASSERT_TRUE(form.has_value());
  EXPECT_TRUE(form->choose_target);
  EXPECT_EQ(form->target, "b");
  EXPECT_EQ(form->default_target, "b");
  ASSERT_EQ(form->inputs.size(), 2u);
  EXPECT_EQ(form->inputs[0].meaning, "cross area");
  EXPECT_EQ(form->inputs[0].si_unit, "");
  EXPECT_TRUE(form->inputs[0].required);
  EXPECT_EQ(form->inputs[1].value, "2");
  EXPECT_EQ(form->inputs[1].unit, "m");
  EXPECT_FALSE(form->inputs[1].required);

  // A document target that names no symbol gives way to the relation's own.
  document.caps["rel"].target = "zz";
  EXPECT_EQ(build_capability_form(model, &document, "civil_engineering", "rel")->target, "A");
}

TEST(ComputeRequest, SendsTheFilledRowsAsTexts) {
  struct Case {
    const char* what;
    CapabilityForm form;
    std::string request;
  };
  // Blanks around values and units are trimmed, and blank rows and the target's own row are left
  // out. The unit is appended only when the row's SI unit is neither empty nor "1": "2" with "m"
  // becomes "2 m" for a length but stays "2" for a dimensionless kind. Of a repeated symbol the
  // last value wins in the first one's place, so b=1, c=3, b=2 gives b=2, c=3.
  const Case cases[] = {
      {"only the target filled", form_of({row("Q", "5"), row("b", "  ")}, "Q"), R"({"key":"k","inputs":{},"target":"Q"})"},
      {"a length", form_of({row("b", " 2 ", " m ", "m")}), R"({"key":"k","inputs":{"b":"2 m"},"target":null})"},
      {"a dimensionless kind", form_of({row("b", "2", "m", "1")}), R"({"key":"k","inputs":{"b":"2"},"target":null})"},
      {"a blank unit", form_of({row("b", "2", "  ", "m")}), R"({"key":"k","inputs":{"b":"2"},"target":null})"},
      {"no kind", form_of({row("b", "2", "m", "")}), R"({"key":"k","inputs":{"b":"2"},"target":null})"},
      {"a repeated symbol", form_of({row("b", "1"), row("c", "3"), row("b", "2")}),
       R"({"key":"k","inputs":{"b":"2","c":"3"},"target":null})"},
      {"Unicode blanks", form_of({row("b", "\u00a02\u2003")}), R"({"key":"k","inputs":{"b":"2"},"target":null})"},
      // A value that carries a unit, or no number, goes as typed.
      {"a value with its unit", form_of({row("D", "200 mm", "m", "m")}), R"({"key":"k","inputs":{"D":"200 mm"},"target":null})"},
      {"a unit of another kind", form_of({row("D", "200 kg", "m", "m")}), R"({"key":"k","inputs":{"D":"200 kg"},"target":null})"},
      {"no number", form_of({row("D", "abc", "m", "m")}), R"({"key":"k","inputs":{"D":"abc"},"target":null})"},
      {"an exponent", form_of({row("D", "1e-5", "m", "m")}), R"({"key":"k","inputs":{"D":"1e-5 m"},"target":null})"},
      {"thousands", form_of({row("L", "1,200", "m", "m")}), R"({"key":"k","inputs":{"L":"1200 m"},"target":null})"},
      {"thousands of an integer", form_of({row("n", "12,000", "", "", "integer")}),
       R"({"key":"k","inputs":{"n":"12000"},"target":null})"},
      {"a list keeps its commas", form_of({row("L", "1,200", "", "", "vector")}),
       R"({"key":"k","inputs":{"L":"1,200"},"target":null})"},
      {"a decimal comma goes as typed", form_of({row("D", "0,3", "m", "m")}),
       R"({"key":"k","inputs":{"D":"0,3"},"target":null})"},
  };
  for (const Case& c : cases) EXPECT_EQ(desktop::build_solve_request(c.form).text, c.request) << c.what;

  // The inputs for explanations are kept apart from the texts sent: they hold a typed number and
  // the trimmed unit. The unit of y is dropped because its SI unit is "1", just as in the request.
  const auto request = desktop::build_solve_request(form_of({row("b", "2", " m", "m"), row("y", "3", "m", "1")}));
  EXPECT_EQ(qv::json_write(request.explanation_inputs),
            R"({"b":{"value":2,"unit":"m"},"y":{"value":3,"unit":""}})");
}

TEST(ComputeRequest, ReadsThousandsAndNamesAnyOtherComma) {
  // The first group may have one to three digits and each later group exactly three, all before
  // any decimal point. Text after the number is kept, as in "-2,500e3", unless it holds another
  // comma. No result means either that there is nothing to remove, as in "200", or that a comma is
  // misplaced, as in "1,20", so it is not a refusal by itself.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"1,200", "1200"},           {"12,345,678.5 m", "12345678.5 m"}, {"+1,000", "+1000"}, {"-2,500e3", "-2500e3"},
      {"1,20", std::nullopt},      {"1,2000", std::nullopt},           {"1234,567", std::nullopt},
      {"0,3", std::nullopt},       {",200", std::nullopt},             {"1,200,5", std::nullopt},
      {"1,200 m, 3", std::nullopt}, {"200", std::nullopt},             {"1.5,000", std::nullopt},
  };
  for (const auto& [value, plain] : cases) EXPECT_EQ(desktop::without_thousands_commas(value), plain) << value;

  // Thousands in a number row and commas in a list row are both accepted. In the next case D and C
  // are both unreadable, and the message names only D, the first of them.
  EXPECT_FALSE(desktop::build_solve_request(form_of({row("L", "1,200", "m", "m")})).comma_refusal);
  EXPECT_FALSE(desktop::build_solve_request(form_of({row("L", "1, 2", "", "", "vector")})).comma_refusal);
  EXPECT_EQ(desktop::build_solve_request(form_of({row("D", "0,3", "m", "m"), row("C", "1,5")})).comma_refusal,
            "D = \"0,3\" cannot be read because of its comma: write a decimal with a point (0.5), and thousands as "
            "1200 or 1,200.");
  // The explanation shows the number that was sent.
  EXPECT_EQ(qv::json_write(desktop::build_solve_request(form_of({row("L", "1,200", "m", "m")})).explanation_inputs),
            R"({"L":{"value":1200,"unit":"m"}})");
}

// A message shown begins with a capital, but a name whose case counts is
// kept as it is written.
TEST(ComputeOutcomeReading, MessagesAreSentences) {
  // The first word decides. "n" is a symbol of this form and manning_velocity is written like a
  // key, though this form's own key is "k", so both keep their small letter. "cannot" and "math"
  // are ordinary words and get a capital.
  const CapabilityForm form = form_of({row("n", "0.015"), row("PVI", "1+00x")});
  const std::pair<const char*, const char*> cases[] = {
      {"cannot read PVI='1+00x': give a number and a unit of length (e.g. '3 m').",
       "Cannot read PVI='1+00x': give a number and a unit of length (e.g. '3 m')."},
      {"math domain error", "Math domain error"},
      {"n must be positive.", "n must be positive."},
      {"manning_velocity needs R.", "manning_velocity needs R."},
      {"", ""},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(desktop::page_message("INVALID_INPUT", message, form), shown);
}

TEST(ComputeOutcomeReading, AnEmptyFieldIsNamedInTheFormsWords) {
  // Four rows cover the ways a field can stand: empty, filled, only blanks, and empty but
  // optional. Only f0 and t are to be asked for; the blanks in t count as empty, and k is passed
  // over once it is marked not required.
  CapabilityForm form = form_of({row("f0", ""), row("fc", "10"), row("t", "  "), row("k", "")});
  form.inputs[0].meaning = "initial infiltration capacity";
  form.inputs[2].meaning = "time since ponding began";
  form.inputs[3].required = false;
  const std::string engine = "k needs f0 (a); t (b). Example: solve('k', f0='1 m/s', t='3 s').";
  EXPECT_EQ(desktop::page_message("NEEDS_INPUT", engine, form),
            "Fill in f0, initial infiltration capacity; t, time since ponding began.");
  // With no required row left blank there is nothing to name, so the engine's own text is shown
  // without its example call. Under any other code, here INVALID_INPUT, the same text stays whole.
  form.inputs[0].value = "1";
  form.inputs[2].value = "2";
  EXPECT_EQ(desktop::page_message("NEEDS_INPUT", engine, form), "k needs f0 (a); t (b).");
  EXPECT_EQ(desktop::page_message("INVALID_INPUT", engine, form), engine);

  // Through the engine: one field of the worked example emptied.
  auto horton = build_capability_form("horton_infiltration");
  ASSERT_TRUE(horton.has_value());
  // A single blank stands for the emptied field, so the engine has to report the missing input by
  // itself and the page then rewords that report.
  horton->inputs[0].value = " ";
  const ComputeOutcome outcome = desktop::compute_outcome(civil_entry(), *horton).first;
  EXPECT_EQ(outcome.code, "NEEDS_INPUT");
  EXPECT_EQ(outcome.message, "Fill in f0, initial infiltration capacity.");
}

TEST(ComputeRequest, TypesTheValuesOfExplanations) {
  struct Case {
    const char* value;
    const char* type;
    std::string json;
  };
  // The row's type decides first: "TRUE" becomes a boolean only in a boolean row. Whole numbers
  // lose a plus sign and leading zeros but keep the sign of "-0", while a point or an exponent
  // gives a float, so "+2.5e3" is 2500.0. Text that is no number, or too large for a double like
  // 1e999, stays a string. Long lists keep five items at each end: 13 items leave 13 - 10 = 3
  // more.
  const Case cases[] = {
      {"TRUE", "boolean", "true"},   {"False", "boolean", "false"}, {"TRUE", "text", R"("TRUE")"},
      {"0042", "number", "42"},      {"+5", "number", "5"},         {"-0", "number", "-0"},
      {"000", "number", "0"},        {"-007", "number", "-7"},      {"1.50", "number", "1.5"},
      {"+2.5e3", "number", "2500.0"}, {"5.", "number", "5.0"},       {".5", "number", "0.5"},
      {"abc", "number", R"("abc")"}, {"1e999", "number", R"("1e999")"}, {".", "number", R"(".")"},
      {"1-2", "number", R"("1-2")"}, {"-", "number", R"("-")"},
      // A long list shortened as people read it; a short one as typed.
      {"1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 L/s", "vector", "\"1, 2, 3, 4, 5, \u2026 3 more, 9, 10, 11, 12, 13 L/s\""},
      {"[1 2 3 4 5 6 7 8 9 10 11 12 13 14]", "vector", "\"[1, 2, 3, 4, 5, \u2026 4 more, 10, 11, 12, 13, 14]\""},
      {"0, 40, 50, 30 L/s", "vector", R"("0, 40, 50, 30 L/s")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv::json_write(desktop::typed_input_value(row("x", c.value, "", "", c.type))), c.json) << c.value;
  }
}

TEST(ComputeOutcomeReading, ShowsAnsweredOutcomesOnly) {
  const CapabilityForm form = form_of({row("R", "1.2")});
  desktop::ModelDocument document;
  document.caps["k"].outputs.push_back({"n", "roughness", "-"});
  const qv::Json no_inputs = qv::Json::object();

  // A bare value without a target is shown under "value".
  ComputeOutcome bare = desktop::read_outcome(R"({"outcome":"SOLVED","message":"","value":3,"unit":"1","values":[]})",
                                              form, no_inputs, &document);
  // The result has no symbol, hence the name "value". The unit "1" marks a plain number and is
  // shown as no unit.
  EXPECT_TRUE(bare.answered);
  ASSERT_EQ(bare.lines.size(), 1u);
  EXPECT_EQ(bare.lines[0].symbol, "value");
  EXPECT_EQ(bare.lines[0].shown, "3");
  EXPECT_EQ(bare.lines[0].unit, "");

  // The seven entries under "values" include malformed ones: a null value without a unit, an array
  // holding only true, and a bare string. Each still gives a line, so positions stay the same as
  // in the JSON. The null top-level value adds no line of its own.
  ComputeOutcome full = desktop::read_outcome(
      R"({"outcome":"SOLVED","message":"m","value":null,"unit":null,)"
      R"("values":[["n",0.000012345678,"1"],["R",1.2,"m"],["t","text","s"],["v",[1,2.5]],["w",null],[true],"x"],)"
      R"("assumptions":["a",1,"b"],"name":"N","equation":"E"})",
      form, no_inputs, &document);
  ASSERT_EQ(full.lines.size(), 7u);
  // The shown text is rounded to six significant digits, and digits keeps the value in full for
  // the same line.
  EXPECT_EQ(full.lines[0].shown, "1.23457e-05");
  EXPECT_EQ(full.lines[0].digits, "0.000012345678");
  EXPECT_EQ(full.lines[0].meaning, "roughness");
  EXPECT_EQ(full.lines[0].unit, "");
  EXPECT_EQ(full.lines[1].meaning, "");  // a form row of that symbol has none
  EXPECT_EQ(full.lines[1].unit, "m");
  EXPECT_EQ(full.lines[2].shown, "text");
  EXPECT_EQ(full.lines[2].digits, "text");
  EXPECT_EQ(full.lines[3].digits, "[1,2.5]");
  EXPECT_EQ(full.lines[4].shown, "none");
  EXPECT_EQ(full.lines[5].symbol, "");
  EXPECT_EQ(full.lines[5].shown, "none");
  EXPECT_EQ(full.lines[6].symbol, "");
  EXPECT_EQ(full.method_line, "N: E");
  // The number 1 among the assumptions is dropped, since only strings are taken.
  EXPECT_EQ(full.assumptions, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(full.message, "M");  // as a sentence

  // An equation equal to the name is not repeated after a colon. This call also passes no
  // document, which is allowed and only means that no meanings come from there.
  EXPECT_EQ(desktop::read_outcome(R"({"outcome":"SOLVED","name":"N","equation":"N"})", form, no_inputs, nullptr).method_line,
            "N");

  // Not answered: nothing the outcome carries is shown.
  ComputeOutcome unsolved = desktop::read_outcome(
      R"({"outcome":"INVALID_INPUT","message":"R must be positive","value":1,"values":[["n",1,""]],"assumptions":["a"],"name":"N"})",
      form, no_inputs, &document);
  EXPECT_FALSE(unsolved.answered);
  EXPECT_EQ(unsolved.code, "INVALID_INPUT");
  EXPECT_EQ(unsolved.message, "R must be positive");
  EXPECT_TRUE(unsolved.lines.empty());
  EXPECT_TRUE(unsolved.assumptions.empty());
  EXPECT_EQ(unsolved.method_line, "");

  // An empty text, cut-off JSON, an outcome that is not a string and a missing outcome all read as
  // an internal error, so the reader never has to throw or guess a code.
  for (const char* broken : {"", "{", R"({"outcome":1,"message":"x"})", R"({"message":"x"})"}) {
    ComputeOutcome internal = desktop::read_outcome(broken, form, no_inputs, &document);
    EXPECT_EQ(internal.code, "INTERNAL_ERROR") << broken;
    EXPECT_FALSE(internal.answered);
  }
  EXPECT_EQ(desktop::read_outcome("", form, no_inputs, &document).message, "");
}

// A plain number counted in a unit its meaning names at its end shows it.
TEST(ComputeOutcomeReading, APlainNumberShowsTheUnitItsMeaningNames) {
  const CapabilityForm form = form_of({row("R", "1.2")});
  desktop::ModelDocument document;
  // Only a closing bracket at the very end that holds a real unit counts. "(unbiased)" is no unit,
  // and the bracket ending the meaning of Cc is the divisor of a formula, so both lines stay
  // without one. T has a unit in the outcome itself and keeps that.
  const std::pair<const char*, const char*> outputs[] = {{"T_m2_d", "transmissivity (m^2/day)"},
                                                        {"LL", "liquid limit (%)"},
                                                        {"skew", "skew coefficient of log10 Q (unbiased)"},
                                                        {"Cc", "coefficient of curvature D30^2/(D10 D60)"},
                                                        {"T", "transmissivity (m^2/s)"}};
  for (const auto& [symbol, meaning] : outputs) document.caps["k"].outputs.push_back({symbol, meaning, "-"});
  const ComputeOutcome outcome = desktop::read_outcome(
      R"({"outcome":"SOLVED","message":"","value":1,"unit":"1","values":[["T_m2_d",324.5,""],["LL",45,"1"],)"
      R"(["skew",0.2,""],["Cc",1.1,""],["T",0.0037,"m^2/s"]]})",
      form, qv::Json::object(), &document);
  std::vector<std::string> units;
  for (const desktop::ValueLine& line : outcome.lines) units.push_back(line.unit);
  EXPECT_EQ(units, (std::vector<std::string>{"m^2/day", "%", "", "", "m^2/s"}));
}

// A result a question asked in a unit comes first, in that unit, from the
// value computed here; one of another kind says it cannot be given so.
// Expected values: the SI value over the unit's factor, rounded to 12
// significant digits (2.88850514103 / 0.3048 = 9.476722903641733).
TEST(ComputeOutcomeReading, AResultAskedInAUnitLeadsInIt) {
  struct Case {
    const char* symbol;
    const char* unit;
    const char* digits;  // empty: refused
    const char* shown;
  };
  // Each row asks for one symbol in one unit; empty digits mark a unit that must be refused. The
  // refusals cover a unit of another kind, an unknown unit and a temperature with an offset. For
  // Sf the factor of per cent is 0.01, so 0.00577701028205 becomes 0.577701028205.
  const Case cases[] = {
      {"hf", "ft", "9.47672290364", "9.47672"},
      {"Q", "cfs", "1.05944000164", "1.05944"},      // 0.03 / 0.028316846592
      {"Q", "ft^3/s", "1.05944000164", "1.05944"},
      {"P", "hp", "1.3410220896", "1.34102"},        // 1000 / 745.69987158227022
      {"Sf", "%", "0.577701028205", "0.577701"},     // a plain number in per cent
      {"hf", "kg", "", ""},
      {"hf", "furlongs of doubt", "", ""},
      {"T", "K", "", ""},                            // an offset unit is not converted
  };
  const std::string outcome_json =
      R"({"outcome":"SOLVED","message":"","values":[["V",0.954929658551,"m/s"],["hf",2.88850514103,"m"],)"
      R"(["Q",0.03,"m^3/s"],["P",1000,"W"],["Sf",0.00577701028205,""],["T",20,"°C"]]})";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " in " + c.unit);
    CapabilityForm form = form_of({row("D", "0.2")});
    form.asked_unit.emplace(c.symbol, c.unit);
    const ComputeOutcome outcome = desktop::read_outcome(outcome_json, form, qv::Json::object(), nullptr);
    // V stands first in the JSON and is never asked for, so a correct first line proves that the
    // asked result was moved. The count of six shows that it was moved and not copied.
    ASSERT_EQ(outcome.lines.size(), 6u);
    const desktop::ValueLine& first = outcome.lines.front();
    EXPECT_EQ(first.symbol, c.symbol);
    for (std::size_t i = 1; i < outcome.lines.size(); ++i) EXPECT_FALSE(outcome.lines[i].asked);
    // A refused request still brings its line to the front, where the reason names the unit as it
    // was asked. The line then has no converted value.
    if (*c.digits == '\0') {
      EXPECT_FALSE(first.asked);
      EXPECT_NE(first.asked_refused.find(std::string("Asked in ") + c.unit), std::string::npos) << first.asked_refused;
      continue;
    }
    ASSERT_TRUE(first.asked);
    EXPECT_EQ(first.asked->unit, c.unit);
    EXPECT_EQ(first.asked->digits, c.digits);
    EXPECT_EQ(first.asked->shown, c.shown);
    EXPECT_TRUE(first.asked_refused.empty());
  }
}

TEST(ComputeOutcomeReading, ExplainsWithTheFirstTemplateThatFills) {
  const CapabilityForm form = form_of({row("C", "60")});
  const auto request = desktop::build_solve_request(form);
  desktop::ModelDocument document;
  const char* outcome = R"({"outcome":"SOLVED","message":"","value":0.5,"unit":"1","values":[["n",0.5,"1"]]})";
  struct Case {
    std::optional<std::string> standard, short_text;
    std::optional<std::string> shown;
  };
  // The standard template is tried first and the short one after it. A template is passed over
  // when it is absent, empty or has a placeholder without a value, such as {in:Missing}. When
  // neither can be filled there is no explanation, rather than a text with gaps.
  const Case cases[] = {
      {"n is {out:n}, from C.", "short {out:n}", "n is 0.5, from C."},
      {"uses {in:Missing}", "n = {out:n}", "n = 0.5"},
      {"", "n = {out:n}", "n = 0.5"},
      {std::nullopt, "n = {out:n}", "n = 0.5"},
      {"{in:X}", "{out:Y}", std::nullopt},
  };
  for (const Case& c : cases) {
    document.explain["k"] = {c.standard, c.short_text};
    EXPECT_EQ(desktop::read_outcome(outcome, form, request.explanation_inputs, &document).explanation, c.shown);
  }
  document.explain.clear();
  EXPECT_FALSE(desktop::read_outcome(outcome, form, request.explanation_inputs, &document).explanation.has_value());
}

TEST(ComputeEndToEnd, ManningFromChezy) {
  auto form = build_capability_form("manning_from_chezy");
  ASSERT_TRUE(form.has_value());
  // The rows are taken by position: the first is C and the second R, as the request below
  // confirms. Their units are not set here, so "m^0.5/s" and "m" come from the prefilled form.
  form->inputs[0].value = "60";
  form->inputs[1].value = "1.2";
  const auto [outcome, request] = desktop::compute_outcome(civil_entry(), *form);
  EXPECT_EQ(request, R"({"key":"manning_from_chezy","inputs":{"C":"60 m^0.5/s","R":"1.2 m"},"target":null})");
  EXPECT_EQ(outcome.code, "SOLVED");
  EXPECT_TRUE(outcome.answered);
  ASSERT_EQ(outcome.lines.size(), 1u);
  EXPECT_EQ(outcome.lines[0].symbol, "n");
  // By hand: 1.2^(1/6) is about 1.030853, and divided by 60 that gives about 0.01718089.
  EXPECT_EQ(outcome.lines[0].digits, "0.0171808886814");
  EXPECT_EQ(outcome.lines[0].shown, "0.0171809");
  EXPECT_EQ(outcome.lines[0].meaning, "Manning roughness coefficient");
  EXPECT_EQ(outcome.method_line, "Manning's n from a Chezy coefficient: n = R^(1/6)/C");
  EXPECT_EQ(outcome.assumptions, std::vector<std::string>{"C, R > 0"});
  EXPECT_GE(outcome.ms, 0.0);
}

TEST(ComputeEndToEnd, AValueTypedWithItsUnitUsesIt) {
  auto form = build_capability_form("hazen_williams_head_loss");
  ASSERT_TRUE(form.has_value());
  // Works on a copy of the form, so each call starts from the worked example and differs from it
  // only in D.
  auto solve_with_d = [&](const std::string& value, const std::string& unit) {
    CapabilityForm changed = *form;
    for (FormInput& input : changed.inputs) {
      if (input.symbol != "D") continue;
      input.value = value;
      input.unit = unit;
    }
    return desktop::compute_outcome(civil_entry(), changed).first;
  };
  const ComputeOutcome metres = solve_with_d("0.2", "m");
  ASSERT_TRUE(metres.answered) << metres.message;
  // A unit typed in the value wins over the unit field: "200mm" with "ft" selected is still 0.2 m.
  // The digits are compared as text, so the conversion must not change even the last digit that is
  // given.
  for (const auto& [value, unit] : {std::pair{"200 mm", "m"}, {"200mm", "ft"}, {"20 cm", ""}, {"200", "mm"}}) {
    const ComputeOutcome typed = solve_with_d(value, unit);
    ASSERT_TRUE(typed.answered) << value << ": " << typed.message;
    EXPECT_EQ(typed.lines[0].digits, metres.lines[0].digits) << value;
  }
  // A refusal quotes what was typed.
  const ComputeOutcome kilograms = solve_with_d("200 kg", "m");
  // The message must name the typed kg, and "kg m" must not occur in it, which would show that the
  // field's unit had been appended to a value that already had one.
  EXPECT_FALSE(kilograms.answered);
  EXPECT_NE(kilograms.message.find("'kg'"), std::string::npos) << kilograms.message;
  EXPECT_EQ(kilograms.message.find("kg m"), std::string::npos) << kilograms.message;
  const ComputeOutcome words = solve_with_d("two hundred", "mm");
  EXPECT_NE(words.message.find("D='two hundred'"), std::string::npos) << words.message;
  const ComputeOutcome comma = solve_with_d("0,2", "m");
  EXPECT_EQ(comma.code, "INVALID_INPUT");
  EXPECT_EQ(comma.message.rfind("D = \"0,2\" cannot be read because of its comma", 0), 0u) << comma.message;
  // 1,200 mm has to be read as 1200 mm, that is 1.2 m; read as a decimal comma it would be 1.2 mm.
  const ComputeOutcome thousands = solve_with_d("1,200", "mm");
  ASSERT_TRUE(thousands.answered) << thousands.message;
  EXPECT_EQ(thousands.lines[0].digits, solve_with_d("1.2", "m").lines[0].digits);
}

TEST(ComputeEndToEnd, OutcomeKeysStandInTheirOrder) {
  const std::string text = qv::solve_json(civil::shared_model(),
                                          R"({"key":"manning_from_chezy","inputs":{"C":"60","R":"1.2"},"target":"n"})");
  auto read = qv::json_read(text);
  ASSERT_TRUE(read.ok());
  const std::vector<std::string> order = {"outcome", "message", "value", "unit", "solved_for", "si", "values",
                                          "target", "phrase", "assumptions", "name", "equation"};
  // The search for each key starts just after the place of the one before. Keys may therefore be
  // missing, but an unknown, repeated or misplaced key is not found and fails the test.
  std::size_t next = 0;
  for (const auto& [key, value] : read.value().members()) {
    const auto at = std::find(order.begin() + static_cast<long>(next), order.end(), key);
    ASSERT_NE(at, order.end()) << key << " out of order in " << text;
    next = static_cast<std::size_t>(at - order.begin()) + 1;
  }
  for (const char* always : {"outcome", "message", "value", "unit"}) EXPECT_NE(read.value().find(always), nullptr);
}

TEST(ComputeEndToEnd, EachComputationReplacesTheThreadsLastSolution) {
  auto form = build_capability_form("manning_from_chezy");
  ASSERT_TRUE(form.has_value());
  const auto first = desktop::compute_outcome(civil_entry(), *form);
  // The slot's key is derived from the request JSON, so the request returned with an outcome is
  // enough to tell whose solution is stored.
  ASSERT_TRUE(qv::last_solution_slot().has_value());
  EXPECT_EQ(qv::last_solution_slot()->cache_key, qv::figure_cache_key(qv::json_read(first.second).value()));

  form->inputs[0].value = "55";
  const auto second = desktop::compute_outcome(civil_entry(), *form);
  ASSERT_TRUE(qv::last_solution_slot().has_value());
  EXPECT_EQ(qv::last_solution_slot()->cache_key, qv::figure_cache_key(qv::json_read(second.second).value()));
  // Without this difference the check above would also pass if the second solve had left the first
  // solution in place.
  EXPECT_NE(first.second, second.second);

  // A negative C breaks the relation's assumption C > 0. The failed solve has to empty the slot,
  // or figures could be drawn from the solution before it.
  form->inputs[0].value = "-1";
  const auto unsolved = desktop::compute_outcome(civil_entry(), *form);
  EXPECT_FALSE(unsolved.first.answered);
  EXPECT_FALSE(qv::last_solution_slot().has_value());
}

TEST(ComputeEndToEnd, EveryWorkedExampleSolvesAndDrawsItsFigures) {
  const desktop::ModelDocument* document = desktop::model_document("civil_engineering");
  ASSERT_NE(document, nullptr);
  ASSERT_FALSE(document->caps.empty());
  for (const auto& [key, cap] : document->caps) {
    const auto form = build_capability_form(key);
    ASSERT_TRUE(form.has_value()) << key;
    const auto [outcome, request] = desktop::compute_outcome(civil_entry(), *form);
    EXPECT_EQ(outcome.code, "SOLVED") << key << ": " << outcome.message << "\n" << request;
    // An unsolved capability is already reported above, and it has no lines, stored solution or
    // figures to look at.
    if (!outcome.answered) continue;
    EXPECT_FALSE(outcome.lines.empty()) << key;
    // The figures on this thread find the solve just made.
    EXPECT_TRUE(qv::cached_solution_for(qv::json_read(request).value()).has_value()) << key;
    // Runs before the next capability is solved, because that solve replaces the stored solution.
    // A capability without figures passes through the loop unchecked.
    for (const desktop::RenderedFigure& figure : desktop::compute_figures(civil_entry().model, request, false, 1.0f)) {
      EXPECT_TRUE(figure.image) << key << " " << figure.slug;
    }
  }
}

// The untouched form of every capability computes what its first worked
// question states, to the last digit: its prefill carries the question's
// values, in the question's units.
TEST(ComputeEndToEnd, EveryUntouchedFormAnswersAsItsWorkedQuestion) {
  const qv::Model& model = civil::shared_model();
  std::set<std::string> checked;
  for (const qv::Json& worked : model.forms) {
    const qv::Json* key = worked.find("key");
    const qv::Json* inputs = worked.find("inputs");
    // The order of the tests matters: an entry without a key or inputs is skipped before its key
    // is recorded, so a later complete entry for the same capability can still be used. Once a key
    // is recorded, its further entries are passed over.
    if (key == nullptr || inputs == nullptr || !checked.insert(key->as_string()).second) continue;
    const auto form = build_capability_form(key->as_string());
    ASSERT_TRUE(form.has_value()) << key->as_string();
    qv::Json request = qv::Json::object();
    request.set("key", *key);
    request.set("inputs", *inputs);
    request.set("target", qv::Json());
    // The worked question goes straight to the engine, without the form's prefill and request
    // building. Both results are then read with read_outcome and the same document, so a
    // difference between them points to what the form sent.
    const ComputeOutcome asked = desktop::read_outcome(qv::solve_json(model, qv::json_write(request)), *form,
                                                       qv::Json::object(), desktop::model_document("civil_engineering"));
    const ComputeOutcome computed = desktop::compute_outcome(civil_entry(), *form).first;
    ASSERT_TRUE(asked.answered) << key->as_string() << ": " << asked.message;
    ASSERT_TRUE(computed.answered) << key->as_string() << ": " << computed.message;
    ASSERT_EQ(computed.lines.size(), asked.lines.size()) << key->as_string();
    for (std::size_t i = 0; i < asked.lines.size(); ++i) {
      EXPECT_EQ(computed.lines[i].symbol, asked.lines[i].symbol) << key->as_string();
      // Comparing the text of the digits also catches a prefill that was converted to another unit
      // and lost its last digit.
      EXPECT_EQ(computed.lines[i].digits, asked.lines[i].digits) << key->as_string() << " " << asked.lines[i].symbol;
      EXPECT_EQ(computed.lines[i].unit, asked.lines[i].unit) << key->as_string();
    }
  }
  // Guards against entries being skipped unnoticed by the conditions at the top of the loop. The
  // number has to be changed when a capability with a worked question is added to the model or
  // removed from it.
  EXPECT_EQ(checked.size(), 88u);
}
