/*
 * Feeds worded questions to civil::ask and checks on which side of the line between solving and
 * refusing each one falls. The first two tests pair a table of refusals with a table of close
 * neighbours that must still solve, so a reading made too strict fails as surely as one made too
 * loose. Refusals there go through expect_refused, which also looks at the message, and solved
 * questions go through expect_solved, which looks at the capability and target. The remaining
 * tests try a sloping apron, invented words pushed into solvable questions, and blanks left where
 * a value belongs.
 */
#include <gtest/gtest.h>

#include <string>

#include "ask_cases.hpp"
#include "civil/ask.hpp"
#include "qv/base/json.hpp"

// The words that say what to compute and how are read closed-world: a result
// asked that the reading does not give, or a way of working whose words the
// capability does not say, refuses in any frame; a result or a way the
// capability has still solves.
namespace {

// Refused, and the message names what the reading could not account for.
void expect_refused(const char* question, const char* named) {
  const qv::Json answer = civil::ask(question);
  const std::string text = qv::json_write(answer);
  // Any outcome but SOLVED counts as a refusal, so the tables do not fix which refusing outcome
  // comes back.
  EXPECT_NE(answer.find("outcome")->as_string(), "SOLVED") << question << "\n" << text;
  // A refusal for some unrelated reason would pass the outcome check alone, so the message has to
  // contain the fragment too. The match is case-sensitive and takes quotes literally: "'f'" is
  // found only where the message quotes the symbol by itself, while a bare f would turn up in
  // almost any sentence.
  EXPECT_NE(answer.find("message")->as_string().find(named), std::string::npos) << question << "\n" << text;
}

// Whether a phrase is accepted depends on the calculation it is put to. "How wide is the water
// surface?" is refused for a part-full 600 mm sewer but answered as T for a trapezoidal channel,
// and "How rough" is refused beside a Chezy C until the question adds "as Manning's n", which
// leads to manning_from_chezy.
TEST(AskClosedWorld, AResultAskedMustBeGiven) {
  // Some rows reuse the data of a solved row below, so the refusal has to come from the ask and
  // not from a missing input. C = 62, R = 0.9 m and S = 0.0006 solve for V but are refused for f.
  // The Coulomb row asks for Kp and Pa together: Pa alone solves below, yet one result that cannot
  // be given is enough to refuse the whole question.
  const std::pair<const char*, const char*> refused[] = {
      {"Chezy C = 62 m^0.5/s, R = 0.9 m, S = 0.0006.\nf=?", "'f'"},
      {"Coulomb active case: H 5 m, phi 32 deg, delta 20 deg, beta 0, gamma 19 kN/m3. Kp & Pa?", "'Kp'"},
      {"Rectangular channel b = 4 m, y = 1.2 m, n = 0.015, S = 0.001.\nfind T:", "'T'"},
      {"Froude number for 6 m3/s in a 3 m wide rectangular channel 0.8 m deep; also the Weber number?", "Weber"},
      {"Return periods by Weibull for peaks 120, 340, 210, 95, 180 m3/s. Q_100 only.", "'Q_100'"},
      {"Manning n 0.014, hydraulic radius 0.7 m, slope 0.001. What Darcy friction factor does that give?", "factor"},
      {"Rectangular concrete channel 2.5 m wide, flowing 0.75 m deep, bed slope 0.0015, n = 0.013. -> P?", "'P'"},
      // A question of yes or no asks what its words name; a measure asked by its word is that measure.
      {"Is the flow supercritical? Q 6 m3/s, b 3 m, y 0.5 m, and what is the specific energy?", "'supercritical'"},
      {"600 mm sewer flowing 0.4 m deep, slope 0.5%, n 0.013. How wide is the water surface?", "How wide"},
      // A terse ask's word the reading does not say; a quality asked by its adjective; a count by its noun.
      {"Hazen-Williams: 1.5 km of 250 mm pipe, C 110, 60 L/s. Reynolds number?", "'Reynolds"},
      {"Triaxial: s3 100, 200 kPa; s1 at failure 310, 560 kPa. Residual cohesion?", "'Residual"},
      {"Chezy C 48, R 1.6 m, S 0.0003. How rough is that channel?", "How rough"},
      {"Cut areas 14, 22, 19 m2 at 20 m spacing. How many lorry loads is that?", "lorry loads"},
      {"Pipe 750 mm across, water 0.5 m deep in it. How many litres per second is it carrying?",
       "How many litres per second"},
      {"Kirpich: flow path 1200 m, slope 0.02. How intense is the design storm?", "How intense"},
      // An of-phrase, a sorting adjective or a symbol said with the result, a
      // property asked yes or no, and a distance where the ask is asked.
      {"Consolidation test: Hdr 9 mm, U 50 % reached after 300 s. Coefficient of permeability k?", "permeability"},
      {"Q 4 m3/s, b 2 m, y 0.8 m. Give me the densimetric Froude number.", "densimetric"},
      {"Strip load 2 m wide, 150 kPa. What is the horizontal stress σx at 3 m depth under the centre?", "σx"},
      {"Sand 19 kN/m3 throughout, water table 2 m down. Horizontal effective stress at 6 m?", "'Horizontal"},
      {"Thiem: Q 1500 m3/d, wells at 10 m and 60 m, drawdowns 2.8 m and 1.1 m, confined. Can I get the storativity "
       "out of this?",
       "storativity"},
      {"600 mm sewer at 0.3 %, running 250 mm deep, n 0.013. Is it self-cleansing?", "self-cleansing"},
      {"Trapezoidal canal: bed 3 m, side slopes 2H:1V, 1.2 m deep, slope 1 in 2000, n = 0.025. Is it sub- or "
       "supercritical, i.e. what Froude number?",
       "Froude number"},
      {"A 1-in-25-year storm over a 10 year period: what is the chance it occurs exactly twice?", "twice"},
      {"K 8 m/d, h1 12 m, h2 10 m, L 600 m, W 1 mm/d (Dupuit). Water-table height 200 m from the left ditch?",
       "'200 m'"},
  };
  for (const auto& [question, named] : refused) expect_refused(question, named);
  // The target must be the exact result symbol, and the unit asked can change it: peak runoff "in
  // L/s" has to land on Q_Ls, while the rational method question in the next test, which asks for
  // no unit, lands on Q. The closing yes-or-no about the culvert must not displace the runoff as
  // the target.
  const SolvedAs solved[] = {
      {"A rectangular channel 3 m wide carries 6 m3/s at 0.5 m depth. -> Fr?", "channel_froude_number", "Fr"},
      {"Chezy C = 62 m^0.5/s, R = 0.9 m, S = 0.0006.\nV=?", "chezy_velocity", "V"},
      {"find Pa: Coulomb active case, H 5 m, phi 32 deg, delta 20 deg, beta 0, gamma 19 kN/m3.", "coulomb_active_thrust",
       "Pa"},
      {"A rectangular flume 1.2 m wide carries 0.9 m3/s at 0.4 m depth. Specific energy -> ?",
       "alternate_depth_rectangular", "E"},
      {"Will the flow be shooting in a 2 m wide rectangular channel with 4 m3/s at 0.4 m deep?", "channel_froude_number",
       "regime"},
      {"Catchment 3 ha, C 0.7, intensity 80 mm/h; the culvert takes 400 L/s. Peak runoff in L/s? Is it over the "
       "culvert capacity?",
       "rational_method_peak_runoff", "Q_Ls"},
      {"Storm of 90 mm on a catchment with curve number 72. How many millimetres run off?", "scs_curve_number_runoff",
       "Q"},
      {"Trapezoidal channel, bottom width 3 m, side slopes 2:1, flow depth 1.2 m. How wide is the water surface?",
       "trapezoidal_channel_section", "T"},
      // A misspelt own word, a cut word, a Greek symbol of an output and a wh-clause are no other result.
      {"Falling head test: standpipe 10 mm, sample 75 mm across and 150 mm long, head 1.5 m to 0.9 m in 12 min. "
       "Coeficient of permeability?",
       "falling_head_permeability", "K"},
      {"Gs 2.65, e 0.7, w 15 % -> γd?", "soil_phase_relations", "gamma_d"},
      {"Chezy C = 60, R = 1.2 m. How rough is the channel, as Manning's n?", "manning_from_chezy", "n"},
      {"Two rivers 800 m apart, heads 14 m and 12 m above the base, K = 4 m/day, recharge 600 mm/yr (Dupuit). Where "
       "does the groundwater divide sit?",
       "dupuit_flow_with_recharge", "x_divide"},
      // A prefix the next word completes, and a check of the result asked yes or no.
      {"Rectangular channel 3 m wide, 5 m3/s, 0.5 m deep: is it super or subcritical?", "channel_froude_number",
       "regime"},
      {"Broad-crested weir 5 m wide, head 0.5 m, Cd 0.95. What was the flow? Does it comply with the 4 m3/s limit?",
       "broad_crested_weir_discharge", "Q"},
  };
  for (const SolvedAs& c : solved) expect_solved(c);
}

// The added phrase is what has to cause the refusal. The two Theis rows show it best: Q, T, S, r
// and t are identical, and only "allowing for leakage" or "an unconfined aquifer" differs, so each
// message must name its own phrase.
TEST(AskClosedWorld, AWayOfWorkingMustBeTheCapabilitysOwn) {
  // Fragments in this table are copied word for word from their questions, capitals included, as
  // in "Divide the layer". A message that paraphrased the method instead of repeating the user's
  // words would fail here. Keep the two strings in step when editing a row.
  const std::pair<const char*, const char*> refused[] = {
      {"Phi-index for rainfall 5, 18, 27, 12, 4 mm in 1 h blocks with 30 mm of direct runoff, worked as a Horton-type "
       "decaying loss curve.",
       "loss curve"},
      {"Earthwork volume from end areas 20, 26, 31, 24 m2 at 25 m spacing, by the mass haul diagram.", "mass haul"},
      {"Unit hydrograph derivation: direct runoff 0, 8, 30, 45, 28, 12, 3, 0 m3/s, excess 1.0 and 0.8 cm. Use the "
       "S-curve method.",
       "S-curve"},
      {"Observed flows 5.2, 8.1, 14.6, 22.3, 16.8 and simulated 4.8, 8.9, 13.2, 24.1, 15.5. What is the weighted NSE?",
       "weighted NSE"},
      {"Curve number 75, storm 120 mm: runoff depth with the proportional loss model?", "proportional loss model"},
      {"Crest curve g1 = +4%, g2 = -2%, L = 300 m, PVI at ch 1250 m, RL 64.80 m. RL at ch 1200 m as a cubic parabola?",
       "cubic"},
      {"Rational method: C = 0.45, i = 60 mm/h, A = 40 ha. Peak flow by TR-55?", "TR-55"},
      {"Sieve sizes 4.75, 2.36, 1.18, 0.6, 0.3, 0.15, 0.075 mm; % passing 97, 84, 66, 45, 24, 9, 3. Uniformity "
       "coefficient? Our lab requires laser diffraction.",
       "laser diffraction"},
      // A variant of the capability's own thing, a way said as what to do, an effect to allow for.
      {"Strip footing B 2 m, Df 1 m, c 12 kPa, phi 26 deg, gamma 18 kN/m3. Ultimate capacity for punching shear "
       "failure?",
       "punching shear"},
      {"Orifice 50 mm, Cd 0.6, head 3 m: discharge of the large orifice?", "large orifice"},
      {"Casagrande cup: blows 15, 22, 31, 38; w 47, 45, 43, 42 %. Liquid limit by the two-point method?",
       "two-point"},
      {"Triaxial: s3 100, 200, 300 kPa; s1 at failure 300, 560, 820 kPa. Friction angle, fitted the graphical way "
       "with Mohr circles?",
       "graphical way"},
      {"Clay 10 m thick, NC, sigma'v at the top 50 kPa, gamma' 9 kN/m3, load 100 kPa, Cc 0.4, e0 1.1. Divide the "
       "layer into five slices and total the slice settlements.",
       "Divide the layer"},
      {"Rough vertical wall, phi 32 deg, delta 16 deg, level ground, gamma 19 kN/m3, 3 m high, Coulomb. Passive "
       "thrust (Kerisel and Absi)?",
       "Kerisel and Absi"},
      {"Retaining wall 4 m high, phi 30 deg, delta 15 deg, backfill level, gamma 18 kN/m3, Coulomb active. Is it safe "
       "against overturning?",
       "safe against overturning"},
      {"Darcy flow across layers 1.2, 0.8 and 2.0 m thick with K 3e-5, 4e-7 and 8e-5 m/s, area 25 m2, head "
       "difference 2.5 m. Flow rate by drawing a flow net?",
       "by drawing"},
      {"Theis: Q 2500 m3/d, T 400 m2/d, S 0.0002, r 60 m, t 1 day. Drawdown allowing for leakage through the "
       "aquitard?",
       "allowing for leakage"},
      {"Hazen-Williams: 2 km of 300 mm pipe, C 120, 80 L/s. Head loss including minor losses at the bends?",
       "including minor losses"},
      {"Theis: Q 2500 m3/d, T 400 m2/d, S 0.0002, r 60 m, t 1 day. Drawdown for an unconfined aquifer?",
       "unconfined"},
  };
  for (const auto& [question, named] : refused) expect_refused(question, named);
  // These questions also name a method or an assumption, but one that fits the capability:
  // "general shear failure" solves for a strip footing where "punching shear failure" is refused
  // above. Other rows hold phrases that merely resemble a way of working. "Allow for on the pump
  // curve" says what the head loss is wanted for, "no correction for record length" turns an
  // adjustment down, and "Leighton Brook" is just part of a title.
  const SolvedAs solved[] = {
      {"Levelling by rise and fall: BM 100.000 m, BS 1.200, FS 1.800. RL of the last point? Work it by the rise and "
       "fall method.",
       "levelling_rise_and_fall", "last_RL"},
      {"Hazen-Williams: 0.05 m3/s through 800 m of 200 mm pipe, C = 120. Head loss by the Hazen-Williams formula "
       "please.",
       "hazen_williams_head_loss", "hf"},
      {"Muskingum routing please: K 8 h, X 0.25, dt 4 h, inflow 10, 40, 90, 70, 45, 25, 15 m3/s. Peak outflow?",
       "muskingum_routing", "peak_outflow"},
      {"Offsets 0, 2.4, 3.9, 4.2, 3.1, 1.5, 0 m at 10 m intervals. Area by Simpson's rule?", "area_from_offsets",
       "A_simpson"},
      {"The usual rational method: C 0.6, i 50 mm/h, A 2 km2. Peak runoff?", "rational_method_peak_runoff", "Q"},
      {"Terzaghi's one-dimensional consolidation theory: cv 3 m2/yr, drainage path 2 m, 1 year. Average degree of "
       "consolidation?",
       "degree_of_consolidation", "U"},
      {"Leighton Brook flood routing: Muskingum K = 12 h, X = 0.2, dt = 6 h, inflow 10, 30, 60, 40, 20 m3/s. Peak "
       "outflow?",
       "muskingum_routing", "peak_outflow"},
      {"A continuous strip footing 1.8 m wide, founded 1.2 m deep, c = 10 kPa, phi = 28 deg, gamma = 18.5 kN/m3, "
       "assuming general shear failure. Ultimate bearing capacity?",
       "strip_footing_bearing_capacity", "qu"},
      {"Flow rate in a 2.2 m wide rectangular channel, depth 0.78 m, grade 0.15%, n 0.013, using Manning's equation.",
       "manning_rectangular_discharge", "Q"},
      {"Hazen-Williams: 2.3 km of 250 mm pipe, C 130, 45 L/s. What friction head loss should I allow for on the "
       "pump curve?",
       "hazen_williams_head_loss", "hf"},
      {"Gumbel by the method of moments (no correction for record length): annual maxima 410, 380, 520, 300, 460, "
       "350 m3/s. 100-year flood?",
       "gumbel_design_flood", "Q_T"},
  };
  for (const SolvedAs& c : solved) expect_solved(c);
}

// A quantity of a part the capability assumes away ("horizontal bed") is no
// context to set aside.
TEST(AskClosedWorld, APartTheCapabilityAssumesAwayRefuses) {
  // Width, discharge and upstream depth are all stated, so the slope is the only thing left to
  // refuse on. The question writes "6 degrees" while the expected fragment is "'6 deg'", so the
  // message must give the quantity with its unit in short form, quoted as a whole.
  expect_refused("A hydraulic jump forms on an apron sloping at 6 degrees in a 3 m wide channel carrying 15 m3/s; the "
                 "depth before the jump is 0.5 m. Sequent depth?",
                 "'6 deg'");
}

}  // namespace

namespace {

// A made-up word ("drenmirt") put before a word of a question that solves:
// it has no role, so the reading is not solved and names it.
TEST(AskClosedWorld, AMadeUpWordIsNamedNotSkipped) {
  // The modulus 10 used to pick a syllable must match the number of entries: a longer list would
  // leave the extra ones unused, and a shorter one would be read past its end.
  static constexpr const char* SYLLABLES[] = {"dren", "mirt", "quo", "sarn", "plim", "vek", "tor", "zu", "bla", "fen"};
  const char* questions[] = {
      "A rectangular channel 3 m wide carries 9 m^3/s at a depth of 0.6 m. What is the alternate depth?",
      "Manning n 0.013, hydraulic radius 0.5 m, slope 0.001. What is the mean velocity?",
      "Rainfall of 80 mm on a catchment with curve number 75. What is the runoff depth?",
      "Clay layer with cv = 2 m2/yr and a drainage path of 3 m. What average degree of consolidation after 1 yr?",
  };
  // A fixed start makes every run build the same words, so a failure can be repeated. The seed
  // carries on from one question to the next, which means that adding or reordering questions
  // changes the words the later ones get.
  unsigned seed = 7;
  for (const char* question : questions) {
    // The untouched question has to solve first, otherwise a refusal of the changed one would
    // prove nothing about the added word. ASSERT ends the whole test here, so the questions after
    // a failing one are not tried.
    ASSERT_EQ(civil::ask(question).find("outcome")->as_string(), "SOLVED") << question;
    const std::string text = question;
    // Stepping on by at least 12 characters samples the gaps between words instead of trying each
    // one, which keeps the number of calls down. In the first question the spaces used are at 1,
    // 13 and 25, putting the word before "rectangular", "channel" and "wide" in turn.
    for (std::size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 12)) {
      std::string word;
      // The arithmetic is unsigned, so overflow wraps by definition and the sequence is well
      // defined. With a 32-bit unsigned, seed 7 becomes 3429651764, 642666333 and 712265938, whose
      // last digits 4, 3 and 8 pick "plim", "sarn" and "bla", so the first word is "plimsarnbla".
      for (int s = 0; s < 3; ++s) word += SYLLABLES[(seed = seed * 1103515245u + 12345u) % 10];
      // The left part keeps the space it was cut at and a new one follows the word, so the
      // original words stay whole and in order: "A plimsarnbla rectangular channel 3 m wide ...".
      const std::string changed = text.substr(0, at + 1) + word + " " + text.substr(at + 1);
      const qv::Json answer = civil::ask(changed);
      EXPECT_NE(answer.find("outcome")->as_string(), "SOLVED") << changed;
      // Finding the whole invented word in the message shows that the word itself was noticed, and
      // that the question was not refused over some side effect of the insertion.
      EXPECT_NE(answer.find("message")->as_string().find(word), std::string::npos) << changed;
    }
  }
}

// A placeholder where a value stands is never filled, and a symbol asked alone is asked.
TEST(AskClosedWorld, PlaceholdersAndTerseAsks) {
  // In the first question four symbols are matched to four values by position. Dropping "(?)"
  // would leave three values for four symbols and could shift 18 kN/m³ onto c. In the second, cv,
  // the path and the time give a degree of consolidation (Tv = 3.2 · 2 / 4² = 0.4), but a
  // settlement in mm still needs the blank. The third has no blank and instead asks for P alone on
  // its own line.
  const char* refused[] = {
      "Rankine passive case: φ, c, γ and H are 26°, (?) kPa, 18 kN/m³ and 2.5 m respectively. Passive thrust?",
      "Clay layer with cv = 3.2 m²/yr and a drainage path of 4 m. The ultimate settlement is ___ mm. Settlement after 2 yr?",
      "A 1050 mm concrete sewer (n = 0.013) laid at 1 in 500 flows 0.7 m deep.\nP=?",
  };
  // Only the outcome is checked here, so these rows do not fix what the message says.
  for (const char* q : refused) EXPECT_NE(civil::ask(q).find("outcome")->as_string(), "SOLVED") << q;
}

}  // namespace
