/*
 * Checks the small word helpers that the reader uses to compare questions with capabilities. The
 * first tests turn symbols, meanings and names into word sets, walk a word list and split words at
 * a separator. The last one uses the shared fixture to ask which inputs are still open and which
 * words an indexed capability has.
 */
#include "qv/reader/reader_word_sets.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/reader_fixture.hpp"

namespace {

using Words = std::vector<std::string>;

TEST(AskWordSets, InputOutputAndNameWords) {
  // The symbol is split at the underscore and lowered, giving "q" and "in". That "in" is kept,
  // while name_words drops the "in" of a capability's name along with "a", "of" and "data".
  const qv::InputSpec q_in = question_fixture::input("Q_in", "flow_rate", "inflow discharge");
  EXPECT_EQ(qv::input_words(q_in), (qv::WordSet{"inflow", "discharge", "q", "in"}));
  EXPECT_EQ(qv::input_words(question_fixture::input("a__b", "", "")), (qv::WordSet{"a", "b"}));
  EXPECT_EQ(qv::input_words(question_fixture::input("Depths", "", "")), (qv::WordSet{"depth"}));
  EXPECT_EQ(qv::output_words(question_fixture::output("h_f", "head loss")), (qv::WordSet{"head", "loss", "h", "f"}));
  EXPECT_EQ(qv::name_words("Flow in a rectangular channel"), (qv::WordSet{"flow", "rectangular", "channel"}));
  EXPECT_EQ(qv::name_words("Data of a flow table"), (qv::WordSet{"flow", "table"}));
}

TEST(AskWordSets, Filters) {
  const Words words = {"the", "data", "flow", "depth", "xy", "velocity"};
  // The position is carried from call to call. The first call passes over "the", "data" and the
  // excluded "flow", the second goes on after "depth" and skips "xy", and the third finds nothing
  // left.
  std::size_t position = 0;
  EXPECT_EQ(qv::next_distinct_word(words, position, qv::WordSet{"flow"}), "depth");
  EXPECT_EQ(qv::next_distinct_word(words, position, qv::WordSet{"flow"}), "velocity");
  EXPECT_EQ(qv::next_distinct_word(words, position, qv::WordSet{"flow"}), std::nullopt);

  EXPECT_EQ(qv::split_pieces("head-loss", '-'), (Words{"head", "loss"}));
  EXPECT_EQ(qv::split_pieces("-x", '-'), (Words{"", "x"}));
}

TEST(AskWordSets, SplitPieces) {
  struct Case {
    const char* text;
    char separator;
    Words pieces;
  };
  // Empty pieces are kept, so a text with n separators gives n + 1 pieces, and even an empty text
  // gives one. Pieces also lose their plural: "depths" becomes "depth".
  const Case cases[] = {
      {"head-loss", '-', {"head", "loss"}},
      {"-x", '-', {"", "x"}},
      {"x-", '-', {"x", ""}},
      {"", '-', {""}},
      {"a--b", '-', {"a", "", "b"}},
      {"depths", '-', {"depth"}},
      {"h_f", '_', {"h", "f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(qv::split_pieces(c.text, c.separator), c.pieces);
  }
}

TEST(AskWordSets, FreeInputsAndItems) {
  const qv::ProcedureSpec& mixed = reader_fixture::procedure("pile_mix");
  qv::InputMap map;
  // With p already filled, N, LL and w remain as numeric inputs in declared order. The choice and
  // the text input are not counted among them.
  map.emplace("p", qv::InputValue::real(1.0));
  std::vector<std::string> numeric;
  for (const qv::InputSpec* i : qv::free_numeric_inputs(mixed, map)) numeric.push_back(i->symbol);
  EXPECT_EQ(numeric, (Words{"N", "LL", "w"}));
  ASSERT_EQ(qv::free_choice_inputs(mixed, map).size(), 1u);
  EXPECT_TRUE(qv::free_list_inputs(mixed, map).empty());
  qv::ProcedureSpec untyped = mixed;
  untyped.inputs = {question_fixture::input("x", "", "", true, "")};
  EXPECT_EQ(qv::free_numeric_inputs(untyped, {}).size(), 1u);

  const auto& items = reader_fixture::index().items;
  // Looks the position up by key instead of assuming the index order. The search has no end check,
  // so the fixture must keep this capability.
  std::size_t channel = 0;
  while (items[channel].key != "channel_flow") ++channel;
  EXPECT_TRUE(qv::item_has_word(items, channel, "rectangular"));
  EXPECT_FALSE(qv::item_has_word(items, channel, "pile"));
}

}  // namespace
