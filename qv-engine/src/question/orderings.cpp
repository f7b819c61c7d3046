/*
 * Gives the orders that word, label and capability lists are put in, each as a named function over
 * the shared sorting helpers. Ties in weight or score fall back to text, so the result does not
 * hang on input order unless the text is equal too.
 */
#include "qv/question/orderings.hpp"

#include <tuple>

namespace qv {

// std::string and std::string_view compare through char_traits<char>, whose
// comparison is that of unsigned bytes: UTF-8 byte order, a prefix first.

void sort_by_name(std::vector<std::string_view>& list) { stable_order(list, std::less<std::string_view>()); }

void sort_text_pairs(std::vector<TextPair>& list) { stable_order(list, std::less<TextPair>()); }

namespace {

// Heavier first, then by word: (b, 2), (a, 1), (a, 2) become (a, 2), (b, 2), (a, 1).
bool variant_before(const WordVariant& a, const WordVariant& b) {
  if (a.weight != b.weight) return a.weight > b.weight;
  return a.word < b.word;
}

bool label_before(const LabelEntry& a, const LabelEntry& b) {
  return std::tie(a.phrase, a.kind, a.role) < std::tie(b.phrase, b.kind, b.role);
}

}  // namespace

void sort_named_by_score(std::vector<WordVariant>& list) { stable_order(list, variant_before); }

void sort_variants_small(std::vector<WordVariant>& list) { insertion_sort(list, variant_before); }

// Needs the entries before i sorted already and i within the list. With phrases a, c, b and i = 2,
// b swaps with c and stops at a; an equal entry stops the move too.
void insert_name_pair(std::vector<LabelEntry>& list, std::size_t i) {
  for (std::size_t j = i; j > 0 && label_before(list[j], list[j - 1]); --j) std::swap(list[j], list[j - 1]);
}

void sort_name_pairs(std::vector<LabelEntry>& list) { stable_order(list, label_before); }

void sort_by_first_word(std::vector<std::pair<std::uint64_t, std::string>>& list) { sort_pairs_by_first(list); }

// Each candidate's item must be a valid position in index.items, as it is not checked.
void sort_hits_by_score(std::vector<Candidate>& list, const CapabilityIndex& index) {
  stable_order(list, [&](const Candidate& a, const Candidate& b) {
    if (a.score != b.score) return a.score > b.score;
    return index.items[a.item].key < index.items[b.item].key;
  });
}

void sort_strings(std::vector<std::string>& list) { stable_order(list, std::less<std::string>()); }

void sort_strings_small(std::vector<std::string>& list) { insertion_sort(list, std::less<std::string>()); }

// std::unique joins only neighbours, so an unsorted a, b, a would keep both a's.
void dedup_sorted_strings(std::vector<std::string>& list) {
  list.erase(std::unique(list.begin(), list.end()), list.end());
}

}  // namespace qv
