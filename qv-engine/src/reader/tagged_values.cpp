#include "qv/reader/tagged_values.hpp"

#include <algorithm>
#include <cmath>

#include "qv/base/number_text.hpp"
#include "qv/reader/reader_word_sets.hpp"

namespace qv {

namespace {

// The tag words a text input's meaning lists after its colon: "sight type
// of each reading: BS, IS or FS" lists BS, IS and FS. Tags are written as
// the model words hold them, so that a question's "is" is no tag.
std::vector<std::string> listed_tags(std::string_view meaning, const ModelWords& words) {
  std::vector<std::string> tags;
  const std::size_t colon = meaning.find(':');
  if (colon == std::string_view::npos) return tags;
  for (const Token& t : tokenize_question(meaning.substr(colon + 1))) {
    if (t.kind != TokenKind::Word || std::find(tags.begin(), tags.end(), t.text) != tags.end()) continue;
    if (std::find(words.tag_words.begin(), words.tag_words.end(), t.text) != words.tag_words.end()) {
      tags.push_back(t.text);
    }
  }
  return tags;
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
  const InputSpec* tagged = nullptr;
  std::vector<std::string> tags;
  for (const InputSpec& input : procedure.inputs) {
    if (input.type != "text" || state.inputs.contains(input.symbol)) continue;
    std::vector<std::string> listed = listed_tags(input.meaning, state.words());
    if (listed.size() >= 2) {
      tagged = &input;
      tags = std::move(listed);
    }
  }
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

}  // namespace qv
