#include "reader/counts_shares.hpp"

#include "reader/accounts.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qv/question/matching.hpp"
#include "qv/question/search_words.hpp"
#include "qv/question/written_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/value_windows.hpp"
#include "qv/solver/solve.hpp"
#include "qv/solver/units.hpp"

namespace qv {

namespace {

// "several", "each of the": two or more, how many not said.
constexpr double SOME = 0.0;

// What a capability says of its own thing, to tell what a count or a share
// in a question is of.
struct OwnThing {
  // The nouns of its name, its keywords and the model's words for it that
  // name no quantity, no way of working and no measure: "orifice", "weir".
  WordSet things = {};
  // The things its inputs are of ("catchment area", "distance from the
  // pumped well"): a number of them is a count of its own things too.
  WordSet described = {};
  std::vector<WordSet> inputs;   // each input's meaning and symbol words
  std::vector<WordSet> outputs;  // each output's
  WordSet written = {};          // every word its texts write, in lower case
  bool lists = false;    // an input takes one entry per thing
  bool several = false;  // its name counts its things ("two water bodies", "several wells")
};

// The quantities every capability of the model takes or gives ("flow",
// "depth", "head"): none of them is a thing that is counted.
const WordSet& model_quantities(const Model& model) {
  thread_local const Model* made_for = nullptr;
  thread_local WordSet quantities;
  if (made_for != &model) {
    quantities.clear();
    for (const ProcedureSpec& p : model.procedures) {
      for (const InputSpec& input : p.inputs) quantities.insert(quantity_word(input.meaning));
      for (const OutputSpec& output : p.outputs) quantities.insert(quantity_word(output.meaning));
    }
    made_for = &model;
  }
  return quantities;
}

bool counting_word(std::string_view w) {
  constexpr std::string_view MANY[] = {"several", "multiple", "both", "pair", "twin", "dual"};
  return number_word_value(w) >= 2 || is_one_of(w, MANY);
}

void write_words(WordSet& out, std::string_view text) {
  for (const Token& t : tokenize_question(text)) {
    if (t.kind == TokenKind::Word) out.insert(t.lower);
  }
}

OwnThing own_thing(const AuditContext& c, const ProcedureSpec& p) {
  const ModelWords& words = *c.question.model_words;
  const std::shared_ptr<const ProcedureWords> own = procedure_words_of(c.question, p);
  OwnThing out{.inputs = own->inputs, .outputs = own->outputs};
  WordSet not_things;
  for (const auto& [adjective, noun] : words.measures) not_things.insert(noun);
  for (const std::string& w : words.measured_nouns) not_things.insert(w);
  for (const std::string& w : words.way_heads) not_things.insert(normalize_word(w));
  for (const std::string& w : words.method_generic) not_things.insert(w);
  const WordSet& quantities = model_quantities(c.model);
  not_things.insert(quantities.begin(), quantities.end());
  std::vector<std::string> named = search_words(p.name);
  for (const std::string& k : p.keywords) {
    const std::vector<std::string> more = search_words(k);
    named.insert(named.end(), more.begin(), more.end());
  }
  for (const MethodWords& row : words.own_words) {
    if (!ModelWords::holds(row.capabilities, p.key)) continue;
    for (const std::string& name : row.names) {
      const std::vector<std::string> more = search_words(name);
      named.insert(named.end(), more.begin(), more.end());
    }
  }
  for (const std::string& w : named) {
    if (!not_things.contains(w)) out.things.insert(w);
  }
  out.described = out.things;
  for (const InputSpec& input : p.inputs) {
    for (const std::string& w : search_words(input.meaning)) {
      if (!not_things.contains(w)) out.described.insert(w);
    }
  }
  write_words(out.written, p.name);
  write_words(out.written, p.method);
  for (const std::string& k : p.keywords) write_words(out.written, k);
  for (const std::string& a : p.assumptions) write_words(out.written, a);
  for (const InputSpec& input : p.inputs) write_words(out.written, input.meaning);
  for (const OutputSpec& output : p.outputs) write_words(out.written, output.meaning);
  out.lists = std::any_of(p.inputs.begin(), p.inputs.end(), [](const InputSpec& i) { return is_list_type(i.type); });
  WordSet counted;
  write_words(counted, p.name);
  for (const std::string& k : p.keywords) write_words(counted, k);
  out.several = std::any_of(counted.begin(), counted.end(), [](const std::string& w) { return counting_word(w); });
  return out;
}

// The token's word, or a word it stands for, is one of the set.
bool says(const Token& t, const WordSet& set) {
  return t.kind == TokenKind::Word && !t.unit && said_in(t, set);
}

// "orifices", "weirs": a plural noun, no unit ("hours") and no compound.
bool plural_noun(const Token& t) {
  return t.kind == TokenKind::Word && !t.unit && t.pieces.empty() && t.word.bare.ends_with('s') &&
         t.word.normal != t.word.bare && !unit_word(t).has_value();
}

// By token: inside a stated value ("one and a half", "100 mm").
std::vector<bool> value_tokens(const Question& q) {
  std::vector<bool> out(q.tokens.size(), false);
  for (const StatedValue& v : q.values) {
    for (std::size_t k = v.at; k < v.end && k < out.size(); ++k) out[k] = true;
  }
  return out;
}

const StatedValue* value_at(const Question& q, std::size_t k) {
  const auto found = std::find_if(q.values.begin(), q.values.end(), [&](const StatedValue& v) { return v.at == k; });
  return found == q.values.end() ? nullptr : &*found;
}

// The input a pass read or placed the number at `k` in; "" for a number no
// input holds (a pass may take one as a count of the story).
std::string placed_in(const AuditContext& c, const Reading& r, std::size_t k) {
  for (const NumberSource& s : r.sources) {
    if (s.token == k) return s.input;
  }
  if (k >= r.claimed.size() || !r.claimed[k]) return "";
  const Token& t = c.question.tokens[k];
  const auto held = std::find_if(r.inputs.begin(), r.inputs.end(),
                                 [&](const auto& input) { return holds_number(input.second, t.text, t.number); });
  return held == r.inputs.end() ? "" : held->first;
}

bool in_ask(const Question& q, std::size_t k) {
  return (k >= q.clause_start && k < q.clause_end) || (k >= q.before_start && k < q.before_end);
}

// Whether a clause break stands at the token.
bool breaks_clause(const Token& t) { return closes_sentence(t) || t.text == ","; }

// The phrase quoted: whole when short, else its counting words and its noun.
std::string quoted_span(std::span<const Token> tokens, std::size_t from, std::size_t lead, std::size_t last) {
  if (last - from < 3) return written_span(tokens, from, last + 1);
  return written_span(tokens, from, lead) + " … " + tokens[last].text;
}

struct Count {
  double n = SOME;
  std::size_t from = 0;
  std::size_t lead = 0;  // the token after its counting words ("pair of")
  std::size_t head = 0;
  bool number = false;  // "two", "4": a number, not "both" or "each"
};

// How many a counting word at `k` says, and the token its noun phrase
// starts at; none for a word that counts nothing.
std::optional<std::pair<double, std::size_t>> count_word_at(const AuditContext& c, const Reading& r, std::size_t k) {
  const std::span<const Token> tokens = c.question.tokens;
  const Token& t = tokens[k];
  const auto next_is = [&](std::string_view w) { return k + 1 < tokens.size() && tokens[k + 1].lower == w; };
  if (t.kind == TokenKind::Number) {
    const StatedValue* v = value_at(c.question, k);
    // "Dam 3", "No. 4": a number labelling the thing before it; a count of
    // things the story counts ("36 houses") is still a count.
    const bool labelled = k > 0 && (ModelWords::holds(c.question.model_words->label_nouns, tokens[k - 1].word.normal) ||
                                    tokens[k - 1].text == "#" || tokens[k - 1].lower == "no");
    const bool whole = t.number >= 2.0 && t.number < 1000.0 && t.number == std::floor(t.number);
    // "1 in 500", "1:200": the second term of a ratio.
    const bool ratio = k > 1 && tokens[k - 2].kind == TokenKind::Number &&
                       (tokens[k - 1].lower == "in" || tokens[k - 1].text == ":" || tokens[k - 1].text == "/");
    if (v == nullptr || !v->bare() || v->percent || labelled || ratio || !whole) return std::nullopt;
    // A count an input takes, as a whole number, stays.
    const std::string input = placed_in(c, r, k);
    if (!input.empty()) {
      const ProcedureSpec* p = find_capability(c.model.procedures, r.key);
      const auto taken = std::find_if(p->inputs.begin(), p->inputs.end(), [&](const InputSpec& i) { return i.symbol == input; });
      if (taken != p->inputs.end() && taken->type == "integer") return std::nullopt;
    }
    return std::make_pair(t.number, k + 1);
  }
  if (t.kind != TokenKind::Word || t.unit || !t.pieces.empty()) return std::nullopt;
  if (const int n = number_word_value(t.lower); n >= 2) return std::make_pair(static_cast<double>(n), k + 1);
  if (t.lower == "both" || t.lower == "twin" || t.lower == "dual") return std::make_pair(2.0, k + 1);
  if ((t.lower == "pair" || t.lower == "couple") && next_is("of")) return std::make_pair(2.0, k + 2);
  if (t.lower == "several" || t.lower == "multiple" || t.lower == "numerous") return std::make_pair(SOME, k + 1);
  if (t.lower == "each" && next_is("of")) return std::make_pair(SOME, k + 2);
  return std::nullopt;
}

// "two 100 mm orifices", "4 identical pumps", "a pair of culverts", "both
// weirs", "each of the wells": a counting word and the plural noun its
// phrase counts, over a value, a modifier or an article.
std::optional<Count> count_at(const AuditContext& c, const Reading& r, std::size_t k) {
  const std::span<const Token> tokens = c.question.tokens;
  const std::optional<std::pair<double, std::size_t>> word = count_word_at(c, r, k);
  if (!word) return std::nullopt;
  // "between two drains", "among three wells": a place between things, no count of them.
  std::size_t before = k;
  while (before > 0 && (tokens[before - 1].lower == "the" || tokens[before - 1].lower == "of")) --before;
  if (before > 0 && (tokens[before - 1].lower == "between" || tokens[before - 1].lower == "among")) return std::nullopt;
  std::size_t j = word->second;
  constexpr std::string_view ARTICLES[] = {"the", "these", "those", "its", "their", "our", "your"};
  if (j < tokens.size() && tokens[j].lower == "of") ++j;
  if (j < tokens.size() && is_one_of(tokens[j].lower, ARTICLES)) ++j;
  for (int modifiers = 0; j < tokens.size() && modifiers < 4; ++modifiers) {
    if (const StatedValue* v = value_at(c.question, j); v != nullptr && v->end > j) {
      j = v->end;
      continue;
    }
    const Token& t = tokens[j];
    if (t.kind == TokenKind::Punct && t.text == "-" && !t.after_space) {
      ++j;
      continue;
    }
    if (t.kind != TokenKind::Word || t.unit) return std::nullopt;
    if (plural_noun(t)) {
      const bool number = tokens[k].kind == TokenKind::Number || number_word_value(tokens[k].lower) >= 2;
      return Count{word->first, k, word->second, j, number};
    }
    if (is_stop_word(t.word.bare) && t.lower != "such") return std::nullopt;
    ++j;
  }
  return std::nullopt;
}

// "two sand layers", "the 2 pumps at the other station": its words say the
// counted things are others than the capability's own.
bool of_other_things(const AuditContext& c, const Count& n) {
  const std::span<const Token> tokens = c.question.tokens;
  constexpr std::string_view OTHER[] = {"other", "another", "neighbouring", "neighboring", "adjacent", "nearby"};
  const ModelWords& words = *c.question.model_words;
  for (std::size_t k = n.from + 1; k < n.head; ++k) {
    if (ModelWords::holds(words.materials, tokens[k].word.normal)) return true;
  }
  for (std::size_t k = n.from; k < tokens.size() && !breaks_clause(tokens[k]); ++k) {
    if (is_one_of(tokens[k].lower, OTHER)) return true;
  }
  return false;
}

// Whether the capability takes as many of the thing: a list of one entry
// per thing, a whole number of them, or one input of a quantity for each
// ("the nearer observation well", "the farther observation well"; not an
// orifice's diameter and its head).
bool count_taken(const ProcedureSpec& p, const OwnThing& own, const Token& noun, double n) {
  if (own.lists || own.several) return true;
  std::vector<std::string> quantities;
  for (std::size_t k = 0; k < p.inputs.size() && k < own.inputs.size(); ++k) {
    if (!says(noun, own.inputs[k])) continue;
    if (p.inputs[k].type == "integer") return true;
    quantities.push_back(quantity_word(p.inputs[k].meaning));
  }
  std::size_t most = 0;
  for (const std::string& q : quantities) {
    most = std::max(most, static_cast<std::size_t>(std::count(quantities.begin(), quantities.end(), q)));
  }
  return most >= 2 && n != SOME && n <= static_cast<double>(most);
}

// "was", "is", "has": a verb that only links, after a noun that heads its phrase.
bool grammar_verb(const Token& t) {
  constexpr std::string_view LINKS[] = {"is", "was", "are", "were", "has", "have", "had", "does", "did", "will", "would",
                                        "can", "could", "should", "may", "might", "must", "gives", "give"};
  return is_one_of(t.lower, LINKS);
}

// "22 core samples so far ... the sample", "from four wells. A test well
// was pumped", "four pad footings ... each pad": the question speaks of one
// of the things counted, so the count is the story's; unless it asks for
// them all ("both weirs together", "the total").
bool one_of_them(const AuditContext& c, const Count& n) {
  const std::span<const Token> tokens = c.question.tokens;
  constexpr std::string_view WHOLE[] = {"together", "total", "combined", "altogether", "overall", "sum"};
  constexpr std::string_view ONE[] = {"a", "an", "the", "this", "that", "each", "one", "either", "single"};
  const std::string& noun = tokens[n.head].word.normal;
  bool one = false;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (is_one_of(t.lower, WHOLE)) return false;
    if (in_ask(c.question, k) && t.lower == "each") one = true;
    const bool singular = t.kind == TokenKind::Word && !t.unit && t.word.normal == t.word.bare && t.word.normal == noun;
    if (!singular || (k >= n.from && k <= n.head)) continue;
    // "Sample 7", "the test well", "a single orifice"; not "the orifice
    // centre", where it only says what the next noun is of.
    const bool labelled = k + 1 < tokens.size() && tokens[k + 1].kind == TokenKind::Number;
    const bool modifies = k + 1 < tokens.size() && tokens[k + 1].kind == TokenKind::Word && !tokens[k + 1].unit &&
                          !is_stop_word(tokens[k + 1].word.bare) && !grammar_verb(tokens[k + 1]);
    if (modifies && !labelled) continue;
    for (std::size_t back = k; back > 0 && back + 3 > k && !labelled; --back) {
      const Token& before = tokens[back - 1];
      if (before.kind != TokenKind::Word) break;
      if (is_one_of(before.lower, ONE)) one = true;
    }
    one = one || labelled;
  }
  return one;
}

void check_counts(const AuditContext& c, const ProcedureSpec& p, const OwnThing& own, Reading& r) {
  const std::span<const Token> tokens = c.question.tokens;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const std::optional<Count> n = count_at(c, r, k);
    if (!n) continue;
    const Token& noun = tokens[n->head];
    // "both sides", "each of the ends": only the thing itself is one the
    // words presuppose no pair of; a number counts what its inputs are of too.
    if (!says(noun, n->number ? own.described : own.things) || of_other_things(c, *n) || count_taken(p, own, noun, n->n) ||
        one_of_them(c, *n)) {
      continue;
    }
    // "two pumps each deliver 900 m³/day": the value given per thing says it already.
    const bool each = std::any_of(r.doubts.begin(), r.doubts.end(), [&](const Doubt& d) {
      return d.kind == DoubtKind::EachValue && d.other.find(noun.lower) != std::string::npos;
    });
    if (!each) add_doubt(r, {.kind = DoubtKind::CountOrShare, .words = quoted_span(tokens, n->from, n->lead, n->head), .other = "count"});
    k = n->head;
  }
}

// What a share "per" something is per: "length" ("per metre of width",
// "per unit width", "per ft"), "area" ("per m²", "per unit area"), the
// capability's thing ("per orifice"), or for "per unit X" the X; "" for
// anything else ("per second", "as per", "per cent"). `end`: the token after
// its words.
std::string per_what(std::span<const Token> tokens, std::size_t k, const WordSet& things, std::size_t& end) {
  static const Dimension LENGTH = parse_unit_cached("m").value().dim;
  static const Dimension AREA = parse_unit_cached("m^2").value().dim;
  end = k + 1;
  if (tokens[k].lower != "per" || tokens[k].unit || (k > 0 && tokens[k - 1].lower == "as") || end >= tokens.size()) {
    return "";
  }
  const auto measure = [&](std::size_t j) {
    // "per metre of width", "per metre run".
    if (j + 1 < tokens.size() && tokens[j].lower == "of" && tokens[j + 1].kind == TokenKind::Word) return j + 2;
    constexpr std::string_view RUNS[] = {"run", "width", "length", "breadth", "wall", "crest", "frontage"};
    return j < tokens.size() && is_one_of(tokens[j].lower, RUNS) ? j + 1 : j;
  };
  if (tokens[end].lower == "unit" && end + 1 < tokens.size() && tokens[end + 1].kind == TokenKind::Word) {
    const std::string of = tokens[end + 1].word.normal;
    end += 2;
    if (of == "area") return "area";
    constexpr std::string_view LENGTHS[] = {"width", "length", "run", "breadth", "metre", "meter", "foot"};
    return is_one_of(of, LENGTHS) ? "length" : of;
  }
  std::size_t j = end;
  const bool square = tokens[j].lower == "square" || tokens[j].lower == "sq";
  if (square || tokens[j].lower == "linear" || tokens[j].lower == "running" || tokens[j].lower == "lineal") ++j;
  if (j >= tokens.size() || tokens[j].kind != TokenKind::Word) return "";
  const std::optional<std::string_view> word = unit_word(tokens[j]);
  const auto& unit = parse_unit_cached(word ? std::string(*word) : tokens[j].text);
  if (unit.ok() && (unit.value().dim == LENGTH || unit.value().dim == AREA)) {
    end = measure(j + 1);
    return unit.value().dim == AREA || square ? "area" : "length";
  }
  // "per Manning": a name, not a thing.
  const bool name = !tokens[j].text.empty() && tokens[j].text[0] >= 'A' && tokens[j].text[0] <= 'Z';
  if (!square && !name && !plural_noun(tokens[j]) && says(tokens[j], things)) {
    end = j + 1;
    return tokens[j].word.normal;
  }
  return "";
}

// What the capability's own texts say their values are per ("thrust per
// metre of wall", "discharge per unit width").
std::vector<std::string> pers_said(std::string_view text, const WordSet& things) {
  const std::vector<Token> tokens = tokenize_question(text);
  std::vector<std::string> out;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    std::size_t end = 0;
    if (std::string what = per_what(tokens, k, things, end); !what.empty()) out.push_back(std::move(what));
  }
  return out;
}


// "Discharge per metre of width?", "the load per pile": a share of the
// result, or of a value, per a length, an area or a thing, which the
// capability's texts do not say its values are: the result it gives where
// the ask says it, any value where the story does.
void check_pers(const AuditContext& c, const ProcedureSpec& p, const OwnThing& own, Reading& r) {
  const std::span<const Token> tokens = c.question.tokens;
  const std::string& asked = r.target ? *r.target : p.primary;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    std::size_t end = 0;
    const std::string what = per_what(tokens, k, own.things, end);
    if (what.empty()) continue;
    // "the discharge per orifice": one thing's result is what a capability
    // of one thing gives; one of several things gives it where it gives each one's.
    if (what != "length" && what != "area") {
      const bool each = std::any_of(p.outputs.begin(), p.outputs.end(), [](const OutputSpec& o) {
        return o.meaning.find("each") != std::string::npos;
      });
      if (!own.things.contains(what) || !(own.lists || own.several) || each) continue;
    }
    std::vector<std::string> said;
    const auto say = [&](std::string_view meaning) {
      const std::vector<std::string> more = pers_said(meaning, own.things);
      said.insert(said.end(), more.begin(), more.end());
    };
    // "Critical depth and discharge per unit width?": the result asked, or
    // one the words before it name.
    // "the horizontal component per metre": the result asked is of the kind
    // of one the capability gives per metre.
    const OutputSpec* target = output_of(p, asked);
    for (std::size_t o = 0; o < p.outputs.size() && o < own.outputs.size(); ++o) {
      const bool named = k > 0 && says(tokens[k - 1], own.outputs[o]);
      const bool alike = target != nullptr && target->kind == p.outputs[o].kind;
      if (!in_ask(c.question, k) || alike || named) say(p.outputs[o].meaning);
    }
    if (!in_ask(c.question, k)) {
      for (const InputSpec& i : p.inputs) say(i.meaning);
    }
    if (std::find(said.begin(), said.end(), what) != said.end()) continue;
    add_doubt(r, {.kind = DoubtKind::CountOrShare, .words = written_span(tokens, k, end), .other = "share"});
    k = end - 1;
  }
}

// The share or multiple a word says ("half": 0.5, "twice": 2, "a third":
// 1/3), the token after it, and whether "of" must follow; none for a word
// that says none.
struct ShareWord {
  double share = 0.0;
  std::size_t next = 0;
  bool of = false;
};

std::optional<ShareWord> share_word_at(const AuditContext& c, std::size_t k) {
  const std::span<const Token> tokens = c.question.tokens;
  const Token& t = tokens[k];
  if (t.kind == TokenKind::Number) {
    // "3 times the flow".
    const StatedValue* v = value_at(c.question, k);
    if (v == nullptr || !v->bare() || k + 1 >= tokens.size() || tokens[k + 1].lower != "times") return std::nullopt;
    return ShareWord{t.number, k + 2, false};
  }
  if (t.kind != TokenKind::Word || t.unit || !t.pieces.empty()) return std::nullopt;
  if (t.lower == "half") return ShareWord{0.5, k + 1, false};
  if (t.lower == "twice" || t.lower == "double") return ShareWord{2.0, k + 1, false};
  if (t.lower == "triple" || t.lower == "treble" || t.lower == "thrice") return ShareWord{3.0, k + 1, false};
  // "a third of", "two thirds of", "one quarter of".
  const std::string_view single = t.lower.ends_with('s') ? std::string_view(t.lower).substr(0, t.lower.size() - 1)
                                                          : std::string_view(t.lower);
  const std::size_t part = single == "quarter" ? 4 : ordinal_word(single);
  if (part < 3 || k == 0) return std::nullopt;
  const Token& before = tokens[k - 1];
  const double parts = before.lower == "a" ? 1.0
                       : before.kind == TokenKind::Number ? before.number
                                                           : static_cast<double>(number_word_value(before.lower));
  if (parts <= 0.0) return std::nullopt;
  return ShareWord{parts / static_cast<double>(part), k + 1, true};
}

// Whether the words from `j` name a value or result of the capability, or
// point back at one ("of it", "of that"): the token after them, or `j`.
std::size_t shared_value_end(const AuditContext& c, const OwnThing& own, std::size_t j) {
  const std::span<const Token> tokens = c.question.tokens;
  constexpr std::string_view POINTING[] = {"it", "that", "this", "them"};
  constexpr std::string_view ARTICLES[] = {"the", "that", "this", "its", "their", "these", "those", "our", "your"};
  if (j < tokens.size() && is_one_of(tokens[j].lower, POINTING) &&
      (j + 1 == tokens.size() || tokens[j + 1].kind == TokenKind::Punct)) {
    return j + 1;
  }
  if (j < tokens.size() && is_one_of(tokens[j].lower, ARTICLES)) ++j;
  const auto named = [&](const Token& t) {
    return says(t, own.things) || std::any_of(own.inputs.begin(), own.inputs.end(), [&](const WordSet& s) { return says(t, s); }) ||
           std::any_of(own.outputs.begin(), own.outputs.end(), [&](const WordSet& s) { return says(t, s); });
  };
  std::size_t end = 0;  // after the last word that names one
  for (std::size_t k = j, words = 0; k < tokens.size() && words < 3; ++k, ++words) {
    // "twice the 6 m³/s design flow".
    if (const StatedValue* v = value_at(c.question, k); v != nullptr && v->end > k) k = v->end;
    if (k >= tokens.size()) break;
    const Token& t = tokens[k];
    if (t.kind != TokenKind::Word || t.unit || is_stop_word(t.word.bare)) break;
    if (named(t)) end = k + 1;
  }
  // "half the width of the river": of another thing than the capability's.
  std::size_t of = end;
  if (end > 0 && of < tokens.size() && tokens[of].lower == "of") {
    ++of;
    if (of < tokens.size() && is_one_of(tokens[of].lower, ARTICLES)) ++of;
    if (of < tokens.size() && tokens[of].kind == TokenKind::Word && !tokens[of].unit && !named(tokens[of]) &&
        !is_stop_word(tokens[of].word.bare)) {
      return 0;
    }
  }
  return end;
}

// Whether the reading holds the share as a pure number, or the question
// gives it to an input by its symbol ("water table at half the slip depth,
// m = 0.5").
bool share_held(const AuditContext& c, const ProcedureSpec& p, const Reading& r, double share) {
  const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); };
  const bool stated = std::any_of(c.question.values.begin(), c.question.values.end(), [&](const StatedValue& v) {
    return v.bare() && !v.percent && v.symbol != StatedValue::NONE && near(v.si, share) &&
           std::any_of(p.inputs.begin(), p.inputs.end(),
                       [&](const InputSpec& i) { return c.question.tokens[v.symbol].text == i.symbol; });
  });
  return stated || std::any_of(r.inputs.begin(), r.inputs.end(), [&](const auto& input) {
    const auto spec = std::find_if(p.inputs.begin(), p.inputs.end(), [&](const InputSpec& i) { return i.symbol == input.first; });
    if (spec == p.inputs.end() || !(input.second.is_float() || input.second.is_int())) return false;
    const double held = input.second.is_float() ? input.second.as_float() : static_cast<double>(input.second.as_int());
    const bool percent = spec->meaning.find("percent") != std::string::npos || spec->meaning.find('%') != std::string::npos;
    return near(held, share) || (percent && near(held, 100.0 * share));
  });
}

// "half the flow", "a third of the load", "twice its width", "3 times the
// discharge", "at 10 percent of that flow": a share or multiple of a value
// or result of the reading, unless the reading holds it or the
// capability's texts say the word ("half the specimen height").
void check_shares(const AuditContext& c, const ProcedureSpec& p, const OwnThing& own, Reading& r) {
  const std::span<const Token> tokens = c.question.tokens;
  const std::vector<bool> in_value = value_tokens(c.question);
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    std::optional<ShareWord> share;
    if (const StatedValue* v = value_at(c.question, k); v != nullptr && v->percent) {
      if (!placed_in(c, r, k).empty()) continue;
      share = ShareWord{v->si, v->end, true};
    } else if (!in_value[k] || tokens[k].kind == TokenKind::Number) {
      share = share_word_at(c, k);
    }
    if (!share || (k < r.claimed.size() && r.claimed[k]) || own.written.contains(tokens[k].lower)) continue;
    std::size_t j = share->next;
    const bool of = j < tokens.size() && tokens[j].lower == "of";
    // "half full", "measured twice": no value it is a share of.
    constexpr std::string_view POINTERS[] = {"the", "that", "this", "its", "their", "these", "those"};
    if ((share->of && !of) || (!of && (j >= tokens.size() || !is_one_of(tokens[j].lower, POINTERS)))) continue;
    const std::size_t end = shared_value_end(c, own, of ? j + 1 : j);
    if (end == 0 || share_held(c, p, r, share->share)) continue;
    const std::size_t from = k > 0 && tokens[k - 1].lower == "a" && share->of ? k - 1 : k;
    add_doubt(r, {.kind = DoubtKind::CountOrShare, .words = written_span(tokens, from, end),
                  .other = share->share > 1.0 ? "multiple" : "share"});
    k = end - 1;
  }
}

}  // namespace

void check_counts_shares(const AuditContext& c, const ProcedureSpec& p, Reading& r) {
  if (c.question.tokens.empty()) return;
  const OwnThing own = own_thing(c, p);
  check_counts(c, p, own, r);
  check_pers(c, p, own, r);
  check_shares(c, p, own, r);
}

}  // namespace qv
