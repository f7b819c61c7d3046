/*
 * Runs the typeset check over every equation and condition tree in the model documents, using the
 * headless fonts. Failures are gathered as "key: message" and compared once at the end, so a
 * single run lists all the bad trees.
 */
#include "model_document.hpp"
#include "typeset_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the self-test demands of the model documents: every equation tree
// typesets at 21 and every condition tree at 15.5.
TEST(TypesetDocument, EveryTreeOfTheDocumentsTypesets) {
  desktop::HeadlessFonts headless;
  std::vector<std::string> failures;
  for (const desktop::ModelEntry& entry : desktop::model_entries()) {
    const desktop::ModelDocument* document = desktop::model_document(entry.id);
    ASSERT_NE(document, nullptr);
    for (const auto& [key, cap] : document->caps) {
      // A cap may have no tree, or a JSON null in its place; neither counts as a failure.
      if (cap.math && !cap.math->is_null()) {
        auto checked = desktop::typeset_check(headless.fonts(), *cap.math, 21.0f);
        if (!checked) failures.push_back(key + ": " + checked.error());
      }
      for (const auto& tree : cap.cond_math) {
        if (!tree || tree->is_null()) continue;
        auto checked = desktop::typeset_check(headless.fonts(), *tree, 15.5f);
        if (!checked) failures.push_back(key + " (condition): " + checked.error());
      }
    }
  }
  EXPECT_EQ(failures, std::vector<std::string>{});
}

}  // namespace
