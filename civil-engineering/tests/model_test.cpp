/*
 * Pins MODEL_ID to its exact text, comparing characters, not pointers.
 */
#include "civil/model.hpp"

#include <gtest/gtest.h>

#include <string_view>

TEST(ModelIdentity, IdIsTheModelKey) {
  EXPECT_EQ(std::string_view(civil::MODEL_ID), "civil_engineering");
}
