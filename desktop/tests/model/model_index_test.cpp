/*
 * Checks the index of models: which records are kept, how they are looked up, and that broken
 * index text ends the program. The bundled index is compared with fixed names and counts, and then
 * with the names in the model document. Handwritten index texts go through kept_index_models,
 * which reads the whole list and keeps the records of models the program carries.
 */
#include <gtest/gtest.h>

#include <string>

#include "model_document.hpp"
#include "model_index.hpp"

using desktop::IndexModel;
using desktop::kept_index_models;
using desktop::model_index;

namespace {

// One index record with a single topic and capability. The extra text is pasted in raw before the
// topics, so it must be empty or end with its own comma, as in "extra":{"x":[1]}, with that comma
// included.
std::string record(const std::string& id, const std::string& display, const std::string& extra = "") {
  return R"({"id":")" + id + R"(","display":")" + display + R"(","field":"F","summary":"S","version":"1",)" + extra +
         R"("topics":[{"name":"T","caps":[["k","K","procedure"]]}]})";
}

}  // namespace

TEST(DocumentIndex, KeepsTheRecordOfTheCarriedModel) {
  const auto& index = model_index();
  ASSERT_EQ(index.size(), 1u);
  const IndexModel& model = index[0];
  EXPECT_EQ(model.id, "civil_engineering");
  EXPECT_EQ(model.display, "Civil Engineering");
  EXPECT_EQ(model.field, "Engineering");
  EXPECT_EQ(model.summary,
            "pipe and open-channel hydraulics, hydrology, groundwater flow, soil mechanics and foundations, water "
            "networks and surveying");
  EXPECT_EQ(model.version, "1.0.3");
  // The order is part of the check, since topics are compared by position. The counts add up to
  // the total below: 9 + 8 + 17 + 23 + 5 + 20 + 6 = 88.
  const std::pair<const char*, std::size_t> topics[] = {
      {"Foundations", 9},     {"Groundwater", 8},  {"Hydrology", 17},
      {"Open-channel hydraulics", 23}, {"Pipe flow and water networks", 5}, {"Soil mechanics", 20},
      {"Surveying", 6}};
  // Fatal, because the loop indexes seven topics.
  ASSERT_EQ(model.topics.size(), 7u);
  std::size_t triples = 0;
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(model.topics[i].name, topics[i].first);
    EXPECT_EQ(model.topics[i].caps.size(), topics[i].second) << topics[i].first;
    triples += model.topics[i].caps.size();
  }
  EXPECT_EQ(triples, 88u);
  // Spot checks at the first capability, one in the middle and the last: Surveying has six, so
  // index 5 is its end.
  EXPECT_EQ(model.topics[0].caps[0].key, "coulomb_active_thrust");
  EXPECT_EQ(model.topics[3].caps[14].key, "manning_from_chezy");
  EXPECT_EQ(model.topics[6].caps[5].key, "levelling_rise_and_fall");

  // Names agree with the model document; a capability without its record
  // yet carries its key with blanks.
  const desktop::ModelDocument* doc = desktop::model_document("civil_engineering");
  for (const auto& topic : model.topics) {
    for (const auto& cap : topic.caps) {
      EXPECT_EQ(cap.kind, "procedure");
      const auto found = doc->caps.find(cap.key);
      std::string blanks = cap.key;
      // For example levelling_rise_and_fall would show as "levelling rise and fall".
      std::replace(blanks.begin(), blanks.end(), '_', ' ');
      EXPECT_EQ(cap.name, found == doc->caps.end() ? blanks : found->second.name) << cap.key;
    }
  }
  EXPECT_EQ(desktop::app_title(), "Quelta Civil Engineering");
  EXPECT_EQ(desktop::program_name(), "quelta-civil-engineering");
}

TEST(DocumentIndex, KeepsOnlyCarriedModelsInOrder) {
  // Two records with the same id are both kept, in the order they came, and the unknown member of
  // the second is skipped without an error.
  const auto kept = kept_index_models("[" + record("other", "O") + "," + record("civil_engineering", "First") + "," +
                                      record("civil_engineering", "Second", R"("extra":{"x":[1]},)") + "]");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].display, "First");
  EXPECT_EQ(kept[1].display, "Second");
  // The lookup gives the first match as a pointer into the vector passed in, so it lasts no longer
  // than that vector stays unchanged.
  EXPECT_EQ(desktop::find_index_model(kept, "civil_engineering"), &kept[0]);
  EXPECT_EQ(desktop::find_index_model(kept, "other"), nullptr);
  // The array form of a record holds all six fields.
  const auto arrays =
      kept_index_models(R"([["civil_engineering","D","F","S","1",[["T",[["k","K","procedure"]]]]]])");
  ASSERT_EQ(arrays.size(), 1u);
  EXPECT_EQ(arrays[0].topics.at(0).caps.at(0).name, "K");
}

// Each statement runs in a child process whose error output is matched against a regular
// expression. The id x belongs to no carried model, yet its faulty record still stops the program:
// records are checked before they are filtered. The DeathTest ending makes GoogleTest run this
// suite ahead of the others.
TEST(DocumentIndexDeathTest, ABrokenIndexStopsTheProgram) {
  const std::string no_summary =
      R"([{"id":"x","display":"D","field":"F","version":"1","topics":[]}])";
  const std::string pair_triple =
      R"([{"id":"x","display":"D","field":"F","summary":"S","version":"1","topics":[{"name":"T","caps":[["k","K"]]}]}])";
  EXPECT_DEATH(kept_index_models(no_summary), "the bundled index is valid: missing field `summary` at line 1");
  EXPECT_DEATH(kept_index_models(pair_triple), "the bundled index is valid: .*expected a tuple of size 3");
  // An array record with five of the six fields; unlike in the model document, none may be left
  // out.
  EXPECT_DEATH(kept_index_models(R"([["x","D","F","S","1"]])"), "the bundled index is valid: ");
  EXPECT_DEATH(kept_index_models("[] x"), "the bundled index is valid: ");
}
