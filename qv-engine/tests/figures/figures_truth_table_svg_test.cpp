/*
 * Checks the SVG markup drawn for truth tables and Karnaugh maps by comparing it with exact
 * fragments. Small helpers collect text contents and rectangle classes in document order, so that
 * whole lists can be compared, while positions are pinned by literal substrings. A change to the
 * layout numbers, the attribute order or the number formatting therefore shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "figures/truth_table.hpp"

namespace {

using qv::TruthCell;
using qv::TruthColumn;

// The closing quote in the search string keeps class qvp-l from also matching qvp-lt. The content
// comes back still escaped, as in a&lt;b.
std::vector<std::string> texts_of(const std::string& body, const std::string& class_name) {
  std::vector<std::string> out;
  const std::string open = "<text class=\"" + class_name + "\"";
  for (std::size_t at = body.find(open); at != std::string::npos; at = body.find(open, at + 1)) {
    const std::size_t start = body.find('>', at) + 1;
    out.push_back(body.substr(start, body.find('<', start) - start));
  }
  return out;
}

std::vector<std::string> rect_classes(const std::string& body) {
  std::vector<std::string> out;
  for (std::size_t at = body.find("<rect class=\""); at != std::string::npos;
       at = body.find("<rect class=\"", at + 1)) {
    // 13 is the length of the searched prefix up to and including its opening quote.
    out.push_back(body.substr(at + 13, body.find('"', at + 13) - at - 13));
  }
  return out;
}

std::vector<TruthCell> cells(std::size_t n) {
  std::vector<TruthCell> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(TruthCell{true, static_cast<double>(i % 2)});
  return out;
}

TEST(FiguresTruthTableSvg, TableLayoutByVariableCount) {
  // Three variables and one column: x0 116, y0 76, rows 24 high, font 14.
  std::string body = qv::truth_table_svg({"a", "b", "c"}, {TruthColumn{"y", cells(8)}}, true, 2, "");
  // Columns are 72 wide, so the first name is centred at 116 + 36 = 152.
  EXPECT_TRUE(
      body.starts_with(R"(<text class="qvp-bt" x="152.0" y="93.3" text-anchor="middle" font-size="14">a</text>)"));
  EXPECT_NE(body.find(R"(<line class="qvp-g" x1="332.0" y1="76.0" x2="332.0" y2="292.0"/>)"
                      R"(<line class="qvp-g" x1="116.0" y1="100.0" x2="404.0" y2="100.0"/>)"),
            std::string::npos);
  // The ring is on row 2: 76 + 24 for the header + 2 * 24 = 148. It overhangs the 288 wide table
  // by 2 on both sides.
  EXPECT_NE(body.find(R"(<rect class="qvp-k" x="114.0" y="148.0" width="292.0" height="24.0"/>)"), std::string::npos);

  body = qv::truth_table_svg({"a", "b", "c", "d"}, {TruthColumn{"y", cells(16)}}, false, 0, "");
  // Sixteen rows and a header make 17 lines, and 216 / 17 gives this font size; 216 is the height
  // of the nine lines in the table above.
  EXPECT_NE(body.find(R"(x="116.0" y="46.7" text-anchor="middle" font-size="12.705882352941178">a</text>)"),
            std::string::npos);
  EXPECT_EQ(body.find("qvp-k"), std::string::npos);

  // A missing cell, the zero and nonzero classes, a ring past the end.
  std::vector<TruthCell> mixed = {{true, 0}, {true, -0.0}, {true, 1}, {true, -2.5}, {true, NAN}, {false, 0}};
  body = qv::truth_table_svg({"a", "b", "c"}, {TruthColumn{"a<b", mixed}}, true, 8, "");
  // The absent cell gets no rectangle, -0.0 counts as zero although it prints as -0, and NaN
  // counts as nonzero.
  EXPECT_EQ(rect_classes(body), (std::vector<std::string>{"qvp-b4", "qvp-b4", "qvp-b", "qvp-b", "qvp-b"}));
  EXPECT_EQ(texts_of(body, "qvp-bt"),
            (std::vector<std::string>{"a", "b", "c", "a&lt;b", "0", "-0", "1", "-2.5", "nan"}));
  const std::vector<std::string> digits = texts_of(body, "qvp-t");
  // One dash is for the absent cell, two are for rows 6 and 7, which the six-cell list does not
  // reach.
  EXPECT_EQ(std::count(digits.begin(), digits.end(), "-"), 3);
}

TEST(FiguresTruthTableSvg, NamesAreCutToTheColumnWidth) {
  const std::string body =
      qv::truth_table_svg({"alphabetical"}, {TruthColumn{"abcdefghijklmnop", cells(2)}}, false, 0, "");
  // Both cut names come to ten characters, the three dots included.
  EXPECT_EQ(texts_of(body, "qvp-bt")[0], "alphabe...");
  EXPECT_EQ(texts_of(body, "qvp-bt")[1], "abcdefg...");
}

TEST(FiguresTruthTableSvg, KarnaughMapsOfFiveAndSixVariables) {
  std::string body = qv::karnaugh_map_svg({"a", "b", "c", "d", "e"}, cells(32), true, 5, "");
  // Headers follow Gray code order, so neighbouring columns or rows differ in one bit.
  EXPECT_EQ(texts_of(body, "qvp-lt"),
            (std::vector<std::string>{"000", "001", "011", "010", "110", "111", "101", "100", "00", "01", "11", "10"}));
  EXPECT_NE(body.find(R"(<text class="qvp-l" x="310.0" y="48" text-anchor="middle">c d e</text>)"
                      R"(<text class="qvp-l" x="80.0" y="68.0" text-anchor="end">a b</text>)"),
            std::string::npos);
  EXPECT_NE(body.find(R"(<rect class="qvp-b4" x="120.0" y="74.0" width="45.5" height="45.5"/>)"
                      R"(<text class="qvp-bt" x="142.8" y="102.7" text-anchor="middle" font-size="14">0</text>)"),
            std::string::npos);
  // Row 5 is 00101: row header 00, column 101 at position 6.
  EXPECT_NE(body.find(R"(<rect class="qvp-k" x="403.0" y="72.0" width="49.5" height="49.5"/>)"), std::string::npos);

  std::vector<TruthCell> few = cells(3);
  // Three cells cover indices 0 to 2. Index 3, column 011, is the first without a value and is
  // drawn as qvp-f in the third place. Ring 64 is one past the last index, 63.
  body = qv::karnaugh_map_svg({"alpha", "beta", "gamma", "delta", "epsilon", "zeta"}, few, true, 64, "");
  EXPECT_NE(body.find(R"(<rect class="qvp-f" x="250.0" y="74.0" width="28.0" height="28.0"/>)"), std::string::npos);
  EXPECT_NE(body.find(R"(font-size="12">)"), std::string::npos);
  EXPECT_NE(body.find(">delta epsilon zeta<"), std::string::npos);
  EXPECT_EQ(body.find("qvp-k"), std::string::npos);
  EXPECT_EQ(qv::assignment_bits(5, 0, 3), "101");
  EXPECT_EQ(qv::assignment_bits(5, 3, 3), "");
}

}  // namespace
