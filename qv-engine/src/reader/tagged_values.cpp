#include "qv/reader/tagged_values.hpp"

#include <algorithm>
#include <cmath>

#include "qv/base/number_text.hpp"
#include "qv/reader/reader_word_sets.hpp"

namespace qv {

namespace {

// The tags a text input's meaning lists after its colon, as written: "sight
// type of each reading: BS, IS or FS" lists BS, IS and FS. Tags are words
// in capitals, so that a question's "is" is no tag.
std::vector<std::string> listed_tags(std::string_view meaning) {
  std::vector<std::string> tags;
  const std::size_t colon = meaning.find(':');
  if (colon == std::string_view::npos) return tags;
  for (const Token& t : tokenize_question(meaning.substr(colon + 1))) {
    if (t.kind != TokenKind::Word || t.text.size() < 2) continue;
    if (std::all_of(t.text.begin(), t.text.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) tags.push_back(t.text);
  }
  return tags;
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
    std::vector<std::string> listed = listed_tags(input.meaning);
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

  // "BS 1.625, IS 2.040" or "1.385 (BS), 2.040 (IS)": each value with its tag.
  std::vector<std::pair<std::size_t, std::string>> values;
  for (std::size_t i = 0; i < n; ++i) {
    const Token& t = tokens[i];
    if (t.kind != TokenKind::Number || state.claimed[i] || !std::isfinite(t.number)) continue;
    if (i + 2 < n && tokens[i + 1].text == "(" && is_tag(tokens[i + 2])) {
      values.emplace_back(i, tokens[i + 2].text);
    } else if (i > 0 && is_tag(tokens[i - 1])) {
      values.emplace_back(i, tokens[i - 1].text);
    }
  }
  if (values.size() < 2) return;
  // A value without a tag among them ("1.2 (BS), 1.5, 0.9 (FS)") leaves the
  // list unsure; a number inside a tag's brackets ("(BS on BM 100.000)") is
  // no reading.
  int depth = 0;
  for (std::size_t i = values.front().first; i <= values.back().first; ++i) {
    depth += tokens[i].text == "(" ? 1 : tokens[i].text == ")" && depth > 0 ? -1 : 0;
    const bool tagged = std::any_of(values.begin(), values.end(), [&](const auto& v) { return v.first == i; });
    if (tokens[i].kind == TokenKind::Number && !state.claimed[i] && !tagged && depth == 0) return;
  }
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
