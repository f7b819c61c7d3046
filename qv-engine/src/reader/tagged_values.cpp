#include "qv/reader/tagged_values.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "qv/base/number_text.hpp"
#include "qv/reader/label_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"

namespace qv {

namespace {

// The free text input whose meaning lists two tags or more after its colon
// ("sight type of each reading: BS, IS or FS"), and its tags. Tags are
// written as the model words hold them, so that a question's "is" is no tag.
const InputSpec* tagged_input(const ReadingState& state, std::vector<std::string>& tags) {
  const InputSpec* tagged = nullptr;
  for (const InputSpec& input : state.procedure.inputs) {
    const std::size_t colon = input.meaning.find(':');
    if (input.type != "text" || state.inputs.contains(input.symbol) || colon == std::string::npos) continue;
    std::vector<std::string> listed;
    for (const Token& t : tokenize_question(std::string_view(input.meaning).substr(colon + 1))) {
      if (t.kind == TokenKind::Word && !ModelWords::holds(listed, t.text) &&
          ModelWords::holds(state.words().tag_words, t.text)) {
        listed.push_back(t.text);
      }
    }
    if (listed.size() >= 2) {
      tagged = &input;
      tags = std::move(listed);
    }
  }
  return tagged;
}

// The values each with its tag at tag_of(i) (n when none), when that reads
// the whole book: two or more, every number between the first and the last
// tagged (a number inside a tag's brackets, "(BS on BM 100.000)", is no
// reading) and every tag between them taken by one value. Else none.
template <typename TagOf, typename IsTag>
std::vector<std::pair<std::size_t, std::string>> tagged_run(const ReadingState& state, TagOf tag_of, IsTag is_tag) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t n = tokens.size();
  std::vector<std::pair<std::size_t, std::string>> values;
  std::vector<bool> used(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const Token& t = tokens[i];
    if (t.kind != TokenKind::Number || state.claimed[i] || !std::isfinite(t.number)) continue;
    const std::size_t tag = tag_of(i);
    if (tag >= n || used[tag]) continue;
    used[tag] = true;
    values.emplace_back(i, tokens[tag].text);
  }
  if (values.size() < 2) return {};
  int depth = 0;
  std::size_t v = 0;
  for (std::size_t i = values.front().first; i <= values.back().first; ++i) {
    depth += tokens[i].text == "(" ? 1 : tokens[i].text == ")" && depth > 0 ? -1 : 0;
    const bool tagged = v < values.size() && values[v].first == i;
    if (tagged) ++v;
    if (tokens[i].kind == TokenKind::Number && !state.claimed[i] && !tagged && depth == 0) return {};
  }
  // A tag no value took ("BS 1.2 FS 1.5 IS") leaves the book unsure.
  const std::size_t from = values.front().first > 1 ? values.front().first - 2 : 0;
  const std::size_t to = std::min(n - 1, values.back().first + 2);
  for (std::size_t i = from; i <= to; ++i) {
    if (is_tag(tokens[i]) && !used[i]) return {};
  }
  return values;
}

}  // namespace

void place_tagged_values(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const ProcedureSpec& procedure = state.procedure;
  const std::size_t n = tokens.size();
  if (state.claimed.size() < n) state.claimed.resize(n, false);
  std::vector<std::string> tags;
  const InputSpec* tagged = tagged_input(state, tags);
  if (tagged == nullptr) return;
  const std::vector<const InputSpec*> lists = free_list_inputs(procedure, state.inputs);
  if (lists.size() != 1 || lists.front()->type != "vector") return;
  const auto is_tag = [&](const Token& t) {
    return t.kind == TokenKind::Word && std::find(tags.begin(), tags.end(), t.text) != tags.end();
  };

  // "BS 1.625, IS 2.040" (tags before) or "1.385 (BS), 2.040 (IS)" and a
  // level book's "1.425 BS" lines (tags after): each value with its tag.
  const auto before = [&](std::size_t i) { return i > 0 && is_tag(tokens[i - 1]) ? i - 1 : n; };
  const auto after = [&](std::size_t i) {
    if (i + 2 < n && tokens[i + 1].text == "(" && is_tag(tokens[i + 2])) return i + 2;
    return i + 1 < n && is_tag(tokens[i + 1]) ? i + 1 : n;
  };
  std::vector<std::pair<std::size_t, std::string>> values = tagged_run(state, before, is_tag);
  std::vector<std::pair<std::size_t, std::string>> trailing = tagged_run(state, after, is_tag);
  // Read both ways, a book whose every tag could go either way is unsure.
  if (!values.empty() && !trailing.empty()) return;
  if (values.empty()) values = std::move(trailing);
  if (values.size() < 2) return;
  Json list = Json::array();
  std::string written;
  for (const auto& [at, tag] : values) {
    list.push_back(Json::number(float_repr(tokens[at].number)));
    written += (written.empty() ? "" : ", ") + tag;
    state.claimed[at] = true;
  }
  input_map_insert(state.inputs, lists.front()->symbol, InputValue::json(std::move(list)));
  input_map_insert(state.inputs, tagged->symbol, InputValue::text(std::move(written)));
}

namespace {

// "after the fourth reading", "after the 4th", "after reading 4": the
// count of readings taken before the instrument moved, 0 when none is said,
// and the token past what was read.
std::pair<std::size_t, std::size_t> readings_before_move(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  std::size_t k = at;
  if (k < n && tokens[k].lower == "the") ++k;
  const bool counted = k + 1 < n && tokens[k].lower == "reading";
  if (counted) ++k;
  if (k >= n) return {0, at};
  const Token& t = tokens[k];
  std::size_t count = ordinal_word(t.lower);
  std::size_t end = k + 1;
  const bool suffixed = ordinal(tokens, k);
  if (count == 0 && t.kind == TokenKind::Number && std::isfinite(t.number) && t.number >= 1.0 && t.number < 100.0 &&
      t.number == std::trunc(t.number) && (suffixed || counted)) {
    count = static_cast<std::size_t>(t.number);
    end = k + (suffixed ? 2 : 1);
  }
  if (count == 0) return {0, at};
  if (!counted && end < n && (tokens[end].lower == "reading" || tokens[end].lower == "readings")) ++end;
  return {count, end};
}

// The counts of readings before each move a sentence says from token `at`
// on ("moved after the third and after the sixth readings"); none when a
// count is not read whole.
std::optional<std::vector<std::size_t>> moves_said(std::span<const Token> tokens, std::size_t at,
                                                   std::vector<std::size_t>& numbers) {
  std::vector<std::size_t> moves;
  std::size_t k = at;
  while (k < tokens.size() && k < at + 4 && tokens[k].lower != "after") ++k;
  if (k >= tokens.size() || tokens[k].lower != "after") return std::nullopt;
  ++k;
  while (true) {
    const auto [count, end] = readings_before_move(tokens, k);
    if (count == 0) return std::nullopt;
    moves.push_back(count);
    for (std::size_t t = k; t < end; ++t) {
      if (tokens[t].kind == TokenKind::Number) numbers.push_back(t);
    }
    k = end;
    // "... and (after) the sixth": another count of the same kind.
    std::size_t next = k;
    if (next < tokens.size() && tokens[next].text == ",") ++next;
    if (next >= tokens.size() || tokens[next].lower != "and") break;
    ++next;
    // "and after the sixth", "and sixth"; not "and the fifth reading is a backsight".
    if (next < tokens.size() && tokens[next].lower == "after") {
      ++next;
    } else if (next < tokens.size() && tokens[next].lower == "the") {
      break;
    }
    if (readings_before_move(tokens, next).first == 0) break;
    k = next;
  }
  return moves;
}

// "The second, third and sixth readings are intermediate sights", "the
// fifth reading is a backsight": what the words say of a reading agrees
// with the sights the moves give it.
bool agrees_with_sights_said(std::span<const Token> tokens, const std::vector<std::string>& tags,
                             const std::vector<std::string>& sights) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& w = tokens[i].lower;
    const std::size_t kind = w.starts_with("backsight") ? 0 : w.starts_with("intermediate") ? 1
                             : w.starts_with("foresight")  ? 2 : 3;
    if (kind == 3) continue;
    for (std::size_t k = i; k-- > 0;) {
      const Token& t = tokens[k];
      if (t.text == "." || t.text == ";" || (t.text == "," && k + 1 < tokens.size() && tokens[k + 1].lower == "and" &&
                                             k + 2 < tokens.size() && tokens[k + 2].lower == "the")) {
        break;
      }
      const std::size_t place = ordinal_word(t.lower);
      if (place > 0 && (place > sights.size() || sights[place - 1] != tags[kind])) return false;
    }
  }
  return true;
}

}  // namespace

void place_tags_by_moves(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  std::vector<std::string> tags;
  const InputSpec* tagged = tagged_input(state, tags);
  if (tagged == nullptr || tags.size() != 3) return;
  // The one list of values, placed: the readings in their order.
  const InputValue* readings = nullptr;
  for (const InputSpec& input : state.procedure.inputs) {
    if (input.type != "vector") continue;
    const auto it = state.inputs.find(input.symbol);
    if (it == state.inputs.end() || readings != nullptr) return;
    readings = &it->second;
  }
  if (readings == nullptr || !readings->is_json() || !readings->as_json().is_array()) return;
  const std::size_t count = readings->as_json().items().size();
  if (count < 3) return;
  // "the instrument was moved after the fourth reading": each move said so.
  std::vector<std::size_t> moves;
  std::vector<std::size_t> counts;  // the tokens of counts written as numbers ("after reading 4")
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].lower != "moved" && tokens[i].lower != "shifted" && tokens[i].lower != "relocated") continue;
    // A move said that no count tells leaves the book unsure.
    const std::optional<std::vector<std::size_t>> said = moves_said(tokens, i + 1, counts);
    if (!said) return;
    for (const std::size_t before : *said) {
      if (before >= count || std::find(moves.begin(), moves.end(), before) != moves.end()) return;
      moves.push_back(before);
    }
  }
  if (moves.empty()) return;
  // Each set-up opens with the first tag and closes with the last; the
  // readings between take the middle one.
  std::vector<std::string> sights(count, tags[1]);
  sights.front() = tags[0];
  sights.back() = tags[2];
  for (const std::size_t before : moves) {
    // Two moves in a row leave a set-up with one reading: no book.
    if (sights[before - 1] == tags[0] && before > 1) return;
    sights[before - 1] = tags[2];
    sights[before] = tags[0];
  }
  if (!agrees_with_sights_said(tokens, tags, sights)) return;
  std::string written;
  for (const std::string& tag : sights) written += (written.empty() ? "" : ", ") + tag;
  input_map_insert(state.inputs, tagged->symbol, InputValue::text(std::move(written)));
  for (const std::size_t k : counts) state.claimed[k] = true;
}

}  // namespace qv
