/*
 * Answers a free-text query with a JSON array of the best matching capabilities. The query is cut
 * to a bounded length, tokenized and turned into one list of vocabulary variants per word or
 * hyphen part; score_capabilities makes the candidates from these lists. Bonuses for the name and
 * key are then added, the candidates are sorted once more, and the first ones are written with a
 * snippet. The lists must outlive the matched set, which only views their words.
 */
#include "qv/question/search.hpp"

#include <cmath>
#include <unordered_set>

#include "qv/base/json.hpp"
#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/question/index_cache.hpp"
#include "qv/question/orderings.hpp"
#include "qv/question/scoring.hpp"
#include "question/search_score.hpp"
#include "question/text_chars.hpp"
#include "question/word_pieces.hpp"

namespace qv {

namespace {

constexpr std::size_t QUERY_CHAR_LIMIT = 200;
constexpr std::size_t QUERY_WORD_LIMIT = 12;
constexpr std::size_t SNIPPET_CHARS = 160;

std::string snippet_of(const IndexItem& item, const std::unordered_set<std::string_view>& matched) {
  // The method text is the fallback when none of the item's snippet texts holds a matched word.
  const std::string* source = &item.method;
  if (!matched.empty()) {
    for (const std::string& text : item.snippets) {
      const std::vector<std::string> words = search_words(text);
      // Both sides are normalized words, so a plural in the text still meets its singular in the
      // query. The first text that matches wins, not the one with the most matches.
      if (std::any_of(words.begin(), words.end(), [&](const std::string& w) { return matched.contains(w); })) {
        source = &text;
        break;
      }
    }
  }
  // One character more than the limit is enough to tell a text that fits from one that must be
  // cut: 160 characters stay whole, 161 become 160 and an ellipsis.
  const std::u32string chars = decode_chars(*source, SNIPPET_CHARS + 1);
  if (chars.size() <= SNIPPET_CHARS) return *source;
  return encode_chars(std::u32string_view(chars).substr(0, SNIPPET_CHARS)) + "\u2026";
}

}  // namespace

Json search_score_json(float score) {
  // A score of 0.0625 becomes 62.5, rounds to 63 and is written as 0.063. NaN and infinity pass
  // through the arithmetic and are caught by the test below.
  const double s = std::round(static_cast<double>(score) * 1000.0) / 1000.0;
  return std::isfinite(s) ? Json::number(float_repr(s)) : Json();
}

std::string search_capabilities(const Model& model, std::string_view query, std::size_t count) {
  // This pointer keeps the index alive for as long as the references into it are used.
  const std::shared_ptr<const CapabilityIndex> shared = capability_index(model);
  const CapabilityIndex& index = *shared;

  const std::u32string q_chars = decode_chars(query, QUERY_CHAR_LIMIT);
  const std::string q = encode_chars(q_chars);
  // Without white space after it, the last word may still be in the middle of being typed, which
  // loosens its prefix matching.
  const bool last_unfinished = q_chars.empty() || !is_white_space(q_chars.back());

  std::vector<std::string> words;
  for (const Token& token : tokenize_question(q)) {
    if (token.kind != TokenKind::Word) continue;
    words.push_back(without_apostrophes(token.lower));
    if (words.size() == QUERY_WORD_LIMIT) break;
  }

  std::vector<std::vector<WordVariant>> lists;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    const bool last = i + 1 == words.size() && last_unfinished;
    // An unfinished stop word is kept, since "the" may be the start of "thermal".
    if (is_stop_word(w) && !last) continue;
    lists.push_back(fuzzy_word_match(index.vocabulary, normalize_word(w), last));
    for (std::string_view part : hyphen_parts(w)) {
      // Parts get lists of their own, so they add to the score beside the whole word. They count
      // as finished words, and one-byte parts are skipped.
      if (part.size() >= 2) lists.push_back(fuzzy_word_match(index.vocabulary, normalize_word(part), false));
    }
  }

  std::vector<Candidate> candidates = score_capabilities(index, lists);
  const std::string t = lower_text(trim_white_space(q));
  // Lets a query typed with spaces equal a key written with underscores: "Beam Stress" is compared
  // as "beam_stress".
  std::string t_key = t;
  std::replace(t_key.begin(), t_key.end(), ' ', '_');
  const std::size_t t_chars = char_count(t);
  for (Candidate& candidate : candidates) {
    const IndexItem& item = index.items[candidate.item];
    const std::vector<std::string>& name_words = index.name_words[candidate.item].words;
    if (!name_words.empty()) {
      float sum = -0.0f;
      for (const std::string& word : name_words) {
        // Unlike the bonus in score_capabilities, this one also counts prefix and edit variants,
        // and ignores idf.
        float best = 0.0f;
        for (const auto& list : lists) {
          for (const WordVariant& variant : list) {
            if (variant.word == word) best = std::max(best, variant.weight);
          }
        }
        sum = sum + best;
      }
      // A two-word name matched at 1.0 and 0.7 gains 3 * 1.7 / 2 = 2.55; a name matched exactly in
      // full gains 3.
      const float bonus = 3.0f * sum;
      candidate.score = bonus / static_cast<float>(name_words.size()) + candidate.score;
    }
    if (!t.empty()) {
      // The key and name bonuses exclude each other, and they reach only items that already scored
      // through their words.
      if (t_key == lower_text(item.key)) {
        candidate.score = candidate.score + 10.0f;
      } else if (t_chars >= 3 && lower_text(item.name).find(t) != std::string::npos) {
        candidate.score = candidate.score + 3.0f;
      }
    }
  }
  // The bonuses have changed the scores, so the order from score_capabilities no longer holds.
  sort_hits_by_score(candidates, index);

  std::unordered_set<std::string_view> matched;
  for (const auto& list : lists) {
    for (const WordVariant& variant : list) matched.insert(variant.word);
  }
  Json hits = Json::array();
  for (std::size_t i = 0; i < std::min(count, candidates.size()); ++i) {
    const IndexItem& item = index.items[candidates[i].item];
    Json hit = Json::object();
    hit.set("key", Json(item.key));
    hit.set("name", Json(item.name));
    hit.set("kind", Json(item.kind));
    hit.set("topic", Json(item.topic));
    hit.set("score", search_score_json(candidates[i].score));
    hit.set("snippet", Json(snippet_of(item, matched)));
    hits.push_back(std::move(hit));
  }
  return json_write(hits);
}

}  // namespace qv
