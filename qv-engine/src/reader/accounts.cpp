#include "reader/accounts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "qv/base/number_text.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/search_words.hpp"
#include "qv/reader/label_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/reading_state.hpp"
#include "qv/reader/revisions.hpp"
#include "qv/reader/stated_values.hpp"
#include "qv/reader/value_windows.hpp"
#include "qv/solver/solve.hpp"
#include "qv/solver/units.hpp"

namespace qv {

namespace {

// Whether the input takes values of the dimension: of its kind, or counted
// in the unit its meaning names ("(degrees)"); a pure number where its kind
// is one or its meaning gives a bare number's unit.
bool takes_kind(const Model& model, const InputSpec& input, const Dimension& dim) {
  // "leg lengths in m": a list's values in the unit its meaning names.
  if (is_list_type(input.type)) {
    const std::optional<MeaningUnit> unit = meaning_unit(input.meaning);
    return unit && !dimensionless(dim) && unit->parsed.dim == dim;
  }
  if (!is_numeric_type(input.type)) return false;
  if (const Dimension* own = dimensioned_kind(model.kinds, input.kind)) {
    return *own == dim || (dimensionless(dim) && bracket_unit(input.meaning, *own).has_value());
  }
  if (dimensionless(dim)) return true;
  const std::optional<MeaningUnit> counted = meaning_unit(input.meaning);
  return counted && counted->parsed.dim == dim;
}

std::string held_value(const Reading& r, const std::string& symbol) {
  for (const auto& [name, value] : r.inputs) {
    if (name == symbol) return value.is_text() ? value.as_text() : json_write(input_value_to_json(value));
  }
  return {};
}

// The form holds no value of the input: it asks for it.
void ask_for(Reading& r, const std::string& symbol) {
  std::erase_if(r.inputs, [&](const auto& placed) { return placed.first == symbol; });
  r.needs.push_back(symbol);
}

// The entries of a placed list; none for another value.
const std::vector<Json>* list_entries(const InputValue& value) {
  return value.is_json() && value.as_json().is_array() ? &value.as_json().items() : nullptr;
}

// A value as written ("4 h", "0.3") in SI units, with its dimension, a bare
// number's that of a pure number.
std::optional<std::pair<double, Dimension>> si_value(const std::string& text) {
  const auto read = read_quantity_text(InputValue::text(text), "");
  if (!read) return std::nullopt;
  const auto unit = parse_unit(read->second.empty() ? "1" : read->second);
  if (!unit.ok()) return std::nullopt;
  return std::pair(read->first * unit.value().factor, unit.value().dim);
}

// Whether a value is of the kind of the unit ("m": a length).
bool of_unit_kind(const StatedValue& v, std::string_view unit) {
  const auto parsed = parse_unit(unit);
  return v.dim && parsed.ok() && *v.dim == parsed.value().dim;
}

// The same quantity: a value said again is no second value.
bool same_value(const std::string& a, const std::string& b) {
  const auto x = si_value(a);
  const auto y = si_value(b);
  return x && y && x->second == y->second && same_quantity(x->first, y->first, 1e-9);
}

const InputSpec* find_input(const ProcedureSpec& p, const std::string& symbol) {
  const auto found = std::ranges::find(p.inputs, symbol, &InputSpec::symbol);
  return found == p.inputs.end() ? nullptr : &*found;
}

const WordSet& input_words(const ProcedureWords& own, const ProcedureSpec& p, const InputSpec& input) {
  return own.inputs[static_cast<std::size_t>(&input - p.inputs.data())];
}

// How many of the words the set holds; whether it holds any.
std::ptrdiff_t count_in(const WordSet& set, const std::vector<std::string>& words) {
  return std::ranges::count_if(words, [&](const std::string& w) { return set.contains(w); });
}
bool holds_any(const WordSet& set, const std::vector<std::string>& words) { return count_in(set, words) > 0; }

bool labelled(const Question& q, std::size_t at) { return at < q.labels.size() && q.labels[at]; }

// Whether a limit the result is checked against was stated at the token.
bool compared(const Question& q, std::size_t at) { return std::ranges::find(q.compared, at) != q.compared.end(); }

// "Gs 2.68", "the fourth drawdown": a word of the input's own, or its symbol.
bool names_input(const Token& t, const WordSet& words, const std::string& symbol) {
  return t.kind == TokenKind::Word && !t.unit &&
         ((!is_stop_word(t.word.normal) && words.contains(t.word.normal)) || t.text == symbol);
}

// What the passes could not place and the audit accounts for is read.
void read_after_all(Reading& r, const std::string& written) {
  const auto left = std::find(r.unplaced.begin(), r.unplaced.end(), written);
  if (left != r.unplaced.end() && r.unplaced.size() == r.unread) {
    r.unplaced.erase(left);
    --r.unread;
  }
}

// The dimension a stated value is of, a pure number's for a bare one.
Dimension dimension_of(const StatedValue& v) { return v.dim ? *v.dim : Dimension{}; }

std::vector<const InputSpec*> takers_of(const Model& model, const ProcedureSpec& p, const StatedValue& v) {
  std::vector<const InputSpec*> out;
  for (const InputSpec& input : p.inputs) {
    if (takes_kind(model, input, dimension_of(v))) out.push_back(&input);
  }
  return out;
}

// "Cd 0.62", "K ~ 12 h", "b = 3 m", "n of 0.013": the input's symbol just
// before the value.
bool symbol_before(std::span<const Token> tokens, std::size_t at, const std::string& symbol) {
  constexpr std::string_view LINKS[] = {"=", ":", "is", "of", "was", "be", "\u2248", "~", "approx", "approximately", "'", "\u2019"};
  for (std::size_t k = at, steps = 0; k-- > 0 && steps < 3; ++steps) {
    if (tokens[k].text == symbol) return true;
    if (!is_one_of(tokens[k].lower, LINKS)) return false;
  }
  return false;
}

// Words the model says link a value to what it is of, naming nothing.
bool linking_word(const ModelWords& words, const std::string& w) {
  return std::ranges::any_of(words.linking_words, [&](const std::string& link) { return normalize_word(link) == w; });
}


// The quantities that inputs of the capabilities read name, where the
// input takes a value of the stated value's kind: a value said of one of
// them ("a 1.2 m diameter culvert") may be that input's, so it is no context.
// `rivals`: only of readings scored near the best, which compete with it.
WordSet quantities_of_kind(const AuditContext& c, const StatedValue& v, bool rivals = false) {
  constexpr float NEAR = 1.5f;
  float best = 0.0f;
  for (const Reading& r : c.readings) best = std::max(best, r.score);
  WordSet out;
  for (const Reading& r : c.readings) {
    if (rivals && NEAR * r.score < best) continue;
    const ProcedureSpec* p = find_capability(c.model.procedures, r.key);
    if (p == nullptr) continue;
    for (const InputSpec* input : takers_of(c.model, *p, v)) out.insert(quantity_word(input->meaning));
  }
  return out;
}

// Whether the token says a word `says` holds: its own, the noun a measuring
// word names, or a model word it stands for.
template <class Says>
bool token_says(const Says& says, const ModelWords& words, const Token& t) {
  return says(t.word.normal) || says(std::string(words.measured_noun(t.word.normal))) ||
         std::ranges::any_of(t.also, says);
}

// Whether the capability says the word, or a model word it stands for.
bool capability_says(const ProcedureWords& own, const ModelWords& words, const Token& t) {
  const auto says = [&](const std::string& w) { return own.all.contains(w) || own.about.contains(w); };
  return token_says(says, words, t) || linking_word(words, t.word.normal);
}

// "6 x 10 m", "45 m by 70 m": the value joined by "×" or "by" to another
// of its kind, or a bare one to a measure.
bool sized_with(const AuditContext& c, const StatedValue& v) {
  const std::span<const Token> tokens = c.question.tokens;
  const auto joins = [&](std::size_t k) {
    return k < tokens.size() && (tokens[k].text == "*" || tokens[k].lower == "x" || tokens[k].lower == "by");
  };
  return std::any_of(c.question.values.begin(), c.question.values.end(), [&](const StatedValue& w) {
    const bool next = w.at == v.end + 1 && joins(v.end);
    const bool before = w.end + 1 == v.at && joins(w.end);
    return (next || before) && (w.dim == v.dim || w.bare() || (v.bare() && w.dim));
  });
}

// "850 m of 600 mm pipe", "2 m of sand", "1,400 ft of it": said of a thing after "of".
bool of_form(std::span<const Token> tokens, const StatedValue& v) {
  return v.thing != StatedValue::NONE && v.end < tokens.size() && tokens[v.end].lower == "of";
}

// Whether the thing its record says a value is of is the capability's own:
// "one" or "it", or a word of its name, meanings and keywords, or of the
// model's for it, or one such a word begins with ("the pump" of a pumping
// rate); not a word of its topic only (an open drain beside a weir).
bool own_thing(const AuditContext& c, const ProcedureSpec& p, const StatedValue& v) {
  if (v.thing == StatedValue::NONE) return false;
  const Token& t = c.question.tokens[v.thing];
  if (t.lower == "one" || t.lower == "ones" || t.lower == "it") return true;
  const WordSet& own = procedure_words_of(c.question, p)->all;
  const bool begins = t.word.normal.size() >= 4 && std::any_of(own.begin(), own.end(), [&](const std::string& w) {
    return w.starts_with(t.word.normal);
  });
  return begins || token_says([&](const std::string& w) { return own.contains(w); }, *c.question.model_words, t);
}

// The thing its record says a value is of, where that is none of the
// capability's ("The upstream pool is 35 m long." of a weir, "the blorpet
// across the road is 425 mm", "2 m of sand" beside a clay layer). None where
// its words name no thing, the capability's own ("crest 2.5 m wide", "the
// existing 4.5 m one"), or a thing only as what the quantity named before
// the value is of ("Founding depth: 1.2 m", "Depth at toe of spillway: 0.35
// m"), or a word before the value with no measure after it ("net 85 kPa"):
// those may be the capability's own in other words.
const Token* other_thing(const AuditContext& c, const ProcedureSpec& p, const StatedValue& v) {
  if (v.thing == StatedValue::NONE || (v.measure != StatedValue::NONE && v.measure < v.at) ||
      (v.apposed && (v.measure == StatedValue::NONE || v.measure < v.at)) || own_thing(c, p, v)) {
    return nullptr;
  }
  return &c.question.tokens[v.thing];
}

// Whether the value's sentence speaks of its other thing alone: no word the
// capability says, and no value said of no thing or of the capability's
// ("The dam wall is 4.5 m high and the pond is about 60 m long."). A value
// "of" a thing ("under 2 m of sand") is said of it whatever its sentence says.
bool of_other_thing_alone(const AuditContext& c, const ProcedureSpec& p, const StatedValue& v) {
  if (other_thing(c, p, v) == nullptr) return false;
  const std::span<const Token> tokens = c.question.tokens;
  // "under 2 m of sand" beside a clay layer: a material where every input of
  // its kind names another.
  const ModelWords& words = *c.question.model_words;
  const auto material = [&](const std::string& w) { return ModelWords::holds(words.materials, w); };
  const std::vector<const InputSpec*> takers = takers_of(c.model, p, v);
  const ProcedureWords& own = *procedure_words_of(c.question, p);
  const auto material_input = [&](const InputSpec* input) { return std::ranges::any_of(input_words(own, p, *input), material); };
  const bool of_material = of_form(tokens, v) && material(tokens[v.thing].word.normal);
  if (of_material && !takers.empty() && std::ranges::all_of(takers, material_input)) return true;
  const bool other_value = std::any_of(c.question.values.begin(), c.question.values.end(), [&](const StatedValue& w) {
    return w.sentence_from == v.sentence_from && w.thing != v.thing && other_thing(c, p, w) == nullptr;
  });
  const auto said = [&](const Token& k) {
    return k.kind == TokenKind::Word && !k.unit && !is_stop_word(k.word.normal) && !measure_word(k.word.normal, words) &&
           capability_says(own, words, k);
  };
  const std::span<const Token> sentence = sentence_tokens(tokens, v);
  return !other_value && std::none_of(sentence.begin(), sentence.end(), said);
}

// The measure a value gives of its thing: the length of a route for one in
// kilometres or miles ("runs 11.5 km", "about 11 km long"); how much there is
// of a thing ("850 m of pipe", "60 m of wall"); its measure word's noun; or
// its size on plan ("48 m by 32 m"). Empty when its words say none.
std::string measure_of(const AuditContext& c, const StatedValue& v) {
  const std::span<const Token> tokens = c.question.tokens;
  // "runs 1.3 km down to the pump station": a way to a place, no depth.
  const bool way = v.measure + 1 < tokens.size() && tokens[v.measure + 1].lower == "to";
  if (v.measure != StatedValue::NONE && v.measure > v.at && !way) {
    return std::string(c.question.model_words->measured_noun(tokens[v.measure].lower));
  }
  if (!of_unit_kind(v, "m")) return std::string();
  const std::string_view unit = std::string_view(v.written).substr(v.written.find(' ') + 1);
  if (unit == "km" || unit == "mi" || unit == "mile" || unit == "miles") return "route";
  // "4.2 m of soil" may be the height it retains or a layer's thickness: no extent.
  if (of_form(tokens, v)) return ModelWords::holds(c.question.model_words->materials, tokens[v.thing].word.normal) ? "" : "extent";
  return sized_with(c, v) ? "plan" : std::string();
}

// What a value is said of when that is not what an input of the capability
// is: another thing ("The upstream pool is 35 m long."), or a measure of its
// thing that no input of its kind measures and no close rival reads ("the
// dam stands 38 m high" beside a basin's width, "60 m of wall" beside its
// height, an excavation 48 m by 32 m beside well coordinates). None otherwise.
std::optional<std::string> said_of_other(const AuditContext& c, const ProcedureSpec& p, const StatedValue& v) {
  // A bare number said of a thing may be anything of it: never set aside so.
  if (!v.bare() && of_other_thing_alone(c, p, v)) return c.question.tokens[v.thing].word.bare;
  const std::string noun = measure_of(c, v);
  if (v.bare() || noun.empty()) return std::nullopt;
  // A crest is as long as it is wide, unless the question says both ("3 m
  // wide and 150 m long"); a side on plan may be either, or a radius.
  const std::span<const Token> tokens = c.question.tokens;
  const std::string other = noun == "width" ? "length" : "width";
  const bool both = std::any_of(c.question.values.begin(), c.question.values.end(), [&](const StatedValue& w) {
    return w.at != v.at && w.measure != StatedValue::NONE && w.measure > w.at && w.dim == v.dim &&
           c.question.model_words->measured_noun(tokens[w.measure].lower) == other;
  });
  std::vector<std::string> taking{noun};
  if (noun == "plan") taking = {"width", "length", "breadth", "side", "radius", "diameter"};
  if (noun == "route") taking = {"length", "distance", "spacing", "interval"};
  if (noun == "extent") taking = {"length", "distance", "spacing", "interval", "thickness"};
  if ((noun == "width" || noun == "length") && !both) taking = {"width", "length"};
  const std::shared_ptr<const ProcedureWords> own = procedure_words_of(c.question, p);
  const std::vector<const InputSpec*> takers = takers_of(c.model, p, v);
  // "25 mm of excess rainfall": of what an input of its kind measures, no extent.
  const std::string thing = v.thing != StatedValue::NONE ? tokens[v.thing].word.normal : std::string();
  const bool taken = std::any_of(takers.begin(), takers.end(), [&](const InputSpec* input) {
    const WordSet& mine = input_words(*own, p, *input);
    return holds_any(mine, taking) || (noun == "extent" && quantity_word(input->meaning) == thing);
  });
  // Nor where a result is of that measure ("0.3 m deep ... how deep would it be?").
  const bool result = std::any_of(own->outputs.begin(), own->outputs.end(), [&](const WordSet& w) { return w.contains(noun); });
  if (takers.empty() || taken || result || quantities_of_kind(c, v, true).contains(noun)) return std::nullopt;
  return noun;
}

// Whether a word names a quantity of the value's kind some input of the
// model measures ("Client says the width should be 5 m" of a section
// spacing): never the capability's own by kind alone.
bool model_quantity(const AuditContext& c, std::string_view word, const StatedValue& v) {
  const std::string noun(c.question.model_words->measured_noun(word));
  return std::any_of(c.model.procedures.begin(), c.model.procedures.end(), [&](const ProcedureSpec& p) {
    const std::vector<const InputSpec*> takers = takers_of(c.model, p, v);
    return std::any_of(takers.begin(), takers.end(), [&](const InputSpec* i) { return quantity_word(i->meaning) == noun; });
  });
}

// `synonyms`: with the model's words it stands for ("grade": slope).
void add_value_word(std::vector<std::string>& out, const Token& t, const ModelWords& words, bool synonyms = true) {
  for (const WordForm& piece : word_pieces(t)) {
    const std::string_view noun = words.measured_noun(piece.normal);
    // "3 ft down": a measuring word counts though it is a stop word.
    if (!is_stop_word(piece.normal)) out.push_back(piece.normal);
    if (noun != piece.normal) out.emplace_back(noun);
  }
  if (synonyms) out.insert(out.end(), t.also.begin(), t.also.end());
}

// The words a value is said with: its clause back to a mark or another
// value ("The initial effective vertical stress at the middle of the layer
// is 80 kPa"), and three words after it, each with the noun a measuring
// word names and the model's words it stands for.
std::vector<std::string> value_words(std::span<const Token> tokens, const StatedValue& v, const ModelWords& words,
                                     bool synonyms = true) {
  const auto stops = [](const Token& t) {
    return t.kind == TokenKind::Number || t.kind == TokenKind::List || t.unit || t.text == "." || t.text == "?" ||
           t.text == "!" || t.text == ";" || t.text == "," || t.text == ":";
  };
  std::vector<std::string> out;
  std::size_t counted = 0;
  for (std::size_t k = v.at; k-- > 0 && counted < 12;) {
    const Token& t = tokens[k];
    if (t.label) continue;
    if (stops(t)) break;
    // "3 m wide 4.5 m3/s": a measuring word right after a value is that value's.
    if (k > 0 && measure_word(t.word.normal, words) && (tokens[k - 1].unit || tokens[k - 1].kind == TokenKind::Number)) break;
    if (t.kind != TokenKind::Word) continue;
    ++counted;
    add_value_word(out, t, words, synonyms);
    if (t.after_line) break;
  }
  counted = 0;
  for (std::size_t k = v.end; k < tokens.size() && counted < 3; ++k) {
    const Token& t = tokens[k];
    if (stops(t) || t.after_line || t.lower == "and" || t.lower == "with" || t.text == ")") break;
    if (t.kind != TokenKind::Word) continue;
    ++counted;
    add_value_word(out, t, words, synonyms);
  }
  return out;
}

// "6 h steps", "a 4-hour time step": a step of time, which an input whose
// words name a step or an interval takes.
bool names_time_step(const ModelWords& words, const std::vector<std::string>& said, const WordSet& input) {
  const TimeStepWords& steps = words.time_steps;
  const bool step = std::any_of(said.begin(), said.end(), [&](const std::string& w) { return ModelWords::holds(steps.nouns, w); });
  return step && std::any_of(steps.inputs.begin(), steps.inputs.end(), [&](const std::string& w) { return input.contains(w); });
}

// How well a placed number is founded on its own words.
enum class Founded : std::uint8_t { No, ByKind, Yes };

// No other number of the question is of the value's kind, by its unit.
bool sole_of_kind(const AuditContext& c, const StatedValue& v) {
  return v.dim && std::none_of(c.question.values.begin(), c.question.values.end(), [&](const StatedValue& w) {
    return w.at != v.at && w.dim && *w.dim == *v.dim;
  });
}

// Whether the number's own words tie it to `input` (`tied`: the reader's
// placing found them), and none names another input that could take it;
// or, said of nothing but the capability's own words, whether `input` is
// the one input of its kind (ByKind, which the caller may also grant to the
// one left when its words tie the others to their values).
Founded placing_founded(const AuditContext& c, const ProcedureSpec& p, const StatedValue& v, const InputSpec& input,
                        bool tied) {
  const std::span<const Token> tokens = c.question.tokens;
  if (symbol_before(tokens, v.at, input.symbol)) return Founded::Yes;
  // "K ~ 12 h": another input's symbol says whose it is ("elev PVI 212.35"
  // is of elev_PVI, which holds it).
  if (std::any_of(p.inputs.begin(), p.inputs.end(), [&](const InputSpec& other) {
        return &other != &input && input.symbol.find(other.symbol) == std::string::npos &&
               symbol_before(tokens, v.at, other.symbol);
      })) {
    return Founded::No;
  }
  // A value said of another thing is never placed, by its measure or its
  // kind; but the question's one value of a kind one input takes may name
  // the capability's thing in words of its own ("25 hectares of pasture").
  const std::vector<const InputSpec*> takers = takers_of(c.model, p, v);
  if (of_other_thing_alone(c, p, v) && !(takers.size() == 1 && sole_of_kind(c, v))) return Founded::No;
  const std::shared_ptr<const ProcedureWords> own = procedure_words_of(c.question, p);
  const ModelWords& words = *c.question.model_words;
  const std::vector<std::string> said = value_words(tokens, v, words);
  const WordSet& mine = input_words(*own, p, input);
  const auto words_of = [&](const InputSpec* other) -> const WordSet& { return input_words(*own, p, *other); };
  // Its measure ("the existing 4.5 m one" of "a 6 m wide channel") names
  // another input of its kind, not this one.
  if (v.measure != StatedValue::NONE && v.measure > v.at) {
    const std::string measure(words.measured_noun(tokens[v.measure].lower));
    const auto names = [&](const InputSpec* other) { return other != &input && words_of(other).contains(measure); };
    if (!mine.contains(measure) && std::any_of(takers.begin(), takers.end(), names)) return Founded::No;
  }
  // Its words name the input at least as well as any other that could take
  // it ("sample diameter 56 mm" names the sample's diameter, not the standpipe's).
  std::vector<std::string> distinct = said;
  std::ranges::sort(distinct);
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  const auto score = [&](const WordSet& input) {
    return static_cast<std::size_t>(count_in(input, distinct)) + (names_time_step(words, said, input) ? 1 : 0);
  };
  const std::size_t own_score = score(mine);
  // "Client says the width should be 5 m" of a section spacing, "the width
  // of the loaded area is 10 m" of a circle's radius: a measure the words
  // name, of another input of the model, is no value of this one.
  const std::span<const Token> sentence = sentence_tokens(tokens, v);
  const auto round = [&] {
    const std::string own_measure = quantity_word(input.meaning);
    return own_measure == "radius" || own_measure == "diameter";
  };
  const bool other_quantity = std::any_of(said.begin(), said.end(), [&](const std::string& w) {
    const bool measure = ModelWords::holds(words.measured_nouns, w) ||
                         std::any_of(words.measures.begin(), words.measures.end(), [&](const auto& m) { return m.second == w; });
    if (!measure || own->all.contains(w) || own->about.contains(w)) return false;
    if (own_score != 0 && !((w == "width" || w == "length") && round())) return false;
    const bool written = std::any_of(sentence.begin(), sentence.end(), [&](const Token& t) { return t.word.normal == w; });
    return written && model_quantity(c, w, v);
  });
  if (other_quantity) return Founded::No;
  bool tie = own_score > 0;
  for (const InputSpec* other : takers) tie = tie && (other == &input || score(words_of(other)) <= own_score);
  // A word right beside it that names another input of its kind, not this.
  // The words right beside it as written, not the model's words they may
  // stand for: "8 m above the base" names no input by "above".
  std::vector<std::string> beside;
  if (v.at > 0 && tokens[v.at - 1].kind == TokenKind::Word && !tokens[v.at - 1].unit) {
    beside.push_back(tokens[v.at - 1].word.normal);
  }
  if (v.end < tokens.size() && tokens[v.end].kind == TokenKind::Word && !tokens[v.end].after_line) {
    beside.push_back(tokens[v.end].word.normal);
    beside.emplace_back(words.measured_noun(tokens[v.end].word.normal));
  }
  // Only the quantity another input names ("6 h steps" of a routing
  // interval) speaks against this one; a word two inputs' meanings share in
  // spirit ("above the base") does not.
  const auto names_other = [&](const std::string& w, const InputSpec* other) {
    return other != &input && (quantity_word(other->meaning) == w || names_time_step(words, {w}, words_of(other)));
  };
  const bool conflict = std::ranges::any_of(beside, [&](const std::string& w) {
    return !mine.contains(w) && !is_stop_word(w) &&
           std::ranges::any_of(takers, [&](const InputSpec* other) { return names_other(w, other); });
  });
  // Its own words name the input; or the reader's placing found other
  // words for it (a run, a place "from ... to ...") and none names another.
  if (tie || (tied && !conflict)) return Founded::Yes;
  if (conflict) return Founded::No;
  // "z = 4 m ... Revised depth: 3.4 m": a label that names another input of
  // its kind better than this one leaves it no value of this one's by kind.
  if (v.at > 1 && tokens[v.at - 1].text == ":") {
    std::vector<std::string> label;
    for (std::size_t k = v.at - 1; k-- > 0 && tokens[k].kind == TokenKind::Word && !tokens[k].unit;) {
      add_value_word(label, tokens[k], words, false);
      if (tokens[k].after_line) break;
    }
    for (const InputSpec* other : takers) {
      if (other != &input && count_in(words_of(other), label) > count_in(mine, label)) return Founded::No;
    }
  }
  return Founded::ByKind;
}

bool stops_clause(const Token& t) {
  return t.text == "." || t.text == "?" || t.text == "!" || t.text == ";" || t.text == "," || t.text == "(" ||
         t.text == ")" || t.lower == "and" || t.lower == "but";
}

// The unit of the run a bare value stands in ("20, 55, 110 m³/s"): the
// dimension of the first value after it in its sentence that has one.
std::optional<Dimension> run_dimension(const std::vector<StatedValue>& values, std::size_t j) {
  for (std::size_t k = j + 1; k < values.size() && values[k].sentence_from == values[j].sentence_from; ++k) {
    if (values[k].dim) return values[k].dim;
  }
  return std::nullopt;
}

// "A-201 rev B", "SV-3107-02": a number glued into a code, whatever word follows.
bool glued(std::span<const Token> tokens, std::size_t at) {
  return at > 0 && !tokens[at].after_space && tokens[at - 1].kind == TokenKind::Punct && tokens[at - 1].text != "(";
}

// "annual maxima over a 10-year period", "a 6-hour storm" in hourly depths:
// a time as long as a placed list of yearly values, or as its entries times
// a placed step, is the span of the list.
bool spans_a_list(const Reading& r, const std::string& text) {
  const auto second = parse_unit("s");
  const auto year = parse_unit("yr");
  const auto seconds = [&](const std::string& written) -> std::optional<double> {
    const auto value = si_value(written);
    return value && value->second == second.value().dim ? std::optional(value->first) : std::nullopt;
  };
  const std::optional<double> span = seconds(text);
  if (!span) return false;
  std::vector<double> steps{year.value().factor};
  for (const auto& [name, value] : r.inputs) {
    if (const std::optional<double> step = value.is_text() ? seconds(value.as_text()) : std::nullopt) steps.push_back(*step);
  }
  return std::any_of(r.inputs.begin(), r.inputs.end(), [&](const auto& placed) {
    const std::vector<Json>* entries = list_entries(placed.second);
    return entries != nullptr && std::ranges::any_of(steps, [&](double step) {
             return std::abs(static_cast<double>(entries->size()) * step - *span) <= 1e-9 * *span;
           });
  });
}

// "ordinates, at 1-hour intervals, of 0, 12, 38 ...": a time said of the
// intervals or steps of the series a placed list holds one entry per
// period of, where no input takes a time.
bool steps_a_list(const AuditContext& c, const ProcedureSpec& p, const Reading& r, const StatedValue& v) {
  if (!of_unit_kind(v, "s") || !takers_of(c.model, p, v).empty()) return false;
  const std::vector<std::string> said = value_words(c.question.tokens, v, *c.question.model_words, false);
  const auto step = [](const std::string& w) { return w == "interval" || w == "step" || w == "period"; };
  return std::ranges::any_of(said, step) && std::any_of(p.inputs.begin(), p.inputs.end(), [&](const InputSpec& input) {
    return is_list_type(input.type) && input.meaning.find("per period") != std::string::npos &&
           !held_value(r, input.symbol).empty();
  });
}

// "120 m long between ch 0+000 and 0+120" beside sections every 20 m: a
// length as long as the placed list's spacings, or its entries, together.
bool spans_sections(const ProcedureSpec& p, const Reading& r, const StatedValue& v) {
  // A storm of 4 hourly depths lasts 4 h, not 3: only lengths span the gaps.
  if (!of_unit_kind(v, "m")) return false;
  for (const auto& [name, spacing] : r.inputs) {
    // Only a spacing of what the list holds ("sections every 20 m") spans it.
    const InputSpec* input = find_input(p, name);
    const std::string quantity = input != nullptr ? quantity_word(input->meaning) : std::string();
    if (!spacing.is_text() || (quantity != "spacing" && quantity != "interval")) continue;
    const auto read = si_value(spacing.as_text());
    if (!read || !(read->second == *v.dim)) continue;
    const double step = read->first;
    for (const auto& [list, value] : r.inputs) {
      const std::vector<Json>* entries = list_entries(value);
      if (entries == nullptr || entries->size() < 2) continue;
      const double n = static_cast<double>(entries->size());
      if (same_quantity((n - 1.0) * step, v.si, 1e-9) || same_quantity(n * step, v.si, 1e-9)) return true;
    }
  }
  return false;
}

// "the bed slope is 0.001" beside a critical depth: a value whose words name
// the quantity of an input of a capability read that takes it may ask for
// that capability, whatever this one takes.
bool names_a_quantity(const AuditContext& c, const StatedValue& v) {
  return holds_any(quantities_of_kind(c, v), value_words(c.question.tokens, v, *c.question.model_words, false));
}

// Whether a result of the capability is of the value's kind ("design flow
// 60 L/s" beside the flow a main delivers): a figure of it, then.
bool gives_kind(const AuditContext& c, const ProcedureSpec& p, const StatedValue& v) {
  return std::any_of(p.outputs.begin(), p.outputs.end(), [&](const OutputSpec& o) {
    const Dimension* dim = dimensioned_kind(c.model.kinds, o.kind);
    return dim != nullptr ? (v.dim && *dim == *v.dim) : v.bare();
  });
}

// "these 7 annual maxima 56, 73, ...": a bare whole number as many as the
// entries of a placed list counts them.
bool counts_a_list(const Reading& r, std::span<const Token> tokens, const StatedValue& v) {
  const double n = tokens[v.at].number;
  if (!v.bare() || v.percent || n < 2 || n != std::floor(n)) return false;
  return std::any_of(r.inputs.begin(), r.inputs.end(), [&](const auto& placed) {
    const std::vector<Json>* entries = list_entries(placed.second);
    return entries != nullptr && static_cast<double>(entries->size()) == n;
  });
}

// "A hydraulic jump forms on an apron sloping at 6 degrees": a quantity of
// a part of the capability's own thing, in the model's words for its parts,
// that no input takes; the capability assumes it away, so it decides.
bool said_of_own_part(const AuditContext& c, const ProcedureSpec& p, const StatedValue& v) {
  const std::span<const Token> tokens = c.question.tokens;
  const auto& parts = c.question.model_words->own_parts;
  const auto part = [&](const Token& t) {
    const auto says = [&](const std::vector<std::string>& w) { return w.size() == 1 && w.front() == t.word.normal; };
    return t.kind == TokenKind::Word && std::ranges::any_of(parts, [&](const MethodWords& row) {
             return ModelWords::holds(row.capabilities, p.key) && std::ranges::any_of(row.said, says);
           });
  };
  if (v.thing != StatedValue::NONE) return part(tokens[v.thing]);
  // Its clause's words before it: "an apron sloping at 6 degrees".
  for (std::size_t k = v.at; k-- > 0 && v.at - k <= 6 && !stops_clause(tokens[k]) && !tokens[k + 1].after_line;) {
    if (part(tokens[k])) return true;
  }
  return false;
}

// How a number of the question is accounted for. Every number needs one
// account; a reading whose numbers are not all accounted for is refused.
enum class Account : std::uint8_t {
  None,       // nothing accounts for it
  Read,       // read by its symbol, its place in a list or record, or the model's words
  Placed,     // placed in an input its own words, symbol or kind tie it to
  Unfounded,  // placed in an input nothing ties it to
  SaidAgain,  // the value of an accounted number, said again or in other units
  Aside,      // left aside on a ground of the closed table
};

// The grounds for leaving a number aside. Nothing else is one: not a word
// the reader does not know, not a word of a revision, not a word that names
// an input.
enum class Ground : std::uint8_t {
  Kind,       // no input of the capability takes its kind
  Shape,      // a bare number that is a label, date, count, reference or address
  Limit,      // a limit the result is checked against, or a figure for a result
  Span,       // the time a placed series spans
  Context,    // said of a thing the model's context words name
  Measure,    // its measuring word names what no input of its kind measures
  OtherCase,  // of another case than the thing the ask names
};

struct NumberAccount {
  Account account = Account::None;
  Ground ground = Ground::Kind;
  std::string input;  // Placed, Unfounded: the input it went to
  bool by_kind = false;  // Unfounded: its kind and words allow no other input
};

// "The site office is 35 m from the creek", "3.8 km of the feeder canal",
// "the retaining wall runs 42 m along the street": its clause names a thing
// of the model's context words; the thing it is said of, where its words
// name one, is one the model or that list knows ("a 2 m kelbrin sits
// nearby" is said of no such thing); no word of the clause names the
// quantity of an input, of any capability read, that could take it; and
// where the clause names the thing an input of this capability measures
// ("the catchment ... is 12.5 ha"), it says another measure of it.
bool said_for_context(const AuditContext& c, const ProcedureSpec& p, const StatedValue& v) {
  const std::span<const Token> tokens = c.question.tokens;
  std::size_t from = v.at;
  while (from > 0 && !stops_clause(tokens[from - 1]) && !tokens[from].after_line) --from;
  std::size_t to = v.end;
  while (to < tokens.size() && !stops_clause(tokens[to]) && !tokens[to].after_line) ++to;
  const ModelWords& words = *c.question.model_words;
  const auto context_word = [&](const Token& t) {
    return t.kind == TokenKind::Word && !t.unit &&
           (ModelWords::holds(words.context_words, t.lower) || ModelWords::holds(words.context_words, t.word.normal));
  };
  const std::span<const Token> clause = tokens.subspan(from, to - from);
  if (std::ranges::none_of(clause, context_word)) return false;
  // Said of the capability's own thing ("the existing 4.5 m one"), or of a
  // thing named right after it that the model does not know ("a 2 m kelbrin"),
  // it is no context.
  if (v.thing != StatedValue::NONE) {
    const Token& thing = tokens[v.thing];
    const bool unknown = v.thing == v.end && !context_word(thing) && !c.index.idf.contains(thing.word.normal) &&
                         thing.also.empty();
    if (unknown || own_thing(c, p, v)) return false;
  }
  // The clause's own words, each with the noun a measuring word names; not
  // the model's words they may stand for ("downstream" is no depth).
  std::vector<std::string> said = value_words(tokens, v, words, false);
  for (const Token& t : clause) {
    if (t.kind == TokenKind::Word && !t.unit) add_value_word(said, t, words, false);
  }
  if (holds_any(quantities_of_kind(c, v), said)) return false;
  // "(Wall height: 4.8 m)": a thing and its measure that an input of the
  // model names together make the value that input's, no context.
  const auto said_word = [&](const std::string& w) { return std::find(said.begin(), said.end(), w) != said.end(); };
  const bool model_input = std::any_of(c.model.procedures.begin(), c.model.procedures.end(), [&](const ProcedureSpec& q) {
    const std::shared_ptr<const ProcedureWords> theirs = procedure_words_of(c.question, q);
    const std::vector<const InputSpec*> takers = takers_of(c.model, q, v);
    return std::any_of(takers.begin(), takers.end(), [&](const InputSpec* input) {
      const WordSet& named = input_words(*theirs, q, *input);
      return said_word(quantity_word(input->meaning)) &&
             std::ranges::any_of(clause,
                                 [&](const Token& t) { return context_word(t) && named.contains(t.word.normal); });
    });
  });
  // "Wall height 1.5 m, so the normal depth must leave at least 0.3 m
  // freeboard": beside a limit in its sentence, it is of the check.
  const auto in_sentence = [&](std::size_t k) { return k >= v.sentence_from && k < v.sentence_to && k != v.at; };
  if (model_input && std::ranges::none_of(c.question.compared, in_sentence)) return false;
  const std::shared_ptr<const ProcedureWords> own = procedure_words_of(c.question, p);
  return std::ranges::any_of(clause, [&](const Token& t) { return measure_word(t.word.normal, words); }) ||
         std::ranges::none_of(takers_of(c.model, p, v),
                              [&](const InputSpec* input) { return holds_any(input_words(*own, p, *input), said); });
}

// "Designer has used ...", "is it enough?", "compare with": the question
// checks a figure against the result.
bool checks_a_figure(const AuditContext& c) {
  return std::any_of(c.question.tokens.begin(), c.question.tokens.end(), [&](const Token& t) {
    return t.kind == TokenKind::Word && ModelWords::holds(c.question.model_words->checking_words, t.lower);
  });
}

// "Client says the applied pressure should be 95 kPa": a value another
// reports, or one said as what something should be, in its sentence.
bool reported(const AuditContext& c, const StatedValue& v) {
  const auto reporting = [&](const Token& t) { return ModelWords::holds(c.question.model_words->reporting_words, t.lower); };
  return std::ranges::any_of(sentence_tokens(c.question.tokens, v), reporting);
}

// "Designer has used a horizontal active thrust of 60 kN/m", "applied
// bearing pressure is 240 kPa": in a question that checks a figure, the
// words name a result of the capability, of the value's kind, and no input
// that could take it.
bool said_of_result(const AuditContext& c, const ProcedureSpec& p, const Reading& r, const StatedValue& v) {
  // In the words that ask for the result, it is no figure of it; nor is it
  // one where the question checks nothing ("Water runs 0.3 m deep ... how
  // deep would it be?").
  if (v.bare() || (v.at >= c.question.clause_start && v.at < c.question.clause_end) || !checks_a_figure(c)) {
    return false;
  }
  const std::shared_ptr<const ProcedureWords> own = procedure_words_of(c.question, p);
  const std::span<const Token> tokens = c.question.tokens;
  const Window window = window_words(tokens, tokens.size(), v.at, v.end - v.at - 1, *c.question.model_words);
  const auto window_names = [&](const InputSpec* input) {
    const WordSet& words = input_words(*own, p, *input);
    return std::any_of(window.begin(), window.end(), [&](const WindowWord& w) { return words.contains(w.word); });
  };
  if (std::ranges::any_of(takers_of(c.model, p, v), window_names)) return false;
  for (std::size_t k = 0; k < p.outputs.size(); ++k) {
    const Dimension* dim = dimensioned_kind(c.model.kinds, p.outputs[k].kind);
    if (dim == nullptr || !(*dim == *v.dim)) continue;
    const WordSet& words = own->outputs_without_asides[k];
    const auto said = std::count_if(window.begin(), window.end(), [&](const WindowWord& w) { return words.contains(w.word); });
    // "Applied pressure 250 kPa. Allowable bearing pressure - is it OK?": one
    // word of the result asked, where no input's word is said, is enough.
    const bool asked = r.target && *r.target == p.outputs[k].symbol && !reported(c, v);
    if (said >= 2 || (asked && said >= 1)) return true;
  }
  return false;
}

// The accounts of the numbers the passes read or placed: read by a pass
// that reads values by their symbols or places, or placed where their own
// words tie them; then the one input left of its kind, founded where every
// other input of the kind holds a value its own words placed.
std::vector<NumberAccount> placed_accounts(const AuditContext& c, const ProcedureSpec& p, Reading& r) {
  const std::vector<StatedValue>& values = c.question.values;
  std::vector<NumberAccount> accounts(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const StatedValue& v = values[i];
    NumberAccount& a = accounts[i];
    if (r.claimed[v.at] && !labelled(c.question, v.at)) {
      a.account = Account::Read;
      continue;
    }
    for (const NumberSource& source : r.sources) {
      const InputSpec* input = find_input(p, source.input);
      if (input == nullptr || held_value(r, source.input).empty() || v.at < source.token || v.at >= source.end) continue;
      // "2+345.60": the numbers after the first are the same value's.
      if (v.at != source.token) {
        a.account = Account::SaidAgain;
        continue;
      }
      a.input = source.input;
      // A range's end or a value offered beside another is no value.
      const bool no_value = v.range_with != StatedValue::NONE || v.alternative_to != StatedValue::NONE;
      const Founded founded = no_value ? Founded::No : placing_founded(c, p, v, *input, source.tied);
      a.account = founded == Founded::Yes ? Account::Placed : Account::Unfounded;
      a.by_kind = founded == Founded::ByKind;
    }
  }
  const auto placed_by_words = [&](const InputSpec& input) {
    const bool sourced = std::ranges::find(r.sources, input.symbol, &NumberSource::input) != r.sources.end();
    const bool held = !held_value(r, input.symbol).empty();
    // Read by a pass that reads values by their symbols or places; an
    // optional input left at its default takes nothing here.
    if ((!sourced && held) || (!input.required && !held)) return true;
    return std::any_of(accounts.begin(), accounts.end(), [&](const NumberAccount& other) {
      return other.account == Account::Placed && other.input == input.symbol;
    });
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    NumberAccount& a = accounts[i];
    if (a.account != Account::Unfounded || !a.by_kind) continue;
    const std::vector<const InputSpec*> takers = takers_of(c.model, p, values[i]);
    if (std::all_of(takers.begin(), takers.end(),
                    [&](const InputSpec* input) { return input->symbol == a.input || placed_by_words(*input); })) {
      a.account = Account::Placed;
    }
  }
  return accounts;
}

// Read or placed: a number the reading stands on.
bool accounted(const std::vector<NumberAccount>& accounts, std::size_t j) {
  return accounts[j].account == Account::Read || accounts[j].account == Account::Placed;
}

// Whether the number at `i` says again a value accounted for: the same
// value, the value an input holds, an entry of a run in the run's unit, or
// the same quantity in other units in brackets.
bool said_again(const AuditContext& c, const ProcedureSpec& p, const Reading& r,
                const std::vector<NumberAccount>& accounts, std::size_t i) {
  const std::span<const Token> tokens = c.question.tokens;
  const std::vector<StatedValue>& values = c.question.values;
  const StatedValue& v = values[i];
  for (std::size_t j = 0; j < values.size(); ++j) {
    const StatedValue& w = values[j];
    if (j != i && accounted(accounts, j) && !v.list && !w.list && v.dim == w.dim &&
        (w.written == v.written || same_quantity(w.si, v.si, 1e-9))) {
      return true;
    }
    // "(20 m³/s)" after "20, 55, 110 ... m³/s".
    if (j != i && v.dim && w.bare() && accounts[j].account == Account::Read &&
        tokens[w.at].number == tokens[v.at].number && run_dimension(values, j) == v.dim) {
      return true;
    }
  }
  for (const InputSpec* input : takers_of(c.model, p, v)) {
    // "bottom width 0 m" of a channel the words made triangular.
    const std::string held = held_value(r, input->symbol);
    if (!held.empty() && !v.list && (same_value(held, v.written) || held == tokens[v.at].text)) return true;
    // "Clay 6 m, drains top + bottom, so Hdr = 3 m": a layer twice the
    // drainage path placed is the layer that path was drawn from.
    if (input->meaning.find("drainage path") == std::string::npos) continue;
    const auto path = si_value(held);
    if (path && v.dim == path->second && same_quantity(2 * path->first, v.si, 1e-9)) return true;
  }
  return false;
}

// Whether `text` is the number written first: "10 m", not "100 kPa".
bool opens_with(std::string_view text, std::string_view number) {
  if (!text.starts_with(number)) return false;
  const char next = text.size() > number.size() ? text[number.size()] : ' ';
  return !((next >= '0' && next <= '9') || next == '.' || next == ',');
}

// A number whose shape says what it is: a label, a time of day, a sample's
// depth, a code, or a count of a list's entries.
bool of_shape(const AuditContext& c, const Reading& r, const StatedValue& v) {
  const std::span<const Token> tokens = c.question.tokens;
  const std::vector<StatedValue>& values = c.question.values;
  const bool label = labelled(c.question, v.at);
  const bool sample = v.at < c.question.sample_depths.size() && c.question.sample_depths[v.at];
  // "2024-118", "GW/22/118": a bare number glued into a code.
  const bool code = v.bare() && v.at > 1 && std::isfinite(v.si) && !tokens[v.at].after_space && !tokens[v.at - 1].after_space &&
                    (tokens[v.at - 1].text == "-" || tokens[v.at - 1].text == "/") &&
                    (tokens[v.at - 2].kind == TokenKind::Number || tokens[v.at - 2].kind == TokenKind::Word);
  // "BH4 / U6 / 6.50–6.95 m": a range of labelled depths takes its unit from the second end.
  const bool labelled_range =
      label && v.range_with != StatedValue::NONE && labelled(c.question, values[v.range_with].at);
  // "Sample ref: BH3 / U2 / 4.50 m": a labelled depth the question lists as a sample's.
  const bool sample_label = label && std::any_of(c.question.aside.begin(), c.question.aside.end(), [&](const std::string& t) {
    return t.starts_with(tokens[v.at].text) && t.ends_with("(the depth of a sample)");
  });
  return (label && (v.bare() || glued(tokens, v.at) || labelled_range || sample_label)) || v.time_of_day || sample || code ||
         counts_a_list(r, tokens, v);
}

// The ground of the closed table a number not placed is left aside on, if any.
std::optional<Ground> ground_of(const AuditContext& c, const ProcedureSpec& p, const Reading& r, const StatedValue& v) {
  const std::span<const Token> tokens = c.question.tokens;
  if (of_shape(c, r, v)) return Ground::Shape;
  // A count or a date of the story, the length of a record, a symbol of a
  // quantity the capability does not take, as the passes found them.
  const std::string& number = tokens[v.at].text;
  for (const Aside& left : r.aside) {
    const bool ruled_out = left.ground == AsideGround::Count || left.ground == AsideGround::DateOrSum ||
                           left.ground == AsideGround::Shared || left.ground == AsideGround::RecordLength ||
                           left.ground == AsideGround::SpansSeries || left.ground == AsideGround::OtherQuantity;
    if (ruled_out && opens_with(left.text, number)) return Ground::Shape;
  }
  const auto listed = [&](const std::vector<std::string>& texts) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return opens_with(t, number); });
  };
  const bool figured = std::any_of(r.figured_results.begin(), r.figured_results.end(),
                                   [&](const auto& result) { return opens_with(result.second, number); });
  if (listed(r.compared_aside) || listed(r.read_aside) || figured || compared(c.question, v.at)) return Ground::Limit;
  // "I copied wrong the fourth drawdown, it is 0.93": a bare number said of
  // an entry of a list, by its place, is in the list's unit, whatever kind
  // it seems.
  const std::shared_ptr<const ProcedureWords> own = procedure_words_of(c.question, p);
  const std::span<const Token> sentence = sentence_tokens(tokens, v);
  const bool entry = std::any_of(sentence.begin(), sentence.end(), [&](const Token& t) {
    const std::size_t k = static_cast<std::size_t>(&t - tokens.data());
    return ordinal_word(t.lower) != 0 || t.lower == "last" || (t.kind == TokenKind::Number && ordinal(tokens, k));
  });
  // "In sim the 4th value is 45": by its words or its symbol.
  const bool of_a_list = v.bare() && entry && std::any_of(p.inputs.begin(), p.inputs.end(), [&](const InputSpec& input) {
    return is_list_type(input.type) && std::any_of(sentence.begin(), sentence.end(), [&](const Token& t) {
             return names_input(t, input_words(*own, p, input), input.symbol);
           });
  });
  // "Raft 6 x 10 m": the bare side is a length too.
  const bool side = v.bare() && sized_with(c, v);
  // "BS 1.432, IS 2.018 … re-read: 1.846": a bare number written as the
  // entries of a list the question gives may be one of them.
  const auto decimals = [](const std::string& text) {
    const std::size_t dot = text.find('.');
    return dot == std::string::npos ? std::size_t{0} : text.size() - dot - 1;
  };
  const bool entry_like =
      v.bare() && !v.unreadable && v.range_with == StatedValue::NONE && decimals(tokens[v.at].text) > 0 &&
      std::any_of(p.inputs.begin(), p.inputs.end(), [](const InputSpec& input) { return is_list_type(input.type); }) &&
      std::any_of(tokens.begin(), tokens.end(), [&](const Token& t) {
        const std::size_t k = static_cast<std::size_t>(&t - tokens.data());
        return k != v.at && k < r.claimed.size() && r.claimed[k] && t.kind == TokenKind::Number &&
               decimals(t.text) == decimals(tokens[v.at].text);
      });
  if (takers_of(c.model, p, v).empty() && !v.list && !of_a_list && !side && !entry_like &&
      (gives_kind(c, p, v) || !names_a_quantity(c, v)) && !said_of_own_part(c, p, v)) {
    return Ground::Kind;
  }
  if (spans_a_list(r, v.written) || spans_sections(p, r, v) || steps_a_list(c, p, r, v)) {
    return Ground::Span;
  }
  if (said_of_result(c, p, r, v)) return Ground::Limit;
  // A bare number is no measure of the thing its clause names.
  if (!entry_like && said_for_context(c, p, v)) return Ground::Context;
  if (said_of_other(c, p, v)) return Ground::Measure;
  return std::nullopt;
}

// How the answer lists a value left aside; none for those the question's
// own list of labels and references, or a pass's list, names already.
std::optional<Aside> listed_aside(const AuditContext& c, const ProcedureSpec& p, const Reading& r, const StatedValue& v,
                                  Ground ground) {
  const std::span<const Token> tokens = c.question.tokens;
  const std::string& number = tokens[v.at].text;
  // "12 turbines", "$3.2 million": an entry holding the number as a word of its own.
  const auto names = [&](std::string_view entry) { return said_within(entry.substr(0, entry.rfind(" (")), number); };
  if (std::any_of(c.question.aside.begin(), c.question.aside.end(), names) ||
      std::any_of(r.aside.begin(), r.aside.end(), [&](const Aside& a) { return names(a.text); })) {
    return std::nullopt;
  }
  switch (ground) {
    case Ground::Kind: return Aside{v.written, AsideGround::Beside};
    case Ground::Context:
      return Aside{v.written, AsideGround::Story, written_span(tokens, v.sentence_from, v.sentence_to)};
    case Ground::Span: return Aside{v.written, AsideGround::SpansSeries};
    case Ground::Measure: {
      const std::string noun = said_of_other(c, p, v).value_or("");
      const std::string about = noun == "plan"                        ? "size on plan"
                                : noun == "route" || noun == "extent" ? "length of a route"
                                : noun == "across"                    ? "breadth across"
                                                                      : noun;
      return Aside{v.written, AsideGround::Beside, about};
    }
    case Ground::Limit: return Aside{v.written, AsideGround::Limit};
    case Ground::OtherCase: return Aside{v.written, AsideGround::OtherCase};
    case Ground::Shape: return std::nullopt;
  }
  return std::nullopt;
}

// "C = 120 existing, 108 proposed", "n=.014 — scratch that, .015": the next
// value after the one an input's symbol took, said of no other input (not
// "C = 120, carrying flow at 9"), is a rival for it.
bool rival_after(const AuditContext& c, const ProcedureSpec& p, const InputSpec& input, std::size_t held, std::size_t at) {
  const std::span<const Token> tokens = c.question.tokens;
  const std::shared_ptr<const ProcedureWords> own = procedure_words_of(c.question, p);
  for (std::size_t k = held + 1; k < at; ++k) {
    const Token& t = tokens[k];
    if (t.kind == TokenKind::Number && !t.unit && !(k > 0 && tokens[k - 1].text == "^")) return false;
    if (t.kind != TokenKind::Word || t.unit || is_stop_word(t.word.normal)) continue;
    if (linking_word(*c.question.model_words, t.word.normal)) return false;  // "carrying flow at 9"
    if (own->all.contains(t.word.normal) && !input_words(*own, p, input).contains(t.word.normal)) return false;
    const auto other_symbol = [&](const InputSpec& other) { return &other != &input && t.text == other.symbol; };
    if (std::any_of(p.inputs.begin(), p.inputs.end(), other_symbol)) return false;
  }
  return true;
}

// Whether an input's value stands apart from a number nothing accounts for:
// read by its symbol ("n = 0.013" beside an unreadable "0,4 %"), and the
// number's sentence neither names the input nor says its value again, as a
// revision of it would ("Update: the 5 m is now 6 m", "Revised radius: 1.9 m").
bool read_apart(const AuditContext& c, const ProcedureSpec& p, const Reading& r, const StatedValue& v,
                const InputSpec& input, const std::string& value) {
  const std::span<const Token> tokens = c.question.tokens;
  const auto source = std::ranges::find(r.sources, input.symbol, &NumberSource::input);
  if (source != r.sources.end() && !symbol_before(tokens, source->token, input.symbol)) return false;
  // A list's entry may be what it revises ("W2 will only pump 1,500 m³/day").
  if (value.starts_with('[')) return false;
  const std::string number = value.substr(0, value.find(' '));
  // "s/0.0008/0.0018/": a text no reader reads that holds the value.
  if ((v.unreadable || !std::isfinite(v.si)) && v.written.find(number) != std::string::npos) return false;
  const WordSet& words = input_words(*procedure_words_of(c.question, p), p, input);
  // The number's own clause: back to a mark, and a few words on.
  static constexpr std::string_view MARKS[] = {",", "(", ")", ";"};
  std::size_t from = v.at;
  while (from > v.sentence_from && !is_one_of(tokens[from - 1].text, MARKS)) --from;
  const std::size_t to = std::min({v.end + 3, v.sentence_to, tokens.size()});
  // "The e0 I sent was off, it's 0.98": a later sentence names the input again.
  const auto names = [&](std::size_t from, std::size_t to) {
    const auto span = tokens.subspan(from, std::min(to, tokens.size()) - from);
    return std::ranges::any_of(span, [&](const Token& t) { return t.text == input.symbol; });
  };
  if (names(0, v.sentence_from) && names(v.sentence_from, v.sentence_to)) return false;
  // "The 12 kPa was wrong; it is 13 kPa": the held number said again in the
  // sentence; "T = 600 m²/day — scratch that, 480 m²/day": a value of the
  // unit right after the one the symbol took.
  static constexpr std::string_view STOPS[] = {".", "?", "!"};
  std::size_t start = v.sentence_from;  // back over a ";" to the sentence's start
  while (start > 0 && !is_one_of(tokens[start - 1].text, STOPS) && !tokens[start].after_line) --start;
  const double held = std::strtod(number.c_str(), nullptr);  // "32.0" is the "32" written
  for (std::size_t k = start; k < std::min(v.sentence_to, tokens.size()); ++k) {
    const bool percent = k + 1 < tokens.size() && tokens[k + 1].text == "%" && tokens[k].number / 100.0 == held;
    if (k == v.at || tokens[k].kind != TokenKind::Number || (tokens[k].text != number && tokens[k].number != held && !percent)) {
      continue;
    }
    // The value's own statement ("c' = 12 kPa", "r = 15 m") is no repeat of it.
    const bool stated = symbol_before(tokens, k, input.symbol) ||
                        (k > 0 && (tokens[k - 1].text == "=" || tokens[k - 1].text == ":"));
    if (!stated) return false;
    // "C = 120 ... 108", "w = 23% ... 21%"; not "n = 0.013 ... 0,4 %".
    const bool held_percent = k + 1 < tokens.size() && tokens[k + 1].text == "%";
    const bool same_kind = held_percent == v.percent;  // the kind itself: a taker of it
    if (k < v.at && same_kind && rival_after(c, p, input, k, v.at)) return false;
  }
  for (std::size_t k = from; k < to; ++k) {
    const Token& t = tokens[k];
    const bool again = k != v.at && t.kind == TokenKind::Number && (t.text == number || t.number == held);
    if (again || t.text == input.symbol || names_input(t, words, input.symbol)) return false;
  }
  return true;
}

// "Gs = ??", "PI at chainage TBC": the one input a placeholder's symbol or
// words name, which it leaves empty; none where they name no one input.
const InputSpec* held_open(const AuditContext& c, const ProcedureSpec& p, const StatedValue& v) {
  const std::vector<std::string> said = value_words(c.question.tokens, v, *c.question.model_words);
  const std::shared_ptr<const ProcedureWords> own = procedure_words_of(c.question, p);
  const InputSpec* best = nullptr;
  std::ptrdiff_t best_score = 0;
  for (const InputSpec& input : p.inputs) {
    if (symbol_before(c.question.tokens, v.at, input.symbol)) return &input;
    const std::ptrdiff_t score = count_in(input_words(*own, p, input), said);
    if (score == best_score) best = nullptr;
    if (score > best_score) best = &input, best_score = score;
  }
  return best;
}

// A number nothing accounts for: which value is meant is not known, so the
// form shows none of its kind but values that stand apart from it.
void refuse_unaccounted(const AuditContext& c, const ProcedureSpec& p, const StatedValue& v, Reading& r) {
  if (const InputSpec* open = v.placeholder ? held_open(c, p, v) : nullptr) {
    std::erase_if(r.inputs, [&](const auto& placed) { return placed.first == open->symbol; });
    if (std::find(r.needs.begin(), r.needs.end(), open->symbol) == r.needs.end()) r.needs.push_back(open->symbol);
    add_doubt(r, {.kind = DoubtKind::UnsureNumber, .words = v.written});
    return;
  }
  std::vector<std::pair<std::string, std::string>> held;
  for (const InputSpec* input : takers_of(c.model, p, v)) {
    const std::string value = held_value(r, input->symbol);
    if (value.empty() || read_apart(c, p, r, v, *input, value)) continue;
    // Quoted as the question writes it: "100", not "100.0".
    const auto source = std::ranges::find(r.sources, input->symbol, &NumberSource::input);
    const bool written = source != r.sources.end() && value.find(' ') == std::string::npos;
    held.emplace_back(input->symbol, written ? c.question.tokens[source->token].text : value);
    ask_for(r, input->symbol);
  }
  // "..., 117, eighty four cubic metres per second": the list whose run an
  // entry no reader reads ends is not the list the question gives.
  if (v.unreadable && v.at >= 2 && c.question.tokens[v.at - 2].kind == TokenKind::Number) {
    const double before = c.question.tokens[v.at - 2].number;
    std::erase_if(r.inputs, [&](const auto& placed) {
      const std::vector<Json>* entries = list_entries(placed.second);
      const bool ends_run = entries != nullptr && !entries->empty() && entries->back().is_number() &&
                            parse_double(entries->back().number_text()) == before;
      if (ends_run) r.needs.push_back(placed.first);
      return ends_run;
    });
  }
  // "the third moisture content was transcribed wrong, lab sheet says 45.1":
  // a list its sentence names may be what it revises.
  const std::shared_ptr<const ProcedureWords> own = procedure_words_of(c.question, p);
  const std::span<const Token> tokens = c.question.tokens;
  const std::span<const Token> sentence = sentence_tokens(tokens, v);
  const ModelWords& words = *c.question.model_words;
  const auto revising = [&](const Token& t) { return ModelWords::holds(words.entry_revising_words, t.lower); };
  const bool revises = std::ranges::any_of(sentence, revising);
  for (const InputSpec& input : p.inputs) {
    // "ps head's down to 2.1 now, use that": a bare number whose sentence
    // revises and names an input said before it may be that input's,
    // whatever its kind.
    const bool earlier = std::ranges::any_of(r.sources, [&](const NumberSource& source) {
      return source.input == input.symbol && source.token < v.sentence_from;
    });
    const bool scalar = v.bare() && !v.unreadable && earlier && revises;
    if ((!is_list_type(input.type) && !scalar) || held_value(r, input.symbol).empty()) continue;
    // Of the value's kind: the unit's for a value with one; a bare number is
    // in the unit of the list its sentence names ("the fourth drawdown ...
    // 0.93"), and a number in words whose unit is not read may be of any.
    const std::optional<MeaningUnit> unit = meaning_unit(input.meaning);
    const bool kind = (v.unreadable && !v.dim) || v.bare() || (unit && unit->parsed.dim == *v.dim);
    const WordSet& named = input_words(*own, p, input);
    if (kind && std::ranges::any_of(sentence, [&](const Token& t) { return names_input(t, named, input.symbol); })) {
      ask_for(r, input.symbol);
    }
  }
  if (v.unreadable) {
    add_doubt(r, {.kind = DoubtKind::UnsureNumber, .words = v.written});
  } else if (held.size() == 1 && other_thing(c, p, v) == nullptr) {
    // "30 years of record" beside a "100-year return period": said of
    // another thing, it is no second value of the input, only unplaced.
    add_doubt(r, {.kind = DoubtKind::SecondValue, .input = held.front().first, .words = v.written,
                  .other = held.front().second});
  } else if (std::find(r.unplaced.begin(), r.unplaced.end(), v.written) == r.unplaced.end()) {
    r.unplaced.push_back(v.written);
    ++r.unread;
  }
}

// "all C = 120" given to as many pipes as were read: where a list the
// capability needs is not read, how many entries the one value takes is not
// known either.
void drop_lists_of_one_value(const ProcedureSpec& p, Reading& r) {
  const auto missing = [&](const InputSpec& i) { return i.required && is_list_type(i.type) && held_value(r, i.symbol).empty(); };
  if (std::ranges::none_of(p.inputs, missing)) return;
  std::vector<std::string> dropped;
  for (const auto& input : r.inputs) {
    const std::string& symbol = input.first;  // clang 14 lets no lambda capture a structured binding
    const std::vector<Json>* items = list_entries(input.second);
    if (items == nullptr || items->size() < 2) continue;
    const bool one = std::all_of(items->begin(), items->end(), [&](const Json& item) {
      return json_write(item) == json_write(items->front());
    });
    // Kept where another list read tells how many entries there are.
    const bool counted = std::any_of(r.inputs.begin(), r.inputs.end(), [&](const auto& other) {
      const std::vector<Json>* others = list_entries(other.second);
      return other.first != symbol && others != nullptr && others->size() == items->size();
    });
    if (one && !counted) dropped.push_back(symbol);
  }
  for (const std::string& symbol : dropped) ask_for(r, symbol);
}

// "6 m of clay at 19.5 kN/m³ under 4 m of sand at 18 kN/m³", "for the lower
// and upper layers, 5 and 4 m thick respectively", "then clay down to 9 m":
// lists of layers hold them in the order written, which is the order the
// words place them only where the first word that places them puts the
// first above ("over", "then", "below it"), and each gives a thickness, not
// the depth it reaches. Otherwise the lists are asked for.
void check_layer_order(const AuditContext& c, const ProcedureSpec& p, Reading& r) {
  const std::span<const Token> tokens = c.question.tokens;
  const ModelWords& words = *c.question.model_words;
  std::vector<std::string> layers;  // the lists of layers held
  for (const InputSpec& input : p.inputs) {
    const std::vector<std::string> said = search_words(input.meaning);
    const bool layered = std::any_of(words.layer_nouns.begin(), words.layer_nouns.end(), [&](const LayerNouns& l) {
      return std::any_of(said.begin(), said.end(), [&](const std::string& w) { return ModelWords::holds(l.nouns, w); });
    });
    if (layered && is_list_type(input.type) && held_value(r, input.symbol).starts_with('[')) layers.push_back(input.symbol);
  }
  // A number a pass read into a list of layers.
  const auto of_layers = [&](const StatedValue& v) {
    return r.claimed[v.at] && !labelled(c.question, v.at) && std::ranges::any_of(r.inputs, [&](const auto& i) {
             return ModelWords::holds(layers, i.first) && holds_number(i.second, tokens[v.at].text, tokens[v.at].number);
           });
  };
  if (layers.empty()) return;
  const auto first = std::find_if(c.question.values.begin(), c.question.values.end(), of_layers);
  if (first == c.question.values.end()) return;
  std::size_t from = first->at;  // back to its sentence, its line or the value before it
  while (from > first->sentence_from && !tokens[from].after_line) --from;
  std::size_t to = first->end;
  std::string placing;
  bool depth = false;
  for (auto v = c.question.values.begin(); v != c.question.values.end(); ++v) {
    if (v < first) from = std::max(from, v->end);
    if (v <= first || !of_layers(*v)) continue;
    to = v->end;
    depth = depth || (v->at > 0 && tokens[v->at - 1].lower == "to");
  }
  for (std::size_t k = from; k < to; ++k) {
    const bool lower = ModelWords::holds(words.layers_lower_first, tokens[k].lower);
    if (!lower && !ModelWords::holds(words.layers_upper_first, tokens[k].lower)) continue;
    // "under it", "beneath which": the word places the one after below the one before.
    static constexpr std::string_view BACK[] = {"it", "which", "that", "this", "them"};
    const bool back = k + 1 < tokens.size() && is_one_of(tokens[k + 1].lower, BACK);
    if (lower != back) placing = tokens[k].text;
    break;
  }
  if (placing.empty() && !depth) return;
  add_doubt(r, {.kind = DoubtKind::UnreadWording, .words = depth ? "to" : placing});
  for (const std::string& symbol : layers) ask_for(r, symbol);
}

// "... 300 m from the first canal?", "... 2 km downstream?": a distance
// said in the sentence that asks, as where the result is asked.
bool asked_where(std::span<const Token> tokens, const StatedValue& v) {
  static constexpr std::string_view AWAY[] = {"from", "downstream", "upstream", "away", "off", "beyond", "inland"};
  static constexpr std::string_view ENDS[] = {"?", ".", "!", ";"};
  if (v.bare() || v.end >= tokens.size() || !is_one_of(tokens[v.end].lower, AWAY)) return false;
  const auto end = std::find_if(tokens.begin() + static_cast<std::ptrdiff_t>(v.end), tokens.end(),
                                [](const Token& t) { return t.after_line || is_one_of(t.text, ENDS); });
  return end != tokens.end() && end->text == "?" && !end->after_line;
}

}  // namespace

// "currently share 95 L/s. Future demand is 140 L/s. How will the future
// demand split?": the thing the ask names decides which value is meant. A
// value said of it, where it is a quantity of the value's kind in the
// model's words and none of the capability's own, and not placed, takes the
// one input of its kind, which the others of its kind said of other things
// leave as of another case.
void take_asked_things(const AuditContext& c, const ProcedureSpec& p, Reading& r, std::vector<NumberAccount>& accounts) {
  const std::span<const Token> tokens = c.question.tokens;
  const std::vector<StatedValue>& values = c.question.values;
  // Said in the ask as what it asks about, not where or when ("under the
  // embankment", "during the works").
  static constexpr std::string_view PLACING[] = {"in", "on", "at", "to", "for", "by", "with", "from", "of", "into",
                                                 "under", "over", "through", "during", "after", "before", "below",
                                                 "above", "behind", "beneath", "within", "across", "along", "between"};
  static constexpr std::string_view ARTICLES[] = {"the", "a", "an", "its", "our", "this", "that"};
  const auto asked = [&](const StatedValue& v) {
    if (v.thing == StatedValue::NONE || (v.thing >= c.question.clause_start && v.thing < c.question.clause_end)) return false;
    for (std::size_t k = c.question.clause_start; k < c.question.clause_end; ++k) {
      if (tokens[k].kind != TokenKind::Word || tokens[k].word.normal != tokens[v.thing].word.normal) continue;
      std::size_t before = k;
      while (before > c.question.clause_start && tokens[before - 1].kind == TokenKind::Word &&
             !is_stop_word(tokens[before - 1].word.normal)) {
        --before;
      }
      while (before > c.question.clause_start && is_one_of(tokens[before - 1].lower, ARTICLES)) --before;
      if (before == c.question.clause_start || !is_one_of(tokens[before - 1].lower, PLACING)) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    const StatedValue& v = values[i];
    const bool left = accounts[i].account == Account::None ||
                      (accounts[i].account == Account::Aside &&
                       (accounts[i].ground == Ground::Measure || accounts[i].ground == Ground::Context));
    const std::vector<const InputSpec*> takers = takers_of(c.model, p, v);
    if (!left || v.bare() || takers.size() != 1 || !asked(v) || other_thing(c, p, v) == nullptr ||
        !model_quantity(c, tokens[v.thing].word.normal, v)) {
      continue;
    }
    const std::string& symbol = takers.front()->symbol;
    // The others of its kind: each placed there or left, and said of no thing the ask names.
    std::vector<std::size_t> others;
    for (std::size_t j = 0; j < values.size(); ++j) {
      if (j == i || values[j].dim != v.dim) continue;
      const bool there = accounts[j].account == Account::Placed && accounts[j].input == symbol;
      if (asked(values[j]) || (!there && accounts[j].account != Account::None)) {
        others.clear();
        break;
      }
      others.push_back(j);
    }
    if (others.empty()) continue;
    if (held_value(r, symbol).empty()) r.inputs.emplace_back(symbol, InputValue::text(v.written));
    for (auto& placed : r.inputs) {
      if (placed.first == symbol) placed.second = InputValue::text(v.written);
    }
    std::erase(r.needs, symbol);
    accounts[i] = {.account = Account::Placed, .input = symbol};
    for (const std::size_t j : others) accounts[j] = {.account = Account::Aside, .ground = Ground::OtherCase, .input = {}};
    read_after_all(r, v.written);
  }
}

void check_accounts(const AuditContext& c, const ProcedureSpec& p, Reading& r) {
  const std::span<const Token> tokens = c.question.tokens;
  const std::vector<StatedValue>& values = c.question.values;
  if (values.empty() || r.claimed.size() != tokens.size()) return;
  std::vector<NumberAccount> accounts = placed_accounts(c, p, r);
  for (std::size_t i = 0; i < values.size(); ++i) {
    NumberAccount& a = accounts[i];
    if (a.account != Account::None) continue;
    // Offered beside another, or unreadable: nothing accounts for it.
    if (values[i].alternative_to != StatedValue::NONE || values[i].unreadable) continue;
    if (said_again(c, p, r, accounts, i)) {
      a.account = Account::SaidAgain;
    } else if (const std::optional<Ground> ground = ground_of(c, p, r, values[i])) {
      // "Water-table height 300 m from the first canal?": where the result is
      // asked, which no input of this reading takes.
      if ((*ground == Ground::Context || *ground == Ground::Measure) && asked_where(tokens, values[i])) continue;
      a.account = Account::Aside;
      a.ground = *ground;
    }
  }
  take_asked_things(c, p, r, accounts);
  // QV_ASK_DEBUG=2 traces how each number was accounted for.
  if (const char* trace = std::getenv("QV_ASK_DEBUG"); trace != nullptr && std::string_view(trace) == "2") {
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::size_t thing = values[i].thing;
      std::fprintf(stderr, "%s %s account %d ground %d input %s%s%s%s\n", p.key.c_str(), values[i].written.c_str(),
                   static_cast<int>(accounts[i].account), static_cast<int>(accounts[i].ground), accounts[i].input.c_str(),
                   accounts[i].by_kind ? " by kind" : "", thing == StatedValue::NONE ? "" : " of ",
                   thing == StatedValue::NONE ? "" : tokens[thing].text.c_str());
    }
  }
  // The passes' own grounds give way to the audit's.
  std::erase_if(r.aside, [](const Aside& left) {
    return left.ground == AsideGround::SaidOf || left.ground == AsideGround::Story ||
           left.ground == AsideGround::Describes || left.ground == AsideGround::ResultFigure ||
           left.ground == AsideGround::Beside;
  });
  // A value placed with nothing to tie it leaves its input first: a number
  // nothing accounts for is then no second value of it.
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (accounts[i].account != Account::Unfounded || values[i].unreadable) continue;
    ask_for(r, accounts[i].input);
    r.unplaced.push_back(values[i].written);
    ++r.unread;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const StatedValue& v = values[i];
    const NumberAccount& a = accounts[i];
    // "1..5 m": a number read from within a value no reader reads is in no form.
    if (v.unreadable && a.account == Account::None) {
      for (const NumberSource& source : r.sources) {
        if (source.token > v.at && source.token < v.end) ask_for(r, source.input);
      }
    }
    // "b = 14 ft 9.17 in": a piece of a value no reader reads is in no form.
    if (v.unreadable && a.account != Account::None) {
      const std::string piece = tokens[v.at].text + " ";
      std::erase_if(r.inputs, [&](const auto& placed) {
        const bool held = placed.first == a.input || held_value(r, placed.first).starts_with(piece);
        if (held) r.needs.push_back(placed.first);
        return held;
      });
      refuse_unaccounted(c, p, v, r);
      continue;
    }
    // A limit the result is checked against, which a pass took for that.
    const bool limit = a.account == Account::Read && compared(c.question, v.at);
    if (a.account == Account::Aside || a.account == Account::SaidAgain || limit) {
      if (a.account != Account::SaidAgain) {
        const Ground ground = limit ? Ground::Limit : a.ground;
        if (std::optional<Aside> listed = listed_aside(c, p, r, v, ground)) r.aside.push_back(std::move(*listed));
      }
      read_after_all(r, v.written);
    } else if (a.account == Account::Read && !v.bare() &&
               std::find(r.unplaced.begin(), r.unplaced.end(), v.written) != r.unplaced.end()) {
      // Taken by a pass that could not place it ("P.S. Updated benchmark RL =
      // 51.840 m"): the form holds no value of its kind either.
      refuse_unaccounted(c, p, v, r);
    } else if (a.account == Account::None) {
      // Nor is it left aside on a pass's own ground the audit did not grant.
      const std::string piece = tokens[v.at].text + " ";
      std::erase_if(r.aside, [&](const Aside& left) { return left.text.starts_with(piece); });
      refuse_unaccounted(c, p, v, r);
    }
  }
  drop_lists_of_one_value(p, r);
  check_layer_order(c, p, r);
}

bool holds_number(const InputValue& v, const std::string& text, double number) {
  // "80.0 m" holds the 80 a correction withdraws.
  if (v.is_text()) {
    const std::string& held = v.as_text();
    return held.starts_with(text + " ") || parse_double(held.substr(0, held.find(' '))) == number;
  }
  if (v.is_float()) return v.as_float() == number;
  if (!v.is_json() || !v.as_json().is_array()) return false;
  return std::any_of(v.as_json().items().begin(), v.as_json().items().end(), [&](const Json& item) {
    return item.is_number() && parse_double(item.number_text()) == number;
  });
}

void clear_kinds_corrected(const AuditContext& c, const ProcedureSpec& p, const Doubt& correction, Reading& r) {
  const std::span<const Token> tokens = c.question.tokens;
  const std::shared_ptr<const ProcedureWords> own = procedure_words_of(c.question, p);
  const auto clear = [&](const InputSpec& input) {
    if (!held_value(r, input.symbol).empty()) ask_for(r, input.symbol);
  };
  // "0.4m" of the correction's words is the "0.4 m" written.
  const auto squeezed = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  const std::string words = squeezed(correction.words);
  for (const StatedValue& v : c.question.values) {
    // As written: "125 years", which the value's text says "125 yr".
    const std::string as_written = v.end <= tokens.size() ? written_span(tokens, v.at, v.end) : v.written;
    if (words.find(squeezed(v.written)) == std::string::npos && words.find(squeezed(as_written)) == std::string::npos) {
      continue;
    }
    // "typo above: 80 should be 100" of "at (120, 80)": what holds the number.
    const std::string number = tokens[v.at].text;
    for (const InputSpec& input : p.inputs) {
      const auto placed = std::find_if(r.inputs.begin(), r.inputs.end(), [&](const auto& i) { return i.first == input.symbol; });
      if (placed != r.inputs.end() && holds_number(placed->second, number, tokens[v.at].number)) clear(input);
    }
    for (const InputSpec* input : takers_of(c.model, p, v)) clear(*input);
    // "PS: the time should read 112.5.", "Revised final rate: 12.5 mm": a
    // value is of the inputs its sentence names too; a value with a unit
    // only where the correction says it, its last statement.
    const auto said_later = [&](const StatedValue& w) { return w.at > v.at && w.written == v.written; };
    if (!v.bare() && !v.percent && std::ranges::any_of(c.question.values, said_later)) continue;
    const std::span<const Token> sentence = sentence_tokens(tokens, v);
    for (std::size_t k = 0; k < p.inputs.size(); ++k) {
      const WordSet& named = own->inputs[k];
      const bool said = std::any_of(sentence.begin(), sentence.end(), [&](const Token& t) {
        return t.kind == TokenKind::Word && !t.unit && !is_stop_word(t.word.normal) && named.contains(t.word.normal);
      });
      if (said) clear(p.inputs[k]);
    }
  }
}

std::string quantity_word(std::string_view meaning) {
  constexpr std::string_view BREAKS[] = {"of", "at", "in", "for", "from", "below", "between", "above", "to",
                                         "per", "on"};
  std::string last;
  for (const Token& t : tokenize_question(meaning)) {
    if (t.kind == TokenKind::Punct && (t.text == "(" || t.text == "," || t.text == ":")) break;
    if (t.kind != TokenKind::Word) continue;
    if (is_one_of(t.lower, BREAKS)) break;
    last = normalize_word(t.lower);
  }
  return last;
}

}  // namespace qv
