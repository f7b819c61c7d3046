#include "qv/reader/audit.hpp"

#include "reader/accounts.hpp"
#include "reader/asked_parts.hpp"
#include "reader/counts_shares.hpp"
#include "reader/word_accounts.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/search_words.hpp"
#include "qv/question/written_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/reading_state.hpp"
#include "qv/solver/solve.hpp"
#include "qv/solver/units.hpp"

namespace qv {

namespace {

// "two", "4", "several": a count of two things or more.
bool count_word(const Token& t) {
  static constexpr std::string_view SOME[] = {"several", "both", "multiple"};
  if (t.kind == TokenKind::Number) return t.number >= 2.0 && t.number == static_cast<double>(static_cast<long>(t.number));
  return t.kind == TokenKind::Word && (number_word_value(t.lower) >= 2 || is_one_of(t.lower, SOME));
}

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
      if (closes_sentence(tokens[k])) things.clear();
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
    for (std::size_t k = i + 1; value == i && k < tokens.size() && !closes_sentence(tokens[k]); ++k) {
      if (tokens[k].kind == TokenKind::Number && !count_word(tokens[k - 1]) && k + 1 < tokens.size() &&
          tokens[k + 1].unit) {
        value = k;
      }
    }
    if (value != i) out.emplace_back(value, things);
  }
  return out;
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
    add_doubt(r, {.kind = DoubtKind::EachValue, .input = placed->first, .words = value, .other = things});
    // The form asks for the value the calculation takes.
    r.needs.push_back(placed->first);
    r.inputs.erase(placed);
  }
}

// "eighteen", "forty-four", "twenty": a number written in words.
bool number_in_words(const Token& t) {
  static constexpr std::string_view TENS[] = {"twenty", "thirty", "forty", "fifty",   "sixty",
                                              "seventy", "eighty", "ninety", "hundred", "thousand"};
  if (t.kind != TokenKind::Word || t.unit) return false;
  const std::string_view first = std::string_view(t.lower).substr(0, t.lower.find('-'));
  return number_word_value(first) > 0 || is_one_of(first, TENS);
}

// "b = eighteen metres", "FS three", "K = twelve hours", "two horizontal to
// 1 vertical": a number said in words as a quantity, which no pass reads;
// one the reading did not take leaves the question unread.
void check_worded_numbers(const AuditContext& c, const ProcedureSpec& p, Reading& r) {
  const std::span<const Token> tokens = c.question.tokens;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (!number_in_words(tokens[k]) || (k < r.claimed.size() && r.claimed[k])) continue;
    std::size_t end = k + 1;
    while (end < tokens.size() && (number_in_words(tokens[end]) || tokens[end].lower == "and" ||
                                   tokens[end].lower == "a" || tokens[end].lower == "half")) {
      ++end;
    }
    // "for one metre run", "the first two hours", "for three days": a count
    // or a span of the story, unless its unit is one an input takes.
    const bool one = tokens[k].lower == "one" && end == k + 1;
    const bool first = k > 0 && (tokens[k - 1].lower == "first" || tokens[k - 1].lower == "last" ||
                                 tokens[k - 1].lower == "next" || tokens[k - 1].lower == "for");
    const std::optional<UnitReading> after = end < tokens.size() && !tokens[end].after_line
                                                 ? unit_after_number(tokens, end - 1)
                                                 : std::nullopt;
    const bool taken = after && std::any_of(p.inputs.begin(), p.inputs.end(), [&](const InputSpec& input) {
      const Dimension* dim = dimensioned_kind(c.model.kinds, input.kind);
      return !is_list_type(input.type) && dim != nullptr && *dim == after->parsed.dim;
    });
    const bool ratio = end + 1 < tokens.size() && tokens[end].lower == "horizontal" &&
                       (tokens[end + 1].lower == "to" || tokens[end + 1].text == ":");
    const bool unit = !one && !first && (taken || ratio);
    const bool given = k > 0 && !one && !tokens[k].after_line &&
                       (tokens[k - 1].text == "=" ||
                        std::any_of(p.inputs.begin(), p.inputs.end(),
                                    [&](const InputSpec& input) { return tokens[k - 1].text == input.symbol; }));
    if (unit || given) {
      const std::string written = written_span(tokens, k, unit ? end + (after ? after->count : 1) : end);
      if (std::find(r.unplaced.begin(), r.unplaced.end(), written) == r.unplaced.end()) {
        r.unplaced.push_back(written);
        ++r.unread;
      }
    }
    k = end - 1;
  }
}

// Whether the capability's own texts say `compound` ("one point") as one,
// with a space or a hyphen between its words.
bool says_compound(const ProcedureSpec& p, const std::string& compound) {
  std::string hyphened = compound;
  std::replace(hyphened.begin(), hyphened.end(), ' ', '-');
  const auto letter = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; };
  // As whole words: "flow index" does not say "w index".
  const auto whole = [&](const std::string& text, const std::string& part) {
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
      const std::size_t end = at + part.size();
      if ((at == 0 || !letter(text[at - 1])) && (end == text.size() || !letter(text[end]))) return true;
    }
    return false;
  };
  const auto in = [&](const std::string& text) {
    const std::string lower = to_lower_full(text);
    return whole(lower, compound) || whole(lower, hyphened);
  };
  return in(p.name) || in(p.method) || std::any_of(p.keywords.begin(), p.keywords.end(), in) ||
         std::any_of(p.assumptions.begin(), p.assumptions.end(), in);
}

bool owns(const AuditContext& c, const ProcedureSpec& p, const NamedMethod& m) {
  if (ModelWords::holds(m.capabilities, p.key)) return true;
  const WordSet words = capability_text_words(c.question, p);
  // "the standard step method", a name no capability works by: only a
  // capability whose texts say it whole, never by its generic words.
  if (m.listed && m.capabilities.empty()) {
    std::string name;
    for (const std::string& w : m.words) name += (name.empty() ? "" : " ") + w;
    return std::all_of(m.words.begin(), m.words.end(), [&](const std::string& w) { return words.contains(w); }) &&
           (m.words.size() < 2 || says_compound(p, name));
  }
  const auto said_whole = [&](const std::string& compound) { return says_compound(p, compound); };
  if (!std::all_of(m.compounds.begin(), m.compounds.end(), said_whole)) return false;
  // "Gumbel's extreme value distribution": a generic word names no other method.
  const bool said = std::all_of(m.words.begin(), m.words.end(), [&](const std::string& w) {
    return words.contains(w) || ModelWords::holds(c.question.model_words->method_generic, w);
  });
  const bool figures = std::all_of(m.figures.begin(), m.figures.end(), [&](const std::string& f) {
    return p.method.find(f) != std::string::npos;
  });
  return said && figures;
}

// The capability that works by the method: the best read, else the model's first.
const ProcedureSpec* owner(const AuditContext& c, const NamedMethod& m) {
  for (const Reading& r : c.readings) {
    const ProcedureSpec* p = find_capability(c.model.procedures, r.key);
    if (p != nullptr && owns(c, *p, m)) return p;
  }
  for (const ProcedureSpec& p : c.model.procedures) {
    if (owns(c, p, m)) return &p;
  }
  return nullptr;
}

// "the prismoidal formula" beside end areas, "the arithmetic mean method"
// beside Thiessen weights: a method whose result is one of the capability's
// results; that result leads the answer.
const OutputSpec* result_named(const AuditContext& c, const ProcedureSpec& p, const NamedMethod& m) {
  const std::shared_ptr<const ProcedureWords> own = procedure_words_of(c.question, p);
  for (std::size_t k = 0; k < p.outputs.size(); ++k) {
    const WordSet& words = own->outputs[k];
    const bool all = !m.words.empty() && std::all_of(m.words.begin(), m.words.end(), [&](const std::string& w) {
      return words.contains(w) || ModelWords::holds(c.question.model_words->method_generic, w);
    });
    if (all) return &p.outputs[k];
  }
  return nullptr;
}

// A method the question names that another capability works by, or a name
// that none does; a plain one whose result the capability gives leads the
// answer. The way's own words are judged closed-world at the end of reading.
void check_methods(const AuditContext& c, const ProcedureSpec& p, Reading& r) {
  for (const NamedMethod& m : c.question.methods) {
    if (m.declined) continue;
    // "the prismoidal rule": a plain method's result leads; a name ("Hardy Cross") asks for none.
    if (const OutputSpec* result = result_named(c, p, m); result != nullptr && !m.proper && !m.listed) {
      // "Thiessen mean rainfall? Use the arithmetic mean method": the
      // capability's own method named by its name too; which one is meant is not said.
      static constexpr std::string_view WAYS[] = {"method", "approach", "technique", "procedure", "formula", "rule"};
      const auto way = [](const std::string& w) { return is_one_of(w, WAYS); };
      const bool a_way = result->symbol != p.primary && std::any_of(m.words.begin(), m.words.end(), way);
      const bool own_named = a_way && std::any_of(c.question.methods.begin(), c.question.methods.end(), [&](const NamedMethod& o) {
        // "the Hardy Cross method" names the capability's own, said twice.
        const bool within = std::all_of(o.words.begin(), o.words.end(),
                                        [&](const std::string& w) { return ModelWords::holds(m.words, w); });
        return &o != &m && !o.declined && o.listed && ModelWords::holds(o.capabilities, p.key) && !within;
      });
      // Only where the question asks for no other result by name; another
      // result asked for by name is not the method's ("the Thiessen
      // weights, using the arithmetic mean method").
      if (own_named) {
        add_doubt(r, {.kind = DoubtKind::MethodLacking, .words = m.written});
      } else if (!r.target || *r.target == p.primary || *r.target == result->symbol) {
        r.target = result->symbol;
      }
      continue;
    }
    if (owns(c, p, m)) continue;
    if (const ProcedureSpec* other = owner(c, m)) {
      add_doubt(r, {.kind = DoubtKind::SiblingNamed, .words = m.written, .other = other->name, .other_key = other->key});
    } else if (m.proper || m.listed) {
      add_doubt(r, {.kind = DoubtKind::MethodLacking, .words = m.written});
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

// The words choose the capability: a complete reading answered below a
// better-scored one of a capability the question names by a word this one
// never says, which takes all this one takes and more ("a trapezoidal
// canal" read as a rectangular channel), reads every value ("a hydraulic
// jump" read as alternate depths) or scores far above it ("a 90 degree
// V-notch" read as a broad-crested weir by a width said of something
// else), was chosen merely for being complete.
void check_better_rival(const AuditContext& c, const ProcedureSpec& p, Reading& r) {
  if (!reading_complete(r)) return;
  for (const Reading& other : c.readings) {
    if (other.key == r.key || other.score <= r.score || reading_complete(other)) continue;
    const ProcedureSpec* rival = find_capability(c.model.procedures, other.key);
    const bool reads_all = (other.needs.empty() && other.unread == 0) || other.score > 1.5f * r.score;
    if (rival == nullptr || !(reads_all || simpler_sibling(c.model, p, *rival)) || !names_other(c, p, *rival)) continue;
    add_doubt(r, {.kind = DoubtKind::BetterRival, .other = rival->name, .other_key = other.key});
    return;
  }
}

// The inputs holding the number written `text` (a bare number; nothing
// for any other text) leave the form, which asks for them.
void withdraw_number(Reading& r, const std::string& text) {
  const std::optional<double> number = text.empty() ? std::nullopt : parse_double(text);
  if (!number) return;
  std::erase_if(r.inputs, [&](const auto& input) {
    const bool holds = holds_number(input.second, text, *number);
    if (holds) r.needs.push_back(input.first);
    return holds;
  });
}

}  // namespace

Reading audit_reading(const AuditContext& c, const Reading& reading) {
  Reading r = reading;
  const ProcedureSpec* p = find_capability(c.model.procedures, r.key);
  if (p == nullptr) return r;
  for (const Doubt& d : c.unread) {
    add_doubt(r, d);
    // A value a correction withdraws is in no form.
    withdraw_number(r, d.other);
    // A list of cases quotes its labels, no value.
    if (d.kind != DoubtKind::CasesUnasked) clear_kinds_corrected(c, *p, d, r);
  }
  check_accounts(c, *p, r);
  check_worded_numbers(c, *p, r);
  check_each_values(c, r);
  check_counts_shares(c, *p, r);
  check_methods(c, *p, r);
  check_asks(c, *p, r);
  // A word another reason already names ("'furlongs/s' is not a unit") is said once.
  std::string quoted;
  for (const std::string& w : unaccounted_words(c, *p, r)) {
    const bool named = std::any_of(r.doubts.begin(), r.doubts.end(), [&](const Doubt& d) { return d.words.find(w) != std::string::npos; });
    if (!named) quoted += (quoted.empty() ? "'" : ", '") + w + "'";
  }
  if (!quoted.empty()) add_doubt(r, {.kind = DoubtKind::Unaccounted, .words = std::move(quoted)});
  check_better_rival(c, *p, r);
  // An input given twice holds neither value, nor one a later pass put in
  // its place ("K = 10 h ... K = 6 h ... a 4 h time step"); a result's
  // subscript ("Q100" beside T = 50 yr), which quotes its words, leaves the
  // value stated.
  for (const Doubt& d : r.doubts) {
    if (d.kind != DoubtKind::GivenTwice || !d.words.empty()) continue;
    std::erase_if(r.inputs, [&](const auto& input) { return input.first == d.input; });
  }
  // A form left to the asker holds no number the reading could not place
  // elsewhere: "Use 100 in place of the 80" unread keeps no 80 of "(120, 80)".
  if (r.unread > 0) {
    // A bare number, of any kind; one with a unit is of its own.
    for (const std::string& number : r.unplaced) withdraw_number(r, number);
  }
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
  std::size_t known = 0;
  for (const Token& t : c.question.tokens) {
    if (t.kind != TokenKind::Word || t.unit || t.word.bare.size() < 3 || is_stop_word(t.word.normal)) continue;
    if (c.index.idf.contains(t.word.normal) || !t.also.empty()) {
      ++known;
    } else if (!unit_word(t) && std::find(unknown.begin(), unknown.end(), t.text) == unknown.end()) {
      unknown.push_back(t.text);
    }
  }
  // The question says more words the model does not know than words it
  // does, and the capability shown matches it by no word of its own that few
  // capabilities say ("design", "span" or "head loss" alone are too common).
  if (unknown.empty()) return std::nullopt;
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
