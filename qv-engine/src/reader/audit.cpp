#include "qv/reader/audit.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "qv/base/number_text.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/search_words.hpp"
#include "qv/question/written_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/reading_state.hpp"
#include "qv/solver/solve.hpp"
#include "qv/solver/units.hpp"

namespace qv {

namespace {

bool has_doubt(const Reading& r, const Doubt& d) { return std::find(r.doubts.begin(), r.doubts.end(), d) != r.doubts.end(); }

void refuse(Reading& r, Doubt d) {
  if (!has_doubt(r, d)) r.doubts.push_back(std::move(d));
}

// The dimension of a value as written ("106.2 m³/s"); a pure number's for a
// bare one or a unit the table does not read.
Dimension kind_of_text(const std::string& text) {
  const auto read = read_quantity_text(InputValue::text(text), "");
  if (!read || read->second.empty()) return Dimension{};
  const auto unit = parse_unit(read->second);
  return unit.ok() ? unit.value().dim : Dimension{};
}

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

// "pump" and "pumping": words that open with the same four letters or more.
bool same_stem(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  return n >= 4 && a.compare(0, n, b, 0, n) == 0;
}

// Grounds that say a value is left over rule it out only where no input is
// of its kind, or where the words it is said for name another thing than
// each input of its kind: a word that input does not say ("60 m of wall"
// is a length of the wall, not its height; "applied pressure 250 kPa" no
// cohesion). "make that 106.2 m³/s" names nothing.
bool ground_rules_out(const Aside& a, const std::vector<const InputSpec*>& takers, const ProcedureWords& own,
                      const ProcedureSpec& p) {
  switch (a.ground) {
    case AsideGround::ResultFigure:
    case AsideGround::Beside:
    case AsideGround::Describes:
    case AsideGround::SaidOf:
    case AsideGround::Story: {
      if (takers.empty()) return true;
      const std::vector<std::string> words = search_words(a.about);
      return std::all_of(takers.begin(), takers.end(), [&](const InputSpec* input) {
        const WordSet& said = own.inputs_without_relations[static_cast<std::size_t>(input - p.inputs.data())];
        // A sentence of the story says nothing of the input, not even a word
        // of its stem ("The pump gives 2.6 ML/day" beside a pumping rate).
        if (a.ground == AsideGround::Story) {
          return std::none_of(words.begin(), words.end(), [&](const std::string& w) {
            return std::any_of(said.begin(), said.end(), [&](const std::string& v) { return same_stem(w, v); });
          });
        }
        return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return !said.contains(w); });
      });
    }
    default: return true;
  }
}

// The same quantity: a value said again is no second value.
bool same_value(const std::string& a, const std::string& b) {
  const auto x = read_quantity_text(InputValue::text(a), "");
  const auto y = read_quantity_text(InputValue::text(b), "");
  if (!x || !y) return false;
  const auto ux = parse_unit(x->second.empty() ? "1" : x->second);
  const auto uy = parse_unit(y->second.empty() ? "1" : y->second);
  if (!ux.ok() || !uy.ok() || !(ux.value().dim == uy.value().dim)) return false;
  const double sx = x->first * ux.value().factor;
  const double sy = y->first * uy.value().factor;
  return std::abs(sx - sy) <= 1e-9 * std::max(std::abs(sx), std::abs(sy));
}

// "annual maxima over a 10-year period", "a 6-hour storm" in hourly depths:
// a time as long as a placed list of yearly values, or as its entries times
// a placed step, is the span of the list.
bool spans_a_list(const Reading& r, const std::string& text) {
  const auto seconds = [](const std::string& written) -> std::optional<double> {
    const auto read = read_quantity_text(InputValue::text(written), "");
    if (!read || read->second.empty()) return std::nullopt;
    const auto unit = parse_unit(read->second);
    const auto second = parse_unit("s");
    if (!unit.ok() || !second.ok() || !(unit.value().dim == second.value().dim)) return std::nullopt;
    return read->first * unit.value().factor;
  };
  const std::optional<double> span = seconds(text);
  const auto year = parse_unit("yr");
  if (!span || !year.ok()) return false;
  std::vector<double> steps{year.value().factor};
  for (const auto& [name, value] : r.inputs) {
    if (value.is_text()) {
      if (const std::optional<double> step = seconds(value.as_text())) steps.push_back(*step);
    }
  }
  for (const auto& [name, value] : r.inputs) {
    if (!value.is_json() || !value.as_json().is_array()) continue;
    const double count = static_cast<double>(value.as_json().size());
    for (const double step : steps) {
      if (std::abs(count * step - *span) <= 1e-9 * *span) return true;
    }
  }
  return false;
}

// Every value left aside on a ground that rules it out; one of an input's
// kind whose ground does not is a second value of that input.
void check_asides(const AuditContext& c, const ProcedureSpec& p, Reading& r) {
  const std::shared_ptr<const ProcedureWords> own = procedure_words_of(c.question, p);
  std::vector<Aside> kept;
  for (Aside& a : r.aside) {
    const Dimension dim = kind_of_text(a.text);
    std::vector<const InputSpec*> inputs;
    for (const InputSpec& input : p.inputs) {
      if (takes_kind(c.model, input, dim)) inputs.push_back(&input);
    }
    const bool again = std::any_of(inputs.begin(), inputs.end(), [&](const InputSpec* input) {
      return same_value(a.text, held_value(r, input->symbol));
    });
    if (again || ground_rules_out(a, inputs, *own, p) || spans_a_list(r, a.text)) {
      kept.push_back(std::move(a));
      continue;
    }
    // Which of the two is meant is not known: the form shows neither.
    const InputSpec& taker = *inputs.front();
    refuse(r, {.kind = DoubtKind::SecondValue, .input = taker.symbol, .words = a.text,
               .other = held_value(r, taker.symbol)});
    r.unplaced.push_back(a.text);
    for (const InputSpec* input : inputs) {
      if (std::erase_if(r.inputs, [&](const auto& placed) { return placed.first == input->symbol; }) > 0) {
        r.needs.push_back(input->symbol);
      }
    }
  }
  r.aside = std::move(kept);
}

// "two", "4", "several": a count of two things or more.
bool count_word(const Token& t) {
  static constexpr std::string_view SOME[] = {"several", "both", "multiple"};
  if (t.kind == TokenKind::Number) return t.number >= 2.0 && t.number == static_cast<double>(static_cast<long>(t.number));
  return t.kind == TokenKind::Word && (number_word_value(t.lower) >= 2 ||
                                       std::find(std::begin(SOME), std::end(SOME), t.lower) != std::end(SOME));
}

bool ends_sentence(const Token& t) { return t.text == "." || t.text == "?" || t.text == "!" || t.text == ";"; }

// "two pumps each deliver 900 m³/day", "three wells at 500 m³/day each",
// "each of the 4 pumps gives 20 L/s": the value given per thing, and the
// things counted.
std::vector<std::pair<std::size_t, std::string>> values_per_thing(std::span<const Token> tokens) {
  std::vector<std::pair<std::size_t, std::string>> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].lower != "each") continue;
    // The counted things: a count and a plural noun before "each" in its
    // sentence, or after "each of the".
    std::string things;
    const bool of = i + 1 < tokens.size() && tokens[i + 1].lower == "of";
    const std::size_t from = of ? i + 2 : (i >= 4 ? i - 4 : 0);
    const std::size_t to = of ? std::min(tokens.size(), i + 6) : i;
    for (std::size_t k = from; k + 1 < to; ++k) {
      if (ends_sentence(tokens[k])) things.clear();
      const Token& noun = tokens[k + 1];
      if (count_word(tokens[k]) && noun.kind == TokenKind::Word && !noun.unit && noun.lower.ends_with('s')) {
        things = tokens[k].lower + " " + noun.lower;
      }
    }
    if (things.empty()) continue;
    // The value: the number just before "each" ("500 m³/day each"), else
    // the first after it in its sentence.
    std::size_t value = i;
    for (std::size_t k = i; k-- > 0 && (tokens[k].unit || tokens[k].kind == TokenKind::Number);) {
      if (tokens[k].kind == TokenKind::Number) value = k;
    }
    for (std::size_t k = i + 1; value == i && k < tokens.size() && !ends_sentence(tokens[k]); ++k) {
      if (tokens[k].kind == TokenKind::Number && !count_word(tokens[k - 1]) && k + 1 < tokens.size() &&
          tokens[k + 1].unit) {
        value = k;
      }
    }
    if (value != i) out.emplace_back(value, things);
  }
  return out;
}

// Whether a placed value is the number written `text`: as its text, its
// float, or an entry of its list.
bool holds_number(const InputValue& v, const std::string& text, double number) {
  if (v.is_text()) return v.as_text().starts_with(text + " ");
  if (v.is_float()) return v.as_float() == number;
  if (!v.is_json() || !v.as_json().is_array()) return false;
  return std::any_of(v.as_json().items().begin(), v.as_json().items().end(), [&](const Json& item) {
    return item.is_number() && parse_double(item.number_text()) == number;
  });
}

// A value given per thing, placed as the capability's one value.
void check_each_values(const AuditContext& c, Reading& r) {
  const std::span<const Token> tokens = c.question.tokens;
  for (const auto& [index, things] : values_per_thing(tokens)) {
    const std::size_t at = index;  // clang 14 lets no lambda capture a structured binding
    const std::string& number = tokens[at].text;
    const auto placed = std::find_if(r.inputs.begin(), r.inputs.end(), [&](const auto& input) {
      return holds_number(input.second, number, tokens[at].number);
    });
    if (placed == r.inputs.end()) continue;
    const std::string value = placed->second.is_text() ? placed->second.as_text() : number;
    refuse(r, {.kind = DoubtKind::EachValue, .input = placed->first, .words = value, .other = things});
    // The form asks for the value the calculation takes.
    r.needs.push_back(placed->first);
    r.inputs.erase(placed);
  }
}

// The words a capability says anywhere: its name, meanings and keywords,
// how it works and what it assumes.
WordSet capability_text_words(const AuditContext& c, const ProcedureSpec& p) {
  const std::shared_ptr<const ProcedureWords> own = procedure_words_of(c.question, p);
  WordSet words = own->all;
  words.insert(own->about.begin(), own->about.end());
  extend_words(words, p.method);
  for (const std::string& a : p.assumptions) extend_words(words, a);
  return words;
}

bool owns(const AuditContext& c, const ProcedureSpec& p, const NamedMethod& m) {
  if (ModelWords::holds(m.capabilities, p.key)) return true;
  const WordSet words = capability_text_words(c, p);
  const bool said = std::all_of(m.words.begin(), m.words.end(), [&](const std::string& w) { return words.contains(w); });
  const bool figures = std::all_of(m.figures.begin(), m.figures.end(), [&](const std::string& f) {
    return p.method.find(f) != std::string::npos;
  });
  return said && figures;
}

// The first capability of the model that works by the method.
const ProcedureSpec* owner(const AuditContext& c, const NamedMethod& m) {
  for (const ProcedureSpec& p : c.model.procedures) {
    if (owns(c, p, m)) return &p;
  }
  return nullptr;
}

// A method the question names that another capability works by, or that
// none does.
void check_methods(const AuditContext& c, const ProcedureSpec& p, Reading& r) {
  for (const NamedMethod& m : c.question.methods) {
    if (owns(c, p, m)) continue;
    if (const ProcedureSpec* other = owner(c, m)) {
      refuse(r, {.kind = DoubtKind::SiblingNamed, .words = m.written, .other = other->name, .other_key = other->key});
    } else if (m.proper || m.listed) {
      refuse(r, {.kind = DoubtKind::MethodLacking, .words = m.written});
    }
  }
}

// `simpler` takes nothing `other` does not take: each of its required
// inputs has one of the same kind in `other` (a rectangular channel beside a
// trapezoidal one, alternate depths beside a jump).
bool simpler_sibling(const Model& model, const ProcedureSpec& simpler, const ProcedureSpec& other) {
  std::vector<bool> used(other.inputs.size(), false);
  for (const InputSpec& input : simpler.inputs) {
    if (!input.required) continue;
    bool found = false;
    for (std::size_t k = 0; k < other.inputs.size() && !found; ++k) {
      if (used[k] || other.inputs[k].type != input.type) continue;
      const Dimension* a = dimensioned_kind(model.kinds, input.kind);
      const Dimension* b = dimensioned_kind(model.kinds, other.inputs[k].kind);
      found = (a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && *a == *b);
      used[k] = found;
    }
    if (!found) return false;
  }
  return true;
}

// A word of the question that names `other` (its name's, telling) and that
// the reading's capability never says.
bool names_other(const AuditContext& c, const ProcedureSpec& p, const ProcedureSpec& rival) {
  const WordSet& own = procedure_words_of(c.question, p)->all;
  const WordSet& theirs = procedure_words_of(c.question, rival)->name;
  const WordSet& own_name = procedure_words_of(c.question, p)->name;
  // Named alike ("Normal depth in a rectangular channel", "... in a trapezoidal channel").
  if (count_shared_words(own_name, theirs) < 2) return false;
  const float threshold = mention_threshold(c.index.items.size());
  const ModelWords& words = *c.question.model_words;
  return std::any_of(theirs.begin(), theirs.end(), [&](const std::string& w) {
    // "4 m thick" measures; it names no capability.
    const bool measures = words.measured_noun(w) != w;
    return c.question.words.contains(w) && !own.contains(w) && !measures && telling_word(c.index, w, threshold);
  });
}

// A complete reading answered below a better-scored reading of a capability
// that takes all it takes and more, which the question names by a word this
// one never says ("a trapezoidal canal" read as a rectangular channel), was
// chosen merely for being complete.
void check_better_rival(const AuditContext& c, const ProcedureSpec& p, Reading& r) {
  if (!reading_complete(r)) return;
  for (const Reading& other : c.readings) {
    if (other.key == r.key || other.score <= r.score || reading_complete(other)) continue;
    const ProcedureSpec* rival = find_capability(c.model.procedures, other.key);
    if (rival == nullptr || !simpler_sibling(c.model, p, *rival) || !names_other(c, p, *rival)) continue;
    refuse(r, {.kind = DoubtKind::BetterRival, .other = rival->name, .other_key = other.key});
    return;
  }
}

}  // namespace

Reading audit_reading(const AuditContext& c, const Reading& reading) {
  Reading r = reading;
  const ProcedureSpec* p = find_capability(c.model.procedures, r.key);
  if (p == nullptr) return r;
  for (const Doubt& d : c.unread) {
    refuse(r, d);
    // A value a correction withdraws is in no form.
    const std::optional<double> old = d.other.empty() ? std::nullopt : parse_double(d.other);
    std::erase_if(r.inputs, [&](const auto& input) {
      const bool holds = old && holds_number(input.second, d.other, *old);
      if (holds) r.needs.push_back(input.first);
      return holds;
    });
  }
  const std::size_t unplaced = r.unplaced.size();
  check_asides(c, *p, r);
  r.unread += r.unplaced.size() - unplaced;
  check_each_values(c, r);
  check_methods(c, *p, r);
  check_better_rival(c, *p, r);
  return r;
}

std::optional<std::vector<std::string>> out_of_reach(const AuditContext& c, const Reading& shown) {
  std::vector<std::string> unknown;
  for (const NamedMethod& m : c.question.methods) {
    if ((m.proper || m.listed) && owner(c, m) == nullptr) unknown.push_back(m.written);
  }
  if (!unknown.empty()) return unknown;
  // A method the model has, named, keeps the question within reach.
  const ProcedureSpec* p = find_capability(c.model.procedures, shown.key);
  if (p == nullptr || !c.question.methods.empty()) return std::nullopt;
  for (const Token& t : c.question.tokens) {
    if (t.kind != TokenKind::Word || t.unit || t.word.bare.size() < 3 || is_stop_word(t.word.normal)) continue;
    if (c.index.idf.contains(t.word.normal) || !t.also.empty() || unit_word(t)) continue;
    if (std::find(unknown.begin(), unknown.end(), t.text) == unknown.end()) unknown.push_back(t.text);
  }
  if (unknown.empty()) return std::nullopt;
  // The question says more words the model does not know than words it
  // does, and the capability shown matches it by no word of its own that few
  // capabilities say ("design", "span" or "head loss" alone are too common).
  std::size_t known = 0;
  for (const Token& t : c.question.tokens) {
    known += t.kind == TokenKind::Word && !t.unit && t.word.bare.size() >= 3 && !is_stop_word(t.word.normal) &&
             (c.index.idf.contains(t.word.normal) || !t.also.empty());
  }
  const WordSet& own = procedure_words_of(c.question, *p)->about;
  const float threshold = static_cast<float>(std::log(static_cast<double>(c.index.items.size()) / 3.0 + 1.0));
  const bool told = std::any_of(c.question.tokens.begin(), c.question.tokens.end(), [&](const Token& t) {
    const std::span<const WordForm> pieces = word_pieces(t);
    return t.kind == TokenKind::Word && !t.unit && std::any_of(pieces.begin(), pieces.end(), [&](const WordForm& f) {
             return own.contains(f.normal) && telling_word(c.index, f.normal, threshold);
           });
  });
  // One value placed by a word as common as "span" tells nothing more.
  if (told || shown.inputs.size() > 1 || unknown.size() < 2 || unknown.size() < known) return std::nullopt;
  return unknown;
}

}  // namespace qv
