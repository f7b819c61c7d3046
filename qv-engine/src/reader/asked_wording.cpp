#include "qv/reader/asked_wording.hpp"

#include <algorithm>

#include "question/text_chars.hpp"
#include "qv/base/number_text.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/phrases.hpp"
#include "qv/question/scoring.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/symbol_values.hpp"

namespace qv {

namespace {

bool skipped_word(std::string_view word) { return is_stop_word(word) || is_generic_asked_word(word); }

// The asked head words, one blank between them.
std::string head_text(const PhraseWords& phrase) {
  std::string out;
  for (const std::string& w : phrase.head) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The question says a word of the output's meaning, besides its quantity,
// that no other output's meaning holds: "angle of the Kf line" is the slope
// angle of that line, not the friction angle, though "slope" is unsaid.
bool told_by_other_words(const ProcedureSpec& procedure, const OutputSpec& output, const std::string& quantity,
                         const WordSet& question_words) {
  if (procedure.outputs.size() < 2) return false;
  WordSet others;
  for (const OutputSpec& o : procedure.outputs) {
    if (&o != &output) extend_words(others, o.meaning);
  }
  return std::ranges::any_of(search_words(output.meaning), [&](const std::string& w) {
    return w != quantity && char_count(w) >= 2 && !is_generic_asked_word(w) && !others.contains(w) &&
           question_words.contains(w);
  });
}

// "Allowable friction loss is 10 m. Is it within the limit?": a plain name
// the model gives the output, said anywhere in the question, names it.
bool named_by_plain_name(const Question& question, const ProcedureSpec& procedure, const OutputSpec& output) {
  const std::span<const Token> tokens = question.tokens;
  for (const OutputNames& row : question.model_words->output_names) {
    if (row.capability != procedure.key || row.output != output.symbol) continue;
    for (const std::vector<std::string>& words : row.lowers) {
      // One word alone ("capacity", "length") is too common to name a result.
      if (words.size() < 2) continue;
      const auto same = [](const Token& t, const std::string& w) { return t.lower == w; };
      if (std::search(tokens.begin(), tokens.end(), words.begin(), words.end(), same) != tokens.end()) return true;
    }
  }
  return false;
}

// The asked phrase against the target and the inputs: the fit, and a doubt
// when an input shares more of the asked words than the target. A question
// that names no quantity asks for the primary output, so saying none is no
// doubt.
void fit_asked_phrase(const PhraseWords& phrase, const ProcedureSpec& procedure, const ProcedureWords& own,
                      const AskedResult& result, Reading& reading) {
  WordSet asked;
  std::vector<const Token*> asked_tokens;
  for (const auto* words : {&phrase.head_tokens, &phrase.complement_tokens}) {
    for (const Token* t : *words) {
      if (!skipped_word(t->word.normal)) word_set_insert(asked, t->word.normal);
      for (const std::string& w : t->also) word_set_insert(asked, w);
      asked_tokens.push_back(t);
    }
  }
  // A word and the words a synonym gives it count once: "obs" (observed)
  // names the observed values no more than "observed" would.
  const auto shared_tokens = [&](const WordSet& set) {
    return static_cast<std::size_t>(std::count_if(asked_tokens.begin(), asked_tokens.end(), [&](const Token* t) {
      const bool own = !skipped_word(t->word.normal) && set.contains(t->word.normal);
      return own || std::any_of(t->also.begin(), t->also.end(), [&](const std::string& w) { return set.contains(w); });
    }));
  };
  if (!reading.target) return;
  const OutputSpec* target = output_of(procedure, reading.target);
  WordSet target_words;
  if (target) {
    target_words = word_set_from_list(search_words(target->meaning));
    word_set_insert(target_words, normalize_word(lower_text(target->symbol)));
  }
  // The words named the same quantity in another unit: they count for it.
  if (const OutputSpec* named = output_of(procedure, result.named)) extend_words(target_words, named->meaning);
  // So do the words of the plain name it was asked by ("water soaked in").
  if (result.by_name) extend_words(target_words, result.name);
  const std::size_t shared = count_shared_words(asked, target_words);
  reading.fit = static_cast<float>(shared);
  if (*reading.target == procedure.primary) reading.fit += 1.5f;
  // "kirpich tc for a ... longest flow path": a head that names the
  // target is not outnamed by the words of its complement.
  const std::size_t head_count = phrase.head_tokens.size();
  const auto head_shares = [&](const WordSet& set) {
    return static_cast<std::size_t>(std::count_if(asked_tokens.begin(), asked_tokens.begin() + head_count,
                                                  [&](const Token* t) { return set.contains(t->word.normal); }));
  };
  const bool head_names_target = head_shares(target_words) > 0;
  const auto outnamed = [&](const WordSet& words) {
    return count_shared_words(asked, words) > shared && shared_tokens(words) > shared_tokens(target_words) &&
           (!head_names_target || head_shares(words) > head_shares(target_words));
  };
  const auto input = std::ranges::find_if(own.inputs, outnamed);
  // "over a 25 yr design life?": words right after a value that name an
  // input name that value; they ask nothing.
  // "how far does the water drop" asks for the drawdown its kind and
  // verb name, not the distance "far" may mean.
  if (input != own.inputs.end() && !phrase.after_value && !result.by_kind) {
    const std::size_t k = static_cast<std::size_t>(input - own.inputs.begin());
    reading.doubts.push_back({.kind = DoubtKind::AskedInput, .input = procedure.inputs[k].symbol});
  }
}

// Every asked head word is a word of the capability, its target's plain
// names in the model's words included ("how much water has soaked in").
void check_asked_head_words(const PhraseWords& phrase, const Question& question, const ProcedureSpec& procedure,
                            const CapabilityIndex& index, const AskedResult& asked, Reading& reading) {
  const OutputSpec* target = output_of(procedure, reading.target);
  const std::shared_ptr<const ProcedureWords> own = procedure_words_of(question, procedure);
  WordSet vocabulary = own->about;
  for (const OutputNames& row : question.model_words->output_names) {
    // "F_mm" is asked by the names of "F": the one quantity in another unit.
    const OutputSpec* named = row.capability == procedure.key && target ? output_of(procedure, row.output) : nullptr;
    if (named && without_asides(named->meaning) == without_asides(target->meaning)) {
      for (const std::string& name : row.names) extend_words(vocabulary, name);
    }
  }
  if (const OutputSpec* named = output_of(procedure, asked.named)) {
    word_set_extend(vocabulary, own->output_search[static_cast<std::size_t>(named - procedure.outputs.data())]);
  }
  if (target) {
    // Its meaning's words and its symbol's, whole and cut at "_".
    const WordSet& words = own->outputs[static_cast<std::size_t>(target - procedure.outputs.data())];
    vocabulary.insert(words.begin(), words.end());
    word_set_insert(vocabulary, normalize_word(lower_text(target->symbol)));
  }
  // An asked word blocks the reading only when it names what the capability
  // does not give: one of its inputs written as a symbol, or a quantity that
  // other capabilities give ("velocity" of a head-loss reading). Other words
  // ("goes", "passes", "fill") say nothing against it.
  // A word the capability never says, where another capability's result
  // is named by every asked word, asks for that one's ("minimum specific
  // energy" beside the specific energy at a stated depth).
  const auto named_elsewhere = [&]() -> const ProcedureSpec* {
    std::vector<std::string> asked;
    for (const Token* t : phrase.head_tokens) {
      if (!skipped_word(t->word.normal)) asked.push_back(t->word.normal);
    }
    const auto names = [&](const std::vector<std::string>& head) {
      return std::all_of(asked.begin(), asked.end(), [&](const std::string& w) {
        return std::any_of(head.begin(), head.end(), [&](const std::string& h) { return normalize_word(h) == w; });
      });
    };
    const CapabilityWords* all = question.capability_words;
    for (std::size_t k = 0; all != nullptr && asked.size() >= 2 && k < all->procedures.size(); ++k) {
      const ProcedureWords& other = all->procedures[k];
      if (other.key != procedure.key && std::any_of(other.output_heads.begin(), other.output_heads.end(), names)) {
        return all->first + k;
      }
    }
    return nullptr;
  };
  const auto names_other_result = [&](const Token& t, const std::string& word) {
    return index.result_words.contains(word) || std::ranges::any_of(t.also, [&](const std::string& w) {
      return index.result_words.contains(w) && !vocabulary.contains(w);
    });
  };
  for (const Token* t : phrase.head_tokens) {
    const std::string& word = t->word.normal;
    if (skipped_word(word)) continue;
    // "far" of "how far will it settle" asked by its kind.
    if (asked.by_kind && t < question.tokens.data() + asked.kind_words_end) continue;
    if (char_count(word) < 3) {
      const bool input_as_declared = std::any_of(procedure.inputs.begin(), procedure.inputs.end(),
                                                 [&](const InputSpec& i) { return i.symbol == t->text; });
      const bool input_symbol = std::any_of(procedure.inputs.begin(), procedure.inputs.end(),
                                            [&](const InputSpec& i) { return lower_text(i.symbol) == t->lower; });
      const bool output_symbol = std::any_of(procedure.outputs.begin(), procedure.outputs.end(),
                                             [&](const OutputSpec& o) { return lower_text(o.symbol) == t->lower; });
      // The target's own symbol ("Q?", "find yc") names it, as any output's does.
      if (input_as_declared || (input_symbol && !output_symbol)) {
        reading.doubts.push_back({.kind = DoubtKind::AskedSymbol, .words = word});
        break;
      }
      continue;
    }
    if (vocabulary.contains(word)) continue;
    // "peak flow" stands for the peak runoff: "peak" still says itself.
    const bool own_word = std::ranges::find(t->also, word) != t->also.end();
    if (!own_word && std::ranges::any_of(t->also, [&](const auto& w) { return vocabulary.contains(w); })) continue;
    if (const ProcedureSpec* other = own->all.contains(word) ? nullptr : named_elsewhere()) {
      reading.doubts.push_back({.kind = DoubtKind::ResultElsewhere, .words = head_text(phrase),
                                .other = other->name, .other_key = other->key});
      break;
    }
    if (!names_other_result(*t, word)) continue;
    const auto known = [&](const WordForm& piece) {
      return char_count(piece.normal) <= 2 || skipped_word(piece.normal) || vocabulary.contains(piece.normal);
    };
    if (!t->pieces.empty() && std::ranges::all_of(t->pieces, known)) continue;
    reading.doubts.push_back({.kind = DoubtKind::AskedNotWord, .words = t->word.bare});
    break;
  }
}

}  // namespace

AskedResult check_target_wording(const Question& question, const ProcedureSpec& procedure, Reading& reading) {
  const WordSet& question_words = question.words;
  const AskedResult asked = find_asked_result(procedure, question);
  reading.target = asked.symbol;
  // "Q100" beside T = 50 years: the two say different return periods,
  // wherever in the question the symbol is written.
  const auto given_twice = [&](const std::string& input, double value, const std::string& words) {
    for (const auto& [symbol, v] : reading.inputs) {
      const bool same = (v.is_float() && v.as_float() == value) || (v.is_int() && static_cast<double>(v.as_int()) == value);
      if (symbol == input && !same) reading.doubts.push_back({.kind = DoubtKind::GivenTwice, .input = symbol, .words = words});
    }
  };
  for (const Token& t : question.tokens) {
    if (asked.subscript || t.kind != TokenKind::Word) continue;
    if (const auto sub = output_with_subscript_value(procedure, t.text)) given_twice(sub->input, sub->value, t.text);
  }
  if (asked.subscript) {
    given_twice(asked.subscript->first, asked.subscript->second, float_repr(asked.subscript->second));
    // "Q50?" with no return period stated: the subscript says it.
    const auto need = std::find(reading.needs.begin(), reading.needs.end(), asked.subscript->first);
    if (need != reading.needs.end()) {
      reading.needs.erase(need);
      reading.inputs.emplace_back(asked.subscript->first, InputValue::real(asked.subscript->second));
    }
  }
  if (!asked.not_given.empty()) {
    reading.doubts.push_back({.kind = DoubtKind::ForeignWord, .words = asked.not_given});
    return asked;
  }
  if (!reading.target) {
    reading.doubts.push_back({DoubtKind::NoResultNamed});
    return asked;
  }
  // "What is the specific yield?", "I meant the instantaneous unit
  // hydrograph": an asked quantity, or a qualifier some capability says, that
  // the capability never says names none of its results, not its first.
  const std::vector<const Token*>& asked_head = question.asked.head_tokens;
  const std::span<const Token> tokens = question.tokens;
  // Said as a thing ("the ..."), not a unit ("how many litres") or a label ("trial 2").
  const bool thing = !asked_head.empty() && asked_head.front() > tokens.data() &&
                     (asked_head.front() - 1)->lower == "the" && !unit_word(*asked_head.back()) &&
                     (asked_head.back() == &tokens.back() || (asked_head.back() + 1)->kind != TokenKind::Number);
  // A sentence that takes back or narrows the ask ("I only need the ...") names the result anew.
  const ModelWords& model = *question.model_words;
  const std::shared_ptr<const ProcedureWords> words = procedure_words_of(question, procedure);
  bool replaced = false;
  for (std::size_t i = thing ? static_cast<std::size_t>(asked_head.front() - tokens.data()) : 0;
       i > 0 && !replaced && !tokens[i].after_line && tokens[i - 1].text.find_first_of(".?!") == std::string::npos; --i) {
    replaced = ModelWords::holds(model.revising_words, tokens[i - 1].lower) ||
               ModelWords::holds(model.narrowing_words, tokens[i - 1].lower);
  }
  if ((asked.by_default || (replaced && !asked.by_symbol)) && thing) {
    const WordSet all = capability_text_words(question, procedure);
    // The quantity asked is a word of its name or results ("slope" of a side slope is not).
    WordSet results = words->about;
    for (const WordSet& o : words->outputs) results.insert(o.begin(), o.end());
    const auto unsaid = [&](const Token* t) {
      const WordSet& said = t == asked_head.back() || replaced ? results : all;
      const std::string& word = t->word.normal;
      // "inflow": a word it says with something before.
      const auto tail = [&](const std::string& w) { return char_count(w) >= 4 && word.ends_with(w); };
      if (char_count(word) < 4 || t->unit || skipped_word(word) || said_in(*t, said) ||
          std::any_of(said.begin(), said.end(), tail)) {
        return false;
      }
      // "dischrage": a slip of the pen over its last word, no word of the model's own.
      const std::size_t at = static_cast<std::size_t>(t - question.tokens.data());
      if (replaced || (at < question.model_said.size() && question.model_said[at])) return true;
      return t == asked_head.back() && fuzzy_word_match(std::vector<std::string>(said.begin(), said.end()), word, false).empty();
    };
    if (std::any_of(asked_head.begin(), asked_head.end(), unsaid)) {
      reading.doubts.push_back({.kind = DoubtKind::AskedNotWord, .words = head_text(question.asked)});
    }
  }
  // The output the words named, before the unit asked moved it.
  const OutputSpec* output = output_of(procedure, asked.named ? asked.named : reading.target);
  // An output asked for by its own symbol needs no qualifier said.
  if (!output || asked.by_symbol || asked.by_name || asked.by_kind) return asked;
  const auto heads_of = [&](const OutputSpec& o) -> const std::vector<std::string>& {
    return words->output_heads[static_cast<std::size_t>(&o - procedure.outputs.data())];
  };
  std::vector<std::string> head = heads_of(*output);
  if (head.empty()) return asked;
  // A result that no other result shares its quantity with ("mean velocity"
  // beside no other velocity) is asked for by the quantity alone, unless
  // the qualifier is a word of the capability's name ("critical depth").
  const std::string quantity = normalize_word(head.back());
  const bool shared_quantity = std::any_of(procedure.outputs.begin(), procedure.outputs.end(), [&](const OutputSpec& o) {
    if (&o == output) return false;
    const std::vector<std::string>& other = heads_of(o);
    return !other.empty() && normalize_word(other.back()) == quantity;
  });
  const WordSet& own_name = words->name;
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
      const std::vector<std::string>& other = heads_of(o);
      if (other.empty() || normalize_word(other.back()) != quantity) return true;
      return std::any_of(other.begin(), other.end(), [&](const std::string& w) { return normalize_word(w) == word; });
    });
  };
  // "run off" says "runoff": two words written apart say the word they join.
  const auto said_apart = [&](const std::string& word) {
    return std::adjacent_find(tokens.begin(), tokens.end(), [&](const Token& a, const Token& b) {
             return a.kind == TokenKind::Word && b.kind == TokenKind::Word && a.lower + b.lower == word;
           }) != tokens.end();
  };
  std::size_t position = 0;
  std::optional<std::string> unsaid = next_distinct_word(pieces, position, question_words);
  while (unsaid && (shared_by_all(*unsaid) || said_apart(*unsaid))) {
    unsaid = next_distinct_word(pieces, position, question_words);
  }
  if (unsaid) {
    // Words that ask nothing name the capability; its first result is meant
    // ("manning vel for hyd radius 0.75 m ...").
    const bool title_of_first = !question.asks && output->symbol == procedure.primary;
    if ((shared_quantity || own_name.contains(*unsaid) || (!question.asks && !title_of_first)) &&
        !told_by_other_words(procedure, *output, quantity, question_words) &&
        !named_by_plain_name(question, procedure, *output)) {
      reading.doubts.push_back({.kind = DoubtKind::UnsaidQualifier, .words = written_word(output->meaning, *unsaid)});
    }
  }
  return asked;
}

void check_asked_phrase(const Question& question, const ProcedureSpec& procedure, const CapabilityIndex& index,
                        const AskedResult& asked, Reading& reading) {
  // Without a head the asked phrase has no complement either.
  static const PhraseWords none;
  const PhraseWords& phrase = question.asked.head.empty() ? none : question.asked;
  fit_asked_phrase(phrase, procedure, *procedure_words_of(question, procedure), asked, reading);
  check_asked_head_words(phrase, question, procedure, index, asked, reading);
}

}  // namespace qv
