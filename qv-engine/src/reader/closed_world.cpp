#include "reader/closed_world.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

#include "qv/base/unicode.hpp"
#include "qv/question/search_words.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/phrases.hpp"
#include "qv/question/written_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/asked_result.hpp"
#include "qv/reader/symbol_values.hpp"
#include "qv/solver/units.hpp"

// The words that say what to compute and how are held as the numbers are:
// closed-world. A way of working the question names is this capability's
// only when every word of it is one the capability says; otherwise the
// reading refuses, whatever frame the words stand in.
namespace qv {

namespace {

bool capital(const Token& t) {
  return t.kind == TokenKind::Word && !t.text.empty() && t.text[0] >= 'A' && t.text[0] <= 'Z';
}

bool all_capitals(const Token& t) {
  return t.kind == TokenKind::Word && t.text.size() >= 2 &&
         std::all_of(t.text.begin(), t.text.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
}

// "Pool", "Kérisel": a capital and then a word in lower case, not "BM14" or "TBM-C".
bool proper_name(const Token& t) {
  return capital(t) && t.text.size() >= 3 &&
         std::none_of(t.text.begin(), t.text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) &&
         std::any_of(t.text.begin() + 1, t.text.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; });
}

bool possessive(const Token& t) { return t.kind == TokenKind::Word && (t.text.ends_with("'s") || t.text.ends_with("s'")); }

bool year(const Token& t) { return t.kind == TokenKind::Number && t.text.size() == 4 && t.number >= 1800 && t.number <= 2100; }

// "how many cubic metres", "in L/s": a unit asked in, no result.
bool unit_said(const Token& t) {
  static constexpr std::string_view SPELT[] = {"cubic", "square", "metre", "meter", "metres", "meters", "millimetres",
                                               "millimeters", "litres", "liters", "seconds", "minutes", "hours", "days"};
  if (is_one_of(t.lower, SPELT) || parse_unit_cached(t.text).ok()) return true;
  return t.lower.size() > 2 && t.lower.back() == 's' && parse_unit_cached(t.lower.substr(0, t.lower.size() - 1)).ok();
}

constexpr std::string_view DETERMINERS[] = {"the", "a", "an", "its", "their"};

constexpr std::string_view WAYS[] = {"method", "formula", "equation", "approach", "model", "theory", "solution", "way"};

// Words an ask says beside the result it names.
constexpr std::string_view ASKING_ASIDES[] = {
    "please", "pls", "plz", "required", "need", "needed", "wanted", "want", "only", "just", "also", "both",
    "tell", "give", "find", "get", "work", "calculate", "compute", "determine", "estimate", "check", "confirm",
    "verify", "solve", "state", "thanks", "expected", "resulting", "total", "much", "many", "new", "exact",
    "equivalent", "corresponding", "final", "estimated", "approximate", "actual", "nothing", "else",
    "everything", "anything", "appreciated", "cheers", "ok", "okay", "combined"};

// Words that open no result: a way ("by the prismoidal formula"), a
// circumstance ("before any factor") or a question of another kind ("are we
// under the limit").
constexpr std::string_view NOT_ASKED[] = {
    "by", "using", "with", "via", "through", "before", "after", "per", "for", "at", "of", "in", "on", "from",
    "to", "under", "over", "between", "within", "without", "into", "is", "are", "was", "were", "do", "does",
    "did", "can", "could", "will", "would", "should", "has", "have", "had", "if", "when", "so", "because",
    "against", "along", "across", "below", "above", "beneath", "near", "around", "towards", "toward", "behind",
    "beyond", "during", "until", "since", "versus", "vs"};

// "densimetric", "isentropic", "relative": an adjective that sorts a result
// into a kind; a noun before it ("the spill discharge", "tailwater depth")
// says only whose it is.
bool classifying(const Token& t) {
  static constexpr std::string_view ENDINGS[] = {"ic", "al", "ive", "ous", "ary", "ian", "less", "able", "ible"};
  return std::any_of(std::begin(ENDINGS), std::end(ENDINGS), [&](std::string_view e) { return t.lower.ends_with(e); });
}

// Where an ask's words stop: a sentence's end, a colon, a dash or a line.
bool ends_ask(const Token& t) {
  static constexpr std::string_view ENDS[] = {".", "?", "!", ";", ":", "—", "–", "="};
  return t.kind == TokenKind::Punct && is_one_of(t.text, ENDS);
}

// Those, units ("in L/s") and words of a way, not a result.
bool asks_nothing(const Token& t, const ModelWords& words) {
  return t.kind != TokenKind::Word || t.unit || is_stop_word(t.word.bare) || is_one_of(t.word.bare, ASKING_ASIDES) ||
         is_generic_asked_word(t.word.normal) || ModelWords::holds(words.way_heads, t.word.normal) ||
         is_one_of(t.word.normal, WAYS) || unit_said(t);
}

// The model a per-thread cache was made for, known by its address and its
// capabilities' keys, so that a model made later at the same address (a
// test's) is not taken for it.
struct ModelStamp {
  const Model* at = nullptr;
  std::vector<std::string> keys;

  // Whether the cache must be made again for `model`; notes it as made for it.
  bool renew(const Model& model) {
    const bool same = at == &model && keys.size() == model.procedures.size() &&
                      std::equal(keys.begin(), keys.end(), model.procedures.begin(),
                                 [](const std::string& k, const ProcedureSpec& p) { return k == p.key; });
    if (same) return false;
    at = &model;
    keys.clear();
    for (const ProcedureSpec& p : model.procedures) keys.push_back(p.key);
    return true;
  }
};

// What the capability says of itself (its texts, its methods and own words
// in the model's words, its symbols), what names no way of its own, and
// what only sets the scene ("the highway", "a concrete lining").
// The model's lists this step reads for every word, as sets.
struct WaySets {
  WordSet neutral;  // scene words and words of no way of their own
  WordSet heads;    // way_heads
  WordSet things;   // way_things
  WordSet generic;  // method_generic
  WordSet stops;    // words that tell how to work, before a way's name
};

struct OwnWords {
  const WordSet& words;
  const WaySets& sets;
  const ModelWords& model;
  const CapabilityIndex& index;
  std::string key;

  bool setting(std::string_view w) const { return sets.neutral.contains(std::string(w)); }
  // "roughly", "ish", "height": a hedge or a measure says nothing of its own.
  bool hedge(const Token& t) const {
    return ModelWords::holds(model.hedges, t.lower) || ModelWords::holds(model.trailing_hedges, t.lower) ||
           std::any_of(model.measures.begin(), model.measures.end(), [&](const auto& m) { return m.second == t.word.normal; });
  }
  bool holds(const WordForm& f) const {
    return f.normal.empty() || words.contains(f.normal) || is_stop_word(f.normal) || is_stop_word(f.bare) ||
           is_generic_asked_word(f.normal) ||
           setting(f.bare) || setting(f.normal);
  }
  bool holds(const Token& t) const {
    if (t.kind != TokenKind::Word || t.unit) return true;
    const std::span<const WordForm> pieces = word_pieces(t);
    const WordForm name = possessor(t);
    return holds(t.word) || (!name.normal.empty() && holds(name)) ||
           std::all_of(pieces.begin(), pieces.end(), [&](const WordForm& f) { return holds(f); });
  }
  // "Theis's", "Terzaghi's": the name itself.
  static WordForm possessor(const Token& t) {
    if (!t.text.ends_with("'s") || t.word.bare.size() < 2) return {};
    std::string name = t.word.bare.substr(0, t.word.bare.size() - 1);
    return {name, normalize_word(name)};
  }
  bool part(const Token& t) const {
    return std::any_of(model.own_parts.begin(), model.own_parts.end(), [&](const MethodWords& row) {
      return ModelWords::holds(row.capabilities, key) &&
             std::any_of(row.said.begin(), row.said.end(), [&](const std::vector<std::string>& w) {
               return w.size() == 1 && w.front() == t.word.normal;
             });
    });
  }
  // A word the model says somewhere, or one of its scene words.
  bool known(const Token& t) const {
    const std::span<const WordForm> pieces = word_pieces(t);
    const auto said = [&](const std::string& w) {
      // "pump" where the model says "pumped" or "pumping".
      return index.idf.contains(w) || index.idf.contains(w + "ed") || index.idf.contains(w + "ing");
    };
    return t.unit || !t.also.empty() ||
           std::all_of(pieces.begin(), pieces.end(), [&](const WordForm& f) { return said(f.normal) || holds(f); });
  }
};

// Made once per capability and thread: every reading of every question reads them.
OwnWords own_words(const AuditContext& c, const ProcedureSpec& p) {
  thread_local ModelStamp made_for;
  thread_local std::unordered_map<const ProcedureSpec*, WordSet> own;
  thread_local WaySets sets;
  const ModelWords& model = *c.question.model_words;
  if (made_for.renew(c.model)) {
    own.clear();
    sets = {};
    for (const auto* list : {&model.context_words, &model.materials, &model.watercourses, &model.sized_things,
                             &model.abbreviations, &model.method_generic}) {
      sets.neutral.insert(list->begin(), list->end());
    }
    for (const auto& [adjective, measure] : model.measures) sets.neutral.insert(adjective);
    sets.heads.insert(model.way_heads.begin(), model.way_heads.end());
    sets.things.insert(model.way_things.begin(), model.way_things.end());
    sets.generic.insert(model.method_generic.begin(), model.method_generic.end());
    for (const auto* list : {&model.method_telling.openers, &model.method_telling.doing, &model.method_telling.wanting,
                             &model.revising_signals}) {
      sets.stops.insert(list->begin(), list->end());
    }
  }
  auto [found, made] = own.try_emplace(&p);
  if (made) {
    WordSet& words = found->second;
    words = capability_text_words(c.question, p);
    for (const std::vector<MethodWords>* rows : {&model.methods, &model.own_words}) {
      for (const MethodWords& m : *rows) {
        if (!ModelWords::holds(m.capabilities, p.key)) continue;
        for (const std::vector<std::string>& said : m.said) words.insert(said.begin(), said.end());
      }
    }
    for (const OutputNames& row : model.output_names) {
      if (row.capability != p.key) continue;
      for (const std::vector<std::string>& pieces : row.pieces) words.insert(pieces.begin(), pieces.end());
    }
    for (const OutputSpec& o : p.outputs) words.insert(to_lower_full(o.symbol));
    for (const InputSpec& i : p.inputs) words.insert(to_lower_full(i.symbol));
  }
  return OwnWords{found->second, sets, model, c.index, p.key};
}

enum class Head : std::uint8_t { None, Way, Thing };

// "method", "routing": a way of working whatever its words; "curve",
// "hydrograph", "NSE": a thing or result that a way may vary ("a compound
// curve", "the relative NSE").
Head head_of(const Token& t, const ProcedureSpec& p, const OwnWords& own) {
  if (t.kind != TokenKind::Word || t.unit) return Head::None;
  const WaySets& sets = own.sets;
  const std::string& last = word_pieces(t).back().normal;
  // "Quayside Way": a street.
  if (t.lower == "way" && capital(t)) return Head::None;
  if (sets.heads.contains(t.word.normal) || sets.heads.contains(last)) return Head::Way;
  if (sets.things.contains(t.word.normal) || sets.things.contains(last)) {
    // "the proportional loss model": a generic way's word heads a way where
    // the capability itself is no such thing ("the rainfall-runoff model" of a model's efficiency).
    const bool generic = sets.generic.contains(t.word.normal);
    return generic && !own.words.contains(t.word.normal) ? Head::Way : Head::Thing;
  }
  // "the relative NSE", "radial drainage": a result in capitals, or a part
  // of the capability's thing in the model's words for its parts.
  const bool result = std::any_of(p.outputs.begin(), p.outputs.end(), [&](const OutputSpec& o) {
    return o.symbol == t.text && all_capitals(t);
  });
  return result || own.part(t) ? Head::Thing : Head::None;
}

// "Our spec requires laser diffraction", "The examiner wants the Vedernikov
// number": what a want asks to work with, where it says a process or a name
// the model does not know.
std::optional<Doubt> unowned_wanted(std::span<const Token> tokens, std::size_t at, const OwnWords& own) {
  const MethodTelling& telling = own.model.method_telling;
  if (!ModelWords::holds(telling.wanting, tokens[at].lower)) return std::nullopt;
  std::size_t from = at + 1;
  while (from < tokens.size() && (tokens[from].lower == "the" || tokens[from].lower == "a" || tokens[from].lower == "an")) ++from;
  // "wants to know", "requires that": what is asked, not how.
  if (from >= tokens.size() || ModelWords::holds(telling.asking, tokens[from].lower)) return std::nullopt;
  std::size_t to = from;
  while (to < tokens.size() && tokens[to].kind == TokenKind::Word && !tokens[to].unit && !tokens[to].after_line &&
         !is_stop_word(tokens[to].word.bare) && !is_one_of(tokens[to].lower, NOT_ASKED)) {
    ++to;
  }
  for (std::size_t k = from; k < to; ++k) {
    if (own.holds(tokens[k]) || unit_said(tokens[k])) continue;
    const bool opening = k == 0 || tokens[k].after_line || tokens[k - 1].kind == TokenKind::Punct;
    // "laser diffraction": a process the model has no word for.
    const std::string& w = tokens[k].word.bare;
    const bool process = w.size() >= 7 && !ModelWords::holds(own.model.not_processes, w) &&
                         std::any_of(own.model.process_endings.begin(), own.model.process_endings.end(),
                                     [&](const std::string& e) { return w.ends_with(e); });
    if ((capital(tokens[k]) && !opening && !own.known(tokens[k])) || (process && !own.known(tokens[k]))) {
      return Doubt{.kind = DoubtKind::MethodLacking, .words = written_span(tokens, from, to)};
    }
  }
  return std::nullopt;
}

// "by TR-55", "(Bulletin 17C)": a standard or an edition, a name and its
// number, said as the way to work or beside it.
std::optional<Doubt> unowned_standard(std::span<const Token> tokens, std::size_t at, const OwnWords& own) {
  const Token& t = tokens[at];
  // "by Friday 9 am", "by March 2025": a day or a month is no standard.
  const bool date = ModelWords::holds(own.model.day_names, t.lower) || ModelWords::holds(own.model.months, t.lower);
  if (!capital(t) || date || own.holds(t) || own.known(t) || ModelWords::holds(own.model.label_nouns, t.word.normal)) {
    return std::nullopt;
  }
  std::size_t number = at + 1;
  if (number < tokens.size() && tokens[number].text == "-" && !tokens[number].after_space) ++number;
  if (number >= tokens.size() || tokens[number].kind != TokenKind::Number) return std::nullopt;
  static constexpr std::string_view BY[] = {"by", "per", "using", "via"};
  // "(Bulletin 17C)": a name in words, not a reference in capitals ("(JN 7730").
  const bool bracketed = at > 0 && tokens[at - 1].text == "(" && !all_capitals(t) && t.text.size() >= 4;
  if (at == 0 || !(is_one_of(tokens[at - 1].lower, BY) || bracketed)) return std::nullopt;
  return Doubt{.kind = DoubtKind::MethodLacking, .words = written_span(tokens, at, number + 1)};
}

// Where the words that modify the head begin: a bracket inside the name
// ("the mv (volume compressibility) method") and glued marks are kept; a
// stop word, a word that tells how to work, a mark or a line break ends it.
std::size_t phrase_start(std::span<const Token> tokens, std::size_t head, const WordSet& stops) {
  std::size_t from = head;
  while (from > 0 && !tokens[from].after_line) {
    const Token& t = tokens[from - 1];
    if (t.text == ")") {
      std::size_t open = from - 1;
      while (open > 0 && tokens[open].text != "(" && head - open < 12) --open;
      if (tokens[open].text != "(") break;
      from = open;
      continue;
    }
    const bool glued = !t.after_space || !tokens[from].after_space;
    if ((t.text == "&" || t.text == "'" || (t.text == "-" && glued)) && from - 1 > 0) {
      --from;
      continue;
    }
    // "BS ISO 3846", "TR-55": a standard's number stays with its name.
    const bool numbered = t.kind == TokenKind::Number && from >= 2 && all_capitals(tokens[from - 2]);
    if (t.kind == TokenKind::Punct || (t.kind == TokenKind::Number && !year(t) && !numbered)) break;
    // "I'm levelling", "make levelling", "Required FS": no modifier.
    const bool contraction = t.text.find('\'') != std::string::npos && !possessive(t);
    if (t.kind == TokenKind::Word &&
        (contraction || is_stop_word(t.word.bare) || is_one_of(t.word.bare, ASKING_ASIDES) ||
         stops.contains(t.word.bare))) {
      break;
    }
    // "soil follows Horton's equation": a possessive name opens the phrase.
    if (possessive(t)) return from - 1;
    --from;
  }
  return from;
}

// "of" what names the way after its head: "the KGE of Pool et al.".
std::size_t phrase_end(std::span<const Token> tokens, std::size_t head) {
  std::size_t to = head + 1;
  if (to + 1 < tokens.size() && tokens[to].lower == "of" && proper_name(tokens[to + 1])) {
    ++to;
    while (to < tokens.size() && !tokens[to].after_line &&
           (capital(tokens[to]) || tokens[to].lower == "et" || tokens[to].lower == "al" || tokens[to].text == "&")) {
      ++to;
    }
  }
  return to;
}

// "rather than Manning's formula", "not the Bishop method": a way turned down.
bool declined(std::span<const Token> tokens, std::size_t from) {
  for (std::size_t k = from; k-- > 0 && from - k <= 3;) {
    const std::string& w = tokens[k].lower;
    if (w == "not" || w == "no" || w == "than" || w == "without" || (w == "of" && k > 0 && tokens[k - 1].lower == "instead")) {
      return true;
    }
    if (tokens[k].kind == TokenKind::Punct) return false;
  }
  return false;
}

// The first word of a way's phrase that is not the capability's: any word
// of a way of working; of a thing a way may vary, a name, a year or a
// word the model does not know ("clothoid", "benchmark"), and for a result
// named by its capitals any word at all ("the relative NSE").
const Token* unowned(std::span<const Token> tokens, std::size_t from, std::size_t head, std::size_t to, Head kind,
                     const OwnWords& own) {
  // "the relative NSE", "the benchmark efficiency": the capability's own
  // result or thing, varied by any word it does not say.
  const Token& h = tokens[head];
  // "a clothoid vertical transition": a thing said with the capability's own words is its own too.
  const bool described = std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(from),
                                     tokens.begin() + static_cast<std::ptrdiff_t>(head), [&](const Token& t) {
                                       return t.kind == TokenKind::Word && !capital(t) && !is_stop_word(t.word.bare) &&
                                              own.words.contains(t.word.normal);
                                     });
  const bool result = kind == Head::Thing && (all_capitals(h) || described || own.part(h) ||
                                              (own.words.contains(h.word.normal) &&
                                               !own.sets.generic.contains(h.word.normal)));
  // "Leighton Brook flood routing", "the Sandy Creek model": a place
  // ("Brook", "Road") is no way's name; "the Clark unit hydrograph" is.
  bool place = false;
  for (std::size_t k = head; k-- > from;) {
    const Token& t = tokens[k];
    if (!capital(t)) place = false;
    if (capital(t) && own.setting(t.word.normal)) place = true;
    if (place && capital(t)) continue;
    // "a 1800 mm wide footing": a number of a unit is no year.
    if (year(t) && kind == Head::Thing && !tokens[k + 1].unit) return &t;
    // "the one-point method", "a two-layer model": a count of the way's parts names a variant of it.
    const std::span<const WordForm> parts = word_pieces(t);
    if (kind == Head::Way && parts.size() > 1 && number_word_value(parts.front().normal) > 0 &&
        ordinal_word(parts.back().normal) == 0 && !classifying(t) && !own.words.contains(t.word.normal)) {
      return &t;
    }
    // "four square pad footings": a count is no kind of the thing.
    if (t.kind != TokenKind::Word || own.holds(t) || number_word_value(t.lower) > 0) continue;
    // A capital opening a sentence or a line names nothing.
    const bool opening = k == 0 || t.after_line || tokens[k - 1].kind == TokenKind::Punct;
    if (kind == Head::Way || result || (capital(t) && !opening)) return &t;
  }
  // "the W-index": the pieces before the head's own last one modify it.
  const std::span<const WordForm> pieces = word_pieces(h);
  if (std::any_of(pieces.begin(), pieces.end() - 1, [&](const WordForm& f) { return !own.holds(f); })) return &h;
  for (std::size_t k = head + 1; k < to; ++k) {
    if (tokens[k].kind == TokenKind::Word && !own.holds(tokens[k])) return &tokens[k];
  }
  if (kind == Head::Way && !own.holds(h)) return &h;
  return nullptr;
}

// "by sketching a flow net", "by integrating over the opening": a way said
// as what to do, where the doing is none of the capability's.
std::optional<Doubt> unowned_doing(std::span<const Token> tokens, std::size_t at, const OwnWords& own) {
  static constexpr std::string_view ANY_WAY[] = {"using", "applying", "taking", "assuming", "following", "working",
                                                 "solving", "computing", "calculating", "plotting", "means"};
  if (tokens[at].lower != "by" || at + 1 >= tokens.size()) return std::nullopt;
  const Token& t = tokens[at + 1];
  if (t.kind != TokenKind::Word || t.lower.size() < 6 || !t.lower.ends_with("ing") || is_one_of(t.lower, ANY_WAY) ||
      own.holds(t)) {
    return std::nullopt;
  }
  // "by averaging", "by superposing": the doing of the capability's own thing.
  std::string stem = t.lower.substr(0, t.lower.size() - 3);
  if (stem.size() > 5) stem.pop_back();
  if (std::any_of(own.words.begin(), own.words.end(), [&](const std::string& w) { return w.starts_with(stem); })) {
    return std::nullopt;
  }
  std::size_t to = at + 2;
  while (to < tokens.size() && to < at + 6 && tokens[to].kind == TokenKind::Word && !tokens[to].after_line) ++to;
  return Doubt{.kind = DoubtKind::MethodLacking, .words = written_span(tokens, at, to)};
}

// "allowing for leakage through the aquitard", "adjusted for a
// concrete-lined channel", "taking into account the side friction": an
// effect the way must allow for, which the capability's words do not say.
std::optional<Doubt> unowned_allowance(std::span<const Token> tokens, std::size_t at, const OwnWords& own) {
  static constexpr std::string_view ALLOWING[] = {"allowing", "allow",     "accounting", "account",      "adjusted",
                                                  "adjust",   "adjusting", "corrected",  "correcting",   "compensating",
                                                  "correction", "corrections"};
  static constexpr std::string_view INCLUDING[] = {"including", "include", "includes"};
  std::size_t from = at + 1;
  if (is_one_of(tokens[at].lower, ALLOWING) && from < tokens.size() && tokens[from].lower == "for") {
    ++from;
  } else if (is_one_of(tokens[at].lower, INCLUDING)) {
  } else if (tokens[at].lower == "into" && from < tokens.size() && tokens[from].lower == "account" && at > 0 &&
             (tokens[at - 1].lower == "taking" || tokens[at - 1].lower == "take")) {
    ++from;
  } else {
    return std::nullopt;
  }
  // "what head loss should I allow for on the pump curve": what is allowed for
  // stands before; "no correction for record length": none is made.
  if (from >= tokens.size() || tokens[from].kind != TokenKind::Word || is_one_of(tokens[from].lower, NOT_ASKED) ||
      declined(tokens, at)) {
    return std::nullopt;
  }
  std::size_t to = from;
  while (to < tokens.size() && to < from + 6 && tokens[to].kind == TokenKind::Word && !tokens[to].after_line) ++to;
  for (std::size_t k = from; k < to; ++k) {
    const Token& t = tokens[k];
    if (is_one_of(t.lower, DETERMINERS) || is_stop_word(t.word.bare) || own.holds(t) || unit_said(t)) continue;
    return Doubt{.kind = DoubtKind::MethodLacking, .words = written_span(tokens, at, to)};
  }
  return std::nullopt;
}

// "for an unconfined aquifer" of a confined one, "the variable-parameter
// Muskingum": the opposite of the capability's own word, or its own name
// varied by a word the model does not know.
std::optional<Doubt> unowned_variant(std::span<const Token> tokens, std::size_t at, const OwnWords& own) {
  const Token& t = tokens[at];
  if (t.kind != TokenKind::Word || t.unit || own.holds(t)) return std::nullopt;
  for (const std::string_view no : {"un", "non-", "non"}) {
    const std::string_view rest = std::string_view(t.word.normal).substr(std::min(t.word.normal.size(), no.size()));
    if (t.word.normal.starts_with(no) && rest.size() >= 5 && own.words.contains(std::string(rest))) {
      return Doubt{.kind = DoubtKind::MethodLacking, .words = t.text};
    }
  }
  if (at == 0 || !capital(t) || all_capitals(t) || !own.words.contains(t.word.normal)) return std::nullopt;
  const Token& before = tokens[at - 1];
  // "by applying Muskingum", "per Manning": a word that tells how, not which.
  if (before.kind != TokenKind::Word || before.unit || capital(before) || own.holds(before) ||
      own.sets.stops.contains(before.lower) || before.lower.ends_with("ing") || is_one_of(before.lower, NOT_ASKED) ||
      is_one_of(before.lower, ASKING_ASIDES)) {
    return std::nullopt;
  }
  return Doubt{.kind = DoubtKind::MethodLacking, .words = written_span(tokens, at - 1, at + 1)};
}

// "(Caquot–Kérisel)", "(Westergaard)": names alone in brackets, which the
// model does not know, name the source of a way.
std::optional<Doubt> unowned_source(std::span<const Token> tokens, std::size_t at, const OwnWords& own) {
  if (tokens[at].text != "(") return std::nullopt;
  std::size_t to = at + 1;
  bool unknown = false;
  for (; to < tokens.size() && tokens[to].text != ")"; ++to) {
    const Token& t = tokens[to];
    static constexpr std::string_view JOINS[] = {"-", "–", "&", "and"};
    if (is_one_of(t.text, JOINS)) continue;
    const bool name = proper_name(t) && !t.unit && t.word.bare.size() >= 4 && !own.holds(t) &&
                      !ModelWords::holds(own.model.label_nouns, t.word.normal);
    if (!name || to - at > 4) return std::nullopt;
    unknown = unknown || !own.known(t);
  }
  if (to >= tokens.size() || to == at + 1 || !unknown) return std::nullopt;
  return Doubt{.kind = DoubtKind::MethodLacking, .words = written_span(tokens, at + 1, to)};
}

// "safe against sliding", "safe from overturning": a way the thing may fail
// that this reading's words do not say is checked by another calculation.
std::optional<Doubt> unowned_failure(std::span<const Token> tokens, std::size_t at, const OwnWords& own) {
  const bool against = at + 2 < tokens.size() && (tokens[at + 1].lower == "against" || tokens[at + 1].lower == "from");
  if (tokens[at].lower != "safe" || !against) return std::nullopt;
  std::size_t k = at + 2;
  while (k < tokens.size() && is_one_of(tokens[k].lower, DETERMINERS)) ++k;
  if (k >= tokens.size() || tokens[k].kind != TokenKind::Word || own.holds(tokens[k])) return std::nullopt;
  return Doubt{.kind = DoubtKind::AskedNotWord, .words = written_span(tokens, at, k + 1)};
}

// "Split the clay into four sublayers and add them up", "Convert the CN to
// AMC III first": an order to work some way, in words the model does not know.
std::optional<Doubt> unowned_order(std::span<const Token> tokens, std::size_t at, const OwnWords& own) {
  static constexpr std::string_view WORKING[] = {"split", "divide", "subdivide", "iterate", "convert", "discretise", "discretize"};
  static constexpr std::string_view THEN[] = {",", "so", "then", "and", "please", "first", "just"};
  const bool opening = at == 0 || tokens[at].after_line || ends_ask(tokens[at - 1]) || is_one_of(tokens[at - 1].lower, THEN);
  if (!opening || !is_one_of(tokens[at].lower, WORKING)) return std::nullopt;
  std::size_t to = at + 1;
  while (to < tokens.size() && !ends_ask(tokens[to]) && !tokens[to].after_line) ++to;
  const std::span<const Token> order = tokens.subspan(at + 1, to - at - 1);
  const bool unknown = std::any_of(order.begin(), order.end(), [&](const Token& t) {
    return t.kind == TokenKind::Word && !t.unit && t.word.bare.size() >= 5 && !own.known(t) && !own.hedge(t);
  });
  if (!unknown) return std::nullopt;
  return Doubt{.kind = DoubtKind::MethodLacking, .words = written_span(tokens, at, to)};
}

std::optional<Doubt> unowned_way(std::span<const Token> tokens, const ProcedureSpec& p, const OwnWords& own) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (std::optional<Doubt> wanted = unowned_wanted(tokens, i, own)) return wanted;
    if (std::optional<Doubt> standard = unowned_standard(tokens, i, own)) return standard;
    if (std::optional<Doubt> doing = unowned_doing(tokens, i, own)) return doing;
    if (std::optional<Doubt> allowance = unowned_allowance(tokens, i, own)) return allowance;
    if (std::optional<Doubt> variant = unowned_variant(tokens, i, own)) return variant;
    if (std::optional<Doubt> source = unowned_source(tokens, i, own)) return source;
    if (std::optional<Doubt> failure = unowned_failure(tokens, i, own)) return failure;
    if (std::optional<Doubt> order = unowned_order(tokens, i, own)) return order;
    const Head kind = head_of(tokens[i], p, own);
    if (kind == Head::None) continue;
    // "approach velocity", "rating curve": a word that goes on naming something ends no phrase.
    if (i + 1 < tokens.size() && tokens[i + 1].kind == TokenKind::Word && !tokens[i + 1].after_line &&
        !tokens[i + 1].unit && own.index.idf.contains(tokens[i + 1].word.normal) && !is_stop_word(tokens[i + 1].word.bare) &&
        !own.sets.heads.contains(tokens[i + 1].word.normal) && !is_one_of(tokens[i + 1].word.normal, WAYS)) {
      continue;
    }
    // "BM RL 45.250 m": a value's name, not a way.
    std::size_t next = i + 1;
    while (next < tokens.size() && (tokens[next].text == "=" || tokens[next].text == ":")) ++next;
    // "foundation layout S-101": a drawing's name.
    const bool code = next + 2 < tokens.size() && all_capitals(tokens[next]) && tokens[next + 1].text == "-" &&
                      tokens[next + 2].kind == TokenKind::Number;
    // "hydraulic model rev 2": a document's name.
    static constexpr std::string_view REVISIONS[] = {"rev", "revision", "version", "ver"};
    const bool revised = next < tokens.size() && is_one_of(tokens[next].lower, REVISIONS);
    if (next < tokens.size() && (tokens[next].kind == TokenKind::Number || code || revised)) continue;
    // "GW Solutions": a firm's name.
    if (capital(tokens[i]) && tokens[i].text.ends_with("s") && i > 0 && capital(tokens[i - 1])) continue;
    const std::size_t from = phrase_start(tokens, i, own.sets.stops);
    const std::size_t to = phrase_end(tokens, i);
    if (declined(tokens, from)) continue;
    const Token* bad = unowned(tokens, from, i, to, kind, own);
    if (bad == nullptr) continue;
    return Doubt{.kind = DoubtKind::MethodLacking, .words = written_span(tokens, from, to)};
  }
  return std::nullopt;
}


// ---- the ask ---------------------------------------------------------------


// "->", "→": what follows is asked.
bool arrow_at(std::span<const Token> tokens, std::size_t i) {
  return tokens[i].text == "→" || (tokens[i].text == ">" && i > 0 && tokens[i - 1].text == "-" && !tokens[i].after_space);
}

// "just tell me", "now find": an asking sentence opened by an adverb.
constexpr std::string_view ADVERBS[] = {"just", "please", "now", "then", "also", "simply", "kindly", "so"};

// What an asking verb asks for comes after these: "give me the", "find the".
constexpr std::string_view OBJECTS[] = {"me", "us", "the", "a", "an", "it", "them"};

// "what", "find", "tell me", "can you confirm": a word that asks; "give or take" does not.
bool asking_word(std::span<const Token> tokens, std::size_t k) {
  static constexpr std::string_view ASKING[] = {"tell", "confirm", "show", "know", "verify", "check"};
  if (tokens[k].lower == "give") return k + 1 < tokens.size() && is_one_of(tokens[k + 1].lower, OBJECTS);
  // "Can I get the storativity out of this?"
  static constexpr std::string_view MAY[] = {"can", "could", "may"};
  if (tokens[k].lower == "get") return k >= 2 && is_one_of(tokens[k - 2].lower, MAY);
  return is_asking_at(tokens, k) || is_one_of(tokens[k].lower, ASKING);
}

// One result an ask names, as its tokens.
struct Mention {
  std::size_t from = 0;
  std::size_t to = 0;
  bool terse = false;  // "n=?", "-> P?", "find Pa:": a symbol alone asks
};

// The words that name the result: from the first that is not a stop word,
// past brackets ("the sequent (conjugate) depth"), to the next stop word
// or mark.
PhraseWords asked_words_of(std::span<const Token> tokens, const Mention& m) {
  PhraseWords out;
  // "the reduced level of D", "depth of the tension crack z_c": a name or a symbol after "of" is no more of it.
  const auto plain = [](const Token& t) {
    return t.kind == TokenKind::Word && !capital(t) && t.text.size() > 2 && t.text.find('_') == std::string::npos;
  };
  bool of = false;
  for (std::size_t k = m.from; k < m.to && k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (of && !plain(t) && t.kind == TokenKind::Word) break;
    if (t.text == "(") {
      while (k < m.to && tokens[k].text != ")") ++k;
      continue;
    }
    if (t.kind == TokenKind::Number && out.head_tokens.empty()) continue;
    if (t.kind != TokenKind::Word) {
      if (!out.head_tokens.empty() && t.text != "-" && t.text != "'") break;
      continue;
    }
    if (is_stop_word(t.word.bare) || is_one_of(t.lower, NOT_ASKED)) {
      // "Coefficient of permeability k?": an "of" goes on naming the result.
      std::size_t next = k + 1;
      while (t.lower == "of" && next < m.to && is_one_of(tokens[next].lower, DETERMINERS)) ++next;
      of = t.lower == "of" && next < m.to && plain(tokens[next]) && !is_stop_word(tokens[next].word.bare) &&
           !is_one_of(tokens[next].lower, NOT_ASKED);
      if (of && !out.head_tokens.empty()) {
        k = next - 1;
        continue;
      }
      if (!out.head_tokens.empty()) break;
      continue;
    }
    out.head.push_back(t.word.normal);
    out.head_tokens.push_back(&t);
    if (out.head.size() == 8) break;
  }
  return out;
}

// The results a terse ask names: "-> P?", "T=?", "find Pa:", "Required:
// discharge Q", "Kp & Pa?", "G & Q_T?": the words from the ask's mark to its
// end, parted at "&", "," and "and".
void split_mentions(std::span<const Token> tokens, std::size_t from, std::size_t to, std::vector<Mention>& out,
                    bool terse = true) {
  std::size_t start = from;
  for (std::size_t k = from; k <= to; ++k) {
    if (k == to || k >= tokens.size()) {
      if (k > start) out.push_back({start, k, terse});
      break;
    }
    // "Pa,h" is one symbol.
    const bool comma = tokens[k].text == "," && (k + 1 >= tokens.size() || tokens[k + 1].after_space);
    const bool part = tokens[k].text == "&" || comma || tokens[k].text == "+" || tokens[k].lower == "and";
    if (!part) continue;
    if (k > start) out.push_back({start, k, terse});
    start = k + 1;
  }
}

std::size_t ask_end(std::span<const Token> tokens, std::size_t from) {
  std::size_t to = from;
  while (to < tokens.size() && !ends_ask(tokens[to]) && !(to > from && tokens[to].after_line)) ++to;
  return to;
}

std::size_t clause_start(std::span<const Token> tokens, std::size_t at) {
  std::size_t from = at;
  while (from > 0 && !ends_ask(tokens[from - 1]) && !tokens[from].after_line && !arrow_at(tokens, from - 1) &&
         !(tokens[from - 1].text == "-" && tokens[from - 1].after_space)) {
    --from;
  }
  return from;
}

std::vector<Mention> terse_asks(std::span<const Token> tokens) {
  std::vector<Mention> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (arrow_at(tokens, i)) {
      // "σn = 50 kPa → τf = 38 kPa": a pair of values, nothing asked.
      const std::size_t end = ask_end(tokens, i + 1);
      const bool stated = end + 1 < tokens.size() && tokens[end].text == "=" && tokens[end + 1].kind == TokenKind::Number;
      if (!stated) split_mentions(tokens, i + 1, end, out);
    } else if (t.text == "=" && i + 1 < tokens.size() && tokens[i + 1].text == "?") {
      split_mentions(tokens, clause_start(tokens, i), i, out);
    } else if (t.text == "?" && i > 0) {
      // "What is the Reynolds number?", "Can you confirm the liquid limit?":
      // from the clause's last asking word; "Kp & Pa?": a short ask of names.
      const std::size_t start = clause_start(tokens, i);
      std::size_t from = start;
      bool asking = false;
      bool how = false;  // "how much water can it carry ... and falls": asked by its kind
      for (std::size_t k = start; k < i; ++k) {
        if (asking_word(tokens, k)) {
          from = k + 1;
          asking = true;
          how = tokens[k].lower == "how";
        }
      }
      if (how) continue;
      const bool values = std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(start),
                                      tokens.begin() + static_cast<std::ptrdiff_t>(i),
                                      [](const Token& x) { return x.kind == TokenKind::Number || x.kind == TokenKind::List; });
      // "Where does the divide sit?": a clause of its own, not names alone.
      static constexpr std::string_view WH[] = {"where", "when", "which", "why", "whereabouts", "whose", "who"};
      const bool terse = !values && i - from <= 6 && from < i && !is_one_of(tokens[from].lower, NOT_ASKED) &&
                         !is_one_of(tokens[from].lower, WH);
      if (asking || terse) split_mentions(tokens, from, i, out, !asking);
      // "Horizontal effective stress at 7 m?": a name asked where a value says.
      std::size_t name_end = start;
      while (name_end < i && tokens[name_end].kind == TokenKind::Word && !tokens[name_end].unit &&
             !is_stop_word(tokens[name_end].word.bare) && !is_one_of(tokens[name_end].lower, NOT_ASKED)) {
        ++name_end;
      }
      const bool placed = name_end < i && is_one_of(tokens[name_end].lower, NOT_ASKED) && !is_stop_word(tokens[start].word.bare);
      // "Added vertical stress at 3 m?": a participle before the name says only how it came.
      std::size_t name_from = start;
      while (name_from < name_end && (tokens[name_from].lower.ends_with("ed") || tokens[name_from].lower.ends_with("ing"))) {
        ++name_from;
      }
      if (!asking && values && placed && name_end - name_from >= 2 && !is_one_of(tokens[start].lower, WH)) {
        out.push_back({name_from, name_end, true});
      }
    } else if ((t.lower == "find" || t.lower == "required" || t.lower == "need" || t.lower == "wanted") &&
               (i == 0 || ends_ask(tokens[i - 1]) || t.after_line)) {
      // "find Pa:", "Required: Q", "need T" at a clause's start.
      std::size_t from = i + 1;
      if (from < tokens.size() && tokens[from].text == ":") ++from;
      const std::size_t to = ask_end(tokens, from);
      // "Required capacity 0.9 m3/s" states a value to check against.
      const bool values = std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(from),
                                      tokens.begin() + static_cast<std::ptrdiff_t>(to),
                                      [](const Token& x) { return x.kind == TokenKind::Number; });
      if (to - from <= 6 && !values) {
        split_mentions(tokens, from, to, out);
      } else if (t.lower != "required" && !values) {
        split_mentions(tokens, from, to, out, false);
      }
    } else if (is_asking_verb(t) && t.lower != "how" && i + 1 < tokens.size() && is_one_of(tokens[i + 1].lower, OBJECTS) &&
               (i == 0 || ends_ask(tokens[i - 1]) || t.after_line || is_one_of(tokens[i - 1].lower, ADVERBS))) {
      // "Give me the Manning's n.", "Find the sequent depth and the energy loss.": an asking sentence.
      split_mentions(tokens, i + 1, ask_end(tokens, i + 1), out, false);
    }
  }
  return out;
}

// "coeficient", "coefficent", "permeabilty": `word` is `own` with one letter
// left out, added, changed or two swapped, in a word long enough to tell.
bool misspelt(std::string_view word, std::string_view own) {
  if (word.size() < 6 || own.size() + 1 < word.size() || word.size() + 1 < own.size()) return false;
  std::size_t head = 0;
  while (head < word.size() && head < own.size() && word[head] == own[head]) ++head;
  std::size_t tail = 0;
  while (tail < word.size() - head && tail < own.size() - head && word[word.size() - 1 - tail] == own[own.size() - 1 - tail]) ++tail;
  const std::size_t left = word.size() - head - tail;
  const std::size_t right = own.size() - head - tail;
  const bool swapped = left == 2 && right == 2 && word[head] == own[head + 1] && word[head + 1] == own[head];
  return (left <= 1 && right <= 1) || swapped;
}

// "P", "Pa", "y_alt", "Q_T", "n": a symbol, not a word.
bool symbol_like(const Token& t) {
  if (t.kind != TokenKind::Word || t.text.empty()) return false;
  if (t.text.find('_') != std::string::npos) return true;
  const bool capitals = std::any_of(t.text.begin(), t.text.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
  return t.text.size() <= 2 || (capitals && t.text.size() <= 4);
}

// Every input's and output's symbol of the model, as written.
const std::unordered_set<std::string>& model_symbols(const Model& model) {
  thread_local ModelStamp made_for;
  thread_local std::unordered_set<std::string> symbols;
  if (made_for.renew(model)) {
    symbols.clear();
    for (const ProcedureSpec& p : model.procedures) {
      for (const InputSpec& i : p.inputs) symbols.insert(i.symbol);
      for (const OutputSpec& o : p.outputs) symbols.insert(o.symbol);
    }
  }
  return symbols;
}

// The results the model names, each as its head word and all its words:
// every output's meaning and every plain name of one, by capability.
struct NamedResult {
  std::string key;
  std::string head;
  std::string symbol;  // lower case: "the Manning's n" names n by it
  WordSet words;
};

const std::vector<NamedResult>& model_results(const AuditContext& c) {
  thread_local ModelStamp made_for;
  thread_local std::vector<NamedResult> results;
  if (!made_for.renew(c.model)) return results;
  results.clear();
  for (const ProcedureSpec& procedure : c.model.procedures) {
    const std::shared_ptr<const ProcedureWords> p = procedure_words_of(c.question, procedure);
    for (std::size_t k = 0; k < p->outputs_without_asides.size(); ++k) {
      if (p->output_last_heads[k]) {
        results.push_back({p->key, *p->output_last_heads[k], to_lower_full(procedure.outputs[k].symbol),
                           p->outputs_without_asides[k]});
      }
    }
  }
  for (const OutputNames& row : c.question.model_words->output_names) {
    for (const std::vector<std::string>& pieces : row.pieces) {
      if (!pieces.empty()) {
        results.push_back({row.capability, pieces.back(), to_lower_full(row.output), WordSet(pieces.begin(), pieces.end())});
      }
    }
  }
  return results;
}


// Whether a word of a terse ask names what this reading does not give: a
// word the model says of something else, a symbol in Greek letters none of
// its outputs is written as, or a word the model does not know ("Reynolds",
// "residual") that is no misspelling of its own, no hedge, and not cut
// short ("qult", "horiz", "betw.", "req'd") or a prefix ("sub- or super-").
bool names_another(std::span<const Token> tokens, std::size_t k, const AuditContext& c, const ProcedureSpec& p,
                   const OwnWords& own) {
  const Token& t = tokens[k];
  if (own.words.contains(t.word.normal) || own.holds(t)) return false;
  if (c.index.idf.contains(t.word.normal)) return true;
  if (std::any_of(t.lower.begin(), t.lower.end(), [](char ch) { return (ch & 0x80) != 0; })) {
    return output_named_by(p, t.text, *c.question.model_words) == nullptr;
  }
  const auto glued = [&](std::string_view mark) {
    return k + 1 < tokens.size() && tokens[k + 1].text == mark && !tokens[k + 1].after_space;
  };
  // "sub- or supercritical", "super or subcritical": a prefix the next word completes.
  const bool joined = k + 2 < tokens.size() && (tokens[k + 1].lower == "or" || tokens[k + 1].lower == "and");
  const bool elided = joined && [&] {
    const std::string& next = tokens[k + 2].lower;
    for (std::size_t cut = 1; cut + 4 <= next.size(); ++cut) {
      if (own.words.contains(t.lower + next.substr(cut))) return true;
    }
    return false;
  }();
  const bool prefix = (glued("-") && (k + 2 >= tokens.size() || tokens[k + 2].after_space)) || elided;
  if (t.lower.size() < 5 || glued(".") || t.lower.find('\'') != std::string::npos || prefix || own.hedge(t)) return false;
  return std::none_of(own.words.begin(), own.words.end(), [&](const std::string& w) { return misspelt(t.lower, w); });
}

// A word of an ask the model says nowhere, and no slip or shorthand of this reading's own.
bool unknown_word(std::span<const Token> tokens, std::size_t k, const AuditContext& c, const ProcedureSpec& p,
                  const OwnWords& own) {
  return !own.known(tokens[k]) && names_another(tokens, k, c, p, own);
}

// "what bed slope would make it critical?": an ask headed by a word this
// reading does not say, which heads another capability's result.
std::optional<std::string> headed_by_another(const AuditContext& c, const ProcedureSpec& p, const Mention& m,
                                             const PhraseWords& phrase, std::span<const Token* const> strays) {
  if (m.terse || phrase.head_tokens.empty()) return std::nullopt;
  const std::span<const Token> tokens = c.question.tokens;
  // "the top width of the water surface": the head stands before its "of".
  const Token* last = phrase.head_tokens.front();
  for (std::size_t j = 1; j < phrase.head_tokens.size() && phrase.head_tokens[j] - last == 1; ++j) last = phrase.head_tokens[j];
  const Token& head = *last;
  const std::size_t at = static_cast<std::size_t>(&head - tokens.data());
  // "simulated flows of 24, 31, …": a thing given values, not asked.
  const std::span<const Token> after = tokens.subspan(at, m.to - at);
  if (std::any_of(after.begin(), after.end(), [](const Token& t) { return t.kind == TokenKind::Number; })) return std::nullopt;
  const bool stray = std::find(strays.begin(), strays.end(), &head) != strays.end();
  if (!stray || symbol_like(head) || asks_nothing(head, *c.question.model_words)) return std::nullopt;
  const std::vector<NamedResult>& results = model_results(c);
  const bool named = std::any_of(results.begin(), results.end(), [&](const NamedResult& r) {
    return r.key == p.key && (r.words.contains(head.word.normal) || r.symbol == head.lower);
  });
  const bool other = std::any_of(results.begin(), results.end(), [&](const NamedResult& r) {
    return r.key != p.key && r.head == head.word.normal;
  });
  if (named || !other) return std::nullopt;
  return written_span(tokens, static_cast<std::size_t>(phrase.head_tokens.front() - tokens.data()), at + 1);
}

// The word of an ask that names a result this reading does not give: a
// symbol of another of the model's quantities, a word the model says of
// another capability's result only, or a name before one ("the Reynolds
// number").
std::optional<std::string> unmatched(std::span<const Token> tokens, const Mention& m, const AuditContext& c,
                                     const ProcedureSpec& p, const OwnWords& own_words) {
  const WordSet& said = own_words.words;
  if (m.from < tokens.size() && is_one_of(tokens[m.from].lower, NOT_ASKED)) return std::nullopt;
  const ModelWords& words = *c.question.model_words;
  // "how much water", "how far": asked by its kind, which the asked result's own reading decides.
  if (m.from > 0 && tokens[m.from - 1].lower == "how") return std::nullopt;
  const std::vector<NamedResult>& results = model_results(c);
  const PhraseWords phrase = asked_words_of(tokens, m);
  std::vector<const Token*> words_said;
  std::vector<const Token*> strays;  // words_said this reading does not say
  for (const Token* t : phrase.head_tokens) {
    // "Pa", "T", "C": a symbol of the model before a unit of the same letters.
    // A single letter alone in its ask is a symbol ("n=?"), beside words a
    // pronoun or an article ("so I can", "a ring").
    const bool alone = (m.terse && phrase.head_tokens.size() == 1) || t->text.size() > 1;
    // "PBIAS": a symbol of the model written in capitals; "peak" and "mean" stay words.
    const bool listed = model_symbols(c.model).contains(t->text) && (symbol_like(*t) || all_capitals(*t));
    // "mv?": two letters asked alone are a symbol too.
    const bool pair = m.terse && phrase.head_tokens.size() == 1 && t->text.size() == 2 && !asks_nothing(*t, words);
    const bool symbol = (symbol_like(*t) || (listed && t->text.size() > 1)) && alone && !t->unit &&
                        (listed || pair || t->text.size() == 1 || t->text.find('_') != std::string::npos);
    if (!symbol && asks_nothing(*t, words)) continue;
    if (symbol) {
      const auto names = [&](const std::string& symbol) {
        // "K" beside "frequency factor" names K_T.
        return symbol == t->text || symbol.substr(0, symbol.find('_')) == t->text;
      };
      const bool given = output_named_by(p, t->text, words) != nullptr ||
                         std::any_of(p.outputs.begin(), p.outputs.end(), [&](const OutputSpec& o) { return names(o.symbol); });
      const bool input = std::any_of(p.inputs.begin(), p.inputs.end(), [&](const InputSpec& i) { return i.symbol == t->text; });
      // "RL": an acronym the capability's words say.
      if (given || input || (all_capitals(*t) && said.contains(t->word.normal))) continue;
      return t->text;
    }
    const std::size_t at = static_cast<std::size_t>(t - tokens.data());
    const std::span<const WordForm> pieces = word_pieces(*t);
    const auto own = [&](const WordForm& f) { return said.contains(f.normal) || is_stop_word(f.normal); };
    words_said.push_back(t);
    if (own(t->word) || std::all_of(pieces.begin(), pieces.end(), own) || said_in(*t, said)) continue;
    strays.push_back(t);
    // "Reynolds number": a name before a result's head, mid-sentence.
    const std::size_t next = at + 1;
    const bool name = capital(*t) && !all_capitals(*t) && at > 0 && !ends_ask(tokens[at - 1]) && !t->after_line &&
                      !c.index.idf.contains(t->word.normal) && next < tokens.size() &&
                      std::any_of(results.begin(), results.end(),
                                  [&](const NamedResult& r) { return r.head == tokens[next].word.normal; });
    if (name) return t->text;
  }
  if (std::optional<std::string> other = headed_by_another(c, p, m, phrase, strays)) return other;
  // "the Chezy coefficient", "the minimum specific energy": words that
  // name another capability's result, its head among them.
  if (strays.empty()) return std::nullopt;
  const std::string written = written_span(tokens, static_cast<std::size_t>(words_said.front() - tokens.data()),
                                           static_cast<std::size_t>(words_said.back() - tokens.data()) + 1);
  // "-> Darcy f?", "Residual friction angle?": a terse ask names nothing
  // but its result, so a word this reading does not say names another;
  // "the densimetric Froude number": its own result varied by a word the
  // model does not know is another result.
  const Token* head = phrase.head_tokens.back();
  const bool own_head = std::any_of(results.begin(), results.end(), [&](const NamedResult& r) {
    return r.key == p.key && r.head == head->word.normal;
  });
  if (std::any_of(strays.begin(), strays.end(), [&](const Token* t) {
        const std::size_t k = static_cast<std::size_t>(t - tokens.data());
        if (m.terse) return names_another(tokens, k, c, p, own_words);
        // "the horizontal stress increase σx", "the undrained shear strength
        // cu": a symbol said with the name is this reading's or another's.
        const bool greek = std::any_of(t->lower.begin(), t->lower.end(), [](char ch) { return (ch & 0x80) != 0; });
        if (greek) return names_another(tokens, k, c, p, own_words);
        if (t == head && t->text.size() == 2 && words_said.size() > 1 && !c.index.idf.contains(t->word.normal)) return true;
        return own_head && t != head && classifying(*t) && unknown_word(tokens, k, c, p, own_words);
      })) {
    return written;
  }
  for (const NamedResult& r : results) {
    if (r.key == p.key) continue;
    // "what Froude number": its head may be a word of no result of its own.
    const bool head = std::any_of(phrase.head_tokens.begin(), phrase.head_tokens.end(), [&](const Token* t) {
      return t->word.normal == r.head || t->word.normal == r.symbol;
    });
    const bool all = std::all_of(words_said.begin(), words_said.end(), [&](const Token* t) { return said_in(*t, r.words); });
    if (head && all) return written;
  }
  return std::nullopt;
}

// "how many truck trips": a count asks for what it counts, which this
// reading's words must say; "how many litres per second" asks for a
// quantity of the unit's kind, which one of its results must be.
std::optional<std::string> uncounted(const AuditContext& c, const ProcedureSpec& p, std::size_t k, const WordSet& said) {
  const std::span<const Token> tokens = c.question.tokens;
  std::size_t to = k + 2;
  while (to < tokens.size() && tokens[to].kind == TokenKind::Word && !tokens[to].after_line &&
         !is_stop_word(tokens[to].word.bare) && !is_one_of(tokens[to].lower, NOT_ASKED)) {
    if (said.contains(tokens[to].word.normal)) return std::nullopt;
    if (unit_said(tokens[to]) || tokens[to].unit) {
      const std::optional<UnitReading> unit = stated_unit(tokens, k + 1);
      if (!unit || std::any_of(p.outputs.begin(), p.outputs.end(), [&](const OutputSpec& o) {
            // A plain number may say its unit in brackets: "runoff depth (mm)".
            const std::size_t open = o.meaning.rfind('(');
            const std::size_t close = o.meaning.rfind(')');
            if (o.kind == "number" && open != std::string::npos && close != std::string::npos && open < close) {
              const auto& said = parse_unit_cached(std::string_view(o.meaning).substr(open + 1, close - open - 1));
              return said.ok() && said.value().dim == unit->parsed.dim;
            }
            const Dimension* dim = dimensioned_kind(c.model.kinds, o.kind);
            return dim != nullptr && *dim == unit->parsed.dim;
          })) {
        return std::nullopt;
      }
      return written_span(tokens, k, k + 2 + unit->count);
    }
    ++to;
  }
  if (to == k + 2) return std::nullopt;
  return written_span(tokens, k, to);
}

// "How rough is the channel?": a quality asked by its adjective names the
// model's result said by a word of its stem ("roughness", "precision",
// "uniformity"); a reading that gives no such result does not answer it.
std::optional<std::string> unasked_quality(const AuditContext& c, const ProcedureSpec& p, std::size_t k) {
  const std::string& adjective = c.question.tokens[k + 1].lower;
  // "how will it split", "how about": a verb or a word of no quality.
  if (adjective.size() < 4 || c.question.tokens[k + 1].kind != TokenKind::Word || is_one_of(adjective, NOT_ASKED) ||
      is_stop_word(adjective)) {
    return std::nullopt;
  }
  const std::size_t stem = std::max<std::size_t>(4, adjective.size() - 2);
  const auto of_stem = [&](const std::string& w) {
    return w.size() >= adjective.size() + 2 && adjective.compare(0, stem, w, 0, stem) == 0;
  };
  bool named = false;
  for (const NamedResult& r : model_results(c)) {
    if (std::none_of(r.words.begin(), r.words.end(), of_stem)) continue;
    if (r.key == p.key) return std::nullopt;
    named = true;
  }
  // "How intense is the storm?": a quantity the model takes as an input only is no result here either.
  for (const ProcedureWords& w : c.question.capability_words->procedures) {
    named = named || std::any_of(w.inputs.begin(), w.inputs.end(), [&](const WordSet& input) {
              return std::any_of(input.begin(), input.end(), of_stem);
            });
  }
  if (!named) return std::nullopt;
  return written_span(c.question.tokens, k, k + 2);
}

// "How wide is the water surface?", "How much will the ground settle?":
// everyday words asking for a kind of result (the model's table of them),
// of which the reading gives none.
std::optional<std::string> unasked_kind(const AuditContext& c, const ProcedureSpec& p, const OwnWords& own,
                                        std::size_t from) {
  const WordSet& said = own.words;
  const std::span<const Token> tokens = c.question.tokens;
  for (std::size_t k = from; k + 1 < tokens.size(); ++k) {
    if (tokens[k].lower != "how") continue;
    bool matched = false;
    bool given = false;
    std::size_t end = k;
    for (const AskedKind& row : c.question.model_words->asked_kinds) {
      for (const std::string& phrase : row.asking) {
        const std::size_t said = qv::phrase_end(tokens, k, phrase);
        if (said == k) continue;
        // Its verb close by: "how far will it settle", not "how far is it ... down to".
        const std::size_t near = std::min(ask_end(tokens, k), said + 4);
        const bool verb = row.verbs.empty() ||
                          std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(k), tokens.begin() + static_cast<std::ptrdiff_t>(near),
                                      [&](const Token& t) { return ModelWords::holds(row.verbs, t.lower); });
        if (!verb) continue;
        matched = true;
        end = std::max(end, near);
        // "how much water": a row that does not say what it asks for decides
        // nothing; "how fast does it come out" may ask any result of its kind.
        // "how wide": a length asked by its measure is that measure, not any length.
        const bool measure = row.kinds.size() == 1 && row.kinds.front() == "length";
        given = given || row.means.empty() || std::any_of(p.outputs.begin(), p.outputs.end(), [&](const OutputSpec& o) {
                  return ModelWords::holds(row.kinds, o.kind) &&
                         (!measure || std::any_of(row.means.begin(), row.means.end(), [&](const std::string& m) {
                           return to_lower_full(o.meaning).find(m) != std::string::npos;
                         }));
                });
      }
    }
    if (matched && !given) return written_span(tokens, k, end);
    if (matched) continue;
    if (tokens[k + 1].lower == "many") {
      if (std::optional<std::string> counted = uncounted(c, p, k, said)) return counted;
    } else if (tokens[k + 1].lower != "much") {
      if (std::optional<std::string> quality = unasked_quality(c, p, k)) return quality;
    }
  }
  return std::nullopt;
}

// "Is the flow tranquil or shooting?": a question of yes or no asks for what
// its words say; one that names only another capability's result asks for
// that. "... compared with the Proctor maximum?": a result measured against
// a thing no input of the reading takes.
std::optional<std::string> asked_beside(const AuditContext& c, const ProcedureSpec& p, const OwnWords& own,
                                       std::size_t narrowed) {
  const WordSet& said = own.words;
  static constexpr std::string_view YES_OR_NO[] = {"is", "are", "was", "were", "will", "would", "does", "do",
                                                   "did", "can", "could", "should", "has", "have"};
  const std::span<const Token> tokens = c.question.tokens;
  const auto names_other = [&](const Token& t) {
    const std::vector<std::string> alone{t.lower};
    const std::vector<OutputNames>& rows = c.question.model_words->output_names;
    return std::any_of(rows.begin(), rows.end(), [&](const OutputNames& row) {
      return row.capability != p.key && std::find(row.lowers.begin(), row.lowers.end(), alone) != row.lowers.end();
    });
  };
  for (std::size_t i = narrowed; i < tokens.size(); ++i) {
    if (tokens[i].text != "?") continue;
    const std::size_t start = clause_start(tokens, i);
    const bool yes_or_no = is_one_of(tokens[start].lower, YES_OR_NO);
    // "Is it self-cleansing?", "Will it overtop?": the property asked, the
    // clause's last word, is one the model has no word for; not where the
    // clause asks for a value or checks one ("is that enough?").
    static constexpr std::string_view STATING[] = {"is", "are", "was", "were", "will", "does", "do", "did"};
    const auto checking = [&](const Token& t) {
      const std::size_t k = static_cast<std::size_t>(&t - tokens.data());
      return asking_word(tokens, k) || ModelWords::holds(own.model.checking_words, t.lower) ||
             ModelWords::holds(own.model.comparison_after, t.lower);
    };
    const std::span<const Token> clause = tokens.subspan(start, i - start);
    if (i > start + 1 && is_one_of(tokens[start].lower, STATING) && std::none_of(clause.begin(), clause.end(), checking) &&
        tokens[i - 1].kind == TokenKind::Word && !capital(tokens[i - 1]) && unknown_word(tokens, i - 1, c, p, own)) {
      return tokens[i - 1].text;
    }
    // "Existing pipe capacity 500 L/s ... Does it exceed the pipe capacity?": a thing stated is checked against.
    const std::span<const Token> before = tokens.first(start);
    // "Is it over the culvert capacity?": what follows a comparison is what the result is checked against.
    static constexpr std::string_view AGAINST[] = {"exceed", "exceeds", "over", "above", "below", "under", "than",
                                                   "within", "beyond", "enough", "meet", "meets"};
    bool compared = false;
    for (std::size_t k = start; k < i; ++k) {
      const Token& t = tokens[k];
      compared = compared || is_one_of(t.lower, AGAINST);
      if (t.kind != TokenKind::Word || said.contains(t.word.normal)) continue;
      const auto same = [&](const Token& x) { return x.lower == t.lower; };
      if (yes_or_no && !compared && names_other(t) && std::none_of(before.begin(), before.end(), same)) return t.text;
      const bool against = (t.lower == "compared" || t.lower == "relative") && k + 1 < i &&
                           (tokens[k + 1].lower == "with" || tokens[k + 1].lower == "to");
      if (!against) continue;
      std::size_t from = k + 2;
      while (from < i && is_one_of(tokens[from].lower, DETERMINERS)) ++from;
      static constexpr std::string_view ENDS[] = {"and", "or", "but", "for", "in", "at", "so"};
      std::size_t to = from;
      while (to < i && tokens[to].kind != TokenKind::Punct && !is_one_of(tokens[to].lower, ENDS)) ++to;
      // A name ("the Proctor maximum") measures by another calculation; a value stated there is no name.
      const std::span<const Token> thing = tokens.subspan(from, to - from);
      const bool name = std::any_of(thing.begin(), thing.end(), [&](const Token& x) {
        return capital(x) && !x.unit && !said.contains(x.word.normal) && !is_stop_word(x.word.bare);
      });
      if (name && std::none_of(thing.begin(), thing.end(), [](const Token& x) { return x.kind == TokenKind::Number; })) {
        return written_span(tokens, k, to);
      }
    }
  }
  return std::nullopt;
}

// "exactly twice", "exactly two exceedances": a count of events asked, which
// no reading of the model takes or gives.
std::optional<std::string> counted_events(std::span<const Token> tokens) {
  static constexpr std::string_view TIMES[] = {"once", "twice", "thrice"};
  for (std::size_t k = 0; k + 1 < tokens.size(); ++k) {
    if (tokens[k].lower != "exactly") continue;
    const Token& n = tokens[k + 1];
    const bool times = k + 2 < tokens.size() && tokens[k + 2].lower == "times";
    if (is_one_of(n.lower, TIMES) || number_word_value(n.lower) > 0 || (n.kind == TokenKind::Number && times)) {
      return written_span(tokens, k, k + 2);
    }
  }
  return std::nullopt;
}

std::optional<Doubt> unasked_result(const AuditContext& c, const ProcedureSpec& p, const OwnWords& own) {
  const std::span<const Token> tokens = c.question.tokens;
  if (std::optional<std::string> count = counted_events(tokens)) return Doubt{.kind = DoubtKind::AskedNotWord, .words = *count};
  std::vector<Mention> asks = terse_asks(tokens);
  // "What is the Reynolds number?": the asking clause's phrase.
  const PhraseWords& asked = c.question.asked;
  const bool verb = c.question.clause_start < tokens.size() && is_asking_verb(tokens[c.question.clause_start]) &&
                    tokens[c.question.clause_start].lower != "how";
  if (verb && !asked.head_tokens.empty()) {
    const std::size_t from = static_cast<std::size_t>(asked.head_tokens.front() - tokens.data());
    const std::size_t to = static_cast<std::size_t>(asked.head_tokens.back() - tokens.data()) + 1;
    if (from < to && to <= tokens.size()) asks.push_back({from, to, false});
  }
  // "..., or just the alternate depth": a narrowed ask takes back those before it.
  std::size_t narrowed = 0;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    // "just the alternate depth", "only the peak": not "only Run 3".
    const bool names = k + 1 < tokens.size() && is_one_of(tokens[k + 1].lower, DETERMINERS);
    const bool narrowing = tokens[k].lower == "just" || ModelWords::holds(own.model.narrowing_words, tokens[k].lower);
    if (names && narrowing) {
      narrowed = clause_start(tokens, k);
      split_mentions(tokens, k + 1, ask_end(tokens, k + 1), asks);
    } else if (narrowing && k > 0 && (k + 1 == tokens.size() || ends_ask(tokens[k + 1]))) {
      // "PBIAS only.": the words before it.
      narrowed = clause_start(tokens, k);
      split_mentions(tokens, narrowed, k, asks, false);
    }
  }
  if (std::optional<std::string> kind = unasked_kind(c, p, own, narrowed)) return Doubt{.kind = DoubtKind::AskedNotWord, .words = *kind};
  if (std::optional<std::string> other = asked_beside(c, p, own, narrowed)) return Doubt{.kind = DoubtKind::AskedNotWord, .words = *other};
  for (const Mention& m : asks) {
    if (m.to <= narrowed) continue;
    if (std::optional<std::string> named = unmatched(tokens, m, c, p, own)) {
      return Doubt{.kind = DoubtKind::AskedNotWord, .words = *named};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Doubt> unaccounted_asking(const AuditContext& c, const ProcedureSpec& p, const Reading&) {
  const OwnWords own = own_words(c, p);
  if (std::optional<Doubt> d = unasked_result(c, p, own)) return d;
  if (std::optional<Doubt> d = unowned_way(c.question.tokens, p, own)) return d;
  return unowned_way(c.question.letter, p, own);
}

}  // namespace qv
