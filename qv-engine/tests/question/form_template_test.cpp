/*
 * Checks how a documented question and its input values become a template, and how that template
 * reads new values out of a similar question. An input becomes a slot tied to a token when its
 * value can be read from the text and the form's checks, if it has them, bear that out; otherwise
 * it stays fixed at the documented value. Most tests turn the template into a short string, so
 * that one comparison covers slots, fixed values and marked units together.
 */
#include "qv/question/form_template.hpp"

#include <gtest/gtest.h>

#include <string>

#include "question_fixture.hpp"
#include "qv/question/matching.hpp"

namespace {

using question_fixture::json;

// Each input as "symbol=Kind@token" for a slot (Kind with its fields) or
// "symbol=<json>" for a fixed value; then the marked token texts.
std::string describe(const qv::FormTemplate& form) {
  // Indexed by the numeric value of the kind, so the names must stay in the order of the
  // enumerators.
  static const char* const KINDS[] = {"Plain", "Percent", "TextWithUnit", "NumberWithUnit",
                                      "ListElement", "ListJson", "ListText"};
  std::string out;
  for (const qv::TemplateInput& input : form.inputs) {
    out += input.symbol + "=";
    // An input's source is either a slot or a fixed value; the else branch relies on there being
    // no third alternative in use here.
    if (const auto* slot = std::get_if<qv::SlotSource>(&input.source)) {
      const qv::ValueForm& f = slot->form;
      out += KINDS[static_cast<int>(f.kind)];
      if (f.integer) out += "(int)";
      if (!f.unit.empty()) out += "(" + f.unit + ")";
      if (f.negated) out += "(neg)";
      if (f.kind == qv::ValueForm::Kind::ListElement) out += "(" + std::to_string(f.index) + ")";
      if (f.brackets) out += "([])";
      // The token is the documented text, so a whole list shows up here with its brackets as a
      // single token.
      out += "@" + form.tokens[slot->token].text;
    } else {
      out += qv::json_write(std::get<qv::FixedSource>(input.source).value);
    }
    out += " ";
  }
  out += "|";
  for (std::size_t i = 0; i < form.tokens.size(); ++i) {
    // The marks run parallel to the tokens, one for each.
    if (form.unit_marks[i]) out += " " + form.tokens[i].text;
  }
  return out;
}

// A form that yields no template reads as "none", which differs from "|", a template without
// inputs or marked units.
std::string describe(const qv::Model& model, const char* form_json) {
  const auto made = qv::form_template(model, json(form_json));
  return made ? describe(*made) : "none";
}

TEST(QuestionsTemplates, Slots) {
  // With no relations in the Model, inputs are given as bare values and not as objects with an SI
  // number.
  const qv::Model model;
  // A slot's kind follows from how the text leads to the value: 10 mm gives 0.01, 12.5 min gives
  // 12.5 * 60 = 750 and 50 % gives 0.5. A number that already equals the value is Plain and its
  // unit is not marked, and 50 differs from 50.0 in being an integer. If two tokens fit equally
  // well, as with width and depth both 2, the inputs stay fixed.
  const struct {
    const char* form;
    const char* slots;
  } cases[] = {
      {R"({"q": "Specific energy and alternate depth with discharge = 6 m^3/s, width = 2 m and depth = 0.4 m.",
           "outcome": "SOLVED", "key": "alternate_depth_rectangular", "inputs": {"Q": 6.0, "b": 2.0, "y": 0.4},
           "checks": [
             {"q": "Specific energy and alternate depth with discharge = 7 m^3/s, width = 2 m and depth = 0.4 m.", "inputs": {"Q": 7.0, "b": 2.0, "y": 0.4}},
             {"q": "Specific energy and alternate depth with discharge = 6 m^3/s, width = 3 m and depth = 0.4 m.", "inputs": {"Q": 6.0, "b": 3.0, "y": 0.4}},
             {"q": "Specific energy and alternate depth with discharge = 6 m^3/s, width = 2 m and depth = 0.65 m.", "inputs": {"Q": 6.0, "b": 2.0, "y": 0.65}}]})",
       "Q=Plain@6 b=Plain@2 y=Plain@0.4 |"},
      {R"({"q": "Coefficient of consolidation with drainage path = 10 mm, time = 12.5 min and degree of consolidation = 50 %.",
           "outcome": "SOLVED", "key": "consolidation_coefficient", "inputs": {"Hdr": 0.01, "t": 750.0, "U": 0.5},
           "checks": [
             {"q": "Coefficient of consolidation with drainage path = 11 mm, time = 12.5 min and degree of consolidation = 50 %.", "inputs": {"Hdr": 0.011, "t": 750.0, "U": 0.5}},
             {"q": "Coefficient of consolidation with drainage path = 10 mm, time = 17.23 min and degree of consolidation = 50 %.", "inputs": {"Hdr": 0.01, "t": 1033.8, "U": 0.5}},
             {"q": "Coefficient of consolidation with drainage path = 10 mm, time = 12.5 min and degree of consolidation = 51 %.", "inputs": {"Hdr": 0.01, "t": 750.0, "U": 0.51}}]})",
       "Hdr=NumberWithUnit(mm)@10 t=NumberWithUnit(min)@12.5 U=Percent@50 | mm min"},
      {R"({"q": "Design life = 50 years.", "outcome": "SOLVED", "key": "k", "inputs": {"L": 50}})",
       "L=Plain(int)@50 |"},
      {R"({"q": "Design life = 50 years.", "outcome": "SOLVED", "key": "k", "inputs": {"L": 50.0}})",
       "L=Plain@50 |"},
      {R"({"q": "Cooper jacob analysis with times = [10, 20, 50, 100, 200, 500], drawdowns = [0.62, 0.79, 1.02, 1.19, 1.36, 1.59], pumping rate = 2000 m^3/d and distance = 50 m.",
           "outcome": "SOLVED", "key": "cooper_jacob",
           "inputs": {"t": "10, 20, 50, 100, 200, 500", "s": "0.62, 0.79, 1.02, 1.19, 1.36, 1.59", "Qp": 0.023148148148148147, "r": 50.0},
           "checks": [
             {"q": "Cooper jacob analysis with times = [10, 20, 50, 100, 200, 500], drawdowns = [0.63, 0.79, 1.02, 1.19, 1.36, 1.59], pumping rate = 2000 m^3/d and distance = 50 m.",
              "inputs": {"t": "10, 20, 50, 100, 200, 500", "s": "0.63, 0.79, 1.02, 1.19, 1.36, 1.59", "Qp": 0.023148148148148147, "r": 50.0}},
             {"q": "Cooper jacob analysis with times = [10, 20, 50, 100, 200, 500], drawdowns = [0.62, 0.79, 1.02, 1.19, 1.36, 1.59], pumping rate = 2000 m^3/d and distance = 51 m.",
              "inputs": {"t": "10, 20, 50, 100, 200, 500", "s": "0.62, 0.79, 1.02, 1.19, 1.36, 1.59", "Qp": 0.023148148148148147, "r": 51.0}}]})",
       R"(t="10, 20, 50, 100, 200, 500" s=ListText@[0.62, 0.79, 1.02, 1.19, 1.36, 1.59] Qp=0.023148148148148147 r=50.0 |)"},
      {R"({"q": "Offsets = [0, 2.5, 3.5, 5, 4.6, 3.2, 0].", "outcome": "SOLVED", "key": "k",
           "inputs": {"o": "0, 2.5, 3.5, 5, 4.6, 3.2, 0"}})",
       "o=ListText@[0, 2.5, 3.5, 5, 4.6, 3.2, 0] |"},
      {R"({"q": "Offsets = [0, 2.5].", "outcome": "SOLVED", "key": "k", "inputs": {"o": "[0, 2.5]"}})",
       "o=ListText([])@[0, 2.5] |"},
      {R"({"q": "Offsets = [0, 2.5].", "outcome": "SOLVED", "key": "k", "inputs": {"o": [0, 2.5]}})",
       "o=ListJson@[0, 2.5] |"},
      {R"({"q": "Width = 2 m and depth = 2 m.", "outcome": "SOLVED", "key": "k", "inputs": {"b": 2, "y": 2}})",
       "b=2 y=2 |"},
      {R"({"q": "Width = 2 m.", "outcome": "SOLVED", "key": "k", "inputs": {"b": 2}, "checks": []})", "b=2 |"},
      {R"({"q": "Width = 2 m.", "outcome": "SOLVED", "key": "k", "inputs": {"b": "2 m"}})",
       "b=TextWithUnit(m)@2 | m"},
      // A check that reads back another value refutes the slot that another
      // check confirmed; checks changing two values, or none, are ignored.
      {R"({"q": "Width = 2 m and depth = 3 m.", "outcome": "SOLVED", "key": "k", "inputs": {"b": 2, "y": 3},
           "checks": [{"q": "Width = 4 m and depth = 3 m.", "inputs": {"b": 4, "y": 3}},
                      {"q": "Width = 5 m and depth = 3 m.", "inputs": {"b": 6, "y": 3}},
                      {"q": "Width = 5 m and depth = 5 m.", "inputs": {"b": 5, "y": 5}},
                      {"q": "Width = 2 m and depth = 4 m.", "inputs": {"b": 2, "y": 4}}]})",
       "b=2 y=Plain(int)@3 |"},
      {R"({"q": "No key here = 2.", "outcome": "NEEDS_INPUT", "key": "k", "inputs": {"b": 2}})", "|"},
      {R"({"q": "Width = 2 m.", "outcome": "SOLVED", "inputs": {"b": 2}})", "none"},
      {R"({"q": "Width = 2 m.", "outcome": "SOLVED", "key": "k", "inputs": [2]})", "none"},
      {R"({"outcome": "NEEDS_INPUT"})", "none"},
  };
  // Leaving out the checks differs from giving an empty list: without the member a match in the
  // text is enough, but with an empty list nothing confirms the slot and it stays fixed. In the
  // same way the times and the pumping rate of the long list case stay fixed because no check
  // changes them, although 2000 / 86400 does give the documented rate.
  for (const auto& c : cases) EXPECT_EQ(describe(model, c.form), c.slots) << c.form;

  // With an outcome other than SOLVED the template keeps the outcome but drops the key, even
  // though the form names one. The three tokens are the words; the comma and question mark add
  // none.
  const auto failure = qv::form_template(model, json(R"({"q": "Find it, please?", "outcome": "NEEDS_INPUT", "key": "k"})"));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->key, "");
  EXPECT_EQ(failure->outcome, "NEEDS_INPUT");
  EXPECT_EQ(failure->tokens.size(), 3u);
  EXPECT_FALSE(failure->target);
}

TEST(QuestionsTemplates, OnlyTheFirst32ChecksCount) {
  // These checks change no value and so confirm nothing, yet they use up the limit of 32.
  std::string checks;
  for (int i = 0; i < 32; ++i) checks += R"({"q": "Width = 2 m.", "inputs": {"b": 2}},)";
  // The 33rd check would confirm b as a slot, since both its text and its input go from 2 to 3.
  // The expected fixed value shows that it is not read.
  const std::string form = R"({"q": "Width = 2 m.", "outcome": "SOLVED", "key": "k", "inputs": {"b": 2}, "checks": [)" +
                           checks + R"({"q": "Width = 3 m.", "inputs": {"b": 3}}]})";
  EXPECT_EQ(describe(qv::Model(), form.c_str()), "b=2 |");
}

TEST(QuestionsTemplates, FormulaCapability) {
  // The relation must be in the Model, because the key sum_rule refers to it and its inputs are
  // then stated as SI numbers.
  qv::Model model = question_fixture::kinds_model();
  model.relations.push_back(question_fixture::relation());
  // The checks change only a and n. The value of a follows its unit, with 2 km as 2000 and 3 km as
  // 3000.
  const char* form = R"({"q": "Sum rule with a = 2 km, T = 25 degC, dT = -5 degC and n = 3.", "outcome": "SOLVED",
      "key": "sum_rule", "inputs": {"a": {"si": 2000.0}, "T": {"si": 298.15}, "dT": {"si": 5.0}, "n": {"si": 3}},
      "checks": [{"q": "Sum rule with a = 3 km, T = 25 degC, dT = -5 degC and n = 3.",
                  "inputs": {"a": {"si": 3000.0}, "T": {"si": 298.15}, "dT": {"si": 5.0}, "n": {"si": 3}}},
                 {"q": "Sum rule with a = 2 km, T = 25 degC, dT = -5 degC and n = 4.",
                  "inputs": {"a": {"si": 2000.0}, "T": {"si": 298.15}, "dT": {"si": 5.0}, "n": {"si": 4}}}]})";
  // T and dT are stated in no check: fixed at their SI numbers.
  EXPECT_EQ(describe(model, form), "a=TextWithUnit(km)@2 T=298.15 dT=5.0 n=TextWithUnit@3 | km");
  // The same form without checks: now a match in the text is enough, so T and dT become slots too.
  // 25 degC gives 25 + 273.15 = 298.15, while dT is a difference without that offset, and its text
  // -5 stands for a documented 5, hence the negated slot.
  const char* unchecked = R"({"q": "Sum rule with a = 2 km, T = 25 degC, dT = -5 degC and n = 3.", "outcome": "SOLVED",
      "key": "sum_rule", "inputs": {"a": {"si": 2000.0}, "T": {"si": 298.15}, "dT": {"si": 5.0}, "n": {"si": 3}}})";
  const auto made = qv::form_template(model, json(unchecked));
  ASSERT_TRUE(made);
  EXPECT_EQ(describe(*made),
            "a=TextWithUnit(km)@2 T=TextWithUnit(degC)@25 dT=TextWithUnit(degC)(neg)@-5 n=TextWithUnit@3 "
            "| km degC degC");
  // The wording matches the documented question and only the numbers differ, which is what lets
  // the template apply.
  auto tokens = qv::tokenize_question("Sum rule with a = 4 km, T = 30 degC, dT = -7 degC and n = 2");
  const auto values = qv::match_documented_question(*made, tokens);
  ASSERT_TRUE(values);
  // Values come back in the order of the template's inputs, as text with the unit from the
  // question and not converted to SI.
  EXPECT_EQ((*values)[0].second.as_text(), "4 km");
  // The negated slot turns the sign of -7 around, just as -5 stood for 5 in the form.
  EXPECT_EQ((*values)[2].second.as_text(), "7 degC");
  // This slot has no unit, so the text is the number alone.
  EXPECT_EQ((*values)[3].second.as_text(), "2");
  // A fixed formula value without an SI number gives no template.
  EXPECT_FALSE(qv::form_template(model, json(R"({"q": "Sum rule.", "outcome": "SOLVED", "key": "sum_rule",
      "inputs": {"a": 2000.0}})")));
}

TEST(QuestionsTemplates, ChangedInputNames) {
  // The two values of a differ by one part in ten million and count as equal. For b, one side is
  // text and the other a list, and the second element goes from 2 to 2.5.
  const auto names = qv::changed_input_names(json(R"({"a": 1, "b": "1, 2", "c": 3})"),
                                             json(R"({"a": 1.0000001, "b": [1, 2.5], "d": 4})"), false);
  // A name found on only one side counts as changed, whichever side it is: c is only in the first
  // object and d only in the second.
  EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "d"}));
}

}  // namespace
