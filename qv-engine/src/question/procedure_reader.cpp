#include "qv/question/procedure_reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/question/asked_result.hpp"
#include "qv/question/reader_word_sets.hpp"
#include "qv/question/reader_words.hpp"
#include "qv/question/reading_state.hpp"
#include "qv/question/value_placement.hpp"
#include "qv/question/value_windows.hpp"
#include "qv/solver/solve.hpp"
#include "qv/solver/units.hpp"
#include "text_chars.hpp"
#include "word_pieces.hpp"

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

bool skipped_word(std::string_view word) { return is_stop_word(word) || is_generic_asked_word(word); }

const OutputSpec* output_of(const ProcedureSpec& procedure, const std::optional<std::string>& symbol) {
  if (!symbol) return nullptr;
  for (const OutputSpec& o : procedure.outputs) {
    if (o.symbol == *symbol) return &o;
  }
  return nullptr;
}

std::vector<std::string> meaning_head_words(std::string_view meaning) {
  const std::vector<Token> tokens = tokenize_question(meaning);
  return relevant_words(tokens, tokens.size(), 0, tokens.size()).head;
}

// The quantity a result's meaning names: its last head word, normalised.
std::string quantity_word(std::string_view meaning) {
  const std::vector<std::string> head = meaning_head_words(meaning);
  return head.empty() ? std::string() : normalize_word(head.back());
}

void extend(WordSet& set, std::string_view text) { word_set_extend(set, search_words(text)); }

// The question says a word of the output's meaning, besides its quantity,
// that no other output's meaning holds: "angle of the Kf line" is the slope
// angle of that line, not the friction angle, though "slope" is unsaid.
bool told_by_other_words(const ProcedureSpec& procedure, const OutputSpec& output, const std::string& quantity,
                         const WordSet& question_words) {
  if (procedure.outputs.size() < 2) return false;
  WordSet others;
  for (const OutputSpec& o : procedure.outputs) {
    if (&o != &output) extend(others, o.meaning);
  }
  for (const std::string& w : search_words(output.meaning)) {
    if (w == quantity || char_count(w) < 2 || is_generic_asked_word(w) || others.contains(w)) continue;
    if (question_words.contains(w)) return true;
  }
  return false;
}

// A normalised word as the tokens write it ("stresses", not "stresse"), so
// that a doubt quotes no fragment of a word.
std::string written_word(std::span<const Token> tokens, const std::string& normal) {
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Word) continue;
    for (const WordForm& piece : word_pieces(t)) {
      if (piece.normal == normal) return piece.bare;
    }
  }
  return normal;
}

std::string written_word(std::string_view text, const std::string& normal) {
  return written_word(tokenize_question(text), normal);
}

std::size_t item_position(const CapabilityIndex& index, std::string_view key) {
  for (std::size_t i = 0; i < index.items.size(); ++i) {
    if (index.items[i].key == key) return i;
  }
  return index.items.size();
}

// A value whose idf marks a word that few capabilities hold.
bool telling(const CapabilityIndex& index, const std::string& word, float threshold) {
  const auto found = index.idf.find(word);
  return found != index.idf.end() && found->second >= threshold;
}

void read_choices(ReadingState& state) {
  const std::vector<std::string>& pieces = state.question.parts;
  for (const InputSpec* input : free_choice_inputs(state.procedure, state.inputs)) {
    const std::string* found = nullptr;
    std::size_t written = 0;
    for (const std::string& choice : input->choices) {
      const std::vector<std::string> words = phrase_words(choice);
      if (words.empty() || words.size() > pieces.size()) continue;
      bool seen = false;
      for (std::size_t at = 0; at + words.size() <= pieces.size() && !seen; ++at) {
        seen = std::equal(words.begin(), words.end(), pieces.begin() + static_cast<std::ptrdiff_t>(at));
      }
      if (seen) {
        ++written;
        if (!found) found = &choice;
      }
    }
    if (written == 1) {
      input_map_insert(state.inputs, input->symbol, InputValue::text(*found));
    } else if (written > 1) {
      state.doubts.push_back({.kind = DoubtKind::SeveralValues, .input = input->symbol});
    }
  }
}

// Consecutive word pairs of a text outside its brackets, normalised, stop
// words left out.
std::vector<std::pair<std::string, std::string>> word_pairs(std::string_view text) {
  std::string plain;
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    if (depth == 0) plain.push_back(c == '-' ? ' ' : c);
    if (c == ')' && depth > 0) --depth;
  }
  std::vector<std::string> words;
  for (const Token& t : tokenize_question(plain)) {
    if (t.kind == TokenKind::Word && !is_stop_word(t.word.normal)) words.push_back(t.word.normal);
  }
  std::vector<std::pair<std::string, std::string>> out;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) out.emplace_back(words[i], words[i + 1]);
  return out;
}

std::optional<std::string> mentioned_pair(const ProcedureSpec& procedure, const InputSpec& input,
                                          std::span<const Token> tokens) {
  std::optional<std::string> found;
  for (const auto& pair : word_pairs(input.meaning)) {
    if (is_generic_asked_word(pair.first) || is_generic_asked_word(pair.second)) continue;
    for (std::size_t i = 0; i + 1 < tokens.size() && !found; ++i) {
      const Token& a = tokens[i];
      const Token& b = tokens[i + 1];
      if (a.kind == TokenKind::Word && b.kind == TokenKind::Word && a.word.normal == pair.first &&
          b.word.normal == pair.second) {
        found = a.word.bare + " " + b.word.bare;
      }
    }
    if (!found) continue;
    // Said by another input's meaning too, it tells nothing of this one.
    for (const InputSpec& other : procedure.inputs) {
      if (&other == &input) continue;
      const auto theirs = word_pairs(other.meaning);
      if (std::find(theirs.begin(), theirs.end(), pair) != theirs.end()) {
        found.reset();
        break;
      }
    }
    if (found) return found;
  }
  return std::nullopt;
}

void collect_inputs(float threshold, ReadingState& state, Reading& reading) {
  const ProcedureSpec& procedure = state.procedure;
  const CapabilityIndex& index = state.index;
  const std::span<const Token> tokens = state.tokens;
  const WordSet& question_words = state.question.words;
  for (const InputSpec& input : procedure.inputs) {
    std::optional<InputValue> value = input_map_remove(state.inputs, input.symbol);
    if (value) {
      reading.inputs.emplace_back(input.symbol, std::move(*value));
    } else if (input.required) {
      reading.needs.push_back(input.symbol);
    } else if (input.type != "choice") {
      // A word the capability also uses for its name, its results or its
      // other inputs ("strip" of a strip load) says nothing of this input.
      WordSet elsewhere = word_set_from_list(search_words(procedure.name));
      for (const InputSpec& other : procedure.inputs) {
        if (&other != &input) extend(elsewhere, other.meaning);
      }
      for (const OutputSpec& output : procedure.outputs) extend(elsewhere, output.meaning);
      bool mentioned = false;
      for (const std::string& w : search_words(input.meaning)) {
        if (is_generic_asked_word(w) || elsewhere.contains(w)) continue;
        if (question_words.contains(w) && telling(index, w, threshold)) {
          state.doubts.push_back(
              {.kind = DoubtKind::OptionalMentioned, .input = input.symbol, .words = written_word(tokens, w)});
          mentioned = true;
          break;
        }
      }
      // Two words the input's meaning says together and no other meaning
      // does outside its brackets ("water table" of a water-table ratio).
      if (!mentioned) {
        if (const std::optional<std::string> pair = mentioned_pair(procedure, input, tokens)) {
          state.doubts.push_back({.kind = DoubtKind::OptionalMentioned, .input = input.symbol, .words = *pair});
        }
      }
    }
  }
}



// "all C = 120" fills the list C with as many items as every other list
// placed has; lists of different lengths or none leave it out.
void place_each_values(ReadingState& state) {
  if (state.each.empty()) return;
  const ProcedureSpec& procedure = state.procedure;
  // Lists of the same things as the one filled (the pipe lengths beside the
  // C "of each pipe"; not the demands "at nodes"): the word after "each" or
  // before "order" in its meaning, when it says one.
  const auto counted_thing = [](std::string_view meaning) {
    const std::vector<std::string> words = phrase_words(meaning);
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      if (words[i] == "each") return normalize_word(words[i + 1]);
      if (words[i + 1] == "order") return normalize_word(words[i]);
    }
    return std::string();
  };
  const auto lists_length = [&](const std::string& thing) {
    std::optional<std::size_t> length;
    bool agree = true;
    for (const InputSpec& input : procedure.inputs) {
      const auto found = state.inputs.find(input.symbol);
      if (input.type != "vector" || found == state.inputs.end() || !found->second.is_json()) continue;
      if (!thing.empty()) {
        const std::vector<std::string> words = phrase_words(input.meaning);
        if (std::none_of(words.begin(), words.end(), [&](const std::string& w) { return normalize_word(w) == thing; })) {
          continue;
        }
      }
      const std::size_t size = found->second.as_json().items().size();
      agree = agree && (!length || *length == size);
      length = size;
    }
    return agree ? length : std::nullopt;
  };
  for (const auto& [symbol, value] : state.each) {
    const InputSpec* input = nullptr;
    for (const InputSpec& i : procedure.inputs) input = i.symbol == symbol ? &i : input;
    const std::optional<std::size_t> length = lists_length(input != nullptr ? counted_thing(input->meaning) : "");
    const bool agree = length.has_value();
    if (!agree || !length || *length < 2 || state.inputs.contains(symbol)) {
      ++state.unread;
      state.unplaced.push_back(symbol + " = " + float_repr(value));
      continue;
    }
    Json list = Json::array();
    for (std::size_t k = 0; k < *length; ++k) list.push_back(Json::number(float_repr(value)));
    input_map_insert(state.inputs, symbol, InputValue::json(std::move(list)));
  }
}

}  // namespace

bool is_operator_word(std::string_view word) {
  return std::find(OPERATOR_WORDS.begin(), OPERATOR_WORDS.end(), word) != OPERATOR_WORDS.end();
}

float mention_threshold(std::size_t item_count) {
  const float ratio = static_cast<float>(item_count) / 15.0f + 1.0f;
  return static_cast<float>(std::log(static_cast<double>(ratio)));
}

AskedResult check_target_wording(const Question& question, const ProcedureSpec& procedure, Reading& reading) {
  const WordSet& question_words = question.words;
  const AskedResult asked = find_asked_result(procedure, question);
  reading.target = asked.symbol;
  if (!reading.target) {
    reading.doubts.push_back({DoubtKind::NoResultNamed});
    return asked;
  }
  const OutputSpec* output = output_of(procedure, reading.target);
  // An output asked for by its own symbol needs no qualifier said.
  if (!output || asked.by_symbol) return asked;
  std::vector<std::string> head = meaning_head_words(output->meaning);
  if (head.empty()) return asked;
  // A result that no other result shares its quantity with ("mean velocity"
  // beside no other velocity) is asked for by the quantity alone, unless
  // the qualifier is a word of the capability's name ("critical depth").
  const std::string quantity = normalize_word(head.back());
  const bool shared_quantity = std::any_of(procedure.outputs.begin(), procedure.outputs.end(), [&](const OutputSpec& o) {
    if (&o == output) return false;
    const std::vector<std::string> other = meaning_head_words(o.meaning);
    return !other.empty() && normalize_word(other.back()) == quantity;
  });
  const WordSet own_name = name_words(procedure.name);
  head.pop_back();  // the quantity itself; the words before it qualify it
  std::vector<std::string> pieces;
  for (const std::string& word : head) {
    for (std::string& piece : split_pieces(word, '-')) pieces.push_back(std::move(piece));
  }
  // A qualifier every other result of the quantity holds too ("vertical"
  // of the total, effective and pore stresses) tells none of them apart.
  const auto shared_by_all = [&](const std::string& word) {
    if (!shared_quantity) return false;
    return std::all_of(procedure.outputs.begin(), procedure.outputs.end(), [&](const OutputSpec& o) {
      if (&o == output) return true;
      const std::vector<std::string> other = meaning_head_words(o.meaning);
      if (other.empty() || normalize_word(other.back()) != quantity) return true;
      return std::any_of(other.begin(), other.end(), [&](const std::string& w) { return normalize_word(w) == word; });
    });
  };
  std::size_t position = 0;
  std::optional<std::string> unsaid = next_distinct_word(pieces, position, question_words);
  while (unsaid && shared_by_all(*unsaid)) unsaid = next_distinct_word(pieces, position, question_words);
  if (unsaid) {
    if ((shared_quantity || own_name.contains(*unsaid) || !question.asks) &&
        !told_by_other_words(procedure, *output, quantity, question_words)) {
      reading.doubts.push_back({.kind = DoubtKind::UnsaidQualifier, .words = written_word(output->meaning, *unsaid)});
    }
  }
  return asked;
}

void check_foreign_words(const Question& question, const ProcedureSpec& procedure, const CapabilityIndex& index,
                         float threshold, std::vector<Doubt>& doubts) {
  const std::span<const Token> tokens = question.tokens;
  const std::size_t item = item_position(index, procedure.key);
  if (item == index.items.size()) return;
  const auto mentions = [&](const std::string& word) { return item_has_word(index.items, item, word); };
  const auto report = [&](std::string_view found) {
    doubts.push_back({.kind = DoubtKind::ForeignWord, .words = std::string(found)});
  };

  // An engineer's word for one the capability mentions ("LP3") is its own.
  const auto own_synonym = [&](const Token& t) { return std::any_of(t.also.begin(), t.also.end(), mentions); };
  for (const Token& t : tokens) {
    if (t.unit || !capital_word(t, true)) continue;
    // "S0=3.5e-4" names the capability's own bed slope S.
    if (input_named_by(procedure, t.text, *question.model_words) != nullptr) continue;
    const std::string& word = t.word.normal;
    if (index.idf.contains(word) && !mentions(word) && !own_synonym(t)) return report(t.word.bare);
  }

  const std::size_t start = question.clause_start;
  const std::size_t end = question.clause_end;
  const bool gives_percent = std::any_of(procedure.outputs.begin(), procedure.outputs.end(), [](const OutputSpec& o) {
    return o.meaning.find("(%)") != std::string::npos;
  });
  int aside = 0;  // "(area divided by top width)" explains; it asks nothing
  for (std::size_t i = start; i < end && i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    aside += t.text == "(" ? 1 : t.text == ")" && aside > 0 ? -1 : 0;
    if (t.unit || aside > 0) continue;
    if (t.kind == TokenKind::Word) {
      // "β = 0°" names an input of this capability by its symbol.
      if (input_named_by(procedure, t.text, *question.model_words) != nullptr) continue;
      const bool capital = capital_word(t, false);
      for (const WordForm& form : word_pieces(t)) {
        const std::string& piece = form.normal;
        if (is_stop_word(piece) || char_count(piece) < 2) continue;
        // "in percent" asks for a result the capability gives in %.
        if ((piece == "percent" || piece == "percentage") && gives_percent) continue;
        if (mentions(piece) || own_synonym(t)) continue;
        if (capital || is_operator_word(piece) || telling(index, piece, threshold)) return report(form.bare);
      }
    } else if (is_operator_sign(t)) {
      // "K in cm/s?" asks in a unit; its "/" divides nothing.
      const bool in_unit = t.text == "/" && i > start && i + 1 < end && !t.after_space &&
                           !tokens[i + 1].after_space && tokens[i + 1].kind == TokenKind::Word &&
                           (tokens[i - 1].kind == TokenKind::Word || tokens[i - 1].unit) &&
                           static_cast<bool>(parse_unit(tokens[i - 1].text + "/" + tokens[i + 1].text));
      // "1.8 m x 2.7 m" gives the sides of an area; its sign multiplies nothing asked.
      const bool sides = t.text == "*" && i > start && i + 1 < end && tokens[i + 1].kind == TokenKind::Number &&
                         (tokens[i - 1].kind == TokenKind::Number || tokens[i - 1].unit);
      if (!in_unit && !sides) return report(t.text);
    }
  }
}

void check_siblings(const ProcedureSpec& procedure, const CapabilityIndex& index, const Model& model,
                    const WordSet& question_words, const AskedResult& asked, std::vector<Doubt>& doubts) {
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
  const WordSet own = name_words(procedure.name);
  const OutputSpec* target = output_of(procedure, asked.symbol);
  const std::string quantity = target != nullptr ? quantity_word(target->meaning) : std::string();
  std::size_t looked = 0;
  for (std::string_view key : keys) {
    if (key == procedure.key) continue;
    if (looked++ == 64) break;
    const ProcedureSpec* sibling = find_capability(model.procedures, key);
    if (!sibling) continue;
    const WordSet theirs = name_words(sibling->name);
    std::vector<std::string_view> differing;
    for (const std::string& w : own) {
      if (!theirs.contains(w)) differing.push_back(w);
    }
    if (differing.empty()) continue;
    const bool said = std::any_of(differing.begin(), differing.end(),
                                  [&](std::string_view w) { return question_words.contains(std::string(w)); });
    if (said) continue;
    // A question that names a result the sibling does not give, or asks
    // for what the sibling takes ("derive the unit hydrograph" beside its
    // convolution), tells the two apart.
    // A result asked for by its symbol is given by the sibling only under
    // that symbol; one asked for in words, by any result of its quantity.
    // "Fr?" asks for the result the capability gives first, which the
    // sibling gives only beside its own.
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
        if (asked.by_symbol) return o.symbol == target->symbol;
        return o.symbol == target->symbol || (!quantity.empty() && quantity_word(o.meaning) == quantity);
      });
      if (sibling_takes || !sibling_gives) continue;
    }
    sort_texts_small(differing);
    doubts.push_back({.kind = DoubtKind::SiblingWord,
                      .words = written_word(procedure.name, std::string(differing.front())),
                      .other = sibling->name,
                      .other_key = sibling->key});
  }
}

namespace {

// The asked phrase against the target and the inputs: the fit, and a doubt
// when an input shares more of the asked words than the target. A question
// that names no quantity asks for the primary output, so saying none is no
// doubt.
void fit_asked_phrase(const PhraseWords& phrase, const ProcedureSpec& procedure, Reading& reading) {
  WordSet asked;
  for (const auto* words : {&phrase.head_tokens, &phrase.complement_tokens}) {
    for (const Token* t : *words) {
      if (!skipped_word(t->word.normal)) word_set_insert(asked, t->word.normal);
      for (const std::string& w : t->also) word_set_insert(asked, w);
    }
  }
  const OutputSpec* target = output_of(procedure, reading.target);
  if (reading.target) {
    WordSet target_words;
    if (target) {
      target_words = word_set_from_list(search_words(target->meaning));
      word_set_insert(target_words, normalize_word(lower_text(target->symbol)));
    }
    const std::size_t shared = count_shared_words(asked, target_words);
    reading.fit = static_cast<float>(shared);
    if (*reading.target == procedure.primary) reading.fit += 1.5f;
    for (const InputSpec& input : procedure.inputs) {
      if (count_shared_words(asked, input_words(input)) > shared) {
        reading.doubts.push_back({.kind = DoubtKind::AskedInput, .input = input.symbol});
        break;
      }
    }
  }
}

// Every asked head word is a word of the capability.
void check_asked_head_words(const PhraseWords& phrase, const ProcedureSpec& procedure, const CapabilityIndex& index,
                            Reading& reading) {
  const OutputSpec* target = output_of(procedure, reading.target);
  WordSet vocabulary = word_set_from_list(search_words(procedure.name));
  extend(vocabulary, procedure.topic);
  for (const std::string& k : procedure.keywords) extend(vocabulary, k);
  if (target) {
    extend(vocabulary, target->meaning);
    const std::string symbol = lower_text(target->symbol);
    for (std::string& piece : split_pieces(symbol, '_')) {
      if (!piece.empty()) word_set_insert(vocabulary, std::move(piece));
    }
    word_set_insert(vocabulary, normalize_word(symbol));
  }
  // An asked word blocks the reading only when it names what the capability
  // does not give: one of its inputs written as a symbol, or a quantity that
  // other capabilities give ("velocity" of a head-loss reading). Other words
  // ("goes", "passes", "fill") say nothing against it.
  const auto names_other_result = [&](const Token& t, const std::string& word) {
    if (index.result_words.contains(word)) return true;
    return std::any_of(t.also.begin(), t.also.end(), [&](const std::string& w) {
      return index.result_words.contains(w) && !vocabulary.contains(w);
    });
  };
  for (const Token* t : phrase.head_tokens) {
    const std::string& word = t->word.normal;
    if (skipped_word(word)) continue;
    if (char_count(word) < 3) {
      const bool input_as_declared = std::any_of(procedure.inputs.begin(), procedure.inputs.end(),
                                                 [&](const InputSpec& i) { return i.symbol == t->text; });
      // The target's own symbol ("Q?", "find yc") names it.
      if (!input_as_declared && target && lower_text(target->symbol) == t->lower) continue;
      const bool input_symbol = std::any_of(procedure.inputs.begin(), procedure.inputs.end(),
                                            [&](const InputSpec& i) { return lower_text(i.symbol) == t->lower; });
      const bool output_symbol = std::any_of(procedure.outputs.begin(), procedure.outputs.end(),
                                             [&](const OutputSpec& o) { return lower_text(o.symbol) == t->lower; });
      if (input_as_declared || (input_symbol && !output_symbol)) {
        reading.doubts.push_back({.kind = DoubtKind::AskedSymbol, .words = word});
        break;
      }
      continue;
    }
    if (vocabulary.contains(word)) continue;
    if (std::any_of(t->also.begin(), t->also.end(), [&](const std::string& w) { return vocabulary.contains(w); })) {
      continue;
    }
    if (!names_other_result(*t, word)) continue;
    if (!t->pieces.empty()) {
      const bool known = std::all_of(t->pieces.begin(), t->pieces.end(), [&](const WordForm& piece) {
        const std::string& p = piece.normal;
        return char_count(p) <= 2 || skipped_word(p) || vocabulary.contains(p);
      });
      if (known) continue;
    }
    reading.doubts.push_back({.kind = DoubtKind::AskedNotWord, .words = t->word.bare});
    break;
  }
}

// The complement of the asked phrase names something of the capability.
void check_asked_complement(const PhraseWords& phrase, const ProcedureSpec& procedure, const CapabilityIndex& index,
                            Reading& reading) {
  if (phrase.complement.empty()) return;
  WordSet named = word_set_from_list(search_words(procedure.name));
  for (const OutputSpec& o : procedure.outputs) {
    extend(named, o.meaning);
    word_set_insert(named, normalize_word(lower_text(o.symbol)));
  }
  for (const InputSpec& i : procedure.inputs) {
    extend(named, i.meaning);
    word_set_insert(named, normalize_word(lower_text(i.symbol)));  // "Froude number for Q = ..."
  }
  for (const std::string& k : procedure.keywords) extend(named, k);
  for (const Token* t : phrase.complement_tokens) {
    // "of my rainfall-runoff model": a word before the complement's noun
    // only qualifies it.
    if (t != phrase.complement_tokens.back() && (t + 1)->kind == TokenKind::Word && t + 1 <= phrase.complement_tokens.back()) {
      continue;
    }
    for (const WordForm& form : word_pieces(*t)) {
      const std::string& piece = form.normal;
      if (piece.empty() || skipped_word(piece)) continue;
      // "the mean velocity of the flow": a word most capabilities share says
      // whose result it is, not which.
      if (!named.contains(piece) && index.result_words.contains(piece) &&
          telling(index, piece, mention_threshold(index.items.size()))) {
        reading.doubts.push_back({.kind = DoubtKind::ComplementUnnamed, .words = form.bare});
        return;
      }
    }
  }
}

}  // namespace

void check_asked_phrase(const Question& question, const ProcedureSpec& procedure, const CapabilityIndex& index,
                        Reading& reading) {
  // Without a head the asked phrase has no complement either.
  static const PhraseWords none;
  const PhraseWords& phrase = question.asked.head.empty() ? none : question.asked;
  fit_asked_phrase(phrase, procedure, reading);
  check_asked_head_words(phrase, procedure, index, reading);
  check_asked_complement(phrase, procedure, index, reading);
}

namespace {

// The value passes in the order a reading runs them: each takes only what
// the earlier ones left. What the words state ("hourly" depths) is placed
// before the single numbers: no input a number could take is left for it.
constexpr ReadingPass VALUE_PASSES[] = {place_stated_ratios, assign_symbol_values, place_tagged_values,
                                        place_stated_points, place_lists,          place_stated_records,
                                        place_worded_values, place_single_numbers, place_each_values,
                                        read_choices};

}  // namespace

Reading read_procedure(const Model& model, const CapabilityIndex& index, const ProcedureSpec& procedure,
                       const Question& question) {
  Reading reading;
  reading.key = procedure.key;
  ReadingState state(question, procedure, index, model.kinds);
  state.procedures = &model.procedures;
  const float threshold = mention_threshold(index.items.size());

  for (const ReadingPass pass : VALUE_PASSES) pass(state);
  collect_inputs(threshold, state, reading);
  reading.unread = state.unread;
  reading.unplaced = std::move(state.unplaced);
  reading.unknown_units = std::move(state.unknown_units);
  reading.unfit = state.unfit;
  reading.negations_read = std::move(state.negations_read);
  reading.doubts = std::move(state.doubts);

  const AskedResult asked = check_target_wording(question, procedure, reading);
  check_foreign_words(question, procedure, index, threshold, reading.doubts);
  check_siblings(procedure, index, model, question.words, asked, reading.doubts);
  check_asked_phrase(question, procedure, index, reading);
  return reading;
}

}  // namespace qv
