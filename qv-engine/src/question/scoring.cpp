/*
 * Turns query words into ranked capabilities. fuzzy_word_match compares one word with a vocabulary
 * and returns weighted variants; a caller gathers one such list per word and passes the lists to
 * score_capabilities. That function adds up each item's best match per list, sorts, then adds a
 * bonus for name words that were matched exactly and sorts again. The index is only read, and
 * nothing is kept between calls.
 */
#include "qv/question/scoring.hpp"

#include <algorithm>
#include <unordered_set>

#include "qv/question/orderings.hpp"
#include "question/text_chars.hpp"

namespace qv {

namespace {

constexpr std::size_t VARIANT_LIMIT = 40;
constexpr std::size_t EDIT_CHARS = 40;

std::u32string collect_chars(std::string_view text, std::size_t n) { return decode_chars(text, n); }

// The Levenshtein distance when it is at most `limit`, else limit + 1; rows
// whose every entry exceeds the limit end the work.
std::size_t bounded_distance(const std::u32string& a, const std::u32string& b, std::size_t limit) {
  // Two rows are enough, because an entry depends only on its left, upper and upper-left
  // neighbours. The first row is the cost of building each prefix of b from an empty string.
  std::vector<std::size_t> previous(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    std::size_t smallest = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, substitution});
      smallest = std::min(smallest, row[j]);
    }
    // No later row can fall below the smallest entry of this one, so the limit is already out of
    // reach.
    if (smallest > limit) return limit + 1;
    std::swap(previous, row);
  }
  return previous[b.size()];
}

void order_candidates(std::vector<Candidate>& candidates, const CapabilityIndex& index) {
  sort_hits_by_score(candidates, index);
}

}  // namespace

std::vector<WordVariant> fuzzy_word_match(const std::vector<std::string>& vocabulary, std::string_view w,
                                          bool last_unfinished) {
  std::vector<WordVariant> variants;
  if (vocabulary.empty()) return variants;
  const std::size_t n = char_count(w);
  const float prefix_weight = last_unfinished ? 0.85f : 0.7f;
  // Short words tolerate one edit and words of seven or more characters two; below four characters
  // the edit distance is not tried at all.
  const std::size_t allowed = n < 7 ? 1 : 2;
  const std::u32string own = n >= 4 ? collect_chars(w, EDIT_CHARS) : std::u32string();
  for (const std::string& t : vocabulary) {
    if (t == w) {
      variants.push_back({t, 1.0f});
      continue;
    }
    // A two-character word matches by prefix only while it is still being typed, and a single
    // character never does.
    if (n >= 2 && (n >= 3 || last_unfinished) && t.size() >= w.size() && t.starts_with(w)) {
      variants.push_back({t, prefix_weight});
      continue;
    }
    if (n < 4) continue;
    const std::u32string other = collect_chars(t, EDIT_CHARS);
    // Each edit changes the length by at most one, so 5 characters against 7 needs two edits and
    // is dropped here without computing the distance.
    const std::size_t gap = own.size() > other.size() ? own.size() - other.size() : other.size() - own.size();
    if (gap > allowed) continue;
    const std::size_t distance = bounded_distance(own, other, allowed);
    // "velcity" against "velocity" is one edit and weighs 0.65; two edits weigh 0.5, below either
    // prefix weight.
    if (distance <= allowed) variants.push_back({t, distance <= 1 ? 0.65f : 0.5f});
  }
  if (variants.size() <= INSERTION_SORT_LIMIT) {
    sort_variants_small(variants);
  } else {
    sort_named_by_score(variants);
  }
  // The cut comes after the sort, so the variants lost are those the sort puts last.
  if (variants.size() > VARIANT_LIMIT) variants.resize(VARIANT_LIMIT);
  return variants;
}

std::vector<Candidate> score_capabilities(const CapabilityIndex& index,
                                          const std::vector<std::vector<WordVariant>>& lists) {
  std::vector<Candidate> candidates;
  if (index.items.empty() || lists.empty()) return candidates;
  const auto idf_of = [&](const std::string& word) {
    const auto it = index.idf.find(word);
    return it == index.idf.end() ? 0.0f : it->second;
  };
  // Per list, each item's best variant; a sum adds the lists in order.
  std::vector<float> sums(index.items.size(), 0.0f);
  std::vector<float> best(index.items.size());
  for (const std::vector<WordVariant>& list : lists) {
    // Starting afresh for each list lets an item gain once per query word, however many variants
    // of that word it contains.
    std::fill(best.begin(), best.end(), 0.0f);
    for (const WordVariant& variant : list) {
      const auto postings = index.postings.find(variant.word);
      if (postings == index.postings.end()) continue;
      const float idf = idf_of(variant.word);
      for (const auto& [item, weight] : postings->second) {
        // With a posting weight of 1, a prefix variant at 0.7 and an idf of 2, the item is offered
        // 1.4 for this list.
        const float product = weight * variant.weight;
        best[item] = std::max(best[item], product * idf);
      }
    }
    for (std::size_t item = 0; item < sums.size(); ++item) sums[item] = sums[item] + best[item];
  }
  // Items that matched nothing stay at 0 and are left out, so the name bonus below cannot bring
  // them in.
  for (std::size_t item = 0; item < sums.size(); ++item)
    if (sums[item] > 0.0f) candidates.push_back({item, sums[item]});
  order_candidates(candidates, index);

  // Holds views of the words in lists, which outlive it. Prefix and edit variants weigh less than
  // 1 and earn no name bonus here.
  std::unordered_set<std::string_view> exact;
  for (const std::vector<WordVariant>& list : lists) {
    for (const WordVariant& variant : list) {
      if (variant.weight >= 1.0f) exact.insert(variant.word);
    }
  }
  for (Candidate& candidate : candidates) {
    const NameWords& name = index.name_words[candidate.item];
    // Guards the division below; written this way, the test also skips a NaN total.
    if (!(name.idf_total > 0.0f)) continue;
    float found = -0.0f;
    for (const std::string& word : name.words) {
      if (exact.contains(word)) found = found + idf_of(word);
    }
    // The bonus is four times the share of the name's idf that was matched: 3 found out of a total
    // of 6 adds 2.
    candidate.score = (found * 4.0f) / name.idf_total + candidate.score;
  }
  order_candidates(candidates, index);
  return candidates;
}

}  // namespace qv
