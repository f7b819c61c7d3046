#include "qv/reader/asked_result.hpp"

#include <algorithm>
#include <iterator>
#include <ranges>

#include "question/text_chars.hpp"
#include "question/word_pieces.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/phrases.hpp"
#include "qv/question/search_words.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/symbol_values.hpp"
#include "qv/reader/value_windows.hpp"
#include "qv/solver/units.hpp"

namespace qv {

namespace {

bool filtered(const std::string& word) { return is_stop_word(word) || is_generic_asked_word(word); }

// The one position of the highest count, when that count is above `floor`;
// none when two share it.
std::optional<std::size_t> sole_best(const std::vector<std::size_t>& counts, std::size_t floor = 0) {
  const auto best = std::max_element(counts.begin(), counts.end());
  if (best == counts.end() || *best <= floor || std::ranges::count(counts, *best) > 1) return std::nullopt;
  return static_cast<std::size_t>(best - counts.begin());
}

// A unit as written in words or symbols: "cm/s", "m2/day", "minutes", "days",
// "metres per day" (joined by "/" before this).
std::optional<ParsedUnit> plain_unit(std::string_view text) {
  std::string unit;
  for (const std::string& part : split_pieces(text, '/')) {
    // "metres^2" of "square metres": the word, then its power.
    const std::size_t power = part.find('^');
    std::string piece = part.substr(0, power);
    if (const std::optional<std::string_view> symbol = unit_word(lower_text(piece))) piece = *symbol;
    if (power != std::string::npos) piece += part.substr(power);
    unit += (unit.empty() ? "" : "/") + piece;
  }
  if (auto parsed = parse_unit(unit); parsed && !unit.empty()) return parsed.value();
  return std::nullopt;
}

// The words of the names of the methods the capability works by.
WordSet method_name_words(const ProcedureSpec& procedure, const Question& q) {
  WordSet out;
  for (const MethodWords& row : q.model_words->methods) {
    if (!ModelWords::holds(row.capabilities, procedure.key)) continue;
    for (const std::string& name : row.names) extend_words(out, name);
  }
  return out;
}

std::optional<std::string> decided_by_clause(const ProcedureSpec& procedure, const Question& q) {
  // "Hardy Cross for this loop": a method's name names no result of it.
  const WordSet method = method_name_words(procedure, q);
  WordSet clause;
  for (std::size_t i = q.clause_start; i < q.clause_end && i < q.tokens.size(); ++i) {
    const std::string& w = q.tokens[i].word.normal;
    if (q.tokens[i].kind == TokenKind::Word && !filtered(w) && !method.contains(w)) clause.insert(w);
  }
  std::vector<std::size_t> shared;
  for (const OutputSpec& o : procedure.outputs) {
    WordSet words = word_set_from_list(search_words(o.meaning));
    word_set_insert(words, normalize_word(lower_text(o.symbol)));
    shared.push_back(count_shared_words(words, clause));
  }
  const std::optional<std::size_t> best = sole_best(shared);
  return best ? std::optional(procedure.outputs[*best].symbol) : std::nullopt;
}

// The forms of the asked head words, stop and generic words left out, and
// where each asked token's forms begin.
struct AskedForms {
  std::vector<std::string> forms;
  std::vector<std::size_t> token_starts;
  std::vector<std::size_t> synonym_starts;  // where each token's synonyms' words begin
};

// `left_out`: words that name no result here (a method's name).
AskedForms asked_forms(const Question& q, const WordSet& left_out = {}) {
  AskedForms out;
  const auto keep = [&](const std::string& form) {
    if (!filtered(form) && !left_out.contains(form)) out.forms.push_back(form);
  };
  for (const Token* word : q.asked.head_tokens) {
    out.token_starts.push_back(out.forms.size());
    keep(word->word.normal);
    for (const WordForm& piece : word->pieces) {
      if (!piece.bare.empty()) keep(piece.normal);
    }
    out.synonym_starts.push_back(out.forms.size());
    for (const std::string& w : word->also) keep(w);
  }
  return out;
}

// How many asked words a set holds: a word's own forms (itself and its
// pieces) each, its synonyms' words once and only when none of those is.
std::size_t shared_asked(const AskedForms& asked, const WordSet& set) {
  const auto held = [&](const std::string& form) { return set.contains(form); };
  const auto at = [&](std::size_t k) { return asked.forms.begin() + static_cast<std::ptrdiff_t>(k); };
  std::size_t count = 0;
  for (std::size_t t = 0; t < asked.token_starts.size(); ++t) {
    const std::size_t end = t + 1 < asked.token_starts.size() ? asked.token_starts[t + 1] : asked.forms.size();
    const auto own = std::count_if(at(asked.token_starts[t]), at(asked.synonym_starts[t]), held);
    count += own > 0 ? static_cast<std::size_t>(own) : std::any_of(at(asked.synonym_starts[t]), at(end), held) ? 1 : 0;
  }
  return count;
}

// Each output's words (its meaning's, its symbol's pieces and its whole
// symbol) and its symbol's pieces.
struct OutputWords {
  std::vector<WordSet> sets;
  std::vector<std::vector<std::string>> pieces;
};

OutputWords output_word_sets(const ProcedureSpec& procedure, const ProcedureWords* words) {
  OutputWords out;
  for (std::size_t k = 0; k < procedure.outputs.size(); ++k) {
    const OutputSpec& o = procedure.outputs[k];
    WordSet set = word_set_from_list(words != nullptr ? words->output_search[k] : search_words(o.meaning));
    const std::string lower = lower_text(o.symbol);
    out.pieces.push_back(split_pieces(lower, '_'));
    for (const std::string& p : out.pieces.back()) {
      if (!p.empty()) word_set_insert(set, p);
    }
    word_set_insert(set, normalize_word(lower));
    out.sets.push_back(std::move(set));
  }
  return out;
}

// The asked word: the one asked form, else the last of more than one
// character. When no result holds it, the last asked word that one holds,
// the word itself before its synonyms ("how long until" asks for a time, a
// length or a distance).
const std::string* asked_word(const AskedForms& asked, const OutputWords& outputs) {
  const std::vector<std::string>& forms = asked.forms;
  const std::string* w = nullptr;
  if (forms.size() == 1) {
    w = &forms.front();
  } else if (const auto last = std::ranges::find_if(forms.rbegin(), forms.rend(), [](const std::string& f) {
               return char_count(f) > 1;
             });
             last != forms.rend()) {
    w = &*last;
  }
  const auto held = [&](const std::string& word) {
    return std::any_of(outputs.sets.begin(), outputs.sets.end(), [&](const WordSet& set) { return set.contains(word); });
  };
  if (w == nullptr || held(*w)) return w;
  std::size_t end = forms.size();
  for (std::size_t t = asked.token_starts.size(); t-- > 0 && !held(*w); end = asked.token_starts[t]) {
    // A synonym's word that an earlier asked word says already tells
    // nothing new ("infiltration" of "infiltration rate").
    const auto earlier = forms.begin() + static_cast<std::ptrdiff_t>(asked.token_starts[t]);
    for (std::size_t k = asked.token_starts[t]; k < end; ++k) {
      if (std::find(forms.begin(), earlier, forms[k]) != earlier) continue;
      if (char_count(forms[k]) > 1 && held(forms[k])) {
        w = &forms[k];
        break;
      }
    }
  }
  return w;
}

// The outputs whose meaning's last head word or a symbol piece is w; all
// of them when none is.
std::vector<std::size_t> outputs_naming(const ProcedureSpec& procedure, const ProcedureWords* words,
                                        const OutputWords& outputs, const std::string& w) {
  std::vector<std::size_t> named;
  for (std::size_t o = 0; o < procedure.outputs.size(); ++o) {
    bool names = (words != nullptr ? words->output_last_heads[o] : last_head_word(procedure.outputs[o].meaning)) == w;
    if (names || std::ranges::find(outputs.pieces[o], w) != outputs.pieces[o].end()) named.push_back(o);
  }
  if (named.empty()) {
    for (std::size_t o = 0; o < procedure.outputs.size(); ++o) named.push_back(o);
  }
  return named;
}

// An output that shares more asked words than the best one named by the
// last word ("head lost in the jump" for "jump head loss") is meant.
std::optional<std::size_t> wider_output(const AskedForms& asked, const OutputWords& outputs, std::size_t best_count) {
  std::vector<std::size_t> counts;
  for (const WordSet& set : outputs.sets) counts.push_back(shared_asked(asked, set));
  return sole_best(counts, best_count);
}

// The words of the method an output's meaning names after "by" ("area by
// Simpson's rule"); none when it names none.
std::vector<std::string> method_words(const OutputSpec& o) {
  constexpr std::string_view BY = " by ";
  const std::string meaning = without_asides(o.meaning);
  const std::size_t by = meaning.find(BY);
  return by == std::string::npos ? std::vector<std::string>() : search_words(meaning.substr(by + BY.size()));
}

// Of the outputs the asked words name alike ("area" by the trapezoidal and
// by Simpson's rule): the one the other words of the asking sentence name,
// else the first of results that differ only by their unit, else the
// primary one when the question asks.
std::optional<std::string> told_apart(const ProcedureSpec& procedure, const Question& q,
                                      const std::vector<std::string>& asked, const OutputWords& outputs,
                                      const std::vector<std::size_t>& alike_named) {
  const std::span<const Token> tokens = q.tokens;
  std::vector<WordSet> methods;
  for (const OutputSpec& o : procedure.outputs) methods.push_back(word_set_from_list(method_words(o)));
  // "drawdown from each well": a result of every item is not told by the
  // item said once in the singular ("at that farm well" names a place).
  std::vector<std::string> each_of;
  for (const OutputSpec& o : procedure.outputs) {
    const std::size_t each = o.meaning.find("each ");
    std::string word;
    if (each != std::string::npos) {
      const std::size_t from = each + 5;
      word = normalize_word(lower_text(o.meaning.substr(from, o.meaning.find_first_of(" ,(", from) - from)));
    }
    each_of.push_back(std::move(word));
  }
  const auto told_by = [&](std::size_t from, bool by_method) -> std::optional<std::size_t> {
    WordSet clause;
    WordSet singular;  // said only as one, not "wells" nor "each well"
    WordSet several;
    bool turned_down = false;  // "the prismoidal figure rather than end areas"
    for (std::size_t i = from; i < q.clause_end && i < tokens.size(); ++i) {
      const std::string& word = tokens[i].word.normal;
      if (tokens[i].kind != TokenKind::Word || tokens[i].after_line) turned_down = false;
      if (i > from && ((tokens[i].lower == "than" && tokens[i - 1].lower == "rather") ||
                       (tokens[i].lower == "of" && tokens[i - 1].lower == "instead"))) {
        turned_down = true;
      }
      if (tokens[i].kind != TokenKind::Word || filtered(word) || turned_down) continue;
      constexpr std::string_view EVERY[] = {"each", "every", "per", "all"};
      if ((i > 0 && is_one_of(tokens[i - 1].lower, EVERY)) || tokens[i].lower != word) {
        several.insert(word);
      } else {
        singular.insert(word);
      }
      const auto unasked = [&](const std::string& w) {
        if (std::ranges::find(asked, w) == asked.end()) clause.insert(w);
      };
      unasked(word);
      std::ranges::for_each(tokens[i].also, unasked);  // "before the jump" says upstream
    }
    std::vector<std::size_t> counts;
    for (std::size_t o : alike_named) {
      std::size_t c = count_shared_words(clause, by_method ? methods[o] : outputs.sets[o]);
      const std::string& item = each_of[o];
      if (c > 0 && !item.empty() && clause.contains(item) && singular.contains(item) && !several.contains(item)) --c;
      counts.push_back(c);
    }
    const std::optional<std::size_t> told = sole_best(counts);
    return told ? std::optional(alike_named[*told]) : std::nullopt;
  };
  // "Using Simpson's rule, what is the area?": the method the asking
  // sentence names before its clause tells them apart when the clause does not.
  std::size_t sentence = std::min(q.clause_start, tokens.size());
  while (sentence > 0 && sentence < tokens.size() && !tokens[sentence].after_line && tokens[sentence - 1].text != "." &&
         tokens[sentence - 1].text != "?" && tokens[sentence - 1].text != "!") {
    --sentence;
  }
  std::optional<std::size_t> told = told_by(q.clause_start, false);
  if (!told && sentence < q.clause_start) told = told_by(sentence, true);
  if (told) return procedure.outputs[*told].symbol;
  const auto quantity = [&](std::size_t o) { return without_asides(procedure.outputs[o].meaning); };
  const std::string first = alike_named.empty() ? std::string() : quantity(alike_named.front());
  const auto alike = [&](std::size_t o) { return quantity(o) == first; };
  if (!alike_named.empty() && std::ranges::all_of(alike_named, alike)) return procedure.outputs[alike_named.front()].symbol;
  const auto primary = [&](std::size_t o) { return procedure.outputs[o].symbol == procedure.primary; };
  return q.asks && std::ranges::any_of(alike_named, primary) ? std::optional(procedure.primary) : std::nullopt;
}

// The primary result, when the capability gives it.
std::optional<std::string> primary_output(const ProcedureSpec& procedure) {
  return output_of(procedure, procedure.primary) != nullptr ? std::optional(procedure.primary) : std::nullopt;
}

// The primary result, else the only one.
std::optional<std::string> default_output(const ProcedureSpec& procedure) {
  const std::optional<std::string> primary = primary_output(procedure);
  return primary || procedure.outputs.size() != 1 ? primary : procedure.outputs.front().symbol;
}

// The default output, where the last head word of the capability's own name is the asked word.
std::optional<std::string> named_by_capability(const ProcedureSpec& procedure, const ProcedureWords* words,
                                               const std::string& w) {
  const std::optional<std::string> name_head = words != nullptr ? words->name_last_head : last_head_word(procedure.name);
  return name_head && *name_head == w ? default_output(procedure) : std::nullopt;
}

// A question read without the index's words (asked_result of tokens alone)
// reads the texts it needs as it goes.
std::optional<std::string> named_result(const ProcedureSpec& procedure, const Question& q) {
  const std::shared_ptr<const ProcedureWords> words =
      q.capability_words != nullptr ? q.capability_words->of(procedure) : nullptr;
  // "Hardy Cross for this loop": the words of a method the capability works
  // by name no result of it, whatever a result's meaning says of the method.
  const AskedForms asked = asked_forms(q, method_name_words(procedure, q));
  const OutputWords outputs = output_word_sets(procedure, words.get());
  const std::string* w = asked_word(asked, outputs);
  if (w == nullptr) {
    // A question that asks without naming what asks for the primary output.
    std::optional<std::string> decided = decided_by_clause(procedure, q);
    return !decided && q.asks && asked.forms.empty() ? primary_output(procedure) : decided;
  }
  // The outputs that name w and hold it, with the most asked words.
  std::size_t best_count = 0;
  std::vector<std::size_t> at_best;
  for (std::size_t o : outputs_naming(procedure, words.get(), outputs, *w)) {
    if (!outputs.sets[o].contains(*w)) continue;
    const std::size_t count = shared_asked(asked, outputs.sets[o]);
    if (at_best.empty() || count > best_count) {
      best_count = count;
      at_best = {o};
    } else if (count == best_count) {
      at_best.push_back(o);
    }
  }
  if (at_best.empty()) return named_by_capability(procedure, words.get(), *w);
  if (const std::optional<std::size_t> wider = wider_output(asked, outputs, best_count)) {
    return procedure.outputs[*wider].symbol;
  }
  if (at_best.size() == 1) return procedure.outputs[at_best.front()].symbol;
  return told_apart(procedure, q, asked.forms, outputs, at_best);
}

// A symbol that reads as no plain word: short, or with a capital, a digit
// or "_" ("Q", "Ka", "y2", "Q_T"; not "peak" or "outflow").
bool symbol_like(std::string_view symbol) {
  if (char_count(symbol) <= 3) return true;
  return std::any_of(symbol.begin(), symbol.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

// A unit the question asks the result in: "K in cm/s?", "in minutes",
// "T in m2/day", "how many mm"; the last one written, not the unit of a
// number ("12 in").
std::optional<ParsedUnit> asked_unit(std::span<const Token> tokens) {
  std::optional<ParsedUnit> found;
  for (std::size_t i = 1; i + 1 < tokens.size(); ++i) {
    // "how many mm have soaked in" asks in mm as "in mm" does.
    // "in percent", "what percent consolidated": asks in %.
    const bool percent = tokens[i].lower == "percent" || tokens[i].lower == "percentage";
    // "as a percentage" asks in % as "in percent" does.
    const bool as_a = tokens[i - 1].lower == "a" && i >= 2 && tokens[i - 2].lower == "as";
    if (percent && (tokens[i - 1].lower == "in" || tokens[i - 1].lower == "what" || as_a)) {
      if (auto unit = parse_unit("%")) found = unit.value();
    }
    // "t (days)?", "tc (min)?": a unit in brackets after the asked symbol
    // that ends the question.
    if (tokens[i].text == "(" && tokens[i - 1].kind == TokenKind::Word && !tokens[i - 1].unit) {
      std::string text;
      std::size_t k = i + 1;
      for (; k < tokens.size() && tokens[k].text != ")"; ++k) text += tokens[k].text;
      const bool closing = k < tokens.size() && (k + 1 == tokens.size() || tokens[k + 1].text == "?" ||
                                                 tokens[k + 1].text == ".");
      if (auto unit = closing && k <= i + 4 ? plain_unit(text) : std::nullopt) found = *unit;
    }
    const bool how_many = tokens[i].lower == "many" && tokens[i - 1].lower == "how";
    if ((tokens[i].lower != "in" && !how_many) || tokens[i - 1].kind == TokenKind::Number) continue;
    std::string text = tokens[i + 1].text;
    if (auto unit = unit_in_power_words(tokens, i + 1)) {
      found = *unit;
      continue;
    }
    for (std::size_t k = i + 2; k < tokens.size() && !tokens[k].after_space; ++k) {
      const Token& t = tokens[k];
      if (t.kind == TokenKind::Punct && t.text != "/" && t.text != "^") break;
      text += t.text;
    }
    // "in metres per day", "in litres per second": a unit in words.
    std::size_t k = i + 2;
    while (k < tokens.size() && !tokens[k].after_space) ++k;
    if (k + 1 < tokens.size() && tokens[k].lower == "per" && tokens[k + 1].kind == TokenKind::Word &&
        tokens[i + 1].kind == TokenKind::Word) {
      text += "/" + tokens[k + 1].text;
    }
    if (auto unit = plain_unit(text)) found = *unit;
  }
  return found;
}

// The unit in the last brackets of a meaning: "time of concentration (min)".
std::optional<ParsedUnit> meaning_bracket_unit(std::string_view meaning) {
  const std::size_t open = meaning.rfind('(');
  const std::size_t close = meaning.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  return plain_unit(meaning.substr(open + 1, close - open - 1));
}

// Results that differ only by their unit ("transmissivity (m^2/s)" and
// "(m^2/day)"): the one in the unit the question asks for.
std::optional<std::string> in_asked_unit(const ProcedureSpec& procedure, std::span<const Token> tokens,
                                         const std::string& symbol) {
  const std::optional<ParsedUnit> wanted = asked_unit(tokens);
  if (!wanted) return std::nullopt;
  const OutputSpec* chosen = output_of(procedure, symbol);
  if (chosen == nullptr) return std::nullopt;
  const std::string quantity = without_asides(chosen->meaning);
  // "settlement (mm)" beside "secondary compression settlement (m)": the
  // shorter name ends the longer one, and both name the same quantity
  // (not "velocity at normal depth" beside "normal depth").
  // The head words are read only where one name ends the other.
  std::optional<std::optional<std::string>> head;
  const auto same_quantity = [&](const std::string& other) {
    if (other == quantity) return true;
    const std::string& longer = other.size() > quantity.size() ? other : quantity;
    const std::string& shorter = other.size() > quantity.size() ? quantity : other;
    if (shorter.empty() || !longer.ends_with(" " + shorter)) return false;
    if (!head) head = last_head_word(quantity);
    return *head && last_head_word(other) == *head;
  };
  const auto in_wanted = [&](const OutputSpec& o) {
    if (!same_quantity(without_asides(o.meaning))) return false;
    const std::optional<ParsedUnit> unit = meaning_bracket_unit(o.meaning);
    return unit && unit->dim == wanted->dim && unit->factor == wanted->factor && unit->offset == wanted->offset;
  };
  if (std::ranges::count_if(procedure.outputs, in_wanted) != 1) return std::nullopt;
  return std::ranges::find_if(procedure.outputs, in_wanted)->symbol;
}

// The answer: the named output, or the same quantity in the unit asked.
void in_unit_asked(const ProcedureSpec& procedure, std::span<const Token> tokens, const std::string& symbol,
                   AskedResult& out) {
  out.symbol = symbol;
  if (std::optional<std::string> other = in_asked_unit(procedure, tokens, symbol); other && *other != symbol) {
    out.symbol = std::move(other);
    out.named = symbol;
  }
}

// "σ'v?": a primed symbol asks for the effective result beside the one the
// symbol names without its prime (sigma_eff beside sigma), when one is.
const OutputSpec* effective_output(const ProcedureSpec& procedure, std::string_view written, const ModelWords& words) {
  std::string plain(written);
  const std::size_t primes = std::erase(plain, '\'') + (plain.find("\u2032") != std::string::npos ? 1 : 0);
  if (primes == 0) return nullptr;
  for (std::size_t at; (at = plain.find("\u2032")) != std::string::npos;) plain.erase(at, std::string_view("\u2032").size());
  const OutputSpec* total = output_named_by(procedure, plain, words);
  if (total == nullptr) return nullptr;
  const OutputSpec* found = nullptr;
  for (const OutputSpec& o : procedure.outputs) {
    if (!o.symbol.starts_with(total->symbol + "_")) continue;
    const std::vector<std::string> meaning = search_words(o.meaning);
    if (std::find(meaning.begin(), meaning.end(), "effective") == meaning.end()) continue;
    if (found == nullptr || o.symbol.size() < found->symbol.size()) found = &o;
  }
  return found;
}

// The word pieces of tokens, stop words and units left out, with the
// token each comes from.
using Pieces = std::vector<std::pair<std::string_view, std::size_t>>;

Pieces plain_pieces(std::span<const Token> tokens, std::size_t from, std::size_t to) {
  Pieces out;
  for (std::size_t i = from; i < to && i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Word || tokens[i].unit) continue;
    for (const WordForm& piece : word_pieces(tokens[i])) {
      if (!piece.bare.empty() && !is_stop_word(piece.normal)) out.emplace_back(piece.normal, i);
    }
  }
  return out;
}

// Whether the pieces from `at` on are the forms of a name.
bool name_at(const std::vector<std::string>& forms, const Pieces& pieces, std::size_t at) {
  return at + forms.size() <= pieces.size() &&
         std::equal(forms.begin(), forms.end(), pieces.begin() + static_cast<std::ptrdiff_t>(at),
                    [](const std::string& a, const auto& b) { return a == b.first; });
}

// The output the asking clause names by one of the model's plain names of
// it ("the RL of the last point"): the name said first, the longer of two
// said at one place. A name with a value right after it states the value.
// The first token of the clause that writes an output's symbol as declared
// ("K_T"), or the clause's end.
std::size_t first_output_symbol(const ProcedureSpec& procedure, const Question& q) {
  for (std::size_t i = q.clause_start; i < q.clause_end && i < q.tokens.size(); ++i) {
    const bool symbol = std::any_of(procedure.outputs.begin(), procedure.outputs.end(), [&](const OutputSpec& o) {
      return symbol_like(o.symbol) && q.tokens[i].text == o.symbol;
    });
    if (symbol) return i;
  }
  return q.clause_end;
}

struct PlainName {
  std::string output;  // empty: a result the capability does not give
  std::string name;
};

// "the passive thrust, horizontal component, per metre": a name set off by
// a comma right after the name of a result, naming a part of that result
// (Pp_h of Pp), asks for that part.
std::optional<PlainName> component_named(const ProcedureSpec& procedure, const Question& q, const Pieces& clause,
                                         const PlainName& whole, std::size_t next) {
  const std::span<const Token> tokens = q.tokens;
  if (whole.output.empty() || next == 0 || next >= clause.size()) return std::nullopt;
  const std::size_t comma = clause[next - 1].second + 1;
  if (comma >= tokens.size() || tokens[comma].text != "," || clause[next].second != comma + 1) return std::nullopt;
  std::optional<PlainName> part;
  for (const OutputNames& row : q.model_words->output_names) {
    if (row.capability != procedure.key || !row.output.starts_with(whole.output + "_")) continue;
    for (std::size_t n = 0; n < row.names.size(); ++n) {
      if (row.pieces[n].empty() || !name_at(row.pieces[n], clause, next)) continue;
      // Two parts named at one place tell nothing apart.
      if (part && part->output != row.output) return std::nullopt;
      part = PlainName{row.output, row.names[n]};
    }
  }
  return part;
}

std::optional<PlainName> output_by_plain_name(const ProcedureSpec& procedure, const Question& q) {
  const std::span<const Token> tokens = q.tokens;
  std::optional<Pieces> clause;
  std::optional<PlainName> found;
  std::size_t found_at = 0;
  std::size_t found_length = 0;
  bool tied = false;
  for (const OutputNames& row : q.model_words->output_names) {
    if (row.capability != procedure.key) continue;
    if (!clause) clause = plain_pieces(tokens, q.clause_start, q.clause_end);
    for (std::size_t n = 0; n < row.names.size(); ++n) {
      const std::string& name = row.names[n];
      const std::vector<std::string>& forms = row.pieces[n];
      for (std::size_t k = 0; !forms.empty() && k + forms.size() <= clause->size(); ++k) {
        if (found && k > found_at) break;
        if (!name_at(forms, *clause, k)) continue;
        std::size_t after = (*clause)[k + forms.size() - 1].second + 1;
        while (after < tokens.size() && linking_word(tokens[after])) ++after;
        if (after < tokens.size() && tokens[after].kind == TokenKind::Number) continue;
        if (!found || k < found_at || forms.size() > found_length) {
          tied = false;
          found = PlainName{row.output, name};
          found_at = k;
          found_length = forms.size();
        } else if (forms.size() == found_length && found->output != row.output) {
          tied = true;
        }
        break;
      }
    }
  }
  // "the frequency factor K_T for the 25-year flood": a symbol written
  // before the name asks first.
  if (tied || !found || (*clause)[found_at].second > first_output_symbol(procedure, q)) return std::nullopt;
  if (auto part = component_named(procedure, q, *clause, *found, found_at + found_length)) return part;
  return found;
}

// Where the asking clause's opening words `phrase` of the data ("how far")
// end, or 0 when it does not open with them.
std::size_t opening_end(const Question& q, std::string_view phrase) {
  std::vector<std::string> words = split_pieces(lower_text(phrase), ' ');
  std::erase(words, std::string());
  const std::size_t start = q.clause_start;
  bool same = !words.empty() && start + words.size() <= q.clause_end && start + words.size() <= q.tokens.size();
  for (std::size_t k = 0; same && k < words.size(); ++k) {
    same = q.tokens[start + k].kind == TokenKind::Word && q.tokens[start + k].word.normal == words[k];
  }
  return same ? start + words.size() : 0;
}

// "how much land ... Simpson's rule", "Using Simpson's rule, how many m² is
// it?", "how likely is at least one flood": of several results, the one
// whose method (else whose meaning) holds a word the question says that no
// other's nor any input's meaning holds; none when it names none or
// several. A word the data shares ("at that farm well" beside "x of each
// well") names nothing.
const OutputSpec* named_method(const ProcedureSpec& procedure, const std::vector<const OutputSpec*>& outputs,
                               const Question& q) {
  WordSet shared;
  for (const InputSpec& i : procedure.inputs) extend_words(shared, i.meaning);
  const auto own_words = [](const OutputSpec& o) {
    std::vector<std::string> words = method_words(o);
    return words.empty() ? search_words(without_asides(o.meaning)) : words;
  };
  const OutputSpec* named = nullptr;
  for (const OutputSpec* o : outputs) {
    const std::vector<std::string> own = own_words(*o);
    const bool says = std::any_of(own.begin(), own.end(), [&](const std::string& w) {
      const bool elsewhere = shared.contains(w) || std::any_of(outputs.begin(), outputs.end(), [&](const OutputSpec* other) {
                               if (other == o) return false;
                               const std::vector<std::string> theirs = own_words(*other);
                               return std::find(theirs.begin(), theirs.end(), w) != theirs.end();
                             });
      return !elsewhere && !is_generic_asked_word(w) && q.words.contains(w);
    });
    if (!says) continue;
    if (named != nullptr) return nullptr;
    named = o;
  }
  return named;
}

// Everyday words opening the asking clause that ask for a result by its
// kind ("how deep", "how far ... settle", "how hard ... push"): the one
// output of that kind whose meaning says what they ask for, with the end of
// those words. Several such outputs, or none, decide nothing.
std::optional<std::pair<std::string, std::size_t>> asked_by_kind(const ProcedureSpec& procedure, const Question& q) {
  const std::span<const Token> tokens = q.tokens;
  const std::size_t start = q.clause_start;
  if (start >= tokens.size() || tokens[start].kind != TokenKind::Word) return std::nullopt;
  for (const AskedKind& row : q.model_words->asked_kinds) {
    std::size_t end = 0;
    for (const std::string& phrase : row.asking) {
      // Most clauses open with another word: passed over before the phrase is cut into words.
      if (tokens[start].lower != std::string_view(phrase).substr(0, phrase.find(' '))) continue;
      end = opening_end(q, phrase);
      if (end != 0) break;
    }
    if (end == 0) continue;
    // The words up to the verb say what it is said of ("how much will the
    // clay layer settle"), not the result.
    if (!row.verbs.empty()) {
      std::size_t verb = end;
      while (verb < q.clause_end && verb < tokens.size() &&
             !(tokens[verb].kind == TokenKind::Word &&
               std::any_of(row.verbs.begin(), row.verbs.end(),
                           [&](const std::string& v) { return normalize_word(v) == tokens[verb].word.normal; }))) {
        ++verb;
      }
      if (verb >= q.clause_end || verb >= tokens.size()) continue;
      end = verb + 1;
    }
    std::vector<const OutputSpec*> found;
    for (const OutputSpec& o : procedure.outputs) {
      if (!ModelWords::holds(row.kinds, o.kind)) continue;
      if (!row.means.empty()) {
        const std::vector<std::string> meaning = search_words(o.meaning);
        const bool says = std::any_of(row.means.begin(), row.means.end(), [&](const std::string& m) {
          return std::find(meaning.begin(), meaning.end(), normalize_word(m)) != meaning.end();
        });
        if (!says) continue;
      }
      found.push_back(&o);
    }
    if (const OutputSpec* named = found.size() > 1 ? named_method(procedure, found, q) : nullptr) found = {named};
    if (found.size() == 1) return std::make_pair(found.front()->symbol, end);
  }
  return std::nullopt;
}

// "how far from the canal is the groundwater divide": everyday words
// opening the asking clause that ask for a result of the kind of the output
// its name asks for; the end of those words.
std::optional<std::size_t> kind_words_of_named(const ProcedureSpec& procedure, const Question& q,
                                               const std::string& output) {
  const OutputSpec* named = output_of(procedure, output);
  if (named == nullptr) return std::nullopt;
  for (const AskedKind& row : q.model_words->asked_kinds) {
    if (!ModelWords::holds(row.kinds, named->kind)) continue;
    for (const std::string& phrase : row.asking) {
      if (const std::size_t end = opening_end(q, phrase)) return end;
    }
  }
  return std::nullopt;
}

// "..., FS 2.410 at Ch 0+080. What's the reduced level at Ch 0+080?": the
// place said after the asked words ("at", "on") as written right after the
// last reading, with no reading after it.
bool place_of_last_reading(std::span<const Token> tokens, const Question& q, const PhraseWords& phrase) {
  std::size_t from = static_cast<std::size_t>(phrase.head_tokens.back() - tokens.data()) + 1;
  if (from >= q.clause_end || (tokens[from].lower != "at" && tokens[from].lower != "on")) return false;
  ++from;
  if (from < q.clause_end && tokens[from].lower == "the") ++from;
  std::size_t to = std::min(q.clause_end, tokens.size());
  while (to > from && tokens[to - 1].kind == TokenKind::Punct) --to;
  const std::size_t length = to - from;
  if (length == 0 || length > 6 || q.clause_start < length) return false;
  const auto same_at = [&](std::size_t k) {
    return std::equal(&tokens[k], &tokens[k] + length, &tokens[from],
                      [](const Token& a, const Token& b) { return a.lower == b.lower; });
  };
  for (std::size_t k = q.clause_start - length + 1; k-- > 0;) {
    if (!same_at(k)) continue;
    // The reading right before the place ("2.410 at", "0.875 (MH6)"), nothing read after it.
    const bool bracketed =
        k >= 2 && tokens[k - 1].text == "(" && k + length < tokens.size() && tokens[k + length].text == ")";
    const bool read = k >= 2 && tokens[k - 2].kind == TokenKind::Number &&
                      (tokens[k - 1].lower == "at" || tokens[k - 1].lower == "on" || bracketed);
    for (std::size_t j = k + length; j < q.clause_start; ++j) {
      if (tokens[j].kind == TokenKind::Number) return false;
    }
    return read;
  }
  return false;
}

// "..., FS 2.030 on the slab. What's the RL of the slab?": the result asked
// of the thing the last reading is taken on is the one of the last entry,
// where the capability gives one ("reduced level of the last station").
std::optional<std::string> output_of_last_entry(const ProcedureSpec& procedure, const Question& q) {
  const PhraseWords& phrase = q.asked;
  if (phrase.head_tokens.empty()) return std::nullopt;
  const auto of_last = [](const OutputSpec& o) { return o.meaning.find("of the last ") != std::string::npos; };
  if (std::ranges::count_if(procedure.outputs, of_last) != 1) return std::nullopt;
  const OutputSpec* last = &*std::ranges::find_if(procedure.outputs, of_last);
  // The head names the quantity of that result ("RL", "reduced level").
  const std::vector<std::string> quantity = search_words(without_asides(last->meaning));
  const auto in_quantity = [&](const std::string& w) { return std::ranges::find(quantity, w) != quantity.end(); };
  const bool head_names = std::any_of(phrase.head_tokens.begin(), phrase.head_tokens.end(), [&](const Token* t) {
    return in_quantity(t->word.normal) || std::any_of(t->also.begin(), t->also.end(), in_quantity) ||
           t->lower == lower_text(last->symbol).substr(0, t->lower.size());
  });
  if (!head_names) return std::nullopt;
  const std::span<const Token> tokens = q.tokens;
  if (phrase.complement_tokens.empty()) {
    return place_of_last_reading(tokens, q, phrase) ? std::optional<std::string>(last->symbol) : std::nullopt;
  }
  // The words of the complement said right after the last number before
  // the asking clause, in its line or sentence.
  const auto before = tokens.first(std::min(q.clause_start, tokens.size()));
  const auto last_number =
      std::find_if(before.rbegin(), before.rend(), [](const Token& t) { return t.kind == TokenKind::Number; });
  if (last_number == before.rend()) return std::nullopt;
  const std::size_t number = before.size() - 1 - static_cast<std::size_t>(last_number - before.rbegin());
  std::vector<std::string> after;
  for (std::size_t k = number + 1; k < tokens.size() && k < number + 9 && k < q.clause_start; ++k) {
    const Token& t = tokens[k];
    if (t.kind == TokenKind::Number || (t.kind == TokenKind::Punct && (t.text == "." || t.text == ";"))) break;
    if (t.kind == TokenKind::Word && !is_stop_word(t.word.normal)) after.push_back(t.lower);
  }
  const bool named_there = std::all_of(phrase.complement_tokens.begin(), phrase.complement_tokens.end(),
                                       [&](const Token* t) {
                                         return is_stop_word(t->word.normal) ||
                                                std::find(after.begin(), after.end(), t->lower) != after.end();
                                       });
  if (!named_there) return std::nullopt;
  return last->symbol;
}

// "Using Simpson's rule, how many m² is it?": of the results worked by a
// method, where the primary one is.
std::optional<std::string> output_by_named_method(const ProcedureSpec& procedure, const Question& q) {
  const OutputSpec* primary = output_of(procedure, procedure.primary);
  if (primary == nullptr || method_words(*primary).empty()) return std::nullopt;
  std::vector<const OutputSpec*> worked;
  for (const OutputSpec& o : procedure.outputs) {
    if (!method_words(o).empty()) worked.push_back(&o);
  }
  const OutputSpec* named = named_method(procedure, worked, q);
  return named != nullptr ? std::optional<std::string>(named->symbol) : std::nullopt;
}

// A statement after a question that names nothing this capability gives
// ("Client wants the QA sheet by 4 pm.", "give it to me in m²") says what
// the answer is for or how to give it: the question names the result.
std::optional<AskedResult> asked_by_question_before(const ProcedureSpec& procedure, const Question& q) {
  if (q.before_end == 0) return std::nullopt;
  Question before;
  before.tokens = q.tokens;
  before.clause_start = q.before_start;
  before.clause_end = q.before_end;
  before.asks = true;
  before.asked = q.asked_before;
  before.model_words = q.model_words;
  before.capability_words = q.capability_words;
  AskedResult found = find_asked_result(procedure, before);
  return found.symbol && !found.by_default ? std::optional(std::move(found)) : std::nullopt;
}

}  // namespace

AskedResult find_asked_result(const ProcedureSpec& procedure, const Question& q) {
  const std::span<const Token> tokens = q.tokens;
  AskedResult out;
  const auto answer = [&](const std::string& symbol) {
    in_unit_asked(procedure, tokens, symbol, out);
    return out;
  };
  const auto by_symbol = [&](const std::string& symbol) {
    out.by_symbol = true;
    return answer(symbol);
  };
  if (std::optional<PlainName> named = output_by_plain_name(procedure, q)) {
    if (named->output.empty()) {
      out.not_given = named->name;
      return out;
    }
    out.by_name = true;
    if (const std::optional<std::size_t> end = kind_words_of_named(procedure, q, named->output)) {
      out.by_kind = true;
      out.kind_words_end = *end;
    }
    out.name = named->name;
    return answer(named->output);
  }
  if (std::optional<std::string> last = output_of_last_entry(procedure, q)) {
    out.by_name = true;
    return answer(*last);
  }
  // "Q/Q_full": a ratio of symbols written as a result's meaning writes it.
  for (std::size_t i = q.clause_start + 1; i + 1 < q.clause_end && i + 1 < tokens.size(); ++i) {
    if (tokens[i].text != "/" || tokens[i].after_space || tokens[i + 1].after_space) continue;
    const std::string ratio = tokens[i - 1].text + "/" + tokens[i + 1].text;
    for (const OutputSpec& o : procedure.outputs) {
      if (tokens[i - 1].kind == TokenKind::Word && without_asides(o.meaning) == ratio) return by_symbol(o.symbol);
    }
  }
  // An output's symbol written in the asked phrase names it: as declared
  // first ("Pa" beside "Pa_h"), then in any case, with or without its
  // subscript's bar ("q_a" for qa), when only one output has it.
  const auto plain = [](std::string_view symbol) {
    std::string out = lower_text(symbol);
    std::erase(out, '_');
    return out;
  };
  const PhraseWords& phrase = q.asked;
  for (const bool exact : {true, false}) {
    for (const Token* t : phrase.head_tokens) {
      // An input's own symbol as declared names that input, not an output.
      const bool input = std::any_of(procedure.inputs.begin(), procedure.inputs.end(),
                                     [&](const InputSpec& i) { return i.symbol == t->text; });
      if (!exact && input) continue;
      const auto same = [&](const OutputSpec& o) {
        return symbol_like(o.symbol) && (exact ? t->text == o.symbol : plain(t->text) == plain(o.symbol));
      };
      if (std::ranges::count_if(procedure.outputs, same) == 1) {
        return by_symbol(std::ranges::find_if(procedure.outputs, same)->symbol);
      }
    }
  }
  // "Required: Q100": the output written with its subscript input's value.
  for (const Token* t : phrase.head_tokens) {
    if (const std::optional<SubscriptValue> sub = output_with_subscript_value(procedure, t->text)) {
      out.subscript = std::pair{sub->input, sub->value};
      return by_symbol(sub->output->symbol);
    }
  }
  const std::shared_ptr<const ProcedureWords> words =
      q.capability_words != nullptr ? q.capability_words->of(procedure) : nullptr;
  for (const Token* t : phrase.head_tokens) {
    if (t->kind != TokenKind::Word) continue;
    const OutputSpec* found =
        output_with_word_subscript(procedure, t->text, words != nullptr ? &words->output_search : nullptr);
    if (found != nullptr && input_named_by(procedure, t->text, *q.model_words) == nullptr) {
      return by_symbol(found->symbol);
    }
  }
  // "φ?", "σ1 at failure?": a symbol written with its Greek letter, of no input.
  const auto greek = [&](const Token& t) {
    return std::any_of(t.text.begin(), t.text.end(), [](char c) { return (c & 0x80) != 0; }) &&
           input_named_by(procedure, t.text, *q.model_words) == nullptr;
  };
  for (const Token* t : phrase.head_tokens) {
    if (!greek(*t)) continue;
    const OutputSpec* found = output_named_by(procedure, t->text, *q.model_words);
    if (found == nullptr) found = effective_output(procedure, t->text, *q.model_words);
    if (found != nullptr) return by_symbol(found->symbol);
  }
  if (const auto by_kind = asked_by_kind(procedure, q)) {
    out.by_kind = true;
    out.kind_words_end = by_kind->second;
    return answer(by_kind->first);
  }
  if (asked_forms(q).forms.empty()) {
    if (std::optional<AskedResult> before = asked_by_question_before(procedure, q)) return *before;
  }
  if (const std::optional<std::string> named = named_result(procedure, q)) return answer(*named);
  if (std::optional<std::string> method = output_by_named_method(procedure, q)) return answer(*method);
  if (std::optional<AskedResult> before = asked_by_question_before(procedure, q)) return *before;
  const std::optional<std::string> primary = default_output(procedure);
  out.by_default = primary.has_value();
  return primary ? answer(*primary) : out;
}

std::optional<std::string> asked_result(const ProcedureSpec& procedure, const Question& question) {
  return find_asked_result(procedure, question).symbol;
}

std::optional<std::string> asked_result(const ProcedureSpec& procedure, std::span<const Token> tokens) {
  return asked_result(procedure, asking_part_of(tokens));
}

std::optional<ParsedUnit> unit_in_power_words(std::span<const Token> tokens, std::size_t at) {
  if (at + 1 >= tokens.size() || tokens[at + 1].kind != TokenKind::Word) return std::nullopt;
  const std::string& power = tokens[at].lower;
  const bool square = power == "square" || power == "sq";
  if (!square && power != "cubic") return std::nullopt;
  return plain_unit(tokens[at + 1].text + (square ? "^2" : "^3"));
}

}  // namespace qv
