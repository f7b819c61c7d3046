#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/base/json.hpp"

// The model's own words for the question reader, from the "reader" table of
// its terms: what a question says of the model's quantities beyond plain
// English. A model without them is read in English alone.
namespace qv {

// Words that state a value without a number: "cohesionless" is a cohesion
// of 0. The phrase and the input's words are lower case, blank-separated.
struct StatedValueWords {
  std::string phrase;
  std::string input;  // words that the one input it goes to holds
  double value = 0.0;
  std::string unit;  // a value with a unit ("hourly" is 1 h); none for a pure number or a zero
  // "no surcharge": the optional input is absent, its default holds (a null value).
  bool absent = false;
  // "initial outflow equal to the initial inflow": the first value of the
  // placed list whose input holds these words.
  std::string first_of;
};

// "a 6 m clay stratum sandwiched between gravels": phrases that make an
// input a share of a measure the question states (the drainage path is half
// the thickness). Phrases are lower case, blank-separated.
struct SharedValueWords {
  std::vector<std::string> phrases;
  std::string input;    // words that the one input it goes to holds
  std::string measure;  // the measure whose value is shared ("thickness")
  double share = 1.0;
};

// "a 900 mm pipe": a value in one of the units right before one of the
// nouns is the noun's `measure`; with `after_of`, only a value said of the
// noun ("1.6 km of pipe").
struct SizedNouns {
  std::vector<std::string> nouns;
  std::vector<std::string> units;
  std::string measure;
  bool after_of = false;
};

// "a 6 m clay layer": a value of the unit's kind after an article, before
// one of the nouns (with one word between at most), is the noun's `measure`.
struct LayerNouns {
  std::vector<std::string> nouns;
  std::string unit;
  std::string measure;
};

// A unit name that is also a word ("12 in"): a unit at the end of the
// question, before a mark other than a bracket, or before one of `before`.
struct AmbiguousUnit {
  std::string name;
  std::vector<std::string> before;
};

// "a 30-min period", "a 5-hour time step": a time step, which only an input
// whose words hold one of `inputs` takes.
struct TimeStepWords {
  std::vector<std::string> nouns;
  std::vector<std::string> qualifiers;  // a word that may stand before the noun
  std::vector<std::string> inputs;
};

// Two sections of a stream a capability takes a value at, the upstream one
// and the downstream one ("y1", "y2"); a value said at a control ("just
// upstream of the weir") is at the section next to it, and the words there
// say on which side of it the other section lies.
struct StreamSections {
  struct Pair {
    std::string capability;
    std::string upstream;
    std::string downstream;
  };
  std::vector<Pair> pairs;
  std::vector<std::string> controls;
  std::vector<std::string> upstream;
  std::vector<std::string> downstream;
};

// A quantity of two sorts that the words around a value tell apart: a value
// said to be of the `qualifier` sort ("side slope") goes only to an input
// of that sort, one said to be of the `other` sort only to another.
struct QualifiedQuantity {
  std::string quantity;
  std::string qualifier;
  std::string other;
  // Only the `other` sort is told: a value said to be of the qualifier's
  // sort may still be of either ("the friction angle of the soil behind the wall").
  bool one_way = false;
};

// Slopes written as ratios ("1 in 2500", "2:1"): the meaning words of the
// inputs that take them, the words of those that do not, and the meaning
// and the question word of a slope counted run per rise ("horizontal per
// vertical", "side").
struct RatioWords {
  std::vector<std::string> inputs;
  std::vector<std::string> not_inputs;
  std::string run_first_meaning;
  std::vector<std::string> run_first_words;  // "side", "bank": words of a side slope
};

// Letters that the model's symbols leave out after a letter ("σ'v0" is s0).
// Words that choose a choice of an input ("middle": the centre).
struct ChoiceWords {
  std::string input;
  std::string choice;
  std::vector<std::string> words;
};

struct DroppedSubscript {
  std::vector<std::string> after;
  std::vector<std::string> letters;
};

// A constant of nature a question may state though no input takes it
// ("take g = 9.81 m/s^2"): its value in a unit, and the words that name it.
struct StatedConstant {
  std::string unit;
  double value = 0.0;
  std::vector<std::string> words;
};

// Plain names of one result of a capability beyond the words of its
// meaning ("RL of the last point", "soaked in"), lower case. A row with no
// output names what the capability does not give ("seepage velocity" beside
// a Darcy velocity), so that asking for it is refused, not answered.
struct OutputNames {
  std::string capability;
  std::string output;
  std::vector<std::string> names;
  // By name, made once with the names, as the reader compares them: the
  // words' lower-case texts, their normal forms, and the normal forms of
  // their pieces that are no stop words or units.
  std::vector<std::vector<std::string>> lowers;
  std::vector<std::vector<std::string>> normals;
  std::vector<std::vector<std::string>> pieces;
};

// The row with the words of its names made.
OutputNames output_names_row(std::string capability, std::string output, std::vector<std::string> names);

// Everyday words that ask for a result by its kind ("how far will it
// settle": a length that is a settlement).
struct AskedKind {
  std::vector<std::string> asking;  // a phrase the asking clause opens with
  std::vector<std::string> verbs;   // one of them said later in the clause; none: any
  std::vector<std::string> kinds;   // the kinds of the results it asks for
  std::vector<std::string> means;   // a word of the result's meaning; none: any
};

// Words that name how a capability works ("Gumbel", "rise and fall"): a
// question that says one asks for one of these capabilities only.
struct WordRoles {
  std::vector<std::string> words;
  std::vector<std::string> topics;        // none: not bound to a topic
  std::vector<std::string> capabilities;  // none: not bound to a capability
};

struct MethodWords {
  std::vector<std::string> names;
  std::vector<std::string> capabilities;
  // By name, made once with the names: its words in lower case, "-" parting
  // them, normalised as a question's words are ("cooper jacob").
  std::vector<std::vector<std::string>> said;
};

// Units of the US customary system that people write after a number, each
// a unit the table knows by the word itself or by `unit` ("'" is "ft").
// Words are lower case; a mark ("'", "\"") counts only glued to its
// number. `over_only` words ("lb") are a force only when an area or a
// volume follows ("lb/ft^3"), else mass or force.
struct CustomaryUnit {
  std::vector<std::string> words;
  std::string unit;  // empty: each word is its own name in the table
  bool over_only = false;
};

// The rows, the words of lengths in that system ("ft") that make a mark
// after a number plausible as one of its units, and the words of an angle,
// after which a mark is minutes ("a deflection of 24'").
struct CustomaryUnits {
  std::vector<CustomaryUnit> rows;
  std::vector<std::string> system_words;
  std::vector<std::string> angle_words;
};

// Words that tell how the asker wants a question worked out: before a way
// named in lower case ("by the rational method"), verbs of doing it ("solve
// with") and of wanting it ("requires"), and what a want asks for instead of
// a way ("wants to know").
struct MethodTelling {
  std::vector<std::string> openers;
  std::vector<std::string> doing;
  std::vector<std::string> wanting;
  std::vector<std::string> asking;
};

struct ModelWords {
  // Measuring adjectives and the quantity each names ("wide": "width").
  std::vector<std::pair<std::string, std::string>> measures;
  // Nouns that name what a value right before them measures ("300 mm diameter").
  std::vector<std::string> measured_nouns;
  std::vector<SizedNouns> sized_nouns;
  std::vector<LayerNouns> layer_nouns;
  std::vector<StatedValueWords> stated_values;
  std::vector<SharedValueWords> shared_values;
  // Units of other systems, which no input takes: a value in one is refused by name.
  std::vector<std::string> refused_units;
  // Words that tag each value of a list for a text input that lists them
  // ("1.425 BS", "IS 2.310"), as written.
  std::vector<std::string> tag_words;
  std::vector<AmbiguousUnit> ambiguous_units;
  // Words right after a value that place something ("4 m below", "200 m upstream").
  std::vector<std::string> place_words;
  TimeStepWords time_steps;
  StreamSections stream_sections;
  std::vector<QualifiedQuantity> qualified_quantities;
  // The narrow and the long side of an area ("a 2.5 m x 4 m footing").
  std::vector<std::string> area_sides;
  // Qualifiers that make a quantity of its own ("deviator stresses", "bulk densities").
  std::vector<std::string> other_quantities;
  RatioWords ratios;
  // Words that turn values written per point the other way ("injects").
  std::vector<std::string> reversing_words;
  std::vector<DroppedSubscript> dropped_subscripts;
  // Nouns a whole number right after only labels ("Dam 3", "pump station 4").
  std::vector<std::string> label_nouns;
  // Words of the inputs that take a place a length "at" gives ("stress at
  // 6 m" is the depth of the point); another input takes none.
  std::vector<std::string> place_inputs;
  std::vector<StatedConstant> constants;
  // Nouns whose count states no value ("12 students", "a crew of 5", "2
  // pages attached").
  std::vector<std::string> counted_nouns;
  std::vector<ChoiceWords> choice_words;
  std::vector<OutputNames> output_names;
  std::vector<AskedKind> asked_kinds;
  // Methods by name; a row with no capability names one the model lacks.
  std::vector<MethodWords> methods;
  // Nouns after a name that make it the name of a method ("Meyerhof's
  // factors", "the Hantush solution"), normalised.
  std::vector<std::string> method_nouns;
  // Words that name no method of their own ("the usual method", "the same
  // formula"), normalised as a question's words are.
  std::vector<std::string> method_generic;
  // Head nouns of a way of working ("method", "routing", "levelling"): a
  // phrase they head names how to work, whatever frame it stands in.
  std::vector<std::string> way_heads;
  // Things and results a way of working may vary ("a compound curve", "the
  // Clark unit hydrograph"): a name or a word the model does not know before one names a way.
  std::vector<std::string> way_things;
  // Words each capability says of its own thing and way beyond its texts
  // ("wedge" of Coulomb's thrust, "crest" of a vertical curve).
  std::vector<MethodWords> own_words;
  // Parts of a capability's own thing whose quantities it assumes away
  // ("the apron" of a hydraulic jump, which it takes as horizontal).
  std::vector<MethodWords> own_parts;
  // Lines an angle is measured from ("12° to the horizontal"): only an input
  // whose words hold the line takes such an angle.
  std::vector<std::string> reference_lines;
  // Units of the kinds of quantity a story gives for context (the area a
  // scheme irrigates, the volume a reservoir holds): where no input nor
  // result of a capability is of such a kind, its values are left aside.
  std::vector<std::string> context_kinds;
  // Things whose size a value before them, or after "of", gives ("a single
  // 18 m span", "spans of 24 m"): only an input holding the noun takes it.
  std::vector<std::string> sized_things;
  // Watercourses a length "of" measures along ("3.8 km of the feeder
  // canal"): where no input measures a length, the story's size of one.
  std::vector<std::string> watercourses;
  // Stuff a depth or a layer is of ("4.2 m of soil", "2 m of sand"), which
  // may be the quantity of an input whose words name no other stuff.
  std::vector<std::string> materials;
  // A value stated as the limit or target a result is checked against:
  // phrases before it in its sentence ("compare with the"), phrases right
  // before it ("must not exceed"), phrases right after it and its unit
  // ("the 75 mm limit"), and words that make a phrase the name of a
  // quantity instead ("liquid limit").
  std::vector<std::string> comparison_before;
  std::vector<std::string> comparison_bounds;
  std::vector<std::string> comparison_after;
  std::vector<std::string> comparison_names;
  // Quantities a capability's stated inputs were read for ("for φ = 25° take
  // Nc = ..."): a value of one, named by its symbol, is context there.
  std::vector<MethodWords> read_for;
  // Words written cut short with a point ("vert.", "approx.", "Sq. ftg"):
  // the point after one ends no sentence.
  std::vector<std::string> abbreviations;
  // Words that name a sample of the ground ("Sample: BH2/S4, 1.5-2.0 m"):
  // on their line, the depth after a sample's code is where it was taken.
  std::vector<std::string> sample_nouns;
  // "a falling grade of 3%": the nouns of a grade and the words that say it
  // falls or rises, the sign of one of two grades said in a word.
  std::vector<std::string> grade_nouns;
  std::vector<std::string> falling_words;
  std::vector<std::string> rising_words;
  // A size written as a prefix glued to its number ("DN400"), with the unit
  // the number is in: the value is that many of the unit.
  std::vector<std::pair<std::string, std::string>> nominal_sizes;
  CustomaryUnits customary_units;
  // Places in a layer, each with the words that say it ("mid-depth",
  // "middle"): a value said at one place is no input's said at another.
  std::vector<std::vector<std::string>> layer_places;
  // Words that say how sure a value is, right before its number ("about",
  // "~"), and phrases that say it after the value ("or so"): they mark the
  // value and nothing of what it is.
  std::vector<std::string> hedges;
  std::vector<std::string> trailing_hedges;
  // Words that hold a value's place and state none ("TBC", "n/a",
  // "pending", "to be confirmed"), lower case, blank-separated.
  std::vector<std::string> placeholders;
  // What stands between a value and its tolerance ("±", "give or take"),
  // before the first end of a range ("between"), and between a range and
  // the value picked from it ("say", "call it").
  std::vector<std::string> tolerance_marks;
  std::vector<std::string> range_openers;
  std::vector<std::string> range_picks;
  // Words that name a thing a question may size for context only ("the
  // site office", "the existing pipe", "last year's flood"): a value said of
  // one, whose words name no input of a capability read, is left aside.
  std::vector<std::string> context_words;
  // Words that tie a value to what it is of and name nothing themselves
  // ("carries", "takes", "with").
  std::vector<std::string> linking_words;
  // Nouns that label a case of a question ("Case B", "option 2", "run 1").
  std::vector<std::string> case_nouns;
  // Words that say a value revises one said before ("update", "typo").
  std::vector<std::string> revising_words;
  // Words that say a value no longer holds ("withdrawn", "void"); they
  // revise too.
  std::vector<std::string> withdrawing_words;
  // Words that narrow an ask to one result ("I only need the ...").
  std::vector<std::string> narrowing_words;
  // Words that, beside two values of one kind, say the one after them
  // replaces the one before ("make that", "er", "later remeasured as").
  std::vector<std::string> revising_signals;
  // Phrases that keep a line below the sign-off in the question: it
  // corrects a value ("should read", "instead of") or says how to work it.
  std::vector<std::string> correcting_marks;
  // Phrases that set a sentence's matter apart from the question ("separate
  // matter", "that one is fine", "my colleague").
  std::vector<std::string> apart_marks;
  // Words that place the layer said before them below the next ("clay under
  // sand", "capped by", "the lower and upper layers"), and above it.
  std::vector<std::string> layers_lower_first;
  std::vector<std::string> layers_upper_first;
  // Words that say the question checks a figure against its result ("is it
  // enough?"), that a value is another's report ("client says"), and that a
  // sentence revises an entry of a list ("now", "correction").
  std::vector<std::string> checking_words;
  std::vector<std::string> reporting_words;
  std::vector<std::string> entry_revising_words;
  // Words of the calendar and the clock around a number that make it a
  // date or a time, no value: months, days, words said right before a
  // time, events a time or an hour is of, days counted from today, words
  // before a year of its part or its building, and verbs of making a thing.
  std::vector<std::string> months;
  std::vector<std::string> day_names;
  std::vector<std::string> when_words;
  std::vector<std::string> clock_events;
  std::vector<std::string> meeting_events;
  std::vector<std::string> days_from_now;
  std::vector<std::string> year_words;
  std::vector<std::string> making_words;
  // Words that head a numbered part of a text ("Table 3.2"), and the loads
  // a counted thing carries ("12 m³ a load").
  std::vector<std::string> part_heads;
  std::vector<std::string> load_nouns;
  // Words that doubt a revision or report it as another's ("maybe", "the
  // client says"), and words that open a correction and say nothing of the
  // value ("PS", "sorry").
  std::vector<std::string> doubting_words;
  std::vector<std::string> correction_openers;
  MethodTelling method_telling;
  // Words that say a level or a flow has settled ("after two days the
  // levels had steadied"), lowercase.
  std::vector<std::string> steady_words;
  // Words that have a role in a reading and change nothing it computes:
  // for every capability, for those of some topics, or for some capabilities.
  std::vector<WordRoles> word_roles;
  // Words that point back at the thing or the calculation ("it", "this
  // version"): a sentence that says one is never mere context.
  std::vector<std::string> pointing_words;
  // Nouns that end a place's name ("Mill Creek", "Quay Street"): the
  // capitalised words before one name a place, no method.
  std::vector<std::string> place_nouns;
  // Words that open a greeting or a sign-off inside a message ("Thanks Kim.").
  std::vector<std::string> greeting_words;
  // Words for a way of working that name none by themselves ("formula",
  // "theory"): the words before one name it.
  std::vector<std::string> way_words;
  // Phrases that take back what a question asked before them ("skip that",
  // "scratch the above").
  std::vector<std::string> withdrawn_asks;
  // More names a question may ask an output by ("qult", "tailwater depth"),
  // which say only that the output is asked, not which output a word means.
  std::vector<OutputNames> asked_names;

  // The noun a measuring adjective names, else the word itself.
  std::string_view measured_noun(std::string_view word) const;
  // Whole-word membership in one of the lists.
  static bool holds(const std::vector<std::string>& list, std::string_view word);
};

// The "reader" table of a model's terms; empty lists for what it lacks.
ModelWords read_model_words(const Json& terms);

// A model without words of its own.
const ModelWords& no_model_words();

}  // namespace qv
