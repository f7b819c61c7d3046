#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "civil/ask.hpp"
#include "qv/base/json.hpp"
#include "qv/base/number_text.hpp"

// What a question asks is read whole: the unit it asks a result in is the
// unit the answer gives it in ("asked_unit", the values staying in SI), a
// symbol the calculation takes is no result, and every part listed after a
// comma is asked. Values worked by hand from the formulas (g = 9.81 m/s²,
// γw = 9810 N/m³) and the unit definitions (1 ft = 0.3048 m, 1 hp =
// 745.69987158227 W, 1 US gal = 3.785411784 L).
namespace asked_parts_cases {

std::optional<double> number_in(const qv::Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return qv::parse_double(value->number_text());
}

// The SI value the answer lists for a result.
std::optional<double> listed_si(const qv::Json& answer, const std::string& symbol) {
  const qv::Json* solved = answer.find("answer");
  const qv::Json* values = solved != nullptr ? solved->find("values") : nullptr;
  if (values == nullptr) return std::nullopt;
  for (const qv::Json& row : values->items()) {
    if (row.items()[0].as_string() == symbol) return number_in(&row.items()[1]);
  }
  return std::nullopt;
}

bool close(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

TEST(AskAskedParts, AUnitAskedIsTheUnitOfTheAnswer) {
  struct Case {
    const char* question;
    const char* target;
    const char* unit;
    double value;  // in the unit
    double si;     // the value the values list keeps (SI, or the unit a plain number's meaning names)
  };
  const Case cases[] = {
      {"Hazen-Williams head loss in a 200 mm pipe 500 m long carrying 30 L/s with C = 120, in feet?", "hf", "ft",
       9.476722903629536, 2.888505141026283},
      {"Hazen-Williams head loss in a 200 mm pipe 500 m long carrying 30 L/s with C = 120. What is the head loss in "
       "feet?",
       "hf", "ft", 9.476722903629536, 2.888505141026283},
      // A unit alone asks for the one result of its kind.
      {"Hydraulic jump in a 3 m wide rectangular channel, Q = 8 m3/s, y1 = 0.4 m -> hp?", "power_loss", "hp",
       87.10589637181883, 64954.855738523846},
      {"Hydraulic jump in a 3 m wide rectangular channel, Q = 8 m3/s, y1 = 0.4 m. How many kW are lost?",
       "power_loss", "kW", 64.95485573852385, 64954.855738523846},
      {"Hydraulic jump in a 3 m wide rectangular channel, Q = 8 m3/s, y1 = 0.4 m. Power loss in hp?", "power_loss",
       "hp", 87.10589637181883, 64954.855738523846},
      {"Hydraulic jump in a 3 m wide rectangular channel, Q = 8 m3/s, y1 = 0.4 m; y2 in feet?", "y2", "ft",
       5.624236746262765, 1.7142673602608508},
      {"tank drains through a 1.5 in hole, head 6.5 ft, coefficient of discharge .62, whats the flow in gpm", "Q",
       "gpm", 69.8527171404808, 0.004407021643466581},
      // A result the capability gives in the unit asked is the one answered
      // (tc = 0.0078 L_ft^0.77 S^-0.385 min).
      {"Kirpich: flow path 1200 m, slope 0.02. tc in min?", "tc_min", "min", 20.628901043349146, 20.628901043349146},
      {"Kirpich: flow path 1200 m, slope 0.02. Time of concentration in seconds?", "tc", "s", 1237.7340626009486,
       1237.7340626009486},
  };
  for (const Case& c : cases) {
    const qv::Json answer = civil::ask(c.question);
    const std::string text = qv::json_write(answer);
    ASSERT_EQ(answer.find("outcome")->as_string(), "SOLVED") << c.question << "\n" << text;
    EXPECT_EQ(answer.find("target")->as_string(), c.target) << text;
    // The window reads the key last, beside an answer whose values stay in SI.
    ASSERT_EQ(answer.members().back().first, "asked_unit") << text;
    const qv::Json& asked = answer.members().back().second;
    EXPECT_EQ(asked.find("symbol")->as_string(), c.target) << text;
    EXPECT_EQ(asked.find("unit")->as_string(), c.unit) << text;
    const std::optional<double> value = number_in(asked.find("value"));
    EXPECT_TRUE(value && close(*value, c.value)) << text;
    const std::optional<double> si = listed_si(answer, c.target);
    EXPECT_TRUE(si && close(*si, c.si)) << text;
  }
}

TEST(AskAskedParts, AUnitOfAKindNoResultIsRefuses) {
  const std::pair<const char*, const char*> cases[] = {
      {"Hazen-Williams head loss in a 200 mm pipe 500 m long carrying 30 L/s with C = 120 -> hp?",
       "'hp' asks for a power, which this calculation does not give"},
      {"Hazen-Williams head loss in a 200 mm pipe 500 m long carrying 30 L/s with C = 120; power loss in hp?",
       "asks for a power"},
      {"Hazen-Williams: 200 mm pipe 500 m long carrying 30 L/s with C = 120. What is the head loss in kPa?",
       "asks for a pressure"},
      {"Hazen-Williams: 200 mm pipe 500 m long carrying 30 L/s with C = 120. How many kW are lost?",
       "'How many kW' asks for a power"},
  };
  for (const auto& [question, named] : cases) {
    const qv::Json answer = civil::ask(question);
    const std::string text = qv::json_write(answer);
    EXPECT_EQ(answer.find("outcome")->as_string(), "NEEDS_INPUT") << question << "\n" << text;
    EXPECT_NE(answer.find("message")->as_string().find(named), std::string::npos) << question << "\n" << text;
    // The form keeps what the question states.
    EXPECT_EQ(answer.find("capability")->as_string(), "hazen_williams_head_loss") << text;
    EXPECT_EQ(answer.find("inputs")->size(), 4u) << text;
    const qv::Json& last = answer.members().back().second;
    EXPECT_EQ(answer.members().back().first, "asked_unit") << text;
    EXPECT_NE(last.find("unit"), nullptr) << text;
    EXPECT_EQ(last.find("value"), nullptr) << text;
  }
}

TEST(AskAskedParts, ASymbolTheCalculationTakesIsNoResult) {
  const std::pair<const char*, const char*> refused[] = {
      {"Rational method: C = 0.6, i = 50 mm/h, A = 20 ha. -> i?", "rainfall intensity (i), which this calculation takes"},
      {"Rational method: C = 0.6, i = 50 mm/h, A = 20 ha. What is I?", "which this calculation takes, not gives"},
      {"Rational method: runoff coefficient 0.6, catchment 20 ha, i = ?", "which this calculation takes, not gives"},
      {"Kirpich: L 1200 m, S 3 %. -> S?", "average slope (S), which this calculation takes"},
      // A letter alone where a name stands is a symbol, not the pronoun.
      {"Kirpich: L 1200 m, S 3 %. What is I?", "'I'"},
  };
  for (const auto& [question, named] : refused) {
    const qv::Json answer = civil::ask(question);
    const std::string text = qv::json_write(answer);
    EXPECT_EQ(answer.find("outcome")->as_string(), "NEEDS_INPUT") << question << "\n" << text;
    EXPECT_NE(answer.find("message")->as_string().find(named), std::string::npos) << question << "\n" << text;
  }
  // The pronoun asks nothing; a result's symbol is a result.
  const char* solved[] = {"Rational method: C = 0.6, i = 50 mm/h, A = 20 ha. What peak runoff do I get?",
                          "Rational method: C = 0.6, i = 50 mm/h, A = 20 ha. -> Q?",
                          "Kirpich: L 1200 m, S 3 %. What is tc?"};
  for (const char* question : solved) {
    const qv::Json answer = civil::ask(question);
    EXPECT_EQ(answer.find("outcome")->as_string(), "SOLVED") << question << "\n" << qv::json_write(answer);
  }
}

TEST(AskAskedParts, EveryPartListedIsAsked) {
  const std::pair<const char*, const char*> refused[] = {
      {"froude number rect chan b=4m y=.8m q=12m^3/s fr and regime, y_alt?", "'y_alt'"},
      {"froude number rect chan b=4m y=.8m q=12m^3/s fr, V and y_c?", "'y_c' is not a result"},
      {"froude number rect chan b=4m y=.8m q=12m^3/s fr, regime, hf?", "'hf' is not a result"},
  };
  for (const auto& [question, named] : refused) {
    const qv::Json answer = civil::ask(question);
    const std::string text = qv::json_write(answer);
    EXPECT_EQ(answer.find("outcome")->as_string(), "NEEDS_INPUT") << question << "\n" << text;
    EXPECT_NE(answer.find("message")->as_string().find(named), std::string::npos) << question << "\n" << text;
  }
  const char* solved[] = {"froude number rect chan b=4m y=.8m q=12m^3/s fr and regime?",
                          "froude number rect chan b=4m y=.8m q=12m^3/s fr and regime, V?"};
  for (const char* question : solved) {
    const qv::Json answer = civil::ask(question);
    EXPECT_EQ(answer.find("outcome")->as_string(), "SOLVED") << question << "\n" << qv::json_write(answer);
  }
}

}  // namespace asked_parts_cases
