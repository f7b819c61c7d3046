// The per-thread caches and spares of every layer keep a bounded amount of
// memory, whatever stream of distinct calls a thread serves.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <string>
#include <vector>

#include "numeric/fixed_point.hpp"
#include "qv/base/json.hpp"
#include "qv/runtime/py_regex.hpp"
#include "qv/solver/units.hpp"
#include "qv/symbolic/sym_function.hpp"
#include "qv/symbolic/sym_reader.hpp"

namespace {

// Bytes held from the allocator by the whole process.
std::size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// One round of calls, each unlike those of any other round.
void varied_calls(int round) {
  const std::string tag = std::to_string(round);
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    ASSERT_TRUE(qv::re_compile("(a" + tag + ")[bc]{" + n + "}(?P<g>d+)" + n, 0).ok());
  }
  for (int i = 0; i < 20; ++i) {
    auto e = qv::parse_expr_text("sin(x)*exp(x)/(1 + x**2) + " + tag + "*x**" + std::to_string(i + 2));
    ASSERT_TRUE(e.ok());
    ASSERT_TRUE(qv::expr_to_function(*e, {"x"}).ok());
  }
  // Only the cache's growth matters here, not what the unit reads as.
  for (int i = 0; i < 5; ++i) (void)qv::parse_unit(std::string(20000, 'm') + tag + std::to_string(i));
  for (int i = 0; i < 4; ++i) qv::fixed_constant(qv::FixedConstKind::HalfPi, 20000 + 4 * round + i);

  std::string wide = "{\"n\":\"" + tag + "\",\"items\":[";
  for (int i = 0; i < 30000; ++i) wide += i ? ",\"\\u0041\"" : "\"\\u0041\"";
  wide += "]}";
  qv::SpareJsonDocument document;
  ASSERT_FALSE(qv::json_read_document_into(*document, wide));
  EXPECT_EQ(document->root().to_json().find("items")->size(), 30000u);
}

TEST(SolverThreadCaches, ALongRunOfVariedCallsKeepsMemoryFlat) {
  for (int round = 0; round < 3; ++round) varied_calls(round);
  const std::size_t warm = heap_in_use();
  for (int round = 3; round < 40; ++round) varied_calls(round);
  const std::size_t after = heap_in_use();
  // Without bounds the patterns and unit texts alone add tens of MB over
  // these rounds.
  EXPECT_LT(after, warm + (std::size_t{4} << 20)) << "warm " << warm << " after " << after;
}

}  // namespace
