/*
 * Checks when a reading counts as complete, which takes no unread values, no needs and no doubts,
 * and how readings are sorted.
 */
#include "qv/reader/reading.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(AskReadings, Complete) {
  qv::Reading reading;
  EXPECT_TRUE(qv::reading_complete(reading));
  reading.unread = 1;
  EXPECT_FALSE(qv::reading_complete(reading));
  reading.unread = 0;
  reading.needs = {"Q"};
  EXPECT_FALSE(qv::reading_complete(reading));
  reading.needs.clear();
  reading.doubts = {qv::Doubt{qv::DoubtKind::ListsUnclear}};
  EXPECT_FALSE(qv::reading_complete(reading));
}

TEST(AskReadings, KeepTheirOrderOnFullTies) {
  std::vector<qv::Reading> list(4);
  const char* keys[] = {"b", "a", "b", "c"};
  const float scores[] = {1.0f, 1.0f, 1.0f, 2.0f};
  for (int i = 0; i < 4; ++i) {
    list[i].key = keys[i];
    list[i].score = scores[i];
    // Records the starting position. The higher score goes first, then the smaller key, and the
    // two "b" readings must stay in the order 0, 2.
    list[i].unread = static_cast<std::uint64_t>(i);
  }
  qv::sort_readings_by_score(list);
  EXPECT_EQ(list[0].key, "c");
  EXPECT_EQ(list[1].key, "a");
  EXPECT_EQ(list[2].unread, 0u);
  EXPECT_EQ(list[3].unread, 2u);
}

}  // namespace
