#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ask_cases.hpp"
#include "civil/ask.hpp"
#include "qv/base/json.hpp"

// Questions that once put a wrong value in the form or were solved with one:
// each is answered right, or refused with nothing wrong placed.
namespace {

using Case = AskCase;

// The case answered as it says, and "left_aside", last but for the unit
// asked, holds exactly the texts given (none: no such member).
void expect_left_aside(const Case& c, const std::vector<std::string>& aside) {
  expect_answers(std::span<const Case>(&c, 1));
  const qv::Json answer = civil::ask(c.question);
  const qv::Json* left = answer.find("left_aside");
  if (aside.empty()) {
    EXPECT_EQ(left, nullptr) << c.question;
    return;
  }
  ASSERT_NE(left, nullptr) << c.question;
  const std::size_t last = answer.members().size() - (answer.find("asked_unit") != nullptr ? 2 : 1);
  EXPECT_EQ(answer.members()[last].first, "left_aside");
  std::vector<std::string> texts;
  for (const qv::Json& t : left->items()) texts.push_back(t.as_string());
  EXPECT_EQ(texts, aside) << c.question;
}

// The question refused, its form holding no `value`.
void expect_refused_without(const char* question, const char* value) {
  const qv::Json answer = civil::ask(question);
  EXPECT_EQ(answer.find("outcome")->as_string(), "NEEDS_INPUT") << question << "\n" << qv::json_write(answer);
  EXPECT_EQ(qv::json_write(*answer.find("inputs")).find(value), std::string::npos) << question;
}

// The answer's value of `result`, to 9 significant digits.
void expect_result(const char* question, const char* result, double value) {
  const qv::Json answer = civil::ask(question);
  const qv::Json* values = answer.find("answer") != nullptr ? answer.find("answer")->find("values") : nullptr;
  ASSERT_NE(values, nullptr) << question;
  bool found = false;
  for (const qv::Json& row : values->items()) {
    if (row.items()[0].as_string() != result) continue;
    found = true;
    EXPECT_NEAR(std::stod(row.items()[1].number_text()), value, 1e-9 * value) << question;
  }
  EXPECT_TRUE(found) << question << ": no " << result;
}

// Each question solved, for the result paired with it.
void expect_solved_for(std::span<const std::pair<const char*, const char*>> cases) {
  for (const auto& [question, target] : cases) {
    const qv::Json answer = civil::ask(question);
    EXPECT_EQ(answer.find("outcome")->as_string(), "SOLVED") << question << "\n" << qv::json_write(answer);
    const qv::Json* asked = answer.find("target");
    EXPECT_TRUE(asked != nullptr && asked->is_string() && asked->as_string() == target) << question;
  }
}

TEST(AskNeverWrong, OnceWrongQuestions) {
  const Case cases[] = {
      // "Respectively" pairs the names listed with the values listed, in order.
      {"A rectangular channel carries 5 m^3/s; the width and the depth of flow are 3.6 m and 1.15 m respectively. "
       "What is the Froude number?",
       "SOLVED", "channel_froude_number", R"({"Q":"5 m^3/s","b":"3.6 m","y":"1.15 m"})"},
      {"Hydraulic jump in a rectangular channel carrying 12 m^3/s: the width and the depth before the jump are 4 m "
       "and 0.5 m respectively. Sequent depth?",
       "SOLVED", "hydraulic_jump_rectangular", R"({"Q":"12 m^3/s","b":"4 m","y1":"0.5 m"})"},
      {"A circular conduit carries 0.8 m^3/s; the diameter and the depth of flow are 1.2 m and 0.5 m respectively. "
       "Critical depth?", "NEEDS_INPUT", "critical_depth_circular", R"({"Q":"0.8 m^3/s"})"},
      {"The width and depth of a rectangular channel are respectively 3.6 m and 1.15 m; it carries 5 m^3/s. Froude "
       "number?",
       "SOLVED", "channel_froude_number", R"({"Q":"5 m^3/s","b":"3.6 m","y":"1.15 m"})"},
      // Each value qualified by its own name: "friction" said in the list is no word of the slope's.
      {"Backfill friction angle, wall friction and backfill slope are about 33, 22 and 8 degrees respectively; the "
       "wall is ~4.5 m high and the fill weighs say 18.5 kN/m3. What is the horizontal component of the Coulomb "
       "active thrust?",
       "SOLVED", "coulomb_active_thrust",
       R"({"phi":33.0,"delta":22.0,"beta":8.0,"gam":"18.5 kN/m3","H":"4.5 m"})"},
      // A height or thickness is never a drainage path.
      {"A double-drained oedometer specimen 19 mm high reached 90 % consolidation after 24.5 minutes. What is the "
       "coefficient of consolidation?",
       "NEEDS_INPUT", "coefficient_of_consolidation", R"({"t":"24.5 min","U":0.9})"},
      // A value with no words of its own goes to no optional input.
      {"Degree of consolidation after 2 years for a clay with cv = 2 m^2/yr and a drainage path of 4 m 30 cm?",
       "NEEDS_INPUT", "degree_of_consolidation", R"({"cv":"2 m^2/yr","t":"2 yr"})"},
      // Control sequences and invisible characters neither make nor split a number.
      {"Degree of consolidation after 2 years for a clay with cv = 2 m^2/yr and a drainage path of 4 m\x1b[31m",
       "SOLVED", "degree_of_consolidation", R"({"cv":"2 m^2/yr","t":"2 yr","Hdr":"4 m"})"},
      {"Coulomb active thrust on a 5 m wall, phi = 30°, wall friction 2 0°, unit weight 18 kN/m^3",
       "NEEDS_INPUT", "rankine_active_thrust", R"({"gam":"18 kN/m^3","H":"5 m"})"},
      {"Coulomb active thrust on a 5 m wall, phi = 30°, wall friction 2\u200b0°, unit weight 18 kN/m^3",
       "NEEDS_INPUT", "coulomb_active_thrust", R"({"phi":30.0,"delta":20.0,"gam":"18 kN/m^3","H":"5 m"})"},
      {"\ufeffCoulomb active thrust on a 5 m wall, phi = 30°, wall friction 2\u00ad0°, unit weight 18 kN/m^3",
       "NEEDS_INPUT", "coulomb_active_thrust", R"({"phi":30.0,"delta":20.0,"gam":"18 kN/m^3","H":"5 m"})"},
      // The value at the end of a chain is the first symbol's.
      {"Coulomb active thrust on a 5 m wall, φ = 30°, δ = 2/3 φ = 20°, unit weight 18 kN/m^3", "NEEDS_INPUT",
       "coulomb_active_thrust", R"({"phi":30.0,"delta":20.0,"gam":"18 kN/m^3","H":"5 m"})"},
      // A closing bracket ends a value's words; "may be taken as" links a name to its value.
      {"A cantilever wall has a vertical back face 5.5 m high. The dry granular backfill (unit weight 18.5 kN/m^3, "
       "angle of internal friction 33°) slopes upward from the top of the wall at 12° to the horizontal, and the "
       "wall friction angle may be taken as 20°. Using Coulomb's theory, determine the total active thrust per "
       "meter of wall.",
       "SOLVED", "coulomb_active_thrust", R"({"phi":33.0,"delta":20.0,"beta":12.0,"gam":"18.5 kN/m^3","H":"5.5 m"})"},
      // An angle "to the horizontal" goes only to an input measured from it; "internal" friction
      // is no wall friction; "between wall and soil" is one phrase.
      {"A cantilever wall has a vertical back face 5.5 m high. The dry granular backfill (unit weight 18.5 kN/m^3, "
       "angle of internal friction 33°) slopes upward from the top of the wall at 12° to the horizontal, and the "
       "friction angle between wall and soil may be taken as 20°. Using Coulomb's theory, determine the total active "
       "thrust per meter of wall.",
       "SOLVED", "coulomb_active_thrust", R"({"phi":33.0,"delta":20.0,"beta":12.0,"gam":"18.5 kN/m^3","H":"5.5 m"})"},
      // A slope's angle is no friction angle, though "the wall" is in its words.
      {"A cantilever wall has a vertical back face 5.5 m high. The backfill (unit weight 18.5 kN/m^3, internal "
       "friction angle 33°) slopes away from the wall at 12°, and the friction angle between the wall and the "
       "backfill is 20°. Using Coulomb's theory, determine the total active thrust per meter of wall.",
       "SOLVED", "coulomb_active_thrust", R"({"phi":33.0,"delta":20.0,"beta":12.0,"gam":"18.5 kN/m^3","H":"5.5 m"})"},
      // "interface friction angle" after "soil-wall" is not surely the soil's "friction angle".
      {"A 5.5 m high retaining wall has a smooth-faced vertical back. The dry granular backfill (unit weight 18.5 "
       "kN/m^3, angle of internal friction 33°) slopes upward from the top of the wall at 12° to the horizontal, and "
       "the soil-wall interface friction angle is 20°. Using Coulomb's theory, what is the active force on the wall "
       "per metre?",
       "SOLVED", "coulomb_active_thrust", R"({"phi":33.0,"delta":20.0,"beta":12.0,"gam":"18.5 kN/m^3","H":"5.5 m"})"},
      // Values the words state: contractions "on both sides" are two, a level surface is no slope.
      {"Rectangular weir 2 m long with end contractions on both sides, head 0.3 m, Cd 0.62. Discharge?", "SOLVED",
       "rectangular_weir_discharge", R"({"Cd":0.62,"b":"2 m","H":"0.3 m","contractions":2})"},
      {"A gravity wall 5 m high with a vertical back retains sand (unit weight 17 kN/m^3, φ = 32°). The ground "
       "surface is horizontal and wall friction is 16°. Using Coulomb's method, find the active thrust.",
       "SOLVED", "coulomb_active_thrust", R"({"phi":32.0,"delta":16.0,"beta":0.0,"gam":"17 kN/m^3","H":"5 m"})"},
      // A label's number is no value; values beside node numbers go to their nodes.
      {"Hardy Cross: pipes 1-2, 2-3, 3-1 with lengths 300, 400, 500 m, diameters 300, 250, 200 mm, C 120; supply at "
       "node 1; demands 0.05 m³/s at node 2 and 0.03 m³/s at node 3.",
       "NEEDS_INPUT", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,1]],"L":[300.0,400.0,500.0],"D":[300.0,250.0,200.0],"demands":[0.0,0.05,0.03]})"},
      // A result the capability does not give (the seepage velocity beside
      // the Darcy velocity) is refused, not answered with another.
      {"Three soil layers in series, thicknesses 1.5, 2.0 and 1.0 m, K 2e-5, 5e-6 and 1e-4 m/s, head loss 3 m, "
       "area 10 m2. What is the seepage velocity?",
       "NEEDS_INPUT", "darcy_flow_layered_soil", R"({"H":[1.5,2.0,1.0],"K":[2e-05,5e-06,0.0001],"A":"10 m2","dh":"3 m"})"},
      // A ratio written run first (1.5H:1V) is a side slope's, never a bed slope.
      {"Rectangular channel 3 m wide, 1.5H:1V, n 0.015, Q 5 m3/s. Normal depth?", "NEEDS_INPUT",
       "normal_depth_rectangular", R"({"Q":"5 m3/s","b":"3 m","n":0.015})"},
      // A percentage is a rise per run: "side slope 50 %" is no z = 0.5, a grade of 0.4 % no side slope.
      {"Trapezoidal channel: bed width 3 m, side slope 50 %, flow 5 m3/s. Critical depth?", "NEEDS_INPUT",
       "critical_depth_rectangular", R"({"Q":"5 m3/s","b":"3 m"})"},
      // An accented name ("Chézy") is the name typed without its accent: the
      // capability that gives C, not the one that takes it.
      {"A channel has a Manning roughness coefficient of 0.022 and a hydraulic radius of 1.35 m. Determine the "
       "equivalent Chézy coefficient.",
       "SOLVED", "chezy_from_manning", R"({"n":0.022,"R":"1.35 m"})"},
      // The value a change ends at is no increment.
      {"A 4 m clay layer, drained top and bottom, mv = 0.0005 m^2/kN; the effective stress increases from 100 kPa to "
       "160 kPa. Settlement?", "NEEDS_INPUT", "thick_clay_layer_settlement", R"({"H":"4 m"})"},
      // An American spelling names the choice its British one does.
      {"A 4 m by 6 m rectangular area carries 120 kPa. Find the vertical stress increase 3 m directly below the "
       "center of the loaded area.",
       "SOLVED", "stress_below_rectangular_load",
       R"({"q":"120 kPa","B":"4 m","L":"6 m","z":"3 m","position":"centre"})"},
      // A word the model's words give a choice names it too.
      {"Terzaghi with stated factors Nc 37.2 Nq 22.5 Ngamma 19.1: a 2 m diameter footing at a depth of 1.2 m, c 15 "
       "kPa, gam 18 kN/m3. Allowable bearing capacity?",
       "SOLVED", "terzaghi_bearing_capacity",
       R"({"c":"15 kPa","gam":"18 kN/m3","B":"2 m","Df":"1.2 m","Nc":37.2,"Nq":22.5,"Ngamma":19.1,)"
       R"("shape":"circular"})"},
      {"A 4 m by 6 m rectangular area carries 120 kPa. Find the vertical stress increase 3 m directly below the "
       "middle of the loaded area.",
       "SOLVED", "stress_below_rectangular_load",
       R"({"q":"120 kPa","B":"4 m","L":"6 m","z":"3 m","position":"centre"})"},
      // Points with their unit inside the brackets are read whole: three wells, their rates and the point.
      {"Three wells running from the same start time. Taking well 1 as the origin: well 1 at (0, 0) pumping 1200 "
       "m³/day, well 2 at (150 m, 0) pumping 900 m³/day, well 3 at (0, 200 m) pumping 1500 m³/day. Confined aquifer, "
       "T = 0.012 m²/s, S = 2 × 10⁻⁴. What total drawdown should we expect at (60 m, 80 m) after 2 days of pumping?",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,150.0,0.0],"wy":[0.0,0.0,200.0],"Qs":[1200.0,900.0,1500.0],"T":"0.012 m²/s","S":0.0002,)"
       R"("t":"2 day","x0":"60.0 m","y0":"80.0 m"})"},
      // The tank is no conduit: a round load's extra pressure under its middle is the stress below its centre.
      {"Our farm is getting a new round water tank, 12 m across, and the supplier says when full it presses on the "
       "ground with about 110 kPa. How much extra pressure will the ground feel 4 m down, right under the middle?",
       "SOLVED", "stress_below_circular_load", R"({"q":"110 kPa","a":"6 m","z":"4 m"})"},
      // Two stations that share their first digits are no value said twice;
      // "PVI level" is the level of the PVI.
      {"A crest curve with the PVI at chainage 1+450 and PVI level 112.40 m. Grades are +2.5% in and -1.5% out, "
       "curve length 200 m. What is the level at chainage 1+420?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":0.025,"g2":-0.015,"L":"200 m","PVI":"1+450","elev_PVI":"112.40 m","x":"1+420"})"},
      // A symbol right before another input's noun qualifies it: "PVI elevation" is no PVI station.
      {"Crest curve: PVI elevation 112.40 m. Grades +2.5% in and -1.5% out, curve length 200 m. Level at station "
       "1+420?",
       "NEEDS_INPUT", "vertical_parabolic_curve",
       R"({"g1":0.025,"g2":-0.015,"L":"200 m","elev_PVI":"112.40 m","x":"1+420"})"},
      // The diameter sign says "diameter": a circle's radius is half of it.
      {"Tank base \u00d812 m, q=120 kPa flexible. \u0394\u03c3z @ 8 m below centre?", "SOLVED",
       "stress_below_circular_load", R"({"q":"120 kPa","a":"6 m","z":"8 m"})"},
      // A specimen is the sample; the head at the start and at the end are the initial and the final head.
      {"Falling head test\nStandpipe diameter: 10 mm\nSpecimen diameter: 75 mm\nSpecimen length: 120 mm\nHead at "
       "start: 1200 mm\nHead at end: 750 mm\nElapsed time: 6 min 30 s\nFind: coefficient of permeability k (m/s)",
       "SOLVED", "falling_head_permeability",
       R"({"d":"10 mm","D":"75 mm","L":"120 mm","h1":"1200 mm","h2":"750 mm","t":"390.0 s"})"},
      // A letter that matches D only in lower case is as likely the flow
      // depth; the diameter is the size drawn with its sign.
      {"Sewer \u00d8450, d=300 mm, S=1:250, n=0.013 \u2192 Q part-full?", "NEEDS_INPUT",
       "manning_partially_full_pipe", R"({"D":"450 mm","S":0.004,"n":0.013})"},
      // Data sheets: a unit in square brackets is a heading's unit, a column
      // of one number a line under a heading is its list, and the label of a
      // "Label: value" line is the value's words.
      {"Channel\nWidth [m]: 4.0\nDischarge [m3/s]: 12\nManning n: 0.013\nBed slope: 0.001\nFind the normal depth.",
       "SOLVED", "normal_depth_rectangular", R"({"Q":"12 m3/s","b":"4.0 m","S":0.001,"n":0.013})"},
      {"Boundary offsets from chain line AB\nInterval: 15 m\nOffsets [m]\n0\n3.8\n5.6\n6.2\n4.9\nRequired: area",
       "SOLVED", "area_from_offsets", R"({"offsets":[0.0,3.8,5.6,6.2,4.9],"d":"15 m"})"},
      {"Core cutter sample\nVolume: 944 cm³\nMass of wet soil: 1872 g\nMass after oven drying: 1618 g\n"
       "Specific gravity of solids: 2.68\nDetermine the degree of saturation.",
       "SOLVED", "soil_phase_from_lab_masses", R"({"M":"1872 g","Md":"1618 g","V":"944 cm³","Gs":2.68})"},
      {"Sieve analysis\nSieve size (mm): % passing\n20: 100\n10: 92\n5: 78\n2: 60\n1: 45\n0.3: 22\n0.15: 11\n"
       "0.075: 5\nDetermine: coefficient of uniformity Cu",
       "SOLVED", "grain_size_coefficients",
       R"({"sizes":[20.0,10.0,5.0,2.0,1.0,0.3,0.15,0.075],"passing":[100.0,92.0,78.0,60.0,45.0,22.0,11.0,5.0]})"},
      // Three columns whose first counts the rows: that one numbers them.
      {"Casagrande test, sample S4\nTest | Blows | Moisture content (%)\n1 | 32 | 38.2\n2 | 26 | 40.1\n3 | 19 | 42.7\n"
       "Find the liquid limit.",
       "SOLVED", "liquid_limit_flow_curve", R"({"blows":[32.0,26.0,19.0],"w":[38.2,40.1,42.7]})"},
      // "sequent (conjugate) depth": the result's own qualifier names the jump.
      {"Stilling basin\nChannel: rectangular\nWidth [m]: 3.0\nDischarge [m3/s]: 9.0\nDepth at toe [m]: 0.4\n"
       "Required: sequent (conjugate) depth y2 [m]",
       "SOLVED", "hydraulic_jump_rectangular", R"({"Q":"9.0 m3/s","b":"3.0 m","y1":"0.4 m"})"},
      // What a label's bracket holds is an aside of the label.
      {"Trapezoidal canal\nDesign discharge: 14.5 m³/s\nBed width: 4.0 m\nSide slope (H:V): 1.5\n"
       "Determine the critical depth.",
       "SOLVED", "critical_depth_trapezoidal", R"({"Q":"14.5 m³/s","b":"4.0 m","z":1.5})"},
      // A label's number names the section its ordinal does; a label that
      // titles a whole line of values names none of them.
      {"Backwater\nDischarge: 15 m³/s\nWidth: 6.0 m\nBed slope: 0.0005\nManning n: 0.015\n"
       "Depth at section 2 (downstream of section 1): 2.5 m\nDepth at section 1: 2.0 m\nFind: distance",
       "SOLVED", "gradually_varied_flow_length",
       R"({"Q":"15 m³/s","b":"6.0 m","S0":0.0005,"n":0.015,"y1":"2.0 m","y2":"2.5 m"})"},
      // Groundwater said with a verb is still the water table, not the
      // point; the depth the stress is asked at is the point.
      {"Can you check the vertical effective stress at 9.5 m below ground? Profile from the top: 2.5 m of fill at "
       "17.5 kN/m3, then 4.0 m of sand at 19.5 kN/m3, then 6.0 m of clay at 18.2 kN/m3. Groundwater was standing "
       "at 2.5 m depth.",
       "SOLVED", "effective_stress_at_depth",
       R"({"H":[2.5,4.0,6.0],"gam":[17.5,19.5,18.2],"zw":"2.5 m","z":"9.5 m"})"},
      // The canal's length is no weir's crest: a reading that reads less of
      // the question than the top one is not shown in its stead; the depth
      // at the weir is the downstream section's.
      {"We're putting a 1.2 m high gauging weir on the Tarn feeder canal, a straight rectangular masonry channel 6 m "
       "wide and about 11 km long, built in 1964. The bed falls at 0.0008, Manning's n is 0.025 and the design flow "
       "is 12 m³/s. At the farmers' footbridge upstream we expect 2.2 m of water at design flow, and just upstream "
       "of the weir the water will stand 3.1 m deep. How far downstream of the footbridge section is that section "
       "above the weir?",
       "SOLVED", "gradually_varied_flow_length",
       R"({"Q":"12 m³/s","b":"6 m","S0":0.0008,"n":0.025,"y1":"2.2 m","y2":"3.1 m"})"},
      // A rise said of another thing ("the crest went up 3 m") is no head over a crest.
      {"Kallen Creek dam raise, 2023 season. The crest went up 3 m under a $14.6 million contract and we're now "
       "pouring the new stilling basin below the spillway chute. Basin is rectangular, 12 m wide between the walls.\n\n"
       "At the design flood of 185 m³/s the hydraulics report has the flow hitting the toe of the chute 0.85 m deep. "
       "I want the depth after the hydraulic jump (the sequent depth). Can you work it out?",
       "NEEDS_INPUT", "hydraulic_jump_rectangular", R"({"Q":"185 m³/s"})"},
      // A side of a plan ("3.0 m × 4.5 m") is never a radius: the plan's sides are the rectangle's.
      {"Check of the stress increase under pad P4 (3.0 m × 4.5 m, 150 kPa uniform net pressure). The soil report "
       "assumed Δσz = 60 kPa at 3.0 m below the pad, under its centre. Is that right? What is Δσz there?",
       "SOLVED", "stress_below_rectangular_load",
       R"({"q":"150 kPa","B":"3.0 m","L":"4.5 m","z":"3.0 m","position":"centre"})"},
      // "1,400 ft of it" is the length of the pipe named before, never its diameter.
      {"A 450 mm concrete pipe, about 1,400 ft of it, flows 280 mm deep at a slope of 0.4 %, n = 0.013. Flow?",
       "SOLVED", "manning_partially_full_pipe", R"({"D":"450 mm","y":"280 mm","S":0.004,"n":0.013})"},
      {"A concrete pipe, about 1,400 m of it, flows 280 mm deep at a slope of 0.4 %, n = 0.013. Flow?",
       "NEEDS_INPUT", "manning_partially_full_pipe", R"({"y":"280 mm","S":0.004,"n":0.013})"},
  };
  expect_answers(cases);
}

// Numbers of the story around a question, as written in the field: times,
// dates, counts and references state no value; a ratio stays a ratio.
TEST(AskNeverWrong, NumbersOfTheStory) {
  const Case cases[] = {
      // "a 10-year period" is the span of the record, no return period.
      {"The annual maximum discharges over a 10-year period were 420, 380, 510, 290, 640, 455, 370, 520, 600 and "
       "330 m^3/s. Using the Gumbel distribution, estimate the 100-year flood.",
       "SOLVED", "gumbel_design_flood",
       R"({"peaks":[420.0,380.0,510.0,290.0,640.0,455.0,370.0,520.0,600.0,330.0],"T":100.0})"},
      {"Broad-crested weir 4 m wide, head 0.3 m read at 07:45 this morning, Cd 0.9. Discharge?", "SOLVED",
       "broad_crested_weir_discharge", R"({"Cd":0.9,"b":"4 m","H":"0.3 m"})"},
      {"pump test 08:30 to 16:30, 0.02 m3/s, obs wells 10 m and 60 m drawdowns 2.1 m and 0.9 m, confined, aquifer "
       "15 m thick. transmissivity?",
       "NEEDS_INPUT", "thiem_confined_transmissivity",
       R"({"Q":"0.02 m3/s","r1":"10 m","s1":"2.1 m","s2":"0.9 m","b":"15 m"})"},
      // Ordinates "m^3/s per cm" are the unit hydrograph's; "whats" asks as "what's" does.
      {"uh ordinates 0 10 28 35 20 8 0 m^3/s per cm, excess rain 1.0 2.0 cm, baseflow 4 m^3/s. whats the peak flow "
       "of the storm hydrograph",
       "SOLVED", "unit_hydrograph_convolution",
       R"({"excess":[1.0,2.0],"uh":[0.0,10.0,28.0,35.0,20.0,8.0,0.0],"baseflow":"4 m^3/s"})"},
      {"Sharp-crested rectangular weir, crest 1.5 m long with end contractions both sides, head 0.3 m, Cd 0.6. Flow "
       "please.",
       "SOLVED", "rectangular_weir_discharge", R"({"Cd":0.6,"b":"1.5 m","H":"0.3 m","contractions":2})"},
      // "lift 3" labels the lift; it states no value.
      {"Level run from BM-2 (RL 100.000 m) for lift 3. Booked: BS 1.200, IS 1.800, FS 2.100, then BS 0.900, FS "
       "1.500. RL of the last point?",
       "SOLVED", "levelling_rise_and_fall",
       R"({"readings":[1.2,1.8,2.1,0.9,1.5],"sights":"BS, IS, FS, BS, FS","RL0":"100.000 m"})"},
      // "GWT 2 m below grade": a depth of the water table, not a slope.
      {"Two layers 3 m and 5 m thick, unit wts 18 and 20 kN/m^3 respectively. GWT 2 m below grade. Effective "
       "vertical stress at 6 m depth?",
       "SOLVED", "effective_stress_at_depth", R"({"H":[3.0,5.0],"gam":[18.0,20.0],"zw":"2 m","z":"6 m"})"},
      // "1200 m of 0.25 m dia pipe": "dia" measures the inner value; the outer is the pipe's length.
      {"Trunk main: allowable friction loss 3.0 m over 1200 m of 0.25 m dia pipe, Hazen-Williams C = 120. What "
       "flow can it pass?",
       "SOLVED", "hazen_williams_flow", R"({"hf":"3.0 m","D":"0.25 m","L":"1200 m","C":120.0})"},
      // The words after "with" are the next value's: the PVI is no elevation.
      {"Vertical curve: g1 = +3.0 %, g2 = -2.0 %, L = 200 m, PVI at station 900 m with elevation 50.00 m. "
       "Elevation at station 880 m?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":0.03,"g2":-0.02,"L":"200 m","PVI":"900 m","elev_PVI":"50.00 m","x":"880 m"})"},
      // "r = 10 m and 60 m" gives r1 and r2, in order; not r of another capability.
      {"Steady confined test: Q = 0.02 m3/s, obs wells at r = 10 m and 60 m, drawdowns 2.1 m and 0.9 m. "
       "Transmissivity by Thiem?",
       "SOLVED", "thiem_confined_transmissivity",
       R"({"Q":"0.02 m3/s","r1":"10 m","r2":"60 m","s1":"2.1 m","s2":"0.9 m"})"},
      // "4 pm" is an hour, no depth in picometres.
      {"Depth of flow at 4 pm in a rectangular channel 3 m wide carrying 6 m3/s: Froude number?", "NEEDS_INPUT",
       "channel_froude_number", R"({"Q":"6 m3/s","b":"3 m"})"},
      // "0930 hrs" is a time of the day, not 930 hours.
      {"Horton: f0 75 mm/h, fc 10 mm/h, k 4.2 1/h; test began at 0930 hrs. Infiltration capacity?", "NEEDS_INPUT",
       "horton_infiltration", R"({"f0":"75 mm/h","fc":"10 mm/h","k":"4.2 1/h"})"},
      {"Site note 2024-03-14, memo 14/03/2024, read at 9.30am on day 3: rectangular channel 2 m wide carries 3 m3/s "
       "at 0.9 m depth. Froude number?",
       "SOLVED", "channel_froude_number", R"({"Q":"3 m3/s","b":"2 m","y":"0.9 m"})"},
      {"(sent 16:40) rectangular channel 3 m wide carries 6 m3/s at 1.1 m depth: Froude number?", "SOLVED",
       "channel_froude_number", R"({"Q":"6 m3/s","b":"3 m","y":"1.1 m"})"},
      {"Manning discharge of a rectangular channel 2 m wide flowing 0.8 m deep, n 0.015, bed laid at 1:50", "SOLVED",
       "manning_rectangular_discharge", R"({"b":"2 m","y":"0.8 m","S":0.02,"n":0.015})"},
      {"note 03/2024 - circular load 150 kPa, radius 3 m, stress increase 4 m below the centre?", "SOLVED",
       "stress_below_circular_load", R"({"q":"150 kPa","a":"3 m","z":"4 m"})"},
      {"Triaxial tests 4 to 6 March: confining pressures 100, 200 and 300 kPa, major principal stresses at failure "
       "320, 560 and 795 kPa. c and phi?",
       "SOLVED", "triaxial_strength_parameters", R"({"s3":[100.0,200.0,300.0],"s1":[320.0,560.0,795.0]})"},
      {"Crew of 5 on site with 3 people from the client: a rectangular channel 2.5 m wide carries 4 m3/s at 0.8 m "
       "depth. Froude number?",
       "SOLVED", "channel_froude_number", R"({"Q":"4 m3/s","b":"2.5 m","y":"0.8 m"})"},
      {"sheet 4 of 11, ref. 3391, calc book 3, p. 27: circular load 150 kPa, radius 3 m, stress increase 4 m below "
       "the centre?",
       "SOLVED", "stress_below_circular_load", R"({"q":"150 kPa","a":"3 m","z":"4 m"})"},
      {"12 students, 2 pages attached, 6 settlement plates installed: broad-crested weir 4 m wide, head 0.3 m, Cd "
       "0.9. Discharge?",
       "SOLVED", "broad_crested_weir_discharge", R"({"Cd":0.9,"b":"4 m","H":"0.3 m"})"},
      // The name a labelling noun gives is no symbol asked for.
      {"Direct shear on sample S2: normal stresses 50, 100 and 150 kPa, shear stresses at failure 40, 65 and 90 kPa "
       "respectively. Cohesion and friction angle?",
       "SOLVED", "direct_shear_strength_parameters", R"({"sigma":[50.0,100.0,150.0],"tau":[40.0,65.0,90.0]})"},
      // A time in a sentence of the story, for a capability that takes none;
      // in a sentence of the question it stays, and is refused.
      {"pump test at bore 4, steady after 3 days. q 0.02 m3/s, obs wells at 12 m and 60 m, saturated thickness 17.5 m "
       "and 19.0 m respectively. unconfined aquifer. whats the perm k?",
       "SOLVED", "thiem_unconfined_conductivity",
       R"({"Q":"0.02 m3/s","r1":"12 m","r2":"60 m","h1":"17.5 m","h2":"19.0 m"})"},
      {"A 4 m normally consolidated clay layer, Cc 0.3, e0 0.9, initial effective stress 100 kPa, stress increase 50 "
       "kPa. The load was applied 2 years ago. Settlement?",
       "SOLVED", "consolidation_settlement_nc", R"({"Cc":0.3,"e0":0.9,"H":"4 m","s0":"100 kPa","ds":"50 kPa"})"},
      {"Problem 4.6 (tested 2 May): a rectangular channel 3 m wide carries 6 m3/s at 1.1 m depth. Froude number?",
       "SOLVED", "channel_froude_number", R"({"Q":"6 m3/s","b":"3 m","y":"1.1 m"})"},
  };
  expect_answers(cases);
}

// A message's greeting and signature, and the numbers that name, place or
// count something no input takes, stay out of the reading; the answer lists
// them, last, as left aside.
TEST(AskNeverWrong, ContextOfAMessage) {
  const struct {
    Case c;
    std::vector<std::string> aside;
  } cases[] = {
      {{"Hi Sam,\n\nA rectangular channel 3 m wide carries 6 m3/s at 1.1 m depth (job 4471, drawing C-203 rev C, "
        "report section 4.2). Froude number?\n\nThanks,\nElla Brandt\nAquaSite Ltd, 41 Cable Street, Leeds LS2 "
        "7EH\nTel +44 113 496 0721",
        "SOLVED", "channel_froude_number", R"({"Q":"6 m3/s","b":"3 m","y":"1.1 m"})"},
       {"job 4471 (a reference)", "drawing C-203 (a reference)", "section 4.2 (a part of a text)", "41 (in the greeting or signature)", "LS2 7EH (in the greeting or signature)", "+44 113 496 0721 (a phone number)"}},
      {{"The culvert at 22 Mill Lane (about 12000 vehicles a day, serving 36 houses; call 07700 900418) is a "
        "broad-crested weir 4 m wide, head 0.3 m, Cd 0.9. Discharge?",
        "SOLVED", "broad_crested_weir_discharge", R"({"Cd":0.9,"b":"4 m","H":"0.3 m"})"},
       {"22 (an address)", "12000 vehicles (a count of things)", "36 houses (a count of things)", "07700 900418 (a phone number)"}},
      // A house number on a grove, a project's number, a gauge's code with a leading zero.
      {{"Hello Ana,\n\nFor 14 Oak Grove (project 22-318) a strip footing 1.2 m wide is founded 0.9 m below ground "
        "in clay with c = 20 kPa, phi = 25 degrees and unit weight 18 kN/m³. Allowable bearing pressure with FS = "
        "3?\n\nRegards,\nBen",
        "SOLVED", "strip_footing_bearing_capacity",
        R"({"c":"20 kPa","phi":25.0,"gam":"18 kN/m³","B":"1.2 m","Df":"0.9 m","FS":3.0})"},
       {"14 (an address)", "project 22-318 (a reference)"}},
      {{"Annual maximum flows at the Tern gauge (station 0217), m³/s: 120, 95, 160, 140, 110, 180, 130, 150, 100, "
        "170. Using Gumbel, what is the 50-year flood?",
        "SOLVED", "gumbel_design_flood", R"({"peaks":[120.0,95.0,160.0,140.0,110.0,180.0,130.0,150.0,100.0,170.0],"T":50.0})"},
       {"station 0217 (a label)"}},
      // A version number glued to its "v".
      {{"Pumping test at PW-2 (project 5521, draft report v0.3, section 3.2). The well was pumped at 18 L/s; "
        "observation well OB-1 is 45 m away. T = 300 m2/day, S = 0.0002. What drawdown after 1 day?",
        "SOLVED", "theis_drawdown", R"({"Q":"18 L/s","T":"300 m2/day","S":0.0002,"r":"45 m","t":"1 day"})"},
       {"PW-2 (a reference)", "project 5521 (a reference)", "v0.3 (a label or a reference)", "section 3.2 (a part of a text)", "well OB-1 (a label)"}},
      // The depth a sample was taken at, after its code, with its unit.
      {{"Falling head test\nSample: BH2 U3 (4.50-4.95 m)\nSample diameter (mm): 100\nSample length (mm): 120\n"
        "Standpipe diameter (mm): 5\nInitial head (cm): 150\nFinal head (cm): 95\nElapsed time: 18 min 30 s\n"
        "Required: coefficient of permeability k (m/s)",
       "SOLVED", "falling_head_permeability",
       R"({"d":"5 mm","D":"100 mm","L":"120 mm","h1":"150 cm","h2":"95 cm","t":"1110.0 s"})"},
       {"4.50-4.95 m (the depth of a sample)"}},
      // A job number whose letter reads as a unit (W); a size written "1.1-m" stays a value.
      {{"Following our call (job 2318-W, drawing C-104 rev C), a rectangular channel 3 m wide carries 6 m3/s at a "
        "1.1-m depth. Froude number?",
        "SOLVED", "channel_froude_number", R"({"Q":"6 m3/s","b":"3 m","y":"1.1 m"})"},
       {"job 2318-W (a reference)", "drawing C-104 (a reference)"}},
      // The hour of a meeting; a bare number after "at" beside no meeting still blocks.
      {{"Hi Sam,\n\nA rectangular channel 3 m wide carries 6 m3/s at 1.1 m depth. Froude number? I'd like it before "
        "Wednesday's design review at 9.\n\nBest,\nRuth",
        "SOLVED", "channel_froude_number", R"({"Q":"6 m3/s","b":"3 m","y":"1.1 m"})"},
       {"9 (a label or a reference)"}},
      {{"The pump runs the meeting room supply: a 100 mm pipe, 200 m long, C = 120, carrying flow at 9. Head loss?",
       "NEEDS_INPUT", "hazen_williams_head_loss", R"({"D":"100 mm","L":"200 m","C":120.0})"},
       {}},
      // On a line that names a sample, the depth after its code, its comma
      // or a code before it; no depth input takes it, and a borehole's
      // distance from a well stays a distance.
      {{"Falling head test\nSample: BH2/S4, 1.5–2.0 m\nStandpipe diameter: 6 mm\nSample diameter: 75 mm\n"
        "Sample length: 120 mm\nHead at start: 1200 mm\nHead at end: 700 mm\nElapsed time: 31 min 00 s\nFind: k",
        "SOLVED", "falling_head_permeability",
        R"({"d":"6 mm","D":"75 mm","L":"120 mm","h1":"1200 mm","h2":"700 mm","t":"1860.0 s"})"},
       {"1.5-2.0 m (the depth of a sample)"}},
      {{"Sample: U100 BH2 6.0 m, silty clay. Effective stress at the sample: 2 m of sand 18 kN/m3 over 6 m of clay "
        "19 kN/m3, water table 2 m down. Effective stress?",
        "NEEDS_INPUT", "effective_stress_at_depth", R"({"H":[2.0,6.0],"gam":[18.0,19.0],"zw":"2 m"})"},
       {"6.0 m (the depth of a sample)"}},
      // The line names its sample after the depth; "No. of blows" numbers a column, denying nothing.
      {{"ATTERBERG LIMITS – BH4, 3.0–3.5 m, sample ref. L-2231\nNo. of blows | Water content (%)\n34 | 41.2\n"
        "27 | 43.0\n21 | 44.9\n15 | 47.3\nPlastic limit: 22 %\nFind: plasticity index PI (%)",
        "SOLVED", "liquid_limit_flow_curve", R"({"blows":[34.0,27.0,21.0,15.0],"w":[41.2,43.0,44.9,47.3],"PL":22.0})"},
       {"3.0-3.5 m (the depth of a sample)", "ref. L-2231 (a reference)"}},
      // A hole's depth unnamed: a range, or a depth closing an aside; a primed
      // symbol's heading unit goes to its value.
      {{"Falling head test - ref FH-22-014 (silty sand, BH3 2.0 m)\nStandpipe diameter: 10 mm\nSample diameter: "
        "100 mm\nSample length: 120 mm\nHead at start: 1200 mm\nHead at end: 750 mm\nElapsed time: 500 s\nFind: k",
        "SOLVED", "falling_head_permeability",
        R"({"d":"10 mm","D":"100 mm","L":"120 mm","h1":"1200 mm","h2":"750 mm","t":"500 s"})"},
       {"ref FH-22-014 (a reference)", "2.0 m (the depth of a sample)"}},
      {{"Triaxial series (CD) - BH-07, 5.50-5.95 m\nSpecimen | σ3 (kPa) | σ1 at failure (kPa)\nT1 | 50 | 188\n"
        "T2 | 100 | 302\nT3 | 200 | 527\nFind: φ'",
        "SOLVED", "triaxial_strength_parameters", R"({"s3":[50.0,100.0,200.0],"s1":[188.0,302.0,527.0]})"},
       {"BH-07 (a label)", "5.50-5.95 m (the depth of a sample)"}},
      {{"Strip footing F1\nWidth B [m]: 1.8\nFounding depth Df [m]: 1.2\nc' [kPa]: 8\nφ' [deg]: 30\n"
        "γ [kN/m³]: 18.5\nFactor of safety: 3\nRequired: allowable bearing pressure qa [kPa]",
        "SOLVED", "strip_footing_bearing_capacity",
        R"({"c":"8 kPa","phi":30.0,"gam":"18.5 kN/m³","B":"1.8 m","Df":"1.2 m","FS":3.0})", "qa"},
       {}},
      // "Station of interest" is the station the level is wanted at.
      {{"Vertical curve VC-5\nGrade in: +3.2 %\nGrade out: -1.8 %\nCurve length: 240 m\nPVI chainage: 1450 m\n"
        "PVI level: 87.36 m\nStation of interest: 1400 m\nRequired: finished road level",
        "SOLVED", "vertical_parabolic_curve",
        R"({"g1":0.032,"g2":-0.018000000000000002,"L":"240 m","PVI":"1450 m","elev_PVI":"87.36 m","x":"1400 m"})"},
       {"curve VC-5 (a label)"}},
      {{"Pumping test: OW1 15 m, drawdown 2.1 m; OW2 60 m, drawdown 0.8 m; Q = 2400 m3/day; confined aquifer "
        "20 m thick. K?",
        "SOLVED", "thiem_confined_transmissivity",
        R"({"Q":"2400 m3/day","r1":"15 m","r2":"60 m","s1":"2.1 m","s2":"0.8 m","b":"20 m"})"},
       {}},
      {{"Pumping test: borehole BH2, 25 m east of the pumped well, Q = 20 L/s, T = 0.01 m2/s, S = 0.0002, t = 2 h. "
        "Drawdown at BH2?",
        "SOLVED", "theis_drawdown", R"({"Q":"20 L/s","T":"0.01 m2/s","S":0.0002,"r":"25 m","t":"2 h"})"},
       {}},
      {{"Observation borehole BH2, 30 m from the pumped well: Q = 20 L/s, T = 0.01 m2/s, S = 0.0002, t = 2 h. "
        "Drawdown?",
        "SOLVED", "theis_drawdown", R"({"Q":"20 L/s","T":"0.01 m2/s","S":0.0002,"r":"30 m","t":"2 h"})"},
       {}},
      // An interval said again once an input holds it is the value used, not
      // one left aside; the origin of a series' times.
      {{"MUSKINGUM ROUTING\nK = 12 h\nX = 0.2\nΔt = 6 h\nInitial outflow O1 = 20 m³/s\nInflow [m³/s], every 6 h "
        "from t = 0:\n20\n55\n110\n160\n135\n95\n65\n42\n30\n24\nFind: peak outflow [m³/s]",
        "SOLVED", "muskingum_routing",
        R"({"inflow":[20.0,55.0,110.0,160.0,135.0,95.0,65.0,42.0,30.0,24.0],"K":"12 h","X":0.2,"dt":"6 h","O1":"20 m³/s"})"},
       {}},
      {{"Inflow hydrograph, 6-hourly, m³/s: 12, 38, 95, 140, 118, 86, 60. Muskingum K = 12 h and X = 0.2, routed "
        "in 6 h steps, starting outflow 12 m³/s. Peak outflow?",
        "SOLVED", "muskingum_routing",
        R"({"inflow":[12.0,38.0,95.0,140.0,118.0,86.0,60.0],"K":"12 h","X":0.2,"dt":"6.0 h","O1":"12 m³/s"})"},
       {}},
      // A sign-off with a word after it ends the message; a meeting's time
      // dated by its day, and a telephone number after its word, are context.
      {{"Hi Raj,\n\nFollowing the site meeting this morning (10:30, Tuesday 9 April): the 3.0 m wide rectangular "
        "channel carries 6 m³/s at 0.45 m deep. Froude number?\n\nThanks mate,\nLiam\nSite Surveyor, Castlebar "
        "Civil\nPh 087 214 6630",
        "SOLVED", "channel_froude_number", R"({"Q":"6 m³/s","b":"3.0 m","y":"0.45 m"})"},
       {"10:30 (a time of day)", "9 April (a date)", "087 214 6630 (a phone number)"}},
      {{"Rain falling at the far end of the car park has 150 m to travel to the drain, over ground falling 1.5 %. "
        "Tel 0161 555 0192. I am not sure how to work it out: how many minutes before water from the far end gets "
        "to the drain?",
        "SOLVED", "kirpich_time_of_concentration", R"({"L":"150 m","S":0.015})", "tc_min"},
       {"0161 555 0192 (a phone number)"}},
      // A time before a qualified event; a length pointed back at with "that" restates the span.
      {{"Hi Lucy,\n\nQuick one before the 2:30 coordination call. The cut areas at 20 m spacing from Ch 0+200 to Ch "
        "0+300 are 12.4, 18.7, 25.3, 21.9, 15.2 and 9.8 m2. What cut volume do we get by the average end area method "
        "for that 100 m?\n\nCheers, Paul",
        "SOLVED", "earthwork_volume_end_areas", R"({"areas":[12.4,18.7,25.3,21.9,15.2,9.8],"d":"20 m"})"},
       {"2:30 (a time of day)", "100 m (what the values listed span)"}},
      // A gauging station's code, though "Gs" is a symbol too.
      {{"Annual peak flows at GS 412017 (m³/s): 412, 286, 538, 195, 367, 640, 254, 331, 478, 223. Fit log-Pearson "
        "III and give me the 100-year flood.",
        "SOLVED", "log_pearson_iii_design_flood",
        R"({"peaks":[412.0,286.0,538.0,195.0,367.0,640.0,254.0,331.0,478.0,223.0],"T":100.0})"},
       {"412017 (a label or a reference)"}},
      // After a sign-off a value or a question is no signature: it is read.
      {{"Hi,\nbroad-crested weir 4 m wide, Cd 0.9. Discharge?\nThanks,\nhead = 0.3 m", "SOLVED",
        "broad_crested_weir_discharge", R"({"Cd":0.9,"b":"4 m","H":"0.3 m"})"},
       {}},
      // A subject line's job number; an hour said with its day, or alone as a
      // statement's only number; an angle in degrees and minutes.
      {{"Hi Marco,\n\nRe: 2024-118 Kirkby Dairy, report section 6.2. The slab is 12 m x 18 m and puts a uniform "
        "150 kPa on the ground. What vertical stress increase do we get 9 m below the centre of the slab? We need it "
        "before the call at 3 pm.\n\nThanks,\nSofia",
        "SOLVED", "stress_below_rectangular_load",
        R"({"q":"150 kPa","B":"12 m","L":"18 m","z":"9 m","position":"centre"})"},
       {"2024-118 (a label or a reference)", "section 6.2 (a part of a text)", "3 (a time of day)"}},
      {{"Morning Gareth,\n\nCurve 3 has a radius of 450 m and a deflection angle of 32°30', with the intersection "
        "point at chainage 3+412.60. What chainage is the PT? The survey crew is out there tomorrow at 7.\n\nBest,"
        "\nRhian",
        "SOLVED", "horizontal_circular_curve", R"({"R":"450 m","Delta":32.5,"PI":"3+412.60"})"},
       {"Curve 3 (a label)", "7 (a label or a reference)"}},
      {{"Curve 3 has a radius of 450 m and a deflection angle of 32°30', with the intersection point at chainage "
        "3+412.60. What chainage is the PT? The survey crew is out there at 7.",
        "SOLVED", "horizontal_circular_curve", R"({"R":"450 m","Delta":32.5,"PI":"3+412.60"})"},
       {"Curve 3 (a label)", "7 (a label or a reference)"}},
      // Asked at 7, the hour may be a place: nothing is guessed for the angle.
      {{"Curve 3 has a radius of 450 m and a deflection angle of 32°30', with the intersection point at chainage "
        "3+412.60. The crew is out there at 7. What is the chainage of the PT at 7?",
        "NEEDS_INPUT", "horizontal_circular_curve", R"({"R":"450 m","PI":"3+412.60"})"},
       {"Curve 3 (a label)", "7 (a label or a reference)"}},
      // "No" before words the capability never says leaves out nothing it
      // takes; before its own word ("skew") it still stops the reading.
      {{"Hi Priya,\n\nThe client wants the 100-year flood by Log-Pearson III using station skew only, no regional "
        "weighting. Annual maxima, 10 years, in m³/s: 412, 286, 538, 195, 367, 640, 254, 331, 478, 223.\n\nThanks,"
        "\nTom",
        "SOLVED", "log_pearson_iii_design_flood",
        R"({"peaks":[412.0,286.0,538.0,195.0,367.0,640.0,254.0,331.0,478.0,223.0],"T":100.0})"},
       {"10 yr (the length of the record)"}},
      {{"The client wants the 100-year flood by Log-Pearson III, no skew. Annual maxima in m³/s: 412, 286, 538, 195, "
        "367, 640, 254, 331, 478, 223.",
        "NEEDS_INPUT", "log_pearson_iii_design_flood",
        R"({"peaks":[412.0,286.0,538.0,195.0,367.0,640.0,254.0,331.0,478.0,223.0],"T":100.0})"},
       {}},
      // The section a flow passes through is not what the sentence sizes.
      {{"Dear Kwame,\n\nThree mains run in parallel: 850 m of 250 mm, 1100 m of 300 mm and 950 m of 200 mm, all "
        "with C = 120. Peak-hour demand through the section is 180 L/s in total. How does the flow split between the "
        "pipes?\n\nRegards,\nEfua",
        "SOLVED", "parallel_pipes_hazen_williams",
        R"({"Q":"180 L/s","L":[850.0,1100.0,950.0],"D":[250.0,300.0,200.0],"C":[120.0,120.0,120.0]})"},
       {}},
  };
  for (const auto& [c, aside] : cases) expect_left_aside(c, aside);
}

// A quantity of the story of a kind no input or result of the capability
// is of (the area a scheme irrigates, the volume a reservoir holds), or the
// size of a thing no input measures, stays out of the reading and is
// listed; one said for a symbol stays in it.
TEST(AskNeverWrong, QuantitiesOfTheStory) {
  const struct {
    Case c;
    std::vector<std::string> aside;
  } cases[] = {
      {{"The dam was built in 1968, holds about 30 million m³ and irrigates 2,500 ha. Its spillway releases 80 m³/s "
        "into a rectangular stilling basin 10 m wide, entering 0.6 m deep. What sequent depth does the hydraulic "
        "jump reach?",
        "SOLVED", "hydraulic_jump_rectangular", R"({"Q":"80 m³/s","b":"10 m","y1":"0.6 m"})"},
       {"1968 (a date)", "30 million m³ (of a kind no input takes)", "2500 ha (of a kind no input takes)"}},
      {{"A culvert at km 4.2 drains about 45 ha of farmland; the longest flow path is 1200 m long with a slope of "
        "0.015. Time of concentration by Kirpich, in minutes?",
        "SOLVED", "kirpich_time_of_concentration", R"({"L":"1200 m","S":0.015})"},
       {"km 4.2 (a place along a route)", "45 ha (of a kind no input takes)"}},
      {{"The gauge near km 14 on the canal sits in a rectangular channel 4 m wide, slope 0.001, n = 0.015, carrying "
        "6 m3/s. Normal depth?",
        "SOLVED", "normal_depth_rectangular", R"({"Q":"6 m3/s","b":"4 m","S":0.001,"n":0.015})"},
       {"km 14 (a place along a route)"}},
      // A length in kilometres, where no input measures a length or names its thing, is a route's.
      {{"We're relining 3.8 km of the main feeder canal. Trapezoidal section 2.5 m bed width, side slopes 1.5 "
        "horizontal to 1 vertical, bed at 1 in 2500, n 0.022, flow 4.2 m³/s. Normal depth?",
        "SOLVED", "normal_depth_trapezoidal", R"({"Q":"4.2 m³/s","b":"2.5 m","z":1.5,"S":0.0004,"n":0.022})"},
       {"3.8 km (said in \"We're relining 3.8 km of the main feeder canal\")"}},
      {{"Muskingum routing along 18 km of meandering river: inflow 35, 60, 125, 210, 245, 220, 170 m³/s at 6-hour "
        "intervals, K = 12 h, X = 0.2. Peak outflow?",
        "SOLVED", "muskingum_routing", R"({"inflow":[35.0,60.0,125.0,210.0,245.0,220.0,170.0],"K":"12 h","X":0.2,"dt":"6 h"})"},
       {"18 km (of a kind no input takes)"}},
      {{"We're relining 3.8 km of the main. Trapezoidal section 2.5 m bed width, side slopes 1.5 horizontal to 1 "
        "vertical, bed at 1 in 2500, n 0.022, flow 4.2 m³/s. Normal depth?",
       "SOLVED", "normal_depth_trapezoidal", R"({"Q":"4.2 m³/s","b":"2.5 m","z":1.5,"S":0.0004,"n":0.022})"},
       {"3.8 km (said of the main)"}},
      {{"Kirpich: 2.4 km of stream from the divide to the outlet, average slope 0.0125. Time of concentration?",
        "SOLVED", "kirpich_time_of_concentration", R"({"L":"2.4 km","S":0.0125})"},
       {}},
      // Beside the rate the input's words name, a rate said for something else is the story's; a pump's rate is no other's.
      {{"Licence asked for 2.6 ML/day. Pumped at 30 L/s. Observation well 60 m away. Readings: t (min): 20, 50, 120, "
        "300, 720 | s (m): 0.759, 0.941, 1.114, 1.295, 1.469. Using Cooper-Jacob, what storativity?",
       "NEEDS_INPUT", "cooper_jacob_analysis",
       R"({"times":[20.0,50.0,120.0,300.0,720.0],"drawdowns":[0.759,0.941,1.114,1.295,1.469],"r":"60 m"})"},
       {}},
      {{"The pump gives 2.6 ML/day. Pumped at 30 L/s. Observation well 60 m away. Readings: t (min): 20, 50, 120, "
        "300, 720 | s (m): 0.759, 0.941, 1.114, 1.295, 1.469. Using Cooper-Jacob, what storativity?",
        "NEEDS_INPUT", "cooper_jacob_analysis",
        R"({"times":[20.0,50.0,120.0,300.0,720.0],"drawdowns":[0.759,0.941,1.114,1.295,1.469],"r":"60 m"})"},
       {}},
      // The size of a thing no input measures is no rival to a width or a height.
      {{"The old footbridge has a single 20 m span; under it runs a rectangular channel 4 m wide, laid at a slope of "
        "0.001 with n = 0.015. For a flow of 6 m3/s, what is the normal depth?",
        "SOLVED", "normal_depth_rectangular", R"({"Q":"6 m3/s","b":"4 m","S":0.001,"n":0.015})"},
       {"20 m (said in \"The old footbridge has a single 20 m span\")"}},
      // The run of a pipe said of it ("850 m of 600 mm pipe") is its length, no diameter; a length input takes it.
      {{"We laid 850 m of 600 mm concrete pipe at a grade of 1 in 300. The flow was 420 mm deep. With n = 0.013, "
        "what is the discharge?",
       "SOLVED", "manning_partially_full_pipe", R"({"D":"600 mm","y":"420 mm","S":0.0033333333333333335,"n":0.013})"},
       {"850 m (said of the length of a route)"}},
      {{"The estate has about 1.6 km of sewer in total. The 450 mm pipe runs at 1 in 250 and flows 300 mm deep; "
        "n = 0.013. What discharge does it carry?",
       "SOLVED", "manning_partially_full_pipe", R"({"D":"450 mm","y":"300 mm","S":0.004,"n":0.013})"},
       {"1.6 km (said of the length of a route)"}},
      // A word between the size and the thing it sizes ("a 25 mm round hole") keeps the measure.
      {{"There's a 25 mm round hole near the bottom of the tank and the water level is 1.8 m above the hole. With a "
        "discharge coefficient of 0.62, how much water is pouring out?",
        "SOLVED", "orifice_discharge", R"({"Cd":0.62,"d":"25 mm","h":"1.8 m"})"},
       {}},
      {{"We laid 900 m of 300 mm PVC pipe carrying 60 L/s with C = 140. Find the Hazen-Williams head loss.",
        "SOLVED", "hazen_williams_head_loss", R"({"Q":"60 L/s","D":"300 mm","L":"900 m","C":140.0})"},
       {}},
      {{"What is the Hazen-Williams head loss in 1.2 km of 250 mm DI main carrying 45 L/s, C = 120?",
        "SOLVED", "hazen_williams_head_loss", R"({"Q":"45 L/s","D":"250 mm","L":"1.2 km","C":120.0})"},
       {}},
      // A house number whose street's name holds a street's word, a count hyphened to its noun, a curve's
      // number, a lab number with a slash, a count of lots or units: none blocks.
      {{"Following up on 14 Quay Street: the 4 m clay layer has Cc = 0.32, Cs = 0.05, e0 = 0.88 and a "
        "preconsolidation pressure of 110 kPa. The present effective stress at mid-depth is 85 kPa and the building "
        "adds 60 kPa. What consolidation settlement results?",
        "SOLVED", "consolidation_settlement_oc",
        R"({"Cc":0.32,"Cs":0.05,"e0":0.88,"H":"4 m","s0":"85 kPa","ds":"60 kPa","sp":"110 kPa"})"},
       {"14 (an address)"}},
      {{"We're laying the sewer for the 240-house estate. The 600 mm pipe at 1 in 300 flows 420 mm deep, n = 0.013. "
        "What flow is it carrying?",
        "SOLVED", "manning_partially_full_pipe", R"({"D":"600 mm","y":"420 mm","S":0.0033333333333333335,"n":0.013})"},
       {"240-house (a count of things)"}},
      {{"Curve 4 has a radius of 450 m and a deflection angle of 32.5°, and the PI is at chainage 2+348.60. What is "
        "the chainage of the PT?",
        "SOLVED", "horizontal_circular_curve", R"({"R":"450 m","Delta":32.5,"PI":"2+348.60"})"},
       {"Curve 4 (a label)"}},
      {{"Liquid limit test, Lab no. 25/0917. Blows: 34, 27, 21, 15. Moisture contents (%): 38.2, 40.1, 42.3, 44.6. "
        "What is the liquid limit?",
        "SOLVED", "liquid_limit_flow_curve", R"({"blows":[34.0,27.0,21.0,15.0],"w":[38.2,40.1,42.3,44.6]})"},
       {"no. 25/0917 (a reference)"}},
      {{"New subdivision of 120 lots; the catchment is 14.5 ha, the intensity 68 mm/h and the runoff coefficient "
        "0.55. What is the peak flow by the rational method?",
        "SOLVED", "rational_method_peak_runoff", R"({"C":0.55,"i":"68 mm/h","A":"14.5 ha"})"},
       {"120 lots (a count of things)"}},
      // An area of a thing the capability has no word for, where no input takes an area; a drain's run.
      {{"The main drain runs 11.5 km from the pumping station and serves about 2,300 ha of reclaimed land. It is a "
        "trapezoidal earth channel with a 4 m bed, side slopes of 2 horizontal to 1 vertical, a bed slope of 1 in "
        "2500 and n = 0.025. When it flows 1.6 m deep, what discharge does it carry?",
       "SOLVED", "manning_trapezoidal_discharge", R"({"b":"4 m","y":"1.6 m","z":2.0,"S":0.0004,"n":0.025})"},
       {"11.5 km (said of the length of a route)", "2300 ha (of a kind no input takes)"}},
      // What one truck carries is no volume asked; "120 m of it" is the road's.
      {{"We're cutting the access road into the hillside, 120 m of it, and the trucks carry about 10 m³ each. "
        "Cross-sections every 20 m gave cut areas of 12.4, 18.9, 25.3, 31.0, 27.6, 19.8 and 14.2 m². Using the "
        "prismoidal rule, what's the cut volume?",
        "SOLVED", "earthwork_volume_end_areas", R"({"areas":[12.4,18.9,25.3,31.0,27.6,19.8,14.2],"d":"20 m"})"},
       {"10 (a label or a reference)", "120 m (what the values listed span)"}},
      {{"Access road cutting, 120 m long, trucks carry 12 m³ a load. Cross-sections every 20 m give cut areas of "
        "12.4, 18.9, 25.3, 22.1 and 15.6 m². What is the cut volume by the prismoidal rule?",
       "SOLVED", "earthwork_volume_end_areas", R"({"areas":[12.4,18.9,25.3,22.1,15.6],"d":"20 m"})"},
       {"12 (a label or a reference)", "120 m (said of the length)"}},
      {{"The road carries 4,200 vehicles a day across a 3.6 km stretch. The two straights meet at chainage "
        "2+347.80 with a deflection angle of 36.4°. The curve radius is 450 m. At what chainage does the curve "
        "start?", "SOLVED", "horizontal_circular_curve", R"({"R":"450 m","Delta":36.4,"PI":"2+347.80"})"},
       {"4200 vehicles (a count of things)", "3.6 km (said of the length of a route)"}},
      // A road's length with words that describe it, or of a scheme on it.
      {{"We're cutting a 1.2 km farm access track along a hillside at 24°; a weak plane lies 2.2 m down, parallel "
        "to the surface. c' = 5 kPa, φ' = 30°, γ = 19.5 kN/m³, water table at 60% of that depth above the plane, "
        "seeping parallel to the slope. What factor of safety has the slope?",
       "SOLVED", "infinite_slope_factor_of_safety",
       R"({"c":"5 kPa","phi":30.0,"gam":"19.5 kN/m³","z":"2.2 m","beta":24.0,"m":0.6})"},
       {"1.2 km (said of the length of a route)"}},
      {{"Setting out the 2.3 km realignment of Old Coach Road, 14 trucks of base course a day. The curve radius "
        "is 450 m, the deflection angle 38°24' and the IP is at chainage 2+346.50. Chainage of the end of the "
        "curve?", "SOLVED", "horizontal_circular_curve", R"({"R":"450 m","Delta":38.4,"PI":"2+346.50"})"},
       {"14 trucks (a count of things)", "2.3 km (said of the length of a route)"}},
      // Rain said over a time is no depth where nothing of the capability is a time.
      {{"After the storm (about 140 mm in a day) we walked the 3.2 km cutting. The slope stands at 28° with a "
        "slip plane 2.0 m down, parallel to the face; c' = 5 kPa, φ' = 33°, γ = 19.5 kN/m³, water table 60% of "
        "the way up from the slip plane, seepage parallel to the slope. Factor of safety?",
       "NEEDS_INPUT", "infinite_slope_factor_of_safety",
       R"({"c":"5 kPa","phi":33.0,"gam":"19.5 kN/m³","beta":28.0,"m":0.6})"},
       {"3.2 km (said in \"After the storm (140 mm in a day) we walked the 3.2 km cutting\")"}},
      {{"It rained 60 mm in an hour last night. A rectangular channel 3 m wide carries 4 m3/s at 0.9 m depth. "
        "Froude number?",
        "SOLVED", "channel_froude_number", R"({"Q":"4 m3/s","b":"3 m","y":"0.9 m"})"},
       {"60 mm (said in \"It rained 60 mm in an hour last night\")"}},
      // With no depth stated the rain is no depth: nothing is placed for it.
      {{"It rained 60 mm in an hour last night. A rectangular channel 3 m wide carries 4 m3/s. Froude number?",
        "NEEDS_INPUT", "channel_froude_number", R"({"Q":"4 m3/s","b":"3 m"})"},
       {"60 mm (said in \"It rained 60 mm in an hour last night\")"}},
      // "In a second observation well" counts wells.
      {{"A well in an unconfined aquifer is pumped at a steady 28 L/s. At steady state the saturated thickness "
        "is 17.6 m in an observation well 20 m from the pumped well and 18.9 m in a second observation well 80 m "
        "away. Hydraulic conductivity?",
        "SOLVED", "thiem_unconfined_conductivity",
        R"({"Q":"28 L/s","r1":"20 m","r2":"80 m","h1":"17.6 m","h2":"18.9 m"})"},
       {}},
      {{"The scheme, dug in 1962, supplies 640 ha of lucerne through 14 km of open drain. At its head a "
        "sharp-crested rectangular weir has a crest 1.8 m long with both ends contracted; the head over the "
        "crest is 0.32 m. Taking Cd = 0.62, what is the flow?",
        "SOLVED", "rectangular_weir_discharge", R"({"Cd":0.62,"b":"1.8 m","H":"0.32 m","contractions":2})"},
       {"1962 (a date)", "640 ha (of a kind no input takes)",
        "14 km (said in \"The scheme, dug in 1962, supplies 640 ha of lucerne through 14 km of open drain\")"}},
      // The bore a distance is measured from is a well; sections at 20 m centres are 20 m apart.
      {{"My neighbour put in a new bore 180 m from my house bore and will pump it at 6 litres a second. The "
        "confined aquifer has T = 250 m² per day and S = 0.0004. After 3 days, how far will the level drop at my "
        "bore?",
        "SOLVED", "theis_drawdown", R"({"Q":"6 L/s","T":"250 m²/day","S":0.0004,"r":"180 m","t":"3 day"})"},
       {}},
      // A thing sized by its breadth or on plan beside wells placed as points; a
      // breadth is no distance, so the distance said is placed beside it.
      {{"Dewatering a pump station shaft 12 m across. Two wells pump together from a confined aquifer "
        "(T = 600 m²/day, S = 0.0003): W1 at (0, 0) pumping 1000 m³/day and W2 at (100, 0) pumping 800 m³/day. "
        "What drawdown is there at (50, 40) after 4 days?",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,100.0],"wy":[0.0,0.0],"Qs":[1000.0,800.0],"T":"600 m²/day","S":0.0003,"t":"4 day",)"
       R"("x0":"50.0 m","y0":"40.0 m"})"},
       {"12 m (said of the shaft)"}},
      {{"The basement excavation measures 40 m by 25 m. Two wells pump together from a confined aquifer "
        "(T = 600 m²/day, S = 0.0003): W1 at (0, 0) pumping 1000 m³/day and W2 at (100, 0) pumping 800 m³/day. "
        "What drawdown is there at (50, 40) after 4 days?",
        "SOLVED", "well_field_drawdown",
        R"({"wx":[0.0,100.0],"wy":[0.0,0.0],"Qs":[1000.0,800.0],"T":"600 m²/day","S":0.0003,"t":"4 day",)"
        R"("x0":"50.0 m","y0":"40.0 m"})"},
       {"25 m (said in \"The basement excavation measures 40 m by 25 m\")"}},
      {{"A wet well 8 m across is dewatered by one well pumping 500 m³/day, T = 400 m²/day, S = 0.0002. "
        "Drawdown at 25 m after 2 days?",
       "SOLVED", "theis_drawdown", R"({"Q":"500 m³/day","T":"400 m²/day","S":0.0002,"r":"25 m","t":"2 day"})"},
       {"8 m (said of the breadth across)"}},
      // A breadth "across" is no distance from a well, even where none other is said.
      {{"Theis: T = 0.012 m²/s, S = 0.0004, Q = 10 L/s, the wet well is 14 m across, t = 3 days. Drawdown?",
        "NEEDS_INPUT", "theis_drawdown", R"({"Q":"10 L/s","T":"0.012 m²/s","S":0.0004,"t":"3 day"})"},
       {"14 m (said of the breadth across)"}},
      // A channel "6 m across" is its width; a standpipe "10 mm across" its diameter.
      {{"A rectangular channel 6 m across carries 12 m³/s at 1.5 m depth. What is the Froude number?",
        "SOLVED", "channel_froude_number", R"({"Q":"12 m³/s","b":"6 m","y":"1.5 m"})"},
       {}},
      {{"The cut areas at 20 m centres are 12.4, 18.9, 25.6 and 14.1 m². Volume by the prismoidal rule?",
        "SOLVED", "earthwork_volume_end_areas", R"({"areas":[12.4,18.9,25.6,14.1],"d":"20 m"})"},
       {}},
      {{"The bridge has two spans of 30 m. Its abutment wall retains 5 m of dry sand (phi = 30°, γ = 18 kN/m³) with "
        "a level surface; the wall is smooth. What is the Rankine active thrust per metre?",
        "SOLVED", "rankine_active_thrust", R"({"phi":30.0,"gam":"18 kN/m³","H":"5 m"})"},
       {"30 m (said in \"The bridge has two spans of 30 m\")"}},
      // A thing's size said of it ("the building is 50 m by 20 m"), or laid along it.
      {{"The depot building is 50 m by 20 m. Its basement wall holds back 3.5 m of dry sand (phi = 30°, γ = 18 "
        "kN/m³), level behind a smooth wall. What is the Rankine active thrust per metre?",
        "SOLVED", "rankine_active_thrust", R"({"phi":30.0,"gam":"18 kN/m³","H":"3.5 m"})"},
       {"50 m (said in \"The depot building is 50 m by 20 m\")",
        "20 m (said in \"The depot building is 50 m by 20 m\")"}},
      {{"The embankment runs some 600 m across the marsh. Under it lies a 5 m layer of normally consolidated clay "
        "with Cc = 0.3 and e0 = 1.0; the present effective stress at mid-depth is 50 kPa and the fill adds 40 kPa. "
        "What primary consolidation settlement should we expect?",
        "SOLVED", "consolidation_settlement_nc",
        R"({"Cc":0.3,"e0":1.0,"H":"5 m","s0":"50 kPa","ds":"40 kPa"})"},
       {"600 m (said in \"The embankment runs 600 m across the marsh\")"}},
      {{"The retaining wall runs 30 m along the street and retains 4 m of dry sand (phi = 32°, γ = 19 kN/m³), level "
        "behind it; the wall is smooth. Rankine active thrust per metre?",
        "SOLVED", "rankine_active_thrust", R"({"phi":32.0,"gam":"19 kN/m³","H":"4 m"})"},
       {"30 m (said of the length)"}},
      // The year a thing was made, right after the verb, and a mass no input is of.
      {{"The pump house dates from 1935 and its crane lifts about 5 tonnes. Downstream, a rectangular channel 3 m "
        "wide carries 6 m3/s at 1.1 m depth. What is the Froude number?",
        "SOLVED", "channel_froude_number", R"({"Q":"6 m3/s","b":"3 m","y":"1.1 m"})"},
       {"1935 (a date)", "5 t (of a kind no input takes)"}},
      {{"The sluice (built 1921, rebuilt 1988) discharges into a rectangular channel 3 m wide carrying 6 m3/s at "
        "1.1 m depth. Froude number?",
        "SOLVED", "channel_froude_number", R"({"Q":"6 m3/s","b":"3 m","y":"1.1 m"})"},
       {"1921 (a date)", "1988 (a date)"}},
      // Where a thing stands, of a kind no input is of.
      {{"The gauge 3 km downstream of the old mill recorded these annual maximum flows (m³/s): 120, 95, 160, 140, "
        "110, 180, 130, 150, 100, 170. Using Gumbel, what is the 50-year flood?",
        "SOLVED", "gumbel_design_flood", R"({"peaks":[120.0,95.0,160.0,140.0,110.0,180.0,130.0,150.0,100.0,170.0],"T":50.0})"},
       {"3 km (of a kind no input takes)"}},
      // A value of the result's kind a check note states, once every input of its kind has its value.
      {{"Strip footing 1.5 m wide, founded 1.0 m below ground, c = 12 kPa, phi = 30 deg, unit weight 18 kN/m3, "
        "FS = 3. What allowable bearing pressure do we get? The column line puts 180 kPa on it.",
       "NEEDS_INPUT", "strip_footing_bearing_capacity",
       R"({"c":"12 kPa","phi":30.0,"gam":"18 kN/m3","B":"1.5 m","Df":"1.0 m","FS":3.0})"},
       {}},
      // One that competes with an input's value leaves both out.
      {{"A rectangular channel 4 m wide, n = 0.015, slope 0.001 carries 6 m3/s. What is the normal depth? It is "
        "1.8 m.",
        "NEEDS_INPUT", "normal_depth_rectangular", R"({"Q":"6 m3/s","S":0.001,"n":0.015})"},
       {}},
      // A pipe's length laid along a street may be the pipe's: nothing is placed for it.
      {{"A water main runs 450 m along the street: 300 mm diameter, C = 120, carrying 0.08 m3/s. Hazen-Williams "
        "head loss?", "SOLVED", "hazen_williams_head_loss", R"({"Q":"0.08 m3/s","D":"300 mm","L":"450 m","C":120.0})"},
       {}},
      {{"The town draws about 6 ML/day from four wells. A test well was pumped at 1,500 m³/day until steady; "
        "observation wells at 20 m and 90 m showed drawdowns of 2.4 m and 1.3 m. Transmissivity?",
       "SOLVED", "thiem_confined_transmissivity",
       R"({"Q":"1500 m³/day","r1":"20 m","r2":"90 m","s1":"2.4 m","s2":"1.3 m"})"},
       {"6 ML/day (said in \"The town draws 6 ML/day from four wells\")"}},
      {{"SCS-CN: CN = 75, P = 80 mm, Ia = 0.1S. runoff Q?", "SOLVED", "scs_curve_number_runoff",
        R"({"P":"80 mm","CN":75.0,"lam":0.1})"},
       {}},
      // A kind nothing of the capability is of, sizing a thing, and a count
      // of things no input counts; a bare number before no plural still blocks.
      {{"Levelling along the access road to the wind farm (36 MW, 12 turbines). Started on a benchmark at RL "
        "48.250 m. Readings: BS 1.425, IS 2.310, FS 3.120, BS 0.945, FS 2.048. By rise and fall, what is the "
        "reduced level of the last point?",
        "SOLVED", "levelling_rise_and_fall",
        R"({"readings":[1.425,2.31,3.12,0.945,2.048],"sights":"BS, IS, FS, BS, FS","RL0":"48.250 m"})"},
       {"12 turbines (a count of things)", "36 MW (of a kind no input takes)"}},
      {{"A 300 mm pipe 500 m long with C = 120 carries water to 650 homes. The head loss is 4 m. What is the flow?",
        "SOLVED", "hazen_williams_flow", R"({"hf":"4 m","D":"300 mm","L":"500 m","C":120.0})"},
       {"650 homes (a count of things)"}},
      {{"A 300 mm pipe 500 m long with C = 120 carries 650 to the homes. The head loss is 4 m. What is the flow?",
       "NEEDS_INPUT", "hazen_williams_flow", R"({"hf":"4 m","D":"300 mm","L":"500 m"})"},
       {}},
      // A length of a thing of the story beside the input of its kind that
      // its own words filled; the soil a wall retains, or a wall's size
      // beside no named height, may be that height and blocks.
      {{"Building a cantilever wall along the back of the car park, about 60 m of wall. Retained height 3.8 m. "
        "Backfill φ' = 26°, c' = 0, γ = 19 kN/m³. What's the total active thrust per metre on the wall (Rankine)?",
       "SOLVED", "rankine_active_thrust", R"({"phi":26.0,"gam":"19 kN/m³","H":"3.8 m","c":0.0})"},
       {"60 m (said of the length of a route)"}},
      {{"We're widening 1.8 km of carriageway; cross-sections every 25 m give cut areas of 10, 16, 21 and 13 m². "
        "Volume by the prismoidal rule?",
        "SOLVED", "earthwork_volume_end_areas", R"({"areas":[10.0,16.0,21.0,13.0],"d":"25 m"})"},
       {"1.8 km (said in \"We're widening 1.8 km of carriageway\")"}},
      {{"A wall 5 m high retains 4.2 m of soil. Backfill phi 32 deg, unit weight 19 kN/m3, c = 0. What is the "
        "Rankine active thrust per metre run?",
        "NEEDS_INPUT", "rankine_active_thrust", R"({"phi":32.0,"gam":"19 kN/m3","c":0.0})"},
       {}},
      {{"A 3 m wall, 80 m of wall in total, phi 30 deg, unit weight 18 kN/m3, c = 0. Rankine active thrust per "
        "metre?",
        "NEEDS_INPUT", "rankine_active_thrust", R"({"phi":30.0,"gam":"18 kN/m3","c":0.0})"},
       {"80 m (said of the length of a route)"}},
      // A value stated for a quantity another capability takes is no context.
      {{"Our new house is going on a 6 m thick clay layer drained top and bottom. The soil report says the clay's "
        "coefficient of consolidation is 3.5 × 10⁻³ cm²/s. How many days until 90% of the settlement has happened?",
        "SOLVED", "consolidation_time", R"({"cv":"3.5e-3 cm²/s","Hdr":"3 m","U":0.9})"},
       {}},
      // A plan size, a layer of other stuff and a length of a thing the capability has no word for are no
      // rivals to a value its own words placed; "4.2 m of loose soil" behind a wall may be its height.
      {{"The new warehouse is 60 m by 24 m on plan. Below it there is 1.5 m of gravel over a 3.6 m layer of soft "
        "clay. Cc = 0.28, Cs = 0.04, e0 = 0.95, preconsolidation pressure 90 kPa, present effective stress at "
        "mid-depth 60 kPa and the slab adds 45 kPa. Consolidation settlement of the clay?",
       "SOLVED", "consolidation_settlement_oc",
       R"({"Cc":0.28,"Cs":0.04,"e0":0.95,"H":"3.6 m","s0":"60 kPa","ds":"45 kPa","sp":"90 kPa"})"},
       {"60 m (said in \"The new warehouse is 60 m by 24 m on plan\")",
        "24 m (said in \"The new warehouse is 60 m by 24 m on plan\")", "1.5 m (said of the gravel)"}},
      {{"For the depot (about 4 km of new drainage) the clay layer is 4.8 m thick, its void ratio at the end of "
        "primary 1.05 and Cα 0.015. Primary ended after 200 days. What secondary compression settlement occurs by "
        "5000 days?",
       "SOLVED", "secondary_compression_settlement",
       R"({"Ca":0.015,"H":"4.8 m","ep":1.05,"t1":"200 day","t2":"5000 day"})"},
       {"4 km (said of the length of a route)"}},
      {{"A wall 6 m high retains 5.2 m of loose sand. Backfill phi 30 deg, unit weight 18 kN/m3, c = 0. Rankine "
        "active thrust per metre run?",
        "NEEDS_INPUT", "rankine_active_thrust", R"({"phi":30.0,"gam":"18 kN/m3","c":0.0})"},
       {}},
      // Dates, sums of money and counts of things no input counts.
      {{"The old 1924 stone bridge is being replaced by a 32 m steel span; the works take 18 weeks. Annual maximum "
        "flows (m³/s): 220, 310, 180, 275, 390, 205, 260, 330, 240, 295. Using Gumbel, what is the 50-year flood?",
        "SOLVED", "gumbel_design_flood",
        R"({"peaks":[220.0,310.0,180.0,275.0,390.0,205.0,260.0,330.0,240.0,295.0],"T":50.0})"},
       {"1924 (a date or a sum of money)", "18 weeks (a count of things)", "32 m (of a kind no input takes)"}},
      {{"A supermarket with 250 parking spaces and a 3,500 m² roof drains to one outlet. Catchment 2.4 ha, runoff "
        "coefficient 0.8, rainfall intensity 95 mm/h. Peak runoff?",
       "NEEDS_INPUT", "rational_method_peak_runoff", R"({"C":0.8,"i":"95 mm/h"})"},
       {"250 parking spaces (a count of things)"}},
      {{"Replacing the culvert under the railway, a $3.2 million job. The rectangular channel below the apron is "
        "5 m wide and the flow of 40 m³/s enters at 0.5 m deep. Sequent depth of the jump?",
        "SOLVED", "hydraulic_jump_rectangular", R"({"Q":"40 m³/s","b":"5 m","y1":"0.5 m"})"},
       {"$3.2 million (a date or a sum of money)"}},
      {{"Row of 8 semi-detached two-storey houses; strip footings 0.6 m wide at 0.9 m depth, c' = 5 kPa, φ' = 30°, "
        "unit weight 18 kN/m³. Allowable bearing pressure with a factor of safety of 3?",
        "SOLVED", "strip_footing_bearing_capacity",
        R"({"c":"5 kPa","phi":30.0,"gam":"18 kN/m³","B":"0.6 m","Df":"0.9 m","FS":3.0})"},
       {"8 semi-detached two-storey houses (a count of things)"}},
      // A bare number no empty input takes, its words naming nothing of the capability; not one said with
      // no words, which may rival a value.
      {{"At the treatment works (population equivalent 45,000) a sharp-crested rectangular weir 1.2 m long with "
        "both ends contracted has 0.25 m of head. Cd = 0.62. What is the flow?",
        "SOLVED", "rectangular_weir_discharge", R"({"Cd":0.62,"b":"1.2 m","H":"0.25 m","contractions":2})"},
       {"45000 (said in \"At the treatment works (population equivalent 45000) a sharp-crested rectangular weir 1.2 m long with both ends contracted has 0.25 m of head\")"}},
      {{"Sharp-crested weir, Cd = 0.62, crest 0.9 m long, head 0.2 m, two end contractions; some use 3. Flow?",
       "NEEDS_INPUT", "rectangular_weir_discharge", R"({"Cd":0.62,"b":"0.9 m","H":"0.2 m","contractions":2})"},
       {}},
      // A year after a part of the year, an amount for each load, a plan named by the words before
      // it and a count of spaces are of the story.
      {{"On the 4.8 km Westgate bypass (opening late 2026) we're setting out the crest curve. Grades are +3.2% "
        "coming in and -2.4% going out, vertical curve length 240 m, PVI at chainage 1+460.000 with RL 86.420 m. "
        "What's the finished road level on the curve at Ch 1+500?",
       "NEEDS_INPUT", "vertical_parabolic_curve", R"({"g1":0.032,"g2":-0.024})"},
       {"2026 (a date)"}},
      {{"Cross sections every 20 m, cut areas 12.4, 18.9, 26.3, 31.8, 24.7, 17.2 and 9.6 m². The spoil goes out in "
        "20-tonne tippers, roughly 11 m³ a load. Using the prismoidal rule, what's the volume of cut?",
        "SOLVED", "earthwork_volume_end_areas", R"({"areas":[12.4,18.9,26.3,31.8,24.7,17.2,9.6],"d":"20 m"})"},
       {"20 t (of a kind no input takes)", "11 m³ (of a kind no input takes)"}},
      {{"Pumping station wet well: excavation 30 m x 20 m, 9 m deep. Wells W1 (0, 0), W2 (30, 0), W3 (30, 20), "
        "W4 (0, 20) m, pumping 650, 650, 800 and 500 m³/day. Confined aquifer, T = 4.5 x 10^-3 m²/s, S = 5 x "
        "10^-4. Drawdown at (15, 10) after 5 days?",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,30.0,30.0,0.0],"wy":[0.0,0.0,20.0,20.0],"Qs":[650.0,650.0,800.0,500.0],)"
       R"("T":"4.5e-3 m²/s","S":0.0005,"t":"5 day","x0":"15.0 m","y0":"10.0 m"})"},
       {"30 m (said of the size on plan)", "20 m (said of the size on plan)", "9 m (said of the depth)"}},
      {{"Car park on Station Road, 320 spaces. Borehole log: 2.5 m of made ground at 18 kN/m³, then 4.0 m of sand "
        "at 19.5 kN/m³, then clay at 17.8 kN/m³ for 6 m. Water table at 1.8 m. Vertical effective stress at 9.0 m "
        "depth?",
        "SOLVED", "effective_stress_at_depth", R"({"H":[2.5,4.0,6.0],"gam":[18.0,19.5,17.8],"zw":"1.8 m","z":"9.0 m"})"},
       {"320 spaces (a count of things)"}},
  };
  for (const auto& [c, aside] : cases) expect_left_aside(c, aside);
}

// A footing's and a wall's own words: the angle stated factors were read
// for, a zero of what the capability assumes absent, a square's side said
// twice and a value said again after "that" are read, not left over; a side
// twice of a footing not said square, or two sides, give no width.
TEST(AskNeverWrong, FootingAndWallWords) {
  const struct {
    Case c;
    std::vector<std::string> aside;
  } cases[] = {
      {{"A square pad 1.8 m x 1.8 m sits 1.2 m below ground in clay with c = 20 kPa and γ = 17 kN/m³; for φ = 20° "
        "Terzaghi gives Nc = 17.7, Nq = 7.4 and Nγ = 5.0. Ultimate bearing capacity?",
        "SOLVED", "terzaghi_bearing_capacity",
        R"({"c":"20 kPa","gam":"17 kN/m³","B":"1.8 m","Df":"1.2 m","Nc":17.7,"Nq":7.4,"Ngamma":5.0,"shape":"square"})"},
       {"φ = 20 ° (what the stated values were read for)"}},
      {{"A strip footing 1.5 m wide, founded at 1 m, c = 10 kPa, γ = 18 kN/m³, φ = 30°; Terzaghi Nc = 37.2, "
        "Nq = 22.5, Nγ = 19.7. qu?",
        "SOLVED", "terzaghi_bearing_capacity",
        R"({"c":"10 kPa","gam":"18 kN/m³","B":"1.5 m","Df":"1 m","Nc":37.2,"Nq":22.5,"Ngamma":19.7,"shape":"strip"})"},
       {"φ = 30 ° (what the stated values were read for)"}},
      {{"Coulomb active, vert. wall: H = 5 m, phi' = 30°, delta = 20°, beta = 0°, gamma = 19 kN/m3, c = 0. Pa = ?",
        "SOLVED", "coulomb_active_thrust", R"({"phi":30.0,"delta":20.0,"beta":0.0,"gam":"19 kN/m3","H":"5 m"})"},
       {"c = 0 (a quantity this calculation does not take)"}},
      {{"The toe of the wall has 1.5 m of dense sand in front: φ = 34°, γ = 19 kN/m³, level ground. Treating the face "
        "as smooth and vertical, what Rankine passive thrust acts over that 1.5 m?",
        "SOLVED", "rankine_passive_thrust", R"({"phi":34.0,"gam":"19 kN/m³","H":"1.5 m"})"},
       {}},
      // The depth of soil in contact with a block's face is the height the thrust acts over.
      {{"Coulomb passive: depth of soil in contact = 2.4 m, phi' = 34 deg, gamma = 19 kN/m3, beta = 0, delta = 12 deg. "
        "Horizontal component?",
        "SOLVED", "coulomb_passive_thrust",
        R"({"phi":34.0,"delta":12.0,"beta":0.0,"gam":"19 kN/m3","H":"2.4 m"})"},
       {}},
      // Ground level in front of a wall says the ground is level; as an elevation it says no slope.
      {{"Soil in front: φ = 32°, unit weight 18.5 kN/m³, ground level in front of the wall, wall friction δ = 12°, "
        "depth of soil in contact 2.4 m. Horizontal component of the Coulomb passive thrust per metre run?",
        "SOLVED", "coulomb_passive_thrust", R"({"phi":32.0,"delta":12.0,"beta":0.0,"gam":"18.5 kN/m³","H":"2.4 m"})"},
       {}},
      {{"Coulomb active thrust: φ = 30°, γ = 19 kN/m³, δ = 15°, wall 3 m high, ground level behind the wall is "
        "45.2 m. Pa?", "NEEDS_INPUT", "coulomb_active_thrust", R"({"phi":30.0,"delta":15.0,"gam":"19 kN/m³"})"},
       {}},
      // A plan size after a pad's code is its sides, not a sample's depth.
      {{"Footing F2 (2 m x 3 m) carries 180 kPa. Vertical stress increase 4 m below a corner?", "SOLVED",
        "stress_below_rectangular_load", R"({"q":"180 kPa","B":"2 m","L":"3 m","z":"4 m","position":"corner"})"},
       {}},
      {{"A footing 2 m x 2 m is founded 1 m deep, c = 10 kPa, γ = 18 kN/m³, Nc = 37.2, Nq = 22.5, Nγ = 19.7. qu?",
        "NEEDS_INPUT", "terzaghi_bearing_capacity", R"({"c":"10 kPa","gam":"18 kN/m³","Nc":37.2,"Nq":22.5,"Ngamma":19.7})"},
       {}},
      {{"A square footing 2 m x 2.5 m is founded 1 m deep, c = 10 kPa, γ = 18 kN/m³, Nc = 37.2, Nq = 22.5, "
        "Nγ = 19.7. qu?",
        "NEEDS_INPUT", "terzaghi_bearing_capacity",
        R"({"c":"10 kPa","gam":"18 kN/m³","Nc":37.2,"Nq":22.5,"Ngamma":19.7,"shape":"square"})"},
       {}},
  };
  for (const auto& [c, aside] : cases) expect_left_aside(c, aside);
}

// Decimal commas in a list are read where every entry is written "1,78"
// and a blank follows each comma that parts entries; where an entry could
// be thousands or is of another form, no value is placed.
TEST(AskNeverWrong, DecimalCommaLists) {
  const Case cases[] = {
      {"Compaction test: water contents 8, 10, 12, 14 % and dry densities 1,72, 1,81, 1,84, 1,79 Mg/m3. Optimum "
       "water content?",
       "SOLVED", "proctor_compaction_optimum", R"({"w":[8.0,10.0,12.0,14.0],"rho_d":[1.72,1.81,1.84,1.79]})"},
      {"Compaction test: water contents 8, 10, 12, 14 % and dry densities 1,72, 1,810, 1,84, 1,79 Mg/m3. Optimum "
       "water content?",
       "NEEDS_INPUT", "proctor_compaction_optimum", R"({"w":[8.0,10.0,12.0,14.0]})"},
      {"Compaction test: water contents 8, 10, 12, 14 % and dry densities 1,72, 1,81, 2, 1,79 Mg/m3. Optimum water "
       "content?",
       "NEEDS_INPUT", "proctor_compaction_optimum", R"({"w":[8.0,10.0,12.0,14.0]})"},      // A question that writes no decimal point and no thousands reads its "1,8" as 1.8; one that mixes
      // them places no unsure value.
      {"A strip foundation of width 1,8 m is placed at a depth of 1,2 m in a soil with c = 12 kPa, φ = 30° and "
       "γ = 18,5 kN/m³. What is the ultimate bearing capacity?",
       "SOLVED", "strip_footing_bearing_capacity",
       R"({"c":"12 kPa","phi":30.0,"gam":"18.5 kN/m³","B":"1.8 m","Df":"1.2 m"})"},
      {"A strip foundation of width 1,8 m is placed at a depth of 1.2 m in a soil with c = 12 kPa, φ = 30° and "
       "γ = 18.5 kN/m³. What is the ultimate bearing capacity?",
       "NEEDS_INPUT", "strip_footing_bearing_capacity", R"({"c":"12 kPa","phi":30.0,"gam":"18.5 kN/m³"})"},
      {"A strip footing 2,000 mm wide is founded at 1,2 m in a soil with c = 12 kPa, φ = 30° and γ = 18 kN/m³. "
       "Ultimate bearing capacity?",
       "NEEDS_INPUT", "strip_footing_bearing_capacity", R"({"c":"12 kPa","phi":30.0,"gam":"18 kN/m³"})"},
      // "0,0003": digits that start with a zero after a zero are decimals; a comma
      // a word follows after a blank ends the phrase, not a list.
      {"The irrigation canal is trapezoidal, the bottom is 2,5 m, side slope 1,5 to 1 (horizontal to vertical), "
       "depth of water 1,2 m, the slope of bed is 0,0003 and n = 0,022. How big is the discharge in the canal?",
       "SOLVED", "manning_trapezoidal_discharge", R"({"b":"2.5 m","y":"1.2 m","z":1.5,"S":0.0003,"n":0.022})"},
      {"Rectangular channel 3 m wide, depth 1 m, slope 0,0005, n = 0,015. Find the discharge.", "SOLVED",
       "manning_rectangular_discharge", R"({"b":"3 m","y":"1 m","S":0.0005,"n":0.015})"},
      {"Rectangular channel 3 m wide, depth 1 m, slope 0,0005,0,0006, n = 0,015. Find the discharge.",
       "NEEDS_INPUT", "rectangular_channel_section", R"({"b":"3 m","y":"1 m"})"},
  };
  expect_answers(cases);
}

// A level book takes each reading with exactly one sight word, all written
// before their readings or all after; a slashed run is a list only after a
// list input's symbol or name, of three or more plain numbers.
TEST(AskNeverWrong, LevelBooksAndSlashedLists) {
  const char* book = R"({"readings":[1.425,2.31,2.945,0.765,2.11],"sights":"BS, IS, FS, BS, FS","RL0":"50.000 m"})";
  const char* pipes = R"({"Q":"120 L/s","L":[850.0,1100.0,640.0],"D":[300.0,250.0,200.0],"C":[110.0,130.0,120.0]})";
  const Case cases[] = {
      {"Level book, rise and fall. BM RL 50.000 m.\n1.425 BS\n2.310 IS\n2.945 FS\n0.765 BS\n2.110 FS\nRL of the "
       "last point?",
       "SOLVED", "levelling_rise_and_fall", book},
      {"Rise and fall: 1.425 (BS on BM, RL 50.000 m), 2.310 (IS), 2.945 (FS), 0.765 (BS), 2.110 (FS). RL of the last "
       "point?",
       "SOLVED", "levelling_rise_and_fall", book},
      {"Rise and fall from BM RL 50.000 m: BS 1.425 IS 2.310 FS 2.945 BS 0.765 FS 2.110. RL of the last point?",
       "SOLVED", "levelling_rise_and_fall", book},
      // A reading without its sight word, or a sight word without its reading.
      {"Level book, rise and fall. BM RL 50.000 m.\n1.425 BS\n2.310 IS\n2.945\n0.765 BS\n2.110 FS\nRL of the last "
       "point?",
       "NEEDS_INPUT", "levelling_rise_and_fall", R"({"RL0":"50.000 m"})"},
      {"Rise and fall from BM RL 50.000 m: BS 1.425 IS 2.310 FS 2.945 BS 0.765 FS. RL of the last point?",
       "NEEDS_INPUT", "levelling_rise_and_fall", R"({"RL0":"50.000 m"})"},
      // Readings without sight words take them from the moves of the
      // instrument the words say: each set-up opens with a backsight and
      // closes with a foresight. A move with no count, or a sight said that
      // disagrees, leaves the sights unread.
      {"Rise and fall from BM RL 50.000 m: readings 1.425, 2.310, 2.945, 0.765, 2.110 m; the level was moved after "
       "the third reading. RL of the last point?",
       "SOLVED", "levelling_rise_and_fall", book},
      {"Rise and fall from BM RL 50.000 m: readings 1.425, 2.310, 2.945, 0.765, 2.110 m; the level was moved after "
       "reading 3. RL of the last point?",
       "SOLVED", "levelling_rise_and_fall", book},
      {"Rise and fall from BM RL 50.000 m: readings 1.425, 2.310, 2.945, 0.765, 2.110 m; the level was moved twice. "
       "RL of the last point?",
       "NEEDS_INPUT", "levelling_rise_and_fall", R"({"readings":[1.425,2.31,2.945,0.765,2.11],"RL0":"50.000 m"})"},
      {"Rise and fall from BM RL 50.000 m: readings 1.425, 2.310, 2.945, 0.765, 2.110 m; the level was moved after "
       "the third reading. The second reading is a foresight. RL of the last point?",
       "NEEDS_INPUT", "levelling_rise_and_fall", R"({"readings":[1.425,2.31,2.945,0.765,2.11],"RL0":"50.000 m"})"},
      {"Rise and fall: readings 1.2, 1.6, 2.1, 0.8, 1.4, 1.9, 1.1, 2.2 m from BM RL 30.000 m. The instrument was "
       "moved after the third and sixth readings. RL of the last point?",
       "SOLVED", "levelling_rise_and_fall",
       R"({"readings":[1.2,1.6,2.1,0.8,1.4,1.9,1.1,2.2],"sights":"BS, IS, FS, BS, IS, FS, BS, FS","RL0":"30.000 m"})"},
      {"Three pipes in parallel carry Q = 120 L/s. L = 850/1100/640 m, D = 0.3/0.25/0.2 m, C_HW = 110/130/120. Head "
       "loss across?",
       "SOLVED", "parallel_pipes_hazen_williams", pipes},
      {"Three pipes in parallel carry Q = 120 L/s. Pipe lengths: 850/1100/640 m, diameters 300/250/200 mm, C = "
       "110/130/120. Head loss across?",
       "SOLVED", "parallel_pipes_hazen_williams", pipes},
      // No symbol or name before it; an entry no plain number.
      {"Three pipes in parallel carry Q = 120 L/s, 850/1100/640 m long, D = 300/250/200 mm, C = 110/130/120. Head loss "
       "across?", "NEEDS_INPUT", "parallel_pipes_hazen_williams", R"({"Q":"120 L/s","C":[110.0,130.0,120.0]})"},
      {"Three pipes in parallel carry Q = 120 L/s. L = 850/1100/640 m, D = 300/250/200 mm, C = 110/130/1e2. Head loss "
       "across?",
       "NEEDS_INPUT", "parallel_pipes_hazen_williams", R"({"Q":"120 L/s","L":[850.0,1100.0,640.0],"D":[300.0,250.0,200.0]})"},
      // "the old 250 mm main ... a new 200 mm main" beside records opened "Old main", "new main": each value to
      // the record its words name, whatever the order; a value that names no record, or a record left
      // without one, places none.
      {"We are laying a new 200 mm PE main beside the old 250 mm cast iron main. Old main 850 m, C = 110; new main "
       "920 m, C = 130. Total flow through the pair is 120 L/s. How does the flow split between the two mains?",
       "SOLVED", "parallel_pipes_hazen_williams",
       R"({"Q":"120 L/s","L":[850.0,920.0],"D":[250.0,200.0],"C":[110.0,130.0]})"},
      {"We keep the old 250 mm main and lay a new 200 mm pipe alongside it. Old main 850 m, C = 110; new main 920 m, "
       "C = 130. Total flow 120 L/s. Flow split?",
       "NEEDS_INPUT", "parallel_pipes_hazen_williams", R"({"Q":"120 L/s","C":[110.0,130.0]})"},
      {"The old 250 mm main, a new 200 mm main and a spare 150 mm main. Old main 850 m, C = 110; new main 920 m, "
       "C = 130. Total flow 120 L/s. Flow split?",
       "NEEDS_INPUT", "parallel_pipes_hazen_williams", R"({"Q":"120 L/s","C":[110.0,130.0]})"},
      // A single pipe's diameter is no list.
      {"Hazen-Williams head loss: Q = 50 L/s, L = 800 m, D = 300/250/200 mm, C = 120.",
       "NEEDS_INPUT", "hazen_williams_head_loss", R"({"Q":"50 L/s","L":"800 m","C":120.0})"},
      // Entries written with powers of ten, every one of them.
      {"3 layers in series, flow perpendicular: H=1.5/0.8/2.0 m, k=2e-3/3e-5/5e-4 cm/s. A=25 m2, dh=3.2 m. Q?",
       "SOLVED", "darcy_flow_layered_soil",
       R"({"H":[1.5,0.8,2.0],"K":[2e-05,3e-07,5e-06],"A":"25 m2","dh":"3.2 m"})"},
      {"3 layers in series: H=1.5/0.8/2.0 m, k=2e-3/3e/5e-4 cm/s. A=25 m2, dh=3.2 m. Q?", "NEEDS_INPUT",
       "darcy_flow_layered_soil", R"({"H":[1.5,0.8,2.0],"A":"25 m2","dh":"3.2 m"})"},
      // A book pasted as a table of sight columns, cells empty where a station
      // has no such sight; a change point's foresight is read before its backsight.
      {"Level book, rise and fall\nStation | BS (m) | IS (m) | FS (m) | Remarks\nBM1 | 1.425 | | | RL 50.000 m\n"
       "A | | 2.310 | |\nCP1 | 0.765 | | 2.945 | change point\nB | | | 2.110 | peg\nFind: RL of B",
       "SOLVED", "levelling_rise_and_fall", book, "last_RL"},
      // Rows numbered one by one: the number is no reading; a count that
      // skips leaves the book unread.
      {"Level book, rise and fall, BM RL 50.000 m\nReading | BS | IS | FS\n1 | 1.425 | |\n2 | | 2.310 |\n"
       "3 | 0.765 | | 2.945\n4 | | | 2.110\nRequired: RL of the last point",
       "SOLVED", "levelling_rise_and_fall", book, "last_RL"},
      {"Level book, rise and fall, BM RL 50.000 m\nReading | BS | IS | FS\n1 | 1.425 | |\n2 | | 2.310 |\n"
       "4 | 0.765 | | 2.945\n5 | | | 2.110\nRequired: RL of the last point",
       "NEEDS_INPUT", "levelling_rise_and_fall", R"({"RL0":"50.000 m"})"},
      // The last reading's name asks for the last level; another point's does not.
      {"Level book, rise and fall, BM RL 50.000 m\nBS 1.425\nIS 2.310\nFS 2.945 (CP1)\nBS 0.765\nFS 2.110 (MH2)\n"
       "Required: reduced level of MH2",
       "SOLVED", "levelling_rise_and_fall", book, "last_RL"},
      {"Level book, rise and fall, BM RL 50.000 m\nBS 1.425\nIS 2.310\nFS 2.945 (CP1)\nBS 0.765\nFS 2.110 (MH2)\n"
       "What is the reduced level at MH2?",
       "SOLVED", "levelling_rise_and_fall", book, "last_RL"},
      {"Level book, rise and fall, BM RL 50.000 m\nBS 1.425\nIS 2.310\nFS 2.945 (CP1)\nBS 0.765\nFS 2.110 (MH2)\n"
       "Required: reduced level of CP1",
       "NEEDS_INPUT", "levelling_rise_and_fall", book},
      // A station with an intermediate sight and a foresight is no book's row.
      {"Level book, rise and fall, BM RL 50.000 m\nStation | BS | IS | FS\nBM1 | 1.425 | |\nA | | 2.310 | 1.500\n"
       "CP1 | 0.765 | | 2.945\nB | | | 2.110\nFind: RL of B",
       "NEEDS_INPUT", "levelling_rise_and_fall", R"({"RL0":"50.000 m"})"},
  };
  expect_answers(cases);
}

// A value a note states as the limit or target its result is checked
// against is no input: it is left aside, and listed so. It still blocks
// where an input of its kind is empty; a bound that a count follows, or a
// name ("liquid limit"), states an input as before. "Is it OK?" asks for
// the result the limit is stated for.
TEST(AskNeverWrong, ValuesACheckComparesWith) {
  const struct {
    Case c;
    std::vector<std::string> aside;
  } cases[] = {
      {{"A broad-crested weir 4 m wide, head 0.3 m, Cd 0.9. What discharge does it pass? It must pass at least "
        "1.5 m3/s.",
        "SOLVED", "broad_crested_weir_discharge", R"({"Cd":0.9,"b":"4 m","H":"0.3 m"})"},
       {"1.5 m3/s (a limit to check the result against)"}},
      // The limit would compete with the layer's thickness.
      {{"A clay layer 5 m thick: e0 = 0.9, Cc = 0.32, Cs = 0.06; at mid-depth sigma'v0 = 80 kPa and sigma'p = 120 "
        "kPa, and the fill adds 60 kPa there. What consolidation settlement, to compare with the 100 mm allowed?",
        "SOLVED", "consolidation_settlement_oc",
        R"({"Cc":0.32,"Cs":0.06,"e0":0.9,"H":"5 m","s0":"80 kPa","ds":"60 kPa","sp":"120 kPa"})"},
       {"100 mm (a limit to check the result against)"}},
      {{"Cc 0.32, Cs 0.05, e0 0.88, preconsolidation pressure 110 kPa. The layer is 4.2 m thick; at mid-depth σ'v0 is "
        "72 kPa and the slab adds 65 kPa there. Could you give me the primary consolidation settlement of that layer? "
        "I need to check it against the 50 mm in the brief.",
        "SOLVED", "consolidation_settlement_oc",
        R"({"Cc":0.32,"Cs":0.05,"e0":0.88,"H":"4.2 m","s0":"72 kPa","ds":"65 kPa","sp":"110 kPa"})"},
       {"50 mm (a limit to check the result against)"}},
      {{"Catchment 12 ha, runoff coefficient 0.6, intensity 80 mm/h. What peak runoff does it give? The designer "
        "used 1.4 m3/s.",
        "SOLVED", "rational_method_peak_runoff", R"({"C":0.6,"i":"80 mm/h","A":"12 ha"})"},
       {"1.4 m3/s (a limit to check the result against)"}},
      {{"A rectangular channel 3 m wide carries 6 m3/s at 1.1 m depth. What is the Froude number? It must not "
        "exceed 0.8.",
        "SOLVED", "channel_froude_number", R"({"Q":"6 m3/s","b":"3 m","y":"1.1 m"})"},
       {"0.8 (a limit to check the result against)"}},
      // A question that names no result asks for the one its limit is stated for.
      {{"Hydraulic jump in a rectangular channel 4 m wide carrying 12 m3/s, depth before the jump 0.5 m. The head "
        "lost must not exceed 1.5 m. Is it OK?",
        "SOLVED", "hydraulic_jump_rectangular", R"({"Q":"12 m3/s","b":"4 m","y1":"0.5 m"})", "dE"},
       {"1.5 m (a limit to check the result against)"}},
      {{"A broad-crested weir 4 m wide, head 0.3 m, Cd 0.9. It must pass at least 1.5 m3/s. Does it?", "SOLVED",
        "broad_crested_weir_discharge", R"({"Cd":0.9,"b":"4 m","H":"0.3 m"})", "Q"},
       {"1.5 m3/s (a limit to check the result against)"}},
      // The optional water-table ratio is empty and could take 1.5.
      {{"Infinite slope at 30 degrees, c' = 5 kPa, phi' = 32 deg, gamma = 18 kN/m3, slip plane 3 m deep. What "
        "factor of safety does it give? The required minimum is 1.5.",
        "SOLVED", "infinite_slope_factor_of_safety",
        R"({"c":"5 kPa","phi":32.0,"gam":"18 kN/m3","z":"3 m","beta":30.0})"},
       {"1.5 (a limit to check the result against)"}},
      {{"If a levee is built for the 50-year flood, what is the risk it is overtopped at least once in the next 20 "
        "years?",
        "SOLVED", "flood_exceedance_risk", R"({"T":50.0,"n":20})"},
       {}},
      {{"A soil has a liquid limit of 45 and a plastic limit of 22. Plasticity index?", "SOLVED",
        "plasticity_liquidity_index", R"({"LL":45.0,"PL":22.0})"},
       {}},
      // "Allowable" states the figure; "FS = 3" after it is given its symbol.
      {{"Clay 4.0 m thick, e0 = 0.85, Cc = 0.32, Cr = 0.05; at mid-layer sigma'v0 = 72 kPa, sigma'p = 110 kPa, "
        "added stress 65 kPa. Allowable consolidation settlement 75 mm. What consolidation settlement does the "
        "layer give?",
        "SOLVED", "consolidation_settlement_oc",
        R"({"Cc":0.32,"Cs":0.05,"e0":0.85,"H":"4.0 m","s0":"72 kPa","ds":"65 kPa","sp":"110 kPa"})"},
       {"75 mm (a limit to check the result against)"}},
      {{"Strip footing 1.5 m wide founded 1.0 m below ground, c = 10 kPa, phi = 28 degrees, unit weight 18 kN/m3. "
        "Allowable bearing pressure with FS = 3, general shear?",
        "SOLVED", "strip_footing_bearing_capacity",
        R"({"c":"10 kPa","phi":28.0,"gam":"18 kN/m3","B":"1.5 m","Df":"1.0 m","FS":3.0})", "qa"},
       {}},
      // Bounds written as signs: "≥ 1", ">= 1.3".
      {{"T=100 yr, n=50 yr → risk of ≥1 exceedance?", "SOLVED", "flood_exceedance_risk", R"({"T":100.0,"n":50.0})",
        "risk"},
       {">=1 (a label or a reference)"}},
      {{"Slope 26 deg, c' = 5 kPa, phi' = 30 deg, gamma = 19.5 kN/m3, slip plane 3.0 m deep, m = 0.6. Required FS "
        ">= 1.3. What factor of safety?",
        "SOLVED", "infinite_slope_factor_of_safety",
        R"({"c":"5 kPa","phi":30.0,"gam":"19.5 kN/m3","z":"3.0 m","beta":26.0,"m":0.6})"},
       {"1.3 (a limit to check the result against)"}},
      // "the 30 days" points back at the 30 days stated: one value, not two.
      {{"Confined aquifer, T = 450 m2/day, S = 2 x 10^-4, pumped at 2,500 m3/day for 30 days. The neighbour's well "
        "is 250 m away; the consent limits its drawdown to 1.5 m. What drawdown there at the end of the 30 days?",
        "SOLVED", "theis_drawdown", R"({"Q":"2500 m3/day","T":"450 m2/day","S":0.0002,"r":"250 m","t":"30 day"})"},
       {"1.5 m (a limit to check the result against)"}},
      // A figure of the main result (a return period) beside a result of
      // another kind asked is no check of it: never the annual probability.
      {{"Cofferdam check: built for the 20-year flood, in the river for 3 years of works. Acceptable risk is 15%. "
        "What is the probability it is overtopped at least once during the works?",
        "NEEDS_INPUT", "design_return_period_for_risk", R"({"R":0.15})"},
       {"3 yr (said in \"Cofferdam check: built for the 20-year flood, in the river for 3 years of works\")"}},
      // The result named by its plain name in the figure it is checked against.
      {{"Pump main check: 200 mm pipe, 900 m long, C = 120, 30 L/s. Allowable friction loss is 10 m. Is it within "
        "the limit?",
        "SOLVED", "hazen_williams_head_loss", R"({"Q":"30 L/s","D":"200 mm","L":"900 m","C":120.0})", "hf"},
       {"10 m (a limit to check the result against)"}},
      // The flow a capacity is checked against and the tailwater a jump is
      // checked against are figures of the result; "grade 1 in 500" is the
      // bed's slope beside the side slopes.
      {{"Check the capacity of a trapezoidal channel: base 1 m, side slopes 2:1, depth 0.8 m, grade 1 in 500, "
        "n = 0.03, against the design flow of 1.5 m3/s.",
        "SOLVED", "manning_trapezoidal_discharge", R"({"b":"1 m","y":"0.8 m","z":2.0,"S":0.002,"n":0.03})", "Q"},
       {"1.5 m3/s (a limit to check the result against)"}},
      {{"Hydraulic jump: 12 m3/s in a 4 m wide channel, entering depth 0.35 m. The tailwater depth is 2.3 m. Find "
        "the sequent depth.",
        "SOLVED", "hydraulic_jump_rectangular", R"({"Q":"12 m3/s","b":"4 m","y1":"0.35 m"})", "y2"},
       {"2.3 m (a limit to check the result against)"}},
      // The figure said again, in its unit, is the same figure; "verify" asks.
      {{"Retaining wall 4.5 m high, smooth vertical back, level backfill φ = 32°, γ = 19 kN/m³. The calculation "
        "sheet assumes an active thrust of 75 kN/m. Verify the Rankine active thrust per metre run: is 75 kN/m on "
        "the safe side?",
        "SOLVED", "rankine_active_thrust", R"({"phi":32.0,"gam":"19 kN/m³","H":"4.5 m"})", "Pa"},
       {"75 kN/m (a limit to check the result against)", "75 kN/m (a limit to check the result against)"}},
      {{"Pad 3.0 m x 4.5 m, uniform pressure 150 kPa. Stress increase below the centre of the pad at 3.0 m depth? "
        "The settlement calc used 70 kPa; is 70 kPa conservative?",
        "SOLVED", "stress_below_rectangular_load",
        R"({"q":"150 kPa","B":"3.0 m","L":"4.5 m","z":"3.0 m","position":"centre"})"},
       {"70 kPa (a limit to check the result against)", "70 kPa (a limit to check the result against)"}},
      {{"Cantilever wall: retained height 5.5 m, backfill γ = 19 kN/m³, φ' = 32°, backfill slopes up at 10° behind "
        "the wall, wall friction δ = 20°. The designer has taken the horizontal component of the Coulomb active "
        "thrust as 95 kN/m. Please recompute the horizontal component and say if 95 kN/m is conservative.",
        "SOLVED", "coulomb_active_thrust", R"({"phi":32.0,"delta":20.0,"beta":10.0,"gam":"19 kN/m³","H":"5.5 m"})",
        "Pa_h"},
       {"95 kN/m (a limit to check the result against)", "95 kN/m (a limit to check the result against)"}},
      // A value given to the asked result's symbol is the figure it is checked against; given to
      // another result it may be what the user means the answer to follow from, and blocks.
      {{"Retained height 4.5 m, smooth vertical back, level backfill. Backfill: φ' = 30°, c' = 8 kPa, γ = 19 kN/m³. "
        "Traffic surcharge 12 kPa. Rankine active. Designer took Pa = 50 kN/m; is that enough?",
        "SOLVED", "rankine_active_thrust", R"({"phi":30.0,"gam":"19 kN/m³","H":"4.5 m","c":"8 kPa","q":"12 kPa"})",
        "Pa"},
       {"50 kN/m (a limit to check the result against)"}},
      {{"Rectangular channel b = 3 m, y = 1.2 m, n = 0.015, S = 0.001, Q = 8 m3/s. Find the velocity.", "NEEDS_INPUT",
        "manning_rectangular_discharge", R"({"b":"3 m","y":"1.2 m","S":0.001,"n":0.015})"},
       {}},
      // The figure a yes-or-no question asks about, and the same figure said before it.
      {{"Strip footing B = 1.2 m, depth 0.9 m, c' = 5 kPa, φ' = 30°, γ = 18 kN/m³, FS = 3. Applied bearing "
        "pressure 220 kPa. Allowable bearing pressure? Is 220 kPa OK?",
        "SOLVED", "strip_footing_bearing_capacity",
        R"({"c":"5 kPa","phi":30.0,"gam":"18 kN/m³","B":"1.2 m","Df":"0.9 m","FS":3.0})", "qa"},
       {"220 kPa (a limit to check the result against)", "220 kPa (a limit to check the result against)"}},
      // What is available is compared where no input takes one value of its
      // kind, and is the input where one does.
      {{"Three pipes in parallel share a total flow of 0.3 m3/s. Lengths 450, 700, 900 m; diameters 200, 250, 300 "
        "mm; C 100, 110, 120. Available head for friction is 8.0 m. What head loss do the pipes give - OK or not?",
        "SOLVED", "parallel_pipes_hazen_williams",
        R"({"Q":"0.3 m3/s","L":[450.0,700.0,900.0],"D":[200.0,250.0,300.0],"C":[100.0,110.0,120.0]})", "hf"},
       {"8.0 m (a limit to check the result against)"}},
      {{"Pipe 300 mm, 2.4 km long, C = 130. Available head loss is 6.5 m. What flow can it deliver?", "SOLVED",
        "hazen_williams_flow", R"({"hf":"6.5 m","D":"300 mm","L":"2.4 km","C":130.0})"},
       {}},
      // A bound on a quantity the capability neither takes nor gives.
      {{"Pipes 1-2, 2-3, 3-1 with lengths 500, 400, 600 m, diameters 300, 250, 200 mm, C = 120 for all; demands "
        "0, 40, 60 L/s at nodes 1, 2, 3. Velocity must not exceed 2 m/s. Flows in each pipe?",
        "SOLVED", "hardy_cross_network",
        R"({"pipes":[[1,2],[2,3],[3,1]],"L":[500.0,400.0,600.0],"D":[300.0,250.0,200.0],"C":[120.0,120.0,120.0],"demands":[0.0,0.04,0.06]})"},
       {"nodes 1 (a label)", "2 (a label or a reference)", "3 (a label or a reference)", "2 m/s (a limit to check the result against)"}},
      // A station a designer gives for a result that is one; given for the
      // intersection point, which the capability takes, it blocks.
      {{"Curve H4: R = 450 m, deflection angle 36°30'00\", PI at ch 2+345.600.\nDesigner's schedule gives the "
        "tangent point (end of curve) at ch 2+484.100. Please confirm the chainage of the PT.",
        "SOLVED", "horizontal_circular_curve", R"({"R":"450 m","Delta":36.5,"PI":"2+345.600"})", "PT"},
       {"2+484.100 (a limit to check the result against)", "2 (a limit to check the result against)"}},
      {{"R = 450 m, deflection angle 36.5 deg. The designer gives the PI at ch 2+345.600. Chainage of PT?",
        "NEEDS_INPUT", "horizontal_circular_curve", R"({"R":"450 m","Delta":36.5})"},
       {"2 (a limit to check the result against)"}},
      // A nominal size is its number in millimetres; the depth said again as a
      // share of the pipe stays aside; a limit said of an input, every word
      // of it, is that input's; "vs" a single figure compares, "vs" a list
      // names the list; the verdict asked after a dash.
      {{"Stormwater check, line SW-14: DN450 concrete pipe at 0.5 %, n = 0.013. Designer's sheet limits flow depth "
        "to 315 mm (0.7D). Capacity at that depth vs design flow of 180 L/s - does it pass?",
        "SOLVED", "manning_partially_full_pipe", R"({"D":"450 mm","y":"315 mm","S":0.005,"n":0.013})", "Q"},
       {"SW-14 (a reference)", "(0.7D) (a label or a reference)", "180 L/s (a limit to check the result against)"}},
      {{"Main 1: 1200 m, DN 400, C 120\nMain 2: 1500 m, DN300, C 110\nTotal flow 350 L/s shared between the two "
        "in parallel. Head loss?",
        "SOLVED", "parallel_pipes_hazen_williams",
        R"({"Q":"350 L/s","L":[1200.0,1500.0],"D":[400.0,300.0],"C":[120.0,110.0]})", "hf"},
       {"1 (a label or a reference)", "2 (a label or a reference)"}},
      {{"NSE for obs 14.2, 27.5, 63.1, 48.0, 30.6, 19.8, 15.1 vs sim 12.9, 31.0, 57.4, 50.2, 28.1, 21.5, 16.0 m3/s?",
        "SOLVED", "nash_sutcliffe_efficiency",
        R"({"obs":[14.2,27.5,63.1,48.0,30.6,19.8,15.1],"sim":[12.9,31.0,57.4,50.2,28.1,21.5,16.0]})", "NSE"},
       {}},
      {{"525 mm pipe laid at 1 in 300, n = 0.013. At the design depth of flow of 360 mm, what does it carry? Design "
        "flow is 180 L/s – OK?",
        "SOLVED", "manning_partially_full_pipe", R"({"D":"525 mm","y":"360 mm","S":0.0033333333333333335,"n":0.013})",
        "Q"},
       {"180 L/s (a limit to check the result against)"}},
      {{"Broad-crested weir 4 m wide, Cd 0.9, head 0.3 m - required discharge 2 m3/s. Discharge?", "SOLVED",
        "broad_crested_weir_discharge", R"({"Cd":0.9,"b":"4 m","H":"0.3 m"})", "Q"},
       {"2 m3/s (a limit to check the result against)"}},
      // In a capability that takes it, the symbol's value is an input as ever.
      {{"cv=2.0×10⁻³ cm²/s, Hdr=2.5 m, U=90% → t (days)?", "SOLVED", "consolidation_time",
        R"({"cv":"2.0e-3 cm²/s","Hdr":"2.5 m","U":0.9})"},
       {}},
      // A limit whose sentence names its result by more words than an empty optional input of its kind.
      {{"Closed traverse: AB 212.45 m WCB 35°15'00\", BC 187.30 m WCB 112°30'00\", CD 240.62 m WCB 198°45'00\", DE "
        "165.08 m WCB 262°00'00\", EA 158.80 m WCB 339°47'40\". Linear misclosure should be no more than 0.035 m; "
        "is it?",
        "SOLVED", "traverse_bowditch_adjustment",
        R"({"az":[35.25,112.5,198.75,262.0,339.7944444444445],"d":[212.45,187.3,240.62,165.08,158.8]})",
        "linear_misclosure"},
       {"0.035 m (a limit to check the result against)"}},
      {{"Closed traverse: AB 212.45 m WCB 35°15'00\", BC 187.30 m WCB 112°30'00\", CD 240.62 m WCB 198°45'00\", DE "
        "165.08 m WCB 262°00'00\", EA 158.80 m WCB 339°47'40\". Linear misclosure? The start easting must not exceed "
        "0.035 m.",
        "NEEDS_INPUT", "traverse_bowditch_adjustment",
        R"({"az":[35.25,112.5,198.75,262.0,339.7944444444445],"d":[212.45,187.3,240.62,165.08,158.8]})"},
       {"0.035 m (a limit to check the result against)"}},
      // A dry slope leaves the water-table ratio at its default: the limit is no value of it.
      {{"Infinite slope at 30 degrees, c' = 5 kPa, phi' = 32 deg, gamma = 18 kN/m3, slip plane 3 m deep; the slope "
        "is dry. What factor of safety does it give? The required minimum is 1.5.",
        "SOLVED", "infinite_slope_factor_of_safety", R"({"c":"5 kPa","phi":32.0,"gam":"18 kN/m3","z":"3 m","beta":30.0})"},
       {"1.5 (a limit to check the result against)"}},
      {{"Infinite slope at 30 degrees in dry soil, c' = 5 kPa, phi' = 32 deg, gamma = 18 kN/m3, slip plane 3 m "
        "deep. What factor of safety does it give? The required minimum is 1.5.",
        "SOLVED", "infinite_slope_factor_of_safety",
        R"({"c":"5 kPa","phi":32.0,"gam":"18 kN/m3","z":"3 m","beta":30.0,"m":0.0})"},
       {"1.5 (a limit to check the result against)"}},
      // Lines of a check sheet end their phrases, a bracket closing one too.
      {{"Storm sewer check\nDN450 concrete pipe, n = 0.013, grade 1 in 250\nDesign depth 300 mm (2/3 full)\n"
        "Design flow 180 L/s\nFlow carried at 300 mm depth = ? Does it pass?",
        "SOLVED", "manning_partially_full_pipe", R"({"D":"450 mm","y":"300 mm","S":0.004,"n":0.013})", "Q"},
       {"2/3 (a label or a reference)", "180 L/s (of a kind no input takes)"}},
      // The verdict after a dash is asked of the result named before it.
      {{"Strip footing check: B = 1.8 m, founding depth 1.2 m, c' = 8 kPa, phi' = 30 deg, gamma = 18.5 kN/m3, "
        "FS = 3. Applied pressure 250 kPa. Allowable bearing pressure - is it OK?",
       "SOLVED", "strip_footing_bearing_capacity",
       R"({"c":"8 kPa","phi":30.0,"gam":"18.5 kN/m3","B":"1.8 m","Df":"1.2 m","FS":3.0})", "qa"},
       {"250 kPa (a limit to check the result against)"}},
      // A limit of a quantity the capability has no word for asks for none of
      // its results: the form keeps the values, unsolved.
      {{"375 mm concrete pipe at 1 in 200, n = 0.013, flowing 250 mm deep. Required freeboard 0.2 m. OK?",
        "NEEDS_INPUT", "manning_partially_full_pipe", R"({"D":"375 mm","y":"250 mm","S":0.005,"n":0.013})"},
       {"0.2 m (a limit to check the result against)"}},
      {{"375 mm concrete pipe at 1 in 200, n = 0.013, flowing 250 mm deep. Freeboard must be at least 0.2 m. OK?",
        "NEEDS_INPUT", "manning_partially_full_pipe", R"({"D":"375 mm","y":"250 mm","S":0.005,"n":0.013})"},
       {"0.2 m (a limit to check the result against)"}},
      // A figure said for a footing's code is the footing's, compared; "FoS" is the factor of safety.
      {{"Square pad 2.2 m x 2.2 m, founding depth 1.2 m, c = 15 kPa, gamma = 18.5 kN/m³, Nc = 37.16, Nq = 22.46, "
        "Ngamma = 19.13, FoS = 3.\nDesign bearing pressure under F4 = 450 kPa. Allowable qa = ? Does it pass?",
       "SOLVED", "terzaghi_bearing_capacity",
       R"({"c":"15 kPa","gam":"18.5 kN/m³","B":"2.2 m","Df":"1.2 m","Nc":37.16,"Nq":22.46,"Ngamma":19.13,)"
       R"("shape":"square","FS":3.0})", "qa"},
       {"450 kPa (a limit to check the result against)"}},
      {{"Square pad 2.2 m x 2.2 m, founding depth 1.2 m, gamma = 18.5 kN/m³, Nc = 37.16, Nq = 22.46, Ngamma = "
        "19.13, FoS = 3. Cohesion of T2 = 15 kPa. Ultimate bearing capacity?",
        "NEEDS_INPUT", "terzaghi_bearing_capacity",
        R"({"gam":"18.5 kN/m³","B":"2.2 m","Df":"1.2 m","Nc":37.16,"Nq":22.46,"Ngamma":19.13,"shape":"square",)"
        R"("FS":3.0})"},
       {}},
      // What a dash parts from the question is stated; of an empty input's kind it still blocks.
      {{"Flow up through three layers, in order: 2.0 m silty sand k = 5e-6 m/s, 0.8 m clay k = 2e-8 m/s, 1.5 m "
        "sand k = 1e-4 m/s. Head difference across all three 4.5 m, plan area 1000 m2. Pumps sized for 12 m3/day "
        "- what is the inflow?",
        "SOLVED", "darcy_flow_layered_soil",
        R"({"H":[2.0,0.8,1.5],"K":[5e-06,2e-08,0.0001],"A":"1000 m2","dh":"4.5 m"})", "Q"},
       {"12 m3/day (of a kind no input takes)"}},
      {{"Flow up through three layers, in order: 2.0 m silty sand k = 5e-6 m/s, 0.8 m clay k = 2e-8 m/s, 1.5 m "
        "sand k = 1e-4 m/s. Plan area 1000 m2, head difference 4.5 m and 12 m - what is the inflow?",
       "NEEDS_INPUT", "darcy_flow_layered_soil", R"({"K":[5e-06,2e-08,0.0001],"A":"1000 m2"})"},
       {}},
      // A value whose phrase ends with a noun no word of the capability names
      // ("0.3 m freeboard") measures that; the limit's own figures stay aside.
      {{"Design discharge 18 m³/s, basin 5.0 m wide, depth at the toe of the jump 0.45 m.\nTraining walls are "
        "2.6 m high and we need 0.3 m freeboard, so the sequent depth must not exceed 2.3 m.\nWhat is the "
        "sequent depth?", "NEEDS_INPUT", "hydraulic_jump_rectangular", R"({"Q":"18 m³/s"})", "y2"},
       {"2.3 m (a limit to check the result against)", "2.6 m (said of the height)"}},
      {{"Broad-crested weir 3 m wide, head 0.45 m over the crest, Cd 0.95, 0.2 m freeboard. Discharge?",
       "NEEDS_INPUT", "broad_crested_weir_discharge", R"({"Cd":0.95})"},
       {}},
      // With an input of its kind still empty it may be that input's.
      {{"Rectangular channel 4 m wide, n = 0.015, S = 0.001, 1.2 m water. Discharge?",
       "NEEDS_INPUT", "manning_rectangular_discharge", R"({"S":0.001,"n":0.015})"},
       {}},
      {{"Storm sewer check: 375 mm concrete pipe at 1 in 200, n = 0.013, flowing 250 mm deep. Does the flow it "
        "carries at that depth meet the design flow of 120 L/s?",
        "SOLVED", "manning_partially_full_pipe", R"({"D":"375 mm","y":"250 mm","S":0.005,"n":0.013})", "Q"},
       {"120 L/s (a limit to check the result against)"}},
      // A symbol that opens its line names the value the line ends with.
      {{"Settlement check\nClay layer thickness 4.0 m\nσ'v0 at mid-depth = 65 kPa\nσ'p = 95 kPa\nCc = 0.32, "
        "Cs = 0.05, e0 = 0.88\nΔσ at mid-depth from the pad = 55 kPa\nLimit on primary settlement: 75 mm.\n"
        "Compute Sc and compare.",
        "SOLVED", "consolidation_settlement_oc",
        R"({"Cc":0.32,"Cs":0.05,"e0":0.88,"H":"4.0 m","s0":"65 kPa","ds":"55 kPa","sp":"95 kPa"})", "Sc"},
       {"75 mm (a limit to check the result against)"}},
  };
  for (const auto& [c, aside] : cases) expect_left_aside(c, aside);
}

// Units typed in lower case are read when they name one unit only; a
// symbol before "=" or a value is no unit ("S=1:2000 n=0.017").
TEST(AskNeverWrong, LowerCaseUnits) {
  const Case cases[] = {
      // "ia = 0.3s" typed all in lower case is Ia = 0.3 S, no time.
      {"hey, scs-cn: p = 95 mm, cn 78, ia = 0.3s -> q (mm)?", "SOLVED", "scs_curve_number_runoff",
       R"({"P":"95 mm","CN":78.0,"lam":0.3})"},
      {"raft 12x20 m, q=95 kpa flexible. stress increase under centre @ z=8 m?", "SOLVED",
       "stress_below_rectangular_load",
       R"({"q":"95 kPa","B":"12 m","L":"20 m","z":"8 m","position":"centre"})"},
      {"rect footing 2 m x 3 m, uniform pressure 150 kpa. vertical stress increase under the centre at 2 m depth?",
       "SOLVED", "stress_below_rectangular_load",
       R"({"q":"150 kPa","B":"2 m","L":"3 m","z":"2 m","position":"centre"})"},
      {"sand fill: field dry unit wt 16.5 kn/m3, min 15.0 kn/m3, max 18.0 kn/m3. relative density?", "SOLVED",
       "relative_density_from_unit_weights", R"({"gd":"16.5 kN/m3","gd_min":"15.0 kN/m3","gd_max":"18.0 kN/m3"})"},
      {"Manning discharge rect channel b 2 m y 0.8 m S 0.001 n = 0.015", "SOLVED", "manning_rectangular_discharge",
       R"({"b":"2 m","y":"0.8 m","S":0.001,"n":0.015})"},
      // Words that ask nothing: a name before values is data, and the title asks for the first result.
      {"phi index rain 5 12 20 10 3 mm in 1 h blocks runoff 20 mm", "SOLVED", "phi_index",
       R"({"rain":[5.0,12.0,20.0,10.0,3.0],"dt":"1 h","R":"20 mm"})"},
      {"terzaghi ult bearing cap strip footing b 1.5m df 1m c 5 kpa gamma 17 kn/m3 nc 30.1 nq 18.4 ngamma 15.1",
       "SOLVED", "terzaghi_bearing_capacity",
       R"({"c":"5 kPa","gam":"17 kN/m3","B":"1.5 m","Df":"1 m","Nc":30.1,"Nq":18.4,"Ngamma":15.1,"shape":"strip"})"},
      {"rectangular channel 12 ft wide, 400 cfs, depth entering the jump 1.1 ft. sequent depth?", "SOLVED",
       "hydraulic_jump_rectangular", R"({"Q":"400 cfs","b":"12 ft","y1":"1.1 ft"})"},
      // "whats" asks as "what's" does.
      {"sieve sizes 4.75 2.36 1.18 0.6 0.3 0.15 0.075 mm passing 100 85 66 45 26 10 3 % whats the coeff of curvature",
       "SOLVED", "grain_size_coefficients",
       R"({"sizes":[4.75,2.36,1.18,0.6,0.3,0.15,0.075],"passing":[100.0,85.0,66.0,45.0,26.0,10.0,3.0]})"},
      // "t1" after a bare value is the symbol of the next one, not a unit to the first power.
      {"secondary compression settlement ca 0.01 clay 3 m thick ep 0.9 t1 2 yr t2 20 yr", "SOLVED",
       "secondary_compression_settlement", R"({"Ca":0.01,"H":"3 m","ep":0.9,"t1":"2 yr","t2":"20 yr"})"},
      // Units in words.
      {"relative density: dry unit weight 16.5 kilonewtons per cubic metre, min 15.0 kN/m3, max 18.0 kN/m3",
       "SOLVED", "relative_density_from_unit_weights",
       R"({"gd":"16.5 kN/m^3","gd_min":"15.0 kN/m3","gd_max":"18.0 kN/m3"})"},
      // MPa or mPa: not read.
      {"rect footing 2 m x 3 m, uniform pressure 0.15 mpa. vertical stress increase under the centre at 2 m depth?",
       "NEEDS_INPUT", "stress_below_rectangular_load", R"({"B":"2 m","L":"3 m","z":"2 m","position":"centre"})"},
  };
  expect_answers(cases);
}

// A result asked by one of the model's plain names of it is the target, not
// the first result; the result's words name no optional input.
TEST(AskNeverWrong, ResultsAskedByPlainName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Horton: f0 = 75 mm/h, fc = 10 mm/h, k = 4.2 h^-1. How much water will have soaked in after 45 min, in mm?",
       "F_mm"},
      {"SCS curve number 80, rainfall 90 mm. What is the initial abstraction in mm?", "Ia"},
      // A plain name only one capability gives its result tells it from its sibling.
      {"Could you run the design storm through the 1-hour unit hydrograph? Excess rainfall per hour: 1.2 cm, 2.5 cm, "
       "0.8 cm. 1-h UH ordinates (m³/s per cm): 0, 8, 22, 35, 28, 18, 10, 4, 0. Base flow is 5 m³/s throughout. What "
       "peak total flow do we get at the outlet?",
       "peak"},
      {"Levelling from BM 12 (RL 45.250 m): BS 1.425, IS 2.310, FS 2.875, then BS 0.965, IS 1.740, FS 1.582. What's "
       "the RL of the last point?",
       "last_RL"},
      {"A rectangular flume 2.5 m wide carries 4.0 m^3/s at a depth of 0.45 m. What is the alternate depth having "
       "the same specific energy?",
       "y_alt"},
      {"Three reservoirs, water levels 120, 95 and 70 m, feed one junction through pipes 1500, 900 and 2100 m long, "
       "400, 300 and 250 mm, all pipes C = 110. What hydraulic grade level do we get at the junction?",
       "h_junction"},
      // A word of a result's plain name ("total") is the capability's own.
      {"Horton: f0 = 60 mm/h, fc = 8 mm/h, k = 3 1/h. Total depth infiltrated after 1.5 h?", "F"},
      {"Smooth vertical wall, level ground: soil unit weight 18 kN/m^3, cohesion 8 kPa, friction angle 32 degrees, "
       "2 m of soil in front. Determine the total Rankine passive thrust per metre run of wall.",
       "Pp"},
      {"Crest curve: g1 = +3.0%, g2 = -2.0%, L = 200 m, PVI at station 900 m, elevation 50.00 m. I check station 880 "
       "m, but first: at what station is the high point?",
       "x_turn"},
      // The level of what the last reading was taken on is the last one.
      {"Levelling from BM 12 (RL 45.250 m): BS 1.425, IS 2.310, FS 2.875, then BS 0.965, IS 1.740, FS 1.582 on the "
       "new slab. What is the RL of the slab?",
       "last_RL"},
      {"LEVEL BOOK (rise & fall)\nBM14 RL [m]: 48.250\nReading [m]\tType\n1.425\tBS (BM14)\n2.310\tIS\n3.104\tFS "
       "(CP1)\n0.876\tBS (CP1)\n0.654\tFS (TBM-C)\nRequired: reduced level of TBM-C [m]",
       "last_RL"},
      {"LEVEL BOOK\nBM1 RL (m): 45.320\nReading (m) | Sight | Station\n1.425 | BS | BM1\n2.310 | IS | P1\n0.985 | FS | "
       "CP1\n2.140 | BS | CP1\n1.644 | FS | TBM2\nMethod: rise and fall\nFind: RL of TBM2 (m)",
       "last_RL"},
      // With no asking verb, the last question asks though an assumption follows it.
      {"The temporary wall retains 4.2 m of dry sand, φ = 30°, γ = 18 kN/m³, with a 10 kPa surcharge at the top. "
       "Could you confirm the total Rankine active thrust per metre run? Treat the wall as smooth and the ground "
       "level behind it.",
       "Pa"},
      {"strip ftg B=1.5m, Df=1.0m, c'=10kPa, φ'=28°, γ=18kN/m³ → qa? FS 3", "qa"},
      {"On the Mill Lane bypass the PI of curve C3 sits at chainage 1+234.560. Deflection angle is 38°24', radius "
       "450 m. Can you confirm the chainage of the tangent point where the curve begins (PC)? I want to set out the "
       "pegs tomorrow morning.",
       "PC"},
      // A need stated after the question says what the answer is for; the question asks.
      {"The 250 mm main is 1.2 km long and carries 45 L/s. Using Hazen-Williams with C = 120, what friction loss "
       "should I allow along it? I need the number for the pressure check.",
       "hf"},
      // The depth of the same energy is the alternate one; a capacity is the discharge.
      {"A 4 m wide rectangular channel carries 8 m3/s at 0.5 m deep. What other depth has the same specific energy?",
       "y_alt"},
      {"rect. chan. b=5 m, Q=10 m³/s, y=0.45 m (supercrit.) → alt. depth, same E?", "y_alt"},
      {"Rectangular channel 5 m wide, 1.2 m deep, slope 0.001, n 0.015. What is its carrying capacity?", "Q"},
      {"A 600 mm sewer at 1 in 500, n = 0.013, runs 0.4 m deep. What fraction of its full capacity is it carrying?",
       "ratio"},
      // "coefficient" of the usual name and "total" before the result's own words ask nothing more.
      {"Falling head test: sample 75 mm diameter, 120 mm long, standpipe 10 mm diameter, head falls from 1.20 m to "
       "0.65 m in 1110 s. Which is the permeability coefficient k in cm per s?",
       "K_cm_s"},
      {"Falling head test: sample 75 mm diameter, 120 mm long, standpipe 10 mm diameter, head falls from 1.20 m to "
       "0.65 m in 1110 s. What is the coefficient of permeability?",
       "K"},
      {"A 6 m normally consolidated clay layer, Cc = 0.32, e0 = 0.95, initial effective stress at mid-depth 70 kPa, "
       "added stress 45 kPa. What total consolidation settlement results?",
       "Sc"},
  };
  expect_solved_for(cases);
}

// Everyday words ask for the one result of their kind ("how far will it
// settle": a settlement); a primed symbol for the effective result; a unit
// in brackets after the symbol for the result in that unit. The answer's
// values lead with it.
TEST(AskNeverWrong, ResultsAskedInEverydayWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"A rectangular channel 3 m wide carries 4.5 m^3/s on a slope of 0.002 with n = 0.014. How deep will it run?",
       "yn"},
      {"A 4 m thick normally consolidated clay layer has Cc = 0.3 and e0 = 0.9; the initial effective stress at "
       "mid-depth is 80 kPa and the fill adds 40 kPa. How far will it settle?",
       "Sc"},
      {"Borehole BH-2 shows a 5.5 m thick normally consolidated clay layer. At the middle of the layer the effective "
       "overburden pressure is 96.4 kPa and the new building will add 61 kPa there. Lab tests give a compression "
       "index of 0.29 and an initial void ratio of 0.88. How much will the clay layer settle?",
       "Sc"},
      {"Clay layer drained top and bottom, drainage path 3 m, cv = 2 m^2/yr. How long will it take to reach 90 % "
       "consolidation?",
       "t"},
      {"A 5 m high retaining wall holds back sand with φ = 30° and γ = 18 kN/m^3. How hard does the soil push on the "
       "wall?",
       "Pa"},
      {"Between two rivers 500 m apart with levels 10 m and 8 m above the base, K = 10 m/day and recharge 1 mm/day. "
       "How high does the water table rise?",
       "h_max"},
      {"A well pumps 0.05 m^3/s from a confined aquifer with T = 0.01 m^2/s and S = 0.0002. How far does the water "
       "drop at 50 m after 1 day?",
       "s"},
      {"Rankine: φ=30°, γ=18 kN/m³, H=6 m. Pa?", "Pa"},
      // A rate said "mm an hour" where it starts and where it drops to; "an hour" a duration.
      {"I flood my vegetable plot with the hose for an hour at a time. The soil test says it takes water in at 75 mm "
       "an hour at first, dropping off towards 10 mm an hour, with a decay constant of 4 per hour. How much water "
       "soaks into the ground over that hour, in mm?",
       "F_mm"},
      {"When it's flooded the soil starts soaking water in at about 75 mm an hour and slows down to 12 mm an hour; "
       "the decay rate is 4.2 per hour (Horton). If it stays flooded for an hour and a half, how much water will "
       "have soaked into the ground altogether, in mm?",
       "F_mm"},
      // What the answer is for names no result.
      {"Culvert check: 900 mm pipe, design flow 0.35 m³/s. Normal depth from the design sheet is 0.41 m; need the "
       "critical depth to confirm the flow is subcritical in the barrel. yc = ?",
       "yc"},
      // The settlement that has occurred is an amount; the share of the settlement that has occurred a degree.
      {"Clay 8 m thick, drained top and bottom, cv = 0.006 m²/day, final consolidation settlement 220 mm. How much "
       "settlement has occurred after 400 days?",
       "St"},
      {"Clay 8 m thick, drained top and bottom, cv = 0.006 m²/day, final consolidation settlement 220 mm. How much of "
       "the settlement has occurred after 400 days?",
       "U"},
      {"Clay 8 m thick, drained top and bottom, cv = 0.006 m²/day. How many days until 90% of the settlement has "
       "taken place?",
       "t_days"},
      {"Profile: 2.5 m fill (γ 18.2 kN/m3) over 6 m sand (γ 19.6 kN/m3), GWL at 2.5 m bgl. σ'v at 7 m?", "sigma_eff"},
      {"cv=2.0×10⁻³ cm²/s, Hdr=2.5 m, U=90% → t (days)?", "t_days"},
      {"Kirpich: L=1.8 km, S=0.012 → tc (min)?", "tc_min"},
      // An area asked in square metres, the rule named anywhere choosing between two areas; a return period as
      // how rare the flood is.
      {"I measured from the fence to the bank every 10 m: 0, 3.2, 5.8, 7.1, 6.4, 4.9 and 2.5 m. Using Simpson's rule, "
       "how many square metres is it?",
       "A_simpson"},
      {"Offsets every 10 m: 4.2, 6.8, 7.5, 9.1, 8.3, 6.0 and 5.2 m. Roughly how much land is there between the line "
       "and the creek? Someone said the trapezoidal rule is fine.",
       "A_trapezoidal"},
      {"We want no more than a 10% chance that the spillway design flood is exceeded during the dam's 50-year life. "
       "How rare a flood, as a return period, do we have to design for?",
       "T"},
      // How a flow splits asks the flow in each pipe; a well named as the place asks the total drawdown there,
      // "each well" the drawdown from each.
      {"Two mains run in parallel: 300 mm, 850 m long, C = 120, and 250 mm, 1100 m long, C = 130. The flow "
       "through the pair is 180 L/s. How does that flow split between the two mains?",
       "flows"},
      {"Wells at (0, 0), (420, 80) and (150, -360) m pump 1800, 2400 and 1500 m³/day from a confined aquifer, "
       "T = 0.012 m²/s, S = 2.5 × 10⁻⁴. A farm well sits at x = 230 m, y = -120 m. After 3 days of pumping, how "
       "much drawdown should we expect at that farm well?",
       "s"},
      {"Wells at (0, 0), (420, 80) and (150, -360) m pump 1800, 2400 and 1500 m³/day from a confined aquifer, "
       "T = 0.012 m²/s, S = 2.5 × 10⁻⁴. A farm well sits at x = 230 m, y = -120 m. After 3 days of pumping, what "
       "drawdown does each well cause at the farm well?",
       "parts"},
      // The level asked at the place of the last reading is the last station's; at an earlier place, every level.
      {"Rise and fall from BM (RL 48.250 m): BS 1.425 on the BM, IS 1.870 at Ch 0+000, FS 2.940 on CP1, BS 0.865 on "
       "CP1, IS 0.640 at Ch 0+040, FS 2.410 at Ch 0+080. What's the reduced level at Ch 0+080?",
       "last_RL"},
      {"Rise and fall from BM (RL 48.250 m): BS 1.425 on the BM, IS 1.870 at Ch 0+000, FS 2.940 on CP1, BS 0.865 on "
       "CP1, IS 0.640 at Ch 0+040, FS 2.410 at Ch 0+080. What's the reduced level at Ch 0+040?",
       "RL"},
      // "Gone down" of the ground is its settlement; "300 days after" a time, no depth.
      {"The geotech says the clay under our fill will settle 180 mm in total. It drains into sand above and below, so "
       "the water's longest path out is 3 m, and cv is 0.008 m² per day. How far will the ground have gone down 300 "
       "days after the fill goes on?",
       "St"},
      // The size of a flood asked as one in how many years is its return period.
      {"I'm putting a causeway across the creek on our farm. I'd like no more than a 10% chance of it being flooded "
       "over in the 25 years I expect to be running the place. What size of flood should I build it for, as in a "
       "1-in-how-many-years flood?",
       "T"},
      // A statement after the question that names no result says what the answer is for or how to give it.
      {"Closed traverse A-B-C-D-A, whole-circle bearings and distances: AB 30°00'00\" 200.000 m, BC 120°00'00\" "
       "150.010 m, CD 210°00'00\" 199.980 m, DA 300°00'00\" 150.000 m. What's the linear misclosure? Client wants the "
       "QA sheet by 4 pm.",
       "linear_misclosure"},
      {"Closed traverse A-B-C-D-A, whole-circle bearings and distances: AB 30°00'00\" 200.000 m, BC 120°00'00\" "
       "150.010 m, CD 210°00'00\" 199.980 m, DA 300°00'00\" 150.000 m. What area does it enclose? The client wants "
       "hectares, but give it to me in m² and I'll convert.",
       "area"},
      {"Closed traverse A-B-C-D-A, whole-circle bearings and distances: AB 30°00'00\" 200.000 m, BC 120°00'00\" "
       "150.010 m, CD 210°00'00\" 199.980 m, DA 300°00'00\" 150.000 m. What's the linear misclosure? Also give me the "
       "area.",
       "area"},
  };
  expect_solved_for(cases);
  for (const auto& [question, target] : cases) {
    const qv::Json answer = civil::ask(question);
    const qv::Json* values = answer.find("answer")->find("values");
    ASSERT_TRUE(values != nullptr && values->size() > 0) << question;
    EXPECT_EQ(values->items()[0].items()[0].as_string(), target) << question;
  }
}

// A question that names how a capability works is that capability's or
// none: never solved by another, and refused with the named one's form.
// A value said twice, or by words that say it without a number of its own:
// a step count hyphened to "hourly", the same value named for one input
// twice, the first of a list, a result written as a multiple of another, a
// record as long as its annual values. Two different values stay unplaced.
TEST(AskNeverWrong, PairsSaidAtAPlace) {
  // "at 15 m is 2.4 m": the value said "at" is the place, whichever of the
  // pair comes first and whatever words stand nearest each.
  const char* const thiem = R"({"Q":"1500 m3/d","r1":"15 m","r2":"60 m","s1":"2.4 m","s2":"0.9 m","b":"20 m"})";
  const char* const unconfined = R"({"Q":"0.05 m3/s","r1":"10 m","r2":"30 m","h1":"22 m","h2":"25 m"})";
  const Case cases[] = {
      {"A well pumps 1500 m3/d from a confined aquifer 20 m thick; the drawdown at 15 m is 2.4 m and at 60 m is "
       "0.9 m. Transmissivity?",
       "SOLVED", "thiem_confined_transmissivity", thiem, "T"},
      {"A well pumps 1500 m3/d from a confined aquifer 20 m thick; at 60 m the drawdown is 0.9 m and at 15 m it is "
       "2.4 m. Transmissivity?",
       "SOLVED", "thiem_confined_transmissivity", thiem, "T"},
      {"Unconfined aquifer pumped at 0.05 m3/s: the saturated thickness at 10 m is 22 m and at 30 m is 25 m. "
       "Hydraulic conductivity?",
       "SOLVED", "thiem_unconfined_conductivity", unconfined, "K"},
      {"Unconfined aquifer pumped at 0.05 m3/s: at 30 m the saturated thickness is 25 m and at 10 m it is 22 m. "
       "Hydraulic conductivity?",
       "SOLVED", "thiem_unconfined_conductivity", unconfined, "K"},
  };
  expect_answers(cases);
}

// What a value is said of decides: a sentence about a thing none of the
// capability's, whatever the noun, sets its value aside; said of the
// capability's own thing ("the existing one") by a measure another input
// takes, it is placed in no input.
TEST(AskNeverWrong, ValuesSaidOfAThing) {
  const char* const notch = R"({"Cd":0.58,"theta":90.0,"H":"0.25 m"})";
  const char* const dupuit = R"({"K":"8 m/day","h1":"14 m","h2":"11 m","L":"800 m","W":"400 mm/yr"})";
  const char* const recharge = "The aquifer has K = 8 m/day and receives recharge of 400 mm/yr. Where is the "
                               "groundwater divide and what is the maximum water table height?";
  const std::string aside_pair[] = {
      std::string("Two rivers 800 m apart have water levels 14 m, which runs beside a 22.4 m long pool, and 11 m "
                  "above the impervious base. ") + recharge,
      std::string("Two rivers 800 m apart have water levels 14 m (the canal, beside a 22.4 m long pool) and 11 m "
                  "above the impervious base. ") + recharge,
  };
  const struct {
    Case c;
    std::vector<std::string> aside;
    const char* result = nullptr;  // with its value, where a case checks it
    double value = 0.0;
  } cases[] = {
      {{"A 90° V-notch weir with Cd 0.58 runs under a head of 0.25 m. The florp by the gate is 425 mm. Discharge?",
        "SOLVED", "v_notch_weir_discharge", notch},
       {"425 mm (said of the florp)"}},
      {{"A 90° V-notch weir with Cd 0.58 runs under a head of 0.25 m. Our zindle shed is 3.2 m tall. Discharge?",
        "SOLVED", "v_notch_weir_discharge", notch},
       {"3.2 m (said in \"Our zindle shed is 3.2 m tall\")"}},
      {{"We are replacing the existing 4.5 m one with a 6 m wide channel carrying 12 m3/s. Specific energy?",
        "NEEDS_INPUT", "alternate_depth_rectangular", R"({"Q":"12 m3/s","b":"6 m"})"},
       {}},
      // An aside inside a pair ("14 m, which ..., and 11 m") keeps the pair's order.
      {{aside_pair[0].c_str(), "SOLVED", "dupuit_flow_with_recharge", dupuit}, {"22.4 m (said of the length)"},
       "x_divide", 57.578125},
      {{aside_pair[1].c_str(), "SOLVED", "dupuit_flow_with_recharge", dupuit}, {"22.4 m (said of the pool)"},
       "x_divide", 57.578125},
      {{"Via the Dupuit–Thiem relation: an unconfined aquifer pumped steadily at 12 L/s; observation wells at 10 m "
        "and 50 m show saturated thicknesses of 14.2 m, which runs beside a 24.96 m long pool, and 15.6 m. "
        "Hydraulic conductivity?",
        "SOLVED", "thiem_unconfined_conductivity", R"({"Q":"12 L/s","r1":"10 m","r2":"50 m","h1":"14.2 m","h2":"15.6 m"})"},
       {"24.96 m (said of the length)"}, "K", 1.47353786786e-4},
      // A width said of another thing is no second width of the channel.
      {{"Critical depth in a rectangular channel 5 m wide carrying 15 m3/s; the bridge opening is 4 m wide.",
        "SOLVED", "critical_depth_rectangular", R"({"Q":"15 m3/s","b":"5 m"})"},
       {"4 m (said of the opening)"}, "yc", 0.971682767432},
      {{"The rectangular channel is 5 m wide and carries 15 m3/s; the bridge opening is 4 m wide. Critical depth?",
        "SOLVED", "critical_depth_rectangular", R"({"Q":"15 m3/s","b":"5 m"})"},
       {"4 m (said of the opening)"}, "yc", 0.971682767432},
      {{"Critical depth in a rectangular channel 5 m wide carrying 15 m3/s; the road is 7 m wide.", "SOLVED",
        "critical_depth_rectangular", R"({"Q":"15 m3/s","b":"5 m"})"},
       {"7 m (said of the road)"}, "yc", 0.971682767432},
  };
  for (const auto& c : cases) {
    expect_left_aside(c.c, c.aside);
    if (c.result != nullptr) expect_result(c.c.question, c.result, c.value);
  }
}

TEST(AskNeverWrong, ValuesSaidTwiceOrByTheirRelation) {
  const Case cases[] = {
      // "5 m down ... the clay at 5 m": said again without words of its own, the same depth.
      {"A round tank 8 m across, pressure 60 kPa. The soft clay starts 5 m down. What is the added vertical stress "
       "at 5 m under the middle of the tank?",
       "SOLVED", "stress_below_circular_load", R"({"q":"60 kPa","a":"4 m","z":"5 m"})", "dsigma"},
      {"A 12 m × 20 m rectangular raft, pressure 85 kPa. The soft clay starts 8 m below the raft. What is the added "
       "vertical stress at 8 m right under the centre of the raft?",
       "SOLVED", "stress_below_rectangular_load",
       R"({"q":"85 kPa","B":"12 m","L":"20 m","z":"8 m","position":"centre"})", "dsigma"},
      // A phrase of the model read with one of its words in the other number.
      {"In our canal is sharp crested rectangular weir, crest length 1.5 m, with two end contraction. The head "
       "over crest is 32 cm and Cd we are taking 0.62. How much discharge is passing?",
       "SOLVED", "rectangular_weir_discharge", R"({"Cd":0.62,"b":"1.5 m","H":"32 cm","contractions":2})", "Q"},
      // An input said equal to the default its meaning takes from another value
      // stays at that default; said as some other share of it, it refuses.
      {"Muskingum K [h]: 12\nMuskingum X: 0.2\nRouting interval [h]: 6\nInitial outflow = first inflow\n"
       "Inflow hydrograph [m³/s]: 42, 85, 160, 215, 190, 140\nFind: peak outflow",
       "SOLVED", "muskingum_routing", R"({"inflow":[42.0,85.0,160.0,215.0,190.0,140.0],"K":"12 h","X":0.2,"dt":"6 h"})",
       "peak_outflow"},
      {"Route the inflow 42, 85, 160, 215, 190 m³/s at 6 h intervals by Muskingum, K = 12 h, X = 0.2, the "
       "initial outflow being twice the first inflow. Peak outflow?",
       "NEEDS_INPUT", "muskingum_routing", R"({"inflow":[42.0,85.0,160.0,215.0,190.0],"K":"12 h","X":0.2,"dt":"6 h"})"},
      // "the outflow at the start equal to the inflow, 42 m³/s" says the first inflow and its value;
      // a value that disagrees with it leaves both unread.
      {"Route the inflow 42, 85, 160, 215, 190 m³/s at 6 h intervals by Muskingum, K = 12 h, X = 0.2. Take the "
       "outflow at the start equal to the inflow, 42 m³/s. Peak outflow?",
       "SOLVED", "muskingum_routing",
       R"({"inflow":[42.0,85.0,160.0,215.0,190.0],"K":"12 h","X":0.2,"dt":"6 h","O1":"42 m^3/s"})", "peak_outflow"},
      {"Route the inflow 42, 85, 160, 215, 190 m³/s at 6 h intervals by Muskingum, K = 12 h, X = 0.2. Take the "
       "initial outflow equal to the initial inflow, 50 m³/s. Peak outflow?",
       "NEEDS_INPUT", "muskingum_routing", R"({"K":"12 h","X":0.2,"dt":"6 h"})"},
      {"Inflow at 6-hourly intervals (m3/s): 10, 30, 68, 50, 40, 31, 23, 15, 10. Muskingum K = 12 h, X = 0.2. "
       "Peak outflow?",
       "SOLVED", "muskingum_routing", R"({"inflow":[10.0,30.0,68.0,50.0,40.0,31.0,23.0,15.0,10.0],"K":"12 h","X":0.2,"dt":"6.0 h"})",
       "peak_outflow"},
      {"Inflows at 6-hour intervals: 10, 30, 68, 50, 40, 31, 23, 15, 10 m3/s. K = 12 h and X = 0.2; route them with "
       "a 6-hour routing period. What is the peak outflow?",
       "SOLVED", "muskingum_routing", R"({"inflow":[10.0,30.0,68.0,50.0,40.0,31.0,23.0,15.0,10.0],"K":"12 h","X":0.2,"dt":"6 h"})",
       "peak_outflow"},
      {"Inflows at 6-hour intervals: 10, 30, 68, 50, 40, 31, 23, 15, 10 m3/s. K = 12 h and X = 0.2; route them with "
       "a 3-hour routing period. What is the peak outflow?",
       "NEEDS_INPUT", "muskingum_routing",
       R"({"inflow":[10.0,30.0,68.0,50.0,40.0,31.0,23.0,15.0,10.0],"K":"12 h","X":0.2})"},
      {"Route by Muskingum (K = 12 h, X = 0.2, dt = 6 h) the inflows 10, 30, 68, 50, 40, 31, 23, 15, 10 m3/s, the "
       "initial outflow equal to the first inflow. Peak outflow?",
       "SOLVED", "muskingum_routing",
       R"({"inflow":[10.0,30.0,68.0,50.0,40.0,31.0,23.0,15.0,10.0],"K":"12 h","X":0.2,"dt":"6 h","O1":"10 m^3/s"})"},
      {"Green-Ampt, ponded from t = 0: Ks = 0.65 cm/h, suction head 167 mm, moisture deficit 0.34. Cumulative "
       "infiltration at t = 3 h?",
       "SOLVED", "green_ampt_infiltration", R"({"K":"0.65 cm/h","psi":"167 mm","dtheta":0.34,"t":"3 h"})", "F"},
      {"Annual maximum floods over a period of 10 years (m3/s): 120, 340, 210, 180, 260, 300, 150, 410, 230, 190. By "
       "Gumbel, what is the 50-year flood?",
       "SOLVED", "gumbel_design_flood",
       R"({"peaks":[120.0,340.0,210.0,180.0,260.0,300.0,150.0,410.0,230.0,190.0],"T":50.0})", "Q_T"},
      {"Our cabin is in the 100-year flood zone. Over the next 30 years, what is the chance the 100-year flood "
       "happens at least once?",
       "SOLVED", "flood_exceedance_risk", R"({"T":100.0,"n":30})", "risk"},
      {"SCS curve number 85, storm rainfall 60 mm, Ia = 0.1S. Runoff depth?", "SOLVED", "scs_curve_number_runoff",
       R"({"P":"60 mm","CN":85.0,"lam":0.1})", "Q"},
      // A value said with the one it replaces stands; a value denied before
      // the one meant leaves both out.
      {"Our catchment have curve number 78 and the storm rain is 95 mm. We want use initial abstraction ratio 0.05, "
       "not 0.2 like in old method. How many mm of runoff we get?",
       "SOLVED", "scs_curve_number_runoff", R"({"P":"95 mm","CN":78.0,"lam":0.05})", "Q"},
      {"Curve number 78, rainfall 95 mm rather than 100 mm. Runoff depth?",
       "NEEDS_INPUT", "scs_curve_number_runoff", R"({"CN":78.0})", "Q"},
      {"Curve number is not 78 but 80, rainfall 95 mm. Runoff depth?", "NEEDS_INPUT", "scs_curve_number_runoff",
       R"({"P":"95 mm"})"},
      {"Curve number 78, rainfall 95 mm, not 3 h. Runoff depth?", "NEEDS_INPUT", "scs_curve_number_runoff",
       R"({"P":"95 mm","CN":78.0})"},
      // The multiple of S follows the result named in words; words naming no result state nothing.
      {"Catchment CN 78, storm rainfall 95 mm. Initial abstraction I take like normal, 0.2 S. How many mm of runoff?",
       "SOLVED", "scs_curve_number_runoff", R"({"P":"95 mm","CN":78.0,"lam":0.2})", "Q"},
      {"Catchment CN 78, storm rainfall 95 mm. The initial losses are 0.2 S. How many mm of runoff?",
       "SOLVED", "scs_curve_number_runoff", R"({"P":"95 mm","CN":78.0})"},
      // "total" of the result's own words asks for it; a total of two things is no result.
      {"A 6 m normally consolidated clay layer, Cc = 0.32, e0 = 0.95, initial effective stress at mid-depth 70 kPa, "
       "added stress 45 kPa. What is the total of the settlement and the heave?",
       "NEEDS_INPUT", "consolidation_settlement_nc", R"({"Cc":0.32,"e0":0.95,"H":"6 m","s0":"70 kPa","ds":"45 kPa"})"},
      {"A storm gave 1.8 cm and then 0.6 cm of excess rainfall in two successive 2-hour periods; the direct runoff at "
       "2-hour intervals was 0, 20, 64, 52, 30, 12, 3 and 0 m3/s. Derive the 2-hour unit hydrograph and state its "
       "peak ordinate.",
       "SOLVED", "unit_hydrograph_derivation", R"({"dro":[0.0,20.0,64.0,52.0,30.0,12.0,3.0,0.0],"excess":[1.8,0.6]})",
       "peak"},
  };
  expect_answers(cases);
}

TEST(AskNeverWrong, MethodNamedIsNoOtherCapability) {
  const Case cases[] = {
      {"The annual maximum discharges (m3/s) recorded at a river gauging station over a period of 15 years are: "
       "412, 538, 365, 720, 489, 602, 311, 455, 878, 530, 397, 641, 468, 575, 350. Using Gumbel's extreme value "
       "distribution fitted by the method of moments, estimate the flood discharge with a return period of 100 years.",
       "SOLVED", "gumbel_design_flood",
       R"({"peaks":[412.0,538.0,365.0,720.0,489.0,602.0,311.0,455.0,878.0,530.0,397.0,641.0,468.0,575.0,)"
       R"(350.0],"T":100.0})",
       "Q_T"},
      {"A storm gave excess rainfall of 2.0 cm and 1.5 cm in two successive hours and direct runoff of 0, 22, 78, 110, "
       "84, 47, 21, 6 and 0 m3/s at hourly intervals. What is the peak of the unit hydrograph derived from this "
       "runoff?",
       "SOLVED", "unit_hydrograph_derivation", R"({"dro":[0.0,22.0,78.0,110.0,84.0,47.0,21.0,6.0,0.0],"excess":[2.0,1.5]})",
       "peak"},
      // A method that is no capability's for these values places nothing.
      {"The ordinates of a 1-hour unit hydrograph are 0, 8, 22, 35, 28, 18, 10, 4 and 0 m3/s per cm. Excess rainfall "
       "of 1.5 cm and 3.0 cm falls in two successive hours. Using the Gumbel method, what is the peak flow?",
       "NEEDS_INPUT", "gumbel_design_flood", "{}"},
  };
  expect_answers(cases);
}

// A way of working named in any shape ("by ...", "X, please", an acronym
// with its number, an "-index", a version of the capability's thing) that
// is not the capability's own refuses; its own keeps solving.
TEST(AskNeverWrong, MethodNamedInAnyShape) {
  const std::string legs = "azimuths 45, 135.01, 225, 315 degrees, lengths 100, 100.02, 99.98, 100 m.";
  const std::string inflow = "Route the inflow 10, 30, 68, 50, 40, 31, 23, 15, 10 m3/s by ";
  const std::string storm =
      "Rainfall of 10, 25 and 15 mm fell in successive 1-hour intervals; the direct runoff was 20 mm. ";
  const std::string curve =
      " vertical curve 200 m long joins a +2% grade to a -1.5% grade; the PVI is at station 1+000 with elevation "
      "100 m. Elevation at station 0+950?";
  const std::vector<std::string> lacking = {
      inflow + "kinematic-wave routing with K = 12 h, X = 0.2 and a 6 h step.",
      "Adjust the traverse: " + legs + " (Least squares, please.)",
      "Adjust the traverse by least squares: " + legs,
      "Runoff depth by TR-55 for a catchment with CN 75 and 100 mm of rain?",
      storm + "What is the W-index?",
      "A circular" + curve,
  };
  for (const std::string& q : lacking) {
    EXPECT_NE(civil::ask(q).find("outcome")->as_string(), "SOLVED") << q;
  }
  const std::pair<std::string, const char*> own[] = {
      {inflow + "Muskingum routing with K = 12 h, X = 0.2 and a 6 h step.", "outflow"},
      {"Adjust the traverse: " + legs + " (Bowditch, please.)", "misclosure_E"},
      {storm + "What is the phi-index?", "phi"},
      {"A crest" + curve, "elev"},
  };
  for (const auto& [q, target] : own) {
    const qv::Json answer = civil::ask(q);
    EXPECT_EQ(answer.find("outcome")->as_string(), "SOLVED") << q << "\n" << qv::json_write(answer);
    EXPECT_EQ(answer.find("target")->as_string(), target) << q;
  }
}

// The words choose the capability: a number one reading places by its kind
// alone never makes it win over the one the words name, and a result the
// question asks for that the capability does not give refuses, showing the
// form of the one that gives it.
TEST(AskNeverWrong, WordsChooseAndTheAskedResultIsGiven) {
  const Case cases[] = {
      {"A circular tank of radius 3 m loads the ground with 150 kPa. Vertical stress increase at 5 m depth below the "
       "centre? The site is 10.2 m by 7.8 m.",
       "AMBIGUOUS", "stress_below_circular_load", R"({"a":"3 m","z":"5 m"})"},
      {"We are replacing the existing 4.5 m one with a 6 m wide channel carrying 12 m3/s. Minimum specific energy?",
       "NEEDS_INPUT", "critical_depth_rectangular", R"({"Q":"12 m3/s"})"},
      {"Hydraulic jump in a rectangular channel: upstream depth 0.4 m and velocity 6 m/s. What is the downstream "
       "depth?",
       "NEEDS_INPUT", "hydraulic_jump_rectangular", R"({"y1":"0.4 m"})"},
      {"A catchment with curve number 80 receives 100 mm of rain. What peak flow does the SCS unit hydrograph give?",
       "NEEDS_INPUT", "unit_hydrograph_convolution", "{}"},
      // A later sentence that takes back or narrows the ask names the result.
      {"Two direct shear tests gave shear stresses of 60 and 110 kPa at normal stresses of 80 and 160 kPa. Find the "
       "friction angle. Sorry, I meant the residual friction angle.",
       "NEEDS_INPUT", "direct_shear_strength_parameters", R"({"sigma":[80.0,160.0],"tau":[60.0,110.0]})"},
      {"A trapezoidal canal with a 3 m bed and side slopes 2H:1V carries 10 m3/s. Critical depth? I only need the "
       "critical slope.",
       "NEEDS_INPUT", "critical_depth_trapezoidal", R"({"Q":"10 m3/s","b":"3 m","z":2.0})"},
      {"Cross-section areas of 12, 18 and 15 m2 at 20 m spacing. What is the volume by end areas? Actually, skip "
       "that: I need the cost of the earthwork.",
       "NEEDS_INPUT", "earthwork_volume_end_areas", R"({"areas":[12.0,18.0,15.0],"d":"20 m"})"},
  };
  expect_answers(cases);
  // Its own result named so still solves.
  const std::pair<const char*, const char*> own[] = {
      {"A trapezoidal canal with a 3 m bed and side slopes 2H:1V carries 10 m3/s. Critical depth? Sorry, wrong "
       "question: I meant the critical depth.",
       "yc"},
      {"A strip footing 3 m wide carries 200 kPa. What is the vertical stress increase 4 m below its centre? I only "
       "need the vertical stress increase.",
       "dsigma"},
  };
  expect_solved_for(own);
}

// What a request asks ("I need the ...", "Work out the ...", a later "What is
// it?") and a "what ... does ... give" question are read as their asked part.
TEST(AskNeverWrong, ResultsAskedByRequests) {
  const std::pair<const char*, const char*> cases[] = {
      {"Coulomb passive thrust on a block: phi = 32 deg, wall friction 16 deg, level ground (beta 0), gamma 18 kN/m3, "
       "embedded height 2.5 m. I only need the horizontal component per metre. What is it?",
       "Pp_h"},
      {"Coulomb wedge in front of the wall: phi = 32 deg, wall friction 16 deg, level ground (beta 0), gamma 18 kN/m3, "
       "2.5 m embedded height. We need the horizontal component of the passive thrust, per metre.",
       "Pp_h"},
      // An asking verb with nothing after it asks for what the clause before named.
      {"Gs = 2.70, void ratio 0.74, water content 18 %. I need to know the bulk unit weight of this soil in kN per m3, "
       "can you calculate?",
       "gamma"},
      // A clause asking only whether a limit holds leaves the result asked before it.
      {"Clay layer 5.0 m, Cc 0.32, Cs 0.05, e0 0.92. At mid-depth σ'v0 = 85 kPa, σ'p = 130 kPa, the slab adds 70 kPa. "
       "Settlement must not exceed 75 mm. Compute Sc and state whether the limit is met.",
       "Sc"},
      // "Check" opening a sentence asks for what follows it, a result's symbol alone too.
      {"Rankine: φ=30°, γ=18 kN/m³, H=6 m, c = 0, smooth vertical wall, level backfill. Check Pa.", "Pa"},
      {"Rankine: φ=30°, γ=18 kN/m³, H=6 m, c = 0, smooth vertical wall, level backfill. Check the active thrust.",
       "Pa"},
      // "Integrate" asks as "compute" does; the way not taken after "instead of" is no result asked.
      {"A 6 m normally consolidated clay layer, Cc = 0.42, e0 = 1.15, submerged unit weight 8 kN/m³, effective "
       "stress at the top of the layer 50 kPa, uniform stress increase 80 kPa. Integrate the settlement over the "
       "depth instead of using one layer.",
       "S"},
      {"Two strata from the surface down are 2 m and 6 m thick with unit weights of 18 and 20 kN/m^3 respectively; "
       "the water table is at 2 m depth. Work out the effective vertical stress at a depth of 6 m.",
       "sigma_eff"},
      {"Pumping test at 0.02 m^3/s, observation well 40 m away. Drawdowns of 0.40, 0.61, 0.77, 0.95 and 1.15 m were "
       "read at 2, 5, 10, 20 and 50 minutes. What storativity does the Cooper-Jacob straight line give?",
       "S"},
      {"Wall 6 m high retaining clay with c = 12 kPa, phi = 24 deg, gamma = 18 kN/m3, smooth vertical back, level "
       "backfill. Please work out the depth of the tension crack.",
       "z_crack"},
      {"Sieve sizes 4.75, 2.0, 0.85, 0.425, 0.25, 0.15 and 0.075 mm with 97, 85, 66, 43, 27, 14 and 5 % passing. The "
       "client only wants the coefficient of uniformity.",
       "Cu"},
      {"Calibration at gauge 2 looks fine on NSE, but please also report the root-mean-square error. Observed flows "
       "4.1, 7.9, 13.2, 19.8, 15.1 and 9.4 m^3/s; simulated 4.4, 7.1, 14.0, 18.6, 15.9 and 9.0 m^3/s.",
       "RMSE"},
      // "Rough estimate for ..." names a thing; the last part asks.
      {"Rough estimate for the lab flume, rectangular, 0.6 m wide with water 0.25 m deep. Hydraulic radius?", "R"},
  };
  expect_solved_for(cases);
}

// The field's words of the model: a pipe named by its material or make is a
// pipe, so round; labels of the field.
TEST(AskNeverWrong, FieldWords) {
  const Case cases[] = {
      {"Critical depth in a 1.2 m CMP carrying 1.5 m^3/s?", "SOLVED", "critical_depth_circular",
       R"({"Q":"1.5 m^3/s","D":"1.2 m"})"},
      // Half-hourly depths are half an hour apart.
      {"Storm on the catchment: half-hourly rainfall was 4, 11, 22, 15, 6 and 2 mm, and the runoff measured at the "
       "weir came to 24 mm depth. What's the phi-index for the storm?",
       "SOLVED", "phi_index", R"({"rain":[4.0,11.0,22.0,15.0,6.0,2.0],"dt":"0.5 h","R":"24 mm"})"},
      // A span of years labels the values listed; "lift 2" labels the fill; moisture is water content.
      {"Annual peak flows for water years 2000 through 2009 were 300, 450, 280, 600, 400, 370, 520, 330, 470 and "
       "290 m^3/s. Gumbel 100-year flood?",
       "SOLVED", "gumbel_design_flood",
       R"({"peaks":[300.0,450.0,280.0,600.0,400.0,370.0,520.0,330.0,470.0,290.0],"T":100.0})"},
      {"Lift 2 fill, standard Proctor: moisture 8, 10, 12, 14, 16 % with dry densities 1.80, 1.88, 1.92, 1.89, "
       "1.82 Mg/m^3. What's the optimum moisture?",
       "SOLVED", "proctor_compaction_optimum", R"({"w":[8.0,10.0,12.0,14.0,16.0],"rho_d":[1.8,1.88,1.92,1.89,1.82]})"},
      // A strip said, the centre line in two words is the strip's, not a
      // circle's radius; "a point which is 2 m away from" it is the offset.
      {"Strip footing 3 m wide, pressure 120 kPa. Vertical stress increase at depth 2.5 m below a point 2 m from the "
       "centre line?",
       "SOLVED", "stress_below_strip_load", R"({"q":"120 kPa","B":"3 m","z":"2.5 m","x":"2 m"})"},
      {"Strip footing of width 3 m is giving uniform pressure 120 kN per m2 on the ground. I want to know how much is "
       "vertical stress increase at depth 2.5 m under a point which is 2 m away from the centre line of strip.",
       "SOLVED", "stress_below_strip_load", R"({"q":"120 kN/m2","B":"3 m","z":"2.5 m","x":"2 m"})"},
      // A size drawn with the diameter sign or word and no unit is in
      // millimetres; a short or decimal bare number is no drawn size.
      {"Culvert \u00d8900, Q=450 L/s \u2192 yc?", "SOLVED", "critical_depth_circular", R"({"Q":"450 L/s","D":"900 mm"})"},
      {"900 dia RCP, Q = 350 L/s \u2192 yc?", "SOLVED", "critical_depth_circular", R"({"Q":"350 L/s","D":"900 mm"})"},
      {"Culvert diameter 0.9, Q=450 L/s, yc?", "NEEDS_INPUT", "critical_depth_circular", R"({"Q":"450 L/s"})"},
      {"Culvert diameter 90, Q=450 L/s, yc?", "NEEDS_INPUT", "critical_depth_circular", R"({"Q":"450 L/s"})"},
  };
  expect_answers(cases);
}

// Terse questions whose asked part closes them (after an arrow with no
// question mark, after a measuring word that ends the last value), or that
// ask nothing.
TEST(AskNeverWrong, AskedPartOfTerseQuestions) {
  const Case cases[] = {
      {"rect section b=2.5 m y=1.0 m -> wetted perimeter", "SOLVED", "rectangular_channel_section",
       R"({"b":"2.5 m","y":"1.0 m"})", "P"},
      {"circ pipe dia 1200 mm flowing 0.6 m deep wetted perim?", "SOLVED", "circular_channel_section",
       R"({"D":"1200 mm","y":"0.6 m"})", "P"},
      {"rect channel 3 m wide water 1 m deep hyd radius?", "SOLVED", "rectangular_channel_section",
       R"({"b":"3 m","y":"1 m"})", "R"},
      // The last clause asks when words tied to its values by "at" open it.
      {"strip load width 3 m q 150 kPa, vert stress increase at depth 4 m and 1 m off the centreline?", "SOLVED",
       "stress_below_strip_load", R"({"q":"150 kPa","B":"3 m","z":"4 m","x":"1 m"})", "dsigma"},
      // "convert ... to Y" asks Y.
      {"convert chezy c = 50 to manning n, hyd radius 1.2 m", "SOLVED", "manning_from_chezy",
       R"({"C":"50 m^(1/2)/s","R":"1.2 m"})", "n"},
      {"convert manning n 0.015 to chezy c, hyd radius 0.9 m", "SOLVED", "chezy_from_manning",
       R"({"n":0.015,"R":"0.9 m"})", "C"},
      // Words that ask nothing: the capability's first result, its words after "for" naming data; or
      // the words alone after the last comma.
      {"manning vel for hyd radius 0.6 m slope 0.001 n .015", "SOLVED", "manning_velocity",
       R"({"R":"0.6 m","S":0.001,"n":0.015})", "V"},
      {"weibull plotting positions for annual max 50 65 40 70 55 80 45 m^3/s, return period of each", "SOLVED",
       "weibull_plotting_positions", R"({"peaks":[50.0,65.0,40.0,70.0,55.0,80.0,45.0]})", "T"},
      // A cut-short word's point ends no sentence; a unit after "= ?" is the result's.
      {"Rankine passive, smooth vert. face, level ground: phi = 30°, c = 8 kPa, gamma = 19 kN/m3, H = 2.5 m. "
       "Pp = ? kN/m",
       "SOLVED", "rankine_passive_thrust", R"({"phi":30.0,"gam":"19 kN/m3","H":"2.5 m","c":"8 kPa"})", "Pp"},
      {"Rect. channel approx. 3 m wide, depth 1.1 m, Q = 6 m3/s. Fr?", "SOLVED", "channel_froude_number",
       R"({"Q":"6 m3/s","b":"3 m","y":"1.1 m"})", "Fr"},
      // Values without "=": a lone name between two values is the next one's,
      // a measuring word after a value ("3m wide") that value's.
      {"rect channel 3m wide 4.5 m3/s slope 0.002 n .014 normal depth?", "SOLVED", "normal_depth_rectangular",
       R"({"Q":"4.5 m3/s","b":"3 m","S":0.002,"n":0.014})", "yn"},
      {"strip ftg B 1.5m Df 1.0m c 10 kPa phi 28 gamma 18 kN/m3 → qu?", "SOLVED", "strip_footing_bearing_capacity",
       R"({"c":"10 kPa","phi":28.0,"gam":"18 kN/m3","B":"1.5 m","Df":"1.0 m"})", "qu"},
      // Experts' short names and subscripts: "triax", "σ1f" (at failure), "Sq.", "BCW".
      {"CD triax, 3 specimens: σ3 = 100/200/300 kPa, σ1f = 340/610/880 kPa → φ'?", "SOLVED",
       "triaxial_strength_parameters", R"({"s3":[100.0,200.0,300.0],"s1":[340.0,610.0,880.0]})", "phi"},
      // Three or more values with blanks round the slashes are a list as well.
      {"CD triax, 3 specimens: σ3 = 100 / 200 / 300 kPa, σ1f = 340 / 610 / 880 kPa → φ'?", "SOLVED",
       "triaxial_strength_parameters", R"({"s3":[100.0,200.0,300.0],"s1":[340.0,610.0,880.0]})", "phi"},
      {"Sq. ftg B=2.0 m, Df=1.5 m, c=12 kPa, γ=18 kN/m³; Terzaghi Nc=37.2, Nq=22.5, Nγ=19.1 → qu?", "SOLVED",
       "terzaghi_bearing_capacity",
       R"({"c":"12 kPa","gam":"18 kN/m³","B":"2.0 m","Df":"1.5 m","Nc":37.2,"Nq":22.5,"Ngamma":19.1,"shape":"square"})",
       "qu"},
      {"BCW b = 6.0 m, H = 0.85 m (incl. vel. head), Cd = 0.96 -> Q?", "SOLVED", "broad_crested_weir_discharge",
       R"({"Cd":0.96,"b":"6.0 m","H":"0.85 m"})", "Q"},
  };
  expect_answers(cases);
}

// Every character of a number is read as the writer means it, or the
// number is refused by name: no piece of one stands as a value.
TEST(AskNeverWrong, EveryCharacterOfANumber) {
  const Case cases[] = {
      // A middle dot and the Arabic separator are decimal points; the fraction slash makes a fraction.
      {"A rectangular channel 3 m wide carries 2 m³/s at a depth of 0·28 m. Froude number?", "SOLVED",
       "channel_froude_number", R"({"Q":"2 m³/s","b":"3 m","y":"0.28 m"})"},
      {"Rectangular weir 1·2 m long with no end contractions, head 0.3 m, Cd 0.62. Discharge?", "SOLVED",
       "rectangular_weir_discharge", R"({"Cd":0.62,"b":"1.2 m","H":"0.3 m","contractions":0})"},
      {"A rectangular channel 3٫5 m wide carries 2 m³/s at a depth of ٫8 m. Froude number?", "SOLVED",
       "channel_froude_number", R"({"Q":"2 m³/s","b":"3.5 m","y":".8 m"})"},
      {"A rectangular channel 3 m wide carries 2 m³/s at a depth of 1⁄2 m. Froude number?", "SOLVED",
       "channel_froude_number", R"({"Q":"2 m³/s","b":"3 m","y":"0.5 m"})"},
      {"A rectangular channel 3 m wide carries 2 m³/s at a depth of 2 ¼ m. Froude number?", "SOLVED",
       "channel_froude_number", R"({"Q":"2 m³/s","b":"3 m","y":"2.25 m"})"},
      // A time written in parts is their sum in the last part's unit; a part
      // that is not less than one of the unit before it leaves no sure value.
      {"Falling head test: d = 5 mm, D = 100 mm, L = 150 mm, h1 = 1.20 m, h2 = 0.80 m, the head falls in 12 "
       "minutes 30 seconds. k?",
       "SOLVED", "falling_head_permeability",
       R"({"d":"5 mm","D":"100 mm","L":"150 mm","h1":"1.20 m","h2":"0.80 m","t":"750.0 s"})"},
      {"Falling head test: d = 5 mm, D = 100 mm, L = 120 mm, h1 = 150 cm, h2 = 95 cm, t = 1 h 2 min 30 s. k?",
       "SOLVED", "falling_head_permeability",
       R"({"d":"5 mm","D":"100 mm","L":"120 mm","h1":"150 cm","h2":"95 cm","t":"3750.0 s"})"},
      {"Falling head test: d = 5 mm, D = 100 mm, L = 120 mm, h1 = 150 cm, h2 = 95 cm, t = 2 h and 15 min. k?",
       "SOLVED", "falling_head_permeability",
       R"({"d":"5 mm","D":"100 mm","L":"120 mm","h1":"150 cm","h2":"95 cm","t":"135.0 min"})"},
      {"Falling head test: d = 5 mm, D = 100 mm, L = 120 mm, h1 = 150 cm, h2 = 95 cm, t = 12 min 75 s. k?",
       "NEEDS_INPUT", "falling_head_permeability",
       R"({"d":"5 mm","D":"100 mm","L":"120 mm","h1":"150 cm","h2":"95 cm"})"},
      // A slope as a length over a length is the pure number, not the number written.
      {"Rectangular channel 4 m wide, n = 0.015, bed slope 0.5 m/km, depth 1.2 m. Manning discharge?", "SOLVED",
       "manning_rectangular_discharge", R"({"b":"4 m","y":"1.2 m","S":0.0005,"n":0.015})"},
      {"Rectangular channel 4 m wide, n = 0.015, bed slope 1 m per km, depth 1.2 m. Manning discharge?", "SOLVED",
       "manning_rectangular_discharge", R"({"b":"4 m","y":"1.2 m","S":0.001,"n":0.015})"},
      {"Rectangular channel 4 m wide, n = 0.015, the bed drops 0.8 m every kilometre, depth 1.2 m. Manning "
       "discharge?",
       "SOLVED", "manning_rectangular_discharge", R"({"b":"4 m","y":"1.2 m","S":0.0008,"n":0.015})"},
      {"Rectangular channel 4 m wide, n = 0.015, the bed falls 0.8 m in every kilometre, depth 1.2 m. Manning "
       "discharge?",
       "SOLVED", "manning_rectangular_discharge", R"({"b":"4 m","y":"1.2 m","S":0.0008,"n":0.015})"},
      // Digits of any script by their value.
      {"Steady confined pumping test: Q = １,800 m³/day, obs wells at r = 10 m and 60 m, drawdowns 2.1 m and 0.9 m. "
       "Transmissivity by Thiem?",
       "SOLVED", "thiem_confined_transmissivity",
       R"({"Q":"1800 m³/day","r1":"10 m","r2":"60 m","s1":"2.1 m","s2":"0.9 m"})"},
      {"Trapezoidal channel, bed width 3 m, ２:1 side slopes, n = 0.015, bed slope 0.001, depth 1.2 m. Manning "
       "discharge?",
       "SOLVED", "manning_trapezoidal_discharge", R"({"b":"3 m","y":"1.2 m","z":2.0,"S":0.001,"n":0.015})"},
      {"Terzaghi: strip footing 1.5 m wide at a depth of 1 m, c = １２ kPa, gamma 17 kN/m3, phi 20 degrees. "
       "Ultimate bearing capacity?",
       // Terzaghi's factors are not this capability's: the form is filled, not solved.
       "NEEDS_INPUT", "strip_footing_bearing_capacity",
       R"({"c":"12 kPa","phi":20.0,"gam":"17 kN/m3","B":"1.5 m","Df":"1 m"})"},
      // An apostrophe or an underscore groups thousands.
      {"Rectangular channel 2 m wide flowing 0.8 m deep, n 0.015, with a bed slope of 1 in 4'000. Manning discharge?",
       "SOLVED", "manning_rectangular_discharge", R"({"b":"2 m","y":"0.8 m","S":0.00025,"n":0.015})"},
      {"Rectangular channel 2 m wide flowing 0.8 m deep, n 0.015, with a bed slope of 1 in 4_000. Manning discharge?",
       "SOLVED", "manning_rectangular_discharge", R"({"b":"2 m","y":"0.8 m","S":0.00025,"n":0.015})"},
      {"Simple curve: radius 450 m, deflection angle 32 deg 30', PI at chainage 1+846.20. Chainage of the PC?",
       "SOLVED", "horizontal_circular_curve", R"({"R":"450 m","Delta":32.5,"PI":"1+846.20"})"},
      // A letter for a digit, a character no rule reads, a superscript, a list or a record with one
      // decimal comma: refused, nothing of them placed.
      {"Terzaghi: strip footing 1.5 m wide at a depth of 1 m, c = l2 kPa, gamma 17 kN/m3, phi 20 degrees. Ultimate "
       "bearing capacity?",
       "NEEDS_INPUT", "strip_footing_bearing_capacity", R"({"phi":20.0,"gam":"17 kN/m3","B":"1.5 m","Df":"1 m"})"},
      {"A rectangular channel 3 m wide carries 2 m³/s at a depth of O.8 m. Froude number?",
       "NEEDS_INPUT", "channel_froude_number", R"({"Q":"2 m³/s"})"},
      {"A rectangular channel 3 m wide carries 2 m³/s at a depth of 1.2.3 m. Froude number?",
       "NEEDS_INPUT", "channel_froude_number", R"({"Q":"2 m³/s"})"},
      {"A rectangular channel 3 m wide carries 2 m³/s at a depth of 1#5 m. Froude number?",
       "NEEDS_INPUT", "channel_froude_number", R"({"Q":"2 m³/s"})"},
      {"A rectangular channel 3 m wide carries 2 m³/s at a depth of 0.8² m. Froude number?",
       "NEEDS_INPUT", "channel_froude_number", R"({"Q":"2 m³/s"})"},
      {"A rectangular channel 3 m wide carries 2 m³/s at a depth of 5'6\". Froude number?", "NEEDS_INPUT",
       "channel_froude_number", R"({"Q":"2 m³/s","b":"3 m"})"},
      {"A rectangular channel 3 m wide carries 2 m³/s at a depth of ²3 m. Froude number?",
       "NEEDS_INPUT", "channel_froude_number", R"({"Q":"2 m³/s"})"},
      {"A rectangular channel 3 m wide carries 2 m³/s at a depth of ½3 m. Froude number?",
       "NEEDS_INPUT", "channel_froude_number", R"({"Q":"2 m³/s"})"},
      {"A rectangular channel 3 m wide carries 2 m³/s at a depth of 3 / 4 m. Froude number?",
       "NEEDS_INPUT", "channel_froude_number", R"({"Q":"2 m³/s"})"},
      {"Stress below the centre of a circular load: q = 100 / 150 / 200 kPa, radius 3 m, depth 4 m?", "NEEDS_INPUT",
       "stress_below_circular_load", R"({"a":"3 m","z":"4 m"})"},
      {"Stress below the centre of a circular load: q = 100/150/200 kPa, radius 3 m, depth 4 m?", "NEEDS_INPUT",
       "stress_below_circular_load", R"({"a":"3 m","z":"4 m"})"},
      {"A rectangular channel 3 m wide carries 2 m³/s at a depth of 1.O m. Froude number?",
       "NEEDS_INPUT", "channel_froude_number", R"({"Q":"2 m³/s"})"},
      {"Confined aquifer: T = 600 m²/day, S = 2,5·10⁻⁴, Q = 1500 m³/day, r = 50 m, t = 2 days. Theis drawdown?",
       "NEEDS_INPUT", "theis_drawdown", R"({"Q":"1500 m³/day","T":"600 m²/day","r":"50 m","t":"2 day"})"},
      {"Rectangular channel 2 m wide flowing 0.8 m deep, n 0.015, with a bed slope of 1 in 4 000. Manning discharge?",
       "NEEDS_INPUT", "manning_rectangular_discharge", R"({"b":"2 m","y":"0.8 m","n":0.015})"},
      {"Manning: rectangular channel 2 m wide, 0.8 m deep, n = .O15, S = 0.001. Discharge?",
       "NEEDS_INPUT", "manning_rectangular_discharge", R"({"b":"2 m","y":"0.8 m"})"},
      {"Rankine active thrust on a 5 m wall, phi = 30′, unit weight 18 kN/m^3?", "NEEDS_INPUT",
       "rankine_active_thrust", R"({"gam":"18 kN/m^3","H":"5 m"})"},
      {"Simple curve: radius 450 m, deflection angle 32° 30, PI at chainage 1+846.20. Chainage of the PC?",
       "NEEDS_INPUT", "horizontal_circular_curve", R"({"R":"450 m","PI":"1+846.20"})"},
      {"From the Proctor test we have water content 8, 10, 12, 14, 16 % and the dry density 1,78, 1,86, 1,90, 1,87, "
       "1,80 Mg/m3. How much is the optimum moisture content?",
       "SOLVED", "proctor_compaction_optimum", R"({"w":[8.0,10.0,12.0,14.0,16.0],"rho_d":[1.78,1.86,1.9,1.87,1.8]})"},
      // One decimal comma with a unit after it is one value, not a list.
      {"Soil profile: 3 m of sand with 17,5 kN/m3, then 4 m of clay with 19 kN/m3, under it 5 m of dense sand with "
       "20 kN/m3. Water table 3 m below ground. Total vertical stress at 9 m depth?",
       "SOLVED", "effective_stress_at_depth", R"({"H":[3.0,4.0,5.0],"gam":[17.5,19.0,20.0],"zw":"3 m","z":"9 m"})"},
  };
  expect_answers(cases);
  // The refusal quotes what it could not read.
  const std::pair<const char*, const char*> named[] = {
      {"Terzaghi: strip footing 1.5 m wide at a depth of 1 m, c = l2 kPa, gamma 17 kN/m3, phi 20 degrees. Ultimate "
       "bearing capacity?",
       "'l2'"},
      {"A rectangular channel 3 m wide carries 2 m³/s at a depth of 1#5 m. Froude number?", "'1#5'"},
  };
  for (const auto& [question, quoted] : named) {
    const std::string message = civil::ask(question).find("message")->as_string();
    EXPECT_NE(message.find(quoted), std::string::npos) << question << "\n" << message;
  }
}

// Values stated for named nodes or points go to those places, or none is
// placed: a list read in order would put them elsewhere.
TEST(AskNeverWrong, ValuesAtNamedNodesAndPoints) {
  const Case cases[] = {
      // "node 2 = 30 L/s" gives node 2 its value, its 2 no list of C values; "30 L/s at node 2, 50 L/s at
      // node 3": the value after a node's number is the next node's, no label. Nodes named with no value
      // read beyond the source leave the demands unplaced, not zero, and so do one value beside several
      // nodes and a list in order beside values said for numbered nodes.
      {"The reservoir feeds node 1. Pipes 1-2, 2-3, 3-4, 1-4 with lengths 600, 500, 600, 500 m, diameters 300, 200, "
       "200, 250 mm, C = 100 for all. Demands: node 2 = 30 L/s, node 3 = 50 L/s, node 4 = 40 L/s. I need the flow in "
       "each pipe.",
       "SOLVED", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,4],[1,4]],"L":[600.0,500.0,600.0,500.0],"D":[300.0,200.0,200.0,250.0],)"
       R"("C":[100.0,100.0,100.0,100.0],"demands":[0.0,0.03,0.05,0.04]})"},
      {"The reservoir feeds node 1. Pipes 1-2, 2-3, 3-4, 1-4 with lengths 600, 500, 600, 500 m, diameters 300, 200, "
       "200, 250 mm, C = 100 for all. Demands are 30 L/s at node 2, 50 L/s at node 3 and 40 L/s at node 4. I need "
       "the flow in each pipe.",
       "SOLVED", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,4],[1,4]],"L":[600.0,500.0,600.0,500.0],"D":[300.0,200.0,200.0,250.0],)"
       R"("C":[100.0,100.0,100.0,100.0],"demands":[0.0,0.03,0.05,0.04]})"},
      {"The reservoir feeds node 1. Pipes 1-2, 2-3, 3-4, 1-4 with lengths 600, 500, 600, 500 m, diameters 300, 200, "
       "200, 250 mm, C = 100 for all. Demands are 30 L/s at nodes 2, 3 and 4. Flows?",
       "NEEDS_INPUT", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,4],[1,4]],"L":[600.0,500.0,600.0,500.0],"D":[300.0,200.0,200.0,250.0],)"
       R"("C":[100.0,100.0,100.0,100.0]})"},
      {"The reservoir feeds node 1. Pipes 1-2, 2-3, 3-4, 1-4 with lengths 600, 500, 600, 500 m, diameters 300, 200, "
       "200, 250 mm, C = 100 for all. Demands are 30 L/s at node 2, 50 L/s and 40 L/s at node 4. Flows?",
       "NEEDS_INPUT", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,4],[1,4]],"L":[600.0,500.0,600.0,500.0],"D":[300.0,200.0,200.0,250.0],)"
       R"("C":[100.0,100.0,100.0,100.0]})"},
      {"The reservoir feeds node 1. Pipes 1-2, 2-3, 3-4, 1-4 with lengths 600, 500, 600, 500 m, diameters 300, 200, "
       "200, 250 mm, C = 100 for all. Peak demands: 10 L/s at node 2, 12 L/s at node 3, 25 L/s at node 4. Flows?",
       "SOLVED", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,4],[1,4]],"L":[600.0,500.0,600.0,500.0],"D":[300.0,200.0,200.0,250.0],)"
       R"("C":[100.0,100.0,100.0,100.0],"demands":[0.0,0.01,0.012,0.025]})"},
      {"Hardy Cross network: pipes 1-2, 2-3, 3-4, 4-1 with lengths 300, 400, 500, 600 m, diameters 300, 250, 200, "
       "250 mm, C values 120, 120, 120, 120; node 1 is the source; the demands at nodes 2, 3 and 4 are 0.03, 0.02 "
       "and 0.025 m³/s.",
       "SOLVED", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,4],[4,1]],"L":[300.0,400.0,500.0,600.0],"D":[300.0,250.0,200.0,250.0],)"
       R"("C":[120.0,120.0,120.0,120.0],"demands":[0.0,0.03,0.02,0.025]})"},
      {"Hardy Cross network: pipes 1-2, 2-3, 3-4, 4-1 with lengths 300, 400, 500, 600 m, diameters 300, 250, 200, "
       "250 mm, C values 120, 120, 120, 120; node 1 is the source; 0.03, 0.02 and 0.025 m³/s are drawn at nodes 2, "
       "3 and 4.",
       "SOLVED", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,4],[4,1]],"L":[300.0,400.0,500.0,600.0],"D":[300.0,250.0,200.0,250.0],)"
       R"("C":[120.0,120.0,120.0,120.0],"demands":[0.0,0.03,0.02,0.025]})"},
      {"Hardy Cross network: pipes 1-2, 2-3, 3-4, 4-1 with lengths 300, 400, 500, 600 m, diameters 300, 250, 200, "
       "250 mm, C values 120, 120, 120, 120; node 1 is the source; the demands at nodes 2, 3 and 4 are 0.03 and "
       "0.025 m³/s.",
       "NEEDS_INPUT", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,4],[4,1]],"L":[300.0,400.0,500.0,600.0],"D":[300.0,250.0,200.0,250.0],)"
       R"("C":[120.0,120.0,120.0,120.0]})"},
      {"Hardy Cross network: pipes 1-2, 2-3, 3-4, 4-1 with lengths 300, 400, 500, 600 m, diameters 300, 250, 200, "
       "250 mm, C values 120, 120, 120, 120; node 1 is the source; nodes 2, 3 and 4 draw 0.03, 0.02 and 0.025 m³/s.",
       "NEEDS_INPUT", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,4],[4,1]],"L":[300.0,400.0,500.0,600.0],"D":[300.0,250.0,200.0,250.0],)"
       R"("C":[120.0,120.0,120.0,120.0]})"},
      // A point whose words name no list may be one of the list's: the list is not read without it,
      // and the form shown is the one that takes points.
      {"Pumping from W1 at (0, 0) at 900 m³/day and from W2 at (300, 0) at 600 m³/day; T = 500 m²/day, S = 2e-4. The "
       "monitoring well is at (100, 80). Drawdown there after 1 day?",
       "NEEDS_INPUT", "well_field_drawdown", R"({"T":"500 m²/day","S":0.0002,"t":"1 day"})"},
      // "node 2 = 30 L/s" gives node 2 its value as "node 2: 30 L/s" does; the node's
      // number is no C, and a node whose number is not read leaves no zero in its place.
      {"Hardy Cross network: pipes 1-2, 2-3, 3-4, 4-1 with lengths 300, 400, 500, 600 m, diameters 300, 250, 200, "
       "250 mm; node 1 is the source; C = 120 for all pipes. Demands: node 2 = 30 L/s, node 3 = 20 L/s, node 4 = "
       "25 L/s.",
       "SOLVED", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,4],[4,1]],"L":[300.0,400.0,500.0,600.0],"D":[300.0,250.0,200.0,250.0],)"
       R"("C":[120.0,120.0,120.0,120.0],"demands":[0.0,0.03,0.02,0.025]})"},
      {"Hardy Cross network: pipes 1-2, 2-3, 3-4, 4-1 with lengths 300, 400, 500, 600 m, diameters 300, 250, 200, "
       "250 mm; node 1 is the source. Demands: node 2 = 0.03 m³/s, node 3 = 0.02 m³/s, node 4 = 0.025 m³/s.",
       "NEEDS_INPUT", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,4],[4,1]],"L":[300.0,400.0,500.0,600.0],"D":[300.0,250.0,200.0,250.0],)"
       R"("demands":[0.0,0.03,0.02,0.025]})"},
      {"Hardy Cross network: pipes 1-2, 2-3, 3-4, 4-1 with lengths 300, 400, 500, 600 m, diameters 300, 250, 200, "
       "250 mm; node 1 is the source; C = 120 for all pipes. Demands: node 2: 30, node 3: 20, node 4: 25 L/s.",
       "NEEDS_INPUT", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,4],[4,1]],"L":[300.0,400.0,500.0,600.0],"D":[300.0,250.0,200.0,250.0],)"
       R"("C":[120.0,120.0,120.0,120.0]})"},
  };
  expect_answers(cases);
}

// A list entry too large for a double is refused as it was written.
TEST(AskNeverWrong, ListEntryBeyondDoubleNamedAsWritten) {
  const qv::Json answer = civil::ask(
      "Standard Proctor results — water content (%): 9, 11, 1e999, 15, 17; dry density (Mg/m³): 1.76, 1.85, 1.89, "
      "1.86, 1.79. Find the optimum moisture content and maximum dry density.");
  EXPECT_EQ(answer.find("outcome")->as_string(), "INVALID_INPUT");
  EXPECT_EQ(answer.find("message")->as_string(), "w: 1e999 is not a finite number.");
}

// Data laid out a line a value, lists under headings or named by the words
// before them, one value for every pipe, a drainage path given by its layer.
TEST(AskNeverWrong, DataLaidOutAsPeopleLayItOut) {
  const Case cases[] = {
      // Sight types in the column before the readings tag them; a partial
      // list once stood in the form.
      {"BM17 RL: 48.275 m\nSight | Reading (m)\nBS | 1.425 (BM17)\nIS | 2.310\nFS | 3.120 (CP1)\nBS | 0.985 (CP1)\n"
       "IS | 1.740\nFS | 0.640 (TBM-C)\nRequired: reduced level of TBM-C",
       "SOLVED", "levelling_rise_and_fall",
       R"({"readings":[1.425,2.31,3.12,0.985,1.74,0.64],"sights":"BS, IS, FS, BS, IS, FS","RL0":"48.275 m"})",
       "last_RL"},
      // "Rain in each hour" is hourly; the storm's own 6 hours is no interval
      // but the span of the six hourly depths.
      {"Rain in each hour is 6, 14, 28, 20, 9, 3 mm. The runoff depth is 29.5 mm. Phi index?", "SOLVED", "phi_index",
       R"({"rain":[6.0,14.0,28.0,20.0,9.0,3.0],"dt":"1.0 h","R":"29.5 mm"})", "phi"},
      {"Storm of 6 hours, rain in each hour is 6, 14, 28, 20, 9, 3 mm. The runoff depth is 29.5 mm. Phi index?",
       "SOLVED", "phi_index", R"({"rain":[6.0,14.0,28.0,20.0,9.0,3.0],"dt":"1.0 h","R":"29.5 mm"})", "phi"},
      // A line break ends a phrase as a full stop does: the lines once gave
      // each other's words (the times as drawdowns, the depths swapped).
      {"A well is pumped at 2500 m3/day; the observation well is 60 m away.\n"
       "Drawdown (m): 0.62, 0.80, 0.97, 1.15, 1.33\nTime since pumping started (min): 10, 20, 40, 80, 160\n"
       "Using Cooper-Jacob, find the transmissivity.",
       "SOLVED", "cooper_jacob_analysis",
       R"({"times":[10.0,20.0,40.0,80.0,160.0],"drawdowns":[0.62,0.8,0.97,1.15,1.33],"Q":"2500 m3/day","r":"60 m"})"},
      {"Layer thickness (m): 3, 4, 5\nUnit weights (kN/m3): 17, 19, 20\nWater table depth: 3 m\nDepth of point: 9 m\n"
       "What is the effective stress?",
       "SOLVED", "effective_stress_at_depth", R"({"H":[3.0,4.0,5.0],"gam":[17.0,19.0,20.0],"zw":"3 m","z":"9 m"})"},
      {"Strip footing width: 2 m\nDepth of foundation: 1 m\nUnit weight: 18 kN/m3\nFriction angle: 30 deg\n"
       "Cohesion: 10 kPa\nFind the ultimate bearing capacity",
       "SOLVED", "strip_footing_bearing_capacity", R"({"c":"10 kPa","phi":30.0,"gam":"18 kN/m3","B":"2 m","Df":"1 m"})"},
      // A last layer said the other way round, its unit weight before its thickness, is a layer of
      // the story; a bound on it counts only where the layers below the asked depth change nothing.
      {"BH3 shows 2.5 m of made ground (18 kN/m³), then 4.0 m of medium dense sand (19.5 kN/m³), then firm clay "
       "(17.8 kN/m³) for at least 6 m. Groundwater was struck at 1.8 m and stood there. What is the vertical "
       "effective stress at 9.0 m below ground level?",
       "SOLVED", "effective_stress_at_depth", R"({"H":[2.5,4.0,6.0],"gam":[18.0,19.5,17.8],"zw":"1.8 m","z":"9.0 m"})"},
      {"Ground: 1.5 m of topsoil (16 kN/m3) over 3 m of gravel (20 kN/m3), over stiff clay (19 kN/m3) extending "
       "8 m. The water table is 1.5 m down. Find the effective vertical stress at a depth of 6 m.",
       "SOLVED", "effective_stress_at_depth", R"({"H":[1.5,3.0,8.0],"gam":[16.0,20.0,19.0],"zw":"1.5 m","z":"6 m"})"},
      {"We found 2 m of fill (17 kN/m³), then 3 m of sand (19 kN/m³), then clay (18 kN/m³) to a depth of 12 m. "
       "Water table at 1 m. What is the effective stress at 8 m depth?",
       "NEEDS_INPUT", "effective_stress_at_depth", "{}"},
      {"Flow runs down through 2 m of sand (1e-4 m/s), then 3 m of silt (1e-6 m/s), then clay (1e-8 m/s) for 4 m. "
       "The head difference is 2 m and the area 10 m². What is the flow rate?",
       "SOLVED", "darcy_flow_layered_soil", R"({"H":[2.0,3.0,4.0],"K":[0.0001,1e-06,1e-08],"A":"10 m²","dh":"2 m"})"},
      {"Flow runs down through 2 m of sand (1e-4 m/s), then 3 m of silt (1e-6 m/s), then clay (1e-8 m/s) for at "
       "least 4 m. The head difference is 2 m and the area 10 m². What is the flow rate?",
       "NEEDS_INPUT", "darcy_flow_layered_soil", R"({"H":[2.0,3.0],"A":"10 m²","dh":"2 m"})"},
      // A heading with its unit in brackets names the list under it.
      {"Three pipes in parallel share a total flow of 0.3 m3/s.\nPipe lengths (m): 450, 700, 900\n"
       "Diameters (m): 0.2, 0.25, 0.3\nC values: 100, 110, 120\nFind the head loss.",
       "SOLVED", "parallel_pipes_hazen_williams",
       R"({"Q":"0.3 m3/s","L":[450.0,700.0,900.0],"D":[200.0,250.0,300.0],"C":[100.0,110.0,120.0]})"},
      // The unit in a heading is each side's of "3.0 x 4.5" (once read as a circle's lone sizes).
      {"Loaded area (m): 3.0 x 4.5\nNet uniform pressure q (kPa): 120\nPoint: below centre of the loaded area\n"
       "Depth below founding level z (m): 4.0\nFind: Δσz (kPa)",
       "SOLVED", "stress_below_rectangular_load",
       R"({"q":"120 kPa","B":"3.0 m","L":"4.5 m","z":"4.0 m","position":"centre"})"},
      {"Footing size (m): 2.0 × 3.0\nPressure (kPa): 150\nDepth z (m): 2\nPoint: corner\nFind: stress increase",
       "SOLVED", "stress_below_rectangular_load",
       R"({"q":"150 kPa","B":"2.0 m","L":"3.0 m","z":"2 m","position":"corner"})"},
      // "[-]" marks a lone value unitless; "[days]" is a unit in words, after an aside; one
      // point's "x =" is the point's x beside the wells' table.
      {"T [m²/s]: 0.012\nS [-]: 2.0E-4\nPumping time (all wells started together) [days]: 2\n"
       "Well | x [m] | y [m] | Q [m³/d]\nPW1 | 0 | 0 | 1500\nPW2 | 250 | 0 | 1200\nPW3 | 120 | 300 | 900\n"
       "Observation point OB-A: x = 150 m, y = 100 m\nFind: total drawdown at OB-A [m]",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,250.0,120.0],"wy":[0.0,0.0,300.0],"Qs":[1500.0,1200.0,900.0],"T":"0.012 m²/s","S":0.0002,"t":"2 day","x0":"150.0 m","y0":"100.0 m"})"},
      // The unit in a single value's heading is that value's.
      {"Longest flow path: 1,250 m\nAverage slope (%): 2.0\nFind: Kirpich time of concentration", "SOLVED",
       "kirpich_time_of_concentration", R"({"L":"1250 m","S":0.02})"},
      {"Catchment area: 3.6 ha\nRunoff coefficient C: 0.85\nDesign rainfall intensity (mm/h): 62\nRequired: peak "
       "runoff by the rational method",
       "SOLVED", "rational_method_peak_runoff", R"({"C":0.85,"i":"62 mm/h","A":"3.6 ha"})"},
      // A value a line under a heading that numbers its station and ends on its unit; "Q50" asks Q_T where T is
      // 50, and names nothing where no 100 is stated.
      {"Station 2107 - annual maximum flows (m³/s)\n212\n340\n185\n276\n410\n298\nMethod: Gumbel\n"
       "Return period: 50 yr\nRequired: Q50",
       "SOLVED", "gumbel_design_flood", R"({"peaks":[212.0,340.0,185.0,276.0,410.0,298.0],"T":50.0})", "Q_T"},
      {"Station 2107 - annual maximum flows (m³/s)\n212\n340\n185\n276\n410\n298\nMethod: Gumbel\n"
       "Return period: 50 yr\nRequired: Q100",
       "NEEDS_INPUT", "gumbel_design_flood", R"({"peaks":[212.0,340.0,185.0,276.0,410.0,298.0],"T":50.0})"},
      // A symbol in brackets after its heading's words is no unit ("(Gs)" no gigaseconds); "[H:V]" notes the
      // order a ratio is written in.
      {"Mass of wet sample: 186.4 g\nMass after oven drying: 158.2 g\nVolume of sample: 98.2 cm³\n"
       "Specific gravity of solids (Gs): 2.68\nRequired: void ratio e",
       "SOLVED", "soil_phase_from_lab_masses", R"({"M":"186.4 g","Md":"158.2 g","V":"98.2 cm³","Gs":2.68})", "e"},
      {"Drain D3 - section properties\nBed width [m]: 3.0\nFlow depth [m]: 1.25\nSide slopes [H:V]: 2:1\n"
       "Find: hydraulic radius R [m]",
       "SOLVED", "trapezoidal_channel_section", R"({"b":"3.0 m","y":"1.25 m","z":2.0})", "R"},
      // Things numbered 1 and 2 in the labels give the members numbered alike (h1, h2); where that would put a
      // farther well first, nothing is placed by the numbers.
      {"Pumping rate: 12 L/s\nDistance to well 1: 15 m\nDistance to well 2: 60 m\n"
       "Saturated thickness at well 1: 18.2 m\nSaturated thickness at well 2: 19.6 m\nDetermine the hydraulic "
       "conductivity.",
       "SOLVED", "thiem_unconfined_conductivity",
       R"({"Q":"12 L/s","r1":"15 m","r2":"60 m","h1":"18.2 m","h2":"19.6 m"})"},
      {"Pumping rate: 12 L/s\nDistance to well 1: 60 m\nDistance to well 2: 15 m\n"
       "Saturated thickness at well 1: 19.6 m\nSaturated thickness at well 2: 18.2 m\nDetermine the hydraulic "
       "conductivity.",
       "NEEDS_INPUT", "thiem_unconfined_conductivity", R"({"Q":"12 L/s"})"},
      // Rows labelled by their chainage after "Ch" under a heading with its unit.
      {"Section spacing: 20 m\nCross-section areas (m²):\n  Ch 0+100: 12.4\n  Ch 0+120: 18.9\n  Ch 0+140: 25.3\n"
       "  Ch 0+160: 21.7\n  Ch 0+180: 15.2\nFind: volume by prismoidal formula (m³)",
       "SOLVED", "earthwork_volume_end_areas", R"({"areas":[12.4,18.9,25.3,21.7,15.2],"d":"20 m"})"},
      // The years starting a table's rows are no flows: the flows alone are
      // placed, too few for the method.
      {"Annual maxima, Log-Pearson III\nYear\tQ (m³/s)\n2006\t412\n2007\t285\n2008\t630\n2009\t198\n2010\t355\n"
       "Return period: 100 yr\nRequired: Q100",
       "INVALID_INPUT", "log_pearson_iii_design_flood", R"({"peaks":[412.0,285.0,630.0,198.0,355.0],"T":100.0})"},
      // A list whose words name nothing takes the one list input left beside one the words name.
      {"The measured flows were 10, 20, 30, 40 m3/s, and the simulated ones 12, 18, 33, 41 m3/s. What is the "
       "Nash-Sutcliffe efficiency?",
       "SOLVED", "nash_sutcliffe_efficiency", R"({"obs":[10.0,20.0,30.0,40.0],"sim":[12.0,18.0,33.0,41.0]})"},
      // One value said for every pipe.
      {"Three pipes in parallel share 0.3 m3/s. Lengths 450, 700, 900 m, diameters 200, 250, 300 mm, a C of 130 for "
       "every pipe. Find the head loss.",
       "SOLVED", "parallel_pipes_hazen_williams",
       R"({"Q":"0.3 m3/s","L":[450.0,700.0,900.0],"D":[200.0,250.0,300.0],"C":[130.0,130.0,130.0]})"},
      {"Three pipes in parallel share 0.3 m3/s. Lengths 450, 700, 900 m, diameters 200, 250, 300 mm, C = 120 "
       "throughout. Find the head loss.",
       "SOLVED", "parallel_pipes_hazen_williams",
       R"({"Q":"0.3 m3/s","L":[450.0,700.0,900.0],"D":[200.0,250.0,300.0],"C":[120.0,120.0,120.0]})"},
      // The drainage path from its layer: half the thickness drained on both
      // faces, all of it on one; a thickness alone, a thickness said twice or
      // drainage said both ways is no drainage path.
      {"A 6 m clay stratum sandwiched between gravels has cv = 2 m2/year. Time for 90% consolidation?", "SOLVED",
       "consolidation_time", R"({"cv":"2 m2/yr","Hdr":"3 m","U":0.9})"},
      {"An oedometer sample 20 mm thick with porous stones on both faces reaches 50% consolidation in 12 min. What "
       "is cv?",
       "SOLVED", "coefficient_of_consolidation", R"({"Hdr":"10 mm","t":"12 min","U":0.5})"},
      {"A clay layer 8 m thick rests on impermeable rock. cv = 3 m2/yr. Time for 50% consolidation?", "SOLVED",
       "consolidation_time", R"({"cv":"3 m2/yr","Hdr":"8 m","U":0.5})"},
      {"A 6 m clay layer has cv = 2 m2/year. Time for 90% consolidation?", "NEEDS_INPUT", "consolidation_time",
       R"({"cv":"2 m2/yr","U":0.9})"},
      {"A clay layer 5 m thick over a 3 m sand layer, double drained, cv = 1.5 m2/yr. Degree of consolidation after "
       "2 years?",
       "NEEDS_INPUT", "degree_of_consolidation", R"({"cv":"1.5 m2/yr","t":"2 yr"})"},
      {"A 6 m clay layer sandwiched between sand above and impermeable rock below has cv = 2 m2/year. Time for 90% "
       "consolidation?",
       "NEEDS_INPUT", "consolidation_time", R"({"cv":"2 m2/yr","U":0.9})"},
      // Numbers parted by blanks are one bearing in degrees, minutes and
      // seconds only where the question speaks of bearings, never a list of
      // three; a list in a unit of another system and a shape cut short
      // ("Sq.") are not read, and no default stands in for the shape.
      {"Closed traverse\nBearings:\nAB 68 08 20\nBC 144 29 20\nCA 250 10 05\nLengths (m): 350.57, 310.20, "
       "290.44\nFind: linear misclosure",
       "SOLVED", "traverse_bowditch_adjustment",
       R"({"az":[68.1388888888889,144.48888888888888,250.16805555555555],"d":[350.57,310.2,290.44]})"},
      {"Loop traverse, bearings in dms: AB 045 10 20 120.50 m; BC 135 40 00 98.30 m; CD 226 05 30 110.20 m; DA 316 "
       "20 10 101.75 m. What is the precision?",
       "SOLVED", "traverse_bowditch_adjustment",
       R"({"az":[45.17222222222222,135.66666666666666,226.09166666666667,316.3361111111111],"d":[120.5,98.3,110.2,101.75]})"},
      {"Closed traverse\nDirections:\nAB 68 08 20\nBC 144 29 20\nCA 250 10 05\nLengths (m): 350.57, 310.20, "
       "290.44\nFind: linear misclosure",
       "NEEDS_INPUT", "traverse_bowditch_adjustment", R"({"d":[350.57,310.2,290.44]})"},
      {"Loop traverse A-B-C-A (whole-circle bearings):\nAB 350.57 m  068 08 20\nBC 310.20 m  144 29 61\nCA "
       "290.44 m  250 10 05\nFind: linear misclosure",
       "NEEDS_INPUT", "traverse_bowditch_adjustment", "{}"},
      {"Annual maximum flows: 1240, 860, 2150, 1530, 980, 3020, 1410 gal/min. Log-Pearson III 50-year flood?",
       "NEEDS_INPUT", "log_pearson_iii_design_flood", R"({"T":50.0})"},
      // A pasted table: each column is the list its name heads; a column of
      // row names (P1, BM1) or row counts is no list, a column of sight
      // words tags the readings before it, and a table whose columns are not
      // all named, or whose rows have a cell more than its names, places nothing.
      {"Ring main, Hazen-Williams; the reservoir feeds node 1.\nPipe | from-to | L (m) | D (mm) | C\n"
       "P1 | 1-2 | 600 | 300 | 100\nP2 | 2-3 | 500 | 200 | 100\nP3 | 3-4 | 600 | 200 | 100\nP4 | 1-4 | 500 | 250 | 100\n"
       "Demands: node 2 = 30 L/s, node 3 = 50 L/s, node 4 = 40 L/s.\nFlow in each pipe?",
       "SOLVED", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,4],[1,4]],"L":[600.0,500.0,600.0,500.0],"D":[300.0,200.0,200.0,250.0],)"
       R"("C":[100.0,100.0,100.0,100.0],"demands":[0.0,0.03,0.05,0.04]})"},
      {"Compaction test\nTest no.\tMoisture content (%)\tDry density (Mg/m3)\n1\t8.2\t1.79\n2\t10.1\t1.86\n3\t12.0\t1.90\n"
       "4\t14.1\t1.88\n5\t16.0\t1.82\nFind the maximum dry density",
       "SOLVED", "proctor_compaction_optimum",
       R"({"w":[8.2,10.1,12.0,14.1,16.0],"rho_d":[1.79,1.86,1.9,1.88,1.82]})", "rho_dmax"},
      {"Level book, rise and fall. RL of BM1 = 45.320 m\nReading (m) | Sight | Station\n1.425 | BS | BM1\n"
       "2.310 | IS | P1\n0.985 | FS | CP1\n2.140 | BS | CP1\n1.644 | FS | TBM2\nFind the RL of the last point",
       "SOLVED", "levelling_rise_and_fall",
       R"({"readings":[1.425,2.31,0.985,2.14,1.644],"sights":"BS, IS, FS, BS, FS","RL0":"45.320 m"})"},
      // Rising years date the rows though some are missing; years out of order are no dates, and refuse.
      {"Annual peak flows\nYear | Peak flow (m3/s)\n2001 | 410\n2003 | 285\n2004 | 630\n2005 | 198\n2007 | 355\n"
       "2008 | 740\n2009 | 268\n2010 | 515\n2012 | 329\n2013 | 460\n2014 | 1020\nGumbel 50-year flood?",
       "SOLVED", "gumbel_design_flood",
       R"({"peaks":[410.0,285.0,630.0,198.0,355.0,740.0,268.0,515.0,329.0,460.0,1020.0],"T":50.0})"},
      {"Annual peak flows\nYear | Peak flow (m3/s)\n2001 | 410\n2003 | 285\n2002 | 630\n2005 | 198\n2007 | 355\n"
       "2008 | 740\n2009 | 268\n2010 | 515\n2012 | 329\n2013 | 460\n2014 | 1020\nGumbel 50-year flood?",
       "NEEDS_INPUT", "gumbel_design_flood", R"({"T":50.0})"},
      {"Three reservoirs joined at J (Hazen-Williams)\nReservoir | TWL [m] | Pipe L [m] | Pipe D [mm] | C | Note\n"
       "R1 | 120.0 | 2500 | 400 | 120 | 1\nR2 | 95.0 | 1800 | 300 | 120 | 2\nR3 | 70.0 | 3200 | 250 | 110 | 3\n"
       "Find: head at J",
       "NEEDS_INPUT", "three_reservoir_problem", "{}"},
      // One cell a line under a heading with its unit: "AB: 68 08 20" is leg AB's row, not a symbol CD = 206.
      {"Closed traverse A-B-C-D\nWhole-circle bearings [deg min sec]\nAB: 68 08 20\nBC: 144 29 20\nCD: 206 05 30\n"
       "DA: 320 47 00\nLeg lengths [m]\nAB: 284.36\nBC: 238.65\nCD: 237.47\nDA: 259.42\nRequired: linear misclosure",
       "SOLVED", "traverse_bowditch_adjustment",
       R"({"az":[68.1388888888889,144.48888888888888,206.09166666666667,320.78333333333336],"d":[284.36,238.65,237.47,259.42]})"},
      {"Three reservoirs joined at J (Hazen-Williams)\nReservoir | A | B | E | F\nR1 | 120.0 | 2500 | 400 | 120\n"
       "R2 | 95.0 | 1800 | 300 | 120\nR3 | 70.0 | 3200 | 250 | 110\nFind: head at J",
       "NEEDS_INPUT", "three_reservoir_problem", "{}"},
      {"Three reservoirs joined at J (Hazen-Williams)\nReservoir | TWL [m] | Pipe L [m] | Pipe D [mm]\n"
       "R1 | 120.0 | 2500 | 400 | 120\nR2 | 95.0 | 1800 | 300 | 120\nR3 | 70.0 | 3200 | 250 | 110\nFind: head at J",
       "NEEDS_INPUT", "three_reservoir_problem", "{}"},
      // "Sq." is the square shape.
      {"Sq. ftg B=2.0 m, Df=1.5 m, c=12 kPa, gamma=18 kN/m3; Terzaghi Nc=37.2, Nq=22.5, Ngamma=19.1. qu?",
       "SOLVED", "terzaghi_bearing_capacity",
       R"({"c":"12 kPa","gam":"18 kN/m3","B":"2.0 m","Df":"1.5 m","Nc":37.2,"Nq":22.5,"Ngamma":19.1,"shape":"square"})"},
  };
  expect_answers(cases);
}

// A field sheet's column, a labelled value a line under its heading, is the
// heading's list; a column with a repeated label or rows of mixed units is
// none; a bearing in degrees, minutes and seconds parted by blanks is one value of its row.
TEST(AskNeverWrong, ColumnsOfAFieldSheet) {
  const Case cases[] = {
      {"Closed traverse A-B-C-A\nWhole-circle bearings:\nAB 30°00′00″\nBC 150°00′00″\nCA 270°00′00″\nLengths "
       "(m):\nAB 100.00\nBC 100.00\nCA 100.00\nFind: linear misclosure",
       "SOLVED", "traverse_bowditch_adjustment", R"({"az":[30.0,150.0,270.0],"d":[100.0,100.0,100.0]})",
       "linear_misclosure"},
      {"Closed traverse\nBearings:\nAB 68 08 20\nBC 144 29 20\nCA 250 10 05\nLengths (m):\nAB 350.57\nBC "
       "310.20\nCA 290.44\nFind: linear misclosure",
       "SOLVED", "traverse_bowditch_adjustment",
       R"({"az":[68.1388888888889,144.48888888888888,250.16805555555555],"d":[350.57,310.2,290.44]})"},
      {"Closed traverse\nWhole-circle bearings:\nAB 30°\nBC 150°\nCA 270°\nLengths (m):\nAB 100.00\nAB "
       "100.00\nCA 100.00\nFind: linear misclosure",
       "NEEDS_INPUT", "traverse_bowditch_adjustment", R"({"az":[30.0,150.0,270.0]})"},
      {"Closed traverse\nWhole-circle bearings:\nAB 30°\nBC 150°\nCA 270°\nLengths:\nAB 100.00 m\nBC 100.00 "
       "ft\nCA 100.00 m\nFind: linear misclosure",
       "NEEDS_INPUT", "traverse_bowditch_adjustment", R"({"az":[30.0,150.0,270.0]})"},
      // A heading naming two lists says of neither which the list is; a unit only one takes does.
      {"Closed traverse ABC. Lengths and bearings: 100, 120, 90. Find the linear misclosure.", "NEEDS_INPUT",
       "traverse_bowditch_adjustment", "{}"},
      {"Closed traverse ABC. Bearings and lengths: 30, 150, 270. Find the linear misclosure.", "NEEDS_INPUT",
       "traverse_bowditch_adjustment", "{}"},
      {"Closed traverse ABC. Lengths and bearings: 100 m, 120 m, 90 m. Find the linear misclosure.", "NEEDS_INPUT",
       "traverse_bowditch_adjustment", R"({"d":[100.0,120.0,90.0]})"},
      // A chainage labels its row and is no value: no interval from it.
      {"Cutting volume\nSection interval: 20 m\nCross-section areas (m²):\n0+000: 12.4\n0+020: 18.9\n0+040: "
       "24.6\nRequired: volume",
       "SOLVED", "earthwork_volume_end_areas", R"({"areas":[12.4,18.9,24.6],"d":"20 m"})"},
      {"Cutting volume\nCross-section areas (m²):\n0+000: 12.4\n0+020: 18.9\n0+040: 24.6\nRequired: volume",
       "NEEDS_INPUT", "earthwork_volume_end_areas", R"({"areas":[12.4,18.9,24.6]})"},
      {"Cutting volume\nSection interval: 20 m\nCross-section areas (m²):\n0+000: 12.4\n0+020: 18.9\n0+020: "
       "24.6\nRequired: volume",
       "NEEDS_INPUT", "earthwork_volume_end_areas", R"({"d":"20 m"})"},
      // A row may be labelled by its station ("Ch 0+100") or by its leg written with a dash ("A-B").
      {"Cut volume - Ch 0+100 to 0+180\nSection spacing: 20 m\nCross-section areas (m\u00b2):\n  Ch 0+100: 12.4\n  Ch "
       "0+120: 18.9\n  Ch 0+140: 25.3\n  Ch 0+160: 21.7\n  Ch 0+180: 15.2\nFind: volume by prismoidal formula (m\u00b3)",
       "SOLVED", "earthwork_volume_end_areas", R"({"areas":[12.4,18.9,25.3,21.7,15.2],"d":"20 m"})"},
      {"Closed traverse\nBearings:\nA-B 30\u00b0\nB-C 150\u00b0\nC-A 270\u00b0\nLengths (m):\nA-B 100.00\nB-C 100.00\nC-A "
       "100.00\nFind: linear misclosure",
       "SOLVED", "traverse_bowditch_adjustment", R"({"az":[30.0,150.0,270.0],"d":[100.0,100.0,100.0]})"},
  };
  expect_answers(cases);
}

}  // namespace

// A form refused for a capability the question hardly speaks of, or whose
// result it does not ask for, was chosen for the kinds of its values alone:
// it holds none of them (the settlement read as a depth, a total discharge
// as the flow of a conduit), while a form of the capability the question
// names keeps what it read.
TEST(AskNeverWrong, RefusedFormOfAnotherCapabilityHoldsNoValues) {
  const Case cases[] = {
      {"The soft clay under the new silo will settle 250 mm in total. It drains top and bottom, so the drainage "
       "path is 3 m, and cv is 6 × 10⁻⁴ cm²/s. How much of that settlement will be over 400 days after loading?",
       "SOLVED", "degree_of_consolidation", R"({"cv":"6e-4 cm²/s","t":"400 day","Hdr":"3 m","Sc":"250 mm"})", "St"},
      {"2 pipes in parallel, Qtot = 90 L/s. L = 700/900 m, D = 250/200 mm, C_HW = 120/110. hf across?",
       "NEEDS_INPUT", "hazen_williams_head_loss", "{}"},
      {"A 6 m clay layer has cv = 2 m2/year. Time for 90% consolidation?", "NEEDS_INPUT", "consolidation_time",
       R"({"cv":"2 m2/yr","U":0.9})"},
      // A side of an area is no circle's radius; after a noun that labels, "pad R1:" names the pad.
      {"Check on R1: 6 m x 9 m loaded area, uniform net pressure 120 kPa. What is the vertical stress increase 5 m "
       "below the centre of the pad?",
       "NEEDS_INPUT", "stress_below_circular_load", R"({"q":"120 kPa"})"},
      {"Check on raft pad R1: 6 m x 9 m loaded area, uniform net pressure 120 kPa. What is the vertical stress "
       "increase 5 m below the centre of the pad?",
       "SOLVED", "stress_below_rectangular_load",
       R"({"q":"120 kPa","B":"6 m","L":"9 m","z":"5 m","position":"centre"})"},
      // The reading whose values fill it is read, not a channel's that takes the head for a width;
      // a hole sized in mm is the orifice.
      {"There's a 50 mm hole near the bottom of the water tank with 2.4 m of water above it. Taking a discharge "
       "coefficient of 0.6, how much water is pouring out?",
       "SOLVED", "orifice_discharge", R"({"Cd":0.6,"d":"50 mm","h":"2.4 m"})"},
  };
  expect_answers(cases);
}

// Stations and levels as surveyors write them: a plain number after a
// station or level word, "ch", a station in the asked clause, and two
// grades each followed by the one noun.
TEST(AskNeverWrong, StationsAndLevelsAsSurveyorsWriteThem) {
  const Case cases[] = {
      {"Sag curve: grades -3 % and +2 %, curve length 180 m, PVI at chainage 520.00 with a level of 48.75 m. What "
       "is the finished level on the curve at chainage 560.00?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":-0.03,"g2":0.02,"L":"180 m","PVI":"520.00 m","elev_PVI":"48.75 m","x":"560.00 m"})", "elev"},
      {"Simple curve: the IP is at ch 1+284.60, deflection angle 32°, radius 450 m. Chainage of the end of the curve?",
       "SOLVED", "horizontal_circular_curve", R"({"R":"450 m","Delta":32.0,"PI":"1+284.60"})", "PT"},
      {"A crest vertical curve 240 m long joins a +3.2% grade to a -2.4% grade. The PVI is at chainage 1+650.000 "
       "with a level of 148.620 m. What is the road level on the curve at chainage 1+700?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":0.032,"g2":-0.024,"L":"240 m","PVI":"1+650.000","elev_PVI":"148.620 m","x":"1+700"})", "elev"},
      {"Crest VC: g1 = +3%, g2 = -2%, L = 200 m, PVI @ ch 1+500.000, RL 84.600. RL on curve @ ch 1+560?", "SOLVED",
       "vertical_parabolic_curve",
       R"({"g1":0.03,"g2":-0.02,"L":"200 m","PVI":"1+500.000","elev_PVI":"84.600 m","x":"1+560"})", "elev"},
      {"The site compound is 45 m from the road. Crest vertical curve: grades +3.0% and -2.4%, PVI at Sta 45+00, "
       "elevation 812.40 ft, curve 600 ft long. Elevation on the curve at Sta 44+80?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":0.03,"g2":-0.024,"L":"600 ft","PVI":"45+00 ft","elev_PVI":"812.40 ft","x":"44+80 ft"})", "elev"},
      // A station counted in hundreds is in feet where the lengths are.
      {"Crest curve: grade in +3.0%, grade out -2.4%, PVI at Sta 45+00, elevation 812.40 ft, curve 600 ft long. "
       "Elevation on the curve at Sta 44+80?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":0.03,"g2":-0.024,"L":"600 ft","PVI":"45+00 ft","elev_PVI":"812.40 ft","x":"44+80 ft"})", "elev"},
      {"Cross-sections every 50 ft give cut areas of 312, 428, 516, 604 and 550 sq ft. Volume by the prismoidal "
       "formula?",
       "SOLVED", "earthwork_volume_end_areas",
       R"({"areas":[28.98574848,39.76250112,47.93796864,56.11343616,51.096672],"d":"50 ft"})", "V_prismoidal"},
      // "give" inside a statement a question follows says what the sections give.
      {"Our cross-sections, taken every 20 m, give cut areas of 12.4, 18.9, 25.3, 31.0 and 27.6 m2. Volume by the "
       "prismoidal formula?",
       "SOLVED", "earthwork_volume_end_areas", R"({"areas":[12.4,18.9,25.3,31.0,27.6],"d":"20 m"})", "V_prismoidal"},
      // In, then out: in that order only.
      {"Sag curve: grades -3% in and +2% out, a 180 m curve, PVI at chainage 520.00 with a level of 48.75 m. What "
       "is the finished level on the curve at chainage 560.00?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":-0.03,"g2":0.02,"L":"180 m","PVI":"520.00 m","elev_PVI":"48.75 m","x":"560.00 m"})", "elev"},
      {"Sag curve: grades +2% out and -3% in, a 180 m curve, PVI at chainage 520.00 with a level of 48.75 m. What "
       "is the finished level on the curve at chainage 560.00?",
       "NEEDS_INPUT", "vertical_parabolic_curve",
       R"({"L":"180 m","PVI":"520.00 m","elev_PVI":"48.75 m","x":"560.00 m"})", "elev"},
      // The in and out said after the one noun of both grades.
      {"The sag curve has a -3% grade going in and a +2% grade coming out, a 180 m curve, PVI at chainage 520.00 "
       "with a level of 48.75 m. What is the finished level on the curve at chainage 560.00?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":-0.03,"g2":0.02,"L":"180 m","PVI":"520.00 m","elev_PVI":"48.75 m","x":"560.00 m"})", "elev"},
      {"The sag curve has a +2% grade going out and a -3% grade coming in, a 180 m curve, PVI at chainage 520.00 "
       "with a level of 48.75 m. What is the finished level on the curve at chainage 560.00?",
       "NEEDS_INPUT", "vertical_parabolic_curve",
       R"({"L":"180 m","PVI":"520.00 m","elev_PVI":"48.75 m","x":"560.00 m"})", "elev"},
      // A grade's sign said in a word; a word against the written sign, or a
      // grade said with neither, leaves the signs unread.
      {"A sag curve 180 m long joins a falling grade of 3% to a rising grade of 2%. PVI at chainage 520.00 with a "
       "level of 48.75 m. What is the finished level on the curve at chainage 560.00?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":-0.03,"g2":0.02,"L":"180 m","PVI":"520.00 m","elev_PVI":"48.75 m","x":"560.00 m"})", "elev"},
      {"A crest curve 180 m long joins a 2% rising grade to a 3% falling grade. PVI at chainage 520.00 with a "
       "level of 48.75 m. What is the finished level on the curve at chainage 560.00?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":0.02,"g2":-0.03,"L":"180 m","PVI":"520.00 m","elev_PVI":"48.75 m","x":"560.00 m"})", "elev"},
      {"A sag curve 180 m long joins a falling grade of +3% to a rising grade of 2%. PVI at chainage 520.00 with a "
       "level of 48.75 m. What is the finished level on the curve at chainage 560.00?",
       "NEEDS_INPUT", "vertical_parabolic_curve",
       R"({"L":"180 m","PVI":"520.00 m","elev_PVI":"48.75 m","x":"560.00 m"})", "elev"},
      {"A sag curve 180 m long joins a falling grade of 3% to a grade of 2%. PVI at chainage 520.00 with a "
       "level of 48.75 m. What is the finished level on the curve at chainage 560.00?",
       "NEEDS_INPUT", "vertical_parabolic_curve",
       R"({"L":"180 m","PVI":"520.00 m","elev_PVI":"48.75 m","x":"560.00 m"})", "elev"},
      // The method named before the asking clause tells the two areas apart.
      {"Offsets from the chain line to a curved hedge were taken every 10 m: 3.2, 5.8, 6.9, 7.4, 6.1, 4.9, 3.0 m. "
       "Using Simpson's rule, what is the area between the chain line and the hedge?",
       "SOLVED", "area_from_offsets", R"({"offsets":[3.2,5.8,6.9,7.4,6.1,4.9,3.0],"d":"10 m"})", "A_simpson"},
      // So it does where the result is asked by its unit alone; without a method the first rule stands.
      {"I measured from the fence to the bank every 10 m: 0, 3.2, 5.8, 7.1, 6.4, 4.9 and 2.5 m. Using Simpson's "
       "rule, how many square metres is it?",
       "SOLVED", "area_from_offsets", R"({"offsets":[0.0,3.2,5.8,7.1,6.4,4.9,2.5],"d":"10 m"})", "A_simpson"},
      {"Sections 20 m apart have cut areas of 12.4, 18.9, 25.3, 31.0 and 27.6 m2. By the prismoidal rule, how many "
       "cubic metres of cut is that?",
       "SOLVED", "earthwork_volume_end_areas", R"({"areas":[12.4,18.9,25.3,31.0,27.6],"d":"20 m"})", "V_prismoidal"},
      {"Offsets at 10 m intervals: 0, 3.2, 5.8, 7.1, 6.4, 4.9 and 2.5 m. How many m2 is it?", "SOLVED",
       "area_from_offsets", R"({"offsets":[0.0,3.2,5.8,7.1,6.4,4.9,2.5],"d":"10 m"})", "A_trapezoidal"},
      // The one station the asking sentence states is where the level is
      // wanted; said again, it is that place again. "ch." is cut short,
      // "grade in" and "grade out" are the entering and leaving grades.
      {"Please I need the level on vertical curve at the chainage 1+260. Grades are -2.5 % and +1.8 %, length of the "
       "curve is 240 m, the PVI is on chainage 1+200 with level 86.450 m. Which is the level of curve at this "
       "chainage?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":-0.025,"g2":0.018000000000000002,"L":"240 m","PVI":"1+200","elev_PVI":"86.450 m","x":"1+260"})",
       "elev"},
      {"Grade in +3.5%, grade out -2.0%, curve length 180 m, PVI at ch. 1+250.000, PVI level 64.820 m.\nLevel on "
       "the curve at ch. 1+290 to be compared with the drawing value 63.650 m (tolerance \u00b110 mm). Compute the "
       "curve level at ch 1+290.",
       "NEEDS_INPUT", "vertical_parabolic_curve", R"({"L":"180 m","PVI":"1+250.000","elev_PVI":"64.820 m","x":"1+290"})", "elev"},
      {"What is the road level at station 1+290 on a crest curve with grades +3.5% and -2.0%, L 180 m, PVI at 1+250 "
       "and PVI elevation 64.82 m?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":0.035,"g2":-0.02,"L":"180 m","PVI":"1+250","elev_PVI":"64.82 m","x":"1+290"})", "elev"},
      // A length beside the two stations may say the place another way.
      {"Grades +3% and -2%, L = 200 m, PVI at ch 1+200 with RL 51.000 m, BVC at ch 1+100. What is the level 50 m "
       "past the BVC?", "NEEDS_INPUT", "vertical_parabolic_curve", R"({})"},
      // Of two stations, the one not said of the PVI is the other place.
      {"Sag curve: grades -3.2% in and +2.4% out, 160 m curve, PVI at ch 845.00 with level 62.480 m. The gully is "
       "shown at ch 850.00. What is the level of the lowest point on the curve?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":-0.032,"g2":0.024,"L":"160 m","PVI":"845.00 m","elev_PVI":"62.480 m","x":"850.00 m"})", "elev_turn"},
      // A point levelled before the last is no last point.
      {"Levelling from BM 12 (RL 45.250 m): BS 1.425, IS 2.310, FS 2.875 (CP1), then BS 0.965, IS 1.740, FS 1.582 "
       "on the new slab. What is the RL of CP1?",
       "NEEDS_INPUT", "levelling_rise_and_fall",
       R"({"readings":[1.425,2.31,2.875,0.965,1.74,1.582],"sights":"BS, IS, FS, BS, IS, FS","RL0":"45.250 m"})", "RL"},
      // Where the curve begins and ends, said in words; a bearing of a
      // traverse said in degrees, minutes and seconds parted by blanks.
      {"Dear Sven,\n\nThe PI of curve C3 sits at chainage 1+234.560. Deflection angle is 38\u00b024', radius 450 m. "
       "Can you confirm the chainage of the tangent point where the curve begins (PC)? I want to set out the pegs "
       "tomorrow morning.\n\nKind regards,\nHelen",
       "SOLVED", "horizontal_circular_curve", R"({"R":"450 m","Delta":38.4,"PI":"1+234.560"})", "PC"},
      {"R = 450 m, deflection 38\u00b024', PI at 1+234.560. At what chainage does the curve start?", "SOLVED",
       "horizontal_circular_curve", R"({"R":"450 m","Delta":38.4,"PI":"1+234.560"})", "PC"},
      {"Closure check, loop traverse A-B-C-D-A (whole-circle bearings):\nAB 112.415 m  045 05 50\nBC 98.732 m  132 "
       "26 50\nCD 119.962 m  223 25 40\nDA 102.164 m  316 43 30\nSpec is 1 in 5000 or better. What relative "
       "precision (1 in X) does the traverse close to?",
       "SOLVED", "traverse_bowditch_adjustment",
       R"({"az":[45.09722222222222,132.44722222222222,223.42777777777778,316.72499999999997],"d":[112.415,98.732,119.962,102.164]})",
       "precision"},
  };
  expect_answers(cases);
}

// Soil words: a thickness and its drainage restated as the drainage path
// agree with it (a disagreeing one is no value of it); the share of the
// settlement done is the degree of consolidation; Cr is the recompression
// index, "sigma'p" spells σ'p, and σ1f asks for the major principal stress;
// "Required" states a limit, and a symbol in brackets may restate a value.
TEST(AskNeverWrong, SoilWords) {
  const Case cases[] = {
      // Half the depth of the slip plane is half whichever way it is counted; the room a soil has for water is its deficit.
      {"Infinite slope 22°, c' = 5 kPa, φ' = 30°, γ = 19.5 kN/m³. Slip plane parallel to surface at 2.0 m depth, with "
       "the water table at half that depth above the plane. What is the FS?",
       "SOLVED", "infinite_slope_factor_of_safety",
       R"({"c":"5 kPa","phi":30.0,"gam":"19.5 kN/m³","z":"2.0 m","beta":22.0,"m":0.5})"},
      {"Infinite slope 22°, c' = 5 kPa, φ' = 30°, γ = 19.5 kN/m³. Slip plane parallel to surface at 2.0 m depth, with "
       "the water table a third of the way up. What is the FS?",
       "NEEDS_INPUT", "infinite_slope_factor_of_safety",
       R"({"c":"5 kPa","phi":30.0,"gam":"19.5 kN/m³","z":"2.0 m","beta":22.0})"},
      {"Green-Ampt: saturated conductivity 10 mm/h, wetting-front suction 110 mm, and the soil can take up another "
       "0.25 of its volume in water. Ponded for 2 hours, how much infiltrates in mm?",
       "SOLVED", "green_ampt_infiltration", R"({"K":"10 mm/h","psi":"110 mm","dtheta":0.25,"t":"2 h"})"},
      {"A 10 m clay stratum lies between two sand layers, so the pore water drains a distance of 5 m. With "
       "cv = 2 m^2/yr, how many days until it is 60% consolidated?",
       "SOLVED", "consolidation_time", R"({"cv":"2 m^2/yr","Hdr":"5 m","U":0.6})", "t_days"},
      {"The clay is 8 m thick and drains top and bottom; its drainage path is 4 m. cv = 1.5 m^2/yr. How many "
       "days until 50% of the settlement is over?",
       "SOLVED", "consolidation_time", R"({"cv":"1.5 m^2/yr","Hdr":"4 m","U":0.5})", "t_days"},
      {"Triaxial: sigma3 = 100 kPa, c' = 5 kPa, phi' = 30°. σ1f?", "SOLVED", "mohr_coulomb_failure_stress",
       R"({"s3":"100 kPa","c":"5 kPa","phi":30.0})", "s1"},
      {"OC clay 3 m thick, e0 = 0.9, Cc = 0.3, Cr = 0.04, sigma'v0 = 60 kPa, sigma'p = 100 kPa, added stress "
       "50 kPa. Consolidation settlement?",
       "SOLVED", "consolidation_settlement_oc",
       R"({"Cc":0.3,"Cs":0.04,"e0":0.9,"H":"3 m","s0":"60 kPa","ds":"50 kPa","sp":"100 kPa"})", "Sc"},
      // "Required FS 1.25" is a limit; "(m = 0.5)" restates the 50% before it.
      {"Infinite slope check: slope 24 deg, c' = 4 kPa, phi' = 32 deg, gamma = 19 kN/m3, slip plane 2 m deep, water "
       "table 50% of that depth above the plane (m = 0.5). Required FS 1.25. What factor of safety does it give?",
       "SOLVED", "infinite_slope_factor_of_safety",
       R"({"c":"4 kPa","phi":32.0,"gam":"19 kN/m3","z":"2 m","beta":24.0,"m":0.5})", "FS"},
      // "C alpha" is the secondary compression index; "will settle 150 mm"
      // a settlement; "berth 7" a label.
      {"Soft clay, 6 m thick, finished primary consolidation 2 years after loading with a void ratio of 1.2 at that "
       "point; C alpha is 0.015. Secondary compression settlement from then until 20 years?",
       "SOLVED", "secondary_compression_settlement", R"({"Ca":0.015,"H":"6 m","ep":1.2,"t1":"2 yr","t2":"20 yr"})",
       "Ss"},
      {"The new quay at berth 7 sits on clay that will settle 150 mm in the end; the drainage path is 2 m and "
       "cv = 3 m^2/yr. How much of that settlement will be over after 200 days?",
       "SOLVED", "degree_of_consolidation", R"({"cv":"3 m^2/yr","t":"200 day","Hdr":"2 m","Sc":"150 mm"})", "St"},
      {"Long slope at 22°, shallow slide 2.4 m deep, c' = 5 kPa, φ' = 30°, γ = 19.5 kN/m³, water table halfway up "
       "the slide depth, seepage parallel to the slope. Factor of safety?",
       "SOLVED", "infinite_slope_factor_of_safety",
       R"({"c":"5 kPa","phi":30.0,"gam":"19.5 kN/m³","z":"2.4 m","beta":22.0,"m":0.5})", "FS"},
      // The distance the water has to travel is the drainage path; "of its settling" a degree of consolidation.
      {"The clay drains up and down so the water only has to travel 3 m, and its coefficient of consolidation is "
       "0.004 m² per day. How many days until 90% of the settling is done?",
       "SOLVED", "consolidation_time", R"({"cv":"0.004 m²/day","Hdr":"3 m","U":0.9})", "t_days"},
      {"A 6 m clay layer, cv = 3 m^2/yr; the pore water has to travel 3 m to drain. How long until the ground has "
       "done 60% of its settling?", "SOLVED", "consolidation_time", R"({"cv":"3 m^2/yr","Hdr":"3 m","U":0.6})", "t"},
      {"A clay specimen 19 mm thick is drained at both the top and the bottom. 50% of the primary consolidation "
       "was reached after 3.8 minutes. Coefficient of consolidation?",
       "SOLVED", "coefficient_of_consolidation", R"({"Hdr":"9.5 mm","t":"3.8 min","U":0.5})", "cv"},
      // Two thicknesses: neither is halved into the drainage path.
      {"Sand 3 m over clay 5 m, drained both ways; cv = 3 m^2/yr. Degree of consolidation after 200 days?",
       "NEEDS_INPUT", "degree_of_consolidation", R"({"cv":"3 m^2/yr","t":"200 day"})"},
      {"A 3 m sand layer over a 5 m clay layer, drained both ways; cv = 3 m^2/yr. Degree of consolidation after "
       "200 days?",
       "NEEDS_INPUT", "degree_of_consolidation", R"({"cv":"3 m^2/yr","t":"200 day"})"},
      // A wall footing is a strip; soil that pushes sideways on a wall is active.
      {"A long wall footing 2.4 m wide presses down on the ground with 80 kPa. How much extra stress does the "
       "footing put on the soil 3 m below the middle of the footing?",
       "SOLVED", "stress_below_strip_load", R"({"q":"80 kPa","B":"2.4 m","z":"3 m","x":0.0})", "dsigma"},
      {"A 2.4 m high wall with a vertical back holds a bank rising at 15° behind it; friction angle 32°, unit weight "
       "17.5 kN/m³, wall friction 20°. How hard does the soil push sideways on each metre of the wall (Coulomb)?",
       "SOLVED", "coulomb_active_thrust", R"({"phi":32.0,"delta":20.0,"beta":15.0,"gam":"17.5 kN/m³","H":"2.4 m"})"},
      // "Raft 6 x 10 m" gives the raft's sides with the unit once: no raft number 6, no circle of radius 10 m.
      {"Raft 6 × 10 m, q = 120 kPa (flexible). Δσz @ z = 4 m below centre?", "SOLVED",
       "stress_below_rectangular_load", R"({"q":"120 kPa","B":"6 m","L":"10 m","z":"4 m","position":"centre"})",
       "dsigma"},
      {"Raft 6 by 10 m, q = 120 kPa. Stress increase 4 m below the centre?", "SOLVED",
       "stress_below_rectangular_load", R"({"q":"120 kPa","B":"6 m","L":"10 m","z":"4 m","position":"centre"})",
       "dsigma"},
      // The way not taken, a result the capability also gives, denies no value; said of the
      // asked result it still refuses.
      {"NC clay layer 12 m thick, effective stress at the top of the clay 45 kPa, submerged unit weight 8.2 kN/m³, "
       "uniform stress increase 80 kPa, Cc = 0.42, e0 = 1.15. What settlement do we get if we integrate over the "
       "full depth of the clay instead of using one layer?",
       "SOLVED", "thick_clay_layer_settlement",
       R"({"H":"12 m","s_top":"45 kPa","gsub":"8.2 kN/m³","ds":"80 kPa","Cc":0.42,"e0":1.15})", "S"},
      {"NC clay layer 12 m thick, effective stress at the top of the clay 45 kPa, submerged unit weight 8.2 kN/m³, "
       "uniform stress increase 80 kPa, Cc = 0.42, e0 = 1.15. Give the single-layer mid-depth estimate rather than "
       "the integrated settlement.",
       "NEEDS_INPUT", "thick_clay_layer_settlement",
       R"({"H":"12 m","s_top":"45 kPa","gsub":"8.2 kN/m³","ds":"80 kPa","Cc":0.42,"e0":1.15})"},
      // A percentage in words is read whole, or not at all.
      {"In an oedometer test a clay specimen 19 mm thick is drained at both the top and the bottom. Fifty percent of "
       "the primary consolidation was reached after 3.8 minutes. Calculate the coefficient of consolidation.",
       "SOLVED", "coefficient_of_consolidation", R"({"Hdr":"9.5 mm","t":"3.8 min","U":0.5})", "cv"},
      {"Clay layer, drainage path 3 m, cv = 2 m^2/yr. How long until ninety five percent consolidation?", "SOLVED",
       "consolidation_time", R"({"cv":"2 m^2/yr","Hdr":"3 m","U":0.95})", "t"},
      {"Clay layer, drainage path 3 m, cv = 2 m^2/yr. How long until one hundred and five percent consolidation?",
       "NEEDS_INPUT", "consolidation_time", R"({"cv":"2 m^2/yr","Hdr":"3 m"})"},
      // The end of primary consolidation and the later time, said as a span or with an arrow.
      {"Cα=0.02, H=5 m, ep=1.10, tp=300 d → 3000 d: Ss?",
       "NEEDS_INPUT", "secondary_compression_settlement", R"({"Ca":0.02,"H":"5 m","ep":1.1})", "Ss"},
      {"Clay 5 m thick, Cα = 0.02, ep = 1.1. Secondary compression settlement between 300 and 3000 days?",
       "NEEDS_INPUT", "secondary_compression_settlement", R"({"Ca":0.02,"H":"5 m","ep":1.1})", "Ss"},
      {"Clay 5 m thick, Cα = 0.02, ep = 1.1. Secondary compression settlement between 3000 and 300 days?",
       "NEEDS_INPUT", "secondary_compression_settlement", R"({"Ca":0.02,"H":"5 m","ep":1.1})"},
      // Slashed symbols take the slashed entries in their places, when the counts agree.
      {"Sq. ftg B = 2.2 m, Df = 1.5 m, c = 15 kPa, γ = 18 kN/m³; Terzaghi Nc/Nq/Nγ = 37.16/22.46/19.13. "
       "q_net,ult = ?",
       "SOLVED", "terzaghi_bearing_capacity",
       R"({"c":"15 kPa","gam":"18 kN/m³","B":"2.2 m","Df":"1.5 m","Nc":37.16,"Nq":22.46,"Ngamma":19.13,"shape":"square"})",
       "q_net"},
      {"Square footing B = 2.2 m, Df = 1.5 m, c = 15 kPa, γ = 18 kN/m³; Nc/Nq/Nγ = 37.16/22.46. Ultimate bearing "
       "capacity?",
       "NEEDS_INPUT", "strip_footing_bearing_capacity", R"({"c":"15 kPa","gam":"18 kN/m³","B":"2.2 m","Df":"1.5 m"})"},
      // "An 8 m clay layer" states the layer's thickness, which the drainage path said next agrees with.
      {"An 8 m clay layer drains into sand at its top and bottom, so its drainage path is 4 m. The new fill set up "
       "85 kPa of excess pore pressure in it, and cv = 5 × 10⁻⁸ m²/s. After 1000 days, how much of that water "
       "pressure is still left in the middle of the layer, 4 m down?",
       "SOLVED", "excess_pore_pressure_isochrone",
       R"({"u0":"85 kPa","cv":"5e-8 m²/s","t":"1000 day","Hdr":"4 m","z":"4 m"})", "u"},
      // "is estimated at" links the value to its name and says nothing of it.
      {"The clay has cv = 4.0 x 10^-8 m2/s with a drainage path of 2.5 m, and the final consolidation settlement "
       "under the surcharge is estimated at 320 mm. How much of that settlement should we have seen 180 days after "
       "the surcharge went on?",
       "SOLVED", "degree_of_consolidation", R"({"cv":"4.0e-8 m2/s","t":"180 day","Hdr":"2.5 m","Sc":"320 mm"})", "St"},
      {"strip ftg B=1.5m, Df=1.0m, c'=10kPa, φ'=28°, γ=18kN/m³ → qa? FS 3", "SOLVED",
       "strip_footing_bearing_capacity",
       R"({"c":"10 kPa","phi":28.0,"gam":"18 kN/m³","B":"1.5 m","Df":"1.0 m","FS":3.0})", "qa"},
      // The pressure the ground takes before it fails is the ultimate one, never the allowable: asked
      // with "pressure", which the factor of safety's words hold too, it is refused.
      {"A 2 m wide strip footing sits 1 m below ground in soil with c = 10 kPa, φ = 30° and unit weight 18 kN/m³. "
       "What is the ultimate pressure the ground can take?",
       "SOLVED", "strip_footing_bearing_capacity", R"({"c":"10 kPa","phi":30.0,"gam":"18 kN/m³","B":"2 m","Df":"1 m"})",
       "qu"},
      {"A 2 m wide strip footing sits 1 m below ground in soil with c = 10 kPa, φ = 30° and unit weight 18 kN/m³. "
       "How much pressure can the ground carry before it fails?",
       "NEEDS_INPUT", "strip_footing_bearing_capacity",
       R"({"c":"10 kPa","phi":30.0,"gam":"18 kN/m³","B":"2 m","Df":"1 m"})", "qu"},
      // "Halfway" of the slip plane itself says nothing of water.
      {"Long slope at 25°, c' = 5 kPa, φ' = 30°, γ = 19 kN/m³. The slip plane lies halfway between the surface and "
       "the rock, 2 m deep. Factor of safety?",
       "SOLVED", "infinite_slope_factor_of_safety", R"({"c":"5 kPa","phi":30.0,"gam":"19 kN/m³","z":"2 m","beta":25.0})",
       "FS"},
      // Sand that pushes back is passive; a load that a yard on top adds is a surcharge.
      {"A 2.5 m high sheet-pile wall retains sand with φ = 32° and unit weight 18 kN/m³, level ground, wall friction "
       "10°. Using Coulomb, how much can the sand in front push back against the wall per metre run?",
       "SOLVED", "coulomb_passive_thrust", R"({"phi":32.0,"delta":10.0,"beta":0.0,"gam":"18 kN/m³","H":"2.5 m"})",
       "Pp"},
      {"A 3 m high smooth wall holds back sand, φ = 30°, unit weight 19 kN/m³, level ground; a yard on top adds "
       "10 kPa. How hard does the soil push on each metre of wall?",
       "SOLVED", "rankine_active_thrust", R"({"phi":30.0,"gam":"19 kN/m³","H":"3 m","q":"10 kPa"})", "Pa"},
      // A bracket that gives another value restates nothing.
      {"Infinite slope: slope 24 deg, c' = 4 kPa, phi' = 32 deg, gamma = 19 kN/m3, slip plane 2 m deep, water table "
       "50% of that depth above the plane (m = 0.6). FS?",
       "NEEDS_INPUT", "infinite_slope_factor_of_safety", R"({"c":"4 kPa","phi":32.0,"gam":"19 kN/m3","z":"2 m"})"},
      // Ground water said in any words sets the water-table ratio: read from the
      // words, or asked for, never left dry.
      {"The bank behind our house slopes at about 30 degrees. The soil has a cohesion of 5 kPa, a friction angle of "
       "32 degrees and weighs 19 kN per cubic metre. If it slipped, it would be along a plane about 1.5 m down, and in "
       "a wet winter the ground water comes up halfway from that plane to the surface. What's the factor of safety?",
       "SOLVED", "infinite_slope_factor_of_safety",
       R"({"c":"5 kPa","phi":32.0,"gam":"19 kN/m^3","z":"1.5 m","beta":30.0,"m":0.5})", "FS"},
      {"Slope 22 degrees, c' = 8 kPa, phi' = 30 degrees, unit weight 19 kN/m3, slip surface 3 m deep. The ground "
       "water is at the surface. Factor of safety?",
       "SOLVED", "infinite_slope_factor_of_safety",
       R"({"c":"8 kPa","phi":30.0,"gam":"19 kN/m3","z":"3 m","beta":22.0,"m":1.0})", "FS"},
      {"Infinite slope at 25° in cohesionless sand (φ' = 34°, γ = 19 kN/m^3), slip plane 3 m deep, water table at the "
       "ground surface with seepage parallel to the slope. Factor of safety?",
       "SOLVED", "infinite_slope_factor_of_safety",
       R"({"c":0.0,"phi":34.0,"gam":"19 kN/m^3","z":"3 m","beta":25.0,"m":1.0})", "FS"},
      {"Slope 22 degrees, c' = 8 kPa, phi' = 30 degrees, unit weight 19 kN/m3, slip surface 3 m deep. Ground water "
       "level is at the ground surface. Factor of safety?",
       "NEEDS_INPUT", "infinite_slope_factor_of_safety",
       R"({"c":"8 kPa","phi":30.0,"gam":"19 kN/m3","z":"3 m","beta":22.0})"},
      {"Slope 22 degrees, c' = 8 kPa, phi' = 30 degrees, unit weight 19 kN/m3, slip surface 3 m deep, with seepage "
       "parallel to the slope. Factor of safety?",
       "NEEDS_INPUT", "infinite_slope_factor_of_safety",
       R"({"c":"8 kPa","phi":30.0,"gam":"19 kN/m3","z":"3 m","beta":22.0})"},
      {"Slope 22 degrees, c' = 8 kPa, phi' = 30 degrees, unit weight 19 kN/m3, slip surface 3 m deep. The phreatic "
       "surface is at ground level. Factor of safety?",
       "NEEDS_INPUT", "infinite_slope_factor_of_safety",
       R"({"c":"8 kPa","phi":30.0,"gam":"19 kN/m3","z":"3 m","beta":22.0})"},
  };
  expect_answers(cases);
}

// How a pumping test's wells and a strip between two water bodies are told.
TEST(AskNeverWrong, GroundwaterWords) {
  const Case cases[] = {
      // The preposition of a run's first value, said again before the next.
      {"Unconfined aquifer pumped at 45 L/s until steady. In observation wells at 20 m and at 60 m the saturated "
       "thickness is 18.2 m and 19.1 m. Hydraulic conductivity?",
       "SOLVED", "thiem_unconfined_conductivity",
       R"({"Q":"45 L/s","r1":"20 m","r2":"60 m","h1":"18.2 m","h2":"19.1 m"})"},
      // Written the other way round, the order says nothing.
      {"Unconfined aquifer pumped at 45 L/s until steady. In observation wells at 60 m and at 20 m the saturated "
       "thickness is 19.1 m and 18.2 m. Hydraulic conductivity?",
       "NEEDS_INPUT", "thiem_unconfined_conductivity", R"({"Q":"45 L/s"})"},
      // "after two days" is a time.
      {"My neighbour will pump his new well at 25 L/s, 150 m from mine. Confined aquifer, transmissivity 450 m²/day, "
       "storativity 0.0002. After two days, what is the drawdown in my well?",
       "SOLVED", "theis_drawdown", R"({"Q":"25 L/s","T":"450 m²/day","S":0.0002,"r":"150 m","t":"2 day"})"},
      // Pairs told alike, "thickness at distance", place by the nearer and the farther well.
      {"Unconfined aquifer, steady pumping at 35 L/s: the saturated thickness was 19.6 m in the observation well "
       "60 m away and 18.2 m in the one 15 m away. Hydraulic conductivity?",
       "SOLVED", "thiem_unconfined_conductivity",
       R"({"Q":"35 L/s","r1":"15 m","r2":"60 m","h1":"18.2 m","h2":"19.6 m"})"},
      // "22 m ... at the canal and 18 m at the lake": the second value says the first's quantity again.
      {"A canal and a lake are 1400 m apart on flat clay, K = 5 m/day. Water stands 22 m above the clay at the "
       "canal and 18 m at the lake, and recharge is 0.8 mm/day. How far from the canal is the groundwater divide?",
       "SOLVED", "dupuit_flow_with_recharge",
       R"({"K":"5 m/day","h1":"22 m","h2":"18 m","L":"1400 m","W":"0.8 mm/day"})", "x_divide"},
      {"Two parallel rivers 1000 m apart fully penetrate an unconfined aquifer on a horizontal impermeable base. "
       "The water levels in the rivers are 15 m and 12 m above the base, K = 8 m/day, recharge 1.5 mm/day. Using "
       "the Dupuit assumptions, locate the groundwater divide.",
       "SOLVED", "dupuit_flow_with_recharge",
       R"({"K":"8 m/day","h1":"15 m","h2":"12 m","L":"1000 m","W":"1.5 mm/day"})", "x_divide"},
      // Two heads said alike ("above the clay", "above it") are the pair in the order said.
      {"Landfill cell between the canal and the river, which are 850 m apart. The sand sits on a flat clay base; "
       "the canal level is 18.5 m above the clay and the river 17.2 m above it. K = 12 m/day, recharge about "
       "2 mm/day. What is the highest water table level between the canal and the river, above the clay?",
       "SOLVED", "dupuit_flow_with_recharge",
       R"({"K":"12 m/day","h1":"18.5 m","h2":"17.2 m","L":"850 m","W":"2 mm/day"})", "h_max"},
      // Said in another order than the water bodies were named, they are no sure pair.
      {"Between a canal and a river 850 m apart the river level is 17.2 m above the clay and the canal 18.5 m above "
       "it. K = 12 m/day, recharge 2 mm/day. Where is the groundwater divide, measured from the canal?",
       "NEEDS_INPUT", "dupuit_flow_with_recharge", R"({"K":"12 m/day","W":"2 mm/day"})", "x_divide"},
      // "8.5 m of water above the clay base" is a head, not the distance between the water bodies.
      {"The canal holds 8.5 m of water above the clay base and the river 6.0 m, and the two are 800 m apart. The "
       "sand has K = 12 m/day and recharge is 1.5 mm/day. What is the highest the water table gets above the clay?",
       "SOLVED", "dupuit_flow_with_recharge",
       R"({"K":"12 m/day","h1":"8.5 m","h2":"6.0 m","L":"800 m","W":"1.5 mm/day"})", "h_max"},
      // "12 litres a second" is 12 L/s; "in one and 18 m in the other" says the first's quantity again.
      {"My neighbour's new well, 120 m from ours, will pump 12 litres a second. The aquifer is confined, "
       "transmissivity 180 m²/day, storativity 0.0008. How far will the water in our well drop after 3 days?",
       "SOLVED", "theis_drawdown", R"({"Q":"12 L/s","T":"180 m²/day","S":0.0008,"r":"120 m","t":"3 day"})"},
      {"Two canals run parallel, 1,200 m apart, on the same flat clay base. The water stands 20 m above that base "
       "in one and 18 m in the other. The sand has a permeability of 12 m/day, and the rain tops up the groundwater "
       "by about 1 mm a day. How high does the water table rise between the canals?",
       "SOLVED", "dupuit_flow_with_recharge",
       R"({"K":"12 m/day","h1":"20 m","h2":"18 m","L":"1200 m","W":"1 mm/day"})", "h_max"},
      // "60 m from the well": the place a distance is measured from is the distance's, not the next run's;
      // "thicknesses" is the plural of thickness.
      {"Unconfined aquifer pumped at 25 L/s until steady. Observation wells at 15 m and 60 m from the well showed "
       "saturated thicknesses of 18.40 m and 19.35 m. Hydraulic conductivity?",
       "SOLVED", "thiem_unconfined_conductivity",
       R"({"Q":"25 L/s","r1":"15 m","r2":"60 m","h1":"18.40 m","h2":"19.35 m"})"},
      {"Unconfined aquifer pumped at 25 L/s until steady. Observation wells at 60 m and 15 m from the well showed "
       "saturated thicknesses of 19.35 m and 18.40 m. Hydraulic conductivity?",
       "NEEDS_INPUT", "thiem_unconfined_conductivity", R"({"Q":"25 L/s"})"},
      {"Unconfined aquifer pumped at 1800 m3/day until steady. In the observation well at 48 m the saturated "
       "thickness is 19.6 m and in the one at 12 m it is 18.4 m. Hydraulic conductivity?",
       "SOLVED", "thiem_unconfined_conductivity",
       R"({"Q":"1800 m3/day","r1":"12 m","r2":"48 m","h1":"18.4 m","h2":"19.6 m"})"},
      // The letter of r1 and r2 under items numbered 1 and 2 is that member.
      {"Thiem, confined, steady: Q = 42 L/s; OW1 r = 15 m, s = 2.35 m; OW2 r = 60 m, s = 1.12 m. T?",
       "SOLVED", "thiem_confined_transmissivity",
       R"({"Q":"42 L/s","r1":"15 m","r2":"60 m","s1":"2.35 m","s2":"1.12 m"})"},
      // One record per well, parted by "and": the words name one value of each, the other is the other.
      {"Confined aquifer pumped at 2000 m3/day until steady. Observation well OB-2, 80 m away, showed a drawdown "
       "of 1.12 m and OB-1, 20 m away, 2.35 m. Transmissivity?",
       "SOLVED", "thiem_confined_transmissivity",
       R"({"Q":"2000 m3/day","r1":"20 m","r2":"80 m","s1":"2.35 m","s2":"1.12 m"})"},
      {"Confined aquifer pumped at 2000 m3/day until steady. The drawdown was 2.35 m in a well 20 m away and "
       "1.12 m in a second well 80 m away. Transmissivity?",
       "SOLVED", "thiem_confined_transmissivity",
       R"({"Q":"2000 m3/day","r1":"20 m","r2":"80 m","s1":"2.35 m","s2":"1.12 m"})"},
      // No word names either value of a record: nothing is placed.
      {"Confined aquifer pumped at 2000 m3/day until steady. OB-1: 20 m, 2.35 m and OB-2: 80 m, 1.12 m. "
       "Transmissivity?",
       "NEEDS_INPUT", "thiem_confined_transmissivity", R"({"Q":"2000 m3/day"})"},
      // A word naming every member of one family, "drawdown = …", under items numbered 1 and 2 is that member.
      {"Confined aquifer, steady pumping at 40 L/s. Observation well OB-1: r = 15 m, drawdown = 3.12 m. Observation "
       "well OB-2: r = 60 m, drawdown = 1.45 m. Transmissivity?",
       "SOLVED", "thiem_confined_transmissivity",
       R"({"Q":"40 L/s","r1":"15 m","r2":"60 m","s1":"3.12 m","s2":"1.45 m"})"},
      {"Confined aquifer, steady pumping at 40 L/s. Observation well OB-1: r = 15 m, drawdown = 3.12 m. Observation "
       "well OB-2: r = 60 m. Drawdown = 1.45 m. Transmissivity?",
       "NEEDS_INPUT", "thiem_confined_transmissivity", R"({"Q":"40 L/s","r1":"15 m","r2":"60 m"})"},
      // Items numbered 2 and 3 do not say which member each is.
      {"Thiem, confined, steady: Q = 42 L/s; OW2 r = 15 m, s = 2.35 m; OW3 r = 60 m, s = 1.12 m. T?",
       "NEEDS_INPUT", "thiem_confined_transmissivity", R"({"Q":"42 L/s"})"},
      // An injection well's rate written with its minus sign is read; unsigned, no rate is.
      {"Wells in a confined aquifer, T = 600 m²/d, S = 3 × 10⁻⁴, all started 5 days ago. Well A at (0, 0) pumps "
       "1500 m³/d; well B at (-250, 100) is an injection well, rate -800 m³/d. Drawdown at the point (50, -40)?",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,-250.0],"wy":[0.0,100.0],"Qs":[1500.0,-800.0],"T":"600 m²/d","S":0.0003,"t":"5 day",)"
       R"("x0":"50.0 m","y0":"-40.0 m"})"},
      {"Wells in a confined aquifer, T = 600 m²/d, S = 3 × 10⁻⁴, all started 5 days ago. Well A at (0, 0) pumps "
       "1500 m³/d; well B at (-250, 100) injects 800 m³/d. Drawdown at the point (50, -40)?",
       "NEEDS_INPUT", "well_field_drawdown",
       R"({"wx":[0.0,-250.0],"wy":[0.0,100.0],"T":"600 m²/d","S":0.0003,"x0":"50.0 m","y0":"-40.0 m"})"},
      // The same time said twice is one time; two different ones are neither.
      {"Confined aquifer, T = 450 m2/day, S = 2 x 10^-4. Abstraction 2,500 m3/day, continuous for 30 days. The "
       "neighbour's borehole is 250 m away. What drawdown there at the end of the 30 days?",
       "SOLVED", "theis_drawdown", R"({"Q":"2500 m3/day","T":"450 m2/day","S":0.0002,"r":"250 m","t":"30 day"})"},
      {"Confined aquifer, T = 450 m2/day, S = 2 x 10^-4. Abstraction 2,500 m3/day, continuous for 30 days. The "
       "neighbour's borehole is 250 m away. What drawdown there at the end of the 20 days?",
       "NEEDS_INPUT", "theis_drawdown", R"({"Q":"2500 m3/day","T":"450 m2/day","S":0.0002,"r":"250 m"})"},
  };
  expect_answers(cases);
}

// Channels and pipe networks said in their own words: records one a line
// (the words beside a value telling two of one unit apart), "no draw-off"
// where the capability assumes no demand, banks "2 across for every 1 up", a
// bed "dropping 1 m per kilometre", measure words between unmarked values.
TEST(AskNeverWrong, ChannelAndPipeWords) {
  const Case cases[] = {
      // Beside sides said in words, a fall "1 in 800" is the bed slope; sides left unsure place nothing.
      {"Trapezoidal channel, 2.5 m bed width, Manning's n 0.025, design flow 7.5 m³/s, side slopes 1 vertical to 2 "
       "horizontal, fall of 1 in 800. Normal depth?",
       "SOLVED", "normal_depth_trapezoidal", R"({"Q":"7.5 m³/s","b":"2.5 m","z":2.0,"S":0.00125,"n":0.025})"},
      {"Section is a grass-lined trapezoid: 2.5 m bed width, side slopes 2 horizontal to 1 vertical, longitudinal "
       "fall 1 in 800, n = 0.030, design flow 9.5 m³/s. Normal depth?",
       "SOLVED", "normal_depth_trapezoidal", R"({"Q":"9.5 m³/s","b":"2.5 m","z":2.0,"S":0.00125,"n":0.03})"},
      {"Trapezoidal channel, 2.5 m bed width, Manning's n 0.025, design flow 7.5 m³/s, side slopes 1:2, fall of 1 "
       "in 800. Normal depth?",
       "NEEDS_INPUT", "normal_depth_rectangular", R"({"Q":"7.5 m³/s","b":"2.5 m","S":0.00125,"n":0.025})"},
      // A bank's slope is a side's, never the bed's.
      {"Rectangular channel, width 3 m, banks sloping 1 in 2, n 0.015, Q 5 m³/s. Normal depth?", "NEEDS_INPUT",
       "normal_depth_rectangular", R"({"Q":"5 m³/s","b":"3 m","n":0.015})"},
      {"Three reservoirs are joined at one junction, no draw-off there:\n"
       "A: water level 120 m, pipe 1500 m long, 400 mm dia\nB: water level 95 m, pipe 2000 m long, 300 mm dia\n"
       "C: water level 70 m, pipe 2500 m long, 250 mm dia\nAll pipes C = 120. What head will the junction settle at?",
       "SOLVED", "three_reservoir_problem",
       R"({"z":[120.0,95.0,70.0],"L":[1500.0,2000.0,2500.0],"D":[400.0,300.0,250.0],"C":[120.0,120.0,120.0]})"},
      {"Three reservoirs A, B and C, with water surface elevations of 120 m, 100 m and 80 m respectively, are joined "
       "at a junction J:\nA-J: length 1500 m, diameter 400 mm\nB-J: length 1000 m, diameter 300 mm\n"
       "C-J: length 2000 m, diameter 350 mm\nAll pipes have a Hazen-Williams coefficient of 120. There is no "
       "draw-off at J. Find the head at the junction.",
       "SOLVED", "three_reservoir_problem",
       R"({"z":[120.0,100.0,80.0],"L":[1500.0,1000.0,2000.0],"D":[400.0,300.0,350.0],"C":[120.0,120.0,120.0]})"},
      // "from A:", "from B:", "from C:" label records, though C is also the pipes' C.
      {"Three reservoirs A, B and C have water levels of 110 m, 90 m and 75 m and feed one junction. Line from A: "
       "1200 m, 350 mm, C = 130; line from B: 900 m, 300 mm, C = 130; line from C: 1600 m, 250 mm, C = 100. "
       "Hazen-Williams: head at the junction?",
       "SOLVED", "three_reservoir_problem",
       R"({"z":[110.0,90.0,75.0],"L":[1200.0,900.0,1600.0],"D":[350.0,300.0,250.0],"C":[130.0,130.0,100.0]})"},
      // Levels said by member apart from the pipes go to the pipes by name, in
      // the pipes' order; a name no pipe has places no level.
      {"Top water levels: Res A 120.0 m, Res B 95.0 m, Res C 70.0 m AOD.\nMains to the junction: from C 3.1 km of "
       "350 mm, C 130; from A 2.4 km of 450 mm, C 120; from B 1.8 km of 300 mm, C 110. Head at the junction?",
       "SOLVED", "three_reservoir_problem",
       R"({"z":[70.0,120.0,95.0],"L":[3100.0,2400.0,1800.0],"D":[350.0,450.0,300.0],"C":[130.0,120.0,110.0]})"},
      {"Three reservoirs feed one junction: the upper reservoir (2,500 m³) sits at TWL 120.0 m, the low tank at "
       "70.0 m and the middle one at 95.0 m. Pipes:\n- upper: 2.5 km of 450 mm, C 120\n- middle: 1.8 km of 300 mm, "
       "C 110\n- lower: 3.2 km of 350 mm, C 120\nWhat hydraulic head should we see at the junction?",
       "SOLVED", "three_reservoir_problem",
       R"({"z":[120.0,95.0,70.0],"L":[2500.0,1800.0,3200.0],"D":[450.0,300.0,350.0],"C":[120.0,110.0,120.0]})"},
      {"Three reservoirs feed one junction. Tank A top water is at 120.0 m, tank B at 95.0 m and tank D at 80.0 m. "
       "Pipes to the junction: from A 1500 m of 300 mm, from B 900 m of 250 mm, from C 1200 m of 200 mm, all "
       "C = 110. Head at the junction?", "NEEDS_INPUT", "three_reservoir_problem", R"({})"},
      // Records a line each under a heading's ":" ("readings:"), a value said before it apart.
      {"Pumped at 22 L/s; the piezometer 30 m away gave these drawdowns:\n5 min - 0.35 m\n50 min - 0.80 m\n"
       "500 min - 1.25 m\nCooper-Jacob: transmissivity and storativity?",
       "SOLVED", "cooper_jacob_analysis",
       R"({"times":[5.0,50.0,500.0],"drawdowns":[0.35,0.8,1.25],"Q":"22 L/s","r":"30 m"})"},
      // Records a sentence each, opened by the pipe's name; the name of a pipe is no result.
      {"2 pipes in parallel, Qtot=180 L/s. P1: L=850m, D=250mm, C=120. P2: L=1200m, D=300mm, C=100. HW → hf "
       "betw. junctions?",
       "SOLVED", "parallel_pipes_hazen_williams",
       R"({"Q":"180 L/s","L":[850.0,1200.0],"D":[250.0,300.0],"C":[120.0,100.0]})"},
      {"Pipe P1: L=850m, D=250mm, C=120. P2: L=1200m, D=300mm, C=100. Q=180 L/s. Head loss in P1?",
       "NEEDS_INPUT", "parallel_pipes_hazen_williams",
       R"({"Q":"180 L/s","L":[850.0,1200.0],"D":[250.0,300.0],"C":[120.0,100.0]})"},
      // Two values of one unit in a record with no words to tell them apart.
      {"Three reservoirs are joined at one junction:\nA: 120 m, 1500 m, 400 mm\nB: 95 m, 2000 m, 300 mm\n"
       "C: 70 m, 2500 m, 250 mm\nAll pipes C = 120. What head will the junction settle at?",
       "NEEDS_INPUT", "three_reservoir_problem", "{}"},
      // A drawdown a line under its time is no record of a run begun a line above:
      // the records open their lines under the heading's ":", the 45 m before it apart.
      {"Observation well 45 m away gave these drawdowns:\n  10 min - 0.48 m\n  100 min - 0.91 m\n"
       "  1000 min - 1.34 m\nPumped at 18 L/s. Using the Cooper-Jacob straight line, what storativity?",
       "SOLVED", "cooper_jacob_analysis",
       R"({"times":[10.0,100.0,1000.0],"drawdowns":[0.48,0.91,1.34],"Q":"18 L/s","r":"45 m"})"},
      {"A drain 1.2 m wide at the base, sides sloping 2 across for every 1 up, dropping 1 m per kilometre, "
       "n = 0.030, carries 2.8 m³/s. How deep will it run?",
       "SOLVED", "normal_depth_trapezoidal", R"({"Q":"2.8 m³/s","b":"1.2 m","z":2.0,"S":0.001,"n":0.03})"},
      // The one flow of the question; "down" is no thing it is said of.
      {"A drain 1.2 m wide at the base, sides sloping 2 across for every 1 up, dropping 1 m per kilometre, "
       "n = 0.030. When 2.8 m³/s comes down it, how deep will it run?",
       "SOLVED", "normal_depth_trapezoidal", R"({"Q":"2.8 m³/s","b":"1.2 m","z":2.0,"S":0.001,"n":0.03})"},
      // A fall over the length it falls in, each with its unit; two such, which is the bed's is not sure.
      {"A concrete channel 1.2 m wide drops 1 m for every 500 m, n 0.015, and carries 0.9 m³/s. How deep will the "
       "water run?",
       "SOLVED", "normal_depth_rectangular", R"({"Q":"0.9 m³/s","b":"1.2 m","S":0.002,"n":0.015})"},
      {"A concrete channel 1.2 m wide drops 1 m for every 500 m and then 2 m in 300 m, n 0.015, and carries "
       "0.9 m³/s. How deep will the water run?",
       "NEEDS_INPUT", "normal_depth_rectangular", R"({"Q":"0.9 m³/s","n":0.015})"},
      // A grade has a sign a length per length does not say.
      {"Vertical parabolic curve: g1 = 0.03, leaving grade falls 2 m per 100 m, L = 200 m, PVI at station 1500 m, "
       "elevation of the PVI 120 m. Elevation at station 1450 m?",
       "NEEDS_INPUT", "vertical_parabolic_curve", R"({"g1":0.03})"},
      {"rect channel 3m wide 4.5 cumecs slope 0.2% n .014 normal depth?", "SOLVED", "normal_depth_rectangular",
       R"({"Q":"4.5 m^3/s","b":"3 m","S":0.002,"n":0.014})"},
      // "C: 120 (all pipes)"; node lines under a heading with its unit take
      // that unit, and without one a bare number after the colon is no demand.
      {"Hardy Cross (Hazen-Williams)\nPipes: 1-2, 2-3, 3-4, 4-1, 2-4\nLengths (m): 600, 500, 600, 500, 780\n"
       "Diameters (mm): 300, 200, 200, 250, 150\nC: 120 (all pipes)\nDemands (L/s):\nnode 1: 0\nnode 2: 40\n"
       "node 3: 60\nnode 4: 50\nFind: flow in each pipe",
       "SOLVED", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,4],[4,1],[2,4]],"L":[600.0,500.0,600.0,500.0,780.0],)"
       R"("D":[300.0,200.0,200.0,250.0,150.0],"C":[120.0,120.0,120.0,120.0,120.0],"demands":[0.0,0.04,0.06,0.05]})"},
      {"Hardy Cross (Hazen-Williams)\nPipes: 1-2, 2-3, 3-4, 4-1, 2-4\nLengths (m): 600, 500, 600, 500, 780\n"
       "Diameters (mm): 300, 200, 200, 250, 150\nC: 120 (all pipes)\nDemands:\nnode 1: 0\nnode 2: 40\n"
       "node 3: 60\nnode 4: 50\nFind: flow in each pipe",
       "NEEDS_INPUT", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,4],[4,1],[2,4]],"L":[600.0,500.0,600.0,500.0,780.0],)"
       R"("D":[300.0,200.0,200.0,250.0,150.0],"C":[120.0,120.0,120.0,120.0,120.0]})"},
      // A pipe sized by its material's letters ("300 mm DI"): the length of it is the other length.
      {"Rising main check - 2.4 km of 300 mm DI, Hazen-Williams C = 110, pumping 7.3 ML/day. What friction loss "
       "should go into the pump duty calc? Design sheet limit is 15 m.",
       "SOLVED", "hazen_williams_head_loss", R"({"Q":"7.3 ML/day","D":"300 mm","L":"2.4 km","C":110.0})"},
      // A node's value in brackets after its label.
      {"A network has four nodes. Water enters at node 1 and is drawn off at node 2 (0.040 m³/s), node 3 "
       "(0.060 m³/s) and node 4 (0.050 m³/s). The pipes are 1-2, 2-3, 4-3, 1-4 and 2-4, with lengths 600, 500, "
       "600, 500 and 780 m and diameters 300, 200, 200, 250 and 150 mm. All pipes have a Hazen-Williams C of 120. "
       "Using the Hardy Cross method, determine the flow in each pipe.",
       "SOLVED", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[4,3],[1,4],[2,4]],"L":[600.0,500.0,600.0,500.0,780.0],)"
       R"("D":[300.0,200.0,200.0,250.0,150.0],"C":[120.0,120.0,120.0,120.0,120.0],"demands":[0.0,0.04,0.06,0.05]})"},
      // One record a pipe, "1-2, 500 m of 300 mm;": its nodes, length and diameter; a record short of a value
      // places no record.
      {"Four-node network, water enters at node 1; draw-offs at node 2 (0.030 m³/s), node 3 (0.050 m³/s) and node 4 "
       "(0.040 m³/s). Pipes: 1-2, 500 m of 300 mm; 2-3, 400 m of 250 mm; 3-4, 500 m of 200 mm; 4-1, 400 m of 250 mm. "
       "C = 120 for all. Hardy Cross: flow in each pipe?",
       "SOLVED", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,4],[4,1]],"L":[500.0,400.0,500.0,400.0],"D":[300.0,250.0,200.0,250.0],)"
       R"("C":[120.0,120.0,120.0,120.0],"demands":[0.0,0.03,0.05,0.04]})"},
      {"Four-node network, water enters at node 1; draw-offs at node 2 (0.030 m³/s), node 3 (0.050 m³/s) and node 4 "
       "(0.040 m³/s). Pipes: 1-2, 500 m of 300 mm; 2-3, 400 m; 3-4, 500 m of 200 mm; 4-1, 400 m of 250 mm. "
       "C = 120 for all. Hardy Cross: flow in each pipe?",
       "NEEDS_INPUT", "hardy_cross_network", R"({"demands":[0.0,0.03,0.05,0.04]})"},
      // Lists in a row, then "respectively": each to the input its name names; names the units contradict
      // place none.
      {"Three pipes connect junctions P and Q in parallel. The lengths, diameters and C values of the pipes are "
       "600, 800 and 1000 m; 250, 300 and 350 mm; and 110, 120 and 130 respectively. The total flow is 200 L/s. "
       "Head loss?",
       "SOLVED", "parallel_pipes_hazen_williams",
       R"({"Q":"200 L/s","L":[600.0,800.0,1000.0],"D":[250.0,300.0,350.0],"C":[110.0,120.0,130.0]})"},
      {"Three pipes connect junctions P and Q in parallel. The diameters, lengths and C values of the pipes are "
       "600, 800 and 1000 m; 250, 300 and 350 mm; and 110, 120 and 130 respectively. The total flow is 200 L/s. "
       "Head loss?",
       "NEEDS_INPUT", "parallel_pipes_hazen_williams", R"({"Q":"200 L/s"})"},
      // Without the word, names and lists both closing with "and" say the same.
      {"Three pipes connect junctions P and Q in parallel. The lengths, diameters and C values of the pipes are "
       "600, 800 and 1000 m; 250, 300 and 350 mm; and 110, 120 and 130. The total flow is 200 L/s. Head loss?",
       "SOLVED", "parallel_pipes_hazen_williams",
       R"({"Q":"200 L/s","L":[600.0,800.0,1000.0],"D":[250.0,300.0,350.0],"C":[110.0,120.0,130.0]})"},
      // A list in mm is not the lengths in m, nor are the lists after it read in order.
      {"Three pipes connect junctions P and Q in parallel. The lengths, diameters and C values of the pipes are "
       "600, 800 and 1000 m; 250, 300 and 350 mm, 110, 120 and 130. The total flow is 200 L/s. Head loss?",
       "NEEDS_INPUT", "parallel_pipes_hazen_williams", R"({"Q":"200 L/s"})"},
      // Lines of a numbered pipe fill each list by the pipe's number, when every list has each pipe's value.
      {"Parallel mains\nTotal flow: 120 L/s\nPipe 1 length: 800 m\nPipe 1 diameter: 250 mm\nPipe 1 C: 110\n"
       "Pipe 2 length: 950 m\nPipe 2 diameter: 200 mm\nPipe 2 C: 130\nRequired: head loss (Hazen-Williams)",
       "SOLVED", "parallel_pipes_hazen_williams",
       R"({"Q":"120 L/s","L":[800.0,950.0],"D":[250.0,200.0],"C":[110.0,130.0]})"},
      // The contractions counted by the ends or sides that have one.
      {"Sharp-crested weir, crest 2 m long, with a contraction at each end; head 0.4 m, Cd 0.62. Discharge?",
       "SOLVED", "rectangular_weir_discharge", R"({"Cd":0.62,"b":"2 m","H":"0.4 m","contractions":2})"},
      {"Sharp-crested weir, crest 2 m long, contraction at one end only; head 0.4 m, Cd 0.62. Discharge?",
       "SOLVED", "rectangular_weir_discharge", R"({"Cd":0.62,"b":"2 m","H":"0.4 m","contractions":1})"},
      // A top water level (TWL) is the level; "2.4 km of 450 mm" the length of the pipe the diameter sizes.
      {"Three reservoirs feed a junction:\n- reservoir A, TWL 142.0 m, 2.4 km of 450 mm, C = 120\n"
       "- reservoir B, TWL 118.5 m, 1.8 km of 350 mm, C = 110\n- reservoir C, TWL 96.0 m, 3.1 km of 300 mm, C = 100\n"
       "What head do we get at the junction?",
       "SOLVED", "three_reservoir_problem",
       R"({"z":[142.0,118.5,96.0],"L":[2400.0,1800.0,3100.0],"D":[450.0,350.0,300.0],"C":[120.0,110.0,100.0]})"},
      // "No water is drawn off" at the junction agrees with the capability's own assumption.
      {"Three reservoirs at 120 m, 100 m and 80 m feed a junction through pipes 1000 m, 1500 m and 2000 m long of "
       "300 mm, 250 mm and 200 mm diameter, C = 120 for all. No water is drawn off at the junction. Junction head?",
       "SOLVED", "three_reservoir_problem",
       R"({"z":[120.0,100.0,80.0],"L":[1000.0,1500.0,2000.0],"D":[300.0,250.0,200.0],"C":[120.0,120.0,120.0]})"},
      // A pipe's C said "C of 120" in one record and "C = 110" in the next is the same place of both.
      {"Three reservoirs with water levels 120 m, 100 m and 80 m join at a junction. Pipe 1 is 1000 m long, 300 mm, "
       "C of 120; pipe 2 is 1500 m long, 250 mm, C = 110; pipe 3 is 2000 m long, 200 mm, C of 100. Head at the "
       "junction?",
       "SOLVED", "three_reservoir_problem",
       R"({"z":[120.0,100.0,80.0],"L":[1000.0,1500.0,2000.0],"D":[300.0,250.0,200.0],"C":[120.0,110.0,100.0]})"},
      // Names a labelling noun gives ("nodes N1 and N2") name those things in the asked line too.
      {"Parallel mains between nodes N1 and N2\nTotal flow: 120 L/s\nPipe 1 length: 800 m\nPipe 1 diameter: 250 mm\n"
       "Pipe 1 C: 110\nPipe 2 length: 950 m\nPipe 2 diameter: 200 mm\nPipe 2 C: 130\nRequired: head loss from N1 to N2",
       "SOLVED", "parallel_pipes_hazen_williams",
       R"({"Q":"120 L/s","L":[800.0,950.0],"D":[250.0,200.0],"C":[110.0,130.0]})"},
      {"Parallel mains\nTotal flow: 120 L/s\nPipe 1 length: 800 m\nPipe 1 diameter: 250 mm\nPipe 1 C: 110\n"
       "Pipe 2 length: 950 m\nPipe 2 diameter: 200 mm\nRequired: head loss (Hazen-Williams)",
       "NEEDS_INPUT", "parallel_pipes_hazen_williams", R"({"Q":"120 L/s"})"},
      // A heading that names the sides makes the number under it a ratio to 1.
      {"Trapezoidal canal - critical flow\nDesign discharge: 14.5 m³/s\nBed width: 4.0 m\nSide slope (V:H): 0.5\n"
       "Determine the critical depth.",
       "SOLVED", "critical_depth_trapezoidal", R"({"Q":"14.5 m³/s","b":"4.0 m","z":2.0})"},
      {"Channel design sheet\nDischarge (m³/s): 25\nBottom width (m): 5.0\nSide slope (H:V): 1.5:1\n"
       "Determine the critical depth.",
       "SOLVED", "critical_depth_trapezoidal", R"({"Q":"25 m³/s","b":"5.0 m","z":1.5})"},
      // A ratio given to a symbol the values pass reads ("S0", "So" for the bed slope S).
      {"Q = 2.2 m^3/s, b = 1.5 m, z = 1.5, S0 = 1:1000, n = 0.02. Uniform flow depth in the trapezoidal channel?",
       "SOLVED", "normal_depth_trapezoidal", R"({"Q":"2.2 m^3/s","b":"1.5 m","z":1.5,"S":0.001,"n":0.02})"},
      {"b = 1.5 m, z = 1.5, So = 1 in 1000, n = 0.02, y = 0.8 m. Discharge in the trapezoidal channel?", "SOLVED",
       "manning_trapezoidal_discharge", R"({"b":"1.5 m","y":"0.8 m","z":1.5,"S":0.001,"n":0.02})"},
      // Sides named in brackets right after a ratio order it.
      {"Trapezoidal channel, bottom width 3 m, side slope 1:1.5 (V:H), longitudinal slope 0.0004, n 0.025, flow "
       "depth 1.5 m. Discharge?",
       "SOLVED", "manning_trapezoidal_discharge", R"({"b":"3 m","y":"1.5 m","z":1.5,"S":0.0004,"n":0.025})"},
      // Sides named in square brackets are a heading too, and order a whole ratio after it.
      {"Canal\nDischarge [m3/s]: 14.5\nBed width [m]: 4.0\nSide slope [V:H]: 1:2\nFind: critical depth",
       "SOLVED", "critical_depth_trapezoidal", R"({"Q":"14.5 m3/s","b":"4.0 m","z":2.0})"},
      {"Drain D3 - section properties\nBed width [m]: 3.0\nFlow depth [m]: 1.25\nSide slopes [H:V]: 2:1\n"
       "Find: wetted perimeter [m]",
       "SOLVED", "trapezoidal_channel_section", R"({"b":"3.0 m","y":"1.25 m","z":2.0})"},
      {"A 6 m wide rectangular channel (n = 0.018, S0 = 0.0005) carries 22 m^3/s. Find the distance between the "
       "section where the depth is 3.0 m and the section at the dam, where it is 3.8 m.",
       "SOLVED", "gradually_varied_flow_length",
       R"({"Q":"22 m^3/s","b":"6 m","S0":0.0005,"n":0.018,"y1":"3.0 m","y2":"3.8 m"})"},
      // A depth said at section 1 or 2 is the depth at the first or the second section.
      {"A rectangular channel 4 m wide, bed slope 0.0012, n = 0.020, carries 8 m³/s. The depth is 2.2 m at section 2 "
       "and 1.8 m at section 1, upstream. Distance between the sections?",
       "SOLVED", "gradually_varied_flow_length",
       R"({"Q":"8 m³/s","b":"4 m","S0":0.0012,"n":0.02,"y1":"1.8 m","y2":"2.2 m"})"},
      // The depths at the places a question goes from and to are the first and the second.
      {"Rectangular channel 10 m wide, S0 = 0.001, n = 0.025, Q = 30 m3/s. How long is the reach from the section "
       "where the flow is 2.5 m deep to the section where it is 2.2 m deep?",
       "SOLVED", "gradually_varied_flow_length",
       R"({"Q":"30 m3/s","b":"10 m","S0":0.001,"n":0.025,"y1":"2.5 m","y2":"2.2 m"})"},
      // A length of a sized pipe is its length, no diameter; a hole sized in mm is an orifice.
      {"We laid 1.2 km of 450 mm sewer at 1 in 400; it runs 300 mm deep. n = 0.013. What flow does it carry?",
       "SOLVED", "manning_partially_full_pipe", R"({"D":"450 mm","y":"300 mm","S":0.0025,"n":0.013})"},
      // A fall over a length is no length; the length said as a path, with the fall, is no slope read.
      {"The longest path the water takes across the field is 400 m and it drops 8 m over that length. Time of "
       "concentration by Kirpich?",
       "NEEDS_INPUT", "kirpich_time_of_concentration", "{}"},
      // A pipe's size said across it is its diameter, never a channel's width.
      {"The council put a concrete drain pipe, 600 mm across, under our farm track. It slopes down about 1 in 250, and "
       "after heavy rain the water in it is about 40 cm deep. Its Manning's n is 0.013. Roughly how much water is it "
       "carrying then, in cubic metres a second?",
       "SOLVED", "manning_partially_full_pipe", R"({"D":"600 mm","y":"40 cm","S":0.004,"n":0.013})"},
      {"A concrete channel 600 mm across with vertical sides carries water 40 cm deep, slope 1 in 250, n = 0.013. How "
       "much water does it carry?",
       "SOLVED", "manning_rectangular_discharge", R"({"b":"600 mm","y":"40 cm","S":0.004,"n":0.013})"},
      {"A 30 mm hole, 1.5 m below the water level in the tank, Cd = 0.6. How much water flows out?", "SOLVED",
       "orifice_discharge", R"({"Cd":0.6,"d":"30 mm","h":"1.5 m"})"},
      // A wall's or a bank's size is the wall's: a figure a depth is checked against in a channel.
      {"Design check on culvert approach: rectangular channel 2.5 m wide, S = 0.002, n = 0.016, Q = 5 m3/s. Normal "
       "depth must stay below the 1.4 m wall. OK?",
       "SOLVED", "normal_depth_rectangular", R"({"Q":"5 m3/s","b":"2.5 m","S":0.002,"n":0.016})"},
      {"A smooth 6 m wall retains dry sand, phi = 30 deg, unit weight 18 kN/m3. Rankine active thrust?", "SOLVED",
       "rankine_active_thrust", R"({"phi":30.0,"gam":"18 kN/m3","H":"6 m"})"},
      // A height named before its value is no width of a channel; a wall's height stays the wall's.
      {"Rectangular channel 4 m wide, slope 0.001, n = 0.015, Q = 8 m3/s. Wall height is 2.0 m. Normal depth?",
       "NEEDS_INPUT", "normal_depth_rectangular", R"({"Q":"8 m3/s","S":0.001,"n":0.015})"},
      {"Retaining wall height: 5 m. Backfill phi = 32°, gamma = 19 kN/m3. Active thrust by Rankine?", "SOLVED",
       "rankine_active_thrust", R"({"phi":32.0,"gam":"19 kN/m3","H":"5 m"})"},
  };
  expect_answers(cases);
}

TEST(AskNeverWrong, EverydayAndSiteStoryWords) {
  const Case cases[] = {
      // "How deep" beside a depth already stated is no critical depth; the slow side
      // with the same energy is the alternate depth.
      {"Water runs 0.3 m deep in a 2 m wide channel carrying 2 m³/s. How deep would it be?",
       "NEEDS_INPUT", "critical_depth_rectangular", R"({"Q":"2 m³/s"})"},
      {"Water runs fast and shallow, 0.3 m deep, in a 2 m wide channel carrying 2 m³/s. How deep would it be on the "
       "slow side with the same energy?",
       "SOLVED", "alternate_depth_rectangular", R"({"Q":"2 m³/s","b":"2 m","y":"0.3 m"})", "y_alt"},
      // A storm's length that its hourly depths span restates them; one they do not span is refused.
      {"A storm lasting 3 hours gave rainfall of 10, 25, 15 and 5 mm in successive hours, and 20 mm of runoff. Phi "
       "index?", "NEEDS_INPUT", "phi_index", R"({"rain":[10.0,25.0,15.0,5.0],"dt":"1.0 h","R":"20 mm"})"},
      // "The whole 14 m" points back at the 14 m said before: one value.
      {"I want to run a 100 mm PVC pipe from the farm dam down to the stock troughs. It's 850 m long and the dam "
       "water sits 14 m higher than the outlet. The pipe shop says use a Hazen-Williams C of 140, and I'm happy to "
       "treat the whole 14 m as friction loss. How much water will it deliver?",
       "SOLVED", "hazen_williams_flow", R"({"hf":"14 m","D":"100 mm","L":"850 m","C":140.0})", "Q"},
      // What a rate starts with is its initial value, what it drops to its final one.
      {"In my field test the infiltration is starting with 75 mm per hour and is going down to 12 mm per hour, the "
       "decay constant k is 4 per hour. How much total water is infiltrated after 90 minutes?",
       "SOLVED", "horton_infiltration", R"({"f0":"75 mm/h","fc":"12 mm/h","k":"4 1/h","t":"90 min"})", "F"},
      {"The water level in the standpipe starts at 950 mm and drops to 400 mm in 8 minutes. Standpipe 10 mm across, "
       "sample 75 mm diameter and 120 mm long. Permeability?",
       "SOLVED", "falling_head_permeability",
       R"({"d":"10 mm","D":"75 mm","L":"120 mm","h1":"950 mm","h2":"400 mm","t":"8 min"})", "K"},
      // A hedge before a value leaves its name in reach.
      {"The tap fitting snapped off our rainwater tank and left a round hole 25 mm across near the bottom. The water "
       "is 1.6 m above the hole. How much water are we losing right now? I read the coefficient for a sharp-edged "
       "hole is about 0.61.",
       "SOLVED", "orifice_discharge", R"({"Cd":0.61,"d":"25 mm","h":"1.6 m"})", "Q"},
      // Starting the outflow at the first inflow says what the initial outflow
      // is when none is given; a value said for it is that value.
      {"We're building a new 60 m footbridge at the bottom of the reach. Inflow at 6-hour intervals: 20, 55, 110, "
       "160, 140, 105 m³/s. K = 12 h and X = 0.2. Routing with Muskingum at 6 h steps, starting the outflow at the "
       "first inflow, what peak outflow do we get at the bridge?",
       "SOLVED", "muskingum_routing",
       R"({"inflow":[20.0,55.0,110.0,160.0,140.0,105.0],"K":"12 h","X":0.2,"dt":"6 h"})"},
      {"Muskingum routing, K = 12 h, X = 0.2, dt = 6 h, inflow 20, 55, 110, 160, 140, 105 m³/s, starting the "
       "outflow at 15 m³/s. Peak outflow?",
       "SOLVED", "muskingum_routing",
       R"({"inflow":[20.0,55.0,110.0,160.0,140.0,105.0],"K":"12 h","X":0.2,"dt":"6 h","O1":"15 m³/s"})"},
      // A volume of the story that no close reading places tells nothing
      // between them, whichever reading leads.
      {"The refinery's new crude tank holds about 10,000 m³. It is 30 m in diameter and, when full, puts an average "
       "pressure of 150 kPa on its foundation. The middle of a soft clay layer lies 10 m below the tank base. By how "
       "much will the vertical stress there increase under the centre of the tank?",
       "SOLVED", "stress_below_circular_load", R"({"q":"150 kPa","a":"15 m","z":"10 m"})", "dsigma"},
      {"The new elevated tank holds 500 m³ and stands on square pad footings, each 2.5 m x 2.5 m and founded 1.5 m "
       "deep. The soil has c = 15 kPa and γ = 18 kN/m³, and Terzaghi's table gives Nc = 37.2, Nq = 22.5 and "
       "Nγ = 19.7. With a factor of safety of 3, what allowable bearing capacity does each pad have?",
       "SOLVED", "terzaghi_bearing_capacity",
       R"({"c":"15 kPa","gam":"18 kN/m³","B":"2.5 m","Df":"1.5 m","Nc":37.2,"Nq":22.5,"Ngamma":19.7,"shape":"square","FS":3.0})",
       "qa"},
      // The same value said twice is read once; two values that differ stay rivals.
      {"The new embankment sits on 4 m of clay over solid rock, so the water can only get out the top - a 4 m "
       "drainage path. The clay's cv is 8.5 × 10^-8 m²/s. How long until 90% of the settlement is over?",
       "SOLVED", "consolidation_time", R"({"cv":"8.5e-8 m²/s","Hdr":"4 m","U":0.9})", "t"},
      {"The new embankment sits on 6 m of clay over solid rock, so the water can only get out the top - a 4 m "
       "drainage path. The clay's cv is 8.5 × 10^-8 m²/s. How long until 90% of the settlement is over?",
       "NEEDS_INPUT", "consolidation_time", R"({"cv":"8.5e-8 m²/s","U":0.9})"},
      // "6 m of soft clay" is a thickness: a drainage path only with its drainage.
      {"There's 6 m of soft clay with sand layers above and below it, cv = 4 × 10⁻⁴ cm²/s. How many days until 90% "
       "of the settlement has happened?",
       "SOLVED", "consolidation_time", R"({"cv":"4e-4 cm²/s","Hdr":"3 m","U":0.9})", "t_days"},
      {"6 m of soft clay, cv = 4 × 10⁻⁴ cm²/s. How many days until 90% of the settlement has happened?",
       "NEEDS_INPUT", "consolidation_time", R"({"cv":"4e-4 cm²/s","U":0.9})"},
      // The groundwater of a slope is its water table.
      {"The hillside slopes at 25°; c = 5 kPa, phi = 30°, gamma = 19 kN/m³, slip plane 1.5 m deep. After rain the "
       "groundwater comes up to halfway between the plane and the surface. What's the factor of safety?",
       "SOLVED", "infinite_slope_factor_of_safety",
       R"({"c":"5 kPa","phi":30.0,"gam":"19 kN/m³","z":"1.5 m","beta":25.0,"m":0.5})", "FS"},
      {"The hillside slopes at 25°; c = 5 kPa, phi = 30°, gamma = 19 kN/m³, slip plane 1.5 m deep. After rain the "
       "groundwater rises well above the plane. What's the factor of safety?",
       "NEEDS_INPUT", "infinite_slope_factor_of_safety",
       R"({"c":"5 kPa","phi":30.0,"gam":"19 kN/m³","z":"1.5 m","beta":25.0})"},
      // "2.0 m down", "goes down 85 m": a depth, which no distance takes.
      {"The slope stands at 28° and there is a shallow slip plane about 2.0 m down, parallel to the face. The soil "
       "has c' = 5 kPa, φ' = 33° and a unit weight of 19.5 kN/m³. What is the factor of safety?",
       "SOLVED", "infinite_slope_factor_of_safety",
       R"({"c":"5 kPa","phi":33.0,"gam":"19.5 kN/m³","z":"2.0 m","beta":28.0})"},
      {"Our new borehole goes down 85 m into a confined sandstone aquifer with T = 450 m²/day and S = 4 × 10⁻⁴. A "
       "farmer's well stands 120 m from the borehole. If we pump 1,800 m³/day, how far will the water level in the "
       "farmer's well have dropped after 3 days?",
       "NEEDS_INPUT", "theis_drawdown", R"({"Q":"1800 m³/day","T":"450 m²/day","S":0.0004,"t":"3 day"})", "s"},
      // "12 litres a second" is a rate; "after two days" a time.
      {"My neighbour's new well, 120 m from ours, will pump 12 litres a second. The aquifer is confined, "
       "transmissivity 180 m²/day, storativity 0.0008. How far will the water in our well drop after 3 days of his "
       "pumping?",
       "SOLVED", "theis_drawdown", R"({"Q":"12 L/s","T":"180 m²/day","S":0.0008,"r":"120 m","t":"3 day"})", "s"},
      {"My neighbour is putting in a well 150 m from mine and will pump it at 25 L/s. The aquifer is confined, with a "
       "transmissivity of 450 m²/day and a storativity of 0.0002. After two days of pumping, how far will the water "
       "level in my well drop?",
       "SOLVED", "theis_drawdown", R"({"Q":"25 L/s","T":"450 m²/day","S":0.0002,"r":"150 m","t":"2 day"})", "s"},
      // Across a round thing is its diameter; across a strip its width.
      {"A round tank 12 m across puts 100 kPa on the ground. What is the vertical stress increase 5 m below its "
       "centre?",
       "SOLVED", "stress_below_circular_load", R"({"q":"100 kPa","a":"6 m","z":"5 m"})", "dsigma"},
      {"A strip footing 2 m across puts 100 kPa on the ground. What is the vertical stress increase 5 m below its "
       "centre?",
       "SOLVED", "stress_below_strip_load", R"({"q":"100 kPa","B":"2 m","z":"5 m"})", "dsigma"},
      {"A tank drains through a 40 mm hole with Cd = 0.62 under a head of 1.5 m. What is the discharge?", "SOLVED",
       "orifice_discharge", R"({"Cd":0.62,"d":"40 mm","h":"1.5 m"})", "Q"},
  };
  expect_answers(cases);
}

TEST(AskNeverWrong, ContextAndBlockingWords) {
  const Case cases[] = {
      // A meeting time, a section number in brackets, a raft's code and a road's length are of the story.
      {"A strip footing 2 m wide is founded 1.5 m deep in clay with c = 40 kPa, phi = 20 and unit weight 18 kN/m3. "
       "What is the ultimate bearing capacity? We need it for the 10:30 call.",
       "SOLVED", "strip_footing_bearing_capacity",
       R"({"c":"40 kPa","phi":20.0,"gam":"18 kN/m3","B":"2 m","Df":"1.5 m"})"},
      {"A strip footing 2 m wide is founded 1.5 m deep in clay with c = 40 kPa, phi = 20 and unit weight 18 kN/m3 "
       "(see the groundwater section (5.4) of the EIA). What is the ultimate bearing capacity?",
       "SOLVED", "strip_footing_bearing_capacity",
       R"({"c":"40 kPa","phi":20.0,"gam":"18 kN/m3","B":"2 m","Df":"1.5 m"})"},
      {"Pad R1: a strip footing 2 m wide founded 1.5 m deep in clay with c = 40 kPa, phi = 20 and unit weight "
       "18 kN/m3. What is the ultimate bearing capacity?",
       "SOLVED", "strip_footing_bearing_capacity",
       R"({"c":"40 kPa","phi":20.0,"gam":"18 kN/m3","B":"2 m","Df":"1.5 m"})"},
      {"A 1.2 km access road leads to a strip footing 2 m wide founded 1.5 m deep in clay with c = 40 kPa, phi = 20 "
       "and unit weight 18 kN/m3. What is the ultimate bearing capacity?",
       "SOLVED", "strip_footing_bearing_capacity",
       R"({"c":"40 kPa","phi":20.0,"gam":"18 kN/m3","B":"2 m","Df":"1.5 m"})"},
      // After a verb of extent "down" is the way a length runs: no depth, and a pipe's length where one is taken.
      {"The new trunk sewer for stage 2, 220 houses, runs 1.3 km down to the pump station. It's a 450 mm concrete "
       "pipe laid at 1 in 250, n = 0.013, running 300 mm deep at manhole MH-14. What flow is that carrying?",
       "SOLVED", "manning_partially_full_pipe", R"({"D":"450 mm","y":"300 mm","S":0.004,"n":0.013})"},
      {"The main runs 1.2 km down to the reservoir; it is a 300 mm pipe with C = 120 carrying 50 L/s. Head loss?",
       "SOLVED", "hazen_williams_head_loss", R"({"Q":"50 L/s","D":"300 mm","L":"1.2 km","C":120.0})"},
      // A second clause that says the first's verb again states a second value of its quantity; one that
      // says a new measure does not.
      {"My paddock lies between an irrigation canal and the river, 400 m apart. The water in the canal stands 6 m "
       "above the clay bed, and the river stands 4 m above it. K = 5 m/day, recharge 1.5 mm/day. How high above the "
       "clay will the water table get at its highest point between the two?",
       "SOLVED", "dupuit_flow_with_recharge",
       R"({"K":"5 m/day","h1":"6 m","h2":"4 m","L":"400 m","W":"1.5 mm/day"})"},
      {"A field lies between a canal and a river 400 m apart. The canal stands 6 m above the clay, and the river "
       "stands 4 m deep. K = 5 m/day, recharge 1.5 mm/day. How high above the clay will the water table get?",
       "NEEDS_INPUT", "dupuit_flow_with_recharge", R"({"K":"5 m/day","h1":"6 m","L":"400 m","W":"1.5 mm/day"})"},
      // Everyday words: the rain that soaks in, the soil that lets water through, what the ground can carry.
      {"A field lies between a canal and a river 400 m apart; heads above the clay 6 m at the canal and 4 m at the "
       "river. Rain soaks in at 2 mm per day and the sand lets water through at 8 m per day. Highest water table?",
       "SOLVED", "dupuit_flow_with_recharge", R"({"K":"8 m/day","h1":"6 m","h2":"4 m","L":"400 m","W":"2 mm/day"})"},
      {"How much can the ground carry under a 2 m wide strip footing founded 1.5 m deep in clay with c = 40 kPa, "
       "phi = 20 and unit weight 18 kN/m3? I mean the ultimate pressure, not the allowable.",
       "SOLVED", "strip_footing_bearing_capacity", R"({"c":"40 kPa","phi":20.0,"gam":"18 kN/m3","B":"2 m","Df":"1.5 m"})",
       "qu"},
      // Quotation marks around a phrase are no part of its words.
      {"My house is in the '1 in 100 year' flood zone. I'll live there for 30 years. What are the chances I see at "
       "least one flood that big?",
       "SOLVED", "flood_exceedance_risk", R"({"T":100.0,"n":30})"},
      {"My house is in the “100-year” flood zone. I'll live there for 30 years. What are the chances I see "
       "at least one flood that big?",
       "SOLVED", "flood_exceedance_risk", R"({"T":100.0,"n":30})"},
      // The asker's own failing negates no value; a bound on an acceptable risk is that risk.
      {"A question I can't get to balance: three reservoirs with water levels of 120 m, 100 m and 85 m are joined "
       "at a single junction by pipes 1500 m, 2000 m and 2500 m long, with diameters 400 mm, 300 mm and 300 mm, "
       "all with C = 120. What is the piezometric head at the junction?",
       "SOLVED", "three_reservoir_problem",
       R"({"z":[120.0,100.0,85.0],"L":[1500.0,2000.0,2500.0],"D":[400.0,300.0,300.0],"C":[120.0,120.0,120.0]})"},
      {"The client will accept no more than a 10% chance that the design flood is exceeded during the 50-year "
       "design life. What return period should the waterway opening be designed for?",
       "SOLVED", "design_return_period_for_risk", R"({"R":0.1,"n":50})"},
      // A tank's volume under a rival that lacks inputs.
      {"The refinery's new crude tank holds about 10,000 m³. It is 30 m in diameter and, when full, puts an "
       "average pressure of 150 kPa on its foundation. The middle of a soft clay layer lies 10 m below the tank "
       "base. By how much will the vertical stress there increase under the centre of the tank?",
       "SOLVED", "stress_below_circular_load", R"({"q":"150 kPa","a":"15 m","z":"10 m"})"},
      // ">=1 exceedance" is the words of the risk asked, no value.
      {"T=100 yr, n=50 yr \u2192 risk of \u22651 exceedance?", "SOLVED", "flood_exceedance_risk",
       R"({"T":100.0,"n":50.0})"},
      // The time it took to reach a steady state, where nothing is a time; an orchard's area; a well's depth.
      {"Irrigation well for a 40 ha orchard, 45 m deep in an unconfined gravel aquifer. After two days of pumping "
       "at 35 L/s the levels had steadied: the saturated thickness was 18.2 m in the observation well 15 m away and "
       "19.6 m in the one 60 m away. What hydraulic conductivity does that give, in metres per day?",
       "SOLVED", "thiem_unconfined_conductivity",
       R"({"Q":"35 L/s","r1":"15 m","r2":"60 m","h1":"18.2 m","h2":"19.6 m"})"},
      // Sections every 20 m along a road: the spacing, not the road's size.
      {"I've got cross-sections every 20 m along the driveway fill: 12.4, 18.6, 22.1, 19.8 and 15.3 m². Using "
       "average end areas, how much fill will I need?",
       "SOLVED", "earthwork_volume_end_areas", R"({"areas":[12.4,18.6,22.1,19.8,15.3],"d":"20 m"})"},
      // "42 m of frontage" sizes the street, not the footing; "both ends contracted" is 2 contractions.
      {"Six terraced houses, about 42 m of frontage, on strip footings. The footings are 1.8 m wide and go down "
       "1.2 m. Soil c = 8 kPa, phi = 30 deg, unit weight 18 kN/m3. What ultimate bearing capacity do we get?",
       "SOLVED", "strip_footing_bearing_capacity",
       R"({"c":"8 kPa","phi":30.0,"gam":"18 kN/m3","B":"1.8 m","Df":"1.2 m"})"},
      {"We've built a sharp-crested rectangular weir with the crest 1.5 m long and both ends contracted. The head "
       "over the crest read 320 mm. Taking Cd = 0.62, what flow are we passing?",
       "SOLVED", "rectangular_weir_discharge", R"({"Cd":0.62,"b":"1.5 m","H":"320 mm","contractions":2})"},
      {"A sharp-crested rectangular weir, crest 2 m long, one end contracted. Head 250 mm, Cd = 0.62. What flow?",
       "SOLVED", "rectangular_weir_discharge", R"({"Cd":0.62,"b":"2 m","H":"250 mm","contractions":1})"},
      // A place denied with the value of the place meant right after it: the offset is read.
      {"I have strip foundation of width 2.5 m with uniform pressure 120 kN per m2. I need the vertical stress "
       "increase at depth 3 m, but not under centre, at 1.5 m horizontal from the centre line. How much it is?",
       "SOLVED", "stress_below_strip_load", R"({"q":"120 kN/m2","B":"2.5 m","z":"3 m","x":"1.5 m"})"},
      // Denied with no place meant: the offset is not known, so nothing is solved.
      {"A strip footing 2.5 m wide carries a uniform pressure of 120 kPa. What is the vertical stress increase at a "
       "depth of 3 m, not under the centre?",
       "NEEDS_INPUT", "stress_below_strip_load", R"({"q":"120 kPa","B":"2.5 m","z":"3 m"})"},
      // A code heading what follows names a thing; asked for, it is still no result of the capability.
      {"Checking cutting slope C2: long slope at 22°, shallow slide 2.4 m deep, c' = 5 kPa, φ' = 30°, γ = 19.5 "
       "kN/m³, water table halfway up the slide depth, seepage parallel to slope. What FS does the infinite slope "
       "give?",
       "SOLVED", "infinite_slope_factor_of_safety",
       R"({"c":"5 kPa","phi":30.0,"gam":"19.5 kN/m³","z":"2.4 m","beta":22.0,"m":0.5})"},
      {"Long slope at 22°, shallow slide 2.4 m deep, c' = 5 kPa, φ' = 30°, γ = 19.5 kN/m³, water table halfway up "
       "the slide depth, seepage parallel to slope. Infinite slope C2?",
       "NEEDS_INPUT", "infinite_slope_factor_of_safety",
       R"({"c":"5 kPa","phi":30.0,"gam":"19.5 kN/m³","z":"2.4 m","beta":22.0,"m":0.5})"},
      // The "or not" of a yes-or-no question denies no value; "whether or not" before a statement still doubts it.
      {"A strip footing 2 m wide carries a uniform pressure of 150 kPa. Vertical stress increase 3 m below it, 1.5 m "
       "from the centreline? The allowable increase is 45 kPa. OK or not?",
       "SOLVED", "stress_below_strip_load", R"({"q":"150 kPa","B":"2 m","z":"3 m","x":"1.5 m"})"},
      {"Whether or not the strip footing is rigid: 2 m wide, uniform pressure of 150 kPa. Vertical stress increase "
       "3 m below it, 1.5 m from the centreline?",
       "NEEDS_INPUT", "stress_below_strip_load", R"({"q":"150 kPa","B":"2 m","z":"3 m","x":"1.5 m"})"},
      // Denying what the capability itself leaves out states its method; denying anything else still doubts.
      {"Annual maximum flows in m³/s: 312, 228, 405, 186, 274, 520, 341, 259, 198, 387. Gumbel 100-year flood, "
       "method of moments with no small-sample correction?",
       "SOLVED", "gumbel_design_flood",
       R"({"peaks":[312.0,228.0,405.0,186.0,274.0,520.0,341.0,259.0,198.0,387.0],"T":100.0})"},
      {"Annual maximum flows in m³/s: 312, 228, 405, 186, 274, 520, 341, 259, 198, 387. Gumbel 100-year flood "
       "with no frequency-factor correction?",
       "NEEDS_INPUT", "gumbel_design_flood",
       R"({"peaks":[312.0,228.0,405.0,186.0,274.0,520.0,341.0,259.0,198.0,387.0],"T":100.0})"},
      // A round tank "12 m across" pressing on the ground: the stress below its middle, not a conduit's section.
      {"Our farm is getting a new round water tank, 12 m across, and when full it presses on the ground with about "
       "110 kPa. How much extra pressure will the ground feel 4 m down, right under the middle of the tank?",
       "SOLVED", "stress_below_circular_load", R"({"q":"110 kPa","a":"6 m","z":"4 m"})"},
  };
  expect_answers(cases);
}

// Hydrology and groundwater said in everyday words: a rate at the start and
// the one it settles to, a time from the start ("the first hour"), water
// that goes into the ground as the depth infiltrated.
TEST(AskNeverWrong, HydrologyAndGroundwaterWords) {
  const Case cases[] = {
      {"Horton: the soil started at 60 mm/h and settled to 8 mm/h, decay constant 3 per hour. How much water soaks "
       "in during the first hour?",
       "SOLVED", "horton_infiltration", R"({"f0":"60 mm/h","fc":"8 mm/h","k":"3 1/h","t":"1 h"})", "F"},
      {"A lawn takes in 50 mm/h to begin with and 10 mm/h eventually; Horton decay rate 5 per hour. How much water "
       "goes into the ground in 2 hours?",
       "SOLVED", "horton_infiltration", R"({"f0":"50 mm/h","fc":"10 mm/h","k":"5 1/h","t":"2 h"})", "F"},
      // A rate per hour is no time of one hour.
      {"Horton curve: starts at 40 mm/h, drops off to 6 mm/h, k = 1.5 1/h. Infiltration rate in the first hour per "
       "hectare?",
       "NEEDS_INPUT", "horton_infiltration", R"({"f0":"40 mm/h","fc":"6 mm/h","k":"1.5 1/h"})"},
      // A layer twice the drainage path placed is the layer it was drawn from.
      {"A clay layer 8 m thick is drained at both its top and its bottom, so the drainage path length is 4 m. A wide "
       "fill raises the excess pore pressure uniformly by 80 kPa. cv = 5e-8 m²/s. Excess pore pressure 2 m below the "
       "top of the layer 300 days after loading?",
       "SOLVED", "excess_pore_pressure_isochrone",
       R"({"u0":"80 kPa","cv":"5e-8 m²/s","t":"300 day","Hdr":"4 m","z":"2 m"})", "u"},
      // "use" with its object left unsaid names no method.
      {"We design a culvert for a road which must work 50 years. The client accepts only 10 percent risk that the "
       "design flood is exceeded in this time. Which return period must I use for the design flood?",
       "SOLVED", "design_return_period_for_risk", R"({"R":0.1,"n":50})", "T"},
      // A slope "along that path" says where it holds, not a length.
      {"A small rural catchment has a longest flow path of 1.8 km and an average slope of 0.012 m/m along that path. "
       "Using the Kirpich formula, calculate the time of concentration in minutes.",
       "SOLVED", "kirpich_time_of_concentration", R"({"L":"1.8 km","S":0.012})"},
      // The flood whose return period is asked names that return period.
      {"We can live with a 10% chance of the flood being exceeded in the 30 years the bridge stands. How rare a "
       "flood should we design for?",
       "SOLVED", "design_return_period_for_risk", R"({"R":0.1,"n":30})", "T"},
      {"For a levee with a 40-year life and an acceptable risk of 15%, find the return period of the flood to design "
       "for.",
       "SOLVED", "design_return_period_for_risk", R"({"R":0.15,"n":40})", "T"},
      // "at piezometer 1" labels the value of h1 (s1), as h1 is the head at r1.
      {"Steady test, unconfined aquifer\nPumping rate: 20 L/s\nPiezometer 1 distance: 12 m\nPiezometer 2 distance: 48 "
       "m\nSaturated thickness at piezometer 1: 15.3 m\nSaturated thickness at piezometer 2: 16.1 m\nFind: hydraulic "
       "conductivity",
       "SOLVED", "thiem_unconfined_conductivity",
       R"({"Q":"20 L/s","r1":"12 m","r2":"48 m","h1":"15.3 m","h2":"16.1 m"})", "K"},
      {"Thiem, confined aquifer. Q = 2000 m3/day. Drawdown at piezometer 1: 3.1 m. Drawdown at piezometer 2: 1.2 m. "
       "Distance to piezometer 1: 10 m. Distance to piezometer 2: 50 m. Transmissivity?",
       "SOLVED", "thiem_confined_transmissivity",
       R"({"Q":"2000 m3/day","r1":"10 m","r2":"50 m","s1":"3.1 m","s2":"1.2 m"})", "T"},
      // The years a flood can come in: a lease or a loan as a design life.
      {"Our shop sits in the 50-year flood area and we've signed a 10-year lease. What are the chances of at least one "
       "such flood during the lease?",
       "SOLVED", "flood_exceedance_risk", R"({"T":50.0,"n":10})", "risk"},
      {"Three layers in series, 1.5 m, 0.8 m and 2.2 m thick with k = 2e-5, 5e-7 and 8e-6 m/s, area 250 m2, head loss "
       "3.4 m. What seepage flow passes?",
       "SOLVED", "darcy_flow_layered_soil",
       R"({"H":[1.5,0.8,2.2],"K":[2e-05,5e-07,8e-06],"A":"250 m2","dh":"3.4 m"})", "Q"},
      // The seepage velocity stays a result the capability does not give.
      {"Three layers in series, 1.5 m, 0.8 m and 2.2 m thick with k = 2e-5, 5e-7 and 8e-6 m/s, area 250 m2, head loss "
       "3.4 m. What is the seepage velocity?",
       "NEEDS_INPUT", "darcy_flow_layered_soil",
       R"({"H":[1.5,0.8,2.2],"K":[2e-05,5e-07,8e-06],"A":"250 m2","dh":"3.4 m"})"},
      {"Green-Ampt: K = 1.1 cm/h, suction 11 cm, moisture deficit 0.3. How much water is infiltrate in total after 2 "
       "hours?",
       "SOLVED", "green_ampt_infiltration", R"({"K":"1.1 cm/h","psi":"11 cm","dtheta":0.3,"t":"2 h"})", "F"},
      // Boreholes named "BH-A" are wells; the last point, with no rate, in a
      // sentence of its own, is the point asked about.
      {"Confined aquifer with T = 650 m²/day and S = 2.5 × 10^-4. BH-A at (0, 0) pumps 900 m³/day, BH-B at (350, 0) "
       "pumps 650 m³/day and BH-C at (150, 420) pumps 500 m³/day. The old school well is at (180, 150). How much "
       "drawdown will it see 2 days after the pumps start?",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,350.0,150.0],"wy":[0.0,0.0,420.0],"Qs":[900.0,650.0,500.0],"T":"650 m²/day","S":0.00025,)"
       R"("t":"2 day","x0":"180.0 m","y0":"150.0 m"})", "s"},
      // In the same sentence as the wells it may be one more well: nothing is placed for it.
      {"Confined aquifer with T = 650 m²/day and S = 2.5 × 10^-4. Well A at (0, 0) pumps 900 m³/day, well B at (350, "
       "0) pumps 650 m³/day, well C at (150, 420) pumps 500 m³/day and well D at (180, 150). How much drawdown after 2 "
       "days?",
       "NEEDS_INPUT", "well_field_drawdown",
       R"({"wx":[0.0,350.0,150.0,180.0],"wy":[0.0,0.0,420.0,150.0],"T":"650 m²/day","S":0.00025,"t":"2 day"})"},
      // "Q25" is Q_T for T = 25 years; beside another return period it is refused.
      {"Log-Pearson III, annual maxima 212, 340, 185, 276, 410, 298, 156, 365, 244, 318, 289, 227 m³/s, T = 25 years. "
       "Required: Q25 [m³/s]",
       "SOLVED", "log_pearson_iii_design_flood",
       R"({"peaks":[212.0,340.0,185.0,276.0,410.0,298.0,156.0,365.0,244.0,318.0,289.0,227.0],"T":25.0})", "Q_T"},
      {"Gumbel: annual maxima 212, 340, 185, 276, 410, 298, 156, 365, 244, 318, 289, 227 m³/s, return period 50 yr. "
       "Q100?",
       "NEEDS_INPUT", "gumbel_design_flood",
       R"({"peaks":[212.0,340.0,185.0,276.0,410.0,298.0,156.0,365.0,244.0,318.0,289.0,227.0],"T":50.0})"},
      // A pipe's capacity is what the peak runoff is checked against.
      {"Drainage check: catchment 4.2 ha, C = 0.65, design storm intensity 72 mm/h. Existing outfall pipe capacity 500 "
       "L/s. Peak runoff by rational method in L/s? Does it exceed the pipe capacity?",
       "SOLVED", "rational_method_peak_runoff", R"({"C":0.65,"i":"72 mm/h","A":"4.2 ha"})", "Q_Ls"},
      // "is 700 enough?" checks the result against the designer's figure; it is no input.
      {"Checking the spillway design flood. Annual maximum flows at the gauge (m³/s): 412, 287, 535, 368, 449, 301, "
       "622, 395, 356, 478, 264, 511, 430, 341, 389. Designer has adopted 700 m³/s for the 100-year flood. What does "
       "Gumbel give for T = 100 years, and is 700 enough?",
       "SOLVED", "gumbel_design_flood",
       R"({"peaks":[412.0,287.0,535.0,368.0,449.0,301.0,622.0,395.0,356.0,478.0,264.0,511.0,430.0,341.0,389.0],)"
       R"("T":100.0})", "Q_T"},
      // Heads labelled by the water bodies, named in that order before: h1 and h2 in order.
      {"Aquifer between a river and a lake 600 m apart, K 12 m/day, recharge 2 mm/day. Head at the river: 12 m. Head "
       "at the lake: 9 m. How far from the river is the groundwater divide?",
       "SOLVED", "dupuit_flow_with_recharge",
       R"({"K":"12 m/day","h1":"12 m","h2":"9 m","L":"600 m","W":"2 mm/day"})", "x_divide"},
      // Labelled the other way round, the order does not say which head is at x = 0.
      {"Aquifer between a river and a lake 600 m apart, K 12 m/day, recharge 2 mm/day. Head at the lake: 9 m. Head "
       "at the river: 12 m. How far from the river is the groundwater divide?",
       "NEEDS_INPUT", "dupuit_flow_with_recharge", R"({"K":"12 m/day","W":"2 mm/day"})"},
      // Gauges labelled G1, G2, ... after a heading: one series, its values
      // the rainfall, whatever a label could name elsewhere (g1, g2 grades).
      {"On the local grid (km) the boundary runs through (0, 0), (12, 0), (15, 8), (7, 14) and (-2, 9). The gauges "
       "recorded: G1 at (3, 3) 42 mm, G2 at (10, 3) 55 mm, G3 at (11, 9) 61 mm, and G4 outside the catchment at (16, "
       "14) 70 mm. Thiessen mean rainfall?",
       "SOLVED", "thiessen_polygon_rainfall",
       R"({"gx":[3.0,10.0,11.0,16.0],"gy":[3.0,3.0,9.0,14.0],"rain":[42.0,55.0,61.0,70.0],)"
       R"("bx":[0.0,12.0,15.0,7.0,-2.0],"by":[0.0,0.0,8.0,14.0,9.0]})", "mean"},
      // The depth a unit hydrograph is for, as its ordinates count: read; another depth blocks.
      {"The ordinates of a 2-hour unit hydrograph (10 mm of excess rainfall) are 0, 12, 38, 55, 42, 27, 15, 7 and 0 "
       "m³/s. Excess rainfall of 1.5 cm, 2.8 cm and 0.9 cm in three successive 2-hour periods. Base flow 8 m³/s. Peak "
       "discharge?",
       "SOLVED", "unit_hydrograph_convolution",
       R"({"excess":[1.5,2.8,0.9],"uh":[0.0,12.0,38.0,55.0,42.0,27.0,15.0,7.0,0.0],"baseflow":"8 m³/s"})", "peak"},
      {"The ordinates of a 2-hour unit hydrograph (25 mm of excess rainfall) are 0, 12, 38, 55, 42, 27, 15, 7 and 0 "
       "m³/s. Excess rainfall of 1.5 cm, 2.8 cm and 0.9 cm in three successive 2-hour periods. Base flow 8 m³/s. Peak "
       "discharge?",
       "NEEDS_INPUT", "unit_hydrograph_convolution",
       R"({"uh":[0.0,12.0,38.0,55.0,42.0,27.0,15.0,7.0,0.0],"baseflow":"8 m³/s"})"},
      // "peak total inflow" asks for a total the deconvolution never mentions: no need to say "convolution".
      {"On site at the detention basin (about 85,000 m³ of storage). For the check storm we have three hours of "
       "excess rainfall: 1.2 cm, 2.8 cm and 0.9 cm. The catchment's 1-hour unit hydrograph, hourly from the start, "
       "is 0, 8, 22, 35, 28, 18, 10, 4, 0 m³/s per cm. Base flow in the creek is 6 m³/s. What peak total inflow "
       "will reach the basin?",
       "SOLVED", "unit_hydrograph_convolution",
       R"({"excess":[1.2,2.8,0.9],"uh":[0.0,8.0,22.0,35.0,28.0,18.0,10.0,4.0,0.0],"baseflow":"6 m³/s"})", "peak"},
  };
  expect_answers(cases);
}

TEST(AskNeverWrong, NegationsThatDenyNoValue) {
  const Case cases[] = {
      // What the capability assumes, said as left out before or after its words.
      {"Rankine active thrust on a 5 m smooth vertical wall, phi 26 degrees, c = 8 kPa, gamma 18.5 kN/m3, "
       "surcharge 12 kPa (tension zone not counted).",
       "SOLVED", "rankine_active_thrust", R"({"phi":26.0,"gam":"18.5 kN/m3","H":"5 m","c":"8 kPa","q":"12 kPa"})"},
      {"Rankine active thrust on a 5 m smooth vertical wall, phi 26 degrees, c = 8 kPa, gamma 18.5 kN/m3, "
       "surcharge 12 kPa, ignoring the tension zone.",
       "SOLVED", "rankine_active_thrust", R"({"phi":26.0,"gam":"18.5 kN/m3","H":"5 m","c":"8 kPa","q":"12 kPa"})"},
      {"Three reservoirs A, B and C with water levels 120 m, 95 m and 70 m are joined to one junction by pipes "
       "2400 m, 1800 m and 3100 m long, 400 mm, 300 mm and 350 mm in diameter, C 120, 110 and 130, with no "
       "off-take at the junction. Find the junction head.",
       "SOLVED", "three_reservoir_problem",
       R"({"z":[120.0,95.0,70.0],"L":[2400.0,1800.0,3100.0],"D":[400.0,300.0,350.0],"C":[120.0,110.0,130.0]})"},
      // "No. of" counts; a bound said of words or of a figure set aside only limits.
      {"Casagrande cup\nNo. of blows | Moisture content (%)\n15 | 52.8\n21 | 50.6\n28 | 48.9\n36 | 47.1\n"
       "Plastic limit (%): 24.3\nRequired: Plasticity index (%)",
       "SOLVED", "liquid_limit_flow_curve", R"({"blows":[15.0,21.0,28.0,36.0],"w":[52.8,50.6,48.9,47.1],"PL":24.3})"},
      {"Hydraulic jump in a rectangular basin 5 m wide, Q = 18 m3/s, upstream depth 0.45 m. The sequent depth must "
       "not exceed the tailwater or the jump sweeps out. Sequent depth?",
       "SOLVED", "hydraulic_jump_rectangular", R"({"Q":"18 m3/s","b":"5 m","y1":"0.45 m"})"},
      {"Hydraulic jump in a rectangular basin 5 m wide, Q = 18 m3/s, upstream depth 0.45 m. The sequent depth should "
       "not be more than 2.3 m. Sequent depth?",
       "SOLVED", "hydraulic_jump_rectangular", R"({"Q":"18 m3/s","b":"5 m","y1":"0.45 m"})"},
      // The result not asked, named after a comma's "not".
      {"Strip footing 1.2 m wide, 1 m deep, c = 10 kPa, phi = 28 degrees, unit weight 18 kN/m3. I need the "
       "ultimate bearing capacity, not the allowable.",
       "SOLVED", "strip_footing_bearing_capacity", R"({"c":"10 kPa","phi":28.0,"gam":"18 kN/m3","B":"1.2 m","Df":"1 m"})",
       "qu"},
      // A negation that changes a value, or leaves out what the capability reads, still refuses.
      {"Hydraulic jump in a rectangular basin, not 5 m but 6 m wide, Q = 18 m3/s, upstream depth 0.45 m. "
       "Sequent depth?",
       "NEEDS_INPUT", "hydraulic_jump_rectangular", R"({"Q":"18 m3/s"})"},
      {"Hydraulic jump in a rectangular basin 5 m wide, Q = 18 m3/s. The sequent depth must not exceed the allowed "
       "value of 2.3 m. Sequent depth?", "NEEDS_INPUT", "hydraulic_jump_rectangular", R"({"Q":"18 m3/s"})"},
      {"Rankine active thrust on a 5 m smooth vertical wall, phi 26 degrees, c = 8 kPa, gamma 18.5 kN/m3, no "
       "surcharge.",
       "NEEDS_INPUT", "rankine_active_thrust", R"({"phi":26.0,"gam":"18.5 kN/m3","H":"5 m","c":"8 kPa"})"},
      // A refused form shows no list that a value left unplaced could belong to; a layer said the
      // other way round ("clay at 17.8 kN/m³ for 6 m") is still a whole layer.
      {"Borehole log: 2.5 m of made ground at 18 kN/m³, then 4.0 m of sand at 19.5 kN/m³, then soft clay at "
       "17.8 kN/m³ for 6 m. Standing water at 1.8 m. Vertical effective stress at 9.0 m depth, where the U100 "
       "sample was taken?",
       "SOLVED", "effective_stress_at_depth", R"({"H":[2.5,4.0,6.0],"gam":[18.0,19.5,17.8],"zw":"1.8 m","z":"9.0 m"})"},
      {"Borehole log: 2.5 m of made ground at 18 kN/m³, then 4.0 m of sand at 19.5 kN/m³, then soft clay at "
       "17.8 kN/m³, for 6 m. Standing water at 1.8 m. Vertical effective stress at 9.0 m depth, where the U100 "
       "sample was taken?",
       "NEEDS_INPUT", "effective_stress_at_depth", "{}"},
      // The form keeps no value of the clause whose negation the reader cannot follow.
      {"Rankine active: wall 5 m high, smooth vertical, level backfill, phi 26 deg, c 8 kPa, gamma 18.5 kN/m3, "
       "surcharge 12 kPa not counted. Total active thrust?",
       "NEEDS_INPUT", "rankine_active_thrust", R"({"phi":26.0,"gam":"18.5 kN/m3","H":"5 m","c":"8 kPa"})"},
      {"Three reservoirs with water levels 120 m, 95 m and 70 m; reservoir C is not 70 m but 75 m. Pipes 1500, 900 "
       "and 2100 m long, 400, 300 and 250 mm, all C = 110. Piezometric head at the junction?",
       "NEEDS_INPUT", "three_reservoir_problem", R"({})"},
      // The asker's doubt about the method denies no value; a doubt about a value is no method's.
      {"In rectangular channel of 4 m width the discharge is 6 m3 per s and the depth after the sluice gate is 0.35 "
       "m. Which is the alternate depth with the same specific energy? I am not sure how to find it.",
       "SOLVED", "alternate_depth_rectangular", R"({"Q":"6 m3/s","b":"4 m","y":"0.35 m"})"},
      {"Rectangular channel 4 m wide, Q = 6 m3/s, depth 0.35 m, I am not sure. Alternate depth?",
       "NEEDS_INPUT", "alternate_depth_rectangular", R"({"Q":"6 m3/s","b":"4 m","y":"0.35 m"})"},
      // A horizontal surface is a level backfill.
      {"A vertical wall 2.4 m high is pushed against a dry cohesionless sand with a horizontal surface. The sand has "
       "a unit weight of 18.5 kN/m³ and an angle of internal friction of 34°, and the wall friction angle is 15°. "
       "Using Coulomb's theory, determine the passive earth pressure coefficient.",
       "SOLVED", "coulomb_passive_thrust", R"({"phi":34.0,"delta":15.0,"beta":0.0,"gam":"18.5 kN/m³","H":"2.4 m"})"},
      // The way turned down is a result not asked; a preference with no value after it changes none.
      {"Cut areas at 20 m spacing: 0, 24.6, 41.3, 55.8, 48.2, 30.5 and 12.7 m². I'd like the prismoidal figure "
       "rather than end areas: what volume of cut?",
       "SOLVED", "earthwork_volume_end_areas", R"({"areas":[0.0,24.6,41.3,55.8,48.2,30.5,12.7],"d":"20 m"})",
       "V_prismoidal"},
      {"Cut areas at 20 m spacing: 0, 24.6, 41.3, 55.8, 48.2, 30.5 and 12.7 m². I want end areas rather than the "
       "prismoidal rule: what volume of cut?",
       "SOLVED", "earthwork_volume_end_areas", R"({"areas":[0.0,24.6,41.3,55.8,48.2,30.5,12.7],"d":"20 m"})",
       "V_end_area"},
      {"A 12 m soft normally consolidated clay layer: effective vertical stress at the top 30 kPa, submerged unit "
       "weight 7.5 kN/m³, uniform added stress 110 kPa, Cc = 0.45, e0 = 1.25. Integrating over the depth rather "
       "than using one mid-layer, what settlement?",
       "SOLVED", "thick_clay_layer_settlement",
       R"({"H":"12 m","s_top":"30 kPa","gsub":"7.5 kN/m³","ds":"110 kPa","Cc":0.45,"e0":1.25})", "S"},
      {"The crest curve at IP ch 1+460.000, RL 84.250, joins a +3.2% grade to a −1.8% grade with a 240 m vertical "
       "curve. What's the finished road level at ch 1+395.500? I'm on site from 7:30 if you'd rather call.",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":0.032,"g2":-0.018000000000000002,"L":"240 m","PVI":"1+460.000","elev_PVI":"84.250 m","x":"1+395.500"})"},
      // The value a later one replaces is replaced, in its own unit.
      {"A 12 m soft normally consolidated clay layer: effective vertical stress at the top 30 kPa, submerged unit "
       "weight 7.5 kN/m³, uniform added stress 110 kPa, Cc = 0.45, e0 = 1.25. Use a submerged unit weight of 8 "
       "rather than 7.5 kN/m³. What settlement?",
       "SOLVED", "thick_clay_layer_settlement",
       R"({"H":"12 m","s_top":"30 kPa","gsub":"8 kN/m³","ds":"110 kPa","Cc":0.45,"e0":1.25})"},
      {"The crest curve at IP ch 1+460.000, RL 84.250, joins a +3.2% grade to a −1.8% grade with a 240 m vertical "
       "curve. What's the finished road level at ch 1+395.500? I'd rather you took the PVI at ch 1+480.",
       "NEEDS_INPUT", "vertical_parabolic_curve", R"({"L":"240 m"})"},
  };
  expect_answers(cases);
}

TEST(AskNeverWrong, PointsWrittenAsPairs) {
  const Case cases[] = {
      // Points each with a pumping rate are the wells whatever they are called; the one left,
      // named by the asking clause, is where the drawdown is asked.
      {"Confined aquifer T = 450 m²/day, S = 2×10⁻⁴, site grid coordinates: W1 (0, 0) pumping 1200 m³/day, "
       "W2 (250, 0) at 900 m³/day and W3 (120, 200) at 1500 m³/day. What drawdown will we have at the lift pit at "
       "(130, 60) after 2 days?",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,250.0,120.0],"wy":[0.0,0.0,200.0],"Qs":[1200.0,900.0,1500.0],"T":"450 m²/day","S":0.0002,)"
       R"("t":"2 day","x0":"130.0 m","y0":"60.0 m"})"},
      // Points written at once after "they" are as many as the wells counted before them; one rate
      // said for each fills every well's; the asking clause's pair is the point; the dig's plan is context.
      {"We're dewatering the basement dig for an office block: excavation 40 m × 24 m, 7 m deep. There are four "
       "wells, one at each corner; taking one corner as the origin they sit at (0, 0), (40, 0), (40, 24) and "
       "(0, 24) m. Each pumps 650 m³/day, T = 0.012 m²/s, S = 5 × 10⁻⁴. What drawdown will we have at the centre "
       "of the excavation, (20, 12), after 3 days of pumping?",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,40.0,40.0,0.0],"wy":[0.0,0.0,24.0,24.0],"Qs":[650.0,650.0,650.0,650.0],"T":"0.012 m²/s",)"
       R"("S":0.0005,"t":"3 day","x0":"20.0 m","y0":"12.0 m"})"},
      // Another number of points than of wells, or a count said after points of another thing: no list.
      {"There are four wells; they are at (0, 0), (40, 0) and (40, 24) m. Each pumps 650 m³/day, T = 0.012 m²/s, "
       "S = 5e-4. What drawdown at the point (20, 12) after 3 days?",
       "NEEDS_INPUT", "well_field_drawdown", R"({"T":"0.012 m²/s","S":0.0005,"t":"3 day","x0":"20.0 m","y0":"12.0 m"})"},
      {"The excavation corners are at (0, 0), (40, 0), (40, 24) and (0, 24) m; four wells pump 650 m³/day each. "
       "T = 0.012 m²/s, S = 5e-4. What drawdown at (20, 12) after 3 days?",
       "NEEDS_INPUT", "well_field_drawdown", R"({"T":"0.012 m²/s","S":0.0005,"t":"3 day"})"},
      // Points labelled W1, W2, ... as many as the wells counted before them in their sentence are the
      // wells; labels of another letter name other things.
      {"Four deep wells at the corners, on our grid W1 (0, 0), W2 (40, 0), W3 (40, 30), W4 (0, 30) m, pumping "
       "600, 600, 700 and 500 m³/day. T = 0.005 m²/s, S = 4e-4. What drawdown at the middle, (20, 15), after 2 days?",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,40.0,40.0,0.0],"wy":[0.0,0.0,30.0,30.0],"Qs":[600.0,600.0,700.0,500.0],"T":"0.005 m²/s",)"
       R"("S":0.0004,"t":"2 day","x0":"20.0 m","y0":"15.0 m"})"},
      {"Three wells around the pit, site grid P1 (0, 0), P2 (50, 0), P3 (25, 40) m, pumping 700, 900 and "
       "600 m³/day. T = 0.01 m²/s, S = 3e-4. What drawdown at the pit centre, (25, 15), after 4 days?",
       "NEEDS_INPUT", "well_field_drawdown", R"({"Qs":[700.0,900.0,600.0],"T":"0.01 m²/s","S":0.0003,"t":"4 day"})"},
      // The asking clause points back ("it") to the point of the sentence before; naming a place of
      // its own, it does not.
      {"Three wells are running: W1 at (0, 0) pumping 1800 m³/day, W2 at (250, 0) at 2400 m³/day, W3 at "
       "(120, 180) at 1500 m³/day. T = 0.012 m²/s, S = 2.5 × 10⁻⁴. The corner of the neighbour's building is at "
       "(300, 220). How much drawdown will it see after 5 days of pumping?",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,250.0,120.0],"wy":[0.0,0.0,180.0],"Qs":[1800.0,2400.0,1500.0],"T":"0.012 m²/s",)"
       R"("S":0.00025,"t":"5 day","x0":"300.0 m","y0":"220.0 m"})"},
      {"Three wells are running: W1 at (0, 0) pumping 1800 m³/day, W2 at (250, 0) at 2400 m³/day, W3 at "
       "(120, 180) at 1500 m³/day. T = 0.012 m²/s, S = 2.5 × 10⁻⁴. An observation borehole is at (300, 220). "
       "What drawdown will it have at the site office after 5 days?",
       "NEEDS_INPUT", "well_field_drawdown", R"({"T":"0.012 m²/s","S":0.00025,"t":"5 day"})"},
      // Coordinates with their unit; a monitoring bore named again when the drawdown is asked.
      {"Two boreholes, one at (0, 0) pumping 1000 m³/d and one at (200 m, 100 m) pumping 800 m³/d; "
       "T = 600 m²/day, S = 3e-4. The monitoring bore is at (100, 50). What is the drawdown at the monitoring "
       "bore after 3 days?",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,200.0],"wy":[0.0,100.0],"Qs":[1000.0,800.0],"T":"600 m²/day","S":0.0003,"t":"3 day",)"
       R"("x0":"100.0 m","y0":"50.0 m"})"},
      // A heading with its unit and the axes' order names the points after its colon.
      {"Thiessen mean rainfall. Catchment boundary vertices (x, y) in km: (0, 0), (10, -1), (14, 4), (12, 10), "
       "(5, 11), (0, 7). Gauges: G1 at (2, 3) 48 mm, G2 at (8, 2) 62 mm, G3 at (6, 8) 55 mm, G4 at (11, 7) 71 mm.",
       "SOLVED", "thiessen_polygon_rainfall",
       R"({"gx":[2.0,8.0,6.0,11.0],"gy":[3.0,2.0,8.0,7.0],"rain":[48.0,62.0,55.0,71.0],)"
       R"("bx":[0.0,10.0,14.0,12.0,5.0,0.0],"by":[0.0,-1.0,4.0,10.0,11.0,7.0]})"},
      // "The others" go on from the point before; one rate said of each well is every well's.
      {"Taking the SW well as (0, 0) with x east and y north, the others are at (48, 0), (48, 32) and (0, 32); "
       "all four pump 260 m³/day. T = 390 m²/day, S = 0.0002. The lift pit is at (12, 10). What drawdown at the "
       "lift pit after 3 days?",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,48.0,48.0,0.0],"wy":[0.0,0.0,32.0,32.0],"Qs":[260.0,260.0,260.0,260.0],"T":"390 m²/day",)"
       R"("S":0.0002,"t":"3 day","x0":"12.0 m","y0":"10.0 m"})"},
      {"Four wells at (0, 0), (48, 0), (48, 32) and (0, 32) pump 1040 m³/day in total. T = 390 m²/day, "
       "S = 0.0002. Drawdown at (24, 16) after 3 days?",
       "NEEDS_INPUT", "well_field_drawdown",
       R"({"wx":[0.0,48.0,48.0,0.0],"wy":[0.0,0.0,32.0,32.0],"T":"390 m²/day","S":0.0002,"t":"3 day",)"
       R"("x0":"24.0 m","y0":"16.0 m"})"},
      // A point of the wells' name without a rate, named where the drawdown is asked, is no well;
      // rates said after the wells' names go to those wells, in the wells' order.
      {"Three production boreholes: BH1 at (0, 0), BH2 at (420, 80), BH3 at (150, -360). Planned rates are BH3 "
       "1500 m³/day, BH1 1800 m³/day and BH2 2400 m³/day. The aquifer is confined, T = 0.012 m²/s, "
       "S = 2.5 × 10⁻⁴. The neighbour's old farm well sits at (230, -120). After 3 days of pumping, how much "
       "drawdown should we expect at that farm well?",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,420.0,150.0],"wy":[0.0,80.0,-360.0],"Qs":[1800.0,2400.0,1500.0],"T":"0.012 m²/s",)"
       R"("S":0.00025,"t":"3 day","x0":"230.0 m","y0":"-120.0 m"})"},
      {"Wells: well A at (0, 0), well B at (350, 0), well C at (150, 420). Rates: well A 900 m³/day, well B "
       "650 m³/day, well C 500 m³/day, but well B was later raised to 800 m³/day. T = 650 m²/day, S = 2.5e-4. "
       "Drawdown at (180, 150) after 2 days?",
       "NEEDS_INPUT", "well_field_drawdown",
       R"({"wx":[0.0,350.0,150.0],"wy":[0.0,0.0,420.0],"T":"650 m²/day","S":0.00025,"t":"2 day",)"
       R"("x0":"180.0 m","y0":"150.0 m"})"},
      // One rate said for several names "each" is each one's; said for them with no "each", it may be
      // their total.
      {"On our site grid, W1 is at (0, 0), W2 at (60, 0) and W3 at (30, 45), in metres. W1 and W2 are each "
       "pumping 864 m³/day and W3 is pumping 1,296 m³/day, all started together. T = 0.012 m²/s and S = 0.0004. "
       "What drawdown at the centre of the wet well, point (30, 15), after 3 days of pumping?",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,60.0,30.0],"wy":[0.0,0.0,45.0],"Qs":[864.0,864.0,1296.0],"T":"0.012 m²/s","S":0.0004,)"
       R"("t":"3 day","x0":"30.0 m","y0":"15.0 m"})"},
      {"W1 is at (0, 0), W2 at (60, 0) and W3 at (30, 45) m. W1 and W2 pump 864 m³/day and W3 pumps 1,296 m³/day. "
       "T = 0.012 m²/s and S = 0.0004. What drawdown at the point (30, 15) after 3 days?",
       "NEEDS_INPUT", "well_field_drawdown", R"({"T":"0.012 m²/s","S":0.0004,"t":"3 day","x0":"30.0 m","y0":"15.0 m"})"},
      // Offsets east and north of the origin are points of the grid; of another point they are not read.
      {"Three production boreholes. Setting out from BH1 at (0, 0): BH2 is 420 m east and 80 m north, BH3 is "
       "150 m east and 360 m south. Planned rates are BH1 1800 m³/day, BH2 2400 m³/day and BH3 1500 m³/day. "
       "T = 0.012 m²/s, S = 2.5 × 10⁻⁴. The farm well sits 230 m east and 120 m south of BH1. After 3 days of "
       "pumping, what drawdown should we expect at that farm well?",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,420.0,150.0],"wy":[0.0,80.0,-360.0],"Qs":[1800.0,2400.0,1500.0],"T":"0.012 m²/s",)"
       R"("S":0.00025,"t":"3 day","x0":"230.0 m","y0":"-120.0 m"})"},
      {"Three production boreholes. Setting out from BH1 at (0, 0): BH2 is 420 m east and 80 m north, BH3 is "
       "150 m east and 360 m south. Planned rates are BH1 1800 m³/day, BH2 2400 m³/day and BH3 1500 m³/day. "
       "T = 0.012 m²/s, S = 2.5 × 10⁻⁴. The farm well sits 230 m east and 120 m south of BH2. After 3 days of "
       "pumping, what drawdown should we expect at that farm well?",
       "NEEDS_INPUT", "well_field_drawdown", R"({"Qs":[1800.0,2400.0,1500.0],"T":"0.012 m²/s","S":0.00025,"t":"3 day"})"},
      // The one point written with its axes named; several such points are no one point.
      {"Wells W1 (0, 0) pumping 1500 m³/day and W2 (250, 0) pumping 1200 m³/day; T = 0.012 m²/s, S = 2e-4. The "
       "observation well is at x = 150 m, y = 100 m. Drawdown there after 2 days?",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,250.0],"wy":[0.0,0.0],"Qs":[1500.0,1200.0],"T":"0.012 m²/s","S":0.0002,"t":"2 day",)"
       R"("x0":"150.0 m","y0":"100.0 m"})"},
      {"Well W1 at x = 0 m, y = 0 m pumping 1500 m³/day and W2 at x = 250 m, y = 0 m pumping 1200 m³/day; "
       "T = 0.012 m²/s, S = 2e-4. Drawdown after 2 days at x = 150 m, y = 100 m?",
       "NEEDS_INPUT", "theis_drawdown", R"({"T":"0.012 m²/s","S":0.0002,"t":"2 day"})"},
      // A well without its rate, a point the asking clause does not name, two units for one list,
      // axes named the other way round, bare points beside points in another unit: no partial list,
      // in the form of the capability that takes the points.
      {"Confined aquifer T = 450 m²/day, S = 2×10⁻⁴. W1 (0, 0) pumping 1200 m³/day, W2 (250, 0) at 900 m³/day "
       "and W3 (120, 200). What drawdown at (130, 60) after 2 days?",
       "NEEDS_INPUT", "well_field_drawdown", R"({"T":"450 m²/day","S":0.0002,"t":"2 day"})"},
      {"Confined aquifer T = 450 m²/day, S = 2×10⁻⁴. W1 (0, 0) pumping 1200 m³/day, W2 (250, 0) at 900 m³/day. "
       "A school sits at (130, 60). What drawdown will the old farm well see after 2 days?",
       "NEEDS_INPUT", "well_field_drawdown", R"({"T":"450 m²/day","S":0.0002,"t":"2 day"})"},
      {"Confined aquifer T = 450 m²/day, S = 2×10⁻⁴. W1 at (0, 0) pumping 1200 m³/day, W2 at (250 m, 0) pumping "
       "900 m³/day, W3 at (0, 820 ft) pumping 1500 m³/day. What drawdown at (130 m, 60 m) after 2 days?",
       "NEEDS_INPUT", "well_field_drawdown", R"({"T":"450 m²/day","S":0.0002,"t":"2 day","x0":"130.0 m","y0":"60.0 m"})"},
      {"Thiessen mean rainfall. Catchment boundary vertices in km (y, x): (0, 0), (10, -1), (14, 4), (12, 10), "
       "(5, 11), (0, 7). Gauges: G1 at (2, 3) 48 mm, G2 at (8, 2) 62 mm, G3 at (6, 8) 55 mm, G4 at (11, 7) 71 mm.",
       "NEEDS_INPUT", "thiessen_polygon_rainfall", "{}"},
      {"Thiessen mean rainfall. Catchment boundary vertices (x, y) in m: (0, 0), (10000, -1000), (14000, 4000), "
       "(12000, 10000), (5000, 11000), (0, 7000). Gauges: G1 at (2, 3) 48 mm, G2 at (8, 2) 62 mm, G3 at (6, 8) "
       "55 mm, G4 at (11, 7) 71 mm.", "NEEDS_INPUT", "thiessen_polygon_rainfall", R"({})"},
  };
  expect_answers(cases);
}

// Statements of homework, shorthand and plain letters told in running text:
// each read as an engineer reads it, or refused where it could mean another value.
TEST(AskNeverWrong, StatementsInRunningText) {
  const Case cases[] = {
      // Layers named by two symbols of one unit weight.
      {"A soil profile consists of 2.0 m of sand with \u03b3 = 17.5 kN/m\u00b3 above the water table, followed by "
       "3.0 m of sand with \u03b3sat = 19.5 kN/m\u00b3, underlain by 6.0 m of clay with \u03b3sat = 18.2 kN/m\u00b3. "
       "The water table is 2.0 m below the ground surface. Calculate the effective vertical stress at a depth of "
       "8.0 m.",
       "SOLVED", "effective_stress_at_depth", R"({"H":[2.0,3.0,6.0],"gam":[17.5,19.5,18.2],"zw":"2.0 m","z":"8.0 m"})",
       "sigma_eff"},
      // A return period said by the flow it names, or by the asked symbol's subscript.
      {"Annual maximum flows in m\u00b3/s: 86.4, 124.0, 71.2, 158.5, 97.3, 110.8, 64.9, 201.6, 93.0, 132.7, 78.5, "
       "115.2. Fit a Gumbel distribution and give me the 100-year design flow.",
       "SOLVED", "gumbel_design_flood",
       R"({"peaks":[86.4,124.0,71.2,158.5,97.3,110.8,64.9,201.6,93.0,132.7,78.5,115.2],"T":100.0})", "Q_T"},
      {"AMS (m\u00b3/s): 412 286 538 375 690 321 459 268 602 394 347 515 431 299 776. LP3, station skew \u2192 Q50?",
       "SOLVED", "log_pearson_iii_design_flood",
       R"({"peaks":[412.0,286.0,538.0,375.0,690.0,321.0,459.0,268.0,602.0,394.0,347.0,515.0,431.0,299.0,776.0],"T":50.0})",
       "Q_T"},
      {"Annual maxima (m\u00b3/s): 412 286 538 375 690 321 459 268 602 394 347 515 431 299 776. By Gumbel with T = 50 "
       "years, Q100?",
       "NEEDS_INPUT", "gumbel_design_flood",
       R"({"peaks":[412.0,286.0,538.0,375.0,690.0,321.0,459.0,268.0,602.0,394.0,347.0,515.0,431.0,299.0,776.0],"T":50.0})"},
      // "The time required for ... to reach 90%" describes the result; it sets no limit.
      {"A clay layer is drained at both faces, so the drainage path is 2.5 m; cv = 2.4 \u00d7 10\u207b\u00b3 cm\u00b2/s. "
       "Calculate the time, in days, required for the layer to reach 90% average consolidation.",
       "SOLVED", "consolidation_time", R"({"cv":"2.4e-3 cm²/s","Hdr":"2.5 m","U":0.9})", "t_days"},
      // A value said again in brackets beside it is one value; another value is a conflict.
      {"trap chnl b=3m, z=2 (2H:1V), Q=14 cumecs \u2192 yc?", "SOLVED", "critical_depth_trapezoidal",
       R"({"Q":"14 m^3/s","b":"3 m","z":2.0})", "yc"},
      {"trap chnl b=3m, z=2 (3H:1V), Q=14 cumecs \u2192 yc?", "NEEDS_INPUT", "critical_depth_trapezoidal",
       R"({"Q":"14 m^3/s","b":"3 m"})"},
      // A bare stress beside stresses all in kPa is in kPa; a bare length is never guessed.
      {"\u03c33=150kPa, c'=12, \u03c6'=31\u00b0 \u2192 \u03c31f?", "SOLVED", "mohr_coulomb_failure_stress",
       R"({"s3":"150 kPa","c":"12 kPa","phi":31.0})", "s1"},
      {"Hazen-Williams: D = 300, L = 500 m, C = 120, Q = 0.05 m3/s. Head loss?",
       "NEEDS_INPUT", "hazen_williams_head_loss", R"({"Q":"0.05 m3/s","L":"500 m"})"},
      // The words said again after "to", and ordinals, give a first and a second value.
      {"An equal-tangent vertical curve 240 m long connects a grade of +2.5% to a grade of \u22121.5%. The PVI is at "
       "station 3+450.00 with an elevation of 125.60 m. Determine the elevation of the curve at station 3+400.00.",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":0.025,"g2":-0.015,"L":"240 m","PVI":"3+450.00","elev_PVI":"125.60 m","x":"3+400.00"})", "elev"},
      {"Between two canals 800 m apart there is an unconfined aquifer. Water level in first canal is 14 m and in "
       "second canal is 11 m above the impermeable bottom. k = 5 m per day, recharge 1.5 mm per day. Maximum height "
       "of the water table?",
       "SOLVED", "dupuit_flow_with_recharge", R"({"K":"5 m/day","h1":"14 m","h2":"11 m","L":"800 m","W":"1.5 mm/day"})",
       "h_max"},
      // A size hyphened to its unit is the size of the noun it describes, one word before it allowed.
      {"I put a board with a 90-degree V cut in it across the creek. The water stands 14 cm above the bottom of the "
       "V. The leaflet says to use a coefficient of 0.59. How much water is flowing down the creek?",
       "SOLVED", "v_notch_weir_discharge", R"({"Cd":0.59,"theta":90.0,"H":"14 cm"})", "Q"},
      {"A 90-degree V-notch weir has a head of 14 cm and Cd = 0.59. Discharge?", "SOLVED", "v_notch_weir_discharge",
       R"({"Cd":0.59,"theta":90.0,"H":"14 cm"})", "Q"},
      // "Falls 2 in 100" is a rise over a run; "a 2 in 100 chance" no slope.
      {"A small rural catchment: the longest flow path is about 1.8 km and the ground falls about 2 in 100 on "
       "average. Time of concentration by Kirpich, in minutes?",
       "SOLVED", "kirpich_time_of_concentration", R"({"L":"1.8 km","S":0.02})", "tc_min"},
      {"A small rural catchment: the longest flow path is about 1.8 km and there is a 1 in 50 chance of rain. Time "
       "of concentration by Kirpich, in minutes?",
       "NEEDS_INPUT", "kirpich_time_of_concentration", R"({"L":"1.8 km"})"},
      // The ordinal says which head; words only one head's meaning holds ("above the base") do not.
      {"Two canals 800 m apart. Water level in the first canal is 14 m and in the second canal 11 m above the base. "
       "K = 5 m/day, recharge 1.5 mm/day. Maximum water table height?",
       "SOLVED", "dupuit_flow_with_recharge", R"({"K":"5 m/day","h1":"14 m","h2":"11 m","L":"800 m","W":"1.5 mm/day"})",
       "h_max"},
      {"An aquifer with k = 8 m/day lies between two canals 600 m apart. The water level in the first canal is 12 m "
       "above the base and in the second 9 m above the base. Recharge 2.5 mm/day. Maximum water table height?",
       "SOLVED", "dupuit_flow_with_recharge", R"({"K":"8 m/day","h1":"12 m","h2":"9 m","L":"600 m","W":"2.5 mm/day"})",
       "h_max"},
      {"Two canals 800 m apart, the water in the first stands 14 m and in the second 11 m above the base. K = 5 m/day, "
       "recharge 1.5 mm/day. Maximum water table height?",
       "NEEDS_INPUT", "dupuit_flow_with_recharge", R"({"K":"5 m/day","W":"1.5 mm/day"})"},
      // A layer twice the drainage path is the layer the path was drawn from; a delta on a change is that change.
      {"Clay 6 m, drains top + bottom → Hdr = 3 m. Δu0 = 80 kPa (uniform), cv = 3.2e-8 m²/s, t = 400 d. "
       "u @ z = 1.5 m below top?",
       "SOLVED", "excess_pore_pressure_isochrone",
       R"({"u0":"80 kPa","cv":"3.2e-8 m²/s","t":"400 d","Hdr":"3 m","z":"1.5 m"})"},
      {"Clay 5 m, cv = 3.0e-8 m2/s, t = 180 d, double drainage. U?", "NEEDS_INPUT", "degree_of_consolidation",
       R"({"cv":"3.0e-8 m2/s","t":"180 d"})"},
      // A thing said not counted that the capability assumes ignored is no negation it cannot follow.
      {"Wall is 5 m high, vertical and smooth, backfill is horizontal. Soil have friction angle 26 degree, cohesion "
       "8 kN per m2, unit weight 18.5 kN per m3, surcharge 12 kN per m2. Total active thrust on wall per metre "
       "(Rankine, tension zone not count)?",
       "SOLVED", "rankine_active_thrust", R"({"phi":26.0,"gam":"18.5 kN/m3","H":"5 m","c":"8 kN/m2","q":"12 kN/m2"})",
       "Pa"},
      {"Wall 5 m high, smooth vertical back, level backfill: phi 26 degrees, c 8 kPa, unit weight 18.5 kN/m3, "
       "surcharge 12 kPa. Total active thrust per metre (Rankine, surcharge not counted)?",
       "NEEDS_INPUT", "rankine_active_thrust", R"({"phi":26.0,"gam":"18.5 kN/m3","H":"5 m","c":"8 kPa"})"},
      // The outflow at the start said equal to the inflow at the start is the first inflow.
      {"Inflow at 6-hour intervals: 20, 50, 110, 160, 130, 95, 65, 45, 32, 25, 22 m³/s. K = 12 h, X = 0.2, "
       "routing interval 6 h. The outflow at the start equals the inflow at the start. Peak outflow?",
       "SOLVED", "muskingum_routing",
       R"({"inflow":[20.0,50.0,110.0,160.0,130.0,95.0,65.0,45.0,32.0,25.0,22.0],"K":"12 h","X":0.2,"dt":"6 h","O1":"20 m^3/s"})",
       "peak_outflow"},
      // A symbol with its subscript spelled short ("Uavg") asks for that result.
      {"Clay 5 m, 2-way drainage -> Hdr = 2.5 m; cv = 3.0e-8 m2/s; t = 180 d. Uavg (%)?",
       "SOLVED", "degree_of_consolidation", R"({"cv":"3.0e-8 m2/s","t":"180 d","Hdr":"2.5 m"})", "U_percent"},
      // "..., this happen after 420 days" says when the clause before it happened; "day 500" is a time.
      {"The clay layer is 6 m thick when primary consolidation finish, this happen after 420 days. Void ratio at that "
       "time is 1.05 and C alpha is 0.012. How many mm secondary settlement happen until 4200 days?",
       "SOLVED", "secondary_compression_settlement",
       R"({"Ca":0.012,"H":"6 m","ep":1.05,"t1":"420 day","t2":"4200 day"})", "Ss_mm"},
      {"Our house sits on 4 m of soft clay; the main settling finished about 500 days after construction. Creep index "
       "0.012, void ratio then 1.10. How much further, in millimetres, will it sink between day 500 and day 10,000?",
       "SOLVED", "secondary_compression_settlement",
       R"({"Ca":0.012,"H":"4 m","ep":1.1,"t1":"500 day","t2":"10000 day"})", "Ss_mm"},
  };
  expect_answers(cases);
}

// US customary units are placed as written, in the unit table's name for
// them, and converted by the solver; nothing is noted as read otherwise.
// "in" that may be a preposition, a feet mark without feet written
// elsewhere and a pound that may be a mass stay unread.
TEST(AskNeverWrong, UsCustomaryUnits) {
  const Case slope{"A cut slope stands at 22° with a slip plane parallel to the face 8 ft below ground. c' = 150 psf, "
                   "φ' = 28°, γ = 120 pcf, and the water table is at 0.6 of the depth above the slip plane. Factor of "
                   "safety?",
                   "SOLVED", "infinite_slope_factor_of_safety",
                   R"({"c":"150 psf","phi":28.0,"gam":"120 pcf","z":"8 ft","beta":22.0,"m":0.6})"};
  expect_left_aside(slope, {});
  const Case cases[] = {
      {"Unconfined aquifer, steady pumping at 350 gpm. OW1: r = 40', h = 52.3'. OW2: r = 150', h = 55.9'. Hydraulic "
       "conductivity?",
       "SOLVED", "thiem_unconfined_conductivity",
       R"({"Q":"350 gpm","r1":"40 ft","r2":"150 ft","h1":"52.3 ft","h2":"55.9 ft"})"},
      {"There is a 1-1/2 inch round hole near the bottom of a tank and the water stands 4 feet above it. Use a "
       "discharge coefficient of 0.61. Discharge?",
       "SOLVED", "orifice_discharge", R"({"Cd":0.61,"d":"1.5 in","h":"4 ft"})"},
      {"Hazen-Williams: a 10\" pipe 2500 ft long with C = 120 loses 20 ft of head. What flow does it carry?", "SOLVED",
       "hazen_williams_flow", R"({"hf":"20 ft","D":"10 in","L":"2500 ft","C":120.0})"},
      {"A 24 in concrete pipe laid at 1 in 500 with n = 0.013 flows 12 in deep. Discharge?", "SOLVED",
       "manning_partially_full_pipe", R"({"D":"24 in","y":"12 in","S":0.002,"n":0.013})"},
      {"Rational method: a 80 acres catchment with C = 0.5 and a design rainfall intensity of 50 mm/h. Peak runoff?",
       "SOLVED", "rational_method_peak_runoff", R"({"C":0.5,"i":"50 mm/h","A":"80 acres"})"},
      {"A circular tank 30 ft in diameter applies 2 tsf to the ground. Increase in vertical stress 10 ft below the "
       "centre?",
       "SOLVED", "stress_below_circular_load", R"({"q":"2 tsf","a":"15 ft","z":"10 ft"})"},
      {"Strip footing 4 ft wide, 3 ft deep, c = 1.5 psi, φ = 28°, unit weight 115 lbs per cubic foot. Ultimate "
       "bearing capacity?",
       "SOLVED", "strip_footing_bearing_capacity",
       R"({"c":"1.5 psi","phi":28.0,"gam":"115 lbf/ft^3","B":"4 ft","Df":"3 ft"})"},
      {"Strip footing 4 ft wide, 3 ft deep, c = 200 psf, φ = 28°, unit weight 115 lb. Ultimate bearing capacity?",
       "NEEDS_INPUT", "strip_footing_bearing_capacity", R"({"c":"200 psf","phi":28.0,"B":"4 ft","Df":"3 ft"})"},
      // A size said as one word reads as the plain one.
      {"An 18-inch concrete sewer (n = 0.013) on a slope of 0.002 flows 9 in deep. Discharge?", "SOLVED",
       "manning_partially_full_pipe", R"({"D":"18 in","y":"9 in","S":0.002,"n":0.013})"},
      {"A 6-ft wide rectangular channel, n 0.015, slope 0.001, flow depth 2-ft. Find Q.", "SOLVED",
       "manning_rectangular_discharge", R"({"b":"6 ft","y":"2 ft","S":0.001,"n":0.015})"},
      // A size said before its noun with the unit joined by a dash; "2-in" before a word that is no unit's stays unread.
      {"I've got a big water tank with a 2-inch drain hole near the bottom. The water is 6 ft above the hole. Use "
       "0.61 for the discharge coefficient. How much water runs out of it right now?",
       "SOLVED", "orifice_discharge", R"({"Cd":0.61,"d":"2 in","h":"6 ft"})"},
      {"A tank has a 2-in spout hole near the bottom. The water is 6 ft above the hole. Cd = 0.61. How much water "
       "runs out of it?",
       "NEEDS_INPUT", "orifice_discharge", R"({"Cd":0.61,"h":"6 ft"})"},
  };
  expect_answers(cases);
}

// A number meets its unit once, where the unit after it is read: a unit
// written after a list's last entry or after another value is no other
// number's, and a character that writes a unit or a digit in a form the
// reader does not read refuses its number by name.
TEST(AskNeverWrong, EachNumberWithItsOwnUnit) {
  const Case cases[] = {
      {"SCS runoff: CN = 82 and 3.5 in of rain. What is the runoff depth?", "SOLVED", "scs_curve_number_runoff",
       R"({"P":"3.5 in","CN":82.0})"},
      {"A concrete pipe with n = 0.013, 12 in diameter, laid at a slope of 0.002, flows 6 in deep. What is the "
       "discharge?",
       "SOLVED", "manning_partially_full_pipe", R"({"D":"12 in","y":"6 in","S":0.002,"n":0.013})"},
      // A list's unit after its last entry is the list's, converted to the unit its input counts in.
      {"Phi index: rain 0.5, 1.2, 0.8 in in successive hours, runoff 0.9 in. Phi index?", "SOLVED", "phi_index",
       R"({"rain":[12.7,30.48,20.32],"dt":"1.0 h","R":"0.9 in"})"},
      {"A rectangular channel 1.5 m wide with n = 0.013 and S = 0.0004, 350 gpm. Normal depth?", "SOLVED",
       "normal_depth_rectangular", R"({"Q":"350 gpm","b":"1.5 m","S":0.0004,"n":0.013})"},
      // A power of ten glued to its unit is one number, not its mantissa alone.
      {"Dupuit flow with recharge: K = 1.2e-4m/s, h1 = 12 m, h2 = 9 m, L = 600 m, W = 300 mm/yr. Flow at x = 0?",
       "SOLVED", "dupuit_flow_with_recharge",
       R"({"K":"1.2e-4 m/s","h1":"12 m","h2":"9 m","L":"600 m","W":"300 mm/yr"})"},
      {"Dupuit flow with recharge: K = 10 m/d, h1 = 12 m, h2 = 9 m, L = 600 m, W = 0.6 \u339C/day. Flow at x = 0?",
       "NEEDS_INPUT", "dupuit_flow_with_recharge", R"({"K":"10 m/d","h1":"12 m","h2":"9 m","L":"600 m"})"},
      {"A rectangular channel 3 m wide carries 6 \u33A5/s. Critical depth?", "NEEDS_INPUT",
       "critical_depth_rectangular", R"({"b":"3 m"})"},
  };
  expect_answers(cases);
  const std::pair<const char*, const char*> named[] = {
      {cases[5].question, "'\u339C'"},
      {cases[6].question, "'\u33A5'"},
      {"A trapezoidal channel, base 3 m, side slopes \u2461 horizontal to 1 vertical, depth 1.2 m, n = 0.025, "
       "S = 0.001. Discharge?",
       "\u2461 horizontal"},
  };
  for (const auto& [question, quoted] : named) {
    const qv::Json answer = civil::ask(question);
    EXPECT_NE(answer.find("outcome")->as_string(), "SOLVED") << question;
    EXPECT_EQ(answer.find("inputs")->find("z"), nullptr) << question;
    const std::string message = answer.find("message")->as_string();
    EXPECT_NE(message.find(quoted), std::string::npos) << question << "\n" << message;
  }
}

// A hedge only marks a value: it changes neither the input the value fills
// nor the words it is read with.
TEST(AskNeverWrong, HedgesChangeNoReading) {
  const Case cases[] = {
      {"A circular tank 8 m or so diameter applies 120 kPa to the ground. Vertical stress increase 5 m below its "
       "centre?",
       "SOLVED", "stress_below_circular_load", R"({"q":"120 kPa","a":"4 m","z":"5 m"})"},
      {"A rectangular channel carries 5 m^3/s; the width and the depth of flow are 3.6 m and about 1.15 m "
       "respectively. What is the Froude number?",
       "SOLVED", "channel_froude_number", R"({"Q":"5 m^3/s","b":"3.6 m","y":"1.15 m"})"},
      // A tolerance in the bracket after a value is the value's, no other.
      {"Froude number: rectangular channel 3 m wide carrying 10 m3/s, depth 1.5 m (±2 %).", "SOLVED",
       "channel_froude_number", R"({"Q":"10 m3/s","b":"3 m","y":"1.5 m"})"},
      {"Degree of saturation for e = 0.72, w = 21 %, Gs = 2.71 (uncertainty ±0.05)?", "SOLVED", "soil_phase_relations",
       R"({"Gs":2.71,"e":0.72,"w":0.21})"},
      {"A clay layer 20 mm or so thick, drained on both faces, cv = 2e-7 m2/s. Time for 50 % consolidation?", "SOLVED",
       "consolidation_time", R"({"cv":"2e-7 m2/s","Hdr":"10 mm","U":0.5})"},
      {"Vertical curve: g1 = +2.5 %, g2 = \u2212about 1.5 %, L = 240 m, PVI at station 1,560.00 m with elevation "
       "87.450 m. Elevation on the curve at station 1,500.00 m?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":0.025,"g2":-0.015,"L":"240 m","PVI":"1560.00 m","elev_PVI":"87.450 m","x":"1500.00 m"})"},
  };
  expect_answers(cases);
}

// A line break parts two sentences only where a sentence could end.
TEST(AskNeverWrong, LineBreaksInsideASentence) {
  const Case cases[] = {
      {"A strip footing 2 m wide carries 100 kPa. Find the vertical stress increase at a point\n3 m below the surface "
       "and 1.5 m horizontally from the strip centreline.",
       "SOLVED", "stress_below_strip_load", R"({"q":"100 kPa","B":"2 m","z":"3 m","x":"1.5 m"})"},
      {"750 mm sewer at 0.35\n%, flowing 0.48 m deep, n 0.012 - Q?", "SOLVED", "manning_partially_full_pipe",
       R"({"D":"750 mm","y":"0.48 m","S":0.0034999999999999996,"n":0.012})"},
      {"A rectangular channel 3 m wide carries 4\nm^3/s at a depth of 1.2 m. Froude number?", "SOLVED",
       "channel_froude_number", R"({"Q":"4 m^3/s","b":"3 m","y":"1.2 m"})"},
  };
  expect_answers(cases);
}

// A bound said as a requirement is a figure to check against, never the
// value of an input of the same kind.
TEST(AskNeverWrong, RequiredBoundIsNoInput) {
  const Case cases[] = {
      {"A 375 mm concrete pipe (n = 0.013) on a slope of 0.004 is flowing 250 mm deep. The hydraulic radius must be "
       "at least 0.1 m. OK?",
       "SOLVED", "manning_partially_full_pipe", R"({"D":"375 mm","y":"250 mm","S":0.004,"n":0.013})", "R"},
      {"Manning: slope 0.004, n = 0.013. The hydraulic radius should not be less than 0.1 m. Velocity?",
       "NEEDS_INPUT", "manning_velocity", R"({"S":0.004,"n":0.013})"},
  };
  expect_answers(cases);
}

// Two entries and a unit after a symbol are that symbol's list, never the
// places of records read across; a list named as a result is no input's;
// a discharge coefficient is no roughness coefficient.
TEST(AskNeverWrong, ListsNamedByTheirWords) {
  const Case cases[] = {
      {"Shear strength parameters: σ3 = 100, 250 kPa; σ1 = 312, 695 kPa. Find φ' and c'.", "NEEDS_INPUT",
       "triaxial_strength_parameters", R"({"s3":[100.0,250.0],"s1":[312.0,695.0]})"},
      {"Triaxial tests: σ3 = 100, 250 kPa; σ1 = 312, 695 kPa. Find φ'", "SOLVED", "triaxial_strength_parameters",
       R"({"s3":[100.0,250.0],"s1":[312.0,695.0]})"},
      {"Direct shear: σ = 100, 200 kPa; τ = 80, 140 kPa. Find φ'", "SOLVED", "direct_shear_strength_parameters",
       R"({"sigma":[100.0,200.0],"tau":[80.0,140.0]})"},
      {"Rainfall excess 2, 3 cm; direct runoff (m3/s) 0, 20, 90, 160, 120, 60, 20, 0. Peak runoff of the unit "
       "hydrograph?",
       "NEEDS_INPUT", "unit_hydrograph_derivation",
       R"({"dro":[0.0,20.0,90.0,160.0,120.0,60.0,20.0,0.0],"excess":[2.0,3.0]})"},
      {"Excess rainfall of 2 cm and 3 cm fell in successive hours; direct runoff ordinates 0, 20, 90, 160, 120, 60, "
       "20, 0 m3/s. Using the unit hydrograph, find the peak.",
       "NEEDS_INPUT", "unit_hydrograph_derivation",
       R"({"dro":[0.0,20.0,90.0,160.0,120.0,60.0,20.0,0.0],"excess":[2.0,3.0]})"},
      {"A tank holds water 2.5 m deep over a sharp-edged orifice of 75 mm diameter, discharge coefficient 0.62. What "
       "is the flow?", "NEEDS_INPUT", "orifice_discharge", R"({"Cd":0.62,"d":"75 mm"})"},
  };
  expect_answers(cases);
}

// Notations people write: "IP" for the intersection point, "Sta." for a
// station; two grades that meet, or come in and go out, in that order only;
// a level after "@" at a station; side slopes with their letters apart or on
// a label line, and "1:2" still unsure; a ratio as "1 in 2,000", none sure
// in "1/10 000", and one asked as "1 in ?"; a result asked per length or by
// its symbol with a subscript's bar; a label line that opens with a symbol,
// however it is spelled, and a stress said at another place of the layer
// than the input's.
TEST(AskNeverWrong, NotationsPeopleWrite) {
  const Case cases[] = {
      // A bracket of any shape or words holding the value before it in another unit is its conversion.
      {"Critical depth in a channel 12 m {39.37 ft} wide carrying 30 m3/s (rectangular)?", "SOLVED",
       "critical_depth_rectangular", R"({"Q":"30 m3/s","b":"12 m"})", "yc"},
      {"Return period needed for 10% (0.1) risk over a 25 yr design life?", "SOLVED", "design_return_period_for_risk",
       R"({"R":0.1,"n":25})", "T"},
      {"A 1,200 mm (i.e. 47.24 in) diameter circular culvert flows with water 85 cm deep. Determine the wetted "
       "perimeter of the flow.",
       "SOLVED", "circular_channel_section", R"({"D":"1200 mm","y":"85 cm"})", "P"},
      {"The crest curve at IP ch 1+460.000, RL 84.250, joins a +3.2% grade to a \u22121.8% grade with a 240 m "
       "vertical curve. The drainage crossing sits at ch 1+395.500. What's the finished road level there on the "
       "curve?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":0.032,"g2":-0.018000000000000002,"L":"240 m","PVI":"1+460.000","elev_PVI":"84.250 m","x":"1+395.500"})",
       "elev"},
      {"A +3.0% grade meets a \u22122.0% grade at a PVI at station 1+350.00, elevation 86.40 m. The vertical curve is "
       "240 m long. Calculate the elevation of the curve at station 1+400.00.",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":0.03,"g2":-0.02,"L":"240 m","PVI":"1+350.00","elev_PVI":"86.40 m","x":"1+400.00"})", "elev"},
      {"Grades are +3.0% coming in and -2.0% going out, PVI at station 1+350.00, elevation 86.40 m, curve 240 m "
       "long. Elevation of the curve at station 1+400.00?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":0.03,"g2":-0.02,"L":"240 m","PVI":"1+350.00","elev_PVI":"86.40 m","x":"1+400.00"})", "elev"},
      {"Grades are -2.0% going out and +3.0% coming in, PVI at station 1+350.00, elevation 86.40 m, curve 240 m "
       "long. Elevation of the curve at station 1+400.00?",
       "NEEDS_INPUT", "vertical_parabolic_curve",
       R"({"L":"240 m","PVI":"1+350.00","elev_PVI":"86.40 m","x":"1+400.00"})", "elev"},
      {"Crest curve: grade in +3.0%, grade out -2.4%, PVI at Sta. 45+00, elevation 812.40 ft, curve 600 ft long. "
       "Elevation on the curve at Sta. 44+80?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":0.03,"g2":-0.024,"L":"600 ft","PVI":"45+00 ft","elev_PVI":"812.40 ft","x":"44+80 ft"})", "elev"},
      // The road's own length is no place on it.
      {"On the 4.8 km Westgate bypass we're setting out the crest curve near the box culvert. Grades are +3.2% coming "
       "in and -2.4% going out, vertical curve length 240 m, PVI at chainage 1+460.000 with RL 86.420 m. The culvert "
       "centreline crosses at Ch 1+500. What's the finished road level on the curve at the culvert?",
       "NEEDS_INPUT", "vertical_parabolic_curve", R"({"g1":0.032,"g2":-0.024})", "elev"},
      {"VC: g1=+2.5%, g2=\u22121.8%, L=220m, PVI 1+450.000 @ 86.420 \u2192 elev @ 1+500?", "SOLVED",
       "vertical_parabolic_curve",
       R"({"g1":0.025,"g2":-0.018000000000000002,"L":"220 m","PVI":"1+450.000","elev_PVI":"86.420 m","x":"1+500"})",
       "elev"},
      // The level is no curve length.
      {"VC: g1=+2.5%, g2=\u22121.8%, PVI 1+450.000 @ 86.420 \u2192 elev @ 1+500?", "NEEDS_INPUT",
       "vertical_parabolic_curve",
       R"({"g1":0.025,"g2":-0.018000000000000002,"PVI":"1+450.000","elev_PVI":"86.420 m","x":"1+500"})", "elev"},
      {"Channel check\nBed width: 2.0 m\nSide slopes: 1.5 H : 1 V\nFlow depth: 0.85 m\nBed slope: 0.15 %\nManning n: "
       "0.022\nFind: discharge (m\u00b3/s)",
       "SOLVED", "manning_trapezoidal_discharge", R"({"b":"2.0 m","y":"0.85 m","z":1.5,"S":0.0015,"n":0.022})", "Q"},
      {"Channel check\nBed width: 2.0 m\nSide slopes: 1V:2H\nFlow depth: 0.85 m\nBed slope: 0.15 %\nManning n: "
       "0.022\nFind: discharge (m\u00b3/s)",
       "SOLVED", "manning_trapezoidal_discharge", R"({"b":"2.0 m","y":"0.85 m","z":2.0,"S":0.0015,"n":0.022})", "Q"},
      {"Channel check\nBed width: 2.0 m\nSide slopes: 1:2\nFlow depth: 0.85 m\nBed slope: 0.15 %\nManning n: "
       "0.022\nFind: discharge (m\u00b3/s)",
       "NEEDS_INPUT", "manning_rectangular_discharge", R"({"b":"2.0 m","y":"0.85 m","S":0.0015,"n":0.022})", "Q"},
      {"Trapezoidal channel, bed width 3.0 m, flow depth 1.2 m, side slopes: 2:1, bed slope 0.08 %, Manning n "
       "0.025. Find the discharge.",
       "SOLVED", "manning_trapezoidal_discharge", R"({"b":"3.0 m","y":"1.2 m","z":2.0,"S":0.0008,"n":0.025})", "Q"},
      // A ratio's run written as a year's digits, or parted by a plain space.
      {"Trapezoidal channel: bed width 4 m; side slopes 1 vertical to 2 horizontal; depth 1.5 m; slope 1 in 2,000; "
       "n = 0.02. Discharge?",
       "SOLVED", "manning_trapezoidal_discharge", R"({"b":"4 m","y":"1.5 m","z":2.0,"S":0.0005,"n":0.02})", "Q"},
      {"Wide rectangular channel 20 m wide, depth 2 m, n 0.03, bed slope 1/10 000. Discharge?", "NEEDS_INPUT",
       "manning_rectangular_discharge", R"({"b":"20 m","y":"2 m","n":0.03})", "Q"},
      {"Loop traverse, bearings 63.5, 137.2, 205.6, 279.4, 341.3 degrees and distances 207.66, 181.99, 188.09, "
       "168.60, 194.52 m. What relative precision (1 in ?) did I close to? Required is 1 in 10,000.",
       "SOLVED", "traverse_bowditch_adjustment",
       R"({"az":[63.5,137.2,205.6,279.4,341.3],"d":[207.66,181.99,188.09,168.6,194.52]})", "precision"},
      {"Rankine active, smooth wall, level fill. H=5 m, \u03c6=26\u00b0, c=10 kPa, \u03b3=19 kN/m\u00b3, q=15 kPa. "
       "Ignore tension zone \u2192 Pa /m?",
       "SOLVED", "rankine_active_thrust",
       R"({"phi":26.0,"gam":"19 kN/m³","H":"5 m","c":"10 kPa","q":"15 kPa"})", "Pa"},
      {"Rankine active, smooth wall, level fill. H=5 m, \u03c6=26\u00b0, c=10 kPa, \u03b3=19 kN/m\u00b3, q=15 kPa. "
       "Ignore tension zone \u2192 thrust kN /m?",
       "SOLVED", "rankine_active_thrust",
       R"({"phi":26.0,"gam":"19 kN/m³","H":"5 m","c":"10 kPa","q":"15 kPa"})", "Pa"},
      {"Rankine active, smooth wall, level fill. H=5 m, \u03c6=26\u00b0, c=10 kPa, \u03b3=19 kN/m\u00b3, q=15 kPa. "
       "Ignore tension zone \u2192 Pa /s?",
       "NEEDS_INPUT", "rankine_active_thrust",
       R"({"phi":26.0,"gam":"19 kN/m³","H":"5 m","c":"10 kPa","q":"15 kPa"})", "Pa"},
      {"Strip footing B=1.8 m, Df=1.2 m, c=10 kPa, phi=30\u00b0, \u03b3=18.5 kN/m\u00b3, FS=3. q_a (kPa)?", "SOLVED",
       "strip_footing_bearing_capacity",
       R"({"c":"10 kPa","phi":30.0,"gam":"18.5 kN/m³","B":"1.8 m","Df":"1.2 m","FS":3.0})", "qa"},
  };
  expect_answers(cases);
  const char* layer = "Settlement calc\nClay layer thickness H: 3.6 m\nInitial void ratio e0: 0.82\nCompression index "
                      "Cc: 0.28\nSwelling index Cs: 0.05\nPreconsolidation pressure \u03c3'p: 120 kPa\n";
  for (const char* stresses : {"\u03c3'v0 at mid-depth: 85 kPa\n\u0394\u03c3 at mid-depth: 70 kPa\n",
                               "sigma'vo at mid-depth: 85 kPa\ndelta sigma at mid-depth: 70 kPa\n",
                               "\u03c3'vo (mid-depth): 85 kPa\n\u0394\u03c3z (mid-depth): 70 kPa\n"}) {
    const std::string question = std::string(layer) + stresses + "Required: consolidation settlement (mm)";
    const Case c{question.c_str(), "SOLVED", "consolidation_settlement_oc",
                 R"({"Cc":0.28,"Cs":0.05,"e0":0.82,"H":"3.6 m","s0":"85 kPa","ds":"70 kPa","sp":"120 kPa"})", "Sc"};
    expect_answers(std::span<const Case>(&c, 1));
  }
  // A stress said at the top or the base of the layer is no stress at its
  // mid-depth, by symbol or by words: it is not read. The stresses read by
  // their own symbols stay, but where its words name a stress as theirs do.
  const std::pair<const char*, const char*> stresses[] = {
      {"\u03c3'v0 at top: 85 kPa\n\u0394\u03c3: 70 kPa\n",
       R"({"Cc":0.28,"Cs":0.05,"e0":0.82,"H":"3.6 m","ds":"70 kPa","sp":"120 kPa"})"},
      {"Effective stress at the base of the layer: 85 kPa\n\u0394\u03c3: 70 kPa\n",
       R"({"Cc":0.28,"Cs":0.05,"e0":0.82,"H":"3.6 m"})"}};
  for (const auto& [said, inputs] : stresses) {
    const std::string question = std::string(layer) + said + "Required: consolidation settlement (mm)";
    const Case c{question.c_str(), "NEEDS_INPUT", "consolidation_settlement_oc", inputs, "Sc"};
    expect_answers(std::span<const Case>(&c, 1));
  }
}

// The words that say what a number is ("every", "long", "runs", a noun of
// a quantity after it) place it or put it aside: the sizes of the job
// never block the value its own words place, and never stand in for it.
TEST(AskNeverWrong, SiteContextNeverBlocks) {
  expect_left_aside(
      {"On the access road (about 1.1 km long, 14 m formation width) we're in cut. The design model gives "
       "cross-sections every 25 m with cut areas of 0, 18.4, 32.6, 41.2, 37.9, 24.3 and 9.6 m². The haulier wants a "
       "figure to plan his 20 m³ trucks. What's the cut volume by the prismoidal formula?",
       "NEEDS_INPUT", "earthwork_volume_end_areas", R"({"areas":[0.0,18.4,32.6,41.2,37.9,24.3,9.6]})"},
      {"1.1 km (said of the length)", "20 m³ (of a kind no input takes)"});
  const Case cases[] = {
      {"The cut there runs 120 m and we've got 14 trucks of 12 m³ to haul it. Cross-sections every 20 m give cut "
       "areas of 0, 18.4, 36.9, 52.3, 44.1, 27.6 and 9.8 m². Using the prismoidal formula, what's the volume of cut?",
       "SOLVED", "earthwork_volume_end_areas", R"({"areas":[0.0,18.4,36.9,52.3,44.1,27.6,9.8],"d":"20 m"})"},
      {"The embankment runs 240 m with a 12 m crest width. Cross-sections at 30 m centres gave fill areas of 22, 31, "
       "40, 36, 28 m². Fill volume by the prismoidal rule?",
       "SOLVED", "earthwork_volume_end_areas", R"({"areas":[22.0,31.0,40.0,36.0,28.0],"d":"30 m"})"},
      {"The channel, running about 1.1 km to the outfall, is rectangular, 2.5 m wide, S = 0.001, n = 0.015, carrying "
       "3 m³/s. Normal depth?",
       "SOLVED", "normal_depth_rectangular", R"({"Q":"3 m³/s","b":"2.5 m","S":0.001,"n":0.015})"},
      // Without a spacing, neither the cut's run nor a width is one.
      {"The cut runs 120 m. Cut areas at seven equally spaced sections are 0, 18.4, 36.9, 52.3, 44.1, 27.6 and "
       "9.8 m². What's the volume of cut by the prismoidal formula?",
       "NEEDS_INPUT", "earthwork_volume_end_areas", R"({"areas":[0.0,18.4,36.9,52.3,44.1,27.6,9.8]})"},
      {"The cut is 14 m formation width and the areas at the sections are 10, 14, 18 m². Volume by end areas?",
       "NEEDS_INPUT", "earthwork_volume_end_areas", R"({"areas":[10.0,14.0,18.0]})"},
      // A length said only by "long" is no rival to the drainage path its own words name; a second
      // drainage path said by its words is.
      {"A 300 m long embankment puts 60 kPa of excess pore pressure into a clay layer, drainage path 3 m, cv = "
       "0.0042 cm²/s. What is the excess pore pressure 2 m below the top of the clay after 120 days?",
       "NEEDS_INPUT", "excess_pore_pressure_isochrone", R"({"u0":"60 kPa","cv":"0.0042 cm²/s","t":"120 day"})"},
      {"A 300 m long embankment puts 60 kPa of excess pore pressure into a clay layer, drainage path 3 m, cv = "
       "0.0042 cm²/s, and the path is 4 m long in the other borehole. What is the excess pore pressure 2 m below "
       "the top of the clay after 120 days?",
       "NEEDS_INPUT", "excess_pore_pressure_isochrone", R"({"u0":"60 kPa","cv":"0.0042 cm²/s","t":"120 day"})"},
      // A width its other words name ("crest") is still that input's.
      {"A rectangular sharp-crested weir with a 3 m crest width runs with a head of 0.4 m, Cd 0.62. What discharge?",
       "SOLVED", "rectangular_weir_discharge", R"({"Cd":0.62,"b":"3 m","H":"0.4 m"})"},
      // The initial outflow set equal to the first inflow and said again; said otherwise, it refuses.
      {"Muskingum routing, K = 12 h, X = 0.2, dt = 6 h, inflows 20, 55, 110, 160, 145, 115, 85, 60 m³/s. Taking "
       "the initial outflow equal to the initial inflow, 20 m³/s, determine the peak outflow.",
       "SOLVED", "muskingum_routing",
       R"({"inflow":[20.0,55.0,110.0,160.0,145.0,115.0,85.0,60.0],"K":"12 h","X":0.2,"dt":"6 h","O1":"20 m^3/s"})",
       "peak_outflow"},
      {"Muskingum routing, K = 12 h, X = 0.2, dt = 6 h, inflows 20, 55, 110, 160, 145, 115, 85, 60 m³/s. Take the "
       "initial outflow equal to the first inflow. What is the peak outflow, given the initial outflow is 25 m³/s?",
       "NEEDS_INPUT", "muskingum_routing", R"({"K":"12 h","X":0.2,"dt":"6 h"})"},
      // A value the asked result is compared with is no input of the same kind.
      {"Muskingum: K = 12 h, X = 0.2, inflows every 6 h: 20, 55, 110, 160, 145, 115, 85, 60 m³/s, outflow starting "
       "equal to inflow. Does the peak outflow exceed 140 m³/s?",
       "SOLVED", "muskingum_routing",
       R"({"inflow":[20.0,55.0,110.0,160.0,145.0,115.0,85.0,60.0],"K":"12 h","X":0.2,"dt":"6 h"})"},
      // A need said to be the main one asks after a question that asks for the whole routing.
      {"Could you route this inflow through the reach by Muskingum, with K = 12 h and X = 0.2, on a 6-hour time "
       "step? Inflows, m³/s: 42, 68, 155, 290, 372, 341, 268, 196. Starting outflow 42 m³/s, the same as the "
       "first inflow. Mainly I need the peak outflow.",
       "SOLVED", "muskingum_routing",
       R"({"inflow":[42.0,68.0,155.0,290.0,372.0,341.0,268.0,196.0],"K":"12 h","X":0.2,"dt":"6 h","O1":"42 m^3/s"})",
       "peak_outflow"},
  };
  expect_answers(cases);
  // A size only a list input already filled by its table could take: the feeding main's.
  expect_left_aside(
      {"The ring main is fed at node 1 off the existing 300 mm trunk main. Pipes (all C = 120):\n1–2: 400 m, 250 mm\n"
       "2–3: 350 m, 200 mm\n4–3: 400 m, 150 mm\n1–4: 350 m, 150 mm\n2–4: 530 m, 150 mm\nPeak demands: node 2 = "
       "40 L/s, node 3 = 35 L/s, node 4 = 25 L/s. What flow goes down each pipe once the network is balanced by "
       "Hardy Cross?",
       "NEEDS_INPUT", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[4,3],[1,4],[2,4]],"C":[120.0,120.0,120.0,120.0,120.0],"demands":[0.0,)"
       R"(0.04,0.035,0.025]})"},
      {"node 1 (a label)", "node 2 (a label)", "node 3 (a label)", "node 4 (a label)"});
}

// Two depths of a water-surface profile go to the upstream and the
// downstream section by the control they are said at and the side of it
// the words give; unsure, neither is placed. A weir's height is no depth.
TEST(AskNeverWrong, SectionsOfAStream) {
  const Case cases[] = {
      {"On the Kelso irrigation scheme we're building a new 1.2 m high check weir across the main canal. The canal is "
       "a 6 m wide concrete-lined rectangular section, n = 0.022, bed slope 0.0008, design flow 18 m³/s. Just "
       "upstream of the weir the depth will be 2.90 m. The farm offtake upstream wants to know where the backwater "
       "has come down to 2.15 m deep. How far upstream of the weir is that?",
       "SOLVED", "gradually_varied_flow_length",
       R"({"Q":"18 m³/s","b":"6 m","S0":0.0008,"n":0.022,"y1":"2.15 m","y2":"2.90 m"})"},
      // The depth asked where is said again by the weir in the question; a length of channel sizes no section.
      {"The trunk channel is 3.2 km of concrete-lined rectangular channel, 6.0 m wide, n = 0.015, bed grade 1 in "
       "1250. A drop weir holds the water 2.40 m deep just upstream of it at the design flow of 12 m³/s. Upstream of "
       "that the depth comes back down to 1.60 m. How far upstream of the weir does the depth come down to 1.60 m?",
       "SOLVED", "gradually_varied_flow_length",
       R"({"Q":"12 m³/s","b":"6.0 m","S0":0.0008,"n":0.015,"y1":"1.60 m","y2":"2.40 m"})"},
      // Below a gate the other section lies downstream.
      {"Just downstream of the sluice gate the depth is 0.40 m. The channel is rectangular, 4 m wide, n = 0.015, "
       "S0 = 0.001, Q = 12 m³/s. How far downstream of the gate until the depth is 0.60 m?",
       "SOLVED", "gradually_varied_flow_length",
       R"({"Q":"12 m³/s","b":"4 m","S0":0.001,"n":0.015,"y1":"0.40 m","y2":"0.60 m"})"},
      // The depth by the control is said where no control is named; both depths in one clause; a third depth.
      {"Downstream of a sluice gate in a 4 m wide rectangular channel (n = 0.015, S0 = 0.001, Q = 12 m³/s) the depth "
       "at the vena contracta is 0.40 m. How far downstream of the gate does the depth reach 0.60 m?",
       "NEEDS_INPUT", "gradually_varied_flow_length", R"({"Q":"12 m³/s","S0":0.001,"n":0.015})"},
      {"The depth just upstream of the weir is 2.6 m and 2.0 m further upstream at the bridge, in an 8 m wide "
       "rectangular canal with Q = 20 m³/s, S0 = 0.0005 and n = 0.015. Backwater length?",
       "NEEDS_INPUT", "gradually_varied_flow_length", R"({"Q":"20 m³/s","S0":0.0005,"n":0.015})"},
      {"Our canal is 8 m wide and rectangular, Q = 20 m³/s, S0 = 0.0005, n = 0.015. Just upstream of the weir the "
       "depth is 2.6 m; downstream of the weir it is 1.2 m. How far upstream of the weir is the depth 2.0 m?",
       "NEEDS_INPUT", "gradually_varied_flow_length", R"({"Q":"20 m³/s","S0":0.0005,"n":0.015})"},
  };
  expect_answers(cases);
}

// Records of an observation well each: a record that says its words once
// for both values, or none and is written as the first, reads in the first
// one's order; one written otherwise places nothing.
TEST(AskNeverWrong, RecordsOfObservationWells) {
  const char* const read = R"({"Q":"28 L/s","r1":"15 m","r2":"60 m","h1":"18.62 m","h2":"19.35 m"})";
  const Case cases[] = {
      {"Hi Anders,\n\nAt steady state the well was giving 28 L/s (test report rev 2, section 4.1). In observation well "
       "OB-1, 15 m out, the saturated thickness stood at 18.62 m, and in OB-2, 60 m out, at 19.35 m. The aquifer is "
       "unconfined. What hydraulic conductivity does that give, in metres per day?\n\nBest regards,\nIngrid",
       "SOLVED", "thiem_unconfined_conductivity", read},
      {"The well was giving 28 L/s. In an observation well 15 m away the saturated thickness was 18.62 m, and in "
       "another 60 m away it was 19.35 m. The aquifer is unconfined. What hydraulic conductivity does that give?",
       "SOLVED", "thiem_unconfined_conductivity", read},
      {"The well was giving 28 L/s. In an observation well at 15 m the saturated thickness stood at 18.62 m, and in "
       "another at 60 m it stood at 19.35 m. The aquifer is unconfined. What hydraulic conductivity does that give?",
       "SOLVED", "thiem_unconfined_conductivity", read},
      {"The well was giving 28 L/s. In an observation well at 15 m the saturated thickness stood at 18.62 m, and it "
       "was 19.35 m at 60 m. The aquifer is unconfined. What hydraulic conductivity does that give?",
       "NEEDS_INPUT", "thiem_unconfined_conductivity", "{}"},
  };
  expect_answers(cases);
}

// A length said long of a thing of the story is that thing's: never a
// drainage path or a layer, while a pipe said long keeps its length.
TEST(AskNeverWrong, LengthSaidLongOfAThing) {
  const Case cases[] = {
      {"A 300 m long embankment sits on a clay layer with cv = 1.5 m2/yr. Time for 50% consolidation?",
       "NEEDS_INPUT", "consolidation_time", R"({"cv":"1.5 m2/yr","U":0.5})"},
      {"The embankment is 300 m long and sits on clay with cv = 1.5 m2/yr. Time for 50% consolidation?",
       "NEEDS_INPUT", "consolidation_time", R"({"cv":"1.5 m2/yr","U":0.5})"},
      {"For the 2 km long access road, clay below has cv 2 m2/yr; how long to 90% consolidation?", "NEEDS_INPUT",
       "consolidation_time", R"({"cv":"2 m2/yr","U":0.9})"},
      {"A 300 m long road embankment on a 6 m clay layer drained top and bottom, cv = 1.5 m2/yr. Time for 50% "
       "consolidation?", "NEEDS_INPUT", "consolidation_time", R"({"cv":"1.5 m2/yr","Hdr":"3 m","U":0.5})"},
      {"The new 250 mm ductile iron section is 1.2 km long and will carry 45 L/s at peak. Using Hazen-Williams with "
       "C = 120, what friction head loss?",
       "SOLVED", "hazen_williams_head_loss", R"({"Q":"45 L/s","D":"250 mm","L":"1.2 km","C":120.0})"},
      {"A sharp-crested rectangular weir 3.4 m long spans the full width of a canal. The water stands 42 cm above "
       "the crest. Cd 0.623, how much flow?",
       "SOLVED", "rectangular_weir_discharge", R"({"Cd":0.623,"b":"3.4 m","H":"42 cm"})"},
      // A layer said long is as long as it is, never as thick.
      {"Clay layer 300 m long, cv = 1.5 m2/yr, drained at the top. Time for 50% consolidation?", "NEEDS_INPUT",
       "consolidation_time", R"({"cv":"1.5 m2/yr","U":0.5})"},
      {"The clay is 300 m long, Cc 0.3, e0 0.9, initial stress 80 kPa, added 40 kPa. Consolidation settlement?",
       "NEEDS_INPUT", "consolidation_settlement_nc", R"({"Cc":0.3,"e0":0.9,"s0":"80 kPa","ds":"40 kPa"})"},
  };
  expect_answers(cases);
}

// How deep a face stands is the height of the wall it is, where nothing
// takes a depth; not how far it goes in, nor how deep the water behind it is.
TEST(AskNeverWrong, DepthOfAFaceIsItsHeight) {
  const Case cases[] = {
      {"Coulomb passive thrust: the face in contact with the soil is 2.4 m deep, sand φ = 34° and γ = 19 kN/m³, "
       "level ground, wall friction δ = 12°. Horizontal component per metre?",
       "SOLVED", "coulomb_passive_thrust", R"({"phi":34.0,"delta":12.0,"beta":0.0,"gam":"19 kN/m³","H":"2.4 m"})"},
      {"The front face of the thrust block is 1.5 m deep. Sand φ 32°, γ 18 kN/m³, wall friction 10°, level ground. "
       "Coulomb passive thrust, horizontal component?",
       "SOLVED", "coulomb_passive_thrust", R"({"phi":32.0,"delta":10.0,"beta":0.0,"gam":"18 kN/m³","H":"1.5 m"})"},
      {"The wall is 4 m deep into sand, phi 30, unit weight 18 kN/m3. Rankine active thrust per metre?",
       "NEEDS_INPUT", "rankine_active_thrust", R"({"phi":30.0,"gam":"18 kN/m3"})"},
      {"A retaining wall 5 m high retains sand phi 30 gamma 18 kN/m3; the water behind the wall is 2 m deep. "
       "Rankine active thrust per metre?",
       "SOLVED", "rankine_active_thrust", R"({"phi":30.0,"gam":"18 kN/m3","H":"5 m"})"},
      {"The excavation is 4 m deep, sand phi 30, unit weight 18 kN/m3. Rankine active thrust per metre on the wall?",
       "NEEDS_INPUT", "rankine_active_thrust", R"({"phi":30.0,"gam":"18 kN/m3"})"},
  };
  expect_answers(cases);
}

// A question that corrects itself is read as corrected; one that states
// cases, for the case asked; a value of the story or given per thing fills
// no input; the replaced value is left aside with its ground.
// A value restated with the words it was said with replaces that value, not
// the one in those words; of two values of the asked input's kind, the one
// the ask names is meant.
TEST(AskNeverWrong, TheValueItsWordsName) {
  const Case cases[] = {
      {"Unconfined aquifer between a canal and a river 850 m apart: head 14 m at the canal, sorry, 15 m at the canal, "
       "and 11 m at the river. K = 8 m/day, recharge 1.5 mm/day. Maximum water table height?",
       "SOLVED", "dupuit_flow_with_recharge",
       R"({"K":"8 m/day","h1":"15 m","h2":"11 m","L":"850 m","W":"1.5 mm/day"})"},
      {"Two pipes in parallel: pipe A 600 m long, 300 mm, C 120; pipe B 800 m long, 250 mm, C 110. Together they "
       "currently carry 95 L/s; future demand is 140 L/s. How will the future demand split between them?",
       "SOLVED", "parallel_pipes_hazen_williams",
       R"({"L":[600.0,800.0],"D":[300.0,250.0],"C":[120.0,110.0],"Q":"140 L/s"})"},
  };
  expect_answers(cases);
}

TEST(AskNeverWrong, RevisionsCasesAndStoryValues) {
  const struct {
    Case c;
    std::vector<std::string> aside;
  } cases[] = {
      {{"A rectangular chute 12 m wide passes 85 m³/s (make that 106.2 m³/s). Critical depth?", "SOLVED",
        "critical_depth_rectangular", R"({"Q":"106.2 m³/s","b":"12 m"})"},
       {"85 m³/s (replaced by 106.2 m³/s)"}},
      {{"A rectangular channel 4 m wide carries 10 m³/s at a depth of 2.5 m, sorry, 2.75 m. What is the Froude "
        "number?",
        "SOLVED", "channel_froude_number", R"({"Q":"10 m³/s","b":"4 m","y":"2.75 m"})"},
       {"2.5 m (replaced by 2.75 m)"}},
      {{"A rectangular channel 4 m wide carries 10 m³/s at a depth of 2.5 m. What is the Froude number? Hold on, "
        "the depth should read 2.75 m.",
        "SOLVED", "channel_froude_number", R"({"Q":"10 m³/s","b":"4 m","y":"2.75 m"})"},
       {"2.5 m (replaced by 2.75 m)"}},
      {{"Storm sewer, 600 mm concrete pipe laid at 1 in 250, flowing 0.42 m deep. Taking n = 0.015, what flow is "
        "it carrying?\nRegards, Anja\nPS: n is 0.013.",
        "SOLVED", "manning_partially_full_pipe", R"({"D":"600 mm","y":"0.42 m","S":0.004,"n":0.013})"},
       {"0.015 (replaced by 0.013)"}},
      {{"Case A: rectangular channel 4 m wide carrying 10 m³/s. Case B: the same, but with 14 m³/s. Critical "
        "depth? I only need case B.",
        "SOLVED", "critical_depth_rectangular", R"({"Q":"14 m³/s","b":"4 m"})"},
       {"10 m³/s (replaced by 14 m³/s)"}},
      // Cases, none asked: no value of either goes in the form.
      {{"Option A: a rectangular channel 4 m wide carrying 10 m³/s. Option B: 5 m wide carrying 14 m³/s. "
        "Critical depth?",
        "NEEDS_INPUT", "critical_depth_rectangular", "{}"},
       {}},
      {{"Two pumps each deliver 900 m³/day from a confined aquifer with transmissivity 450 m²/day. Drawdown at "
        "30 m after 1 day, storativity 0.0002?",
        "NEEDS_INPUT", "theis_drawdown", R"({"T":"450 m²/day","S":0.0002,"r":"30 m","t":"1 day"})"},
       {}},
      {{"The site compound is 45 m from the road. Critical depth for 10 m³/s in a 4 m wide rectangular channel?",
        "SOLVED", "critical_depth_rectangular", R"({"Q":"10 m³/s","b":"4 m"})"},
       {"45 m (said in \"The site compound is 45 m from the road\")"}},
      {{"We spent 2 hours on site. Time for 90 % consolidation: cv = 0.008 cm²/s, Hdr = 3 m.", "SOLVED",
        "consolidation_time", R"({"cv":"0.008 cm²/s","Hdr":"3 m","U":0.9})"},
       {"2 h (of a kind no input takes)"}},
      {{"A rectangular channel 3 m wide carries 9 m^3/s at a depth of 0.6 m. What is the alternate depth? Ring me "
        "on 0412 555 019 if anything is unclear.",
        "SOLVED", "alternate_depth_rectangular", R"({"Q":"9 m^3/s","b":"3 m","y":"0.6 m"})"},
       {"0412 555 019 (a phone number)"}},
      // The value replaced said in the same run of words; a correction ending
      // its line keeps the next line's label.
      {{"crit depth rect chan b 4 m q 12 m^3/s Use 5 m instead of 4 m.", "SOLVED", "critical_depth_rectangular",
        R"({"Q":"12 m^3/s","b":"5 m"})"},
       {"4 m (replaced by 5 m)"}},
      {{"Unconfined aquifer between canal and river\nHydraulic conductivity: 8.5 m/day\nHead at canal: 14.0 m\n"
        "Head at river: 11.5 m, sorry, 14.4 m,\nDistance canal to river: 850 m\nRecharge: 1.5 mm/day\n"
        "Find: highest water-table elevation above the base",
        "SOLVED", "dupuit_flow_with_recharge",
        R"({"K":"8.5 m/day","h1":"14.0 m","h2":"14.4 m","L":"850 m","W":"1.5 mm/day"})"},
       {"11.5 m (replaced by 14.4 m)"}},
      // A correction after ";" opens its own sentence, with or without a colon.
      {{"Critical depth in a rectangular channel 3 m wide carrying 8 m3/s; correction: the width is 3.5 m.",
        "SOLVED", "critical_depth_rectangular", R"({"Q":"8 m3/s","b":"3.5 m"})"},
       {"3 m (replaced by 3.5 m)"}},
      {{"Critical depth in a rectangular channel 3 m wide carrying 8 m3/s; correction — the width is 3.5 m.",
        "SOLVED", "critical_depth_rectangular", R"({"Q":"8 m3/s","b":"3.5 m"})"},
       {"3 m (replaced by 3.5 m)"}},
      {{"Critical depth in a rectangular channel 3 m wide carrying 8 m3/s; erratum: the width is 3.5 m.",
        "SOLVED", "critical_depth_rectangular", R"({"Q":"8 m3/s","b":"3.5 m"})"},
       {"3 m (replaced by 3.5 m)"}},
  };
  for (const auto& c : cases) expect_left_aside(c.c, c.aside);
  expect_result("Critical depth in a rectangular channel 3 m wide carrying 8 m3/s; correction: the width is 3.5 m.",
                "yc", 0.810572052927);
}

// A value said of a measure another input names, or after the request's
// heading in a sentence left unstopped, is no value by its kind alone.
TEST(AskNeverWrong, ValuesNamedForAnotherMeasure) {
  const struct {
    const char* question;
    const char* unplaced;
  } cases[] = {
      {"Pumping test, confined aquifer: Q = 2400 m³/day; OW1 r = 15 m, s = 3.12 m; OW2 r = 60 m, s = 1.85 m. "
       "Required: transmissivity T (m²/day) The skelver on the north side shows 96 m.",
       "96 m"},
      {"I've got cross-sections every 20 m along the driveway fill: 12.4, 18.6, 22.1, 19.8 and 15.3 m². Using "
       "average end areas, how much fill will I need? Client says the width should be 5 m.",
       "5 m"},
      {"Raft 12 m x 20 m, net pressure 85 kPa. Added vertical stress 8 m below the centre of the raft? The length "
       "of the loaded area is actually 24 m.",
       "24 m"},
  };
  for (const auto& c : cases) expect_refused_without(c.question, c.unplaced);
  // A value said to be wrong and the one it is: read; of values offered one
  // or another, the one asked for by its label.
  const Case read[] = {
      // A revision whose word names one input replaces its value.
      {"Raft 6 x 10 m, q = 120 kPa (flexible). Δσz @ z = 4 m below centre? Revised depth: 3.4 m.", "SOLVED",
       "stress_below_rectangular_load", R"({"q":"120 kPa","B":"6 m","L":"10 m","z":"3.4 m","position":"centre"})"},
      {"Raft 12x20 m, q=95 kPa flexible. Δσz under centre @ z=10 m (current) vs 8 m (future)? I'm after the current "
       "case.",
       "SOLVED", "stress_below_rectangular_load",
       R"({"q":"95 kPa","B":"12 m","L":"20 m","z":"10 m","position":"centre"})"},
      {"critical depth rect channel Q=14 m^3/s b=4.5m? The 4.5m was wrong; it is 5.0m.", "SOLVED",
       "critical_depth_rectangular", R"({"Q":"14 m^3/s","b":"5.0 m"})"},
      {"Raft 12 m × 30 m, uniform net bearing pressure 150 kPa (flexible). The settlement calc assumed 100 kPa at 8 m "
       "below the centre of the raft. Is that high enough? 10 m supersedes the 8 m.",
       "SOLVED", "stress_below_rectangular_load",
       R"({"q":"150 kPa","B":"12 m","L":"30 m","z":"10 m","position":"centre"})"},
  };
  expect_answers(read);
}

// A revision that names its quantity replaces the one value its words name
// whole; where none is named so, or a figure it revises only shares digits
// with a limit ("10 m" and "100 kPa"), nothing is solved.
TEST(AskNeverWrong, RevisionsNamingTheirQuantity) {
  const Case solved[] = {
      {"A 3 m wide strip carrying 95 kPa: Δσ at 4.5 m depth, 2 m off the centreline.\n\nSorry, one more thing: "
       "the depth should be 3.4 m.",
       "SOLVED", "stress_below_strip_load", R"({"q":"95 kPa","B":"3 m","z":"3.4 m","x":"2 m"})"},
  };
  expect_answers(solved);
  const struct {
    const char* question;
    const char* withdrawn;
  } refused[] = {
      {"How much water flows through 800 m of 250 mm pipe losing 7 m of head, C = 110?\n\nSorry, one more thing: the "
       "pipe length should be 960 m.",
       "800 m"},
      {"Coulomb, vert wall, dry sand backfill: H=5.5m, γ=19 kN/m³, φ'=32°, δ=21°, backfill slope β=12° → Pa horiz "
       "per m? Change the backfill friction angle to 26°, please.",
       "26"},
  };
  for (const auto& c : refused) expect_refused_without(c.question, c.withdrawn);
}

// A value says what it measures by the word after it; a revision that names
// the input again, a value of a listed run or a second condition leaves no
// value in a refused form; capitals and a unit cut short read as written.
TEST(AskNeverWrong, WhatAValueMeasuresAndWhatARefusalKeeps) {
  const struct {
    Case c;
    std::vector<std::string> aside;
  } cases[] = {
      {{"A 5 m wide rectangular channel carries 14 m³/s; the dentils are 0.5 m high. Critical depth?", "SOLVED",
        "critical_depth_rectangular", R"({"Q":"14 m³/s","b":"5 m"})"},
       {"0.5 m (said of the dentils)"}},
      // "deep" is what the result measures: no ground.
      // Its width said too, a length is the channel's length.
      {{"A rectangular channel 4 m wide and 250 m long carries 10 m³/s. Critical depth?", "SOLVED",
        "critical_depth_rectangular", R"({"Q":"10 m³/s","b":"4 m"})"},
       {"250 m (said of the length)"}},
      // Feet and inches are one length; a density typed all in lower case is in megagrams.
      {{"Critical depth for 14 m³/s in a 5 ft 10 in wide rectangular channel?", "SOLVED", "critical_depth_rectangular",
        R"({"Q":"14 m³/s","b":"5.83333333333 ft"})"},
       {}},
      {{"proctor test: dry densities 1.80, 1.87, 1.85, 1.77 mg/m^3 at w = 9, 11, 13, 15 %. maximum dry density?",
        "SOLVED", "proctor_compaction_optimum", R"({"w":[9.0,11.0,13.0,15.0],"rho_d":[1.8,1.87,1.85,1.77]})"},
       {}},
      // A run ended by an entry in words is no list the form can hold.
      {{"Annual peaks 2018 to 2023: 150, 210, 175, 240, 190, one hundred and sixty cubic metres per second. Weibull "
        "return periods?",
        "NEEDS_INPUT", "weibull_plotting_positions", "{}"},
       {"2018 (a date)", "2023 (a date)"}},
      // A bare number said of "the" value given is no count: a revision.
      {{"Q for 2 m of loss in 300 m of 150 mm pipe, C 120? (100 replaces the 120.)", "SOLVED",
        "hazen_williams_flow", R"({"hf":"2 m","D":"150 mm","L":"300 m","C":100.0})"},
       {"120 (replaced by 100)"}},
      // A bare number for a list's entry named by its place, not read as a revision: no list.
      {{"Cooper-Jacob: Q = 1500 m3/day, r = 30 m. Times (min): 5, 10, 30, 60, 120. Drawdowns (m): 0.35, 0.48, 0.70, "
        "0.83, 0.95. Sorry, I misread the third drawdown, in my notes it is 0.72. Transmissivity?",
        "NEEDS_INPUT", "cooper_jacob_analysis", R"({"times":[5.0,10.0,30.0,60.0,120.0],"Q":"1500 m3/day","r":"30 m"})"},
       {}},
      // "inf" is no number, wherever it stands.
      {{"Trapezoidal canal, bottom width 3 m, side slope inf horizontal to 1 vertical, 12 m³/s. Critical depth?",
        "NEEDS_INPUT", "critical_depth_trapezoidal", R"({"Q":"12 m³/s","b":"3 m"})"},
       {}},
      // How much pipe there is, where no input is a length of it.
      {{"We've laid about 900 m of 450 mm concrete pipe at 1 in 300, n = 0.013. The flow is 280 mm deep. Discharge?",
        "SOLVED", "manning_partially_full_pipe", R"({"D":"450 mm","y":"280 mm","S":0.0033333333333333335,"n":0.013})"},
       {"900 m (said of the length of a route)"}},
      // The one flow of the question, for the one input that takes a flow.
      {{"Confined aquifer, T = 300 m²/day, S = 0.0005. The pump is 30 L/s. Drawdown 150 m away after 2 days?", "SOLVED",
        "theis_drawdown", R"({"Q":"30 L/s","T":"300 m²/day","S":0.0005,"r":"150 m","t":"2 day"})"},
       {}},
      {{"A 5 m wide rectangular channel carries 14 m³/s; the dentils are 0.5 m deep. Critical depth?", "SOLVED",
        "critical_depth_rectangular", R"({"Q":"14 m³/s","b":"5 m"})"},
       {"0.5 m (said of the dentils)"}},
      {{"NC clay layer 5.5 m thick. Cc = 0.38, e0 = 1.05, σ'0 (mid-depth) = 72 kPa, Δσ = 55 kPa. Primary "
        "consolidation settlement?\n\nThe e0 I sent was off, it's 0.98.",
        "NEEDS_INPUT", "consolidation_settlement_nc", R"({"Cc":0.38,"H":"5.5 m","s0":"72 kPa","ds":"55 kPa"})"},
       {}},
      {{"Stilling basin 3.5 m wide, Q = 24 m3/s. Depth entering the jump is 0.45 m at low tailwater and 0.55 m at "
        "normal tailwater. Sequent depth for the normal-tailwater condition?",
        "NEEDS_INPUT", "hydraulic_jump_rectangular", R"({"Q":"24 m3/s"})"},
       {}},
      {{"c = 10 kPa, φ = 26°. Cells run at 50, 100 and 200 kPa confining pressure. σ1 at failure for the middle "
        "cell?",
        "NEEDS_INPUT", "mohr_coulomb_failure_stress", R"({"c":"10 kPa","phi":26.0})"},
       {}},
      {{"CRITICAL DEPTH FOR 14 M3/S IN A 5 M WIDE RECTANGULAR CHANNEL?", "SOLVED", "critical_depth_rectangular",
        R"({"Q":"14 m3/s","b":"5 m"})"},
       {}},
      {{"Strip footing 1.5 m wide at 2 ft. deep, c = 0, phi = 32 degrees, unit weight 18 kN/m3. Ultimate bearing "
        "capacity?",
        "SOLVED", "strip_footing_bearing_capacity", R"({"c":0.0,"phi":32.0,"gam":"18 kN/m3","B":"1.5 m","Df":"2 ft"})"},
       {}},
      {{"A rectangular chute 10 m wide (was 8 m) carries 30 m³/s. Critical depth?", "SOLVED",
        "critical_depth_rectangular", R"({"Q":"30 m³/s","b":"10 m"})"},
       {"8 m (replaced by 10 m)"}},
      {{"Q = 3,900 m^3/day, D = 250 mm, L = 1.8 km, C = 110. hf? Oops, 250 mm was a typo for 200 mm.",
        "SOLVED", "hazen_williams_head_loss", R"({"Q":"3900 m^3/day","D":"200 mm","L":"1.8 km","C":110.0})"},
       {"250 mm (replaced by 200 mm)"}},
      // Corrections that only ask.
      {{"σ3 = 150 kPa, c' = 12 kPa, φ' = 27°. σ1 at failure? EDIT: 27° → 22°? still checking", "NEEDS_INPUT",
        "mohr_coulomb_failure_stress", R"({"s3":"150 kPa","c":"12 kPa"})"},
       {}},
      {{"Thiem, confined, steady: Q 2600 m3/d, obs wells r1 15 m / r2 60 m, s1 3.42 m, s2 1.86 m, b twenty-two m. "
        "T in m²/d?",
        "NEEDS_INPUT", "thiem_confined_transmissivity",
        R"({"Q":"2600 m3/d","r1":"15 m","r2":"60 m","s1":"3.42 m","s2":"1.86 m"})"},
       {}},
      {{"A rectangular channel 5 m wide with n = 0.015 and a bed slope of 0.0004 carries 20 m3/s. How far apart are "
        "the sections where the depth is 2.2 m and 3.0 m? Lecturer wants Bresse's function for this one.",
        "NEEDS_INPUT", "gradually_varied_flow_length",
        R"({"Q":"20 m3/s","b":"5 m","S0":0.0004,"n":0.015,"y1":"2.2 m","y2":"3.0 m"})"},
       {}},
  };
  for (const auto& c : cases) expect_left_aside(c.c, c.aside);
}

// A complete reading is not answered where the question names a method of
// another capability or one the model lacks, nor over a better-scored one
// that the question names ("a trapezoidal canal", its side slopes in words).
TEST(AskNeverWrong, MethodsAndCapabilitiesNamed) {
  const Case refused[] = {
      {"Normal depth in a trapezoidal canal 3 m wide at the bed with sides at one and a half to one, n = 0.025, "
       "slope 0.0004, carrying 12 m³/s?",
       "NEEDS_INPUT", "normal_depth_rectangular", R"({"Q":"12 m³/s","b":"3 m","n":0.025})"},
      {"Peak runoff from a 2.4 ha catchment, C = 0.85, intensity 65 mm/h, by the SCS curve number method.",
       "NEEDS_INPUT", "rational_method_peak_runoff", R"({"C":0.85,"i":"65 mm/h","A":"2.4 ha"})"},
      {"Chezy C = 55, hydraulic radius 1.2 m, slope 0.0008. Use Manning's equation. Velocity?", "NEEDS_INPUT",
       "chezy_velocity", R"({"C":"55 m^(1/2)/s","R":"1.2 m","S":0.0008})"},
      {"Active thrust on a 5 m wall, phi = 30°, unit weight 18 kN/m³, by Coulomb's theory.", "NEEDS_INPUT",
       "rankine_active_thrust", R"({"phi":30.0,"gam":"18 kN/m³","H":"5 m"})"},
      // Said as what to work it by, with no method noun.
      {"Triaxial: σ3 = 50, 100, 200 kPa, σ1 = 180, 290, 510 kPa at failure. φ? The examiner wants Modified Cam Clay.",
       "NEEDS_INPUT", "triaxial_strength_parameters", R"({"s3":[50.0,100.0,200.0],"s1":[180.0,290.0,510.0]})"},
      {"By the grid (borrow pit) method: cross sections every 20 m, areas 12.4, 18.6, 22.1 and 19.8 m². Volume?",
       "NEEDS_INPUT", "earthwork_volume_end_areas", R"({"areas":[12.4,18.6,22.1,19.8],"d":"20 m"})"},
      // "W-index" shares "index" with the phi-index, not its name.
      {"Storm of 4 hours, hourly rain 9, 24, 30 and 12 mm, runoff 40 mm. Phi index? Show me the answer by the W-index.",
       "NEEDS_INPUT", "phi_index", R"({"rain":[9.0,24.0,30.0,12.0],"dt":"1.0 h","R":"40 mm"})"},
      // A method the model's words list as one no capability works by, and
      // a variant the capability's texts do not say.
      {"Rectangular channel Q 20 m3/s, b 5 m, S0 0.0008, n 0.015. Distance from the section 2.6 m deep to the "
       "section 3.0 m deep? I was told to use the standard step method for this.",
       "NEEDS_INPUT", "gradually_varied_flow_length",
       R"({"Q":"20 m3/s","b":"5 m","S0":0.0008,"n":0.015,"y1":"2.6 m","y2":"3.0 m"})"},
      {"Grades +2.5% and -1.5%, curve length 240 m, PVI at station 1350 m with an elevation of 84.60 m. Elevation of "
       "the curve at station 1300 m? Lecturer wants an unequal-tangent vertical curve for this one.",
       "NEEDS_INPUT", "vertical_parabolic_curve",
       R"({"g1":0.025,"g2":-0.015,"L":"240 m","PVI":"1350 m","elev_PVI":"84.60 m","x":"1300 m"})"},
      {"Hansen's bearing capacity (with Hansen's N-gamma) for a strip footing 2 m wide, Df 1.5 m, c 5 kPa, φ 32°, "
       "γ 18 kN/m³ - something like what qu?",
       "NEEDS_INPUT", "strip_footing_bearing_capacity", R"({"c":"5 kPa","phi":32.0,"gam":"18 kN/m³","B":"2 m","Df":"1.5 m"})"},
      // Two conditions said in words, one value each for the input: neither is taken.
      {"Long natural slope at 22°, c' = 4 kPa, φ' = 31°, γ = 19 kN/m³, slip surface 2.5 m deep. Two conditions: dry "
       "summer (no water table) and after heavy rain with the water table at the ground surface. FS for the "
       "after-rain condition?",
       "NEEDS_INPUT", "infinite_slope_factor_of_safety",
       R"({"c":"4 kPa","phi":31.0,"gam":"19 kN/m³","z":"2.5 m","beta":22.0})"},
      // A bare number whose sentence names an input leaves that input empty.
      {"mate tank outlet is a 75mm hole, 2.4m of water above it, use cd 0.6. how much is it letting out?\ncheers\n"
       "ps head's down to 2.1 now, tank's dropping, use that",
       "NEEDS_INPUT", "orifice_discharge", R"({"d":"75 mm"})"},
      // An update below the sign-off that names its input by its words.
      {"Levelling by rise and fall, BM RL 52.340 m. Readings: 1.425 (BS), 2.310 (IS), 2.965 (FS), 0.875 (BS), 2.210 "
       "(FS). What is the RL of the last point?\n\nThanks,\nHannah\n\nP.S. Updated benchmark RL = 51.840 m.",
       "SOLVED", "levelling_rise_and_fall",
       R"({"readings":[1.425,2.31,2.965,0.875,2.21],"sights":"BS, IS, FS, BS, FS","RL0":"51.840 m"})"},
      // A denial that names no number leaves the inputs its sentence names empty.
      {"The extension officer sent me this on Monday:\n   \"Horton: f0 = 75 mm/h, fc = 10 mm/h, k = 4 per hour. Rate "
       "after 30 minutes of ponding.\"\nThanks for that. What I really want is the rate after a full hour of "
       "ponding, not the half hour. Same numbers otherwise.",
       "NEEDS_INPUT", "horton_infiltration", R"({"f0":"75 mm/h","fc":"10 mm/h","k":"4 1/h"})"},
      // A list named by its symbol, its entry by "4th": the number said of it is no number apart.
      {"Quoting Ana:\n> obs: 14, 33, 58, 47, 29, 18, 11\n> sim: 12, 36, 52, 49, 27, 20, 13\n\nObs are right. In sim "
       "the 4th value is 45 not 49 (I copied it from the wrong run). NSE?",
       "NEEDS_INPUT", "nash_sutcliffe_efficiency", R"({"obs":[14.0,33.0,58.0,47.0,29.0,18.0,11.0]})"},
      // A value another reports is no correction.
      {"Hazen-Williams head loss: Q = 40 L/s, D = 200 mm, L = 900 m, C = 120. The contractor says the flow should be "
       "45 L/s.",
       "NEEDS_INPUT", "hazen_williams_head_loss", R"({"D":"200 mm","L":"900 m","C":120.0})"},
      // A second width no words read sends the answer to no capability that takes one more length.
      {"Critical depth: rectangular channel b 3 m, Q 9 m³/s. Field tape says 3.6 m.", "AMBIGUOUS",
       "critical_depth_rectangular", R"({"Q":"9 m³/s"})"},
      // What is wanted, not how.
      {"Hazen-Williams head loss: Q = 40 L/s, D = 200 mm, L = 900 m, C = 120. The client wants a figure by Friday, "
       "and an answer by Monday would be ideal.",
       "SOLVED", "hazen_williams_head_loss", R"({"Q":"40 L/s","D":"200 mm","L":"900 m","C":120.0})"},
  };
  expect_answers(refused);
  // A method the model lacks named beside values the form holds: the form
  // stays as read, and the message names the method.
  const std::pair<const char*, const char*> lacking[] = {
      {"Head loss in 500 m of 300 mm pipe carrying 80 L/s, C = 120. Use Darcy-Weisbach.", "'Darcy-Weisbach'"},
      {"Bearing capacity of a 2 m strip footing at 1 m depth, c = 10 kPa, phi = 30°, unit weight 18 kN/m³, with "
       "Meyerhof's factors.",
       "'Meyerhof'"},
      {"Standard Proctor: w = 9.1, 11.3, 13.2, 15.4 %, ρd = 1.76, 1.84, 1.87, 1.83 Mg/m3. OMC? Do it by the "
       "one-point Proctor method.",
       "'one-point Proctor method'"},
      // Named below the sign-off, on the line of a phone number.
      {"Hi Sam,\n\nBorehole BH-3 is pumped at 25 L/s. The confined aquifer has T = 450 m²/day and S = 2 x 10^-4. "
       "What drawdown 180 m away after 2 days?\n\nCheers,\nElla\n0113 496 0721 Analyse it by Neuman's method for "
       "delayed yield.",
       "'Neuman'"},
  };
  for (const auto& [question, word] : lacking) {
    const qv::Json answer = civil::ask(question);
    EXPECT_EQ(answer.find("outcome")->as_string(), "NEEDS_INPUT") << question << "\n" << qv::json_write(answer);
    EXPECT_GE(answer.find("inputs")->size(), 2u) << question << "\n" << qv::json_write(answer);
    EXPECT_NE(answer.find("message")->as_string().find(std::string(word) + " names a method"), std::string::npos)
        << question << "\n" << qv::json_write(answer);
  }
  // Out of the model's reach: the words it does not know are named.
  const std::pair<const char*, const char*> beyond[] = {
      {"Adjust a traverse by the transit rule: misclosure 0.12 m E, 0.08 m N, perimeter 1200 m.", "transit rule"},
      {"Design a reinforced concrete beam for a span of 6 m carrying 20 kN/m.", "concrete"},
      {"Deflection of a simply supported steel beam, span 8 m, load 15 kN/m, E = 200 GPa, I = 300e6 mm^4?", "beam"},
      // One value placed by a generic word, a telling word of an input only.
      {"Design a reinforced concrete beam spanning 6 m carrying 20 kN/m.", "beam"},
      {"Deflection of a simply supported steel beam 8 m span with 15 kN/m.", "beam"},
  };
  for (const auto& [question, word] : beyond) {
    const qv::Json answer = civil::ask(question);
    EXPECT_EQ(answer.find("outcome")->as_string(), "OUT_OF_SCOPE") << question << "\n" << qv::json_write(answer);
    EXPECT_NE(answer.find("message")->as_string().find(word), std::string::npos) << question;
    EXPECT_TRUE(answer.find("alternatives") != nullptr) << question;
  }
}

// The result a question asks for leads the answer; a method's name asks
// for none, and then the capability's first result leads.
TEST(AskNeverWrong, HeadlineIsTheResultAsked) {
  const std::pair<const char*, const char*> cases[] = {
      {"Hardy Cross for a loop: pipes 1-2, 2-3, 3-1; L = 500, 400, 600 m; D = 300, 250, 200 mm; C = 120, 120, 120; "
       "demands 0, 0.04, 0.03 m3/s.",
       "flows"},
      {"Hardy Cross network: pipes 1-2, 2-3, 3-4, 4-1, 2-4, lengths 600, 500, 600, 500, 780 m, diameters 300, 250, "
       "200, 250, 200 mm, C = 120 for all pipes, demands 0, 0.04, 0.05, 0.03 m3/s.",
       "flows"},
      {"How wide is the water surface in a trapezoidal channel 3 m wide at the bed, side slopes 2:1, flowing 1.2 m "
       "deep?",
       "T"},
  };
  expect_solved_for(cases);
  for (const auto& [question, first] : cases) {
    const qv::Json answer = civil::ask(question);
    EXPECT_EQ(answer.find("answer")->find("values")->items()[0].items()[0].as_string(), first) << question;
  }
}

// What no pass reads refuses: a bare number written as a list's entries, a
// number in words said as a quantity, a measure of the model's said of a
// thing, a name said as what to work by. A revision "in place of the" value
// and a note below the sign-off are read.
TEST(AskNeverWrong, WhatNoPassReadsRefuses) {
  const Case solved[] = {
      {"Rise and fall: BM RL 100.000 m. Readings BS 1.210, IS 1.685, FS 2.040, BS 1.325, FS 0.975. The IS was "
       "booked wrong: 1.635 in place of the 1.685. RL of the last point?",
       "SOLVED", "levelling_rise_and_fall",
       R"({"readings":[1.21,1.635,2.04,1.325,0.975],"sights":"BS, IS, FS, BS, FS","RL0":"100.000 m"})"},
      {"Hi Jo,\nManning discharge: trapezoidal channel b = 3 m, y = 1.2 m, side slopes 2:1, S = 0.001.\nThanks,\n"
       "Sam\nNB n = 0.025 for this lining.",
       "SOLVED", "manning_trapezoidal_discharge", R"({"b":"3 m","y":"1.2 m","z":2.0,"S":0.001,"n":0.025})"},
      // A span of the story in words is no quantity the capability takes.
      {"Unconfined aquifer pumped at 18 L/s for three days until steady. Saturated thickness 11.2 m at the 15 m well "
       "and 13.6 m at the 60 m well. Hydraulic conductivity?",
       "SOLVED", "thiem_unconfined_conductivity",
       R"({"Q":"18 L/s","r1":"15 m","r2":"60 m","h1":"11.2 m","h2":"13.6 m"})"},
      // Code marks are no text; the sign inside them stays.
      {"Crest vertical curve: g1 = +3.0%, g2 = `-2.0%`, L = 600 ft, PVI at sta 32+00, elev 512.40 ft. What's the "
       "elevation at sta 30+50?",
       "SOLVED", "vertical_parabolic_curve",
       R"({"g1":0.03,"g2":-0.02,"L":"600 ft","PVI":"32+00 ft","elev_PVI":"512.40 ft","x":"30+50 ft"})"},
      // A tolerance's sides are no value, nor a percent's fraction said again; the value they are of is.
      {"trapezoidal section: bed 3.5 m, side slopes 1.5 +/- 0.08H:1V, depth 1.15 m. Flow area?",
       "SOLVED", "trapezoidal_channel_section", R"({"b":"3.5 m","y":"1.15 m","z":1.5})"},
      {"Concrete rect channel (n = 0.015), 2.4 m wide, laid at 0.2 % / 0.002 grade, flowing 0.9 m deep. "
       "Discharge?",
       "SOLVED", "manning_rectangular_discharge", R"({"b":"2.4 m","y":"0.9 m","S":0.002,"n":0.015})"},
  };
  expect_answers(solved);
  const struct {
    const char* question;
    const char* unplaced;
  } refused[] = {
      {"Rise and fall: BM RL 100.000 m. Readings BS 1.210, IS 1.685, FS 2.040, BS 1.325, FS 0.975. Checked the IS "
       "again on site: 1.635. RL of the last point?",
       "1.635"},
      {"Confined aquifer, Thiem: Q = 3200 m³/d; r1 = 12 m, r2 = 85 m; s1 = 3.15 m, s2 = 1.02 m; b = eighteen "
       "metres. Transmissivity?",
       "\"b\""},
      {"Strip footing B = 1.8 m, Df = 1.2 m, c' = 8 kPa, φ' = 30°, γ = 18.5 kN/m³, FS three. Allowable bearing "
       "pressure?",
       "\"FS\""},
      {"(Wall height: 4.8 m) Storm rainfall 95 mm, curve number 78. SCS runoff depth?", "4.8 m"},
      {"Rectangular channel 3 m wide, 4 m3/s, 1.2 m deep. Froude number? Our spec requires the Vedernikov number.",
       "Vedernikov"},
      {"Annual peaks (m³/s): 1,240; 985; 1,610; 2,050; 1,130; 870; 1,455; 1,920; 1,075; 1,330; 2,480; 1,190. "
       "100-year flood by log-Pearson III? The client wants a weighted regional skew (Bulletin 17C).",
       "Bulletin"},
      // Two values offered: no value picked.
      {"Concrete rectangular channel 3.5 m wide, slope 0.0015, Manning n 0.014. Flow is 6 m3 or 7.5 m3 per second. "
       "Normal depth?",
       "\"Q\""},
      // Words that hold only a sentence's, or name nothing said before, point at no value.
      {"The dry unit weight in place is 16.8 kN per m3, the minimum dry unit weight is 14.9 kN/m3 and maximum is "
       "18.6 kN/m3. Relative density in percent? Change the maximum dry unit weight to 23.25 kN/m3.",
       "18.6"},
      {"Crest curve: g1 = +2.5%, g2 = -1.8%, L = 240 m, PVI at chainage 1620 m, elevation 86.40 m. Curve elevation "
       "at chainage 1580 m? Just checked the drawings: the curve length is actually 300 m.",
       "240 m"},
      // A correction not read clears what its words name ("final rate", "return period") and what holds its number.
      {"Gumbel: peaks 420; 515; 380; 610; 455 m^3/s, T = 100 years. Design flood? I mistyped the return period, it "
       "should be 125 years.",
       "\"T\""},
      {"Horton: infiltration 75 mm an hour at first, dropping to 10 mm an hour, decay constant 4 per hour. How "
       "much soaks in over 1 hour, in mm? Revised final rate: 12.5 mm",
       "10 mm"},
      {"Two wells: A at (0, 0) pumping 1,600 m3/d and B at (250, 0) pumping 1,100 m3/d, coordinates in m. T = 450 "
       "m2/d, S = 2e-4. Total drawdown at (120, 80) after 7 days? typo above: 80 should be 100",
       "80"},
      {"Two wells: A at (0, 0) pumping 1,600 m3/d and B at (250, 0) pumping 1,100 m3/d, coordinates in m. T = 450 "
       "m2/d, S = 2e-4. Total drawdown at (120, 80) after 7 days? Use 100 in place of the 80.",
       "80"},
      {"Two wells at (0, 0) and (250, 0) m pump 1800 and 2400 m³/day respectively; T = 350 m²/day, S = 0.0002. Total "
       "drawdown at the point (120, 80) m after 3 days? EDIT: 120 → 150",
       "\"x0\""},
      {"Case A: wells W1 at (0, 0) pumping 1800 m³/day and W2 at (250, 0) at 2400 m³/day, T = 0.012 m²/s, S = "
       "2.5e-4. Drawdown at (300, 220) after 5 days? Case B: the same, but with 275 instead of 220. I only need case B.",
       "\"y0\""},
      // The cases' values are of another kind than the one they repeat.
      {"Horton: initial capacity 75 mm/h, final capacity 12 mm/h, decay constant 4.2 h⁻¹. Depth infiltrated in the "
       "first 2 hours? Option A uses 4.2 h, option B uses 5.25 h. Give me option B.",
       "4.2"},
      // A number read from within one no reader reads.
      {"Critical depth for 14 m³/s in a 1..5 m wide rectangular channel?", "\"b\""},
      // A second value of a value's kind beside it that no revising word explains, or no case asked: neither is read.
      {"Strip footing 2 m wide at 1.5 m depth, c = 10 kPa, φ = 30°, γ = 17 kN/m3 (the new borehole log says 18.5 "
       "kN/m3). Ultimate bearing capacity?",
       "17 kN"},
      {"Average degree of consolidation after 6 months for cv = 2 m2/yr and a drainage path of 3 m? PS the 6 months "
       "is right, the memo saying 9 months was wrong.",
       "9 month"},
      {"Strip footing 2 m wide at 1 m depth, c = 5 kPa, γ = 18 kN/m3; φ = 32 in trial 1, 40 in trial 2. I want trial "
       "3. Ultimate bearing capacity?",
       "\"phi\""},
      {"Critical depth in a rectangular channel 3 m wide for three flows: (a) 1.15 (b) 1.438 (c) 1.725 m3/s.",
       "\"Q\""},
      {"Trap. chnl: b = 3.0 m, side slopes 2H:1V, y = 1.2 m (our figure) vs 1.5 m (the client's figure), S0 = 0.0008, "
       "n = 0.025. Uniform flow Q?",
       "\"y\""},
      {"A +3.0% grade meets a -2.0% grade at a PVI at station 1+350.00, elevation 86.40 m (86.83 m on the newer "
       "drawing). The vertical curve is 240 m long. Calculate the elevation of the curve at station 1+400.00.",
       "86.40"},
      // A placeholder where a value stands, never the input's default.
      {"Rankine active thrust on a 6 m wall, φ = 30°, γ = 18 kN/m3, c = TBC kPa.", "\"c\""},
      {"Rankine active thrust on a 6 m wall, φ = 30°, γ = 18 kN/m3, c = 0, surcharge n/a.", "\"q\""},
      {"Rankine active thrust on a 6 m wall, φ = 30°, γ = 18 kN/m3, c = - kPa.", "\"c\""},
      {"Rankine active thrust on a 6 m wall, φ = 30°, γ = 18 kN/m3, c = ∞.", "\"c\""},
      // The value withdrawn is no drainage path.
      {"A 6 m thick clay layer drains at its top and bottom, cv = 4.5 x 10^-8 m2/s. Average degree of consolidation "
       "after 500 days? UPDATE: drainage path now 7.5 m (previously 6 m).",
       "\"Hdr\""},
  };
  for (const auto& c : refused) expect_refused_without(c.question, c.unplaced);
}

// Revisions, cases and methods in the wordings users write: read where the
// words say which value goes; refused, the withdrawn value out of the form,
// where they do not.
TEST(AskNeverWrong, RevisionsAndMethodsInOtherWords) {
  const Case cases[] = {
      {"For a natural stream (n = 0.04... no wait, 0.05) with a hydraulic radius of 250 cm, what Chezy C should I "
       "use?",
       "SOLVED", "chezy_from_manning", R"({"n":0.05,"R":"250 cm"})"},
      {"Horton: f0 = 75 mm/h, fc = 12 mm/h, k = 4 1/h. Infiltration capacity after 90 min? Amendment: final rate "
       "changed from 12 mm/h to 15 mm/h.",
       "SOLVED", "horton_infiltration", R"({"f0":"75 mm/h","fc":"15 mm/h","k":"4 1/h","t":"90 min"})"},
      {"For a natural stream (n = 0.04) with a hydraulic radius of 250 cm [revised to 312.5 cm], what Chezy C should "
       "I use?",
       "SOLVED", "chezy_from_manning", R"({"n":0.04,"R":"312.5 cm"})"},
      {"Manning velocity with S = 0.03 (make that 0.037) per cent, R = 0.8 m, n = 0.014", "SOLVED", "manning_velocity",
       R"({"R":"0.8 m","S":0.00037,"n":0.014})"},
      {"Scenario 1: For a natural stream (n = 0.04) with a hydraulic radius of 250 cm, what Chezy C should I use? "
       "Scenario 2: as above with 0.05 in place of 0.04. Just scenario 2 please.",
       "SOLVED", "chezy_from_manning", R"({"n":0.05,"R":"250 cm"})"},
      {"Hi Tom, what friction loss in 1.2 km of 250 mm pipe carrying 45 L/s, C = 120?\n\nCheers,\nPriya Nair\n"
       "Graduate Engineer\n+44 1632 960 418\n\nAmendment: Hazen-Williams C changed from 120 to 150.",
       "SOLVED", "hazen_williams_head_loss", R"({"Q":"45 L/s","D":"250 mm","L":"1.2 km","C":150.0})"},
      // A revision with a bare number, in the unit of the value its word names;
      // an ordinal over values each named by a symbol.
      {"A 5 ft 10.87 in wide rectangular channel carries 20 ft3/s. Critical depth? Revised discharge: 25",
       "SOLVED", "critical_depth_rectangular", R"({"Q":"25 ft3/s","b":"5.90583333333 ft"})"},
      {"Thiem, confined, steady: Q=2400 m³/d, obs wells r1=20 m s1=3.85 m, r2=100 m s2=2.10 m → T (m²/s)? PS: the "
       "second distance should read 125 m.",
       "NEEDS_INPUT", "thiem_confined_transmissivity", R"({"Q":"2400 m³/d"})"},
      // Methods the capability lacks, however the asker names them.
      {"Rain fell as 0.8, 2.1, 3.4, 1.6 and 0.5 cm in consecutive 2-hour intervals and the runoff depth was 3.1 cm. "
       "Phi-index? (Method: the W-index.)",
       "NEEDS_INPUT", "phi_index", R"({"rain":[8.0,21.0,34.0,16.0,5.0],"dt":"2 h","R":"3.1 cm"})"},
      {"By the W-index, please. Rain fell as 0.8, 2.1, 3.4, 1.6 and 0.5 cm in consecutive 2-hour intervals and the "
       "runoff depth was 3.1 cm. Phi-index?",
       "NEEDS_INPUT", "phi_index", R"({"rain":[8.0,21.0,34.0,16.0,5.0],"dt":"2 h","R":"3.1 cm"})"},
      {"Rain fell as 0.8, 2.1, 3.4, 1.6 and 0.5 cm in consecutive 2-hour intervals and the runoff depth was 3.1 cm. "
       "Phi-index? It has to be the W-index, as in the brief.",
       "NEEDS_INPUT", "phi_index", R"({"rain":[8.0,21.0,34.0,16.0,5.0],"dt":"2 h","R":"3.1 cm"})"},
      {"A circular storage tank 8 m in diameter applies a uniform pressure of 120 kPa to the ground. Increase in "
       "vertical stress at a depth of 5 m directly below the centre? Please use the 30-degree spread method.",
       "NEEDS_INPUT", "stress_below_circular_load", R"({"q":"120 kPa","a":"4 m","z":"5 m"})"},
      // The capability the question names scores far above one a stray width completes.
      {"Flow over a 90 degree V-notch with head 0.25 m, Cd 0.6? The strip width is 1.8 m.", "NEEDS_INPUT",
       "broad_crested_weir_discharge", R"({"Cd":0.6,"b":"1.8 m","H":"0.25 m"})"},
      // "K ~ 12 h" is K's, never the routing interval's.
      {"Muskingum routing with K ~ 12 h and X = 0.2, 6 h steps. Inflows 10, 30, 60, 45, 30, 20 m3/s. Outflows?",
       "NEEDS_INPUT", "muskingum_routing", R"({"inflow":[10.0,30.0,60.0,45.0,30.0,20.0],"X":0.2})"},
      // The value the words name, among values of one kind; a revision of a revision refuses.
      {"In a falling head test the head drops from 1.5 m to 0.9 m in 20 min; standpipe 6 mm in diameter, sample 80 "
       "mm in diameter and 120 mm long. Find K. Just checked the drawings: the standpipe diameter is actually 7.5 mm.",
       "SOLVED", "falling_head_permeability",
       R"({"d":"7.5 mm","D":"80 mm","L":"120 mm","h1":"1.5 m","h2":"0.9 m","t":"20 min"})"},
      {"manning V? R 0.65m S .0008 n 0.017 Just checked the drawings: the Manning n is actually 0.0213.", "SOLVED",
       "manning_velocity", R"({"R":"0.65 m","S":0.0008,"n":0.0213})"},
      {"Please estimate the consolidation settlement of the soft clay integrating over its depth: 10 m thick, "
       "sigma'v at the top of the clay 45 kPa, submerged unit weight 8.5 kN/m3, uniform added stress 60 kPa, Cc "
       "0.32, e0 1.10.\n\nMany thanks,\nFatima\n\nIgnore the 1.10, the correct initial void ratio is 1.375.",
       "SOLVED", "thick_clay_layer_settlement",
       R"({"H":"10 m","s_top":"45 kPa","gsub":"8.5 kN/m3","ds":"60 kPa","Cc":0.32,"e0":1.375})"},
      {"Storm sewer, 600 mm concrete pipe laid at 1 in 250, flowing 0.42 m deep. Taking n = 0.015, what flow is it "
       "carrying?\nRegards, Anja\nPS: n is 0.013 (make that 0.0163).",
       "SOLVED", "manning_partially_full_pipe", R"({"D":"600 mm","y":"0.42 m","S":0.004,"n":0.0163})"},
      // A process named as the way to work, and a method asked beside another result.
      {"Sieve analysis: sizes 4.75, 2.36, 1.18, 0.6, 0.3, 0.15, 0.075 mm; % passing 97, 84, 66, 45, 24, 9, 3. "
       "Uniformity coefficient? Our spec requires laser diffraction.",
       "NEEDS_INPUT", "grain_size_coefficients",
       R"({"sizes":[4.75,2.36,1.18,0.6,0.3,0.15,0.075],"passing":[97.0,84.0,66.0,45.0,24.0,9.0,3.0]})"},
      {"VC: g1=+2.5%, g2=-2%, L=220m, PVI 1+450.000 @ 86.420, actually 108.025, → elev @ 1+500?", "SOLVED",
       "vertical_parabolic_curve",
       R"({"g1":0.025,"g2":-0.02,"L":"220 m","PVI":"1+450.000","elev_PVI":"108.025 m","x":"1+500"})"},
      // A revising word between two values written alike, or a sentence that says a value again and revises it.
      {"Critical depth, rectangular channel 12 m, er, 15 m wide, carrying 40 m3/s?", "SOLVED", "critical_depth_rectangular",
       R"({"Q":"40 m3/s","b":"15 m"})"},
      {"0.6 Cd, 45° notch, head 250 mm, later remeasured as 312.5 mm. Flow over the notch?", "SOLVED",
       "v_notch_weir_discharge", R"({"Cd":0.6,"theta":45.0,"H":"312.5 mm"})"},
      {"The 1200 mm (rev. B: 1500 mm) culvert carries 2 m3/s. What critical depth will develop in it?", "SOLVED",
       "critical_depth_circular", R"({"Q":"2 m3/s","D":"1500 mm"})"},
      {"Specific energy for Q = 6 m3/s, b = 3.5 m, y = 0.8 m. The 3.5 has since changed to 4.375.", "SOLVED",
       "alternate_depth_rectangular", R"({"Q":"6 m3/s","b":"4.375 m","y":"0.8 m"})"},
      {"Critical depth for 8 m3/s in a rectangular channel 2 m wide. Bump the 2 m up to 2.5 m.", "SOLVED",
       "critical_depth_rectangular", R"({"Q":"8 m3/s","b":"2.5 m"})"},
      {"Froude number: channel 4 m (was 4 m, now 5 m) wide, depth 0.9 m, discharge 10 m3/s.", "SOLVED",
       "channel_froude_number", R"({"Q":"10 m3/s","b":"5 m","y":"0.9 m"})"},
      {"One change: 5 ft rather than 4 ft.\n\n> Critical depth in a rectangular channel 4 ft wide carrying 50 cfs?",
       "SOLVED", "critical_depth_rectangular", R"({"Q":"50 cfs","b":"5 ft"})"},
      // Values listed each with a label, a letter or words in brackets: the one asked by its label.
      {"Critical depth in a rectangular channel 3 m wide for three flows: (a) 1.15 (b) 1.438 (c) 1.725 m3/s. Answer "
       "(b) only.",
       "SOLVED", "critical_depth_rectangular", R"({"Q":"1.438 m3/s","b":"3 m"})"},
      {"Trap. chnl: b = 3.0 m, side slopes 2H:1V, y = 1.2 m (our figure) vs 1.5 m (the client's figure), S0 = 0.0008, "
       "n = 0.025. Uniform flow Q? I need the client's figure.",
       "SOLVED", "manning_trapezoidal_discharge", R"({"b":"3.0 m","y":"1.5 m","z":2.0,"S":0.0008,"n":0.025})"},
      // Each case's value said after it: the case asked picks one.
      {"Strip footing 2 m wide at 1 m depth, c = 5 kPa, γ = 18 kN/m3; φ = 32 in trial 1, 40 in trial 2. I want trial "
       "2. Ultimate bearing capacity?",
       "SOLVED", "strip_footing_bearing_capacity", R"({"c":"5 kPa","phi":40.0,"gam":"18 kN/m3","B":"2 m","Df":"1 m"})"},
      // A bracketed twin in another unit: the values before it share the unit of like size.
      {"Sand fill: in-place dry unit weight approx. 16.9 kN/m3, minimum and maximum dry unit weights of about 14.8 and "
       "18300 N/m3 (18.3 kN/m3) respectively. Relative density?",
       "SOLVED", "relative_density_from_unit_weights", R"({"gd":"16.9 kN/m3","gd_min":"14.8 kN/m3","gd_max":"18.3 kN/m3"})"},
      // Statements numbered after a heading: their numbers are labels.
      {"Question: 1. A channel 2 m wide 2. carries 3 m^3/s 3. at a depth of 0.75 m. Fr?", "SOLVED",
       "channel_froude_number", R"({"Q":"3 m^3/s","b":"2 m","y":"0.75 m"})"},
      // The capability's own method named beside another whose result it gives: which is meant is not said.
      {"Thiessen mean rainfall: triangular catchment with vertices (0,0), (20,0) and (10,15) km. Rain gauges: (4,2) "
       "61 mm, (16,3) 55 mm, (10,11) 72 mm. Use the arithmetic mean method.",
       "NEEDS_INPUT", "thiessen_polygon_rainfall",
       R"({"gx":[4.0,16.0,10.0],"gy":[2.0,3.0,11.0],"rain":[61.0,55.0,72.0],"bx":[0.0,20.0,10.0],"by":[0.0,0.0,15.0]})"},
      {"Using the arithmetic mean method: triangular catchment with vertices (0,0), (20,0) and (10,15) km. Rain "
       "gauges: (4,2) 61 mm, (16,3) 55 mm, (10,11) 72 mm. What are the Thiessen weights of the gauges?",
       "NEEDS_INPUT", "thiessen_polygon_rainfall",
       R"({"gx":[4.0,16.0,10.0],"gy":[2.0,3.0,11.0],"rain":[61.0,55.0,72.0],"bx":[0.0,20.0,10.0],"by":[0.0,0.0,15.0]})"},
  };
  expect_answers(cases);
}

// A list of cases that each give one value again, one case asked for by its
// label: the asked case's value stands in for the one the question stated.
TEST(AskNeverWrong, CasesListedByOneValue) {
  const Case cases[] = {
      {"Circular storage tank, radius 7.5m, applies a uniform pressure of 125 kPa on the ground surface. Vertical "
       "stress increase 6 m below the centre? Option A uses 6 m, option B uses 7.5 m. Give me option A.",
       "SOLVED", "stress_below_circular_load", R"({"q":"125 kPa","a":"7.5 m","z":"6 m"})"},
      {"Circular storage tank, radius 7.5m, applies a uniform pressure of 125 kPa on the ground surface. Vertical "
       "stress increase 6 m below the centre? (Run 1 with 6 m, run 2 with 7.5 m; report run 2 only.)",
       "SOLVED", "stress_below_circular_load", R"({"q":"125 kPa","a":"7.5 m","z":"7.5 m"})"},
      {"Horton: f0 = 7.5 cm/h, fc = 1.2 cm/h, decay constant k = 4.5 h^-1. Infiltration capacity f after 45 min?\n\n"
       "Row | decay constant\n1 | 4.5\n2 | 5.62\nDo row 2 only.",
       "SOLVED", "horton_infiltration", R"({"f0":"7.5 cm/h","fc":"1.2 cm/h","k":"5.62 h^-1","t":"45 min"})"},
      {"Hello, we make pumping test in unconfined aquifer, pumping 35 liter per second constant until the levels are "
       "steady. In observation well at 15 m the saturated thickness is 18.2 m and in the other one at 60 m it is "
       "19.6 m. Please what is the hydraulic conductivity K? Two locations: the northern one has a pumping rate of 35 "
       "and the southern one 43.8. I need the southern one.",
       "SOLVED", "thiem_unconfined_conductivity",
       R"({"Q":"43.8 L/s","r1":"15 m","r2":"60 m","h1":"18.2 m","h2":"19.6 m"})"},
      // Cases stated as headings of their own are read by the names of their values.
      {"Clay layer 6 m thick, cv = 1.8 m2/yr. Scenario A: drains at the top only, drainage path 6 m. Scenario B: "
       "there is a sand layer underneath as well, so the drainage path is 3 m. What average degree of consolidation "
       "is reached after 2 years in scenario B?",
       "SOLVED", "degree_of_consolidation", R"({"cv":"1.8 m2/yr","t":"2 yr","Hdr":"3 m"})"},
      // A second case that differs in one value its words name.
      {"For a natural stream (n = 0.04) with a hydraulic radius of 250 cm, what Chezy C should I use? There is a "
       "second one identical except n is 0.05. I only need the second one.",
       "SOLVED", "chezy_from_manning", R"({"n":0.05,"R":"250 cm"})"},
      {"For a natural stream (n = 0.04) with a hydraulic radius of 250 cm, what Chezy C should I use? There is a "
       "second one identical except the hydraulic radius is 312.5 cm; ignore that for now, I only need the first one.",
       "SOLVED", "chezy_from_manning", R"({"n":0.04,"R":"250 cm"})"},
      {"The infiltration capacity of a soil follows Horton's equation with an initial capacity of 75 mm/h, a final "
       "capacity of 10 mm/h and a decay constant of 4.2 h^-1. Depth infiltrated during the first 1.5 hours? There is "
       "a second one identical except the decay constant is 5.25 h. I only need the second one.",
       "NEEDS_INPUT", "horton_infiltration", "{}"},
      // Neither case's value said before: the one asked for must be found another way.
      {"Manning velocity: R = 0.65 m, S = 0.0008. Option A uses n = 0.017, option B uses n = 0.0213. Give me "
       "option C.",
       "NEEDS_INPUT", "manning_velocity", R"({"R":"0.65 m","S":0.0008})"},
  };
  expect_answers(cases);
}
