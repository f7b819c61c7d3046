/*
 * Checks which result symbol a question is taken to ask for. A procedure is looked up by key in
 * the shared model, the question is tokenized, and qv::asked_result is compared with the symbol
 * expected; nothing is solved.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "civil/model_instance.hpp"
#include "qv/question/tokens.hpp"
#include "qv/reader/asked_result.hpp"

// The asked result of the real records: each case depends on its own record
// only, so it holds as records are added.
namespace {

const qv::ProcedureSpec* find(const std::string& key) {
  for (const qv::ProcedureSpec& p : civil::shared_model().procedures) {
    if (p.key == key) return &p;
  }
  // A null return means the model has no such key; the caller must test it before dereferencing.
  return nullptr;
}

TEST(AskRecords, AskedResult) {
  struct Case {
    const char* key;
    const char* question;
    std::optional<std::string> result;
  };
  // The first two rows share key and numbers: the one naming no single result expects E, the one
  // saying "Find the alternate depth" expects y_alt.
  const Case cases[] = {
      {"alternate_depth_rectangular",
       "Specific energy and alternate depth with discharge = 6 m^3/s, width = 2 m and depth = 0.4 m.", "E"},
      {"alternate_depth_rectangular",
       "A rectangular channel with Q = 6 m^3/s, b = 2 m and y = 0.4 m. Find the alternate depth.", "y_alt"},
      {"rectangular_channel_section",
       "What is the hydraulic radius of a rectangular channel section with b = 3 m and y = 1.2 m?", "R"},
      {"rectangular_channel_section", "Rectangular channel section with width = 3 m and depth = 1.2 m.", "A"},
      {"trapezoidal_channel_section",
       "What is the top width of a trapezoidal channel section with b = 4 m, y = 1.5 m and z = 2?", "T"},
      {"manning_from_chezy", "Manning n from chezy with Chezy C = 60 m^0.5/s and hydraulic radius = 1.2 m.", "n"},
  };
  for (const Case& c : cases) {
    const qv::ProcedureSpec* p = find(c.key);
    // ASSERT, not EXPECT, because the next line dereferences p.
    ASSERT_NE(p, nullptr) << c.key;
    EXPECT_EQ(qv::asked_result(*p, qv::tokenize_question(c.question)), c.result) << c.question;
  }
}

}  // namespace
