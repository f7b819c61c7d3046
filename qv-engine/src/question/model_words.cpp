/*
 * Turns the "reader" object of a terms JSON document into a ModelWords value: plain word lists,
 * small rows of related words, and name tables. Reading is lenient: member finds a key or gives
 * null, and text_of, texts_of and rows_of turn a null or a value of the wrong type into an empty
 * result, so a misspelt key shows up as an empty list and not as an error. Method names and output
 * names also get their word forms worked out here, once, by method_row and output_names_row.
 * Callers that have no terms can share the empty value from no_model_words.
 */
#include "qv/question/model_words.hpp"

#include <algorithm>

#include "qv/base/number_text.hpp"
#include "qv/question/search_words.hpp"
#include "qv/question/tokens.hpp"

namespace qv {

namespace {

// A missing value, a value of another type and a real empty string all give "", so a caller cannot
// tell them apart.
std::string text_of(const Json* value) { return value != nullptr && value->is_string() ? value->as_string() : ""; }

// Items that are not strings are skipped, which can make the result shorter than the JSON list;
// order and duplicates are kept. ["a", 3, "b"] gives {"a", "b"}, so an index here is not an index
// into the JSON.
std::vector<std::string> texts_of(const Json* list) {
  std::vector<std::string> out;
  if (list == nullptr || !list->is_array()) return out;
  for (const Json& item : list->items()) {
    if (item.is_string()) out.push_back(item.as_string());
  }
  return out;
}

// The objects of a list member, each read by `read`.
template <class T, class Read>
std::vector<T> rows_of(const Json* list, Read read) {
  std::vector<T> out;
  if (list == nullptr || !list->is_array()) return out;
  for (const Json& item : list->items()) {
    // An item that is not an object is dropped, but an object that lacks fields still makes a row,
    // with empty texts and lists in it.
    if (item.is_object()) out.push_back(read(item));
  }
  return out;
}

// Gives null for a value that is no object as well as for a key not found, which is why calls can
// be nested straight into text_of, texts_of and rows_of without checks.
const Json* member(const Json& object, std::string_view key) { return object.is_object() ? object.find(key) : nullptr; }

// A method's names, and each name's words as a question's words compare.
MethodWords method_row(const Json& row) {
  MethodWords out{texts_of(member(row, "names")), texts_of(member(row, "capabilities")), {}};
  for (const std::string& name : out.names) {
    // Added before the name is split, even if the name turns out to hold no words, so that said[i]
    // belongs to names[i]. The reference stays valid because said grows only once per name.
    std::vector<std::string>& said = out.said.emplace_back();
    std::string word;
    // The added space ends the last word, which would otherwise never be pushed. "Hazen-Williams"
    // is read as "Hazen-Williams ", and "hazen" and "williams" go to normalize_word one by one.
    for (const char c : name + " ") {
      if (c != ' ' && c != '-') {
        // Lowers ASCII letters only; the bytes of other UTF-8 characters pass through unchanged,
        // so a name in them keeps its case at this step.
        word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      } else if (!word.empty()) {
        // Reached only with letters collected, so a run of separators such as " - " makes no empty
        // words.
        said.push_back(normalize_word(word));
        word.clear();
      }
    }
  }
  return out;
}

}  // namespace

// The first matching pair wins, by exact comparison, so the word must be written as the terms
// write the adjective. The view returned points into this object on a match and at the caller's
// own text otherwise; it must not outlive either.
std::string_view ModelWords::measured_noun(std::string_view word) const {
  for (const auto& [adjective, noun] : measures) {
    if (word == adjective) return noun;
  }
  return word;
}

// Builds the three word-form lists next to the names, each with one inner list per name, so that
// index i means the same name in all of them. Rows should be made through here, since a row filled
// by hand would have names without forms.
OutputNames output_names_row(std::string capability, std::string output, std::vector<std::string> names) {
  // The names are moved into the row first, so the loop has to walk row.names; the parameter has
  // been emptied by then.
  OutputNames row{std::move(capability), std::move(output), std::move(names), {}, {}, {}};
  for (const std::string& name : row.names) {
    std::vector<std::string>& lowers = row.lowers.emplace_back();
    std::vector<std::string>& normals = row.normals.emplace_back();
    std::vector<std::string>& pieces = row.pieces.emplace_back();
    for (const Token& t : tokenize_question(name)) {
      // Numbers and marks leave no entry, so lowers and normals can be shorter than the token
      // list, though they always match each other word for word.
      if (t.kind != TokenKind::Word) continue;
      lowers.push_back(t.lower);
      normals.push_back(t.word.normal);
      // A unit keeps its place in lowers and normals but is not split into pieces.
      if (t.unit) continue;
      for (const WordForm& piece : word_pieces(t)) {
        // Stop words and pieces without a bare form are left out, and one token may give several
        // pieces, so pieces cannot be indexed in step with lowers.
        if (!piece.bare.empty() && !is_stop_word(piece.normal)) pieces.push_back(piece.normal);
      }
    }
  }
  return row;
}

// Exact, case-sensitive comparison: the caller must pass the word in the form the list is written
// in. An empty list holds nothing.
bool ModelWords::holds(const std::vector<std::string>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// Fills each member on its own, so one missing or malformed key leaves its own list empty and does
// not stop the others from being read.
ModelWords read_model_words(const Json& terms) {
  ModelWords words;
  const Json* reader = member(terms, "reader");
  if (reader == nullptr || !reader->is_object()) return words;
  const Json& r = *reader;
  // Held as a JSON object, adjective to noun, and not as a list of rows. The pairs keep the order
  // members() gives, and that is the order measured_noun searches.
  if (const Json* measures = member(r, "measures"); measures != nullptr && measures->is_object()) {
    for (const auto& [adjective, noun] : measures->members()) {
      if (noun.is_string()) words.measures.emplace_back(adjective, noun.as_string());
    }
  }
  words.measured_nouns = texts_of(member(r, "measured_nouns"));
  words.sized_nouns = rows_of<SizedNouns>(member(r, "sized_nouns"), [](const Json& row) {
    const Json& of = member(row, "after_of");
    return SizedNouns{texts_of(member(row, "nouns")), texts_of(member(row, "units")), text_of(member(row, "measure")),
                      of.is_bool() && of.as_bool()};
  });
  words.layer_nouns = rows_of<LayerNouns>(member(r, "layer_nouns"), [](const Json& row) {
    return LayerNouns{texts_of(member(row, "nouns")), text_of(member(row, "unit")), text_of(member(row, "measure"))};
  });
  words.stated_values = rows_of<StatedValueWords>(member(r, "stated_values"), [](const Json& row) {
    // A null value, a missing one and a real 0 all leave x at 0.0. The flag after the unit is true
    // for JSON null alone, so it is what tells a null from a stated 0.
    const Json* value = member(row, "value");
    const double x = value != nullptr && value->is_number() ? parse_double(value->number_text()).value_or(0.0) : 0.0;
    return StatedValueWords{text_of(member(row, "phrase")), text_of(member(row, "input")), x, text_of(member(row, "unit")),
                            value != nullptr && value->is_null(), text_of(member(row, "first_of"))};
  });
  words.shared_values = rows_of<SharedValueWords>(member(r, "shared_values"), [](const Json& row) {
    const Json* share = member(row, "share");
    // Falls back to 1.0, unlike the 0.0 of the stated values: a row without a readable share gets
    // 1.0.
    const double x = share != nullptr && share->is_number() ? parse_double(share->number_text()).value_or(1.0) : 1.0;
    return SharedValueWords{texts_of(member(row, "phrases")), text_of(member(row, "input")),
                            text_of(member(row, "measure")), x};
  });
  words.refused_units = texts_of(member(r, "refused_units"));
  words.tag_words = texts_of(member(r, "tag_words"));
  words.ambiguous_units = rows_of<AmbiguousUnit>(member(r, "ambiguous_units"), [](const Json& row) {
    return AmbiguousUnit{text_of(member(row, "name")), texts_of(member(row, "before"))};
  });
  words.place_words = texts_of(member(r, "place_words"));
  if (const Json* steps = member(r, "time_steps")) {
    // Filled by position, and the members all take lists of texts, so swapping two of them would
    // still compile; the order here has to follow the struct's declaration.
    words.time_steps = {texts_of(member(*steps, "nouns")), texts_of(member(*steps, "qualifiers")),
                        texts_of(member(*steps, "inputs"))};
  }
  if (const Json* sections = member(r, "stream_sections")) {
    // A reference, so the assignments below write straight into words.
    StreamSections& own = words.stream_sections;
    own.pairs = rows_of<StreamSections::Pair>(member(*sections, "pairs"), [](const Json& row) {
      return StreamSections::Pair{text_of(member(row, "capability")), text_of(member(row, "upstream")),
                                  text_of(member(row, "downstream"))};
    });
    own.controls = texts_of(member(*sections, "controls"));
    own.upstream = texts_of(member(*sections, "upstream"));
    own.downstream = texts_of(member(*sections, "downstream"));
  }
  words.qualified_quantities = rows_of<QualifiedQuantity>(member(r, "qualified_quantities"), [](const Json& row) {
    // Only JSON true sets the flag; a missing key, 1 or "true" reads as false.
    const Json* one_way = member(row, "one_way");
    return QualifiedQuantity{text_of(member(row, "quantity")), text_of(member(row, "qualifier")),
                             text_of(member(row, "other")), one_way != nullptr && one_way->is_bool() && one_way->as_bool()};
  });
  words.area_sides = texts_of(member(r, "area_sides"));
  words.other_quantities = texts_of(member(r, "other_quantities"));
  if (const Json* ratios = member(r, "ratios")) {
    // Filled by position as well: the third member is a single text, the other three are lists.
    words.ratios = {texts_of(member(*ratios, "inputs")), texts_of(member(*ratios, "not_inputs")),
                    text_of(member(*ratios, "run_first_meaning")), texts_of(member(*ratios, "run_first_words"))};
  }
  words.reversing_words = texts_of(member(r, "reversing_words"));
  words.dropped_subscripts = rows_of<DroppedSubscript>(member(r, "dropped_subscripts"), [](const Json& row) {
    return DroppedSubscript{texts_of(member(row, "after")), texts_of(member(row, "letters"))};
  });
  words.label_nouns = texts_of(member(r, "label_nouns"));
  words.place_inputs = texts_of(member(r, "place_inputs"));
  words.constants = rows_of<StatedConstant>(member(r, "constants"), [](const Json& row) {
    // Read as for stated_values but without a null flag, so here a missing or unreadable value
    // cannot be told from a constant of 0.
    const Json* value = member(row, "value");
    const double x = value != nullptr && value->is_number() ? parse_double(value->number_text()).value_or(0.0) : 0.0;
    return StatedConstant{text_of(member(row, "unit")), x, texts_of(member(row, "words"))};
  });
  words.counted_nouns = texts_of(member(r, "counted_nouns"));
  words.choice_words = rows_of<ChoiceWords>(member(r, "choice_words"), [](const Json& row) {
    return ChoiceWords{text_of(member(row, "input")), text_of(member(row, "choice")), texts_of(member(row, "words"))};
  });
  // Goes through output_names_row so that the word forms are ready when the names are compared;
  // asked_names below does the same.
  words.output_names = rows_of<OutputNames>(member(r, "output_names"), [](const Json& row) {
    return output_names_row(text_of(member(row, "capability")), text_of(member(row, "output")),
                            texts_of(member(row, "names")));
  });
  words.reference_lines = texts_of(member(r, "reference_lines"));
  words.comparison_before = texts_of(member(r, "comparison_before"));
  words.comparison_bounds = texts_of(member(r, "comparison_bounds"));
  words.comparison_after = texts_of(member(r, "comparison_after"));
  words.comparison_names = texts_of(member(r, "comparison_names"));
  words.asked_kinds = rows_of<AskedKind>(member(r, "asked_kinds"), [](const Json& row) {
    return AskedKind{texts_of(member(row, "asking")), texts_of(member(row, "verbs")), texts_of(member(row, "kinds")),
                     texts_of(member(row, "means"))};
  });
  // The same reader serves own_words, own_parts and read_for, so their rows need the same "names"
  // and "capabilities" keys, and a change to method_row reaches all four.
  words.methods = rows_of<MethodWords>(member(r, "methods"), method_row);
  words.method_nouns = texts_of(member(r, "method_nouns"));
  words.method_generic = texts_of(member(r, "method_generic"));
  words.way_heads = texts_of(member(r, "way_heads"));
  words.way_things = texts_of(member(r, "way_things"));
  words.own_words = rows_of<MethodWords>(member(r, "own_words"), method_row);
  words.own_parts = rows_of<MethodWords>(member(r, "own_parts"), method_row);
  words.context_kinds = texts_of(member(r, "context_kinds"));
  words.sized_things = texts_of(member(r, "sized_things"));
  words.watercourses = texts_of(member(r, "watercourses"));
  words.materials = texts_of(member(r, "materials"));
  words.read_for = rows_of<MethodWords>(member(r, "read_for"), method_row);
  words.abbreviations = texts_of(member(r, "abbreviations"));
  words.sample_nouns = texts_of(member(r, "sample_nouns"));
  words.grade_nouns = texts_of(member(r, "grade_nouns"));
  words.falling_words = texts_of(member(r, "falling_words"));
  words.rising_words = texts_of(member(r, "rising_words"));
  // Each entry must be an object with a "words" list. A bare array inside the list would be
  // dropped by rows_of, and an object without "words" adds an empty inner list.
  words.layer_places = rows_of<std::vector<std::string>>(member(r, "layer_places"),
                                                         [](const Json& row) { return texts_of(member(row, "words")); });
  // An object from prefix to unit, read as measures is: an entry whose unit is not a string is
  // skipped.
  if (const Json* sizes = member(r, "nominal_sizes"); sizes != nullptr && sizes->is_object()) {
    for (const auto& [prefix, unit] : sizes->members()) {
      if (unit.is_string()) words.nominal_sizes.emplace_back(prefix, unit.as_string());
    }
  }
  words.hedges = texts_of(member(r, "hedges"));
  words.trailing_hedges = texts_of(member(r, "trailing_hedges"));
  words.placeholders = texts_of(member(r, "placeholders"));
  words.tolerance_marks = texts_of(member(r, "tolerance_marks"));
  words.range_openers = texts_of(member(r, "range_openers"));
  words.range_picks = texts_of(member(r, "range_picks"));
  words.context_words = texts_of(member(r, "context_words"));
  words.linking_words = texts_of(member(r, "linking_words"));
  words.case_nouns = texts_of(member(r, "case_nouns"));
  words.revising_words = texts_of(member(r, "revising_words"));
  words.withdrawing_words = texts_of(member(r, "withdrawing_words"));
  words.narrowing_words = texts_of(member(r, "narrowing_words"));
  words.revising_signals = texts_of(member(r, "revising_signals"));
  words.correcting_marks = texts_of(member(r, "correcting_marks"));
  words.apart_marks = texts_of(member(r, "apart_marks"));
  words.layers_lower_first = texts_of(member(r, "layers_lower_first"));
  words.layers_upper_first = texts_of(member(r, "layers_upper_first"));
  words.checking_words = texts_of(member(r, "checking_words"));
  words.reporting_words = texts_of(member(r, "reporting_words"));
  words.entry_revising_words = texts_of(member(r, "entry_revising_words"));
  words.months = texts_of(member(r, "months"));
  words.day_names = texts_of(member(r, "day_names"));
  words.when_words = texts_of(member(r, "when_words"));
  words.clock_events = texts_of(member(r, "clock_events"));
  words.meeting_events = texts_of(member(r, "meeting_events"));
  words.days_from_now = texts_of(member(r, "days_from_now"));
  words.year_words = texts_of(member(r, "year_words"));
  words.making_words = texts_of(member(r, "making_words"));
  words.part_heads = texts_of(member(r, "part_heads"));
  words.load_nouns = texts_of(member(r, "load_nouns"));
  words.doubting_words = texts_of(member(r, "doubting_words"));
  words.correction_openers = texts_of(member(r, "correction_openers"));
  words.steady_words = texts_of(member(r, "steady_words"));
  words.word_roles = rows_of<WordRoles>(member(r, "word_roles"), [](const Json& row) {
    return WordRoles{texts_of(member(row, "words")), texts_of(member(row, "topics")),
                     texts_of(member(row, "capabilities"))};
  });
  words.pointing_words = texts_of(member(r, "pointing_words"));
  words.place_nouns = texts_of(member(r, "place_nouns"));
  words.greeting_words = texts_of(member(r, "greeting_words"));
  words.way_words = texts_of(member(r, "way_words"));
  words.withdrawn_asks = texts_of(member(r, "withdrawn_asks"));
  words.asked_names = rows_of<OutputNames>(member(r, "asked_names"), [](const Json& row) {
    return output_names_row(text_of(member(row, "capability")), text_of(member(row, "output")),
                            texts_of(member(row, "names")));
  });
  if (const Json* customary = member(r, "customary_units")) {
    words.customary_units.rows = rows_of<CustomaryUnit>(member(*customary, "rows"), [](const Json& row) {
      // Strict in the same way as one_way: anything but JSON true leaves the flag false.
      const Json* over = member(row, "over_only");
      return CustomaryUnit{texts_of(member(row, "words")), text_of(member(row, "unit")),
                           over != nullptr && over->is_bool() && over->as_bool()};
    });
    words.customary_units.system_words = texts_of(member(*customary, "system_words"));
    words.customary_units.angle_words = texts_of(member(*customary, "angle_words"));
  }
  if (const Json* telling = member(r, "method_telling")) {
    // Captures by reference, which is fine because it is called only within this block.
    const auto list = [&](const char* name) { return texts_of(member(*telling, name)); };
    // Named members, so a mix-up shows at a glance; C++ still requires them in the struct's
    // declaration order.
    words.method_telling = {.openers = list("openers"), .doing = list("doing"), .wanting = list("wanting"),
                            .asking = list("asking")};
  }
  return words;
}

// Built on the first call and shared after that, so the reference may be kept for as long as the
// program runs. Initialisation of a local static is thread-safe, and the object is const, so
// callers cannot fill it by accident.
const ModelWords& no_model_words() {
  static const ModelWords none;
  return none;
}

}  // namespace qv
