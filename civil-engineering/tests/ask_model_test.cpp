#include "civil/ask.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "civil/model_instance.hpp"
#include "civil/question_index.hpp"
#include "qv/question/matching.hpp"
#include "qv/reader/ask.hpp"

// The question reader over the real model: every worked question and check
// of the records, and questions in words.
namespace {

constexpr const char* UNANSWERED_FORM =
    "This documented question is not answered by the package: see the capability's guide for what it computes.";

// The inputs read agree with the recorded ones (the records keep them in
// byte order of their names, the answer in declared order).
void expect_inputs(const qv::Json& read, const qv::Json& recorded, const std::string& question) {
  ASSERT_TRUE(read.is_object()) << question;
  ASSERT_EQ(read.size(), recorded.size()) << question << "\n" << qv::json_write(read);
  for (const auto& [name, value] : read.members()) {
    const qv::Json* r = recorded.find(name);
    ASSERT_NE(r, nullptr) << question << ": " << name;
    EXPECT_TRUE(qv::values_agree(value, *r, false)) << question << "\n" << qv::json_write(read);
  }
}

std::vector<qv::Token> trimmed(const std::string& text) {
  std::vector<qv::Token> tokens = qv::tokenize_question(text);
  const auto [start, end] = qv::trim_question(tokens);
  return std::vector<qv::Token>(tokens.begin() + static_cast<long>(start), tokens.begin() + static_cast<long>(end));
}

TEST(AskModel, EveryFormAndCheck) {
  const qv::Model& model = civil::shared_model();
  const auto index = civil::capability_index();
  ASSERT_EQ(index->templates.size(), model.forms.size());
  std::size_t checks = 0;
  for (std::size_t f = 0; f < model.forms.size(); ++f) {
    const qv::Json& form = model.forms[f];
    const std::string q = form.find("q")->as_string();
    const std::string outcome = form.find("outcome")->as_string();
    const qv::Json answer = civil::ask(q);
    const std::string text = qv::json_write(answer);
    EXPECT_EQ(answer.find("reading")->as_string(), "form") << q << "\n" << text;
    if (outcome == "SOLVED") {
      const std::string key = form.find("key")->as_string();
      EXPECT_EQ(answer.find("outcome")->as_string(), "SOLVED") << q << "\n" << text;
      EXPECT_EQ(answer.find("capability")->as_string(), key) << q;
      expect_inputs(*answer.find("inputs"), *form.find("inputs"), q);
      const qv::Json* form_checks = form.find("checks");
      if (form_checks == nullptr) continue;
      for (const qv::Json& check : form_checks->items()) {
        const std::string cq = check.find("q")->as_string();
        // A check whose changed value the template cannot tell from its
        // other slots is read in words instead.
        if (!qv::match_documented_question(index->templates[f], trimmed(cq))) continue;
        ++checks;
        const qv::Json read = civil::ask(cq);
        ASSERT_NE(read.find("capability"), nullptr) << cq;
        EXPECT_EQ(qv::json_write(*read.find("capability")), qv::json_write(qv::Json(key))) << cq;
        EXPECT_EQ(read.find("reading")->as_string(), "form") << cq;
        expect_inputs(*read.find("inputs"), *check.find("inputs"), cq);
      }
    } else if (outcome == "INVALID_INPUT" && answer.find("outcome")->as_string() == "AMBIGUOUS") {
      // It also matches a worked question of its own record.
      EXPECT_EQ(answer.find("message")->as_string(),
                "This question matches documented questions of different capabilities, or reads its values "
                "differently: choose one.");
      EXPECT_EQ(answer.find("alternatives")->size(), 1u) << q;
    } else {
      EXPECT_EQ(answer.find("outcome")->as_string(), outcome) << q << "\n" << text;
      EXPECT_EQ(answer.find("message")->as_string(), UNANSWERED_FORM) << q;
    }
  }
  EXPECT_GE(checks, 209u);
}

// Readings in words depend on the words of every record: they read a copy
// of the model data as it was when these answers were worked out.
const qv::Model& words_model() {
  static const qv::Model model = [] {
    std::ifstream file(std::string(CIVIL_TEST_DATA_DIR) + "/ask_model_data.json", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return civil::load_model_data(text.str());
  }();
  return model;
}

TEST(AskModel, QuestionsInWords) {
  const qv::Json depth = qv::ask(
      words_model(), "A rectangular channel with b = 3 m carries Q = 8 m^3/s. What is its critical depth?");
  EXPECT_EQ(depth.find("outcome")->as_string(), "SOLVED") << qv::json_write(depth);
  EXPECT_EQ(depth.find("capability")->as_string(), "critical_depth_rectangular");
  EXPECT_EQ(depth.find("reading")->as_string(), "reader");
  EXPECT_EQ(qv::json_write(*depth.find("inputs")), R"({"Q":"8 m^3/s","b":"3 m"})");
  EXPECT_EQ(depth.find("target")->as_string(), "yc");
  EXPECT_EQ(depth.find("answer")->find("value")->number_text(), "0.898302935855");

  const qv::Json negated = qv::ask(words_model(),
                                   "Do not find the mean velocity by Manning with a hydraulic radius of 0.8 m, a "
                                   "slope of 0.0005 and n = 0.015.");
  EXPECT_EQ(negated.find("outcome")->as_string(), "NEEDS_INPUT");
  EXPECT_TRUE(negated.find("message")->as_string().ends_with(
      "the word 'not' changes the meaning in a way the reader cannot follow: state the value). Check the inputs "
      "and solve it from the form."))
      << qv::json_write(negated);
}

TEST(AskModel, TraceOnlyForTheValueOne) {
  const std::string question = "A rectangular channel with b = 3 m carries Q = 8 m^3/s. What is its critical depth?";
  const std::string quiet = qv::json_write(qv::ask(words_model(), question));
  for (const char* value : {"1", "true", "1 "}) {
    ::setenv("QV_ASK_DEBUG", value, 1);
    testing::internal::CaptureStderr();
    const std::string answer = qv::json_write(qv::ask(words_model(), question));
    const std::string trace = testing::internal::GetCapturedStderr();
    ::unsetenv("QV_ASK_DEBUG");
    EXPECT_EQ(answer, quiet);
    const auto lines = std::count(trace.begin(), trace.end(), '\n');
    EXPECT_EQ(lines, std::string(value) == "1" ? 8 : 0) << value << "\n" << trace;
  }
}

}  // namespace

// Questions as engineers type them: inputs in any order, terse or wordy,
// ratios for slopes, units after the numbers. Each is solved at once, or
// refused with no wrong value in the form (the inputs read are all right).
TEST(AskModel, TypedQuestions) {
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;
    const char* inputs;  // as the answer writes them
    const char* target;  // "" for none
    const char* value;   // the primary value as the answer writes it; "" when not solved or not checked
  };
  const char* none = "";
  const Case cases[] = {
      // yc = (q^2/g)^(1/3) with q = 2.5 m^2/s.
      {"A rectangular channel 4 m wide carries 10 m^3/s. What is the critical depth?", "SOLVED",
       "critical_depth_rectangular", R"({"Q":"10 m^3/s","b":"4 m"})", "yc", "0.860472516116"},
      // V = R^(2/3) S^(1/2) / n; the qualifier "mean" and "equation" ask for nothing else.
      {"Find the velocity from Manning's equation for a hydraulic radius of 0.6 m, a slope of 0.002 and n = 0.014.",
       "SOLVED", "manning_velocity", R"({"R":"0.6 m","S":0.002,"n":0.014})", "V", "2.27241577644"},
      // "1 in 2500" is a slope of 0.0004 and "2:1" a side slope of 2.
      {"Trapezoidal channel, bottom width 3 m, side slopes 2:1, depth 1.1 m, n = 0.015, bed slope 1 in 2500. Find "
       "the discharge.",
       "SOLVED", "manning_trapezoidal_discharge", R"({"b":"3 m","y":"1.1 m","z":2.0,"S":0.0004,"n":0.015})", "Q",
       "6.13958631681"},
      {"What discharge does a rectangular channel 2.5 m wide carry at a depth of 0.9 m, n = 0.013, slope 1:1000?",
       "SOLVED", "manning_rectangular_discharge", R"({"b":"2.5 m","y":"0.9 m","S":0.001,"n":0.013})", "Q",
       "3.55398186585"},
      // A = (b + z y) y = (2 + 1.6) 0.8.
      {"Trapezoidal section with bottom width 2 m, flow depth 0.8 m and side slopes 1V:2H: what is the flow area?",
       "SOLVED", "trapezoidal_channel_section", R"({"b":"2 m","y":"0.8 m","z":2.0})", "A", "2.88"},
      // The specific-energy capability reads it just as completely, but the
      // question says the Froude number's name. Fr = Q/(b y) / sqrt(g y).
      {"Froude number for Q = 3 m^3/s in a channel of width 2 m at a depth of 0.5 m?", "SOLVED",
       "channel_froude_number", R"({"Q":"3 m^3/s","b":"2 m","y":"0.5 m"})", "Fr", "1.35457092296"},
      // Broad-crested or sharp-crested: the question does not say, so it is refused.
      {"A 1.5 m wide weir with 0.25 m head and Cd = 0.6. Q?", "NEEDS_INPUT", "broad_crested_weir_discharge",
       R"({"Cd":0.6,"b":"1.5 m","H":"0.25 m"})", "Q", none},
      // S = 25400/CN - 254, Ia = 0.2 S, Q = (P - Ia)^2 / (P - Ia + S) in mm.
      {"Rainfall of 75 mm falls on a catchment with curve number 72. How much runoff?", "SOLVED",
       "scs_curve_number_runoff", R"({"P":"75 mm","CN":72.0})", "Q", "19.8149890187"},
      // Q = C i A = 0.45 x 60 mm/h x 2.5 km^2.
      {"Rational method: C = 0.45, rainfall intensity 60 mm/h, catchment area 2.5 km^2. Peak runoff?", "SOLVED",
       "rational_method_peak_runoff", R"({"C":0.45,"i":"60 mm/h","A":"2.5 km^2"})", "Q", "18.75"},
      {"Pipe 600 m long, 300 mm diameter, C = 110, carrying 80 L/s. Head loss?", "SOLVED", "hazen_williams_head_loss",
       R"({"Q":"80 L/s","D":"300 mm","L":"600 m","C":110.0})", "hf", "3.47530059705"},
      {"Orifice of 50 mm diameter, head 2 m, Cd = 0.62: find the discharge.", "SOLVED", "orifice_discharge",
       R"({"Cd":0.62,"d":"50 mm","h":"2 m"})", "Q", "0.00762581172839"},
      // T and t are told apart by their case.
      {"Theis: T = 0.01 m^2/s, S = 0.0002, Q = 0.03 m^3/s, r = 60 m, t = 8 h. Drawdown?", "SOLVED", "theis_drawdown",
       R"({"Q":"0.03 m^3/s","T":"0.01 m^2/s","S":0.0002,"r":"60 m","t":"8 h"})", "s", "1.62365929378"},
      // No capability takes a unit weight with these: refused, the unit weight left out.
      {"A soil sample has unit weight 19 kN/m^3 and water content 15 %, Gs = 2.7. Find the void ratio.",
       "NEEDS_INPUT", "soil_phase_relations", R"({"Gs":2.7,"w":0.15})", "n", none},
      // n = e / (1 + e).
      {"Gs = 2.65, void ratio 0.7, water content 18 %. What is the porosity?", "SOLVED", "soil_phase_relations",
       R"({"Gs":2.65,"e":0.7,"w":0.18})", "n", "0.411764705882"},
      // The radius of a loaded circle is half the diameter stated.
      {"An 8 m diameter tank applies 120 kPa. What is the vertical stress 4 m below its centre?", "SOLVED",
       "stress_below_circular_load", R"({"q":"120 kPa","a":"4 m","z":"4 m"})", "dsigma", "77573.5931288"},
      // A thickness drained on both faces is twice the drainage path.
      {"A 20 mm thick clay sample drained on both faces reaches 50 % consolidation after 12 min. Coefficient of "
       "consolidation?",
       "SOLVED", "coefficient_of_consolidation", R"({"Hdr":"10 mm","t":"12 min","U":0.5})", "cv", "2.73237138227e-8"},
      // T = R tan(Delta / 2).
      {"Horizontal curve: R = 300 m, deflection angle Delta = 40. Tangent length?", "SOLVED",
       "horizontal_circular_curve", R"({"R":"300 m","Delta":40.0})", "T", "109.19107028"},
      // Values named by the inputs' own phrases: "dry unit weight" before
      // 16.5 tells it from the minimum and the maximum.
      {"Relative density with dry unit weight 16.5 kN/m^3, minimum 14.8 kN/m^3 and maximum 18.2 kN/m^3?", "SOLVED",
       "relative_density_from_unit_weights", R"({"gd":"16.5 kN/m^3","gd_min":"14.8 kN/m^3","gd_max":"18.2 kN/m^3"})",
       "Dr", "0.551515151515"},
      // "800 m long" is the length, so the 250 mm pipe is the diameter.
      {"What flow does a 250 mm pipe 800 m long carry with C = 120 and a head loss of 5 m?", "SOLVED",
       "hazen_williams_flow", R"({"hf":"5 m","D":"250 mm","L":"800 m","C":120.0})", "Q", "0.0562938802103"},
      // "flow length of 1500 m" names the input, not the result "time of concentration".
      {"Kirpich time of concentration for a flow length of 1500 m and a slope of 0.01?", "SOLVED",
       "kirpich_time_of_concentration", R"({"L":"1500 m","S":0.01})", "tc", "1919.3076808"},
      // f = fc + (f0 - fc) exp(-k t), "4 per hour" read as 4 1/h.
      {"Horton: initial rate 75 mm/h, final rate 10 mm/h, decay constant 4 per hour, time 30 min. Infiltration rate?",
       "SOLVED", "horton_infiltration", R"({"f0":"75 mm/h","fc":"10 mm/h","k":"4 1/h","t":"30 min"})", "f",
       "5.22133150288e-6"},
      // A rectangular channel is no rival: it cannot take a pipe diameter.
      {"Critical depth in a 1.2 m diameter pipe carrying 0.8 m^3/s?", "SOLVED", "critical_depth_circular",
       R"({"Q":"0.8 m^3/s","D":"1.2 m"})", "yc", "0.482161371621"},
      // "slip" is also a word of the slip depth, no sign of the optional water-table ratio.
      {"Infinite slope with c = 5 kPa, phi = 28 degrees, unit weight 19 kN/m^3, slip depth 3 m and slope angle 25 "
       "degrees. Factor of safety?",
       "SOLVED", "infinite_slope_factor_of_safety",
       R"({"c":"5 kPa","phi":28.0,"gam":"19 kN/m^3","z":"3 m","beta":25.0})", "FS", "1.36927337859"},
      // The asked words before a value do not make it the asked result.
      {"What is the vertical stress 3 m below the centre of a 2 m wide strip footing carrying 150 kPa?", "SOLVED",
       "stress_below_strip_load", R"({"q":"150 kPa","B":"2 m","z":"3 m"})", "dsigma", "59372.8044614"},
      {"Theis drawdown 100 m from a well pumping 0.02 m^3/s after 12 h, transmissivity 0.005 m^2/s, storativity "
       "0.0003?",
       "SOLVED", "theis_drawdown", R"({"Q":"0.02 m^3/s","T":"0.005 m^2/s","S":0.0003,"r":"100 m","t":"12 h"})", "s",
       "1.61994713729"},
      // Thiem's words score higher, but it has no input for the storativity
      // or the time: the values fit Theis. s = Q/(4 pi T) E1(r^2 S / 4 T t).
      {"A pumping well draws 1,800 m^3/day from a confined aquifer; T = 250 m^2/day, S = 0.0003. Drawdown 40 m away "
       "after 6 h?",
       "SOLVED", "theis_drawdown",
       R"({"Q":"1800 m^3/day","T":"250 m^2/day","S":0.0003,"r":"40 m","t":"6 h"})", "s", "3.25447677012"},
      // "all C = 120" gives every pipe the same C.
      {"Three pipes in parallel: lengths 500 m, 700 m and 900 m, diameters 300 mm, 250 mm and 200 mm, all C = 120, "
       "total flow 0.25 m^3/s. Split?",
       "SOLVED", "parallel_pipes_hazen_williams",
       R"({"Q":"0.25 m^3/s","L":[500.0,700.0,900.0],"D":[300.0,250.0,200.0],"C":[120.0,120.0,120.0]})", "flows", none},
      // A broad-crested weir's "15 ft long" is no crest width it takes, and
      // the sharp-crested weir that would take it is not the weir named.
      {"How much flow goes over a 15 ft long broad-crested weir with 1.2 ft of head? Use a discharge coefficient of "
       "0.98.", "NEEDS_INPUT", "broad_crested_weir_discharge", R"({"Cd":0.98})", "Q", none},
      // A value said of a thing no input is of (a wall's batter) is accounted
      // for by nothing: refused, with the angles it may stand beside left out.
      {"Coulomb active thrust on a 5 m wall, backfill phi = 32°, delta = 21°, wall batter 0°, slope 12°, unit weight "
       "19 kN/m^3.", "NEEDS_INPUT", "coulomb_active_thrust", R"({"phi":32.0,"gam":"19 kN/m^3","H":"5 m"})", "Pa",
       none},
      // Lists named by the symbols before them, their units in brackets.
      {"Maximum dry density from the compaction points: w (%) 7, 9, 11, 13, 15; \u03c1d (g/cm^3) 1.88, 1.96, 2.00, "
       "1.98, 1.91",
       "SOLVED", "proctor_compaction_optimum", R"({"w":[7.0,9.0,11.0,13.0,15.0],"rho_d":[1.88,1.96,2.0,1.98,1.91]})",
       "rho_dmax", none},
      // "of the Kf line" tells the slope angle from the friction angle though
      // "slope" is unsaid; the Kf line fitted to p, q: sin phi = tan alpha.
      {"Angle of the Kf line from triaxial tests: confining 50, 100, 150, 200 kPa; major principal stresses 205, 330, "
       "452, 571 kPa",
       "SOLVED", "triaxial_strength_parameters", R"({"s3":[50.0,100.0,150.0,200.0],"s1":[205.0,330.0,452.0,571.0]})",
       "alpha", "24.7487562098"},
      // "these 7 annual maxima" counts the list; Q_T = mean + K s with the
      // Gumbel frequency factor K = -(sqrt 6 / pi)(0.5772... + ln ln(T/(T-1))).
      {"Gumbel: for these 7 annual maxima 56, 73, 48, 91, 64, 82 and 59 m^3/s, what is the 25-year flood?",
       "SOLVED", "gumbel_design_flood", R"({"peaks":[56.0,73.0,48.0,91.0,64.0,82.0,59.0],"T":25.0})", "Q_T", "98.6766069918"},
      // The sides' "x" is no operator; four corners of 0.9 m x 1.35 m at 2.25 m.
      {"Influence factor I below the centre of a 1.8 m x 2.7 m pad footing at 2.25 m depth, q = 150 kPa", "SOLVED",
       "stress_below_rectangular_load", R"({"q":"150 kPa","B":"1.8 m","L":"2.7 m","z":"2.25 m","position":"centre"})",
       "I", "48053.3037177"},
      // Chezy's C is written without its unit: the one its meaning names.
      // V = C sqrt(R S).
      {"Chezy C = 52, hydraulic radius 0.85 m, slope 1 in 1500. Mean velocity by the Chezy formula?", "SOLVED",
       "chezy_velocity", R"({"C":"52 m^(1/2)/s","R":"0.85 m","S":0.0006666666666666666})", "V", "1.23784759428"},
      // Side slopes in words; the solve gives the primary area A = (b + z y) y.
      {"What is the top width of a trapezoidal ditch with a 0.6 m base and side slopes of 1 vertical to 2 "
       "horizontal, flowing 45 cm deep?",
       "SOLVED", "trapezoidal_channel_section", R"({"b":"0.6 m","y":"45 cm","z":2.0})", "T", "0.675"},
      // Lists in running text, each number with its unit or the last one
      // with the unit of all; diameters in metres go to an input counted in mm.
      {"Parallel pipes: lengths 800 m and 1200 m, diameters 0.3 and 0.4 m, C factors 120 and 110, total flow 0.3 "
       "m^3/s. Head loss?",
       "SOLVED", "parallel_pipes_hazen_williams",
       R"({"Q":"0.3 m^3/s","L":[800.0,1200.0],"D":[300.0,400.0],"C":[120.0,110.0]})", "hf", none},
      {"Jacob analysis: Q = 0.02 m^3/s, r = 30 m, times 5, 10, 20 min with drawdowns 0.48, 0.66, 0.83 m. "
       "Transmissivity?",
       "SOLVED", "cooper_jacob_analysis",
       R"({"times":[5.0,10.0,20.0],"drawdowns":[0.48,0.66,0.83],"Q":"0.02 m^3/s","r":"30 m"})", "T", none},
      // "2.5 m x 4 m": the shorter side is the width. Newmark's corner factor
      // for m = 2.5/3.2, n = 4/3.2.
      {"Newmark: a 2.5 m x 4 m footing carries 180 kPa. What is the vertical stress increase 3.2 m below a corner?",
       "SOLVED", "stress_below_rectangular_load",
       R"({"q":"180 kPa","B":"2.5 m","L":"4 m","z":"3.2 m","position":"corner"})", "dsigma", "30249.1827007"},
      // Two levels written in a run go to the first and the second head in
      // that order: q0 = K (h1^2 - h2^2) / 2L - W L / 2.
      {"Two parallel canals are 800 m apart, with water levels 14 m and 11 m above the impervious base; K = 8 m/day, "
       "recharge 450 mm/yr. Flow per unit width at the first canal?",
       "SOLVED", "dupuit_flow_with_recharge",
       R"({"K":"8 m/day","h1":"14 m","h2":"11 m","L":"800 m","W":"450 mm/yr"})", "q0", "-1.36357802875e-6"},
      // A reciprocal unit written with its one; f = fc + (f0 - fc) exp(-k t).
      {"Horton: f0 = 80 mm/h, fc = 12 mm/h, k = 2.5 1/h. Infiltration rate after 50 min?", "SOLVED",
       "horton_infiltration", R"({"f0":"80 mm/h","fc":"12 mm/h","k":"2.5 1/h","t":"50 min"})", "f",
       "5.6852733495e-6"},
      // Degrees and minutes in words; T = R tan(Delta / 2).
      {"Simple curve: deflection angle 36 degrees 15 minutes, radius 400 m. Tangent length?", "SOLVED",
       "horizontal_circular_curve", R"({"R":"400 m","Delta":36.25})", "T", "130.933358702"},
      // Lists named by a symbol and "=", the unit after the last; a unit before a colon is no symbol.
      {"Jacob: t = 2, 4, 8, 16 min; s = 0.3, 0.45, 0.6, 0.75 m; Q = 900 m3/d; r = 20 m. T?", "SOLVED",
       "cooper_jacob_analysis",
       R"({"times":[2.0,4.0,8.0,16.0],"drawdowns":[0.3,0.45,0.6,0.75],"Q":"900 m3/d","r":"20 m"})", "T",
       "0.00383116939034"},
      {"Offsets every 20 m: 0, 2.1, 3.3, 2.8, 0 m. Area by the trapezoidal rule?", "SOLVED", "area_from_offsets",
       R"({"offsets":[0.0,2.1,3.3,2.8,0.0],"d":"20 m"})", "A_trapezoidal", "164.0"},
      // A result asked by its symbol as written ("σ1"): sigma1 = s3 tan^2(45 + phi/2) + 2 c tan(45 + phi/2).
      {"Drained triaxial test: \u03c33 = 100 kPa, c' = 15 kPa, \u03c6' = 30\u00b0. \u03c31 at failure?", "SOLVED",
       "mohr_coulomb_failure_stress", R"({"s3":"100 kPa","c":"15 kPa","phi":30.0})", "s1", "351961.524227"},
      // "of the flow" says whose velocity, "rate of flow" is the discharge.
      {"A channel has a hydraulic radius of 0.9 m, a slope of 1 in 1000 and Manning's n of 0.025. What is the mean "
       "velocity of the flow?",
       "SOLVED", "manning_velocity", R"({"R":"0.9 m","S":0.001,"n":0.025})", "V", "1.17911183262"},
      {"A 50 mm orifice discharges under a head of 2.5 m with Cd = 0.6. Find the rate of flow.", "SOLVED",
       "orifice_discharge", R"({"Cd":0.6,"d":"50 mm","h":"2.5 m"})", "Q", "0.00825088713304"},
      // Values written record by record: each place of a record goes to the
      // list input its unit or its symbol names. Q = A dh / sum(H / K).
      {"Three layers in series: 2 m of sand (K = 2e-4 m/s), 1 m of clay (K = 5e-8 m/s) and 3 m of gravel (K = 1e-3 "
       "m/s); head difference 5 m across them, area 10 m^2. Flow rate?",
       "SOLVED", "darcy_flow_layered_soil",
       R"({"H":[2.0,1.0,3.0],"K":[0.0002,5e-08,0.001],"A":"10 m^2","dh":"5 m"})", "Q", "2.49837605556e-6"},
      // The Mohr-Coulomb line through (50, 190), (100, 320), (200, 580): tan^2(45 + phi/2) = 2.6.
      {"Triaxial tests: a cell pressure of 50 kPa gave \u03c31 = 190 kPa, 100 kPa gave \u03c31 = 320 kPa and 200 kPa "
       "gave \u03c31 = 580 kPa. Friction angle?",
       "SOLVED", "triaxial_strength_parameters", R"({"s3":[50.0,100.0,200.0],"s1":[190.0,320.0,580.0]})", "phi",
       "26.3877999612"},
      // Total stress 2 x 18 + 4 x 19.5 kPa at 6 m.
      {"Soil profile: 2 m of fill (\u03b3 = 18 kN/m3) over 5 m of clay (\u03b3 = 19.5 kN/m3); water table at 2 m. "
       "Effective vertical stress at 6 m?",
       "SOLVED", "effective_stress_at_depth", R"({"H":[2.0,5.0],"gam":[18.0,19.5],"zw":"2 m","z":"6 m"})",
       "sigma_eff", "114000.0"},
      // Values that only describe, once every input has its value: a
      // thickness beside the drainage path, a culvert's size, a 24-h rain.
      // The primary value is the time factor of Terzaghi's series for U = 60 %.
      {"A 6 m thick clay layer drains at both faces, so the drainage path is 3 m; cv = 2 m^2/yr. Time for 60 % "
       "consolidation?",
       "SOLVED", "consolidation_time", R"({"cv":"2 m^2/yr","Hdr":"3 m","U":0.6})", "t", "0.286399311747"},
      {"Rectangular channel 3 m wide, n = 0.015, grade 0.1 %, a 600 mm culvert downstream, flow depth 1 m. Q?",
       "SOLVED", "manning_rectangular_discharge", R"({"b":"3 m","y":"1 m","S":0.001,"n":0.015})", "Q",
       "4.49915369456"},
      {"CN 70, 24-h rainfall 90 mm. Runoff depth?", "SOLVED", "scs_curve_number_runoff", R"({"P":"90 mm","CN":70.0})",
       "Q", "26.287484442"},
      // "for which" asks nothing; qu = 1.3 c Nc + q Nq + 0.4 gamma B Ngamma for a square footing.
      {"Terzaghi: a 2 m square footing 1.5 m deep in soil with c = 10 kPa and \u03b3 = 18 kN/m3, for which Nc = "
       "37.2, Nq = 22.5 and N\u03b3 = 19.7. Ultimate bearing capacity?",
       "SOLVED", "terzaghi_bearing_capacity",
       R"({"c":"10 kPa","gam":"18 kN/m3","B":"2 m","Df":"1.5 m","Nc":37.2,"Nq":22.5,"Ngamma":19.7,"shape":"square"})",
       "qu", "1374780.0"},
      // A span of years and the years of a record count, they state no value.
      {"Weibull: annual maximum flows 1990-1996 (m3/s): 120, 95, 210, 160, 88, 134, 175. Return periods?", "SOLVED",
       "weibull_plotting_positions", R"({"peaks":[120.0,95.0,210.0,160.0,88.0,134.0,175.0]})", "T", none},
      {"Gumbel: over 8 years the annual peaks were 150, 210, 180, 260, 190, 230, 170 and 205 m3/s. 100-year flood?",
       "SOLVED", "gumbel_design_flood", R"({"peaks":[150.0,210.0,180.0,260.0,190.0,230.0,170.0,205.0],"T":100.0})",
       "Q_T", "308.817794218"},
      {"Two pipes in parallel, lengths 400 m and 650 m, diameters 300 and 250 mm, C = 130 for all, total flow 0.2 "
       "m^3/s. Split?",
       "SOLVED", "parallel_pipes_hazen_williams",
       R"({"Q":"0.2 m^3/s","L":[400.0,650.0],"D":[300.0,250.0],"C":[130.0,130.0]})", "flows", none},
      // n = R^(1/6) / C, the unit's power read whole.
      {"The Chezy coefficient of a channel is 52 m^(1/2)/s and its hydraulic radius 0.6 m. Manning's n?", "SOLVED",
       "manning_from_chezy", R"({"C":"52 m^(1/2)/s","R":"0.6 m"})", "n", "0.0176612673494"},
      // Values after a colon are data: the question asks with its opening words.
      {"Coulomb active coefficient Ka for a rough wall: \u03c6 = 30\u00b0, \u03b4 = 20\u00b0, \u03b2 = 10\u00b0, "
       "\u03b3 = 18 kN/m3, H = 5 m?",
       "SOLVED", "coulomb_active_thrust", R"({"phi":30.0,"delta":20.0,"beta":10.0,"gam":"18 kN/m3","H":"5 m"})", "Ka",
       "0.340022395359"},
      // "S0" is the bed slope S; "Fr" asks the capability whose first result it is.
      {"trap channel b=4 m z=2 y=1.2 m S0=5e-4 n=0.02, what flow (Manning)?", "SOLVED",
       "manning_trapezoidal_discharge", R"({"b":"4 m","y":"1.2 m","z":2.0,"S":0.0005,"n":0.02})", "Q",
       "7.52206120792"},
      {"Fr for Q 3 m3/s, b 2 m, y 0.4 m (rectangular)?", "SOLVED", "channel_froude_number",
       R"({"Q":"3 m3/s","b":"2 m","y":"0.4 m"})", "Fr", "1.89307041505"},
      // The degree of consolidation beside the same in %: the first (Tv = cv t / Hdr^2 is the primary value).
      {"cv = 2 m^2/yr and the drainage path is 3 m. What average degree of consolidation is reached after 1 year?",
       "SOLVED", "degree_of_consolidation", R"({"cv":"2 m^2/yr","t":"1 yr","Hdr":"3 m"})", "U", "0.222222222222"},
      // "in mm/h" and "before the jump" describe no result the value is;
      // f = fc + (f0 - fc) exp(-k t); y2 = y1/2 (sqrt(1 + 8 Fr1^2) - 1).
      {"Horton: f0 = 60 mm/h, fc = 8 mm/h, k = 3 /h. What is the infiltration rate in mm/h after 45 min?", "SOLVED",
       "horton_infiltration", R"({"f0":"60 mm/h","fc":"8 mm/h","k":"3 1/h","t":"45 min"})", "f_mm_h",
       "3.74465546589e-6"},
      {"How much power is lost in a hydraulic jump in a 3 m wide channel carrying 12 m^3/s if the depth before the "
       "jump is 0.4 m?",
       "SOLVED", "hydraulic_jump_rectangular", R"({"Q":"12 m^3/s","b":"3 m","y1":"0.4 m"})", "power_loss",
       "2.66268124924"},
      // Words that state a value: "level ground" is a backfill slope of 0,
      // "no end contractions" none (the "no" is read, not a negation).
      {"Coulomb passive thrust on a rough wall 2 m high: \u03c6 = 30\u00b0, \u03b4 = 15\u00b0, level ground, \u03b3 = "
       "18 kN/m3. Pp?",
       "SOLVED", "coulomb_passive_thrust", R"({"phi":30.0,"delta":15.0,"beta":0.0,"gam":"18 kN/m3","H":"2 m"})", "Pp",
       "4.97650022273"},
      {"A sharp-crested rectangular weir 2 m long with no end contractions has 0.3 m of water over the crest; Cd = "
       "0.62. Discharge?",
       "SOLVED", "rectangular_weir_discharge", R"({"Cd":0.62,"b":"2 m","H":"0.3 m","contractions":0})", "Q",
       "0.601674782586"},
      // Values each with a tag the sights list names, before or after it.
      {"Rise and fall: BM RL 30.000 m. Readings: BS 1.200, IS 1.850, FS 0.950, BS 1.400, FS 2.100. Reduced levels?",
       "SOLVED", "levelling_rise_and_fall",
       R"({"readings":[1.2,1.85,0.95,1.4,2.1],"sights":"BS, IS, FS, BS, FS","RL0":"30.000 m"})", "RL", none},
      {"Levelling by rise and fall from a benchmark of RL 30.000 m: 1.200 (BS), 1.850 (IS), 0.950 (FS), 1.400 (BS), "
       "2.100 (FS). Reduced levels?",
       "SOLVED", "levelling_rise_and_fall",
       R"({"readings":[1.2,1.85,0.95,1.4,2.1],"sights":"BS, IS, FS, BS, FS","RL0":"30.000 m"})", "RL", none},
      // Values written in pairs as the meanings link them ("thickness at
      // r1"): each thickness with its distance, the nearer well first, in
      // either order written. K = Q ln(r2/r1) / (pi (h2^2 - h1^2)).
      {"Unconfined aquifer at steady state pumped at 15 L/s: the saturated thickness is 12.4 m at 20 m from the well "
       "and 13.1 m at 80 m. K?",
       "SOLVED", "thiem_unconfined_conductivity",
       R"({"Q":"15 L/s","r1":"20 m","r2":"80 m","h1":"12.4 m","h2":"13.1 m"})", "K", "0.00037081613471"},
      {"Unconfined aquifer at steady state pumped at 15 L/s: the saturated thickness is 13.1 m at 80 m from the well "
       "and 12.4 m at 20 m. K in m/day please",
       "SOLVED", "thiem_unconfined_conductivity",
       R"({"Q":"15 L/s","r1":"20 m","r2":"80 m","h1":"12.4 m","h2":"13.1 m"})", "K_m_d", "0.00037081613471"},
      // Pipes record by record, lengths in m and diameters in mm told apart
      // by their units as written; "all with Hazen-Williams C" gives each C.
      {"Three reservoirs with levels 120 m, 100 m and 85 m are joined at one junction by pipes of 800 m and 300 mm, "
       "1200 m and 250 mm, 1500 m and 200 mm, all with Hazen-Williams C = 120. Flow in each pipe?",
       "SOLVED", "three_reservoir_problem",
       R"({"z":[120.0,100.0,85.0],"L":[800.0,1200.0,1500.0],"D":[300.0,250.0,200.0],"C":[120.0,120.0,120.0]})",
       "flows", "111.114186608"},
      // Points written as pairs go to the coordinates their words name; one
      // by one with a value after each, or at once beside a list of values.
      {"Two wells pump together from a confined aquifer (T = 500 m2/day, S = 0.0002): well A at (0, 0) pumps 1,200 "
       "m3/day and well B at (200, 0) m pumps 800 m3/day. Drawdown at the point (100, 50) m after 2 days?",
       "SOLVED", "well_field_drawdown",
       R"({"wx":[0.0,200.0],"wy":[0.0,0.0],"Qs":[1200.0,800.0],"T":"500 m2/day","S":0.0002,"t":"2 day",)"
       R"("x0":"100.0 m","y0":"50.0 m"})",
       "s", "2.16487905837"},
      {"Thiessen mean rainfall: gauges at (1, 1), (6, 2) and (3, 5) km recorded 40, 55 and 35 mm; catchment "
       "boundary (0, 0), (8, 0), (7, 6), (0, 6) km.",
       "SOLVED", "thiessen_polygon_rainfall",
       R"({"gx":[1.0,6.0,3.0],"gy":[1.0,2.0,5.0],"rain":[40.0,55.0,35.0],"bx":[0.0,8.0,7.0,0.0],"by":[0.0,0.0,6.0,6.0]})",
       "mean", "44.1148148148"},
      {"Thiessen: boundary x = [0, 10, 10, 0], y = [0, 0, 8, 8] km; gauges x = [2, 8, 5], y = [2, 3, 6] km; rainfall "
       "[30, 45, 50] mm. Mean rainfall?",
       "SOLVED", "thiessen_polygon_rainfall",
       R"({"gx":[2.0,8.0,5.0],"gy":[2.0,3.0,6.0],"rain":[30,45,50],"bx":[0.0,10.0,10.0,0.0],"by":[0.0,0.0,8.0,8.0]})",
       "mean", "42.2483258929"},
      // A list named by another capability's symbol ("s") is this one's by its unit.
      {"Jacob analysis: times = [2, 4, 8, 16] min, s = [0.42, 0.55, 0.68, 0.81] m, Q = 30 m3/h, r = 15 m. T?",
       "SOLVED", "cooper_jacob_analysis",
       R"({"times":[2,4,8,16],"drawdowns":[0.42,0.55,0.68,0.81],"Q":"30 m3/h","r":"15 m"})", "T",
       "0.00353646405262"},
      {"On a rectangular chute 3 m wide (slope 2 %, n = 0.013) carrying 9 m^3/s, how far downstream does the depth "
       "drop from 0.9 m to 0.6 m?",
       "SOLVED", "gradually_varied_flow_length",
       R"({"Q":"9 m^3/s","b":"3 m","S0":0.02,"n":0.013,"y1":"0.9 m","y2":"0.6 m"})", "L", none},
      // The part after a doubled dash asks; Tv = cv t / Hdr^2 = 1/3.
      {"cv = 2 m^2/yr, drainage path 3 m, 1.5 yr after loading -- degree of consolidation?", "SOLVED",
       "degree_of_consolidation", R"({"cv":"2 m^2/yr","t":"1.5 yr","Hdr":"3 m"})", "U", "0.333333333333"},
      // "need" after a dash asks, with no question mark.
      {"Gs 2.70, e = 0.65, w = 20% - need the dry unit weight", "SOLVED", "soil_phase_relations",
       R"({"Gs":2.7,"e":0.65,"w":0.2})", "gamma_d", "0.393939393939"},
      {"I want the discharge of a broad crested weir 3 m wide, head 0.4 m, Cd 0.9", "SOLVED",
       "broad_crested_weir_discharge", R"({"Cd":0.9,"b":"3 m","H":"0.4 m"})", "Q", "1.16453183726"},
      // A lone symbol after the last value asks, not names it.
      {"broad crested weir crest 3 m head 0.4 m cd 0.9 q?", "SOLVED", "broad_crested_weir_discharge",
       R"({"Cd":0.9,"b":"3 m","H":"0.4 m"})", "Q", "1.16453183726"},
      {"sieve sizes 4.75 2.36 1.18 0.6 0.3 0.15 0.075 mm passing 100 85 66 45 26 10 3 % cc?", "SOLVED",
       "grain_size_coefficients",
       R"({"sizes":[4.75,2.36,1.18,0.6,0.3,0.15,0.075],"passing":[100.0,85.0,66.0,45.0,26.0,10.0,3.0]})", "Cc",
       "0.15"},
      // The unit asked in words ("in metres per day", "in litres per second",
      // "as a percentage") moves the answer to the same quantity in that unit;
      // "settlement (mm)" is the secondary compression settlement in mm.
      {"An unconfined aquifer is pumped steadily at 15 L/s; the saturated thickness is 12.4 m at 20 m from the well "
       "and 13.1 m at 80 m. What is the hydraulic conductivity in metres per day?",
       "SOLVED", "thiem_unconfined_conductivity",
       R"({"Q":"15 L/s","r1":"20 m","r2":"80 m","h1":"12.4 m","h2":"13.1 m"})", "K_m_d", "0.00037081613471"},
      {"A 10 ha catchment with a runoff coefficient of 0.5 gets a design intensity of 50 mm/h. What peak flow, in "
       "litres per second, leaves it?",
       "SOLVED", "rational_method_peak_runoff", R"({"C":0.5,"i":"50 mm/h","A":"10 ha"})", "Q_Ls", "0.694444444444"},
      {"A clay layer drains at its top and bottom with a drainage path of 2 m and cv = 3 m^2/yr. Calculate the "
       "average degree of consolidation (as a percentage) after 0.5 yr.",
       "SOLVED", "degree_of_consolidation", R"({"cv":"3 m^2/yr","t":"0.5 yr","Hdr":"2 m"})", "U_percent", "0.375"},
      {"A 4 m thick clay layer with a secondary compression index of 0.01 and a void ratio of 0.9 at the end of "
       "primary consolidation finishes primary consolidation 300 days after loading. How much secondary compression "
       "settlement, in mm, is expected by 3000 days?",
       "SOLVED", "secondary_compression_settlement",
       R"({"Ca":0.01,"H":"4 m","ep":0.9,"t1":"300 day","t2":"3000 day"})", "Ss_mm", "0.0210526315789"},
      // A part named right after the whole, set off by a comma, is asked;
      // named after "and" it is a second result, and the whole leads.
      {"Coulomb passive thrust on a rough wall 2 m high: \u03c6 = 30\u00b0, \u03b4 = 15\u00b0, level ground, \u03b3 = "
       "18 kN/m3. What is the passive thrust, horizontal component, per metre run?",
       "SOLVED", "coulomb_passive_thrust", R"({"phi":30.0,"delta":15.0,"beta":0.0,"gam":"18 kN/m3","H":"2 m"})", "Pp_h",
       none},
      {"Coulomb passive thrust on a rough wall 2 m high: \u03c6 = 30\u00b0, \u03b4 = 15\u00b0, level ground, \u03b3 = "
       "18 kN/m3. What is the passive thrust, and its vertical component?",
       "SOLVED", "coulomb_passive_thrust", R"({"phi":30.0,"delta":15.0,"beta":0.0,"gam":"18 kN/m3","H":"2 m"})", "Pp",
       "4.97650022273"},
      // "How heavy" asks for a unit weight; the state said after it
      // ("soaked", "dry") tells which.
      {"Our silty sand has a specific gravity of 2.65, a void ratio of 0.6 and a water content of 12%. How heavy "
       "will it be per cubic metre once it is fully soaked?",
       "SOLVED", "soil_phase_relations", R"({"Gs":2.65,"e":0.6,"w":0.12})", "gamma_sat", none},
      {"A silty sand has Gs = 2.65, e = 0.6 and w = 12 %. How heavy is a cubic metre of it when dry?", "SOLVED",
       "soil_phase_relations", R"({"Gs":2.65,"e":0.6,"w":0.12})", "gamma_d", none},
      // "Could you work out" asks as "work out" does: the symbol after it
      // names the result. "Friction loss" is the head loss by a plain name.
      {"CU triaxial tests on a clay: effective stresses at failure \u03c33' = 50, 100 and 200 kPa with \u03c31' = "
       "172, 318 and 612 kPa respectively. Could you work out \u03c6' from the best-fit line?",
       "SOLVED", "triaxial_strength_parameters", R"({"s3":[50.0,100.0,200.0],"s1":[172.0,318.0,612.0]})", "phi",
       "29.4490440594"},
      {"A 2.4 km main of 300 mm pipe, Hazen-Williams C = 110, carries 0.08 m3/s. What friction loss should go into "
       "the pump duty?",
       "SOLVED", "hazen_williams_head_loss", R"({"Q":"0.08 m3/s","D":"300 mm","L":"2.4 km","C":110.0})", "hf",
       "13.9012023882"},
      // "Required:" names the result beside an asking verb that names none.
      {"A rectangular channel 3 m wide carries 6 m3/s at a depth of 1.2 m. Using the specific energy equation, work "
       "out the following. Required: the alternate depth.",
       "SOLVED", "alternate_depth_rectangular", R"({"Q":"6 m3/s","b":"3 m","y":"1.2 m"})", "y_alt", "1.34157888776"},
      // An asking verb as a heading: the part after its colon names the result.
      {"Rectangular channel: b = 3 m, Q = 6 m3/s, y = 1.2 m. Find: Fr", "SOLVED", "channel_froude_number",
       R"({"Q":"6 m3/s","b":"3 m","y":"1.2 m"})", "Fr", "0.485762094988"},
      // Everyday words: "how fast" asks for the one rate, "ran off" names the
      // runoff, "vertical stress" in a triaxial cell the major principal one.
      {"A loam with a saturated conductivity of 10 mm/h, a wetting-front suction of 100 mm and a moisture deficit of "
       "0.3 has been ponded for 1 hour. How fast is it taking the water in, in mm per hour?",
       "SOLVED", "green_ampt_infiltration", R"({"K":"10 mm/h","psi":"100 mm","dtheta":0.3,"t":"1 h"})", "f_mm_h",
       "0.0315686752033"},
      {"60 mm of rain fell on a catchment with a curve number of 80. How much of it ran off, in mm?", "SOLVED",
       "scs_curve_number_runoff", R"({"P":"60 mm","CN":80.0})", "Q", "20.1921480144"},
      {"A sample in a triaxial cell is held at 100 kPa all round; c = 10 kPa and the friction angle is 30\u00b0. How "
       "much vertical stress can it take before it fails?",
       "SOLVED", "mohr_coulomb_failure_stress", R"({"s3":"100 kPa","c":"10 kPa","phi":30.0})", "s1",
       "334641.016151"},
  };
  for (const Case& c : cases) {
    const qv::Json answer = qv::ask(words_model(), c.question);
    const std::string text = qv::json_write(answer);
    EXPECT_EQ(answer.find("outcome")->as_string(), c.outcome) << c.question << "\n" << text;
    EXPECT_EQ(qv::json_write(*answer.find("capability")), qv::json_write(qv::Json(c.capability))) << c.question;
    EXPECT_EQ(qv::json_write(*answer.find("inputs")), c.inputs) << c.question;
    const std::string target = answer.find("target")->is_string() ? answer.find("target")->as_string() : "";
    EXPECT_EQ(target, c.target) << c.question;
    if (*c.value != '\0') {
      const qv::Json* solved = answer.find("answer");
      ASSERT_NE(solved, nullptr) << c.question;
      EXPECT_EQ(solved->find("value")->number_text(), c.value) << c.question;
    }
  }
}

// Values written so that they could mean more than one thing stay out of
// the form, and the message says why; what the reader reads for sure is
// placed.
TEST(AskModel, UnsureValuesStayOut) {
  struct Case {
    const char* question;
    const char* inputs;  // as the answer writes them
    const char* said;    // part of the message; "" for a solved question
  };
  const Case cases[] = {
      // A decimal comma or a list written without blanks: neither 4 % nor 0.4 %.
      {"A 600 mm sewer (n = 0.013) on a 0,4 % grade flows 0.25 m deep. Discharge?",
       R"({"D":"600 mm","y":"0.25 m","n":0.013})", "'0,4' can be read more than one way: write it as one number"},
      {"Hazen-Williams head loss in a 1,2 km long, 300 mm pipe, C = 120, Q = 0.1 m^3/s?",
       R"({"Q":"0.1 m^3/s","C":120.0})", "(it needs: pipe length (L), pipe diameter (D); type them as 'L = … m, D = … m'; '1,2' can be read more than one way"},
      // A fraction of another input, and a number glued to a symbol, are expressions.
      {"Coulomb active thrust: wall 6 m high, \u03c6 = 33\u00b0, \u03b4 = 2/3 \u03c6, \u03b2 = 10\u00b0, "
       "\u03b3 = 18 kN/m3.",
       R"({"gam":"18 kN/m3","H":"6 m"})", "'2/3' can be read more than one way"},
      {"Coulomb active coefficient: phi = 33 deg, delta = 0.67phi, beta = 10 deg, gamma = 18 kN/m3, wall 6 m.",
       R"({"gam":"18 kN/m3","H":"6 m"})", "'0.67phi' can be read more than one way"},
      // The ends of a range are no value, with the unit once or twice.
      {"A rectangular channel carries 12 m^3/s at a depth of 2-3 m. Critical depth for a width of 4 m?",
       R"({"Q":"12 m^3/s"})", "'4 m' could not be placed; '2-3 m' is a range: type one value)"},
      {"A 600 mm pipe has a depth of 140-220 mm. Flow area?", "{}", "'140-220 mm' is a range"},
      {"A 600 mm pipe runs 14-22 mm deep. Flow area?", "{}", "'14-22 mm' is a range"},
      {"Critical depth in a rectangular channel 3 m wide carrying between 5 and 8 m^3/s?", R"({"b":"3 m"})",
       "'5 and 8 m^3/s' is a range"},
      {"Manning: R = 0.8 m, S = 0.0005 to 0.0008, n = 0.014. Velocity?", R"({"R":"0.8 m"})",
       "'0.0005' could not be placed; '0.0008' is a second value"},
      // "from ... to ..." with the unit once goes to a first and a second depth in order.
      {"A rectangular chute 3 m wide (slope 2 %, n = 0.013) carries 9 m^3/s. How far downstream does the depth "
       "drop from 0.9 to 0.6 m?",
       R"({"Q":"9 m^3/s","b":"3 m","S0":0.02,"n":0.013,"y1":"0.9 m","y2":"0.6 m"})", ""},
      // A percentage is no angle; parts per thousand are no unit of the table.
      {"Infinite slope inclined at 35 % in sand, c = 0, phi = 34 degrees, gamma 19 kN/m3, slip plane 2 m deep. "
       "Factor of safety?",
       R"({"c":0.0,"phi":34.0,"gam":"19 kN/m3","z":"2 m"})", "'35 %' could not be placed"},
      {"Infinite slope: beta = 35 %, phi = 34, c = 0, gamma = 19 kN/m3, z = 2 m. FS?",
       R"({"c":0.0,"gam":"19 kN/m3","z":"2 m"})", "the slope angle (beta) is a pure number: type it without a unit"},
      {"Manning velocity: hydraulic radius 1.1 m, slope 0.3 \u2030, n = 0.02.", R"({"R":"1.1 m"})",
       "'\u2030' is not a unit this program knows"},
      // "1:2" may put either side first; "2:1" is horizontal to vertical.
      {"Trapezoidal section: b = 4 m, y = 1.2 m, side slopes 1:2. Area?", R"({"b":"4 m","y":"1.2 m"})",
       "'1:2' could not be placed"},
      // Wells written farther first: which thickness is whose is not sure either.
      {"Steady pumping of 20 L/s from an unconfined aquifer; observation wells at 40 m and 10 m show saturated "
       "thicknesses of 11.2 m and 10.4 m. K?",
       R"({"Q":"20 L/s"})", "'40 m', '10 m', '11.2 m', '10.4 m' could not be placed"},
      // A length that places something ("4 m below") is no pipe length by elimination; in
      // the refused form a flow no word names ("delivers 50 L/s") is asked for too.
      {"A pump draws water from a sump 4 m below and delivers 50 L/s through a 200 mm main 600 m long, C = 110. "
       "Head loss?",
       R"({"C":110.0})", "'4 m', '200 mm', '600 m', '50 L/s' could not be placed"},
      // Two numbers after a comma alone are no list; "a 900 mm pipe" states its diameter.
      {"Plasticity index: LL = 45 %, PL = 22 %, natural water content 30 %, 40 % fines?",
       R"({"LL":45.0,"PL":22.0})", "'30 %', '40 %' could not be placed"},
      {"Manning flow in a 900 mm pipe running half full, n = 0.013, grade 0.2 %.",
       R"({"D":"900 mm","S":0.002,"n":0.013})", "it needs: flow depth (y)"},
      // A zero of no unit, when a value of its kind is left over ("from t = 0"
      // names the instant counted from, and leaves t to the 3 h).
      {"Green-Ampt with t = 0: K = 8 mm/h, suction head 110 mm, moisture deficit 0.25. Cumulative infiltration "
       "after 3 h?",
       R"({"K":"8 mm/h","psi":"110 mm","dtheta":0.25})", "'t = 0', '3 h' could not be placed"},
      // A value stated as a head is no flow depth by elimination.
      {"Manning: a rectangular channel 3 m wide, n = 0.015, slope 0.001; the head is 0.4 m. Discharge?",
       R"({"S":0.001,"n":0.015})", "'3 m' could not be placed"},
      // A cohesionless soil has no cohesion, but the water table's words
      // speak of an optional input the words give no value of.
      {"Infinite slope at 25\u00b0 in cohesionless sand (\u03c6' = 34\u00b0, \u03b3 = 19 kN/m^3), slip plane 3 m "
       "deep, water table above the slip plane with seepage parallel to the slope. Factor of safety?",
       R"({"c":0.0,"phi":34.0,"gam":"19 kN/m^3","z":"3 m","beta":25.0})",
       "the question mentions 'water table' but gives no value of the"},
      // A bed slope is no side slope.
      {"Critical depth in a channel 3 m wide carrying 6 m^3/s, for which the bed slope is 0.001?",
       R"({"Q":"6 m^3/s","b":"3 m"})", "'0.001' could not be placed"},
      // A symbol given three values keeps none, not the last.
      {"Head loss in a 300 mm pipe 1200 m long carrying 0.02 m^3/s, with C = 100, C = 120 or C = 130?",
       R"({"Q":"0.02 m^3/s","D":"300 mm","L":"1200 m"})", "is given twice"},
      // A power of ten whose caret is left out.
      {"Head loss in a 300 mm pipe 1200 m long, C 100, flow 2 x 10-2 m^3/s?",
       R"({"Q":"2e-2 m^3/s","D":"300 mm","L":"1200 m","C":100.0})", ""},
  };
  for (const Case& c : cases) {
    const qv::Json answer = qv::ask(words_model(), c.question);
    const std::string text = qv::json_write(answer);
    EXPECT_EQ(qv::json_write(*answer.find("inputs")), c.inputs) << c.question << "\n" << text;
    if (*c.said == '\0') {
      EXPECT_EQ(answer.find("outcome")->as_string(), "SOLVED") << c.question << "\n" << text;
    } else {
      EXPECT_NE(answer.find("message")->as_string().find(c.said), std::string::npos) << c.question << "\n" << text;
    }
  }
}

// What a refusal says names what it could not place, as written, and the
// missing inputs by their names in the form.
TEST(AskModel, RefusalQuotesValues) {
  const qv::Json answer = qv::ask(words_model(), "A soil sample has unit weight 19 kN/m^3 and Gs = 2.7. Find e.");
  const std::string message = answer.find("message")->as_string();
  EXPECT_EQ(qv::json_write(*answer.find("left_aside")), R"x(["19 kN/m^3 (of a kind no input takes)"])x") << message;
  EXPECT_NE(message.find("it needs: wet (moist) mass of the sample (M), "), std::string::npos) << message;

  // A unit the unit table does not know is quoted with its value, and the
  // value goes nowhere.
  const qv::Json unknown =
      qv::ask(words_model(), "A rectangular channel 4 m wide carries 10 furlongs/s. What is the critical depth?");
  EXPECT_EQ(qv::json_write(*unknown.find("inputs")), R"({"b":"4 m"})");
  EXPECT_NE(unknown.find("message")->as_string().find("(it needs: discharge (Q); type it as 'Q = \u2026 m^3/s'; "
                                                      "'10 furlongs/s' could not be placed; "
                                                      "'furlongs/s' is not a unit this program knows)"),
            std::string::npos)
      << unknown.find("message")->as_string();

  // A long unknown unit is quoted by its first 200 characters, in both places.
  const std::string furlongs = "furlong" + std::string(300, 's');
  const std::string long_unit =
      qv::ask(words_model(), "A rectangular channel 4 m wide carries 10 " + furlongs + "/s. What is the critical depth?")
          .find("message")
          ->as_string();
  const std::string ellipsis = "\xE2\x80\xA6";
  EXPECT_NE(long_unit.find("'" + ("10 " + furlongs).substr(0, 200) + ellipsis + "' could not be placed"),
            std::string::npos)
      << long_unit;
  EXPECT_NE(long_unit.find("'" + furlongs.substr(0, 200) + ellipsis + "' is not a unit"), std::string::npos)
      << long_unit;

  // Values of another capability's symbols keep their units; a word is
  // quoted whole, not as its normal form ("velocitie").
  const std::string other = qv::ask(words_model(), "Critical depth in a rectangular channel with Q = 8 m^3/s, b = 3 m, "
                                                   "cv = 2 m^2/yr and Hdr = 3 m?")
                                .find("message")
                                ->as_string();
  EXPECT_NE(other.find("'cv = 2 m^2/yr', 'Hdr = 3 m' could not be placed"), std::string::npos) << other;
  const std::string plural = qv::ask(words_model(), "What are the velocities of the strip footing with q = 100 kPa, "
                                                    "B = 2 m and z = 3 m?")
                                 .find("message")
                                 ->as_string();
  EXPECT_NE(plural.find("'velocities' is not a result of this calculation"), std::string::npos) << plural;
}
