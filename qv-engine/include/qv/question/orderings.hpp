#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/question/capability_index.hpp"
#include "qv/question/scoring.hpp"

// The fixed, stable orders of the index, the ranking and the question
// reader. Texts compare by their UTF-8 bytes, a prefix first.
namespace qv {

// Lists of up to 20 go by straight insertion, longer ones by the library's
// stable sort: the same order either way.
inline constexpr std::size_t INSERTION_SORT_LIMIT = 20;

template <class T, class Less>
void insertion_sort(std::vector<T>& list, Less less) {
  for (std::size_t i = 1; i < list.size(); ++i) {
    for (std::size_t j = i; j > 0 && less(list[j], list[j - 1]); --j) std::swap(list[j], list[j - 1]);
  }
}

template <class T, class Less>
void stable_order(std::vector<T>& list, Less less) {
  if (list.size() <= INSERTION_SORT_LIMIT) {
    insertion_sort(list, less);
  } else {
    std::stable_sort(list.begin(), list.end(), less);
  }
}

struct LabelEntry {
  std::string_view phrase;
  std::string_view kind;
  std::string_view role;
};

void sort_by_name(std::vector<std::string_view>& list);
void sort_text_pairs(std::vector<TextPair>& list);
void sort_named_by_score(std::vector<WordVariant>& list);
void sort_name_pairs(std::vector<LabelEntry>& list);
// Moves the element at i towards the front past every greater one.
void insert_name_pair(std::vector<LabelEntry>& list, std::size_t i);
template <class Record>
void sort_pairs_by_first(std::vector<std::pair<std::uint64_t, Record>>& list) {
  stable_order(list, [](const auto& a, const auto& b) { return a.first > b.first; });
}
void sort_by_first_word(std::vector<std::pair<std::uint64_t, std::string>>& list);
void sort_hits_by_score(std::vector<Candidate>& list, const CapabilityIndex& index);

void sort_strings(std::vector<std::string>& list);
void sort_strings_small(std::vector<std::string>& list);
void dedup_sorted_strings(std::vector<std::string>& list);
void sort_variants_small(std::vector<WordVariant>& list);

}  // namespace qv
