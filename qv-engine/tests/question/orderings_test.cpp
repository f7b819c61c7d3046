/*
 * Checks that each sort gives one fixed order, including where scores or names tie. Candidates
 * hold only an item's position and a score, so their keys come from an index built for the test.
 * The sort has separate paths for short and longer lists, and one test compares their results.
 */
#include "qv/question/orderings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "question_fixture.hpp"

namespace {

// An item's position follows the order of the keys given, and candidates refer to items by that
// position.
qv::CapabilityIndex index_with_keys(const std::vector<std::string>& keys) {
  qv::CapabilityIndex index;
  for (const std::string& key : keys) index.items.push_back({key, key, "", {}, {}, "", "procedure"});
  return index;
}

std::vector<std::string> keys_of(const std::vector<qv::Candidate>& list, const qv::CapabilityIndex& index) {
  std::vector<std::string> keys;
  for (const qv::Candidate& c : list) keys.push_back(index.items[c.item].key);
  return keys;
}

TEST(QuestionsOrderings, HitsByScoreThenKey) {
  // Scores come in equal pairs, so the key decides within each pair. Comparison is by bytes:
  // "Flow" precedes "flow", and "phi" precedes the longer "phi_index".
  const auto index = index_with_keys({"manning_velocity", "manning_trapezoidal_discharge", "rankine_passive_thrust",
                                      "rankine_active_thrust", "flow", "Flow", "phi_index", "phi"});
  std::vector<qv::Candidate> list = {{0, 2.0f}, {1, 2.0f}, {2, 1.0f}, {3, 1.0f}, {4, 0.5f}, {5, 0.5f}, {6, 3.0f},
                                     {7, 3.0f}};
  qv::sort_hits_by_score(list, index);
  EXPECT_EQ(keys_of(list, index),
            (std::vector<std::string>{"phi", "phi_index", "manning_trapezoidal_discharge", "manning_velocity",
                                      "rankine_active_thrust", "rankine_passive_thrust", "Flow", "flow"}));
}

TEST(QuestionsOrderings, PairsVariantsAndCounts) {
  // The first text decides, then the second. The repeated pair must appear twice in the result, as
  // sorting removes nothing.
  std::vector<qv::TextPair> pairs = {{"number", "number"}, {"number", "length"}, {"vector", "number"},
                                     {"number", "length"}, {"integer", "number"}};
  qv::sort_text_pairs(pairs);
  EXPECT_EQ(pairs, (std::vector<qv::TextPair>{{"integer", "number"}, {"number", "length"}, {"number", "length"},
                                              {"number", "number"}, {"vector", "number"}}));

  std::vector<qv::WordVariant> variants = {{"b", 0.7f}, {"x", 1.0f}, {"y", 0.85f}, {"a", 0.7f}};
  qv::sort_named_by_score(variants);
  EXPECT_EQ(variants[0].word, "x");
  EXPECT_EQ(variants[1].word, "y");
  EXPECT_EQ(variants[2].word, "a");
  EXPECT_EQ(variants[3].word, "b");

  // The larger number comes first; Q and R share 5 and keep their order.
  std::vector<std::pair<std::uint64_t, std::string>> outputs = {{2, "P"}, {5, "Q"}, {5, "R"}, {0, "S"}};
  qv::sort_by_first_word(outputs);
  EXPECT_EQ(outputs, (std::vector<std::pair<std::uint64_t, std::string>>{{5, "Q"}, {5, "R"}, {2, "P"}, {0, "S"}}));

  // Byte order puts digits first, then capitals, the underscore and small letters. The accented
  // letter starts with a byte above 127 and must sort last, so bytes have to be compared as
  // unsigned.
  std::vector<std::string_view> names = {"phi_index", "Z", "_", "a", "phi", "\u00e9", "1"};
  qv::sort_by_name(names);
  EXPECT_EQ(names, (std::vector<std::string_view>{"1", "Z", "_", "a", "phi", "phi_index", "\u00e9"}));

  std::vector<qv::LabelEntry> labels = {{"flow", "speed", "out"}, {"flow", "length", "in"}, {"area", "z", "z"}};
  qv::sort_name_pairs(labels);
  EXPECT_EQ(labels[0].phrase, "area");
  EXPECT_EQ(labels[1].kind, "length");
}

TEST(QuestionsOrderings, InsertionAndGeneralPathsAgree) {
  // 21 candidates take the general path; the first 20 alone the insertion
  // path. Scores repeat so that keys and stability decide.
  std::vector<std::string> keys;
  // The expression (i * 7) % 21 yields just 0, 7 and 14, so the keys cycle through a, h and o in
  // step with the scores i % 3. Candidates with equal scores thus share a key, and their input
  // order must survive the sort.
  for (int i = 0; i < 21; ++i) keys.push_back(std::string(1, static_cast<char>('a' + (i * 7) % 21)));
  const auto index = index_with_keys(keys);
  std::vector<qv::Candidate> all;
  for (std::uint64_t i = 0; i < 21; ++i) all.push_back({i, static_cast<float>(i % 3)});
  std::vector<qv::Candidate> small(all.begin(), all.end() - 1);
  qv::sort_hits_by_score(all, index);
  qv::sort_hits_by_score(small, index);
  std::vector<std::uint64_t> from_all;
  for (const auto& c : all) {
    // Item 20 is missing from the short list, so it is left out here; the other twenty must then
    // stand in the same order in both results.
    if (c.item != 20) from_all.push_back(c.item);
  }
  std::vector<std::uint64_t> from_small;
  for (const auto& c : small) from_small.push_back(c.item);
  EXPECT_EQ(from_all, from_small);

  std::vector<qv::Candidate> empty;
  qv::sort_hits_by_score(empty, index);
  EXPECT_TRUE(empty.empty());
}

TEST(QuestionsOrderings, SortAndDedupStrings) {
  std::vector<std::string> words = {"b", "a", "b", "ab", "a"};
  qv::sort_strings_small(words);
  // Needs sorted input, where equal strings stand next to each other; five words shrink to three.
  qv::dedup_sorted_strings(words);
  EXPECT_EQ(words, (std::vector<std::string>{"a", "ab", "b"}));
}

}  // namespace
