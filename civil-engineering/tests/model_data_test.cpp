/*
 * Checks the model data embedded in the program: its byte layout, its word tables, its capability
 * records and its worked question forms. The JSON is read once and shared read-only, so the tests
 * can run in any order. Records are compared in order with the compiled dispatch table, forms are
 * derived from the questions of their records, and the checks of a form are compared with its
 * inputs. Lookups hand back a default value for a missing key instead of stopping, so exact key
 * lists and totals stand beside the loops to catch data that is absent. A deliberate change of the
 * data therefore usually means changing a total here as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "civil/constants.hpp"
#include "civil/dispatch_table.hpp"
#include "civil/model_data.hpp"
#include "procedures/pipe_flow/pipe_flow.hpp"
#include "qv/base/json.hpp"
#include "qv/question/model_words.hpp"
#include "qv/solver/model_data.hpp"
#include "qv/solver/units.hpp"

namespace {

using qv::Json;

// Turn on once the records of all 88 capabilities are in the data: a missing
// record then fails, and every total of the model is checked exactly.
constexpr bool ALL_RECORDS_PRESENT = true;

// The document is parsed on the first call and kept for the whole run, so references and pointers
// into it stay valid across tests. If the text cannot be read, the failure is recorded in
// whichever test called first, and later tests see an empty object.
const Json& document() {
  static const Json doc = [] {
    auto read = qv::json_read(civil::model_data_json());
    if (!read) {
      ADD_FAILURE() << read.error().text();
      return Json::object();
    }
    // Moving out of the read result avoids copying the whole document tree.
    return std::move(*read);
  }();
  return doc;
}

// A missing key yields one shared default value, so calls can be nested, as in at(at(check,
// "inputs"), symbol), without a null test at each level. The returned reference points either into
// the object or to that static value, so the object passed in must outlive it.
const Json& at(const Json& object, std::string_view key) {
  static const Json missing;
  const Json* value = object.find(key);
  return value ? *value : missing;
}

// A missing member and a member that is not a string both come back as empty text. Tests that must
// tell these apart from a real empty string check the keys or the type separately.
std::string text(const Json& object, std::string_view key) {
  const Json& value = at(object, key);
  return value.is_string() ? value.as_string() : std::string();
}

std::string str(const Json& value) { return value.is_string() ? value.as_string() : std::string(); }

// True only for a member that is the boolean true; a missing or non-boolean member reads as false.
// Where false is the expected value, the type needs its own check.
bool flag(const Json& object, std::string_view key) {
  const Json& value = at(object, key);
  return value.is_bool() && value.as_bool();
}

// Keys come in the order they are stored, so comparing the result with a literal list checks the
// set of keys and their ascending order in one step.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& member : object.members()) keys.push_back(member.first);
  return keys;
}

// Splits on commas and trims spaces, so "10, 20" gives "10" and "20". The loop returns after the
// piece that has no comma behind it, which means an empty text gives one empty element, not an
// empty list, and a trailing comma adds an empty element.
std::vector<std::string> elements(const std::string& list_text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const auto comma = list_text.find(',', start);
    std::string element = list_text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // For a piece of blanks only, the first search finds nothing and the erase clears it all; the
    // second search then also finds nothing, and npos + 1 wraps to 0, which is a valid position in
    // an empty string.
    element.erase(0, element.find_first_not_of(' '));
    element.erase(element.find_last_not_of(' ') + 1);
    out.push_back(element);
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// Returns a pointer into the static table, or null for an unknown key, so callers assert on the
// result before they read through it.
const civil::DispatchEntry* dispatch_entry(std::string_view key) {
  for (const civil::DispatchEntry& entry : civil::DISPATCH_TABLE) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

// Maps the symbol of each declared input to its type, which lets the form tests look up how a
// value must be written and notice a symbol the record does not declare.
std::map<std::string, std::string> input_types(const Json& record) {
  std::map<std::string, std::string> types;
  for (const Json& input : at(record, "inputs").items()) types[text(input, "symbol")] = text(input, "type");
  return types;
}

// The outcomes of a record's forms, from its number of questions: only the
// single-input record goes without a NEEDS_INPUT form.
std::vector<std::string> expected_outcomes(std::size_t questions) {
  // The list has one outcome per question, in question order: 3 questions give 3 outcomes, 4 add
  // NEEDS_INPUT in third place, and 5 put INVALID_INPUT at the end. Other counts fall through to
  // the list of four; FixedPartsOfEveryRecord holds the count to 3 to 5.
  if (questions == 3) return {"SOLVED", "SOLVED", "UNRECOGNIZED_FORMAT"};
  std::vector<std::string> outcomes{"SOLVED", "SOLVED", "NEEDS_INPUT", "UNRECOGNIZED_FORMAT"};
  if (questions == 5) outcomes.push_back("INVALID_INPUT");
  return outcomes;
}

TEST(ModelDataLayout, WriterSortsKeysSpacesItemsAndEscapesNonAscii) {
  auto read = qv::json_read(
      R"({"b": [1, 2.50, {"z": null, "a": true}], "a": "x\u00b0y\ud83d\ude00\n\"\\", "A": 1e999})");
  ASSERT_TRUE(read);
  EXPECT_EQ(civil::model_data_text(*read),
            R"({"A": 1e999, "a": "x\u00b0y\ud83d\ude00\n\"\\", "b": [1, 2.50, {"a": true, "z": null}]})");
  EXPECT_EQ(civil::model_data_text(Json::object()), "{}");
  EXPECT_EQ(civil::model_data_text(Json::array()), "[]");
}

TEST(ModelDataLayout, EmbeddedDocumentIsOneAsciiLineThatRewritesToTheSameBytes) {
  const std::string_view embedded = civil::model_data_json();
  ASSERT_FALSE(embedded.empty());
  // The allowed bytes run from the space (0x20) to the tilde (0x7E), which shuts out line breaks
  // and non-ASCII bytes. The casts make the comparison independent of whether char is signed on
  // the platform.
  EXPECT_TRUE(std::all_of(embedded.begin(), embedded.end(),
                          [](char c) { return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F; }));
  // The reader keeps member order, so equal bytes also mean every object was
  // already in ascending key order.
  EXPECT_EQ(civil::model_data_text(document()), embedded);
}

TEST(ModelDataTables, TopLevelValuesKindsLabelsAndTerms) {
  const Json& doc = document();
  EXPECT_EQ(keys_of(doc), (std::vector<std::string>{"distribution", "forms", "kinds", "labels", "model", "procedures",
                                                     "relations", "skipped", "terms", "version"}));
  EXPECT_EQ(text(doc, "distribution"), "civil-engineering-quelta");
  EXPECT_EQ(text(doc, "model"), "civil_engineering");
  EXPECT_EQ(text(doc, "version"), "1.0.3");
  EXPECT_TRUE(at(doc, "relations").is_array() && at(doc, "relations").size() == 0);
  EXPECT_TRUE(at(doc, "skipped").is_array() && at(doc, "skipped").size() == 0);

  const Json& kinds = at(doc, "kinds");
  // The sizes in this test are exact on purpose: an entry lost or added by accident in the data
  // shows as a wrong count even when each remaining entry is well formed.
  EXPECT_EQ(kinds.size(), 61u);
  for (const auto& [name, kind] : kinds.members()) {
    EXPECT_EQ(keys_of(kind), (std::vector<std::string>{"difference", "dim", "unit"})) << name;
    EXPECT_EQ(at(kind, "dim").size(), 8u) << name;
    EXPECT_TRUE(at(kind, "difference").is_bool()) << name;
    // Only temperature_difference may carry a true flag. The type check before it is needed
    // because flag() reads a missing or non-boolean member as false, which is the expected value
    // for every other kind.
    EXPECT_EQ(flag(kind, "difference"), name == "temperature_difference") << name;
  }

  const Json& labels = at(doc, "labels");
  EXPECT_EQ(labels.size(), 317u);
  std::set<std::string> label_kinds;
  std::map<std::string, int> roles;
  for (const auto& [phrase, label] : labels.members()) {
    // A label is a pair of kind and role. The size is asserted, not just expected, because the
    // next lines index both places.
    ASSERT_EQ(label.size(), 2u) << phrase;
    const std::string kind = str(label.items()[0]);
    EXPECT_NE(kinds.find(kind), nullptr) << phrase;
    label_kinds.insert(kind);
    ++roles[str(label.items()[1])];
  }
  EXPECT_EQ(label_kinds.size(), 45u);
  // The number of roles must be checked before the single roles are read: operator[] on the map
  // inserts a name it does not find, so a misspelt or vanished role would raise the size.
  EXPECT_EQ(roles.size(), 72u);
  EXPECT_EQ(roles["plain"], 92);
  EXPECT_EQ(roles["radius"], 15);
  EXPECT_EQ(roles["period"], 12);

  const Json& terms = at(doc, "terms");
  EXPECT_EQ(keys_of(terms), (std::vector<std::string>{"context", "implied", "kind_tags", "reader", "refine",
                                                       "role_default_tags", "sign", "synonyms", "unsupported"}));
  std::set<std::string> tags;
  for (const Json& entry : at(terms, "context").items()) tags.insert(text(entry, "tag"));
  EXPECT_EQ(at(terms, "context").size(), 442u);
  EXPECT_EQ(tags.size(), 57u);
  EXPECT_EQ(at(terms, "implied").size(), 20u);
  EXPECT_EQ(at(terms, "kind_tags").size(), 6u);
  EXPECT_EQ(at(terms, "refine").size(), 46u);
  EXPECT_EQ(at(terms, "role_default_tags").size(), 16u);
  EXPECT_EQ(at(terms, "sign").size(), 7u);
  EXPECT_TRUE(at(terms, "unsupported").is_array() && at(terms, "unsupported").size() == 0);
  // The reader's words of the model, read into its index.
  const qv::ModelWords words = qv::read_model_words(terms);
  // These sizes show that the reader's index took in the word lists. A list that is renamed in the
  // data, or skipped by read_model_words, would otherwise just be shorter or empty, and the loops
  // below would pass with less to look at.
  EXPECT_EQ(words.measures.size(), 10u);
  EXPECT_EQ(words.stated_values.size(), 159u);
  EXPECT_EQ(words.shared_values.size(), 4u);
  EXPECT_EQ(words.refused_units.size(), 21u);
  EXPECT_EQ(words.tag_words.size(), 3u);
  EXPECT_EQ(words.ambiguous_units.size(), 1u);
  EXPECT_EQ(words.place_words.size(), 13u);
  EXPECT_EQ(words.area_sides.size(), 2u);
  EXPECT_EQ(words.ratios.inputs.size(), 2u);
  EXPECT_EQ(words.dropped_subscripts.size(), 3u);
  EXPECT_EQ(words.label_nouns.size(), 115u);
  EXPECT_EQ(words.place_inputs.size(), 7u);
  EXPECT_EQ(words.constants.size(), 3u);
  EXPECT_EQ(words.counted_nouns.size(), 63u);
  EXPECT_EQ(words.choice_words.size(), 3u);
  EXPECT_EQ(words.reference_lines.size(), 2u);
  EXPECT_EQ(words.context_kinds.size(), 3u);
  EXPECT_EQ(words.sized_things.size(), 45u);
  EXPECT_EQ(words.watercourses.size(), 10u);
  EXPECT_EQ(words.read_for.size(), 1u);
  EXPECT_EQ(words.abbreviations.size(), 35u);
  EXPECT_EQ(words.sample_nouns.size(), 5u);
  EXPECT_EQ(words.grade_nouns.size(), 2u);
  EXPECT_EQ(words.falling_words.size(), 6u);
  EXPECT_EQ(words.rising_words.size(), 6u);
  EXPECT_EQ(words.nominal_sizes.size(), 4u);
  EXPECT_EQ(words.layer_places.size(), 3u);
  EXPECT_EQ(words.context_words.size(), 92u);
  EXPECT_EQ(words.linking_words.size(), 63u);
  EXPECT_EQ(words.method_generic.size(), 97u);
  EXPECT_EQ(words.method_nouns.size(), 26u);
  EXPECT_EQ(words.customary_units.rows.size(), 4u);
  EXPECT_EQ(words.customary_units.system_words.size(), 9u);
  EXPECT_EQ(words.customary_units.angle_words.size(), 9u);
  // Every unit the reader reads is one the unit table knows, so that a
  // form and a request take it too; a word means one unit only.
  std::vector<std::string> customary;
  for (const qv::CustomaryUnit& row : words.customary_units.rows) {
    // A row that names a unit has words that stand for it, so only the unit itself must parse; a
    // row without one has words that are units themselves, and each of them must parse. Both
    // branches give a temporary vector, which the range-for keeps alive for the loop.
    for (const std::string& word : row.unit.empty() ? row.words : std::vector<std::string>{row.unit}) {
      EXPECT_TRUE(qv::parse_unit(word).ok()) << word;
    }
    // The words of every row are gathered whether or not the row names a unit, so the duplicate
    // test below also catches a word that two rows claim.
    customary.insert(customary.end(), row.words.begin(), row.words.end());
  }
  for (const std::string& word : words.customary_units.system_words) EXPECT_TRUE(qv::parse_unit(word).ok()) << word;
  // The const reference gives this list the same pointer type as the members of the const words
  // object. A braced list in a range-for needs one common element type, and the address of the
  // non-const vector would break the deduction.
  const std::vector<std::string>& customary_words = customary;
  // A word listed twice is a merge's slip: each list holds a word once.
  for (const std::vector<std::string>* list : {&words.label_nouns, &words.counted_nouns, &words.refused_units,
                                                &words.place_words, &words.place_inputs, &words.reference_lines,
                                                &words.tag_words, &words.abbreviations, &customary_words,
                                                &words.context_words, &words.linking_words, &words.method_generic,
                                                &words.method_nouns, &words.case_nouns, &words.revising_words, &words.withdrawing_words,
                                                &words.revising_signals, &words.correcting_marks, &words.way_heads, &words.way_things,
                                                &words.pointing_words, &words.place_nouns, &words.greeting_words,
                                                &words.way_words, &words.withdrawn_asks, &words.months, &words.day_names,
                                                &words.when_words, &words.clock_events, &words.year_words,
                                                &words.making_words, &words.doubting_words,
                                                &words.correction_openers}) {
    // Sorting a copy puts equal words side by side, so one pass over neighbours finds a repeat
    // while the order of the real list stays untouched.
    std::vector<std::string> sorted = *list;
    std::sort(sorted.begin(), sorted.end());
    const auto twice = std::adjacent_find(sorted.begin(), sorted.end());
    // The message dereferences the iterator, which is fine because the streamed part of a failed
    // expectation is evaluated only on failure, when the iterator points at a repeated word and
    // not at the end.
    EXPECT_TRUE(twice == sorted.end()) << *twice << " is listed twice";
  }
  // Every plain name of a result names a result the capability gives, or
  // (no output) one it does not give.
  EXPECT_EQ(words.output_names.size(), 93u);
  std::vector<qv::OutputNames> named = words.output_names;
  named.insert(named.end(), words.asked_names.begin(), words.asked_names.end());
  for (const qv::OutputNames& row : named) {
    // An empty output marks a row for a result the capability does not give, so it counts as found
    // from the start. Any other row must match an output symbol in the record with the same key.
    bool found = row.output.empty();
    for (const Json& record : at(doc, "procedures").items()) {
      if (text(record, "key") != row.capability) continue;
      for (const Json& output : at(record, "outputs").items()) found = found || text(output, "symbol") == row.output;
    }
    EXPECT_TRUE(found && !row.names.empty()) << row.capability << " " << row.output;
  }
  // Word roles are given to capabilities and topics the model has.
  for (const qv::WordRoles& row : words.word_roles) {
    // A role row without words would have no effect in the data, and a key or topic that no record
    // carries points to a rename made in one place only.
    EXPECT_FALSE(row.words.empty());
    for (const std::string& key : row.capabilities) {
      const auto& all = at(doc, "procedures").items();
      EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Json& r) { return text(r, "key") == key; })) << key;
    }
    for (const std::string& topic : row.topics) {
      const auto& all = at(doc, "procedures").items();
      EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Json& r) { return text(r, "topic") == topic; })) << topic;
    }
  }
  // What stated inputs were read for is said of capabilities the model has.
  for (const qv::MethodWords& row : words.read_for) {
    for (const std::string& key : row.capabilities) {
      bool found = false;
      for (const Json& record : at(doc, "procedures").items()) found = found || text(record, "key") == key;
      EXPECT_TRUE(found && !row.names.empty()) << key;
    }
  }
}

TEST(ModelDataTables, LoaderAcceptsTheDocument) {
  // Runs the same bytes through the solver's own loader, which has its own view of the format.
  // Comparing its list sizes with the parsed document shows that no record or form was dropped on
  // the way.
  auto model = qv::load_pack(civil::model_data_json());
  ASSERT_TRUE(model) << model.error();
  EXPECT_EQ(model->model, "civil_engineering");
  EXPECT_EQ(model->version, "1.0.3");
  EXPECT_TRUE(model->relations.empty());
  EXPECT_EQ(model->kinds.size(), 61u);
  EXPECT_EQ(model->labels.size(), 317u);
  EXPECT_EQ(model->procedures.size(), at(document(), "procedures").size());
  EXPECT_EQ(model->forms.size(), at(document(), "forms").size());
  for (const qv::ProcedureSpec& spec : model->procedures) {
    // Each capability must be marked native and its outputs must carry no expression.
    // FixedPartsOfEveryRecord checks the same two rules in the JSON itself.
    EXPECT_TRUE(spec.native) << spec.key;
    for (const qv::OutputSpec& output : spec.outputs) {
      EXPECT_FALSE(output.expr) << spec.key;
    }
  }
}

TEST(ModelDataRecords, DispatchTableHoldsTheCapabilities) {
  std::map<std::string, int> by_topic;
  std::map<std::string, int> by_type;
  int optional = 0;
  for (const civil::DispatchEntry& entry : civil::DISPATCH_TABLE) {
    ++by_topic[std::string(entry.topic)];
    bool seen_optional = false;
    // An entry owns the run of count inputs that begins at first in the shared input array. A
    // wrong offset or count would attribute inputs to the wrong capability.
    for (std::size_t i = entry.first; i < entry.first + entry.count; ++i) {
      const civil::DispatchInput& input = civil::DISPATCH_INPUTS[i];
      ++by_type[std::string(input.type)];
      const bool is_optional = input.default_kind != civil::InputDefault::Required;
      // Fails at the first required input that follows an optional one: with the order required,
      // optional, required, the third has is_optional false and seen_optional true. The flag is
      // updated only after the check, so the first optional input passes.
      EXPECT_TRUE(is_optional || !seen_optional) << entry.key << ": optional inputs come last";
      seen_optional = seen_optional || is_optional;
      optional += is_optional;
    }
  }
  // The topic counts below add up to the same number: 9 + 8 + 17 + 23 + 5 + 20 + 6 = 88. A new
  // capability changes this total, its topic and the counts of its input types together.
  EXPECT_EQ(std::size(civil::DISPATCH_TABLE), 88u);
  EXPECT_EQ(by_topic, (std::map<std::string, int>{{"foundations", 9},
                                                   {"groundwater", 8},
                                                   {"hydrology", 17},
                                                   {"open-channel hydraulics", 23},
                                                   {"pipe flow and water networks", 5},
                                                   {"soil mechanics", 20},
                                                   {"surveying", 6}}));
  EXPECT_EQ(by_type, (std::map<std::string, int>{
                         {"choice", 2}, {"edges", 1}, {"integer", 3}, {"number", 268}, {"text", 1}, {"vector", 53}}));
  EXPECT_EQ(optional, 22);
}

TEST(ModelDataRecords, DispatchTableDefaultsOfOptionalInputs) {
  using civil::InputDefault;
  // One expected default. The kind tells which field matters: Float uses number and Str uses text,
  // while the unused field must still hold 0.0 or the empty text, because all fields are compared.
  struct Default {
    const char* key;
    const char* symbol;
    InputDefault kind;
    double number;
    const char* text;
  };
  const std::vector<Default> expected = {
      {"degree_of_consolidation", "Sc", InputDefault::None, 0.0, ""},
      {"horizontal_circular_curve", "PI", InputDefault::Float, 0.0, ""},
      {"infinite_slope_factor_of_safety", "m", InputDefault::Float, 0.0, ""},
      {"liquid_limit_flow_curve", "PL", InputDefault::None, 0.0, ""},
      {"muskingum_routing", "O1", InputDefault::None, 0.0, ""},
      {"plasticity_liquidity_index", "w", InputDefault::None, 0.0, ""},
      {"proctor_compaction_optimum", "Gs", InputDefault::None, 0.0, ""},
      {"rankine_active_thrust", "c", InputDefault::Float, 0.0, ""},
      {"rankine_active_thrust", "q", InputDefault::Float, 0.0, ""},
      {"rankine_passive_thrust", "c", InputDefault::Float, 0.0, ""},
      {"rankine_passive_thrust", "q", InputDefault::Float, 0.0, ""},
      {"rectangular_weir_discharge", "contractions", InputDefault::Int, 0.0, ""},
      {"scs_curve_number_runoff", "lam", InputDefault::Float, 0.2, ""},
      {"stress_below_rectangular_load", "position", InputDefault::Str, 0.0, "corner"},
      {"stress_below_strip_load", "x", InputDefault::Float, 0.0, ""},
      {"strip_footing_bearing_capacity", "FS", InputDefault::Float, 3.0, ""},
      {"terzaghi_bearing_capacity", "shape", InputDefault::Str, 0.0, "strip"},
      {"terzaghi_bearing_capacity", "FS", InputDefault::Float, 3.0, ""},
      {"thiem_confined_transmissivity", "b", InputDefault::None, 0.0, ""},
      {"traverse_bowditch_adjustment", "E0", InputDefault::Float, 0.0, ""},
      {"traverse_bowditch_adjustment", "N0", InputDefault::Float, 0.0, ""},
      {"unit_hydrograph_convolution", "baseflow", InputDefault::Float, 0.0, ""},
  };
  std::size_t found = 0;
  for (const civil::DispatchEntry& entry : civil::DISPATCH_TABLE) {
    for (std::size_t i = entry.first; i < entry.first + entry.count; ++i) {
      const civil::DispatchInput& input = civil::DISPATCH_INPUTS[i];
      if (input.default_kind == InputDefault::Required) continue;
      ++found;
      // Key and symbol are both needed to find a row, since symbols such as FS, c and q occur
      // under more than one capability.
      const auto match = std::find_if(expected.begin(), expected.end(), [&](const Default& d) {
        return entry.key == d.key && input.symbol == d.symbol;
      });
      ASSERT_NE(match, expected.end()) << entry.key << " " << input.symbol;
      EXPECT_EQ(input.default_kind, match->kind) << entry.key << " " << input.symbol;
      // Exact comparison of doubles is right here, because both sides are plain constants such as
      // 0.2 or 3.0 and no arithmetic lies between them.
      EXPECT_EQ(input.default_number, match->number) << entry.key << " " << input.symbol;
      EXPECT_EQ(input.default_text, match->text) << entry.key << " " << input.symbol;
    }
  }
  // The loop proves that each optional input of the table has a row in the list; equal counts add
  // the other direction, so a row whose input became required or was removed is noticed.
  EXPECT_EQ(found, expected.size());
}

TEST(ModelDataRecords, RecordsAgreeWithTheDispatchTable) {
  const Json& procedures = at(document(), "procedures");
  std::set<std::string> present;
  std::string previous;
  for (const Json& record : procedures.items()) {
    const std::string key = text(record, "key");
    // The comparison is strict, so a repeated key fails as well as one out of order. The first
    // record is compared with the empty string, which also makes an empty key fail.
    EXPECT_LT(previous, key) << "records stand in ascending order of key";
    previous = key;
    present.insert(key);
    const civil::DispatchEntry* entry = dispatch_entry(key);
    ASSERT_NE(entry, nullptr) << key;
    EXPECT_EQ(text(record, "topic"), entry->topic) << key;
    const Json& inputs = at(record, "inputs");
    // Inputs are matched by position, so their number is asserted before the loop indexes both
    // sides. The order matters as much as the names: two swapped inputs fail even if the set of
    // symbols is the same.
    ASSERT_EQ(inputs.size(), entry->count) << key;
    for (std::size_t i = 0; i < entry->count; ++i) {
      const civil::DispatchInput& expected = civil::DISPATCH_INPUTS[entry->first + i];
      const Json& input = inputs.items()[i];
      EXPECT_EQ(text(input, "symbol"), expected.symbol) << key;
      EXPECT_EQ(text(input, "type"), expected.type) << key;
      EXPECT_EQ(flag(input, "required"), expected.default_kind == civil::InputDefault::Required) << key;
    }
  }
  // The loop above goes from records to the table; this one goes back from the table to the
  // records, so a capability without a record is reported by name.
  std::vector<std::string> missing;
  for (const civil::DispatchEntry& entry : civil::DISPATCH_TABLE) {
    if (!present.count(std::string(entry.key))) missing.emplace_back(entry.key);
  }
  if (!missing.empty()) {
    std::cout << "model data: " << missing.size() << " of 88 records still missing:";
    for (const std::string& key : missing) std::cout << ' ' << key;
    std::cout << '\n';
  }
  if (ALL_RECORDS_PRESENT) {
    EXPECT_TRUE(missing.empty());
  }
}

TEST(ModelDataRecords, FixedPartsOfEveryRecord) {
  const Json& kinds = at(document(), "kinds");
  int rate_constant_inputs = 0;
  for (const Json& record : at(document(), "procedures").items()) {
    const std::string key = text(record, "key");
    EXPECT_EQ(keys_of(record),
              (std::vector<std::string>{"assumptions", "conditions", "equations", "inputs", "key", "keywords", "method",
                                        "name", "native", "outputs", "primary", "questions", "structured_example",
                                        "templates", "topic"}))
        << key;
    EXPECT_TRUE(flag(record, "native")) << key;
    EXPECT_EQ(at(record, "conditions").size(), 0u) << key;
    EXPECT_EQ(at(record, "equations").size(), 0u) << key;
    for (const char* field : {"name", "method", "structured_example", "topic"}) {
      EXPECT_FALSE(text(record, field).empty()) << key << ": " << field;
    }
    EXPECT_GT(at(record, "keywords").size(), 0u) << key;

    // The kind "number" is accepted without a lookup; every other kind must be in the document's
    // own table of kinds.
    const auto known_kind = [&](const std::string& kind) {
      return kind == "number" || kinds.find(kind) != nullptr;
    };
    for (const Json& input : at(record, "inputs").items()) {
      const std::string kind = text(input, "kind");
      // This kind is counted instead of looked up, as the single allowed exception. With all
      // records present exactly one input must use it, so neither a second use nor its
      // disappearance goes unnoticed.
      if (kind == "first_order_rate_constant") {
        ++rate_constant_inputs;
      } else {
        EXPECT_TRUE(known_kind(kind)) << key << ": " << kind;
      }
    }
    bool primary_found = false;
    for (const Json& output : at(record, "outputs").items()) {
      EXPECT_EQ(keys_of(output), (std::vector<std::string>{"expr", "kind", "meaning", "symbol"})) << key;
      EXPECT_TRUE(at(output, "expr").is_null()) << key;
      EXPECT_TRUE(known_kind(text(output, "kind"))) << key;
      // The primary output is named by symbol, so renaming an output without changing "primary"
      // leaves the record pointing at nothing and fails here.
      primary_found = primary_found || text(output, "symbol") == text(record, "primary");
    }
    EXPECT_TRUE(primary_found) << key;

    const Json& questions = at(record, "questions");
    EXPECT_GE(questions.size(), 3u) << key;
    EXPECT_LE(questions.size(), 5u) << key;
    ASSERT_EQ(at(record, "templates").size(), 2u) << key;
    // The two templates repeat the first two questions, which are also the questions of the two
    // SOLVED forms. An edit to one of these questions has to be made in all of these places.
    EXPECT_EQ(at(record, "templates").items()[0], questions.items()[0]) << key;
    EXPECT_EQ(at(record, "templates").items()[1], questions.items()[1]) << key;
  }
  EXPECT_LE(rate_constant_inputs, 1);
  if (ALL_RECORDS_PRESENT) {
    EXPECT_EQ(rate_constant_inputs, 1);
  }
}

// A list without a bound lets one request make a procedure's work grow
// without limit: lists of numbers, of edges, and a text the procedure splits
// into a list of words (its bound counts characters). The coercion bounds
// these three only, so a matrix input could not be held to a length.
TEST(ModelDataRecords, EveryListInputHasABound) {
  int bounded = 0;
  std::set<std::string> types;
  for (const Json& record : at(document(), "procedures").items()) {
    const std::string key = text(record, "key");
    for (const Json& input : at(record, "inputs").items()) {
      const std::string type = text(input, "type"), where = key + ": " + text(input, "symbol");
      EXPECT_NE(type, "matrix") << where;
      // Inputs of the remaining types hold a single value and need no bound, so they are passed
      // over before the count.
      if (type != "vector" && type != "edges" && type != "text") continue;
      types.insert(type);
      const Json& most = at(input, "max_length");
      // Asserted because std::stoul throws on text that does not start with a number, and it would
      // quietly stop at the point of a value such as 12.5.
      ASSERT_TRUE(most.is_number() && most.is_integer_text()) << where;
      const unsigned long bound = std::stoul(most.number_text());
      EXPECT_GE(bound, 1u) << where;
      if (const Json& least = at(input, "min_length"); least.is_number()) {
        EXPECT_LE(std::stoul(least.number_text()), bound) << where;
      }
      ++bounded;
    }
  }
  if (ALL_RECORDS_PRESENT) {
    // The count matches the type totals elsewhere in this file: 53 vectors, 1 list of edges and 1
    // text make 55.
    EXPECT_EQ(bounded, 55);
    EXPECT_EQ(types, (std::set<std::string>{"edges", "text", "vector"}));
  }
}

TEST(ModelDataForms, FormsFollowTheQuestionsOfEachRecord) {
  const Json& forms = at(document(), "forms");
  // Forms lie in one flat list in the order of the records. This index runs on across records
  // while i restarts for each, so one form too many or too few shifts all that follow and the
  // outcome check fails near the record at fault.
  std::size_t next = 0;
  for (const Json& record : at(document(), "procedures").items()) {
    const std::string key = text(record, "key");
    const Json& questions = at(record, "questions");
    const std::vector<std::string> outcomes = expected_outcomes(questions.size());
    const std::string first = str(questions.items()[0]);
    for (std::size_t i = 0; i < outcomes.size(); ++i, ++next) {
      ASSERT_LT(next, forms.size()) << key;
      const Json& form = forms.items()[next];
      EXPECT_EQ(text(form, "outcome"), outcomes[i]) << key << " form " << i;
      EXPECT_EQ(text(form, "q"), str(questions.items()[i])) << key << " form " << i;
      if (outcomes[i] == "SOLVED") {
        EXPECT_EQ(keys_of(form), (std::vector<std::string>{"checks", "inputs", "key", "outcome", "q"})) << key;
        EXPECT_EQ(text(form, "key"), key);
      } else {
        EXPECT_EQ(keys_of(form), (std::vector<std::string>{"outcome", "q"})) << key;
      }
      if (outcomes[i] == "UNRECOGNIZED_FORMAT") {
        ASSERT_EQ(first.back(), '.') << key;
        // The unrecognised question is the first one with an unknown quantity added: the final
        // full stop is cut and the ending put in its place, so "... depth = 2 m." becomes "...
        // depth = 2 m and colour = 3."
        EXPECT_EQ(text(form, "q"), first.substr(0, first.size() - 1) + " and colour = 3.") << key;
      }
      if (outcomes[i] == "NEEDS_INPUT") {
        // A question that leaves out an input must be shorter than the complete first question;
        // the wording itself is not checked.
        EXPECT_LT(text(form, "q").size(), first.size()) << key;
      }
    }
  }
  // Reaching the end of the list shows that no form is left over after the last record.
  EXPECT_EQ(next, forms.size());
}

TEST(ModelDataForms, WorkedFormsStateEveryRequiredInputInItsRecordedType) {
  // The map holds pointers into the shared document, which stays in place for the whole run, so no
  // record is copied.
  std::map<std::string, const Json*> records;
  for (const Json& record : at(document(), "procedures").items()) records[text(record, "key")] = &record;
  for (const Json& form : at(document(), "forms").items()) {
    if (text(form, "outcome") != "SOLVED") continue;
    const std::string key = text(form, "key");
    ASSERT_TRUE(records.count(key)) << key;
    const Json& record = *records[key];
    const Json& inputs = at(form, "inputs");
    for (const Json& input : at(record, "inputs").items()) {
      if (flag(input, "required")) {
        EXPECT_NE(inputs.find(text(input, "symbol")), nullptr) << text(form, "q");
      }
    }
    const auto types = input_types(record);
    for (const auto& [symbol, value] : inputs.members()) {
      ASSERT_TRUE(types.count(symbol)) << key << ": undeclared " << symbol;
      const std::string& type = types.at(symbol);
      // The spelling carries the type: a number input must be written as a float, such as 6.0, and
      // an integer input without a point. Lists, edges, choices and texts are all stored as
      // strings, for example "10, 20, 50".
      if (type == "number") {
        EXPECT_TRUE(value.is_number() && !value.is_integer_text()) << key << ": " << symbol << " is a float";
      } else if (type == "integer") {
        EXPECT_TRUE(value.is_number() && value.is_integer_text()) << key << ": " << symbol << " is an integer";
      } else {
        EXPECT_TRUE(value.is_string()) << key << ": " << symbol << " is a text";
      }
    }
  }
}

TEST(ModelDataForms, EachCheckChangesExactlyOneValue) {
  std::map<std::string, const Json*> records;
  for (const Json& record : at(document(), "procedures").items()) records[text(record, "key")] = &record;
  for (const Json& form : at(document(), "forms").items()) {
    if (text(form, "outcome") != "SOLVED") continue;
    const auto types = input_types(*records[text(form, "key")]);
    const Json& inputs = at(form, "inputs");
    const Json& checks = at(form, "checks");
    EXPECT_GE(checks.size(), 1u) << text(form, "q");
    EXPECT_LE(checks.size(), 12u) << text(form, "q");
    for (const Json& check : checks.items()) {
      EXPECT_EQ(keys_of(check), (std::vector<std::string>{"inputs", "q"}));
      EXPECT_NE(text(check, "q"), text(form, "q"));
      const Json& changed = at(check, "inputs");
      // Equal key lists mean a check may change a value but not add or remove an input, and they
      // ensure that the lookups below find each symbol.
      ASSERT_EQ(keys_of(changed), keys_of(inputs)) << text(check, "q");
      int differing = 0;
      for (const auto& [symbol, value] : inputs.members()) {
        const Json& other = at(changed, symbol);
        if (other == value) continue;
        ++differing;
        const std::string& type = types.at(symbol);
        // A list is one string, so a changed list counts as one differing value however many
        // numbers moved. Splitting both texts narrows this to one element: "0.62, 0.79" against
        // "0.62, 0.85" differs in one place and passes.
        if (type == "vector" || type == "edges") {
          const auto a = elements(str(value));
          const auto b = elements(str(other));
          ASSERT_EQ(a.size(), b.size()) << text(check, "q");
          int elements_differing = 0;
          for (std::size_t i = 0; i < a.size(); ++i) elements_differing += a[i] != b[i];
          EXPECT_EQ(elements_differing, 1) << text(check, "q");
        }
      }
      EXPECT_EQ(differing, 1) << text(check, "q");
    }
  }
}

// Checks that the question index relies on, fixed whatever the generator's
// default change would be. Forms of records not yet written are skipped.
TEST(ModelDataForms, ChecksTheQuestionIndexReliesOn) {
  // An empty check_values skips the comparison of the checks, and an empty never_changed skips the
  // test for a constant input, so a row can fix only the part it needs.
  struct FixedForm {
    const char* key;
    const char* q;
    const char* inputs;
    std::vector<std::string> check_values;  // the changed value of each check, in order
    const char* never_changed;
  };
  // The inputs are the question's quantities in SI units: 10 mm is 0.01, 50 % is 0.5, 12.5 min is
  // 750 s, and 2000 m^3/d is 2000/86400 = 0.0231481... The check values stay in the units of the
  // question, so "17.23" is in minutes.
  const std::vector<FixedForm> fixed = {
      {"alternate_depth_rectangular",
       "Specific energy and alternate depth with discharge = 6 m^3/s, width = 2 m and depth = 0.4 m.",
       R"({"Q": 6.0, "b": 2.0, "y": 0.4})",
       {"7", "3", "0.65"},
       ""},
      {"coefficient_of_consolidation",
       "Coefficient of consolidation with drainage path = 10 mm, time = 12.5 min and degree of consolidation = 50 %.",
       R"({"Hdr": 0.01, "U": 0.5, "t": 750.0})",
       {"11", "17.23", "51"},
       ""},
      {"cooper_jacob_analysis",
       "Cooper jacob analysis with times = [10, 20, 50, 100, 200, 500], drawdowns = [0.62, 0.79, 1.02, 1.19, 1.36, "
       "1.59], pumping rate = 2000 m^3/d and distance = 50 m.",
       R"({"Q": 0.023148148148148147, "drawdowns": "0.62, 0.79, 1.02, 1.19, 1.36, 1.59", "r": 50.0, )"
       R"("times": "10, 20, 50, 100, 200, 500"})",
       {},
       "Q"},
  };
  for (const FixedForm& expected : fixed) {
    const Json* form = nullptr;
    for (const Json& candidate : at(document(), "forms").items()) {
      if (text(candidate, "key") == expected.key && text(candidate, "q") == expected.q) form = &candidate;
    }
    const auto& records = at(document(), "procedures").items();
    const bool present =
        std::any_of(records.begin(), records.end(), [&](const Json& r) { return text(r, "key") == expected.key; });
    if (!present) continue;
    // A record that is absent is skipped just above, but a record that is present without this
    // exact question is a failure.
    ASSERT_NE(form, nullptr) << expected.key << ": no worked form \"" << expected.q << "\"";
    auto inputs = qv::json_read(expected.inputs);
    ASSERT_TRUE(inputs);
    // Both sides pass through the same writer, which sorts keys, so the order of keys in the
    // expected text does not matter. Number spelling does: 6 would not equal 6.0.
    EXPECT_EQ(civil::model_data_text(at(*form, "inputs")), civil::model_data_text(*inputs)) << expected.key;
    const Json& checks = at(*form, "checks");
    if (!expected.check_values.empty()) {
      ASSERT_EQ(checks.size(), expected.check_values.size()) << expected.key;
      for (std::size_t i = 0; i < checks.size(); ++i) {
        const std::string check_q = text(checks.items()[i], "q");
        // The equals sign before and the space after the value pin down the whole number: "= 7 "
        // does not match "= 70 m" or "= 7.5 m". The value must therefore be followed by a space
        // and a unit in the question.
        EXPECT_NE(check_q.find("= " + expected.check_values[i] + " "), std::string::npos)
            << expected.key << ": " << check_q;
      }
    }
    if (*expected.never_changed) {
      for (const Json& check : checks.items()) {
        EXPECT_EQ(at(at(check, "inputs"), expected.never_changed), at(at(*form, "inputs"), expected.never_changed))
            << expected.key;
      }
    }
  }
}

TEST(ModelDataTotals, CountsOfTheWholeModel) {
  const Json& doc = document();
  std::map<std::string, int> input_types_count;
  int optional = 0, outputs = 0;
  std::map<std::size_t, int> question_counts;
  for (const Json& record : at(doc, "procedures").items()) {
    for (const Json& input : at(record, "inputs").items()) {
      ++input_types_count[text(input, "type")];
      optional += !flag(input, "required");
    }
    outputs += static_cast<int>(at(record, "outputs").size());
    ++question_counts[at(record, "questions").size()];
    if (text(record, "key") == "weibull_plotting_positions") {
      EXPECT_EQ(at(record, "questions").size(), 3u);
    }
  }
  std::map<std::string, int> outcomes;
  int checks = 0;
  for (const Json& form : at(doc, "forms").items()) {
    ++outcomes[text(form, "outcome")];
    checks += static_cast<int>(at(form, "checks").size());
  }
  const int records = static_cast<int>(at(doc, "procedures").size());
  std::cout << "model data: " << records << " records, " << outputs << " outputs, " << at(doc, "forms").size()
            << " forms, " << checks << " checks\n";
  // These relations hold for any number of records, so they stand before the early return; the
  // absolute totals after it apply only to the complete data.
  EXPECT_EQ(outcomes["SOLVED"], 2 * records);
  EXPECT_EQ(outcomes["UNRECOGNIZED_FORMAT"], records);
  EXPECT_LE(question_counts[3], 1);
  if (!ALL_RECORDS_PRESENT) return;
  EXPECT_EQ(records, 88);
  EXPECT_EQ(input_types_count, (std::map<std::string, int>{
                                   {"choice", 2}, {"edges", 1}, {"integer", 3}, {"number", 268}, {"text", 1}, {"vector", 53}}));
  EXPECT_EQ(optional, 22);
  EXPECT_EQ(outputs, 313);
  EXPECT_EQ(question_counts, (std::map<std::size_t, int>{{3, 1}, {4, 48}, {5, 39}}));
  // The totals depend on each other. One record with 3 questions, 48 with 4 and 39 with 5 give 3 +
  // 192 + 195 = 390 forms; the 39 are the INVALID_INPUT forms, and the one record with 3 questions
  // is why NEEDS_INPUT stops at 87 of 88.
  EXPECT_EQ(at(doc, "forms").size(), 390u);
  EXPECT_EQ(outcomes, (std::map<std::string, int>{
                          {"INVALID_INPUT", 39}, {"NEEDS_INPUT", 87}, {"SOLVED", 176}, {"UNRECOGNIZED_FORMAT", 88}}));
  EXPECT_EQ(checks, 929);
}

}  // namespace

namespace {

// A constant that a method text prints reproduces the procedure's own to
// 12 digits when a user copies it.
TEST(ModelDataRecords, MethodConstantsCarryTheProcedureDigits) {
  const double hazen_williams = *civil::HW_SI_COEFF().as_double();
  const double euler_gamma = *civil::EULER_GAMMA().as_double();
  // The digits are only the start of the printed number and serve to find it in the method text;
  // the value is the constant the procedures compute with.
  const struct {
    const char* key;
    const char* digits;
    double value;
  } cases[] = {
      {"hazen_williams_head_loss", "10.66", hazen_williams},
      {"hazen_williams_flow", "10.66", hazen_williams},
      {"parallel_pipes_hazen_williams", "10.66", hazen_williams},
      {"gumbel_design_flood", "0.577", euler_gamma},
  };
  std::map<std::string, const Json*> records;
  for (const Json& record : at(document(), "procedures").items()) records[text(record, "key")] = &record;
  for (const auto& c : cases) {
    ASSERT_TRUE(records.count(c.key)) << c.key;
    const std::string method = text(*records[c.key], "method");
    // The first occurrence is taken, so a method text must not show the same digits earlier in
    // another number.
    const std::size_t at_digits = method.find(c.digits);
    ASSERT_NE(at_digits, std::string::npos) << c.key;
    // strtod reads on from the place found to the end of the number, so all printed digits are
    // compared and not just the few that were searched for.
    const double printed = std::strtod(method.c_str() + at_digits, nullptr);
    // The tolerance is relative, about 1.1e-12 for 10.66 and 5.8e-14 for 0.577. A text that
    // printed just 0.577 would be off by about 2e-4 and fail.
    EXPECT_NEAR(printed, c.value, 1e-13 * c.value) << c.key << ": " << method;
  }
}

}  // namespace
