// The model document's written content: counts, trees, equations checked
// against their procedures, conditions, explanations. Until every record is
// written the checks cover what exists and list what is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <set>
#include <string>

#include "capability_form.hpp"
#include "compute.hpp"
#include "document_checks.hpp"
#include "document_notation.hpp"
#include "model_document.hpp"
#include "qv/base/json.hpp"
#include "typeset_check.hpp"

using qv::Json;

namespace {

// Keys whose conditions are shown as text. CountsOfTheDocument wants an empty cond_math for these
// and one entry per condition for the rest. The set has 26 keys, so 88 - 26 = 62 records carry a
// list, which is the total that test expects. Adding or removing a key here changes that total.
const std::set<std::string> WITHOUT_COND_MATH = {
    "rankine_active_thrust", "rankine_passive_thrust", "stress_below_rectangular_load", "stress_below_strip_load",
    "stress_below_circular_load", "darcy_flow_layered_soil", "well_field_drawdown", "thiessen_polygon_rainfall",
    "unit_hydrograph_convolution", "kling_gupta_efficiency", "log_pearson_iii_design_flood",
    "nash_sutcliffe_efficiency", "phi_index", "weibull_plotting_positions", "broad_crested_weir_discharge",
    "orifice_discharge", "direct_shear_strength_parameters", "thick_clay_layer_settlement", "grain_size_coefficients",
    "liquid_limit_flow_curve", "proctor_compaction_optimum", "consolidation_settlement_nc", "area_from_offsets",
    "traverse_bowditch_adjustment", "earthwork_volume_end_areas", "levelling_rise_and_fall"};

// The topics of the document in their order, each with its keys in order.
const std::vector<std::pair<std::string, std::vector<std::string>>> TOPICS = {
    {"Foundations", {"coulomb_active_thrust", "coulomb_passive_thrust", "rankine_active_thrust", "rankine_passive_thrust", "terzaghi_bearing_capacity", "strip_footing_bearing_capacity", "stress_below_rectangular_load", "stress_below_strip_load", "stress_below_circular_load"}},
    {"Groundwater", {"darcy_flow_layered_soil", "well_field_drawdown", "falling_head_permeability", "thiem_unconfined_conductivity", "theis_drawdown", "cooper_jacob_analysis", "thiem_confined_transmissivity", "dupuit_flow_with_recharge"}},
    {"Hydrology", {"thiessen_polygon_rainfall", "unit_hydrograph_convolution", "green_ampt_infiltration", "gumbel_design_flood", "horton_infiltration", "kling_gupta_efficiency", "log_pearson_iii_design_flood", "muskingum_routing", "nash_sutcliffe_efficiency", "rational_method_peak_runoff", "phi_index", "design_return_period_for_risk", "weibull_plotting_positions", "flood_exceedance_risk", "scs_curve_number_runoff", "kirpich_time_of_concentration", "unit_hydrograph_derivation"}},
    {"Open-channel hydraulics", {"broad_crested_weir_discharge", "chezy_from_manning", "chezy_velocity", "critical_depth_circular", "critical_depth_rectangular", "critical_depth_trapezoidal", "orifice_discharge", "channel_froude_number", "hydraulic_jump_rectangular", "gradually_varied_flow_length", "manning_rectangular_discharge", "manning_trapezoidal_discharge", "manning_partially_full_pipe", "manning_velocity", "manning_from_chezy", "normal_depth_rectangular", "normal_depth_trapezoidal", "circular_channel_section", "rectangular_channel_section", "rectangular_weir_discharge", "alternate_depth_rectangular", "trapezoidal_channel_section", "v_notch_weir_discharge"}},
    {"Pipe flow and water networks", {"parallel_pipes_hazen_williams", "hazen_williams_head_loss", "hazen_williams_flow", "hardy_cross_network", "three_reservoir_problem"}},
    {"Soil mechanics", {"degree_of_consolidation", "coefficient_of_consolidation", "direct_shear_strength_parameters", "triaxial_strength_parameters", "thick_clay_layer_settlement", "grain_size_coefficients", "excess_pore_pressure_isochrone", "infinite_slope_factor_of_safety", "liquid_limit_flow_curve", "mohr_coulomb_failure_stress", "proctor_compaction_optimum", "plasticity_liquidity_index", "consolidation_settlement_nc", "consolidation_settlement_oc", "relative_density_from_unit_weights", "secondary_compression_settlement", "soil_phase_relations", "soil_phase_from_lab_masses", "consolidation_time", "effective_stress_at_depth"}},
    {"Surveying", {"area_from_offsets", "traverse_bowditch_adjustment", "earthwork_volume_end_areas", "horizontal_circular_curve", "vertical_parabolic_curve", "levelling_rise_and_fall"}},

};

// Nesting depth by recursion: a scalar counts 0 and a container one more than its deepest child,
// so an empty array or object counts 1. The node ["g",[["i","n"]]] gives 3: the inner pair 1, the
// list around it 2, the node itself 3.
std::size_t depth_of(const Json& value) {
  std::size_t deepest = 0;
  if (value.is_array()) {
    for (const Json& item : value.items()) deepest = std::max(deepest, depth_of(item));
  } else if (value.is_object()) {
    for (const auto& [key, item] : value.members()) deepest = std::max(deepest, depth_of(item));
  } else {
    return 0;
  }
  return deepest + 1;
}

// A missing document is recorded as a failure, yet the caller still gets a reference. ASSERT_NE
// cannot be used in a function that returns a value, so a static empty document is handed out
// instead.
const desktop::ModelDocument& document() {
  const desktop::ModelDocument* doc = desktop::model_document("civil_engineering");
  EXPECT_NE(doc, nullptr);
  static const desktop::ModelDocument empty;
  return doc ? *doc : empty;
}

// Read on first use and kept for the whole run, since several tests ask for it once per record.
// The references that declared() returns point into this table and stay valid for that reason.
const std::map<std::string, docgen::Declarations>& declarations() {
  static const auto table = docgen::read_declarations(QV_DOCUMENT_SOURCES);
  return table;
}

// A key without declarations gets a shared empty object rather than an error. The checks then run
// for it with no declared names, no formula text and no reason to skip evaluation.
const docgen::Declarations& declared(const std::string& key) {
  static const docgen::Declarations none;
  const auto found = declarations().find(key);
  return found == declarations().end() ? none : found->second;
}

// The records written so far: those with a purpose.
std::vector<std::string> written() {
  std::vector<std::string> keys;
  for (const auto& [key, cap] : document().caps)
    if (!cap.purpose.empty()) keys.push_back(key);
  // Sorting gives the failures and the printed lists a steady order, whatever order the map keeps.
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Totals over written records can be compared with fixed numbers only once all 88 have a purpose.
// Before that, the tests print what they counted and skip those comparisons.
bool strict() { return written().size() == 88; }

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "; ") + p;
  return out;
}

}  // namespace

TEST(DocumentNotation, ManningFromChezyFormulaAndCondition) {
  const auto tree = docgen::notation_tree("n = R^(1/6)/C");
  ASSERT_TRUE(tree.ok()) << tree.error();
  // The exponent 1/6 stays on one line as "1", "/", "6", whereas the outer division becomes an "f"
  // node with the whole power as its numerator.
  EXPECT_EQ(qv::json_write(*tree),
            R"j(["g",[["i","n"],["o","="],["f",["^",["i","R"],["g",[["n","1"],["o","/"],["n","6"]]]],["i","C"]]]])j");
  // In the flat form each piece is a text and a style: 0 for normal text, 1 for raised and 2 for
  // lowered. The brackets of the exponent are dropped, and the blanks of the notation are kept.
  EXPECT_EQ(qv::json_write(docgen::notation_pieces("n = R^(1/6)/C")), R"j([["n = R",0],["1/6",1],["/C",0]])j");
  // The comma binds more loosely than the relation, so this is a list of "C" and "R > 0" drawn as
  // one row.
  const auto condition = docgen::notation_tree("C, R > 0");
  ASSERT_TRUE(condition.ok());
  EXPECT_EQ(qv::json_write(*condition), R"j(["g",[["i","C"],["p",","],["i","R"],["o",">"],["n","0"]]])j");
}

TEST(DocumentNotation, ShapesOfTheTree) {
  struct Case {
    const char* notation;
    const char* tree;
  };
  // The trees are compared as written text, so the order of items and the spelling of numbers
  // count. "2 g" gets a thin space after the number, "phi S0" gets none between plain letters, and
  // "(a + b)/2" loses its brackets because the fraction bar already groups the sum.
  const Case cases[] = {
      {"V = 2 g", R"(["g",[["i","V"],["o","="],["n","2"],["s",0.17],["i","g"]]])"},
      {"Q_full = sqrt(phi S0)", R"(["g",[["_",["i","Q"],["g",[["r","full"]]]],["o","="],["q",["g",[["i","ϕ"],["_",["i","S"],["g",[["n","0"]]]]]]]]])"},
      {"0 < theta <= 180 degrees", R"(["g",[["n","0"],["o","<"],["i","θ"],["o","≤"],["n","180"],["s",0.17],["r","degrees"]]])"},
      // A power of a trigonometric function raises its name, which keeps its
      // thin space after a factor; a slanted subscript stands off the next name.
      {"x = tan(a - b)^2", R"j(["g",[["i","x"],["o","="],["^",["r","tan"],["g",[["n","2"]]]],["d","(",")",["g",[["i","a"],["o","−"],["i","b"]]]]]])j"},
      {"x = z cos(b)^2", R"j(["g",[["i","x"],["o","="],["i","z"],["s",0.2],["^",["r","cos"],["g",[["n","2"]]]],["d","(",")",["g",[["i","b"]]]]]])j"},
      {"x = Df Nq", R"j(["g",[["i","x"],["o","="],["_",["i","D"],["g",[["i","f"]]]],["s",0.17],["_",["i","N"],["g",[["i","q"]]]]]])j"},
      {"x = ln(a)^2", R"j(["g",[["i","x"],["o","="],["^",["g",[["r","ln"],["d","(",")",["g",[["i","a"]]]]]],["g",[["n","2"]]]]]])j"},
      {"y = (a + b)/2 + c", R"(["g",[["i","y"],["o","="],["f",["g",[["i","a"],["o","+"],["i","b"]]],["n","2"]],["o","+"],["i","c"]]])"},
  };
  for (const Case& c : cases) {
    const auto tree = docgen::notation_tree(c.notation);
    // A case that does not parse ends the test, because the tree is dereferenced next. A wrong
    // tree is reported and the loop goes on.
    ASSERT_TRUE(tree.ok()) << c.notation << ": " << tree.error();
    EXPECT_EQ(qv::json_write(*tree), c.tree) << c.notation;
  }
  EXPECT_FALSE(docgen::notation_tree("a = (b").ok());
  // "$" belongs to no token, so the tokenizer itself refuses this text.
  EXPECT_FALSE(docgen::notation_tree("a = b $ c").ok());
  // The flat form splits at "_" and "^" alone. The 0 of S0 therefore stays in the normal text,
  // although the tree draws it as a subscript.
  EXPECT_EQ(qv::json_write(docgen::notation_pieces("Q_full = S0^2 x")), R"j([["Q",0],["full",2],[" = S0",0],["2",1],[" x",0]])j");
}

// This record is compared with literal values, so a change to its texts, outputs or example has to
// be made here too.
TEST(DocumentContent, ManningFromChezyIsTheGivenRecord) {
  const desktop::ModelDocument& doc = document();
  ASSERT_TRUE(doc.caps.count("manning_from_chezy"));
  const desktop::CapData& cap = doc.caps.at("manning_from_chezy");
  EXPECT_EQ(cap.name, "Manning's n from a Chezy coefficient");
  EXPECT_EQ(cap.kind, "procedure");
  EXPECT_EQ(cap.purpose, "The Manning roughness n equivalent to a Chezy coefficient C at hydraulic radius R (SI units).");
  // The loop below indexes three pieces, so any other size has to stop the test here.
  ASSERT_EQ(cap.eq.size(), 3u);
  const std::pair<const char*, int> pieces[] = {{"n = R", 0}, {"1/6", 1}, {"/C", 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(cap.eq[i].text, pieces[i].first);
    EXPECT_EQ(cap.eq[i].style, pieces[i].second);
  }
  ASSERT_TRUE(cap.math.has_value());
  // The stored tree must equal what the notation gives now, down to its spaces. A change to the
  // notation rules that touches this formula therefore also needs the stored document to be
  // brought up to date.
  EXPECT_EQ(qv::json_write(*cap.math), qv::json_write(*docgen::notation_tree("n = R^(1/6)/C")));
  ASSERT_EQ(cap.conditions.size(), 1u);
  EXPECT_EQ(cap.conditions[0], Json("C, R > 0"));
  ASSERT_EQ(cap.cond_math.size(), 1u);
  EXPECT_EQ(qv::json_write(*cap.cond_math[0]), R"j(["g",[["i","C"],["p",","],["i","R"],["o",">"],["n","0"]]])j");
  ASSERT_EQ(cap.outputs.size(), 1u);
  EXPECT_EQ(cap.outputs[0].meaning, "Manning roughness coefficient");
  EXPECT_EQ(cap.outputs[0].unit, "");
  EXPECT_EQ(cap.question, "Manning n from chezy with Chezy C = 60 m^0.5/s and hydraulic radius = 1.2 m.");
  // Example values are compared as strings, so "60.0" would not match "60".
  EXPECT_EQ(cap.example.at("C"), std::make_pair(std::string("60"), std::string()));
  EXPECT_EQ(cap.example.at("R"), std::make_pair(std::string("1.2"), std::string()));
  const desktop::Explain& explain = doc.explain.at("manning_from_chezy");
  EXPECT_EQ(explain.short_text, "The Manning roughness coefficient is {out:n}, derived from a Chezy coefficient of {in:C} "
                                "and hydraulic radius of {in:R}.");
  ASSERT_TRUE(explain.standard.has_value());
  // Sentences are counted by their full stops, so a decimal number or an abbreviation in the text
  // would raise the count and fail this.
  EXPECT_EQ(std::count(explain.standard->begin(), explain.standard->end(), '.'), 4)
      << "four sentences: " << *explain.standard;
  for (const char* placeholder : {"{in:C}", "{in:R}", "{out:n}"}) {
    EXPECT_NE(explain.standard->find(placeholder), std::string::npos) << placeholder;
  }
}

TEST(DocumentContent, TopicsAndNesting) {
  // Works on the raw text of the first model entry rather than on document(), so the order of
  // topics and keys is checked as it is stored.
  const std::string_view text = desktop::model_entries()[0].document();
  const auto read = qv::json_read(text);
  ASSERT_TRUE(read.ok());
  const Json* topics = read->find("topics");
  ASSERT_NE(topics, nullptr);
  // The loop indexes both lists together and relies on equal lengths. The expected topics hold 9,
  // 8, 17, 23, 5, 20 and 6 keys, 88 in all, as many as there are records.
  ASSERT_EQ(topics->size(), TOPICS.size());
  for (std::size_t i = 0; i < TOPICS.size(); ++i) {
    const Json& topic = topics->items()[i];
    EXPECT_EQ(*topic.find("name"), Json(TOPICS[i].first));
    std::vector<std::string> keys;
    for (const Json& key : topic.find("caps")->items()) keys.push_back(key.as_string());
    EXPECT_EQ(keys, TOPICS[i].second) << TOPICS[i].first;
  }
  // The outermost object counts as 1, so the deepest path may pass through 127 containers at most.
  EXPECT_LT(depth_of(*read), 128u);
}

TEST(DocumentContent, CountsOfTheDocument) {
  const desktop::ModelDocument& doc = document();
  ASSERT_EQ(doc.caps.size(), 88u);
  std::vector<std::string> missing;
  std::size_t eq_pieces = 0, examples = 0, outputs = 0, empty_units = 0, conditions = 0, cond_lists = 0,
              cond_entries = 0, cond_trees = 0, cond_nulls = 0;
  for (const auto& [key, cap] : doc.caps) {
    EXPECT_FALSE(cap.name.empty()) << key;
    EXPECT_FALSE(cap.question.empty()) << key;
    EXPECT_FALSE(cap.example.empty()) << key;
    EXPECT_FALSE(cap.outputs.empty()) << key;
    EXPECT_LE(cap.outputs.size(), 8u) << key;
    EXPECT_FALSE(cap.conditions.empty()) << key;
    for (const Json& c : cap.conditions) EXPECT_TRUE(c.is_string()) << key;
    examples += cap.example.size();
    outputs += cap.outputs.size();
    for (const auto& o : cap.outputs) empty_units += o.unit.empty();
    conditions += cap.conditions.size();
    // An unwritten record has already added to the example, output, unit and condition totals.
    // What follows concerns written content, so the key is just noted as missing.
    if (cap.purpose.empty()) {
      missing.push_back(key);
      continue;
    }
    EXPECT_FALSE(cap.eq.empty()) << key;
    EXPECT_TRUE(cap.math.has_value()) << key;
    eq_pieces += cap.eq.size();
    const bool listed = WITHOUT_COND_MATH.count(key) > 0;
    if (listed) {
      EXPECT_TRUE(cap.cond_math.empty()) << key << " is shown with its conditions as text";
    } else {
      EXPECT_EQ(cap.cond_math.size(), cap.conditions.size()) << key << ": one tree or null per condition";
      ++cond_lists;
      cond_entries += cap.cond_math.size();
      // An empty entry marks a condition without a tree. The choice yields the counter itself, so
      // the += lands on one of the two, and together they add up to cond_entries.
      for (const auto& entry : cap.cond_math) {
        (entry ? cond_trees : cond_nulls) += 1;
      }
    }
    const bool explained = doc.explain.count(key) > 0;
    // One record has no explanation: the flag must be false for it and true for the others, which
    // gives the 87 expected in strict mode.
    EXPECT_EQ(explained, key != "nash_sutcliffe_efficiency") << key;
    if (explained) {
      EXPECT_TRUE(doc.explain.at(key).standard && !doc.explain.at(key).standard->empty()) << key;
      EXPECT_TRUE(doc.explain.at(key).short_text && !doc.explain.at(key).short_text->empty()) << key;
    }
  }
  // These three totals cover every record, written or not, so they do not wait for strict().
  EXPECT_EQ(examples, 311u);
  EXPECT_EQ(outputs, 313u);
  EXPECT_EQ(empty_units, 127u);
  std::printf("document-content: %zu of 88 records written; eq=%zu cond_math lists=%zu entries=%zu trees=%zu "
              "nulls=%zu conditions=%zu explain=%zu\n",
              88 - missing.size(), eq_pieces, cond_lists, cond_entries, cond_trees, cond_nulls, conditions,
              doc.explain.size());
  if (!missing.empty()) std::printf("document-content: not written yet: %s\n", joined(missing).c_str());
  // The numbers fit together: 99 trees and 65 nulls make the 164 entries, and the remaining 240 -
  // 164 = 76 conditions belong to the 26 records of WITHOUT_COND_MATH. Changing one of them
  // usually means changing another.
  if (strict()) {
    EXPECT_EQ(eq_pieces, 723u);
    EXPECT_EQ(cond_lists, 62u);
    // The conditions are the model data's assumptions.
    EXPECT_EQ(conditions, 240u);
    EXPECT_EQ(cond_entries, 164u);
    EXPECT_EQ(cond_trees, 99u);
    EXPECT_EQ(cond_nulls, 65u);
    EXPECT_EQ(doc.explain.size(), 87u);
  }
}

TEST(DocumentContent, EveryTreeChecksAndTypesets) {
  const desktop::ModelDocument& doc = document();
  desktop::HeadlessFonts headless;
  std::size_t formulas = 0, typeset = 0, conditions = 0, with_math = 0;
  std::vector<std::string> failures;
  for (const auto& [key, cap] : doc.caps) {
    // Counts a record that has either form of the equation. One with pieces but no tree is in
    // formulas and not in typeset, so it shows up in the printed shown_as_text.
    if (!cap.eq.empty() || cap.math) ++formulas;
    if (cap.math) {
      const auto size = desktop::typeset_check(headless.fonts(), *cap.math, 21.0f);
      if (size.ok()) {
        ++typeset;
      } else {
        // Failures are collected instead of checked on the spot, so one run names every formula
        // that cannot be laid out.
        failures.push_back("civil_engineering/" + key + ": " + size.error());
      }
    }
    conditions += cap.conditions.size();
    for (const auto& entry : cap.cond_math) {
      if (!entry) continue;
      const auto size = desktop::typeset_check(headless.fonts(), *entry, 15.5f);
      if (size.ok()) {
        ++with_math;
      } else {
        failures.push_back("civil_engineering/" + key + " (condition): " + size.error());
      }
    }
  }
  // At most 20 failures are listed one per line; the check below joins them all.
  for (std::size_t i = 0; i < failures.size() && i < 20; ++i) std::printf("  formula not typeset: %s\n", failures[i].c_str());
  // The divisor falls back to 1 when no record has a formula, so the percentage prints as 0.00
  // instead of dividing by zero.
  std::printf("MATH formulas=%zu typeset=%zu (%.2f%%) shown_as_text=%zu conditions=%zu conditions_with_typeset_math=%zu "
              "failed=%zu\n",
              formulas, typeset, static_cast<double>(typeset) * 100 / static_cast<double>(formulas ? formulas : 1),
              formulas - typeset, conditions, with_math, failures.size());
  EXPECT_TRUE(failures.empty()) << joined(failures);
  if (strict()) {
    EXPECT_EQ(typeset, 88u);
  }
}

TEST(DocumentContent, EveryNameIsTheRecordsOrDeclared) {
  const desktop::ModelDocument& doc = document();
  for (const std::string& key : written()) {
    const desktop::CapData& cap = doc.caps.at(key);
    // The allowed names come from the record itself and from its declarations. Renaming an input
    // or output without editing the formula shows up here as an unknown name.
    const auto symbols = docgen::record_symbols(key);
    if (cap.math) {
      const auto faults = docgen::name_faults(*cap.math, symbols, declared(key));
      EXPECT_TRUE(faults.empty()) << key << ": " << joined(faults);
    }
    for (const auto& tree : cap.cond_math) {
      // A null entry is a condition kept as text, so there are no names to look up.
      if (!tree) continue;
      const auto faults = docgen::name_faults(*tree, symbols, declared(key));
      EXPECT_TRUE(faults.empty()) << key << " (condition): " << joined(faults);
    }
  }
}

TEST(DocumentContent, EquationsHoldAtBothSolvedForms) {
  const desktop::ModelDocument& doc = document();
  std::vector<std::string> unevaluated;
  for (const std::string& key : written()) {
    const desktop::CapData& cap = doc.caps.at(key);
    if (!cap.math) continue;
    const docgen::Declarations& d = declared(key);
    // A formula declared as impossible to evaluate is left out of the arithmetic, but its key and
    // reason are printed at the end so the exception stays visible.
    if (!d.unevaluated.empty()) {
      unevaluated.push_back(key + " (" + d.unevaluated + ")");
      continue;
    }
    const auto forms = docgen::solved_form_inputs(key);
    // With no forms the loop below would run zero times and the record would pass untested.
    EXPECT_FALSE(forms.empty()) << key;
    for (const Json& inputs : forms) {
      const auto solved = docgen::solve_form(key, inputs, doc);
      // The values are dereferenced next, so a form that does not solve ends the whole test,
      // including the records after this one.
      ASSERT_TRUE(solved.has_value()) << key << " " << qv::json_write(inputs);
      const auto faults = docgen::equation_faults(*cap.math, docgen::record_symbols(key), d, solved->values);
      EXPECT_TRUE(faults.empty()) << key << " at " << qv::json_write(inputs) << ": " << joined(faults);
    }
  }
  if (!unevaluated.empty()) std::printf("document-content: not evaluated: %s\n", joined(unevaluated).c_str());
}

TEST(DocumentContent, ConditionsHoldAndReadAsTheirTexts) {
  const desktop::ModelDocument& doc = document();
  for (const std::string& key : written()) {
    const desktop::CapData& cap = doc.caps.at(key);
    const auto symbols = docgen::record_symbols(key);
    const docgen::Declarations& d = declared(key);
    // Each form is solved once per record, and the results are reused for all of its conditions.
    std::vector<std::optional<docgen::Solved>> solved;
    for (const Json& inputs : docgen::solved_form_inputs(key)) solved.push_back(docgen::solve_form(key, inputs, doc));
    // Stops at the shorter list; a difference in length is reported by CountsOfTheDocument.
    for (std::size_t i = 0; i < cap.cond_math.size() && i < cap.conditions.size(); ++i) {
      if (!cap.cond_math[i]) continue;
      const Json& tree = *cap.cond_math[i];
      // The tree is read back as text and compared with the stored condition, blanks removed, so
      // the drawn condition cannot drift from the stated one.
      EXPECT_EQ(docgen::condition_text(tree, symbols, d), docgen::without_blanks(cap.conditions[i].as_string()))
          << key << " condition " << i + 1;
      for (const auto& s : solved) {
        ASSERT_TRUE(s.has_value()) << key;
        // Reading correctly is not enough: the condition must also be true at the solved values.
        const auto faults = docgen::condition_faults(tree, symbols, d, s->values);
        EXPECT_TRUE(faults.empty()) << key << " condition " << cap.conditions[i].as_string() << ": " << joined(faults);
      }
    }
  }
}

TEST(DocumentContent, PowersRaiseWhatTheNotationRaisesAndProseKeepsItsBlanks) {
  const desktop::ModelDocument& doc = document();
  std::size_t equations = 0, conditions = 0;
  for (const std::string& key : written()) {
    const desktop::CapData& cap = doc.caps.at(key);
    const docgen::Declarations& d = declared(key);
    if (cap.math) {
      ++equations;
      // Powers are compared with the notation the tree was made from. A tree written by hand has
      // no such text and goes straight to the prose check.
      if (!d.formula.empty()) {
        const auto faults = docgen::power_faults(*cap.math, d.formula, docgen::record_symbols(key), d);
        EXPECT_TRUE(faults.empty()) << key << ": " << joined(faults);
      }
      const auto glued = docgen::prose_faults(*cap.math);
      EXPECT_TRUE(glued.empty()) << key << ": " << joined(glued);
    }
    // Counts conditions with and without a tree, which is why strict mode expects 240 here and not
    // 99.
    conditions += cap.conditions.size();
    for (const auto& tree : cap.cond_math) {
      if (!tree) continue;
      const auto glued = docgen::prose_faults(*tree);
      EXPECT_TRUE(glued.empty()) << key << " (condition): " << joined(glued);
    }
  }
  if (strict()) {
    EXPECT_EQ(equations, 88u);
    EXPECT_EQ(conditions, 240u);
  }
}

TEST(DocumentContent, ExplanationsNameTheirSymbolsAndRender) {
  const desktop::ModelDocument& doc = document();
  std::size_t explained = 0, questions = 0;
  for (const auto& [key, cap] : doc.caps) {
    questions += !cap.question.empty();
    // Every worked example solves through the form and the compute driver.
    const auto worked = docgen::solve_form(key, Json(), doc);
    // Not fatal, because the placeholder check below needs no solved values and can still run for
    // this record.
    EXPECT_TRUE(worked.has_value()) << key;
    const auto found = doc.explain.find(key);
    if (found == doc.explain.end()) continue;
    const auto symbols = docgen::record_symbols(key);
    for (const auto& text : {found->second.standard, found->second.short_text}) {
      ASSERT_TRUE(text.has_value()) << key;
      const auto faults = docgen::placeholder_faults(*text, symbols);
      EXPECT_TRUE(faults.empty()) << key << ": " << joined(faults);
    }
    if (!worked) continue;
    bool any = false;
    // One rendered template is enough to count the record as explained; the loop further down
    // requires both.
    for (const auto& r : worked->rendered) any = any || r.has_value();
    explained += any;
    std::vector<std::optional<docgen::Solved>> forms{worked};
    const auto inputs = docgen::solved_form_inputs(key);
    // The second solved form, where there is one, tries the texts on other values than those of
    // the worked example.
    if (inputs.size() > 1) forms.push_back(docgen::solve_form(key, inputs[1], doc));
    for (const auto& s : forms) {
      ASSERT_TRUE(s.has_value()) << key;
      // The order is fixed: index 0 is the standard text and index 1 the short one.
      ASSERT_EQ(s->rendered.size(), 2u) << key;
      EXPECT_TRUE(s->rendered[0].has_value()) << key << ": the standard text does not render";
      EXPECT_TRUE(s->rendered[1].has_value()) << key << ": the short text does not render";
    }
  }
  std::printf("explained=%zu\nexample_questions=%zu\n", explained, questions);
  if (strict()) {
    EXPECT_EQ(explained, 87u);
    EXPECT_EQ(questions, 88u);
  }
}

// Small faults the checks must catch.
TEST(DocumentContentFixtures, AWrongExponentFailsTheEquationCheck) {
  const desktop::ModelDocument& doc = document();
  const auto forms = docgen::solved_form_inputs("manning_from_chezy");
  ASSERT_FALSE(forms.empty());
  const auto solved = docgen::solve_form("manning_from_chezy", forms[0], doc);
  ASSERT_TRUE(solved.has_value());
  const auto symbols = docgen::record_symbols("manning_from_chezy");
  const docgen::Declarations none;
  // The right formula has to pass, or the two failures below would prove nothing. At C = 60 and R
  // = 1.2, for instance, the exponent 1/6 gives about 0.01718 and 1/5 about 0.01729. They differ
  // by some 0.6 percent, so a loose tolerance in the check could miss such an error.
  EXPECT_TRUE(docgen::equation_faults(*docgen::notation_tree("n = R^(1/6)/C"), symbols, none, solved->values).empty());
  EXPECT_FALSE(docgen::equation_faults(*docgen::notation_tree("n = R^(1/5)/C"), symbols, none, solved->values).empty());
  // "Cx" is a single name to the tokenizer, not C times x, and the record has no such symbol.
  EXPECT_FALSE(docgen::equation_faults(*docgen::notation_tree("n = R^(1/6)/Cx"), symbols, none, solved->values).empty());
}

TEST(DocumentContentFixtures, ATreeThatSaysAnotherConditionFailsTheTextCheck) {
  const std::set<std::string> symbols = {"S", "n"};
  const docgen::Declarations none;
  const std::string text = docgen::without_blanks("0 < S < 1");
  EXPECT_EQ(docgen::condition_text(*docgen::notation_tree("0 < S < 1"), symbols, none), text);
  EXPECT_NE(docgen::condition_text(*docgen::notation_tree("0 < S <= 1"), symbols, none), text);
  // S sits exactly on the upper bound, where "<" is false and "<=" is true, so the two conditions
  // must give opposite results.
  docgen::Values values = {{"S", Json::number("1")}};
  EXPECT_FALSE(docgen::condition_faults(*docgen::notation_tree("0 < S < 1"), symbols, none, values).empty());
  EXPECT_TRUE(docgen::condition_faults(*docgen::notation_tree("0 < S <= 1"), symbols, none, values).empty());
}

TEST(DocumentContentFixtures, APlaceholderOutsideTheRecordFails) {
  const auto symbols = docgen::record_symbols("manning_from_chezy");
  // The prefixes in, out and val are accepted with a symbol of the record. A known symbol alone is
  // not enough: {unit:n} below names n and is still a fault.
  EXPECT_TRUE(docgen::placeholder_faults("n is {out:n} from {in:C} and {val:R}.", symbols).empty());
  EXPECT_FALSE(docgen::placeholder_faults("The discharge is {out:Q}.", symbols).empty());
  EXPECT_FALSE(docgen::placeholder_faults("{unit:n}", symbols).empty());
}

TEST(DocumentContentFixtures, AFractionThatLostItsBracketsFailsThePowerCheck) {
  const std::set<std::string> symbols = {"q", "y_c"};
  const docgen::Declarations none;
  const std::string text = "y_c = (q^2/g)^(1/3)";
  Json tree = *docgen::notation_tree(text);
  EXPECT_TRUE(docgen::power_faults(tree, text, symbols, none).empty()) << qv::json_write(tree);
  // The same tree with the raised group drawn as its bare fraction.
  Json& power = tree.items()[1].items()[2];
  // The path to the power is its place in the row: entry 0 is y_c, entry 1 is "=" and entry 2 the
  // power. The assert stops the test if that place no longer holds one, before the deeper indexes
  // are used.
  ASSERT_EQ(power.items()[0], Json("^"));
  // Item 1 of the power is the bracket node, item 3 of that its body row, and the first entry of
  // the row the fraction. It is taken as a copy because the next line overwrites the node it sits
  // in.
  const Json fraction = power.items()[1].items()[3].items()[1].items()[0];
  power.items()[1] = fraction;
  EXPECT_FALSE(docgen::power_faults(tree, text, symbols, none).empty()) << qv::json_write(tree);
  // A power moved onto the last name of its group.
  EXPECT_FALSE(docgen::power_faults(*docgen::notation_tree("y_c = q + g^2"), "y_c = (q + g)^2", symbols, none).empty());
}

TEST(DocumentContentFixtures, ProseGluedToASymbolFailsTheProseCheck) {
  // The cases meet different sides of the blank rule: prose after a symbol, before a number,
  // ending in an opening bracket, starting with a closing bracket or a colon, and after a
  // relation.
  for (const char* condition : {"Cd 'stated'", "'critical depth below' 0.95 D", "'plane wedge (' phi < 90 ')'",
                                "'positive' L ': section 2 lies downstream'", "0 < z <= 'total thickness'"}) {
    const auto tree = docgen::notation_tree(condition);
    ASSERT_TRUE(tree.ok()) << condition;
    EXPECT_TRUE(docgen::prose_faults(*tree).empty()) << condition << ": " << qv::json_write(*tree);
  }
  // Written by hand, because notation_tree inserts the blank itself and would not produce this
  // fault.
  const auto glued = qv::json_read(R"(["g",[["_",["i","C"],["g",[["i","d"]]]],["t","stated"]]])");
  EXPECT_FALSE(docgen::prose_faults(*glued).empty());
  // The same gap is missing on the other side, between prose and the number after it.
  const auto before = qv::json_read(R"(["g",[["t","critical depth below"],["n","0.95"],["s",0.17],["i","D"]]])");
  EXPECT_FALSE(docgen::prose_faults(*before).empty());
}
