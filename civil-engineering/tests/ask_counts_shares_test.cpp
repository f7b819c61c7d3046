#include <gtest/gtest.h>

#include <string>

#include "ask_cases.hpp"
#include "civil/ask.hpp"
#include "qv/base/json.hpp"

// A count or a share said of the capability's own thing, of a value it
// reads or of its result is a number like any other: taken by an input,
// said by the capability itself, or the reading is not solved and names it.
namespace {

TEST(AskCountsShares, ACountOrShareNoInputTakesRefusesAndIsNamed) {
  const std::pair<const char*, const char*> refused[] = {
      {"Orifice discharge through two 100 mm orifices, Cd 0.6, head 2 m?", "'two … orifices' is a count"},
      {"Broad-crested weir 5 m wide, head 0.5 m, Cd 0.95. What is the flow over both weirs together?",
       "'both weirs' is a count"},
      {"A pair of 90 degree V-notch weirs, Cd 0.58, head 0.25 m. Discharge?", "'pair of … weirs' is a count"},
      // A count of things the story counts ("36 houses") is no story when they are the capability's own.
      {"Theis: 4 wells pump 20 L/s, T 0.01 m2/s, S 0.0002. Drawdown 50 m away after 1 day?", "'4 wells' is a count"},
      {"Sharp-crested rectangular weir, crest 3 m, head 0.4 m, Cd 0.62. Discharge per metre of width?",
       "'per metre of width' is a share"},
      {"Rational method: catchment 3 ha, C 0.7, intensity 80 mm/h. Peak runoff per hectare?", "'per hectare' is a share"},
      {"A rectangular channel 3 m wide carries 6 m3/s. Critical depth at 10 percent of that flow?",
       "of that flow' is a share"},
      {"A rectangular channel 3 m wide carries twice the 6 m3/s design flow. Critical depth?",
       "'twice the 6 m3/s design flow' is a multiple"},
      // Asked for them all, the things counted are no one of them.
      {"Two 100 mm orifices in a tank wall, Cd 0.6, head 2 m. Total discharge through each orifice?",
       "'Two … orifices' is a count"},
  };
  for (const auto& [question, named] : refused) {
    const qv::Json answer = civil::ask(question);
    const std::string text = qv::json_write(answer);
    EXPECT_EQ(answer.find("outcome")->as_string(), "NEEDS_INPUT") << question << "\n" << text;
    EXPECT_NE(answer.find("message")->as_string().find(named), std::string::npos) << question << "\n" << text;
    // The form keeps what was read.
    EXPECT_FALSE(answer.find("inputs")->members().empty()) << question << "\n" << text;
  }
}

TEST(AskCountsShares, ACountOrShareTakenOrSaidByTheCapabilityStands) {
  const SolvedAs solved[] = {
      // The result asked is itself per width, or per metre of wall.
      {"Rectangular channel 3 m wide carrying 6 m3/s: critical depth, and the discharge per unit width?",
       "critical_depth_rectangular", "yc"},
      {"Rankine active thrust per metre of wall: wall 5 m high, phi 30 degrees, backfill 18 kN/m3.",
       "rankine_active_thrust", "Pa"},
      // As many observation wells as inputs of them; the ends a whole number of contractions counts.
      {"Thiem: Q 1500 m3/d, two observation wells at 10 m and 60 m, drawdowns 2.8 m and 1.1 m, confined, thickness "
       "20 m. Transmissivity?",
       "thiem_confined_transmissivity", "T"},
      {"Sharp-crested rectangular weir 1.5 m long, contracted at both ends, Cd 0.62, head 0.3 m. Discharge?",
       "rectangular_weir_discharge", "Q"},
      // A share an input holds, a percent placed, and "per" inside a unit.
      {"Infinite slope: 25 degrees, slip plane 3 m deep, c' 5 kPa, phi' 32 degrees, gamma 18.5 kN/m3; water table at "
       "half the slip depth, m = 0.5. Factor of safety?",
       "infinite_slope_factor_of_safety", "FS"},
      {"Time for 90 percent of the consolidation: cv 2 m2/yr, drainage path 3 m?", "consolidation_time", "t"},
      {"A 3 m x 4 m footing exerts 180 kN per square metre. Stress increase 5 m below the centre?",
       "stress_below_rectangular_load", "dsigma"},
      // The result asked for each of the things counted is one thing's.
      {"Two 100 mm orifices in a tank wall, Cd 0.6, head 2 m. Discharge through each orifice?", "orifice_discharge", "Q"},
      // Things the capability always has two of, a method after "per", a ratio and counts of the story.
      {"Horizontal curve: two tangents meet at a deflection angle of 40 degrees; radius 300 m. Tangent length?",
       "horizontal_circular_curve", "T"},
      {"Per Manning: a 375 mm sewer at a 0.6 % grade, n = 0.012, is flowing 240 mm deep. What discharge is that?",
       "manning_partially_full_pipe", "Q"},
      {"A 1050 mm concrete sewer (n = 0.013) laid at 1 in 500 flows 0.7 m deep.\nQ?", "manning_partially_full_pipe",
       "Q"},
  };
  for (const SolvedAs& c : solved) expect_solved(c);
}

}  // namespace
