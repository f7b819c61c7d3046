#include "qv/reader/asked_result.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "question/question_fixture.hpp"

namespace {

using question_fixture::output;

qv::ProcedureSpec with_outputs(std::string name, std::vector<qv::OutputSpec> outputs, std::string primary = "") {
  qv::ProcedureSpec p = question_fixture::procedure("p", std::move(name));
  p.outputs = std::move(outputs);
  p.primary = std::move(primary);
  return p;
}

std::optional<std::string> asked(const qv::ProcedureSpec& p, const std::string& question) {
  return qv::asked_result(p, qv::tokenize_question(question));
}

TEST(AskAskedResult, Cases) {
  const qv::ProcedureSpec flow =
      with_outputs("Channel discharge", {output("Q", "discharge"), output("V", "mean velocity")}, "Q");
  const qv::ProcedureSpec rate =
      with_outputs("Pump", {output("q", "flow rate"), output("r", "pump rate")}, "q");
  const qv::ProcedureSpec tied =
      with_outputs("Tie", {output("a", "head one"), output("b", "head two")}, "a");
  const qv::ProcedureSpec named = with_outputs(
      "Channel discharge", {output("A", "wetted area"), output("P", "wetted perimeter")}, "P");
  const qv::ProcedureSpec clause =
      with_outputs("Clause", {output("E", "specific energy depth"), output("F", "froude energy depth")}, "E");
  const qv::ProcedureSpec units = with_outputs(
      "Pumping test", {output("T", "transmissivity (m^2/s)"), output("T_d", "transmissivity (m^2/day)")}, "T");
  const qv::ProcedureSpec depths = with_outputs(
      "Infiltration", {output("F", "cumulative infiltration (m)"), output("F_mm", "cumulative infiltration (mm)")}, "F");
  const qv::ProcedureSpec rules = with_outputs(
      "Offsets", {output("A_t", "area by the trapezoidal rule"), output("A_s", "area by Simpson's rule")}, "A_t");
  const qv::ProcedureSpec asides = with_outputs(
      "Phases", {output("n", "porosity"), output("g_d", "dry unit weight (N/m^3)"),
                 output("g_sub", "submerged (buoyant) unit weight (N/m^3)")}, "n");
  struct Case {
    const qv::ProcedureSpec* procedure;
    const char* question;
    std::optional<std::string> result;
  };
  const Case cases[] = {
      {&flow, "What is the velocity in the channel?", "V"},
      {&flow, "What is the discharge?", "Q"},
      {&flow, "What is q?", "Q"},
      // flow-rate gives flow-rate, flow and rate: w is rate, and both outputs
      // name it; q shares two asked words, r one.
      {&rate, "What is the flow-rate?", "q"},
      // Outputs that the asked words name equally: a question asks for the
      // primary one among them.
      {&rate, "What is the pump flow-rate?", "q"},
      {&tied, "What is the head?", "a"},
      // No output holds discharge, the last head word of the name.
      {&named, "What is the channel discharge?", "P"},
      // An asked word that names no output asks for the primary one.
      {&named, "What is the channel width?", "P"},
      // Without an asked word the clause words decide.
      {&flow, "What is the value for the velocity?", "V"},
      // A question that names no result asks for the primary output.
      {&flow, "What is the data?", "Q"},
      {&clause, "What is the value of specific energy depth?", "E"},
      {&clause, "What is the value of energy depth?", "E"},
      {&clause, "What is the value?", "E"},
      // Without asking, or with two outputs named alike, the primary one.
      {&clause, "Energy depth", "E"},
      {&tied, "Head", "a"},
      // An output's symbol written in the question names it.
      {&flow, "V?", "V"},
      // Of results that differ by their unit, the one in the asked unit.
      {&units, "Q = 0.03 m^3/s, r1 = 30 m. T in m2/day?", "T_d"},
      {&units, "What is the transmissivity in minutes?", "T"},
      {&units, "What is the transmissivity?", "T"},
      {&depths, "how many mm have soaked in?", "F_mm"},
      {&depths, "Cumulative infiltration?", "F"},
      // Of results the asked word names alike, the one the other words name.
      {&rules, "Area by Simpson's rule?", "A_s"},
      {&rules, "What is the area?", "A_t"},
      // An aside in brackets is no part of a result's name.
      {&asides, "hi, what's the submerged unit weight?", "g_sub"},
  };
  for (const Case& c : cases) EXPECT_EQ(asked(*c.procedure, c.question), c.result) << c.question;
  EXPECT_EQ(asked(with_outputs("None", {}), "What is the discharge?"), std::nullopt);
  EXPECT_EQ(asked(with_outputs("One", {output("Q", "discharge")}), "What is the value of discharge"), "Q");
}

}  // namespace
