/*
 * Checks how the JSON document of a model is read into records, and that the document built into
 * the program fits the model it describes. Small handwritten documents go through
 * read_model_document, which gives either a document or an error with message, line and column.
 * The embedded document is then looked up by model id with model_document, which gives a pointer,
 * null for an unknown id. The capability keys of the index and the procedures of the shared model
 * serve as the yardstick for its records.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "civil/model_instance.hpp"
#include "model_document.hpp"
#include "model_index.hpp"

using desktop::CapData;
using desktop::model_document;
using desktop::ModelDocument;
using desktop::read_model_document;

namespace {

// A document around one capability record written as `cap`.
std::string with_cap(const std::string& cap) {
  // The record sits under the key "k", which the tests use to fetch it, and is pasted in as raw
  // JSON so that a case can also pass a malformed one. It lies at the third level: document, caps,
  // record.
  return R"({"id":"m","display":"M","caps":{"k":)" + cap + "}}";
}

// Empty arrays inside each other: nested(2) is "[[]]". Inside a record the three levels around it
// count too, so nested(124) makes 127 levels, the deepest that reads, and nested(125) makes 128,
// which is refused.
std::string nested(int levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

}  // namespace

TEST(DocumentLookup, OnlyTheCarriedModelHasADocument) {
  // Ids are compared with case, so a capital letter is enough to miss.
  EXPECT_EQ(model_document("Civil_Engineering"), nullptr);
  EXPECT_EQ(model_document("other"), nullptr);
  EXPECT_NE(model_document("civil_engineering"), nullptr);
}

TEST(DocumentReading, ReadsOrRefusesAsTheRulesSay) {
  struct Case {
    const char* what;
    std::string text;
    bool reads;
  };
  // A style is a whole number from 0 to 255. A repeated key is an error only where the record
  // declares that field; an undeclared one is skipped, repeated or not. A record may also be an
  // array of its fields in order, and a short one such as name and kind alone still reads, but the
  // name has to be there.
  const Case cases[] = {
      {"no caps", R"({"id":"m","display":"M"})", false},
      {"id not a text", R"({"id":1,"display":"M","caps":{}})", false},
      {"a non-blank after the value", R"({"id":"m","display":"M","caps":{}} x)", false},
      {"blanks after the value", "{\"id\":\"m\",\"display\":\"M\",\"caps\":{}} \t\r\n", true},
      {"style 3", with_cap(R"({"name":"n","eq":[["a",3]]})"), true},
      {"style 255", with_cap(R"({"name":"n","eq":[["a",255]]})"), true},
      {"style 256", with_cap(R"({"name":"n","eq":[["a",256]]})"), false},
      {"style -1", with_cap(R"({"name":"n","eq":[["a",-1]]})"), false},
      {"style 1.5", with_cap(R"({"name":"n","eq":[["a",1.5]]})"), false},
      {"a piece of three", with_cap(R"({"name":"n","eq":[["a",1,2]]})"), false},
      {"an example of one text", with_cap(R"({"name":"n","example":{"R":["1"]}})"), false},
      {"no name", with_cap(R"({"kind":"procedure"})"), false},
      {"name twice", with_cap(R"({"name":"n","name":"m"})"), false},
      {"an undeclared key twice", with_cap(R"({"name":"n","x":1,"x":2})"), true},
      {"conditions not a list", with_cap(R"({"name":"n","conditions":"c"})"), false},
      {"127 levels", with_cap(R"({"name":"n","math":)" + nested(124) + "}"), true},
      {"128 levels", with_cap(R"({"name":"n","math":)" + nested(125) + "}"), false},
      {"an array record", with_cap(R"(["n","procedure"])"), true},
      {"an array record too long", with_cap(R"(["n","","","[]",null,[],[],[],"",null,{},1])"), false},
      {"an empty array record", with_cap("[]"), false},
  };
  for (const Case& c : cases) {
    // The case name goes into the failure output because the loop runs on after a mismatch.
    EXPECT_EQ(read_model_document(c.text).ok(), c.reads) << c.what;
  }
}

TEST(DocumentReading, ErrorsNameWhatWasExpected) {
  struct Case {
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {with_cap("1"), "expected struct CapData"},
      {R"({"id":"m","display":"M","caps":[]})", "expected a map"},
      {with_cap(R"({"name":"n","eq":{}})"), "expected a sequence"},
      {with_cap(R"({"name":1})"), "expected a string"},
      {with_cap(R"({"name":"n","eq":[["a"]]})"), "expected a tuple of size 2"},
      {with_cap(R"({"name":"n","eq":[["a",300]]})"), "expected u8"},
      {with_cap(R"({"name":"n","outputs":[1]})"), "expected struct Output"},
      {R"({"id":"m","display":"M","caps":{},"explain":{"k":1}})", "expected struct Explain"},
      {with_cap(R"({"name":"n","name":"n"})"), "duplicate field `name`"},
      {with_cap("{}"), "missing field `name`"},
  };
  for (const Case& c : cases) {
    auto read = read_model_document(c.text);
    // Fatal, since error() is asked for next; a failure here ends the whole test, not just this
    // case.
    ASSERT_FALSE(read.ok()) << c.text;
    // Only a part of the message is compared, so the wording around the expected type may vary.
    EXPECT_NE(read.error().message.find(c.expected), std::string::npos) << read.error().text();
  }
  // The position is that of the offending value.
  auto read = read_model_document("{\"id\":\"m\",\n\"display\":\"M\",\n\"caps\":{\"k\":{\"name\":7}}}");
  ASSERT_FALSE(read.ok());
  // Both counts start at 1. On the third line the text before the 7 is "caps":{"k":{"name": with
  // 20 characters, so the value stands in column 21.
  EXPECT_EQ(read.error().line, 3u);
  EXPECT_EQ(read.error().column, 21u);
}

TEST(DocumentReading, FieldsTakeTheirDefaultsAndKeepJsonValues) {
  auto read = read_model_document(
      R"({"id":"m","display":"M","extra":[1],"caps":{"k":{"name":"first"},"k":{"name":"n","math":null,)"
      R"("conditions":["a",{"b":1,"a":2}],"cond_math":[null,{"z":1,"y":2}],"other":{"name":5}}}})");
  ASSERT_TRUE(read.ok()) << read.error().text();
  const ModelDocument& doc = read.value();
  EXPECT_EQ(doc.dist, "");
  EXPECT_EQ(doc.version, "");
  EXPECT_TRUE(doc.explain.empty());
  ASSERT_EQ(doc.caps.size(), 1u);
  const CapData& cap = doc.caps.at("k");
  // The second record replaces the first as a whole; the two are not merged field by field.
  EXPECT_EQ(cap.name, "n");  // a key repeated in a map keeps its last value
  // A null and a field left out both read as an empty optional: math is null here, target is
  // absent.
  EXPECT_FALSE(cap.math.has_value());
  EXPECT_FALSE(cap.target.has_value());
  ASSERT_EQ(cap.conditions.size(), 2u);
  // The members come back as written, b before a, so the order of a JSON object survives reading
  // and writing.
  EXPECT_EQ(qv::json_write(cap.conditions[1]), R"({"b":1,"a":2})");
  ASSERT_EQ(cap.cond_math.size(), 2u);
  // A null inside the list keeps its place as an empty entry, so the later entries do not move up.
  EXPECT_FALSE(cap.cond_math[0].has_value());
  EXPECT_EQ(qv::json_write(*cap.cond_math[1]), R"({"z":1,"y":2})");

  auto bare = read_model_document(with_cap(R"({"name":"n"})"));
  ASSERT_TRUE(bare.ok());
  EXPECT_TRUE(bare.value().caps.at("k").cond_math.empty());
  EXPECT_TRUE(bare.value().caps.at("k").eq.empty());
}

TEST(DocumentReading, AnArrayRecordEqualsItsObjectForm) {
  auto object = read_model_document(with_cap(
      R"({"name":"n","kind":"procedure","purpose":"p","eq":[["n = R",0],["1/6",1]],"math":{"a":1},)"
      R"("conditions":["c"],"cond_math":[null],"outputs":[{"symbol":"n","meaning":"m","unit":"u"}],)"
      R"("question":"q","target":"t","example":{"C":["60",""]}})"));
  auto array = read_model_document(with_cap(
      R"(["n","procedure","p",[["n = R",0],["1/6",1]],{"a":1},["c"],[null],[["n","m","u"]],"q","t",{"C":["60",""]}])"));
  // Both reads must have worked before value() is used on either.
  ASSERT_TRUE(object.ok() && array.ok());
  const CapData& a = object.value().caps.at("k");
  const CapData& b = array.value().caps.at("k");
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.purpose, b.purpose);
  // Fatal on different lengths, because eq[1] is indexed next. Each piece of eq is a pair of text
  // and style, so ["1/6",1] becomes the text 1/6 in style 1.
  ASSERT_EQ(a.eq.size(), b.eq.size());
  EXPECT_EQ(a.eq[1].text, b.eq[1].text);
  EXPECT_EQ(a.eq[1].style, b.eq[1].style);
  EXPECT_EQ(a.math, b.math);
  EXPECT_EQ(a.conditions, b.conditions);
  EXPECT_EQ(a.cond_math, b.cond_math);
  // Outputs may take the array form as well: ["n","m","u"] fills symbol, meaning and unit in that
  // order.
  ASSERT_EQ(b.outputs.size(), 1u);
  EXPECT_EQ(b.outputs[0].unit, "u");
  EXPECT_EQ(a.question, b.question);
  EXPECT_EQ(a.target, b.target);
  EXPECT_EQ(a.example, b.example);
}

TEST(DocumentEmbedded, ReadsWithARecordPerCapability) {
  // A broken document would be replaced by an empty one without a word.
  const auto read = read_model_document(desktop::model_entries()[0].document());
  ASSERT_TRUE(read.ok()) << read.error().text();
  const ModelDocument* doc = model_document("civil_engineering");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->id, "civil_engineering");
  EXPECT_EQ(doc->dist, "civil-engineering-quelta");
  EXPECT_EQ(doc->display, "Civil Engineering");
  EXPECT_EQ(doc->version, "1.0.3");
  // The record of every capability whose model data is written.
  const qv::Model& model = civil::shared_model();
  // Keys the index lists but the model has no procedure for yet. A set keeps them sorted for the
  // printed list.
  std::set<std::string> missing;
  for (const desktop::IndexTopic& topic : desktop::model_index().at(0).topics) {
    for (const desktop::IndexCapability& cap : topic.caps) {
      // A capability counts as written when a procedure of the shared model carries its key.
      const bool has_data = std::any_of(model.procedures.begin(), model.procedures.end(),
                                        [&](const qv::ProcedureSpec& p) { return p.key == cap.key; });
      // Checked both ways: a procedure without a record fails, and so does a record without a
      // procedure.
      EXPECT_EQ(doc->caps.count(cap.key) == 1, has_data) << cap.key;
      if (!has_data) missing.insert(cap.key);
    }
  }
  // Catches records under keys the index does not list. With 80 records and 8 keys missing the sum
  // is 88; one stray record would make it 89.
  EXPECT_EQ(doc->caps.size() + missing.size(), 88u);
  if (!missing.empty()) {
    std::string list;
    for (const std::string& key : missing) list += " " + key;
    // Only a notice: capabilities still without data do not fail the test.
    std::cout << "capabilities without model data yet (" << missing.size() << "):" << list << "\n";
  }
}

TEST(DocumentEmbedded, ManningFromChezyReadsBackFieldByField) {
  // at() throws when the record is absent, which fails the test here instead of comparing an empty
  // record.
  const CapData& cap = model_document("civil_engineering")->caps.at("manning_from_chezy");
  EXPECT_EQ(cap.name, "Manning's n from a Chezy coefficient");
  EXPECT_EQ(cap.kind, "procedure");
  ASSERT_EQ(cap.conditions.size(), 1u);
  // Conditions are kept as JSON values, not strings, so the expected text is wrapped in one.
  EXPECT_EQ(cap.conditions[0], qv::Json("C, R > 0"));
  ASSERT_EQ(cap.outputs.size(), 1u);
  EXPECT_EQ(cap.outputs[0].symbol, "n");
  EXPECT_EQ(cap.outputs[0].meaning, "Manning roughness coefficient");
  EXPECT_EQ(cap.outputs[0].unit, "");
  EXPECT_EQ(cap.question, "Manning n from chezy with Chezy C = 60 m^0.5/s and hydraulic radius = 1.2 m.");
  const std::unordered_map<std::string, std::pair<std::string, std::string>> example = {{"C", {"60", ""}},
                                                                                       {"R", {"1.2", ""}}};
  EXPECT_EQ(cap.example, example);
  EXPECT_FALSE(cap.target.has_value());
  // Output units are the SI units of their kinds.
  EXPECT_EQ(model_document("civil_engineering")->caps.at("manning_velocity").outputs.at(0).unit, "m/s");
}

TEST(DocumentEmbedded, RacingFirstLookupsShareOneRecord) {
  const ModelDocument* seen[2] = {};
  // Each thread writes its own slot, and the slots are read only after both joins, so the test
  // adds no data race of its own.
  std::thread a([&] { seen[0] = model_document("civil_engineering"); });
  std::thread b([&] { seen[1] = model_document("civil_engineering"); });
  a.join();
  b.join();
  EXPECT_NE(seen[0], nullptr);
  // Pointers are compared, not contents: two equal copies of the document would fail.
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], model_document("civil_engineering"));
}
