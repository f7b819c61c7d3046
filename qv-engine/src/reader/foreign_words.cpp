#include "qv/reader/foreign_words.hpp"

#include <algorithm>
#include <cctype>
#include <array>
#include <optional>
#include <unordered_set>

#include "question/text_chars.hpp"
#include "question/word_pieces.hpp"
#include "qv/base/unicode.hpp"
#include "qv/question/orderings.hpp"
#include "qv/question/phrases.hpp"
#include "qv/question/written_numbers.hpp"
#include "qv/reader/asked_result.hpp"
#include "qv/reader/label_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/symbol_values.hpp"
#include "qv/solver/solve.hpp"
#include "qv/solver/units.hpp"

namespace qv {

namespace {

constexpr std::array<std::string_view, 30> OPERATOR_WORDS = {
    "divided",  "divide",     "ratio",   "times",       "plus",       "minus",    "multiplied", "multiply",
    "product",  "squared",    "square",  "root",        "twice",      "double",   "triple",     "half",
    "adding",   "add",        "subtract", "subtracting", "difference", "quotient", "reciprocal", "inverse",
    "percent",  "percentage", "fraction", "proportion", "total",      "combined"};

bool is_operator_sign(const Token& token) {
  return token.kind == TokenKind::Punct && !token.text.empty() &&
         std::string_view("/+*|").find(token.text) != std::string_view::npos;
}

// Two or more characters, each an upper-case letter or an ASCII digit.
bool capital_word(const Token& token, bool needs_letter) {
  if (token.kind != TokenKind::Word) return false;
  // Most words open with a small ASCII letter: none of those is decoded.
  const unsigned char first = token.text.empty() ? 0 : static_cast<unsigned char>(token.text[0]);
  if (first < 0x80 && !(first >= 'A' && first <= 'Z') && !(first >= '0' && first <= '9')) return false;
  const std::u32string chars = decode_chars(token.text, token.text.size());
  if (chars.size() < 2) return false;
  bool letter = false;
  for (char32_t c : chars) {
    const bool digit = c >= U'0' && c <= U'9';
    if (!digit && !is_uppercase(c)) return false;
    letter = letter || is_alphabetic(c);
  }
  return letter || !needs_letter;
}

// The end of the everyday words that open the asking clause ("how many square
// metres" squares nothing), or the clause's start.
std::size_t everyday_asking_end(const Question& question) {
  const std::span<const Token> tokens = question.tokens;
  const std::size_t start = question.clause_start;
  std::size_t end = start;
  // Read on every capability's reading: the phrases (lower case in the
  // model's words) are compared in place, word by word.
  for (const AskedKind& row : question.model_words->asked_kinds) {
    for (const std::string& phrase : row.asking) {
      std::size_t k = start;
      bool same = true;
      std::string_view rest = phrase;
      while (same && !rest.empty()) {
        const std::size_t blank = rest.find(' ');
        const std::string_view w = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        if (w.empty()) continue;
        same = k < question.clause_end && k < tokens.size() && tokens[k].kind == TokenKind::Word &&
               tokens[k].word.normal == w;
        ++k;
      }
      if (same) end = std::max(end, k);
    }
  }
  return end;
}

std::size_t item_position(const CapabilityIndex& index, std::string_view key) {
  const auto found = std::find_if(index.items.begin(), index.items.end(), [&](const IndexItem& i) { return i.key == key; });
  return static_cast<std::size_t>(found - index.items.begin());
}

// "what total consolidation settlement": "total" before a noun phrase whose
// every word the capability says qualifies its own quantity; "the total of
// the two" still adds things up.
template <typename Mentions>
bool totals_own_quantity(std::span<const Token> tokens, std::size_t from, std::size_t end, const Mentions& mentions) {
  std::size_t words = 0;
  for (std::size_t k = from; k < end && k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (t.kind != TokenKind::Word || t.unit || is_stop_word(t.word.normal)) break;
    if (!mentions(t.word.normal)) return false;
    ++words;
  }
  return words > 0;
}

// The word pieces of the question's words, in order.
std::vector<const WordForm*> question_pieces(std::span<const Token> tokens) {
  std::vector<const WordForm*> pieces;
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Word) continue;
    for (const WordForm& piece : word_pieces(t)) pieces.push_back(&piece);
  }
  return pieces;
}

bool has_digit(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool length_unit(const std::string& text) {
  const auto unit = parse_unit(text);
  return unit && unit.value().dim == parse_unit("m").value().dim;
}

// "G1 at (3, 3) ..., G2 at (10, 3)": letters and a number whose neighbour in
// the series is said too label one of a series of things.
bool series_label(std::span<const Token> tokens, std::size_t at) {
  const std::string& text = tokens[at].text;
  std::size_t cut = 0;
  while (cut < text.size() && std::isalpha(static_cast<unsigned char>(text[cut]))) ++cut;
  if (cut == 0 || cut == text.size() || text.size() - cut > 3 ||
      !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(cut), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const int number = std::stoi(text.substr(cut));
  const std::string before = text.substr(0, cut) + std::to_string(number - 1);
  const std::string after = text.substr(0, cut) + std::to_string(number + 1);
  return std::any_of(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(at),
                     [&](const Token& t) { return number > 1 && t.text == before; }) ||
         std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(at) + 1, tokens.end(),
                     [&](const Token& t) { return t.text == after; });
}

// "FS 0.875 (MH6) ... Required: reduced level of MH6": the name in brackets
// after the last reading before the asking clause, where the capability
// gives a result of the last point, names that point.
bool names_last_reading(const Question& question, const ProcedureSpec& procedure, const Token& word) {
  const bool gives_last = std::any_of(procedure.outputs.begin(), procedure.outputs.end(), [](const OutputSpec& o) {
    return o.meaning.find("of the last ") != std::string::npos;
  });
  if (!gives_last) return false;
  const std::span<const Token> tokens = question.tokens;
  for (std::size_t k = std::min(question.clause_start, tokens.size()); k-- > 0;) {
    if (tokens[k].kind != TokenKind::Number) continue;
    return k + 3 < tokens.size() && tokens[k + 1].text == "(" && tokens[k + 2].word.normal == word.word.normal &&
           tokens[k + 3].text == ")";
  }
  return false;
}

// "sample S3", "Traverse T1", "junctions J1 and J2": the names labelling
// nouns give things, which name those things wherever they are said again.
std::unordered_set<std::string> label_names_of(const Question& question) {
  const std::span<const Token> tokens = question.tokens;
  const std::vector<std::string>& nouns = question.model_words->label_nouns;
  std::unordered_set<std::string> names;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const bool after_noun = ModelWords::holds(nouns, tokens[i - 1].word.normal);
    const bool joined = i >= 2 && (tokens[i - 1].lower == "and" || tokens[i - 1].text == ",") &&
                        names.contains(tokens[i - 2].word.normal);
    // A pasted table's row names ("Station: BM1, P1", "1.644 FS (TBM2)").
    const bool row_name =
        tokens[i].in_table && (tokens[i - 1].text == ":" || tokens[i - 1].text == "," || tokens[i - 1].text == "(");
    // "the U100 sample": a code of letters and digits written before the noun it labels.
    const auto before_noun = [&] {
      return i + 1 < tokens.size() && has_digit(tokens[i].text) && ModelWords::holds(nouns, tokens[i + 1].word.normal);
    };
    if (tokens[i].kind == TokenKind::Word && capital_word(tokens[i], true) &&
        (after_noun || joined || row_name || before_noun())) {
      names.insert(tokens[i].word.normal);
    }
  }
  return names;
}

// What the capability says of itself, for the checks of the words.
struct OwnWords {
  const Question& question;
  const ProcedureSpec& procedure;
  const CapabilityIndex& index;
  std::size_t item = 0;
  std::unordered_set<std::string> labels;  // label_names_of
  mutable std::optional<std::unordered_set<std::string>> result_names;  // made on first need

  bool mentions(const std::string& word) const { return item_has_word(index.items, item, word); }
  // An engineer's word for one the capability mentions ("LP3") is its own.
  bool own_synonym(const Token& t) const {
    return std::any_of(t.also.begin(), t.also.end(), [&](const std::string& w) { return mentions(w); });
  }
  // A word of a plain name the model gives one of its results ("total" of
  // "total passive thrust") is its own too.
  bool result_name_word(const std::string& piece) const {
    if (!result_names) {
      result_names.emplace();
      for (const OutputNames& row : question.model_words->output_names) {
        if (row.capability != procedure.key) continue;
        for (const std::vector<std::string>& words : row.normals) result_names->insert(words.begin(), words.end());
      }
    }
    return result_names->contains(piece);
  }
};

// A word written in capitals anywhere that the index knows and the
// capability does not mention ("EGL"), but names that label things.
std::optional<std::string> foreign_capital(const OwnWords& own) {
  const std::span<const Token> tokens = own.question.tokens;
  const ModelWords& words = *own.question.model_words;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.unit || !capital_word(t, true)) continue;
    // "sample S3", "Traverse T1": the name a labelling noun gives a thing.
    if (i > 0 && ModelWords::holds(words.label_nouns, tokens[i - 1].word.normal)) continue;
    if (series_label(tokens, i) || own.labels.contains(t.word.normal)) continue;
    // "Checking cutting slope C2:": a code of letters and digits after a
    // noun, heading what follows, names the thing.
    if (has_digit(t.text) && i > 0 && i + 1 < tokens.size() && tokens[i + 1].text == ":" &&
        tokens[i - 1].kind == TokenKind::Word && !tokens[i - 1].unit && !is_stop_word(tokens[i - 1].word.normal)) {
      continue;
    }
    // "S0=3.5e-4" names the capability's own bed slope S.
    if (input_named_by(own.procedure, t.text, words) != nullptr) continue;
    const std::string& word = t.word.normal;
    if (own.index.idf.contains(word) && !own.mentions(word) && !own.own_synonym(t)) return t.word.bare;
  }
  return std::nullopt;
}

// An operator sign of the asking clause that works on nothing asked: a unit
// ("K in cm/s?"), a result per length ("kN /m?"), the sides of an area, a
// ratio a result's meaning writes ("Q/Q_full"), a station ("1+260").
bool sign_asks_nothing(const Question& question, const ProcedureSpec& procedure, std::size_t i) {
  const std::span<const Token> tokens = question.tokens;
  const Token& t = tokens[i];
  const std::size_t start = question.clause_start;
  const std::size_t end = question.clause_end;
  const bool inside = i > start && i + 1 < end;
  const bool in_unit = t.text == "/" && inside && !t.after_space && !tokens[i + 1].after_space &&
                       tokens[i + 1].kind == TokenKind::Word &&
                       (tokens[i - 1].kind == TokenKind::Word || tokens[i - 1].unit) &&
                       static_cast<bool>(parse_unit(tokens[i - 1].text + "/" + tokens[i + 1].text));
  const bool per_length = t.text == "/" && inside && !tokens[i + 1].after_space &&
                          (tokens[i - 1].unit || static_cast<bool>(parse_unit(tokens[i - 1].text)) ||
                           output_named_by(procedure, tokens[i - 1].text, *question.model_words) != nullptr) &&
                          length_unit(tokens[i + 1].text);
  const bool sides = t.text == "*" && inside && tokens[i + 1].kind == TokenKind::Number &&
                     (tokens[i - 1].kind == TokenKind::Number || tokens[i - 1].unit);
  const bool meant = t.text == "/" && inside &&
                     std::any_of(procedure.outputs.begin(), procedure.outputs.end(), [&](const OutputSpec& o) {
                       return o.meaning.find(tokens[i - 1].text + "/" + tokens[i + 1].text) != std::string::npos;
                     });
  const bool station = t.text == "+" && i > 0 && station_end(tokens, i - 1) == i + 2;
  return in_unit || per_length || sides || meant || station;
}

// A word of the asking clause at `i` the capability does not mention: one in
// capitals, an arithmetic word or a telling word; none for its own symbols
// and words of units.
std::optional<std::string> foreign_clause_word(const OwnWords& own, std::size_t i, float threshold) {
  const Question& question = own.question;
  const std::span<const Token> tokens = question.tokens;
  const Token& t = tokens[i];
  const ModelWords& words = *question.model_words;
  if (own.labels.contains(t.word.normal)) return std::nullopt;
  if (capital_word(t, true) && names_last_reading(question, own.procedure, t)) return std::nullopt;
  // "β = 0°" names an input of this capability by its symbol, "ΔE" a result.
  if (input_named_by(own.procedure, t.text, words) != nullptr || output_named_by(own.procedure, t.text, words) != nullptr ||
      output_with_subscript_value(own.procedure, t.text).has_value()) {
    return std::nullopt;
  }
  // "how many square metres" asks in a unit; its "square" squares nothing.
  if (unit_in_power_words(tokens, i)) return std::nullopt;
  const bool gives_percent = std::any_of(own.procedure.outputs.begin(), own.procedure.outputs.end(),
                                         [](const OutputSpec& o) { return o.meaning.find("(%)") != std::string::npos; });
  const bool capital = capital_word(t, false);
  for (const WordForm& form : word_pieces(t)) {
    const std::string& piece = form.normal;
    if (is_stop_word(piece) || char_count(piece) < 2) continue;
    // "in percent" asks for a result the capability gives in %.
    if ((piece == "percent" || piece == "percentage") && gives_percent) continue;
    if (own.mentions(piece) || own.own_synonym(t) || own.result_name_word(piece)) continue;
    const auto mentions = [&](const std::string& w) { return own.mentions(w); };
    if (piece == "total" && totals_own_quantity(tokens, i + 1, question.clause_end, mentions)) continue;
    if (capital || is_operator_word(piece) || telling_word(own.index, piece, threshold)) return form.bare;
  }
  return std::nullopt;
}

// A word of the sibling's name the capability never says, written right
// before another word of that name ("broad-crested weir"), names the
// sibling; alone ("rainfall-runoff model") it does not.
std::optional<std::string> names_sibling(std::span<const Token> tokens, const ProcedureWords& sibling,
                                         const WordSet& own_all, const CapabilityIndex& index, float threshold) {
  const WordSet& theirs = sibling.name_search;
  // The words of its name's phrase, not those of how it is worked out
  // ("by least-squares deconvolution").
  const WordSet& qualifiers = sibling.name_qualifiers;
  const std::vector<const WordForm*> pieces = question_pieces(tokens);
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    const std::string& w = pieces[i]->normal;
    if (!qualifiers.contains(w) || own_all.contains(w) || !telling_word(index, w, threshold)) continue;
    if (theirs.contains(pieces[i + 1]->normal) && pieces[i + 1]->normal != w) return w;
  }
  return std::nullopt;
}

// "sequent (conjugate) depth": the words of the asked phrase that qualify the
// result's quantity in its meaning; a sibling whose results lack them gives none such.
std::vector<std::string> said_qualifiers(const OutputSpec& target, const std::string& quantity, const Question& question) {
  std::vector<std::string> out;
  WordSet asked;
  for (const Token* t : question.asked.head_tokens) asked.insert(t->word.normal);
  for (const std::string& w : search_words(target.meaning)) {
    if (w != quantity && asked.contains(w) && std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
  }
  return out;
}

// "a circular vertical curve": a qualifier written before the capability's
// own qualified name ("vertical curve") that it never says and that
// another capability's name gives the same head in its stead ("horizontal
// circular curve") names a version of the thing this capability is not.
const ProcedureSpec* version_named(const Question& question, const ProcedureWords& own, const Model& model,
                                   std::string& word) {
  const std::vector<const WordForm*> pieces = question_pieces(question.tokens);
  for (std::size_t i = 0; i + 2 < pieces.size(); ++i) {
    const std::string& w = pieces[i]->normal;
    const std::string& head = pieces[i + 2]->normal;
    // "3.5 m thick overconsolidated clay" measures the thing, "three pipe" counts them.
    if (!own.name.contains(pieces[i + 1]->normal) || !own.name.contains(head) || own.all.contains(w) ||
        is_stop_word(w) || question.model_words->measured_noun(w) != w || number_word_value(w) > 0) {
      continue;
    }
    // "Coulomb active thrust" beside Rankine's names Coulomb's whole.
    const ProcedureSpec* version = nullptr;
    for (const ProcedureSpec& other : model.procedures) {
      const std::shared_ptr<const ProcedureWords> theirs = procedure_words_of(question, other);
      if (!theirs->name_qualifiers.contains(w) || !theirs->name.contains(head)) continue;
      if (theirs->name.contains(pieces[i + 1]->normal)) return nullptr;
      if (version == nullptr) version = &other;
    }
    word = pieces[i]->bare;
    if (version != nullptr) return version;
  }
  return nullptr;
}

}  // namespace

bool is_operator_word(std::string_view word) {
  return std::find(OPERATOR_WORDS.begin(), OPERATOR_WORDS.end(), word) != OPERATOR_WORDS.end();
}

void check_foreign_words(const Question& question, const ProcedureSpec& procedure, const CapabilityIndex& index,
                         float threshold, std::vector<Doubt>& doubts) {
  const std::size_t item = item_position(index, procedure.key);
  if (item == index.items.size()) return;
  const OwnWords own{question, procedure, index, item, label_names_of(question), std::nullopt};
  const auto report = [&](std::string found) {
    doubts.push_back({.kind = DoubtKind::ForeignWord, .words = std::move(found)});
  };
  if (std::optional<std::string> found = foreign_capital(own)) return report(std::move(*found));
  const std::span<const Token> tokens = question.tokens;
  int aside = 0;  // "(area divided by top width)" explains; it asks nothing
  for (std::size_t i = everyday_asking_end(question); i < question.clause_end && i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    aside += t.text == "(" ? 1 : t.text == ")" && aside > 0 ? -1 : 0;
    if (t.unit || aside > 0) continue;
    if (t.kind == TokenKind::Word) {
      if (std::optional<std::string> found = foreign_clause_word(own, i, threshold)) return report(std::move(*found));
    } else if (is_operator_sign(t) && !sign_asks_nothing(question, procedure, i)) {
      return report(t.text);
    }
  }
}

void check_siblings(const ProcedureSpec& procedure, const CapabilityIndex& index, const Model& model,
                    const Question& question, const AskedResult& asked, std::vector<Doubt>& doubts) {
  const WordSet& question_words = question.words;
  std::vector<std::string_view> keys;
  std::unordered_set<std::string_view> seen;
  InputSignature all = input_type_kinds(procedure.inputs, false);
  all.emplace_back("*", "all");
  for (const InputSignature& signature : {input_type_kinds(procedure.inputs, true), all}) {
    const auto found = index.signatures.find(signature);
    if (found == index.signatures.end()) continue;
    for (const std::string& key : found->second) {
      if (seen.insert(key).second) keys.push_back(key);
    }
  }
  const std::shared_ptr<const ProcedureWords> own_words = procedure_words_of(question, procedure);
  const WordSet& own = own_words->name;
  // Every word the capability says anywhere: a sibling's word among them
  // names nothing the capability lacks.
  const WordSet& own_all = own_words->all;
  const float threshold = mention_threshold(index.items.size());
  std::string version_word;
  if (const ProcedureSpec* version = version_named(question, *own_words, model, version_word)) {
    doubts.push_back(
        {.kind = DoubtKind::SiblingNamed, .words = version_word, .other = version->name, .other_key = version->key});
  }
  const OutputSpec* target = output_of(procedure, asked.symbol);
  const std::string quantity =
      target != nullptr ? own_words->output_quantities[static_cast<std::size_t>(target - procedure.outputs.data())]
                        : std::string();
  const std::vector<std::string> qualifiers =
      target != nullptr && !asked.by_symbol ? said_qualifiers(*target, quantity, question) : std::vector<std::string>();
  std::size_t looked = 0;
  for (std::string_view key : keys) {
    if (key == procedure.key) continue;
    if (looked++ == 64) break;
    const ProcedureSpec* sibling = find_capability(model.procedures, key);
    if (!sibling) continue;
    const std::shared_ptr<const ProcedureWords> sibling_words = procedure_words_of(question, *sibling);
    const WordSet& theirs = sibling_words->name;
    // "broad-crested" said of a sharp-crested weir, "passive" of the active
    // thrust: a word only the sibling's name holds names the sibling.
    const std::optional<std::string> theirs_only =
        names_sibling(question.tokens, *sibling_words, own_all, index, threshold);
    if (theirs_only) {
      doubts.push_back({.kind = DoubtKind::SiblingNamed,
                        .words = written_word(sibling->name, *theirs_only),
                        .other = sibling->name,
                        .other_key = sibling->key});
      continue;
    }
    std::vector<std::string_view> differing;
    for (const std::string& w : own) {
      if (!theirs.contains(w)) differing.push_back(w);
    }
    if (differing.empty()) continue;
    const bool said = std::any_of(differing.begin(), differing.end(),
                                  [&](std::string_view w) { return question_words.contains(std::string(w)); });
    if (said) continue;
    // A question that names a result the sibling does not give, or asks for
    // what it takes, tells the two apart: a result asked by its symbol is given
    // only under that symbol, one asked in words by any of its quantity. "Fr?"
    // asks for the capability's first result, the sibling's only beside its own.
    if (asked.by_symbol && target != nullptr && target->symbol == procedure.primary &&
        sibling->primary != target->symbol) {
      continue;
    }
    if (!asked.by_default && target != nullptr) {
      // "risk" given here is the risk the sibling takes by that name.
      const bool sibling_takes =
          std::any_of(sibling->inputs.begin(), sibling->inputs.end(), [&](const InputSpec& i) {
            return i.symbol == target->symbol || (!i.phrase.empty() && lower_text(i.phrase) == lower_text(target->symbol));
          });
      const bool sibling_gives = std::any_of(sibling->outputs.begin(), sibling->outputs.end(), [&](const OutputSpec& o) {
        const std::size_t at = static_cast<std::size_t>(&o - sibling->outputs.data());
        if (asked.by_symbol) return o.symbol == target->symbol;
        if (o.symbol == target->symbol) return true;
        if (quantity.empty() || sibling_words->output_quantities[at] != quantity) return false;
        const std::vector<std::string>& words = sibling_words->output_search[at];
        return std::all_of(qualifiers.begin(), qualifiers.end(), [&](const std::string& w) {
          return std::find(words.begin(), words.end(), w) != words.end();
        });
      });
      if (sibling_takes || !sibling_gives) continue;
      // "peak total flow": a plain name the model gives this capability's
      // result and none of the sibling's tells the two apart.
      if (asked.by_name && !asked.name.empty() && question.model_words != nullptr &&
          std::none_of(question.model_words->output_names.begin(), question.model_words->output_names.end(),
                       [&](const OutputNames& row) {
                         return row.capability == sibling->key &&
                                std::find(row.names.begin(), row.names.end(), asked.name) != row.names.end();
                       })) {
        continue;
      }
    }
    sort_by_name(differing);
    doubts.push_back({.kind = DoubtKind::SiblingWord,
                      .words = written_word(procedure.name, std::string(differing.front())),
                      .other = sibling->name,
                      .other_key = sibling->key});
  }
}

void check_named_method(const ProcedureSpec& procedure, const Model& model, const Question& question,
                        std::vector<Doubt>& doubts) {
  for (const NamedMethod& method : question.methods) {
    if (!method.listed || method.capabilities.empty() || ModelWords::holds(method.capabilities, procedure.key)) {
      continue;
    }
    const ProcedureSpec* named = find_capability(model.procedures, method.capabilities.front());
    doubts.push_back({.kind = DoubtKind::SiblingNamed,
                      .words = method.written,
                      .other = named != nullptr ? named->name : method.capabilities.front(),
                      .other_key = method.capabilities.front()});
    return;
  }
}

}  // namespace qv
