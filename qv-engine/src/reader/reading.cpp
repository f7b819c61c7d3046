/*
 * Keeps equal doubts from being listed twice, tells when a reading leaves nothing open, and puts
 * readings best first.
 */
#include "qv/reader/reading.hpp"

#include <algorithm>

#include "qv/question/orderings.hpp"

namespace qv {

void add_doubt(Reading& reading, Doubt doubt) {
  if (std::find(reading.doubts.begin(), reading.doubts.end(), doubt) == reading.doubts.end()) {
    reading.doubts.push_back(std::move(doubt));
  }
}

bool reading_complete(const Reading& reading) {
  return reading.needs.empty() && reading.doubts.empty() && reading.unread == 0;
}

void sort_readings_by_score(std::vector<Reading>& list) {
  stable_order(list, [](const Reading& a, const Reading& b) {
    if (a.score != b.score) return a.score > b.score;
    // Key order settles equal scores, whatever order the readings came in.
    return a.key < b.key;
  });
}

}  // namespace qv
