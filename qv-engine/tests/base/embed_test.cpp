#include "qv/base/embedded.hpp"

#include <gtest/gtest.h>

// The fixture holds the 256 byte values in order, NUL and 0xFF included.
TEST(FoundationEmbed, GivesTheFileBytesAndSize) {
  const std::span<const unsigned char> bytes = QV_EMBEDDED(qv_test_embed_fixture);
  ASSERT_EQ(bytes.size(), 256u);
  for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], i) << i;
  EXPECT_EQ(bytes.data()[bytes.size()], 0) << "a NUL follows the data";

  const std::string_view text = QV_EMBEDDED_TEXT(qv_test_embed_fixture);
  EXPECT_EQ(text.size(), 256u);
  EXPECT_EQ(static_cast<const void*>(text.data()), static_cast<const void*>(bytes.data()));
}
