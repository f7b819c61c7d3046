#include "qv/reader/procedure_reader.hpp"

#include <algorithm>
#include <optional>

#include "qv/question/phrases.hpp"
#include "qv/question/search_words.hpp"
#include "qv/reader/asked_wording.hpp"
#include "qv/reader/choices.hpp"
#include "qv/reader/comparison_values.hpp"
#include "qv/reader/each_values.hpp"
#include "qv/reader/foreign_words.hpp"
#include "qv/reader/indexed_values.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/reading_state.hpp"
#include "qv/reader/revisions.hpp"
#include "qv/reader/single_numbers.hpp"
#include "qv/reader/stated_lists.hpp"
#include "qv/reader/stated_points.hpp"
#include "qv/reader/stated_ratios.hpp"
#include "qv/reader/stated_records.hpp"
#include "qv/reader/stations.hpp"
#include "qv/reader/symbol_values.hpp"
#include "qv/reader/tagged_values.hpp"
#include "qv/reader/worded_values.hpp"

namespace qv {

namespace {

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

bool says_pair(std::string_view text, const std::pair<std::string, std::string>& pair) {
  const auto pairs = word_pairs(text);
  return std::ranges::find(pairs, pair) != pairs.end();
}

// A pair of words of a result's meaning in the asking clause, with no value
// after it there, asks for that result ("what is the initial abstraction?").
bool asks_for_output(const ProcedureSpec& procedure, const Question& q, std::size_t at,
                     const std::pair<std::string, std::string>& pair) {
  if (at < q.clause_start || at >= q.clause_end) return false;
  const auto value = [](const Token& t) { return t.kind == TokenKind::Number || t.kind == TokenKind::List; };
  if (std::any_of(q.tokens.begin() + at, q.tokens.begin() + std::min(q.clause_end, q.tokens.size()), value)) return false;
  return std::any_of(procedure.outputs.begin(), procedure.outputs.end(),
                     [&](const OutputSpec& o) { return says_pair(o.meaning, pair); });
}

std::optional<std::string> mentioned_pair(const ProcedureSpec& procedure, const InputSpec& input, const Question& q) {
  const std::span<const Token> tokens = q.tokens;
  std::optional<std::string> found;
  for (const auto& pair : word_pairs(input.meaning)) {
    if (is_generic_asked_word(pair.first) || is_generic_asked_word(pair.second)) continue;
    const auto also_says = [&](const Token& t) {
      return std::ranges::find(t.also, pair.first) != t.also.end() && std::ranges::find(t.also, pair.second) != t.also.end();
    };
    for (std::size_t i = 0; i + 1 < tokens.size() && !found; ++i) {
      const Token& a = tokens[i];
      const Token& b = tokens[i + 1];
      if (a.kind == TokenKind::Word && b.kind == TokenKind::Word && a.word.normal == pair.first &&
          b.word.normal == pair.second && !asks_for_output(procedure, q, i, pair)) {
        found = a.word.bare + " " + b.word.bare;
      }
    }
    // An engineer's word for the pair ("groundwater at" for "water table").
    for (std::size_t i = 0; i < tokens.size() && !found; ++i) {
      const Token& t = tokens[i];
      if (also_says(t) && !asks_for_output(procedure, q, i, pair)) {
        // The whole noun the words were said by ("ground water"), not its first word.
        found = t.word.bare;
        if (i + 1 < tokens.size() && tokens[i + 1].kind == TokenKind::Word && !tokens[i + 1].unit) {
          const Token& next = tokens[i + 1];
          if (also_says(next) && (next.word.normal == pair.first || next.word.normal == pair.second)) {
            *found += " " + next.word.bare;
          }
        }
      }
    }
    if (!found) continue;
    // Said by another input's meaning too, it tells nothing of this one.
    const auto says = [&](const InputSpec& other) { return &other != &input && says_pair(other.meaning, pair); };
    if (std::none_of(procedure.inputs.begin(), procedure.inputs.end(), says)) return found;
    found.reset();
  }
  return std::nullopt;
}

// "initial outflow (default: the first inflow)": the meaning without a note of
// a default taken from another value; a default number ("default 0") stays.
std::string without_default_note(std::string_view meaning) {
  const std::size_t open = meaning.find('(');
  const std::size_t close = meaning.find(')', open == std::string_view::npos ? 0 : open);
  if (open == std::string_view::npos || close == std::string_view::npos) return std::string(meaning);
  const std::string_view note = meaning.substr(open, close - open);
  if (note.find("default") == std::string_view::npos || note.find_first_of("0123456789") != std::string_view::npos) {
    return std::string(meaning);
  }
  return std::string(meaning.substr(0, open)) + std::string(meaning.substr(close + 1));
}

// "Initial outflow = first inflow": the input's name, words of equality, then
// every word of its meaning's default note, in order, ending the phrase, leave
// the input at that default ("twice the first inflow" does not).
bool default_said(std::span<const Token> tokens, std::string_view meaning) {
  constexpr std::string_view EQUAL[] = {"=", ":", "is", "be", "equal", "equals", "to", "the", "same", "as", "taken", "set"};
  const std::string rest = without_default_note(meaning);
  if (rest.size() == meaning.size()) return false;
  const std::size_t open = meaning.find('(');
  std::vector<std::string> note = search_words(meaning.substr(open, meaning.find(')', open) - open));
  std::erase(note, "default");
  const std::vector<std::string> own = search_words(rest);
  if (note.empty() || own.empty()) return false;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k].kind != TokenKind::Word || std::ranges::find(own, tokens[k].word.normal) == own.end()) continue;
    std::size_t m = k + 1;
    while (m < tokens.size() && !tokens[m].after_line && is_one_of(tokens[m].lower, EQUAL)) ++m;
    if (m == k + 1) continue;
    std::size_t said = 0;
    while (said < note.size() && m + said < tokens.size() && !tokens[m + said].after_line &&
           tokens[m + said].word.normal == note[said]) {
      ++said;
    }
    const std::size_t end = m + said;
    const bool ends = end >= tokens.size() || tokens[end].after_line || tokens[end].kind == TokenKind::Punct;
    if (said == note.size() && ends) return true;
  }
  return false;
}

void collect_inputs(float threshold, ReadingState& state, Reading& reading) {
  const ProcedureSpec& procedure = state.procedure;
  const CapabilityIndex& index = state.index;
  const std::span<const Token> tokens = state.tokens;
  const WordSet& question_words = state.question.words;
  for (const InputSpec& input : procedure.inputs) {
    if (std::optional<InputValue> value = input_map_remove(state.inputs, input.symbol)) {
      reading.inputs.emplace_back(input.symbol, std::move(*value));
    } else if (input.required) {
      reading.needs.push_back(input.symbol);
    } else if (input.type != "choice" && std::ranges::find(state.absent_inputs, input.symbol) == state.absent_inputs.end() &&
               !default_said(tokens, input.meaning)) {
      // A word the capability also uses for its name, its results or its
      // other inputs ("strip" of a strip load) says nothing of this input.
      WordSet elsewhere = word_set_from_list(search_words(procedure.name));
      for (const InputSpec& other : procedure.inputs) {
        if (&other != &input) extend_words(elsewhere, other.meaning);
      }
      for (const OutputSpec& output : procedure.outputs) extend_words(elsewhere, output.meaning);
      const std::vector<std::string> words = search_words(without_default_note(input.meaning));
      const auto told = std::find_if(words.begin(), words.end(), [&](const std::string& w) {
        return !is_generic_asked_word(w) && !elsewhere.contains(w) && question_words.contains(w) &&
               telling_word(index, w, threshold);
      });
      if (told != words.end()) {
        state.doubts.push_back(
            {.kind = DoubtKind::OptionalMentioned, .input = input.symbol, .words = written_word(tokens, *told)});
      } else if (const std::optional<std::string> pair = mentioned_pair(procedure, input, state.question)) {
        // Two words the input's meaning says together and no other meaning
        // does outside its brackets ("water table" of a water-table ratio).
        state.doubts.push_back({.kind = DoubtKind::OptionalMentioned, .input = input.symbol, .words = *pair});
      }
    }
  }
}

// The value passes in the order a reading runs them: each takes only what
// the earlier ones left. What the words state ("hourly" depths) is placed
// before the single numbers: no input a number could take is left for it.
constexpr ReadingPass VALUE_PASSES[] = {
    claim_comparison_values,   claim_stations,       place_named_axes_point, place_stated_ratios,
    assign_symbol_values,
    assign_item_symbol_values, assign_slashed_symbol_values, read_each_symbol_values, place_tagged_values,
    place_stated_points,       read_indexed_runs,    place_numbered_values, read_list_unit_statements,
    place_lists,               place_tags_by_moves,  place_stated_records, place_member_values,
    place_named_member_values, place_indexed_values,
    place_worded_values,       place_single_numbers, place_each_values,    read_choices,
    place_named_revisions,     block_comparison_values};

// A figure a check note states for a result ("Bank height is 2.2 m") of
// another kind than the asked one is no check of it and may be another
// capability's input ("sized for the 20-year flood"): it counts as unread.
void keep_figures_of_asked_kind(const ProcedureSpec& procedure, const KindMap& kinds, Reading& reading) {
  const OutputSpec* asked = output_of(procedure, reading.target);
  std::optional<Dimension> dim;
  if (asked != nullptr) {
    if (const Dimension* own = dimensioned_kind(kinds, asked->kind)) {
      dim = *own;
    } else if (const std::optional<MeaningUnit> unit = meaning_unit(asked->meaning)) {
      dim = unit->parsed.dim;
    }
  }
  for (const auto& [figure, kind] : reading.result_figures) {
    if (dim && *dim == kind) continue;
    const std::string& text = figure;  // clang 14 lets no lambda capture a structured binding
    std::erase_if(reading.aside, [&](const Aside& a) { return a.text == text; });
    ++reading.unread;
    reading.unplaced.push_back(text);
  }
}

// "Water runs 0.3 m deep ... how deep would it be?": everyday words that
// ask for a result by its kind may mean the quantity a value left aside
// measures ("deep" of a depth); that value is unread, not context.
void keep_asides_of_kind_asked(const ProcedureSpec& procedure, const Question& question, const AskedResult& asked,
                               Reading& reading) {
  const OutputSpec* target = output_of(procedure, reading.target);
  if (!asked.by_kind || target == nullptr || reading.aside.empty() ||
      question.model_words == nullptr) {
    return;
  }
  const std::vector<std::string> meaning = search_words(target->meaning);
  const std::span<const Token> tokens = question.tokens;
  std::vector<std::string> measuring;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Number) continue;
    std::size_t k = i + 1;
    while (k < tokens.size() && tokens[k].unit) ++k;
    if (k == i + 1 || k >= tokens.size() || tokens[k].kind != TokenKind::Word) continue;
    const std::string noun(question.model_words->measured_noun(tokens[k].word.normal));
    if (noun == tokens[k].word.normal || std::find(meaning.begin(), meaning.end(), noun) == meaning.end()) continue;
    for (const Aside& left : reading.aside) {
      if (left.text.starts_with(tokens[i].text + " ")) measuring.push_back(left.text);
    }
  }
  for (const std::string& text : measuring) {
    if (std::erase_if(reading.aside, [&](const Aside& a) { return a.text == text; }) == 0) continue;
    ++reading.unread;
    reading.unplaced.push_back(text);
  }
}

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
  reading.compared_aside = std::move(state.compared_aside);
  reading.figured_results = std::move(state.figured_results);
  reading.read_aside = std::move(state.read_aside);
  reading.unknown_units = std::move(state.unknown_units);
  reading.unfit = state.unfit;
  reading.aside = std::move(state.aside);
  reading.result_figures = std::move(state.result_figures);
  reading.wordless = std::move(state.wordless);
  reading.sources = std::move(state.sources);
  reading.claimed = std::move(state.claimed);
  reading.negations_read = std::move(state.negations_read);
  reading.doubts = std::move(state.doubts);

  const AskedResult asked = check_target_wording(question, procedure, reading);
  ask_compared_result(question, procedure, model.kinds, asked, reading);
  keep_figures_of_asked_result(reading);
  keep_figures_of_asked_kind(procedure, model.kinds, reading);
  keep_asides_of_kind_asked(procedure, question, asked, reading);
  check_foreign_words(question, procedure, index, threshold, reading.doubts);
  check_siblings(procedure, index, model, question, asked, reading.doubts);
  check_named_method(procedure, model, question, reading.doubts);
  check_asked_phrase(question, procedure, index, asked, reading);
  return reading;
}

}  // namespace qv
