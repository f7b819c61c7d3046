#include <gtest/gtest.h>

#include <string>

#include "civil/ask.hpp"
#include "qv/base/json.hpp"

// A refusal keeps what the question states in its form and tells one story:
// each reason once, no stated input called asked, the way asked for named.
namespace {

struct Story {
  const char* question;
  const char* capability;
  const char* inputs;      // the form as the answer writes it
  const char* said;        // a fragment the message holds
  const char* unsaid;      // a fragment it must not hold; "" for none
  const char* offered;     // the first capability offered; "" for any
};

const Story STORIES[] = {
    // A method the model lacks, named in any frame beside the values.
    {"Manning discharge for a rectangular channel 3 m wide, depth 1.2 m, slope 0.001, n 0.015. PS: by the Henderson "
     "method please.",
     "manning_rectangular_discharge", R"({"b":"3 m","y":"1.2 m","S":0.001,"n":0.015})",
     "'Henderson method' names a method this model does not have", "not used", ""},
    {"Manning discharge for a rectangular channel 3 m wide, depth 1.2 m, slope 0.001, n 0.015. Do it by the "
     "Quenneville method.",
     "manning_rectangular_discharge", R"({"b":"3 m","y":"1.2 m","S":0.001,"n":0.015})", "'Quenneville method' names",
     "not used", ""},
    {"Manning discharge for a rectangular channel 3 m wide, depth 1.2 m, slope 0.001, n 0.015 per Smithson's 1954 "
     "chart",
     "manning_rectangular_discharge", R"({"b":"3 m","y":"1.2 m","S":0.001,"n":0.015})",
     "'Smithson's 1954 chart' names a method", "'n 0.015", ""},
    {"Froude number for 6 m3/s in a 3 m wide rectangular channel 0.8 m deep, by the Henderson method please.",
     "channel_froude_number", R"({"Q":"6 m3/s","b":"3 m","y":"0.8 m"})", "'Henderson method' names", "", ""},
    // A refused reading keeps the values its words tie to its inputs.
    {"Horizontal curve R 650 m, deflection 27 deg. Arc length?", "horizontal_circular_curve",
     R"({"R":"650 m","Delta":27.0})", "'Arc length' is not a result", "tangent", ""},
    // A reason quoted once: an asked word and the phrase it stands in, a
    // value and the doubt that explains it.
    {"Chezy: C 55, R 2.1 m, S 1:2500. find n", "chezy_velocity", R"({"C":"55 m^(1/2)/s","R":"2.1 m","S":0.0004})",
     "'n' is not a result", "not used", ""},
    {"Manning: R = 0.8 m, S = 0.0005 to 0.0008, n = 0.014. Velocity?", "manning_velocity", R"({"R":"0.8 m"})",
     "'0.0005' could not be placed; '0.0008' is a second value", "'0.0005', '0.0008'", ""},
    {"Sag curve: g1 = -3%, g2 = +2%, L = 400 ft, PVI at station 1500 ft, elevation 250.00 ft. Elevation at station "
     "1450 ft? Apply a circular vertical curve.",
     "horizontal_circular_curve", "{}", "'Elevation at station 1450 ft'", "is not a result", ""},
    // A stated input is not asked.
    {"Discharge of a sharp-crested weir, crest 1.5 m, head 0.3 m, Cd 0.62, two end contractions?",
     "rectangular_weir_discharge", R"({"Cd":0.62,"b":"1.5 m","H":"0.3 m","contractions":2})", "",
     "which this calculation takes", ""},
    // Another way asked for: said, and its capability offered first.
    {"Chezy velocity with C 55 m^0.5/s, R 1.2 m, S 0.0004 - please use Manning instead.", "chezy_velocity",
     R"({"C":"55 m^0.5/s","R":"1.2 m","S":0.0004})",
     "'please use Manning instead' asks for another way of working than this calculation's", "state the value",
     "manning_velocity"},
    {"Chezy C 55 m^0.5/s, R 1.2 m, S 0.0004. Velocity? I'd rather use Manning.", "chezy_velocity",
     R"({"C":"55 m^0.5/s","R":"1.2 m","S":0.0004})", "asks for another way of working", "", "manning_velocity"},
};

TEST(AskRefusalStory, FormKeptAndOneStoryTold) {
  for (const Story& s : STORIES) {
    const qv::Json answer = civil::ask(s.question);
    const std::string text = qv::json_write(answer);
    const std::string message = answer.find("message")->as_string();
    EXPECT_EQ(answer.find("outcome")->as_string(), "NEEDS_INPUT") << s.question << "\n" << text;
    const qv::Json* capability = answer.find("capability");
    EXPECT_TRUE(capability->is_string() && capability->as_string() == s.capability) << s.question << "\n" << text;
    EXPECT_EQ(qv::json_write(*answer.find("inputs")), s.inputs) << s.question << "\n" << text;
    EXPECT_NE(message.find(s.said), std::string::npos) << s.question << "\n" << message;
    if (*s.unsaid != '\0') {
      EXPECT_EQ(message.find(s.unsaid), std::string::npos) << s.question << "\n" << message;
    }
    if (*s.offered != '\0') {
      const qv::Json* offered = answer.find("alternatives");
      ASSERT_TRUE(offered != nullptr && offered->size() > 0) << s.question << "\n" << text;
      EXPECT_EQ(offered->items()[0].find("capability")->as_string(), s.offered) << s.question << "\n" << text;
    }
  }
}

// Declining a way, or preferring what the capability does, asks for no other
// way; the question is answered as before.
TEST(AskRefusalStory, WayPutAsideIsNoWayAsked) {
  const char* solved[] = {
      "Manning velocity: n 0.013, R 0.8 m, S 0.001, rather than Chezy.",
      "Chezy C 55 m^0.5/s, R 1.2 m, S 0.0004. Velocity? I'm on site from 7:30 if you'd rather call.",
  };
  for (const char* question : solved) {
    const qv::Json answer = civil::ask(question);
    EXPECT_EQ(answer.find("outcome")->as_string(), "SOLVED") << question << "\n" << qv::json_write(answer);
  }
}

}  // namespace
