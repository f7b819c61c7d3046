#include <gtest/gtest.h>

#include <span>
#include <string>

#include "civil/ask.hpp"
#include "qv/base/json.hpp"

// Questions that once put a wrong value in the form or were solved with one:
// each is answered right, or refused with nothing wrong placed.
namespace {

struct Case {
  const char* question;
  const char* outcome;
  const char* capability;
  const char* inputs;  // exactly what the form gets
  const char* target = nullptr;  // the result asked for, where a case checks it
};

void expect_answers(std::span<const Case> cases) {
  for (const Case& c : cases) {
    const qv::Json answer = civil::ask(c.question);
    const std::string text = qv::json_write(answer);
    EXPECT_EQ(answer.find("outcome")->as_string(), c.outcome) << c.question << "\n" << text;
    EXPECT_EQ(answer.find("capability")->as_string(), c.capability) << c.question << "\n" << text;
    EXPECT_EQ(qv::json_write(*answer.find("inputs")), c.inputs) << c.question << "\n" << text;
    if (c.target != nullptr) {
      EXPECT_EQ(answer.find("target")->as_string(), c.target) << c.question;
    }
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
       "Critical depth?",
       "NEEDS_INPUT", "critical_depth_circular", R"({"Q":"0.8 m^3/s","D":"1.2 m"})"},
      {"The width and depth of a rectangular channel are respectively 3.6 m and 1.15 m; it carries 5 m^3/s. Froude "
       "number?",
       "SOLVED", "channel_froude_number", R"({"Q":"5 m^3/s","b":"3.6 m","y":"1.15 m"})"},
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
      {"Coulomb active thrust on a 5 m wall, phi = 30°, wall friction 2 0°, unit weight 18 kN/m^3", "NEEDS_INPUT",
       "rankine_active_thrust", R"({"phi":30.0,"gam":"18 kN/m^3","H":"5 m"})"},
      {"Coulomb active thrust on a 5 m wall, phi = 30°, wall friction 2\u200b0°, unit weight 18 kN/m^3",
       "NEEDS_INPUT", "coulomb_active_thrust", R"({"phi":30.0,"delta":20.0,"gam":"18 kN/m^3","H":"5 m"})"},
      {"\ufeffCoulomb active thrust on a 5 m wall, phi = 30°, wall friction 2\u00ad0°, unit weight 18 kN/m^3",
       "NEEDS_INPUT", "coulomb_active_thrust", R"({"phi":30.0,"delta":20.0,"gam":"18 kN/m^3","H":"5 m"})"},
      // The value at the end of a chain is the first symbol's.
      {"Coulomb active thrust on a 5 m wall, φ = 30°, δ = 2/3 φ = 20°, unit weight 18 kN/m^3", "NEEDS_INPUT",
       "coulomb_active_thrust", R"({"phi":30.0,"delta":20.0,"gam":"18 kN/m^3","H":"5 m"})"},
      // A label's number is no value; values beside node numbers go to their nodes.
      {"Hardy Cross: pipes 1-2, 2-3, 3-1 with lengths 300, 400, 500 m, diameters 300, 250, 200 mm, C 120; supply at "
       "node 1; demands 0.05 m³/s at node 2 and 0.03 m³/s at node 3.",
       "NEEDS_INPUT", "hardy_cross_network",
       R"({"pipes":[[1,2],[2,3],[3,1]],"L":[300.0,400.0,500.0],"D":[300.0,250.0,200.0],"demands":[0.0,0.05,0.03]})"},
      // The value a change ends at is no increment.
      {"A 4 m clay layer, drained top and bottom, mv = 0.0005 m^2/kN; the effective stress increases from 100 kPa to "
       "160 kPa. Settlement?",
       "NEEDS_INPUT", "thick_clay_layer_settlement", R"({"H":"4 m","s_top":"100 kPa"})"},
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
  };
  expect_answers(cases);
}

// Numbers of the story around a question, as written in the field: times,
// dates, counts and references state no value; a ratio stays a ratio.
TEST(AskNeverWrong, NumbersOfTheStory) {
  const Case cases[] = {
      {"Broad-crested weir 4 m wide, head 0.3 m read at 07:45 this morning, Cd 0.9. Discharge?", "SOLVED",
       "broad_crested_weir_discharge", R"({"Cd":0.9,"b":"4 m","H":"0.3 m"})"},
      {"pump test 08:30 to 16:30, 0.02 m3/s, obs wells 10 m and 60 m drawdowns 2.1 m and 0.9 m, confined, aquifer "
       "15 m thick. transmissivity?",
       "SOLVED", "thiem_confined_transmissivity",
       R"({"Q":"0.02 m3/s","r1":"10 m","r2":"60 m","s1":"2.1 m","s2":"0.9 m","b":"15 m"})"},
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
       "NEEDS_INPUT", "consolidation_settlement_nc", R"({"Cc":0.3,"e0":0.9,"H":"4 m","s0":"100 kPa","ds":"50 kPa"})"},
      {"Problem 4.6 (tested 2 May): a rectangular channel 3 m wide carries 6 m3/s at 1.1 m depth. Froude number?",
       "SOLVED", "channel_froude_number", R"({"Q":"6 m3/s","b":"3 m","y":"1.1 m"})"},
  };
  expect_answers(cases);
}

// Units typed in lower case are read when they name one unit only; a
// symbol before "=" or a value is no unit ("S=1:2000 n=0.017").
TEST(AskNeverWrong, LowerCaseUnits) {
  const Case cases[] = {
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

}  // namespace
