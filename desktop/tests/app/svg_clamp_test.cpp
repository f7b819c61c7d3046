/*
 * Pins down how SVG text is rewritten so that its geometry stays within bounds while other markup
 * comes back untouched. The first test feeds whole fragments through; the other two call the
 * number formatter and the number-list limiter on their own. Each case pairs an input with the
 * exact text expected, so spacing and the spelling of numbers count too.
 */
#include <gtest/gtest.h>

#include <string>

#include "svg_clamp.hpp"

using desktop::clamp_svg_geometry;

namespace {

std::string path(const std::string& d) { return R"(<path d=")" + d + R"("/>)"; }

}  // namespace

TEST(SvgClamp, RewritesGeometryAttributes) {
  struct Case {
    std::string in;
    std::string out;
  };
  // In the first case x may reach 4520, so y is cut in proportion: 10 * 4520 / 5000 = 9.04.
  // Numbers that are only limited stop at 100000 either way.
  const Case cases[] = {
      // Straight-line paths reaching far out are clipped to the box.
      {path("M0,0 L5000,10"), path("M0,0 L4520,9.04")},
      {path("M1e6,0 L0,0"), path("M4520,0 L0,0")},
      {path("M9000,9000 L9500,9000"), path("M0,0")},
      {path("M0,0 L2999.5,-3000 L12.345,6"), path("M0,0 L2999.5,-3000 L12.345,6")},
      {path("M0 0 5000 0"), path("M0,0 L4520,0")},
      {path("M-5000,0 L0,0 L0,9000"), path("M-4000,0 L0,0 L0,4340")},
      // Curves and odd counts are only limited, never clipped.
      {path("M0,0 C2e6,0 10,20 30,40"), path("M0,0 C100000,0 10,20 30,40")},
      {path("M0,0 L5000,10 7"), path("M0,0 L5000,10 7")},
      {path("M0,0 L200000,10 7"), path("M0,0 L100000,10 7")},
      // Other attributes: numbers limited, names compared exactly.
      {R"(<rect width="520" height="1e9"/>)", R"(<rect width="520" height="100000"/>)"},
      {R"(<line stroke-width="1e9" x1="-2e5"/>)", R"(<line stroke-width="1e9" x1="-100000"/>)"},
      {R"(<rect WIDTH="1e9"/>)", R"(<rect WIDTH="1e9"/>)"},
      {"<path\nd=\"M0,0 L1e6,0\"/>", "<path\nd=\"M0,0 L1e6,0\"/>"},
      {R"(d="M0,0 L1e6,0")", R"(d="M0,0 L1e6,0")"},
      {R"(<polyline points="1e400,5 -250000,3"/>)", R"(<polyline points="0,5 -100000,3"/>)"},
      {R"(<rect x="10-500000"/>)", R"(<rect x="10-100000"/>)"},
      {R"(<rect x="1e-5" y="1e-500"/>)", R"(<rect x="1e-5" y="1e-500"/>)"},
      {R"(<rect x="123456.789" y="-100000.004"/>)", R"(<rect x="100000" y="-100000"/>)"},
      {R"(<rect x=".." y="+" width="1e"/>)", R"(<rect x=".." y="+" width="1e"/>)"},
      // An unclosed value ends the rewriting.
      {R"(<rect x="1e9" y="1e9)", R"(<rect x="100000" y="1e9)"},
      {R"(<style>.a{fill:#000}</style>)", R"(<style>.a{fill:#000}</style>)"},
  };
  for (const Case& c : cases) EXPECT_EQ(clamp_svg_geometry(c.in), c.out) << c.in;
}

TEST(SvgClamp, FormatsWithTwoDecimalsAtMost) {
  // 0.125 and 0.375 are exact in binary, so both are true ties; they go to the even digit, 0.12
  // and 0.38.
  const std::pair<double, const char*> cases[] = {
      {12.50, "12.5"}, {3.00, "3"}, {-0.001, "-0"}, {0.125, "0.12"}, {0.375, "0.38"}, {4520, "4520"}, {-1e5, "-100000"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(desktop::format_svg_number(value), text) << value;
}

TEST(SvgClamp, NumbersSplitAtSignsButNotInExponents) {
  // A number within the limit keeps its spelling, so 1e-5 is not rounded to 0; 2E+6 is 2000000 and
  // becomes 100000.
  EXPECT_EQ(desktop::clamp_svg_numbers("10-5 1e-5 2E+6 -3e5"), "10-5 1e-5 100000 -100000");
}
