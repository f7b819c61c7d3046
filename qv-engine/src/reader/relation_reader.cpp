/*
 * Reads a question against the relations among the search candidates: it picks the symbol asked
 * for, hands the stated values to the other symbols and lists as needs what stays open. What does
 * not depend on a relation is gathered once in a QuestionContext, which read_relation then uses
 * unchanged for each candidate. A candidate gives no reading when the asked quantity is unnamed or
 * its symbol unclear, when an excluded situation is stated, or when a value finds no place. Notes
 * on the question go into each reading and are also returned by themselves.
 */
#include "qv/reader/relation_reader.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "qv/base/number_text.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/phrases.hpp"
#include "qv/question/search_words.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/reading_state.hpp"
#include "qv/reader/value_windows.hpp"

namespace qv {

namespace {

constexpr float PLACEMENT_RATIO = 1.25f;
// Shorter single words are matched whole, since a short prefix would begin too many unrelated
// words.
constexpr std::size_t PREFIX_PHRASE_BYTES = 6;

// A number as stated, with its unit in `text` when one follows. Without a unit, `dim` keeps its
// default value.
struct StatedValue {
  std::string text;
  Window window;
  Dimension dim;
};

struct AskedLabel {
  std::string kind;
  std::string role;
  std::vector<std::string> words;
};

// What the question says independently of any relation, worked out once.
struct QuestionContext {
  std::vector<std::string> words;
  std::vector<Doubt> notes;
  WordSet tags;
  std::vector<StatedValue> values;
  // The asked words in order, stop words included, so that label phrases can be found as runs.
  // `asked_set` holds their normal forms without stop words, for comparing by meaning.
  std::vector<std::string> asked;
  WordSet asked_set;
  std::optional<AskedLabel> label;
  // Asked words the label does not explain, sorted.
  std::vector<std::string> leftover;
};

// The static string gives the reference something to refer to when the value is missing or not a
// string.
const std::string& text_or_empty(const Json* value) {
  static const std::string empty;
  return value != nullptr && value->is_string() ? value->as_string() : empty;
}

const Json* terms_list(const Json& terms, std::string_view key) {
  const Json* list = terms.find(key);
  return list != nullptr && list->is_array() ? list : nullptr;
}

// The words must stand next to each other in the same order. An empty run is refused first,
// because std::search would find it at the start of any non-empty list.
bool run_found(const std::vector<std::string>& run, const std::vector<std::string>& words) {
  return !run.empty() && std::search(words.begin(), words.end(), run.begin(), run.end()) != words.end();
}

bool phrase_found(std::string_view phrase, const std::vector<std::string>& words, bool by_prefix) {
  const std::vector<std::string> run = phrase_words(phrase);
  if (run_found(run, words)) return true;
  // The prefix test is for phrases of one word: "upward" also finds "upwards", while a phrase of
  // two words must be there whole.
  if (!by_prefix || run.size() != 1 || run[0].size() < PREFIX_PHRASE_BYTES) return false;
  return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return w.starts_with(run[0]); });
}

void note_found_phrases(QuestionContext& ctx, const Json& terms, std::string_view key, bool by_prefix) {
  const Json* list = terms_list(terms, key);
  if (!list) return;
  for (const Json& phrase : list->items()) {
    if (!phrase.is_string()) continue;
    if (phrase_found(phrase.as_string(), ctx.words, by_prefix)) {
      ctx.notes.push_back({.kind = DoubtKind::UnreadWording, .words = phrase.as_string()});
    }
  }
}

void read_stated_values(QuestionContext& ctx, std::span<const Token> tokens, const ModelWords& words) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind == TokenKind::List) {
      ctx.notes.push_back({DoubtKind::ValueList});
      continue;
    }
    if (t.kind != TokenKind::Number) continue;
    // A number after "^" is an exponent, not a value of its own.
    if (i > 0 && tokens[i - 1].text == "^") continue;
    StatedValue value;
    std::size_t extra = 0;
    if (std::optional<UnitReading> unit = unit_after_number(tokens, i)) {
      value.text = t.text + " " + unit->unit_text;
      value.dim = unit->parsed.dim;
      extra = unit->count;
    } else {
      value.text = t.text;
    }
    value.window = window_words(tokens, tokens.size(), i, extra, words);
    ctx.values.push_back(std::move(value));
    // Steps over the unit's tokens, so that a figure inside the unit is not read as another value.
    i += extra;
  }
}

// The longest label phrase within the asked words wins. Two phrases of that length with different
// kinds or roles cancel each other and leave no label; with the same kind and role the first one
// stands.
void find_asked_label(QuestionContext& ctx, const Model& model) {
  std::vector<const std::pair<const std::string, Label>*> labels;
  labels.reserve(model.labels.size());
  for (const auto& entry : model.labels) labels.push_back(&entry);
  // Sorting makes the choice between equal labels independent of the order in which the model
  // holds them.
  std::sort(labels.begin(), labels.end(), [](const auto* a, const auto* b) {
    if (a->first != b->first) return a->first < b->first;
    if (a->second.kind != b->second.kind) return a->second.kind < b->second.kind;
    return a->second.role < b->second.role;
  });
  std::size_t best_length = 0;
  std::optional<AskedLabel> best;
  bool conflict = false;
  for (const auto* label : labels) {
    std::vector<std::string> words = phrase_words(label->first);
    const std::size_t w = words.size();
    // Past this line a phrase has at least one word and is no shorter than the best, so when the
    // later branch reads `best` a phrase of the same length has already set it.
    if (w == 0 || w < best_length || w > ctx.asked.size()) continue;
    if (!run_found(words, ctx.asked)) continue;
    if (w > best_length) {
      best = AskedLabel{label->second.kind, label->second.role, std::move(words)};
      best_length = w;
      // A longer phrase also clears a conflict among shorter ones: two rival one-word labels no
      // longer matter once a two-word label is found.
      conflict = false;
    } else if (best->kind != label->second.kind || best->role != label->second.role) {
      conflict = true;
    }
  }
  if (best && !conflict) ctx.label = std::move(best);
}

// The steps depend on each other: values come before the tags drawn from their dimensions, all
// tags before the role notes, and the label before the leftover words. Both `model.terms` and
// `question.model_words` are dereferenced and must be set.
QuestionContext question_context(const Model& model, const Question& question) {
  const std::span<const Token> tokens = question.tokens;
  QuestionContext ctx;
  ctx.words = question.parts;
  const Json& terms = *model.terms;

  note_found_phrases(ctx, terms, "unsupported", false);
  note_found_phrases(ctx, terms, "sign", true);
  note_found_phrases(ctx, terms, "refine", true);

  if (const Json* context = terms_list(terms, "context")) {
    for (const Json& entry : context->items()) {
      if (!entry.is_object()) continue;
      if (phrase_found(text_or_empty(entry.find("phrase")), ctx.words, false)) {
        word_set_insert(ctx.tags, text_or_empty(entry.find("tag")));
      }
    }
  }

  read_stated_values(ctx, tokens, *question.model_words);

  if (const Json* kind_tags = terms.find("kind_tags"); kind_tags != nullptr && kind_tags->is_object()) {
    for (const auto& [kind, tag] : kind_tags->members()) {
      // Kinds without a dimension are passed over, since a bare number would otherwise count as
      // stating them.
      const Dimension* dim = dimensioned_kind(model.kinds, kind);
      if (!dim) continue;
      const bool stated = std::any_of(ctx.values.begin(), ctx.values.end(),
                                      [&](const StatedValue& v) { return v.dim == *dim; });
      if (stated) word_set_insert(ctx.tags, text_or_empty(&tag));
    }
  }

  if (const Json* role_tags = terms_list(terms, "role_default_tags")) {
    for (const Json& tag : role_tags->items()) {
      if (ctx.tags.contains(text_or_empty(&tag))) ctx.notes.push_back({DoubtKind::RoleWording});
    }
  }

  const std::size_t start = question.clause_start;
  if (start < tokens.size() && tokens[start].lower == "how") ctx.asked.emplace_back("how");  // a stop word
  for (const Token* t : question.asked.head_tokens) {
    for (const WordForm& piece : word_pieces(*t)) {
      if (piece.bare.empty()) continue;
      ctx.asked.push_back(piece.bare);
      if (!is_stop_word(piece.normal)) word_set_insert(ctx.asked_set, piece.normal);
    }
  }

  find_asked_label(ctx, model);

  WordSet label_words;
  if (ctx.label) {
    // The label holds words as written, while `asked_set` holds normal forms, so they are
    // normalized before the comparison.
    for (const std::string& w : ctx.label->words) label_words.insert(normalize_word(w));
  }
  for (const std::string& w : ctx.asked_set) {
    if (w != "how" && !label_words.contains(w)) ctx.leftover.push_back(w);
  }
  // Sets have no order to rely on, and read_relation reports just the first uncovered word, so
  // sorting fixes which one that is.
  std::sort(ctx.leftover.begin(), ctx.leftover.end());
  return ctx;
}

// The vocabulary a value's surrounding words are scored against: the symbol's description and each
// label phrase of the same kind and role.
WordSet symbol_words(const Model& model, const RelationSymbol& symbol) {
  WordSet set;
  word_set_extend(set, search_words(symbol.desc));
  for (const auto& [phrase, label] : model.labels) {
    if (label.kind == symbol.kind && label.role == symbol.role) word_set_extend(set, search_words(phrase));
  }
  return set;
}

// Needs `ctx.label` to be set. A label with the role "plain" accepts symbols of any role. A lone
// match is taken as it is; among several, the description must share more words with the question
// than any other does.
const RelationSymbol* find_target(const RelationSpec& relation, const QuestionContext& ctx) {
  const AskedLabel& asked = *ctx.label;
  std::vector<std::pair<std::size_t, const RelationSymbol*>> matching;
  for (const RelationSymbol& s : relation.symbols) {
    if (s.kind == asked.kind && (asked.role == "plain" || s.role == asked.role)) matching.push_back({0, &s});
  }
  if (matching.empty()) return nullptr;
  if (matching.size() == 1) return matching.front().second;
  for (auto& [count, symbol] : matching) {
    count = count_shared_words(word_set_from_list(search_words(symbol->desc)), ctx.asked_set);
  }
  std::stable_sort(matching.begin(), matching.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // Shared counts of 2 and 1 pick the first symbol; 1 and 1 or 0 and 0 leave the target open, and
  // the relation is dropped rather than guessed at.
  if (matching[0].first == 0 || matching[0].first == matching[1].first) return nullptr;
  return matching[0].second;
}

double json_number(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::numeric_limits<double>::quiet_NaN();
  return std::strtod(value->number_text().c_str(), nullptr);
}

// A requirement the question does not state costs a doubt, but an excluded tag ends the reading.
// Stated values are placed first, then implied ones, and defaults are looked at last, so what the
// asker wrote comes before what is assumed.
std::optional<Reading> read_relation(const Model& model, const CapabilityIndex& index, const RelationSpec& relation,
                                     const QuestionContext& ctx, const std::vector<std::string>& question_words,
                                     float score) {
  if (!ctx.label) return std::nullopt;
  const RelationSymbol* target = find_target(relation, ctx);
  if (!target) return std::nullopt;

  Reading reading;
  for (const std::string& tag : relation.requirements) {
    if (ctx.tags.contains(tag)) continue;
    std::string shown = tag;
    // Tags join words with underscores; the doubt shows them with blanks.
    std::replace(shown.begin(), shown.end(), '_', ' ');
    reading.doubts.push_back({.kind = DoubtKind::SituationUnstated, .words = shown});
  }
  for (const std::string& tag : relation.excludes) {
    if (ctx.tags.contains(tag)) return std::nullopt;
  }

  std::vector<const RelationSymbol*> others;
  // Runs parallel to `others`: the same index names a symbol, its words, its dimension and its
  // matrix column.
  std::vector<WordSet> other_words;
  for (const RelationSymbol& s : relation.symbols) {
    if (s.name == target->name) continue;
    others.push_back(&s);
    other_words.push_back(symbol_words(model, s));
  }

  // One row for each stated value and one column for each symbol other than the target. A cell
  // stays 0 where the dimensions differ or the symbol's kind is unknown.
  ScoreMatrix matrix(ctx.values.size(), std::vector<float>(others.size(), 0.0f));
  if (!ctx.values.empty() && !others.empty() && !model.kinds.empty()) {
    std::vector<const Dimension*> dims;
    for (const RelationSymbol* s : others) {
      const auto kind = model.kinds.find(s->kind);
      dims.push_back(kind == model.kinds.end() ? nullptr : &kind->second.dim);
    }
    for (std::size_t v = 0; v < ctx.values.size(); ++v) {
      for (std::size_t s = 0; s < others.size(); ++s) {
        if (!dims[s] || !(ctx.values[v].dim == *dims[s])) continue;
        float cell = window_score(ctx.values[v].window, other_words[s], index.idf);
        const bool alone = std::count_if(dims.begin(), dims.end(), [&](const Dimension* d) {
                             return d != nullptr && *d == *dims[s];
                           }) == 1;
        // A symbol that is the sole one of its dimension gets a bonus, so a value with a window
        // score of 0 still reaches 1 there. Two lengths in one relation get no bonus and must be
        // told apart by the words.
        if (alone) cell += 1.0f;
        matrix[v][s] = cell;
      }
    }
  }
  const Assignment assignment = assign_values(matrix, PLACEMENT_RATIO);
  // A value left over means the relation does not account for what the question states. This is
  // also why `unread` is set to 0 below.
  if (!assignment.free_rows.empty()) return std::nullopt;

  InputMap map;
  for (const auto& [v, s] : assignment.pairs) {
    input_map_insert(map, others[s]->name, InputValue::text(ctx.values[v].text));
  }

  if (const Json* implied = terms_list(*model.terms, "implied")) {
    for (const Json& entry : implied->items()) {
      if (!entry.is_object()) continue;
      if (!phrase_found(text_or_empty(entry.find("phrase")), question_words, false)) continue;
      const std::string& kind = text_or_empty(entry.find("kind"));
      const Json* role_json = entry.find("role");
      // An entry without a role means the plain one.
      const std::string role = role_json != nullptr && role_json->is_string() ? role_json->as_string() : "plain";
      for (const RelationSymbol* s : others) {
        // A symbol that already has a value keeps it, so an implied value never replaces a stated
        // one. The entry then goes to the first free symbol of its kind and role, and to no other.
        if (s->kind != kind || s->role != role || map.contains(s->name)) continue;
        std::string text = float_repr(json_number(entry.find("value")));
        text += ' ';
        text += text_or_empty(entry.find("unit"));
        input_map_insert(map, s->name, InputValue::text(std::move(text)));
        break;
      }
    }
  }

  for (const RelationSymbol* s : others) {
    if (map.contains(s->name)) continue;
    if (s->default_value) {
      const std::vector<std::string>& unless = s->default_value->unless;
      // A default holds unless the question states one of the situations in its `unless` list.
      // Then the symbol becomes a need, like one without a default.
      const bool serves = unless.empty() || ctx.tags.empty() ||
                          std::none_of(unless.begin(), unless.end(),
                                       [&](const std::string& tag) { return ctx.tags.contains(tag); });
      if (serves) continue;
    }
    reading.needs.push_back(s->name);
  }

  // Going through the relation's symbols instead of the map lists the inputs in the order the
  // relation declares them.
  for (const RelationSymbol& s : relation.symbols) {
    if (std::optional<InputValue> value = input_map_remove(map, s.name)) {
      reading.inputs.emplace_back(s.name, std::move(*value));
    }
  }

  reading.key = relation.key;
  reading.score = score;
  reading.fit = 0.0f;
  reading.unread = 0;
  reading.target = target->name;
  // Copied, not moved, because the next candidate reads the same notes.
  reading.doubts.insert(reading.doubts.end(), ctx.notes.begin(), ctx.notes.end());

  if (!ctx.leftover.empty()) {
    WordSet covered;
    word_set_extend(covered, search_words(target->desc));
    // Kind and role names are split into words, so "unit_weight" would cover both "unit" and
    // "weight" in the question.
    word_set_extend(covered, split_pieces(target->kind, '_'));
    word_set_extend(covered, split_pieces(target->role, '_'));
    for (const std::string& word : ctx.leftover) {
      if (covered.contains(word) || is_generic_asked_word(word)) continue;
      reading.doubts.push_back({.kind = DoubtKind::AskedNotPart, .words = word, .other = target->desc});
      // One unexplained word is enough to raise the doubt, so the rest are not listed.
      break;
    }
  }
  return reading;
}

}  // namespace

// Readings come out in candidate order, each with its candidate's score. Candidates whose key
// belongs to no relation are passed over.
RelationReadings read_relations(const Model& model, const CapabilityIndex& index, const Question& question,
                                const std::vector<Candidate>& candidates) {
  QuestionContext ctx = question_context(model, question);
  RelationReadings out;
  for (const Candidate& candidate : candidates) {
    if (candidate.item >= index.items.size()) continue;
    const std::string& key = index.items[candidate.item].key;
    const auto relation = std::find_if(model.relations.begin(), model.relations.end(),
                                       [&](const RelationSpec& r) { return r.key == key; });
    if (relation == model.relations.end()) continue;
    if (std::optional<Reading> reading = read_relation(model, index, *relation, ctx, ctx.words, candidate.score)) {
      out.readings.push_back(std::move(*reading));
    }
  }
  // Must come after the loop, since each reading takes its copy of the notes from the context.
  out.notes = std::move(ctx.notes);
  // Without a label no candidate can give a reading, and this note tells the caller why the list
  // is empty.
  if (!ctx.label) out.notes.push_back({DoubtKind::AskedUnnamed});
  return out;
}

}  // namespace qv
